/*
 * Implements the template cards of the home page grid and the popup menu that acts on them. A card
 * is built from one record, whose type decides which buttons it has and how it opens, copies,
 * renames or deletes. Its menu button fires a request; the menu adapts its entries to that request
 * and calls back into the card when an entry is chosen. Long operations run through a shared
 * utility object, and their callbacks hold guarded pointers, since the card or the page may be
 * gone when the answer arrives.
 */
#include "home_page/home_page.h"

#include "base/logs.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "database/database.h"
#include "database/tables.h"
#include "dialogs/dialog_hooks.h"
#include "home_page/home_delete_box.h"
#include "home_page/home_services.h"
#include "home_page/template_card_hooks.h"
#include "home_page/template_util.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"
#include "Data/data_file_name.h"
#include "Data/data_util.h"
#include "Graphics/widgets/tab_bar.h"
#include "styles/style_Dialog.h"
#include "styles/style_Graphics.h"
#include "styles/style_widgets.h"
#include "ui/image/image_decoder.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/toast.h"
#include "util/image_util.h"
#include "util/json_util.h"
#include "widgets_extra/progress_widget.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace Graphics {
namespace {

constexpr auto kToastTime = 3000;

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

[[nodiscard]] QFont AppFont(int pixelSize, int weight) {
	auto result = Dialog::CurrentSettings().defaultFont();
	result.setPixelSize(pixelSize);
	result.setWeight(weight);
	return result;
}

[[nodiscard]] QString SizeToUnit(const QString &size) {
	// Until the application is launched the size is passed through unconverted.
	return Core::IsAppLaunched() ? Core::labelSizeToInch(size) : size;
}

void Toast(QWidget *host, const QString &text, Ui::Toast::IconType icon) {
	Ui::Toast::showToast(host, text, icon, kToastTime);
}

[[nodiscard]] QWidget *MainHost(QWidget *fallback) {
	if (const auto main = HomePage::Main()) {
		return main;
	}
	return fallback;
}

[[nodiscard]] bool IsOpened(int templateId) {
	const auto main = HomePage::Main();
	return main && main->isOpened(templateId);
}

// A file name made of the name's letters, digits and a few safe marks;
// never empty, never a relative step.
[[nodiscard]] QString SafeBaseName(const QString &name) {
	auto result = QString();
	for (const auto ch : name) {
		// A plain space is kept, while other white space, such as a tab, becomes an underscore
		// like the reserved characters. The name " ..plan/A " ends up as "plan_A": the slash is
		// replaced, the ends are trimmed and the leading dots go.
		const auto bad = ch.isSpace()
			? (ch != ' ')
			: (ch == '/' || ch == '\\' || ch == ':' || ch == '*'
				|| ch == '?' || ch == '"' || ch == '<' || ch == '>'
				|| ch == '|' || ch.category() == QChar::Other_Control);
		result += bad ? QChar('_') : ch;
	}
	result = result.trimmed();
	while (result.startsWith('.')) {
		result.remove(0, 1);
	}
	if (result.isEmpty()) {
		result = "label";
	}
	// Callers append the extension after this cut, so a long name never loses it.
	return result.left(120);
}

// The text cut at the right to the width, with an ellipsis that shows
// whether or not the font has its own glyph for one.
[[nodiscard]] QString ElideRight(
		const QFontMetrics &metrics,
		const QString &text,
		int width) {
	if (metrics.horizontalAdvance(text) <= width) {
		return text;
	}
	const auto ellipsis = QString(QChar(0x2026));
	// Drops one character at a time until the rest fits together with the ellipsis. When not even
	// one character fits, the result is empty rather than a lone ellipsis.
	auto length = text.size();
	while (length > 0
		&& metrics.horizontalAdvance(text.left(length) + ellipsis) > width) {
		--length;
	}
	return (length > 0) ? (text.left(length) + ellipsis) : QString();
}

// The spreadsheet mark, read once for all cards.
[[nodiscard]] QPixmap ExcelMark(int side) {
	static auto cached = QPixmap();
	// The cache holds a single size; asking for another side reads and scales the picture again.
	if (cached.width() != side) {
		cached = QPixmap(":/Homepage/excl.png").scaled(
			side,
			side,
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation);
	}
	return cached;
}

[[nodiscard]] QString SectionName(int kind) {
	// These names label the usage events of the menu. A kind outside 0 to 3 gives an empty name.
	switch (kind) {
	case 0: return QString::fromUtf8("最近使用");
	case 1: return QString::fromUtf8("本地模板");
	case 2: return QString::fromUtf8("云模板");
	case 3: return QString::fromUtf8("打印记录");
	}
	return QString();
}

} // namespace

using RightView = HomePage::RightView;
using Grid = RightView::GridView;
using Card = Grid::TemplateItem;
using CardMenu = Grid::PopupMenuView;

Card::TemplateItem(
	int index,
	int width,
	int height,
	Data::Login::TemplateRecord record,
	QWidget *parent,
	RightView *view)
: QWidget(parent)
, _index(index)
, _parent(parent)
, _record(std::move(record))
, _decoder(std::make_unique<Images::Decoder>())
, _checkBox(new Ui::CheckBox(QString(), this, st::homePage.templateCheckBox))
, _opButton(new Ui::IconButton(this, st::homePage.templateMoreButton))
, _rightView(view)
, _util(std::make_shared<TemplateUtil>()) {
	// The style sheets select by this object name, so the card's border and background do not
	// spread to its child widgets.
	setObjectName("TemplateItem");
	setAttribute(Qt::WA_StyledBackground);
	_highlightedStyle = QString("QWidget#TemplateItem {background: #FBFBFB; "
		"border: 1px solid %1; border-radius: 8px;}").arg(
			st::themeColor->c.name());
	_normalStyle = "QWidget#TemplateItem {background: #FFFFFF; "
		"border: 1px solid #EEEEEE; border-radius: 8px;}";
	applyStyle(false);

	_previewArea = new QWidget(this);
	_previewArea->setAttribute(Qt::WA_StyledBackground);
	Ui::SetStyleSheet(_previewArea, "QWidget {background: #FBFBFB; border: none; "
		"border-radius: 8px;}");
	_preview = new Ui::PlainLabel(_previewArea);
	_preview->setAlignment(Qt::AlignCenter);
	Ui::SetStyleSheet(_preview, "QLabel{background: transparent;}");
	const auto previewLayout = new QHBoxLayout(_previewArea);
	previewLayout->setContentsMargins(20, 20, 20, 20);
	previewLayout->addWidget(_preview, 0, Qt::AlignCenter);

	const auto transparent = QString(
		"QLabel{background: transparent; border: none;%1}");
	_excel = new Ui::PlainLabel(this);
	Ui::SetStyleSheet(_excel, transparent.arg(QString()));
	_name = new Ui::PlainLabel(this);
	_name->setFont(AppFont(Scaled(14), 50));
	_name->setFixedHeight(Scaled(20));
	Ui::SetStyleSheet(_name, transparent.arg(" color: #1F2124;"));
	// The filter cuts the name again whenever the layout resizes the label.
	_name->installEventFilter(this);
	_size = new Ui::PlainLabel(this);
	_type = new Ui::PlainLabel(this);
	_separator = new Ui::PlainLabel(" | ", this);
	for (const auto label : { _size, _type, _separator }) {
		label->setFont(AppFont(Scaled(12), 50));
		label->setFixedHeight(Scaled(17));
	}
	Ui::SetStyleSheet(_size, transparent.arg(" color: #999999;"));
	Ui::SetStyleSheet(_type, transparent.arg(" color: #999999;"));
	Ui::SetStyleSheet(_separator, transparent.arg(" color: #EBEBEB;"));

	_fullName = QString::fromStdString(_record.templateName);
	_fullType = _record.isCustom
		? Text(lng_new_label_custom)
		: QString::fromStdString(_record.typeName);
	_type->setText(_fullType);
	_size->setText(SizeToUnit(QString::fromStdString(_record.labelSize)));
	_separator->setVisible(!_size->text().isEmpty()
		&& !_type->text().isEmpty());

	const auto side = Scaled(18);
	_excel->setFixedSize(side, side);
	if (_record.isExcel) {
		_excel->setPixmap(ExcelMark(side));
	}
	_excel->setVisible(_record.isExcel);

	const auto top = new QHBoxLayout();
	top->setContentsMargins(12, 0, 12, 0);
	top->setSpacing(4);
	top->addWidget(_excel);
	top->addWidget(_name);
	top->addStretch();
	const auto bottom = new QHBoxLayout();
	bottom->setContentsMargins(12, 0, Scaled(36), 0);
	bottom->setSpacing(4);
	bottom->addWidget(_type);
	bottom->addWidget(_separator);
	bottom->addWidget(_size);
	bottom->addStretch();
	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(1, 1, 1, 1);
	layout->setSpacing(0);
	layout->addWidget(_previewArea);
	layout->addSpacing(4);
	layout->addLayout(top);
	layout->addSpacing(4);
	layout->addLayout(bottom);
	layout->addStretch();

	// Must come after the texts and the spreadsheet mark are set, because it measures them to
	// share out the width. No preview path is known yet, so this first call shows the placeholder.
	resetSize(width, height);

	// Moved into the preview area, so the position given in resetSize counts from that area's
	// corner.
	_checkBox->setParent(_previewArea);
	_checkBox->clickedEvent() | rpl::start_with_next([=, this](bool) {
		checkBtnClicked();
	}, _lifetime);
	_checkBox->hide();
	_opButton->clicks() | rpl::start_with_next([=, this](Qt::MouseButton) {
		requestMenu();
	}, _lifetime);
	// Only operations started through this card's own utility object report here. The menu has
	// another one, so its share downloads do not raise this toast.
	_util->opResEvent(
	) | rpl::start_with_next([=, this](std::tuple<int, int, int> result) {
		const auto [operation, code, value] = result;
		Q_UNUSED(value);
		if (operation == 1) {
			Toast(
				MainHost(_parent),
				Text(code == 0
					? lng_savetemplate_login_message12
					: lng_savetemplate_login_message13),
				code == 0 ? Ui::Toast::Success : Ui::Toast::Fail);
		}
	}, _lifetime);
	if (_record.type == 4) {
		_opButton->hide();
		_checkBox->hide();
	}
}

Card::~TemplateItem() = default;

void Card::setGrid(GridView *grid) {
	_grid = grid;
}

void Card::setHomePage(HomePage *page) {
	_homePage = page;
}

void Card::applyStyle(bool highlighted) {
	const auto &wanted = highlighted ? _highlightedStyle : _normalStyle;
	// Setting a style sheet makes Qt restyle the widget and its children, so an unchanged one is
	// skipped.
	if (styleSheet() != wanted) {
		Ui::SetStyleSheet(this, wanted);
	}
}

void Card::updateNameText() {
	// The label holds only the part that fits; the whole name stays in _fullName and is cut anew
	// for each width.
	const auto available = std::max(_name->width(), 0);
	_name->setText(ElideRight(
		QFontMetrics(_name->font()),
		_fullName,
		available));
}

void Card::resetSize(int width, int height) {
	// A 200 by 180 card gets a preview area of 191 by 127 and a picture label of 150 by 87. The
	// limits keep a tiny card from negative sizes. The area's width is set again in resizeEvent.
	_previewArea->setFixedSize(
		std::max(width - 9, 0),
		std::max(height - 53, 0));
	_preview->setFixedSize(
		std::max(width - 50, 1),
		std::max(height - 93, 1));
	// Comes after the label has its new size, since the picture is decoded to fit that size.
	refreshBg();
	setFixedSize(width, height);
	_checkBox->move(16, 14);
	_checkBox->raise();
	_opButton->move(
		width - _opButton->width() - 12,
		height - _opButton->height() - 12);
	_opButton->raise();
	const auto nameWidth = _record.isExcel
		? (width - _excel->width() - _opButton->width() - 32)
		: (width - _opButton->width() - 30);
	_name->setFixedWidth(std::max(nameWidth, 0));
	updateNameText();
	updateTypeText();
}

QString Card::CachedPreviewPath(const QString &folder, const QString &url) {
	// The cached copy goes by the file name taken from the URL. A name with the template extension
	// is a document rather than a picture, so it yields no path, just as an empty name does.
	const auto name = Data::PreviewFileName(url);
	if (name.isEmpty()
		|| name.endsWith(QStringLiteral(".korvid"), Qt::CaseInsensitive)) {
		return QString();
	}
	return QDir(folder).filePath(name);
}

void Card::loadBg() {
	auto path = QString::fromStdString(_record.image);
	// A cloud preview is shown from the user folder when it is already there. Otherwise its
	// download is requested under the card's index, and the path is emptied so that the URL is not
	// treated as a file.
	if (_record.isCloud && !path.isEmpty()) {
		const auto cached = CachedPreviewPath(
			Dialog::CurrentSettings().userFolder(),
			path);
		if (!cached.isEmpty() && QFileInfo::exists(cached)) {
			path = cached;
		} else {
			if (const auto &download = CurrentHomeServices().downloadPreview) {
				download(2, _index, path);
			} else {
				LogMissingHomeService("preview download queue");
			}
			path = QString();
		}
	}
	// An empty path leaves an earlier preview path in place, so the card keeps showing that
	// picture.
	if (!path.isEmpty()) {
		_previewPath = path;
	}
	refreshBg();
}

void Card::refreshBg() {
	const auto exists = !_previewPath.isEmpty()
		&& QFileInfo::exists(_previewPath);
	// The target is in device pixels: a label of 150 by 87 at a pixel ratio of 2 asks for 300 by
	// 174.
	const auto target = _preview->size() * devicePixelRatioF();
	// A print record's size follows its picture's orientation, known once
	// the picture is read.
	const auto oriented = exists
		&& !_record.labelSize.empty()
		&& (_record.type == 3);
	if (!exists) {
		// The pending decode is dropped first, so that its picture does not arrive after the
		// placeholder.
		_decoder->cancel();
		showPreview(QImage());
	} else if (!target.isEmpty() || oriented) {
		// A print record is decoded even when the target is empty, because its size text depends
		// on the picture's dimensions.
		const auto weak = QPointer<TemplateItem>(this);
		_decoder->replace({
			.path = _previewPath,
			.fit = target,
			.pixelRatio = devicePixelRatioF(),
		}, [=](Images::Decoded decoded) {
			if (!weak) {
				return;
			} else if (oriented && decoded.original.isValid()) {
				// The corrected size replaces the one in the record, so later refreshes and the
				// size label start from it.
				weak->_record.labelSize = Util::ImageUtil::getLabelSizeFromImage(
					QString::fromStdString(weak->_record.labelSize),
					QString(),
					decoded.original.width(),
					decoded.original.height()).toStdString();
				weak->showSize();
			}
			weak->showPreview(std::move(decoded.image));
		});
	}
	// Sizes that do not depend on the picture are shown at once; a print record's size waits for
	// the callback above.
	if (exists && !_record.labelSize.empty() && !oriented) {
		showSize();
	}
}

void Card::showSize() {
	_size->setText(SizeToUnit(QString::fromStdString(_record.labelSize)));
	_size->show();
	_separator->setVisible(!_fullType.isEmpty());
	updateTypeText();
}

void Card::showPreview(QImage image) {
	const auto target = _preview->size() * devicePixelRatioF();
	if (image.isNull()) {
		// Placeholders are decoded right here, without the card's decoder. The name given by
		// imageName is tried first, then the fixed one. If neither loads, the label keeps what it
		// shows.
		const auto placeholder = [&](const QString &path) {
			return Images::Decode({
				.path = path,
				.fit = target,
				.pixelRatio = devicePixelRatioF(),
			}).image;
		};
		image = placeholder(Ui::imageName(":/Homepage/background"));
		if (image.isNull()) {
			image = placeholder(":/Homepage/background.png");
		}
	}
	if (!image.isNull() && !target.isEmpty()) {
		_preview->setPixmap(QPixmap::fromImage(std::move(image)));
	}
}

bool Card::previewPending() const {
	return _decoder->busy();
}

void Card::updateTypeText() {
	// The size stays whole; the label type gives way when both do not fit.
	const auto metrics = QFontMetrics(_type->font());
	const auto sizeWidth = _size->text().isEmpty()
		? 0
		: metrics.horizontalAdvance(_size->text());
	_size->setMinimumWidth(sizeWidth);
	// Asks isHidden instead of isVisible, because the latter is also false while the card itself
	// has not been shown yet.
	const auto separator = _separator->isHidden()
		? 0
		: (QFontMetrics(_separator->font()).horizontalAdvance(
			_separator->text()) + 4);
	// Takes off the card's two 1-pixel margins, the row's left and right margins and one spacing;
	// the other spacing is counted with the separator. With a width of 200, a scaled margin of 36,
	// a separator of 14 and a size text of 60, the type gets 146 - 14 - 60 = 72. A negative rest
	// gives an empty type text.
	const auto available = width() - 2 - 12 - Scaled(36) - 4
		- separator
		- sizeWidth;
	const auto text = ElideRight(metrics, _fullType, available);
	_type->setText(text);
	_type->setFixedWidth(metrics.horizontalAdvance(text));
}

void Card::setOpened(bool opened) {
	// Passing false changes nothing: the opened state ends through the tab event below.
	if (!opened) {
		return;
	}
	_opened = true;
	_checkBox->setDisabled(true);
	_checkBox->setCheckable(false);
	_opButton->hide();
	// The subscription lasts as long as the card, so opening the template again must not add a
	// second one.
	if (_watchingTabs) {
		return;
	}
	if (const auto main = HomePage::Main()) {
		_watchingTabs = true;
		main->tabClosedEvent(
		) | rpl::start_with_next([=, this](std::tuple<int, int>) {
			_opButton->hide();
			_checkBox->hide();
			_checkBox->setDisabled(false);
			_checkBox->setCheckable(true);
			_checkBox->setChecked(false);
			_opened = false;
		}, _lifetime);
	}
}

void Card::setOpBtnVisible(bool visible) {
	// Records of type 4 and views of type 7 never get this button here, whatever the caller asks;
	// the checkbox follows the same rule in setCheckboxVisible.
	_opButton->setVisible(visible
		&& _record.type != 4
		&& (!_rightView || _rightView->viewType() != 7));
}

void Card::setOpBtnEnable(bool enabled) {
	_opButton->setEnabled(enabled);
}

void Card::setCheckboxVisible(bool visible) {
	_checkBox->setVisible(visible
		&& _record.type != 4
		&& (!_rightView || _rightView->viewType() != 7));
}

void Card::setCheckboxEnable(bool enabled) {
	_checkBox->setEnabled(enabled);
	_checkBox->setCheckable(enabled);
	if (_record.type == 4) {
		_checkBox->hide();
	}
}

void Card::setSelected(bool selected) {
	if (_record.type == 4) {
		_opButton->hide();
		_checkBox->hide();
		return;
	}
	// Qt signals are held back while code sets the state, and the earlier blocking state is
	// restored afterwards. Deselecting leaves the checkbox's visibility as it was.
	const auto blocked = _checkBox->blockSignals(true);
	_checkBox->setCheckable(selected);
	_checkBox->setChecked(selected);
	_checkBox->blockSignals(blocked);
	if (selected) {
		_checkBox->show();
	}
	applyStyle(_checkBox->isChecked());
}

void Card::setMultiSelect(bool multi) {
	_multiSelect = multi;
}

void Card::checkBtnClicked() {
	// Reads the state instead of changing it, because callers that toggle the box in code set it
	// first and then call this to report the change, lock the menu button and update the
	// highlight.
	const auto checked = _checkBox->isChecked();
	_checks.fire_copy(checked);
	_checkBox->show();
	_opButton->setEnabled(!checked);
	applyStyle(checked);
}

void Card::setOptingState(bool opting) {
	_opting = opting;
	applyStyle(opting || _checkBox->isChecked());
}

void Card::requestMenu() {
	// The bottom view is visible during multiple selection, when single cards offer no menu.
	if (_rightView && _rightView->bottomView()->isVisible()) {
		return;
	}
	// Set before the request goes out, so the card stays highlighted when the pointer leaves it
	// for the menu.
	setOptingState(true);
	const auto host = parentWidget();
	const auto anchor = _opButton->mapTo(
		host,
		_opButton->rect().bottomRight());
	const auto corner = _previewArea->mapTo(
		host,
		_previewArea->rect().bottomLeft());
	// The menu reads these fields by position, so their order must match its setParm. Both points
	// are in the parent's coordinates, and the final true makes the menu use the button's anchor
	// instead of the cursor.
	_menuRequests.fire(MenuRequest{
		_record.id,
		_index,
		_record.isCloud,
		anchor,
		corner,
		_fullName,
		this,
		true,
	});
}

void Card::openItem() {
	if (_opening) {
		return;
	}
	// A click on a selected card only clears its selection, and the change is reported like a
	// click on the checkbox.
	if (_checkBox->isChecked()) {
		_checkBox->setChecked(false);
		checkBtnClicked();
		return;
	}
	if (_multiSelect
		|| (_rightView && _rightView->bottomView()->isVisible())) {
		return;
	}
	// A recently used record names its template in templateId, while the other types are
	// identified by their own id.
	const auto id = (_record.type == 0) ? _record.templateId : _record.id;
	const auto main = HomePage::Main();
	// A template that is already open is brought to the front instead of being opened twice. If no
	// tab index is found, a toast says so. Type 4 records skip this check.
	if (_record.type != 4 && main && main->isOpened(id)) {
		const auto index = main->getOpenedIndex(id);
		if (index >= 0) {
			if (const auto tabs = main->tab()) {
				tabs->setCurrentIndex(index);
			}
			main->showHomePage(false, false);
		} else {
			Toast(
				_parent,
				Text(lng_savetemplate_login_message9),
				Ui::Toast::Normal);
		}
		return;
	}
	// Blocks further clicks until the opening has finished, since the work itself starts only
	// later.
	_opening = true;
	if (_homePage) {
		_homePage->startProgress();
	}
	const auto weak = QPointer<TemplateItem>(this);
	const auto page = QPointer<HomePage>(_homePage);
	// The record, path and size are copied, so the deferred call does not have to read them from a
	// card that may be gone.
	const auto record = _record;
	const auto preview = _previewPath;
	const auto size = QString::fromStdString(_record.labelSize);
	// The operations outlive the card while they run.
	const auto util = _util;
	// The opening starts from the event loop, after the mouse press has been handled. The page is
	// the timer's context when there is one, so Qt drops the call if the page is destroyed first.
	QTimer::singleShot(0, _homePage ? (QObject*)_homePage : this, [=] {
		const auto stop = [=] {
			if (page) {
				page->stopProgress();
			}
		};
		// Closing may have begun between the click and this call; then only the progress is ended.
		if (!weak
			|| QCoreApplication::closingDown()
			|| Global::isQuitingApp()) {
			stop();
			return;
		}
		// The openings end later, from the event loop; the card may be
		// gone by then.
		const auto finished = [=](bool opened) {
			if (weak) {
				weak->_opening = false;
				if (opened) {
					weak->setOpened(true);
				}
			}
			stop();
		};
		const auto handled = [=](bool) {
			finished(true);
		};
		const auto name = QString::fromStdString(record.templateName);
		switch (record.type) {
		case 0:
			if (record.isCloud) {
				util->openFromCloud(
					record.templateId,
					record.id,
					preview,
					size,
					handled);
			} else {
				util->openFromLocal(record.templateId, record.id, handled);
			}
			break;
		case 1: util->openFromLocal(record.id, -1, handled); break;
		case 2:
			util->openFromCloud(record.id, -1, preview, size, handled);
			break;
		case 3: util->openFromPrintRecord(name, record.id, handled); break;
		case 4:
			util->openFromSceneRecord(name, record.id, [=](bool opened) {
				// Only a scene record that really opened is counted as a usage event.
				if (opened) {
					AddHomeUsageEvent(
						"industry_template_click",
						name,
						QString(),
						QString::fromStdString(record.typeName));
				}
				finished(opened);
			});
			break;
		// An unknown type still passes through the common ending, which stops the progress and
		// lets the card be clicked again.
		default: finished(false); break;
		}
	});
}

void Card::copyItem() {
	const auto util = _util;
	// Cloud copies show the page's progress, while local ones reload the grid right after the
	// call. Print and scene records, types 3 and 4, have no copy action.
	switch (_record.type) {
	case 0:
		if (_record.isCloud) {
			if (_homePage) {
				_homePage->startProgress();
			}
			util->copyCloudTemplate(_record.templateId);
		} else {
			util->copyLocalTemplate(_record.templateId);
			if (_grid) {
				_grid->reloadData();
			}
		}
		break;
	case 1:
		util->copyLocalTemplate(_record.id);
		if (_grid) {
			_grid->reloadData();
		}
		break;
	case 2:
		if (_homePage) {
			_homePage->startProgress();
		}
		util->copyCloudTemplate(_record.id);
		break;
	}
}

void Card::downItem() {
	const auto proposed = QString("%1/%2.korvid").arg(
		QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
		SafeBaseName(_fullName));
	const auto weak = QPointer<TemplateItem>(this);
	const auto caption = Text(lng_savetemplate_title);
	const auto &choose = CurrentTemplateCardHooks().saveFileName;
	const auto path = choose
		? choose(MainHost(_parent), caption, proposed)
		: QFileDialog::getSaveFileName(MainHost(_parent), caption, proposed);
	// The file dialog runs its own event loop, so the card can be deleted while it is open. The
	// guard is therefore tested before any member is used; an empty path means the user cancelled.
	if (!weak || path.isEmpty()) {
		return;
	}
	const auto util = _util;
	util->getCloudTemplateToFile(_record.templateId, path);
}

void Card::uploadItem() {
	const auto page = QPointer<HomePage>(_homePage);
	auto began = false;
	const auto util = _util;
	// The first callback captures locals by reference and so may run only during this call. The
	// second can come later and captures by value.
	const auto sent = util->uploadItem(_record, [&] {
		began = true;
		if (page) {
			page->startProgress();
		}
	}, [=](bool requested) {
		// Stopped before the save: no save result comes to end it.
		if (!requested && page) {
			page->stopProgress();
		}
	});
	// A sent upload keeps the indicator until the save result arrives.
	if (began && !sent && page) {
		page->stopProgress();
	}
}

void Card::deleteItem() {
	if (IsOpened(_record.templateId)) {
		Toast(_parent, Text(lng_savetemplate_login_message9), Ui::Toast::Fail);
		return;
	}
	const auto weak = QPointer<TemplateItem>(this);
	// The second argument is true for local records, and for cloud ones only with a login token.
	// The answer arrives through the callback, by which time the card may be gone.
	AskHomeDeletion(
		_record.type,
		!_record.isCloud || !Data::CurrentLogin().token().isEmpty(),
		[=](bool checked) {
			if (weak) {
				weak->deleteItem(checked);
			}
		},
		nullptr);
}

void Card::deleteItem(bool templateToo) {
	// The page shows its progress until the deletion's answer.
	if (_homePage) {
		_homePage->startProgress();
	}
	const auto weak = QPointer<TemplateItem>(this);
	const auto homePage = QPointer<HomePage>(_homePage);
	// The type is copied for the callback. Card and page are guarded separately, so the progress
	// stops even when the card has been removed meanwhile.
	const auto kind = _record.type;
	_util->deleteItem(_record, this, templateToo, false, [=](bool) {
		if (weak) {
			weak->_deleted.fire_copy(kind);
		}
		if (homePage) {
			homePage->stopProgress();
		}
	});
}

QByteArray Card::RenameBody(const QString &name, int id) {
	auto body = nlohmann::json::object();
	body["templateName"] = name.toStdString();
	body["templateId"] = id;
	return QByteArray::fromStdString(Util::JsonUtil::dumpJson11(body));
}

void Card::renameItem(QString name) {
	if (IsOpened(_record.templateId)) {
		Toast(_parent, Text(lng_savetemplate_login_message9), Ui::Toast::Normal);
		return;
	}
	// The card and the database take the new name first. For a cloud template a request to the
	// server follows, and the result toast waits for its answer. The old name is kept to find it
	// in the search keys.
	const auto old = QString::fromStdString(_record.templateName);
	_record.templateName = name.toStdString();
	_fullName = name;
	updateNameText();

	const auto instance = Database::Database::instance();
	if (const auto database = instance ? instance->database() : nullptr) {
		using Orm::Column;
		auto recent = Database::Dao::RecentlyUsed();
		recent.templateName = _record.templateName;
		recent.userId = Data::Login::instance()->userInfo().userId;
		// The column list matters: the row object is otherwise unfilled, so only these two fields
		// may be written.
		database->updateRows(
			Database::kRecentlyUsedTable,
			recent,
			{ "templateName", "userId" },
			Column("templateId") == _record.templateId);
		if (_record.type == 0 || _record.type == 1) {
			auto row = Database::Dao::TemplateRecord();
			if (instance->getTemplateRecord(_record.templateId, row)) {
				auto keys = QString::fromStdString(row.msgKey);
				// Only a leading old name is replaced and the rest of the keys is kept: renaming
				// "Box" to "Crate" turns "Box 40" into "Crate 40". An empty old name would match
				// every key, so it is excluded.
				if (!old.isEmpty() && keys.startsWith(old)) {
					keys.replace(0, old.size(), name);
					row.msgKey = keys.toStdString();
					database->updateRows(
						Database::kTemplateRecordTable,
						row,
						{ "msgKey" },
						Column("id") == _record.templateId);
				}
				row.templateName = _record.templateName;
				database->updateRows(
					Database::kTemplateRecordTable,
					row,
					{ "templateName" },
					Column("id") == _record.templateId);
			}
		}
	}
	// Purely local records are finished here; cloud ones still need the server.
	if (!_record.isCloud && _record.type != 2) {
		renamed(0);
		return;
	}
	const auto token = Data::CurrentLogin().token();
	if (token.isEmpty()) {
		Toast(
			_parent,
			Text(lng_savetemplate_login_message13),
			Ui::Toast::Fail);
		return;
	}
	const auto id = (_record.type == 2) ? _record.id : _record.templateId;
	const auto weak = QPointer<TemplateItem>(this);
	const auto homePage = QPointer<HomePage>(_homePage);
	// The outcome is 0 for success, 41116 for the answer that has its own message, 1 for any other
	// answer and 2 for a network error. The page's progress ends first, whether or not the card
	// still exists.
	const auto answered = [=](int outcome) {
		if (homePage) {
			homePage->stopProgress();
		}
		if (weak) {
			if (outcome == 0) {
				Data::Login::instance()->initCloudTemplates(QString(), true);
			}
			weak->renamed(outcome);
		}
	};
	const auto sent = Net::RestClient::post(
		Data::Manager::savedTemplateUrl(false),
		RenameBody(name, id),
		false,
		{
			{ "Content-Type", "application/json" },
			{ "Authorization", token },
		},
		[=](QByteArray body) {
			const auto code = Data::parse(body, nullptr);
			answered((code == 200) ? 0 : (code == 41116) ? 41116 : 1);
		},
		[=](QNetworkReply::NetworkError) { answered(2); });
	// Nothing was sent, so this is reported like a network error, and no progress has been started
	// that would need stopping.
	if (!sent) {
		renamed(2);
	} else if (_homePage) {
		// The answer comes later; the page shows its progress meanwhile.
		_homePage->startProgress();
	}
}

void Card::renamed(int result) {
	const auto host = MainHost(_parent);
	if (result == 0) {
		Toast(host, Text(lng_savetemplate_login_message12), Ui::Toast::Success);
	} else if (result == 41116) {
		Toast(host, Text(lng_homepae_login_message30), Ui::Toast::Normal);
	} else {
		// Every result other than 0 and 41116 ends in this toast, so outcomes 1 and 2 look the
		// same to the user.
		Toast(host, Text(lng_savetemplate_login_message13), Ui::Toast::Fail);
	}
}

int Card::index() const {
	return _index;
}

const Data::Login::TemplateRecord &Card::record() const {
	return _record;
}

bool Card::isChecked() const {
	return _checkBox->isChecked();
}

bool Card::isOpened() const {
	return _opened;
}

bool Card::isOpting() const {
	return _opting;
}

QString Card::previewPath() const {
	return _previewPath;
}

QString Card::nameText() const {
	return _fullName;
}

QString Card::sizeText() const {
	return _size->text();
}

QString Card::typeText() const {
	return _type->text();
}

QPixmap Card::preview() const {
	return _preview->pixmap(Qt::ReturnByValue);
}

Ui::CheckBox *Card::checkBox() const {
	return _checkBox.data();
}

Ui::IconButton *Card::opButton() const {
	return _opButton.data();
}

TemplateUtil *Card::templateUtil() const {
	return _util.get();
}

rpl::producer<bool> Card::checkEvents() const {
	return _checks.events();
}

rpl::producer<int> Card::deletedEvents() const {
	return _deleted.events();
}

rpl::producer<Grid::MenuRequest> Card::menuRequests() const {
	return _menuRequests.events();
}

bool Card::eventFilter(QObject *watched, QEvent *e) {
	if (watched == _name && e->type() == QEvent::Resize) {
		updateNameText();
	}
	// The event is only observed; the label still handles it.
	return QWidget::eventFilter(watched, e);
}

void Card::mousePressEvent(QMouseEvent *e) {
	if (e->button() != Qt::LeftButton) {
		return;
	}
	// With the bottom view visible a click toggles the selection, otherwise it opens the card. A
	// card whose template is open cannot be selected.
	const auto multi = _rightView && _rightView->bottomView()->isVisible();
	if (!multi) {
		openItem();
	} else if (!_opened) {
		_checkBox->setChecked(!_checkBox->isChecked());
		checkBtnClicked();
	}
}

void Card::enterEvent(QEvent *e) {
	Q_UNUSED(e);
	if (_record.type != 4) {
		// The checkbox appears on hover even for an opened template, but disabled and with a
		// tooltip that gives the reason.
		_checkBox->show();
		_checkBox->setEnabled(!_opened);
		_checkBox->setToolTip(_opened
			? Text(lng_savetemplate_login_message14)
			: QString());
	}
	const auto multi = _rightView && _rightView->bottomView()->isVisible();
	if (!multi && !_opened && _record.type != 4) {
		_opButton->show();
	}
	const auto shadow = new QGraphicsDropShadowEffect(this);
	shadow->setBlurRadius(32);
	shadow->setOffset(0, 8);
	shadow->setColor(QColor(0xEB, 0xEB, 0xEB));
	// The widget owns its effect: setting a new one, or null when the pointer leaves, deletes the
	// previous shadow.
	setGraphicsEffect(shadow);
}

void Card::leaveEvent(QEvent *e) {
	Q_UNUSED(e);
	// The highlight stays for a selected card and for one whose menu is in use. In multiple
	// selection the checkbox stays visible as well.
	applyStyle(_checkBox->isChecked() || _opting);
	if (!_checkBox->isChecked() && !_multiSelect) {
		_checkBox->hide();
	}
	setGraphicsEffect(nullptr);
}

void Card::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	// Leaves the layout's 1-pixel margin on each side, where the card's border is drawn.
	_previewArea->setFixedWidth(std::max(width() - 2, 0));
}

// The menu.

CardMenu::PopupMenuView(GridView *parent)
: QWidget(parent)
, _grid(parent)
, _util(std::make_shared<TemplateUtil>()) {
	const auto &st = st::homePage;
	// Texts, styles and the words in choose are all indexed by Entry, so a new entry must be added
	// at the same position in each table.
	const auto texts = std::array<QString, kEntries>{
		Text(lng_toolbar_open),
		Text(lng_homepae_rename),
		Text(lng_homepae_upload1),
		Text(lng_homepae_download),
		Text(lng_share_share),
		Text(lng_title_edit_action_copy),
		Text(lng_toolbar_delete),
	};
	const auto styles = std::array<const style::IconButton*, kEntries>{
		&st.menuOpenButton,
		&st.menuRenameButton,
		&st.menuUploadButton,
		&st.menuDownloadButton,
		&st.menuShareButton,
		&st.menuCopyButton,
		&st.menuDeleteButton,
	};
	setAttribute(Qt::WA_StyledBackground);
	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(2, 5, 2, 5);
	layout->setSpacing(0);
	for (auto i = 0; i != kEntries; ++i) {
		// Icons in one column at the left, the texts after them.
		const auto button = new Ui::IconButton(
			this,
			*styles[i],
			texts[i],
			Qt::AlignRight);
		const auto &image = styles[i]->image;
		const auto imageSize = image.empty() ? QSize() : image.size();
		button->setIconPosition(QPoint(
			Scaled(12),
			(Scaled(36) - imageSize.height()) / 2));
		button->setFixedHeight(Scaled(36));
		if (i != Upload) {
			button->setFixedWidth(Scaled(148));
		} else {
			// As wide as its icon and text, with room on both sides.
			button->setFixedWidth(Scaled(12)
				+ imageSize.width()
				+ button->calcSize().width()
				+ Scaled(12));
		}
		button->clicks() | rpl::start_with_next([=, this](Qt::MouseButton) {
			choose(Entry(i));
		}, _lifetime);
		_entries.push_back(button);
		layout->addWidget(button);
		if (i == Open) {
			layout->addSpacing(Scaled(10));
		} else if (i == Copy) {
			// A widget serves as the gap here, so that setParm can shrink it to nothing for print
			// records.
			_lowerSpacer = new QWidget(this);
			_lowerSpacer->setFixedSize(1, 10);
			layout->addWidget(_lowerSpacer);
		}
	}
	layout->addStretch();
	const auto upload = _entries[Upload]->width();
	// An upload entry 130 wide makes the menu 166 wide; one of 110 falls back to 160.
	_wideWidth = (upload >= 125) ? (upload + 36) : 160;
	_fullHeight = 242;
	setFixedSize(_wideWidth, _fullHeight);
	Ui::SetStyleSheet(this, "QWidget{background: #FFFFFF; border: 1px solid #EEEEEE; "
		"border-radius: 8px;}");
	const auto shadow = new QGraphicsDropShadowEffect(this);
	shadow->setBlurRadius(16);
	shadow->setOffset(0, 8);
	shadow->setColor(QColor(0xEB, 0xEB, 0xEB));
	setGraphicsEffect(shadow);
	hide();
	// Installed on the application to notice presses outside the menu; the destructor removes it
	// again.
	qApp->installEventFilter(this);

	_progress = new Ui::ProgressWidget(parent, st::defaultProgressBar);
	_progress->initProgress(0, Ui::ProgressStyle::Ring, false, false, false);
	_progress->hide();
	// Reports the downloads started by share, which has stored the name and path used here.
	// Success opens the share dialog, failure shows a toast.
	_util->opResEvent(
	) | rpl::start_with_next([=, this](std::tuple<int, int, int> result) {
		const auto [operation, code, value] = result;
		Q_UNUSED(value);
		if (operation != 1) {
			return;
		}
		_progress->stopProgress();
		if (code == 0) {
			if (const auto &show = CurrentHomeServices().showShare) {
				show(_shareName, _sharePath);
			} else {
				LogMissingHomeService("share dialog");
			}
		} else {
			Toast(
				MainHost(_grid),
				Text(lng_homepae_login_fail),
				Ui::Toast::Fail);
		}
	}, _lifetime);
}

CardMenu::~PopupMenuView() {
	qApp->removeEventFilter(this);
}

void CardMenu::setParm(MenuRequest request, int scrollOffset) {
	_request = request;
	const auto card = std::get<6>(request);
	_card = card;
	// The anchor lies in the scrolled content, so the scroll offset is taken off: a point at y 900
	// with an offset of 600 becomes 296.
	auto anchor = std::get<3>(request) - QPoint(4, 4 + scrollOffset);
	// One menu serves different cards, so everything the previous request hid or disabled is
	// restored before this one hides its own entries.
	for (const auto entry : _entries) {
		entry->setEnabled(true);
		entry->show();
	}
	_entries[Download]->hide();
	_lowerSpacer->setFixedSize(1, 10);
	auto width = 160;
	auto height = _fullHeight;
	const auto entryHeight = Scaled(36);
	const auto cloud = std::get<2>(request);
	const auto kind = card ? card->record().type : -1;
	// Download takes the place of Upload for cloud records, so the number of rows stays the same.
	if (cloud) {
		_entries[Upload]->hide();
		_entries[Upload]->setEnabled(false);
		_entries[Download]->show();
	}
	if (kind == 1 && !cloud) {
		width = _wideWidth;
	} else if (kind == 0) {
		_entries[Copy]->hide();
		_entries[Upload]->hide();
		_entries[Download]->hide();
		// Copy and whichever of Upload and Download was showing disappear, which makes two rows.
		// With rows of 36 the height becomes 242 - 72 = 170.
		height = _fullHeight - 2 * entryHeight;
	} else if (kind == 3) {
		_entries[Rename]->hide();
		_entries[Upload]->hide();
		_entries[Download]->hide();
		_entries[Share]->hide();
		_entries[Copy]->hide();
		_lowerSpacer->setFixedSize(1, 0);
		// Only Open and Delete remain. Four rows and the gap of 10 go, so with rows of 36 the
		// height is 242 - 144 - 10 = 88.
		height = _fullHeight - 4 * entryHeight - 10;
	}
	if (!std::get<7>(request)) {
		anchor = _grid->mapFromGlobal(QCursor::pos());
	}
	setFixedSize(width, height);
	// Near the right or bottom edge the menu is pulled back inside with a gap of 8. In a grid 800
	// wide, a menu of 160 anchored at 700 moves to 632.
	if (anchor.x() + width > _grid->width()) {
		anchor.setX(_grid->width() - width - 8);
	}
	if (anchor.y() + height > _grid->height()) {
		anchor.setY(_grid->height() - height - 8);
	}
	move(anchor);
	// A request while the menu is showing closes it, so pressing the button again works as a
	// toggle.
	if (isVisible()) {
		hide();
	} else {
		show();
		raise();
	}
}

void CardMenu::choose(Entry entry) {
	const auto card = _card.data();
	// Upload without a login leaves the menu open while the login is requested; all other choices
	// close it first.
	if (entry != Upload || !Data::CurrentLogin().token().isEmpty()) {
		hide();
	}
	if (!card) {
		return;
	}
	static const auto words = std::array<const char*, kEntries>{
		"打开", "重命名", "上传", "下载", "分享", "复制", "删除",
	};
	// Read before the action runs, because the action may lead to the card being replaced while
	// the usage event below still needs the type.
	const auto kind = card->record().type;
	switch (entry) {
	case Open: card->openItem(); break;
	case Rename: _renameRequests.fire_copy(_request); break;
	case Upload:
		if (Data::CurrentLogin().token().isEmpty()) {
			ShowHomeLogin();
		} else {
			card->uploadItem();
		}
		break;
	case Download: card->downItem(); break;
	case Share: share(); break;
	case Copy: card->copyItem(); break;
	case Delete: card->deleteItem(); break;
	case kEntries: break;
	}
	// Type 4 records have no section name and are not reported.
	if (kind >= 0 && kind <= 3) {
		AddHomeUsageEvent(
			"template_edit",
			QString::fromUtf8(words[entry]),
			QString(),
			SectionName(kind));
	}
}

QString CardMenu::SharePath(const QString &folder, const QString &name) {
	// The name is cleaned first, so a slash in it cannot add a folder: "a/b" becomes "a_b.korvid"
	// inside the share folder.
	return QDir(folder).filePath(SafeBaseName(name) + ".korvid");
}

void CardMenu::share() {
	const auto card = _card.data();
	if (!card) {
		return;
	}
	const auto &record = card->record();
	const auto folder = Dialog::CurrentSettings().shareFolder();
	QDir().mkpath(folder);
	// Both values must be stored before a download starts, because the result handler in the
	// constructor reads them when it ends.
	_shareName = card->nameText();
	_sharePath = SharePath(folder, _shareName);
	if (record.isCloud && record.templateId > 0) {
		_progress->startProgress();
		const auto util = _util;
		util->getCloudTemplateToFile(record.templateId, _sharePath);
		return;
	}
	auto row = Database::Dao::TemplateRecord();
	const auto instance = Database::Database::instance();
	auto copied = false;
	if (instance && instance->getTemplateRecord(record.templateId, row)) {
		// The row's json field is used as the path of the template file, not as its content.
		const auto source = QString::fromStdString(row.json);
		// QFile::copy does not overwrite, so the file of an earlier share under the same name has
		// to go first.
		QFile::remove(_sharePath);
		copied = QFile::copy(source, _sharePath);
	}
	if (copied && QFileInfo::exists(_sharePath)) {
		if (const auto &show = CurrentHomeServices().showShare) {
			show(_shareName, _sharePath);
		} else {
			LogMissingHomeService("share dialog");
		}
	} else {
		Toast(MainHost(_grid), Text(lng_homepae_login_fail), Ui::Toast::Fail);
	}
}

Ui::IconButton *CardMenu::entry(Entry entry) const {
	return (entry >= 0 && entry < kEntries) ? _entries[entry] : nullptr;
}

int CardMenu::fullHeight() const {
	return _fullHeight;
}

int CardMenu::wideWidth() const {
	return _wideWidth;
}

auto CardMenu::card() const -> TemplateItem* {
	return _card.data();
}

QMutex &CardMenu::lock() {
	return _lock;
}

rpl::producer<Grid::MenuRequest> CardMenu::renameRequests() const {
	return _renameRequests.events();
}

rpl::producer<bool> CardMenu::visibilityChanges() const {
	return _visibility.events();
}

bool CardMenu::eventFilter(QObject *watched, QEvent *e) {
	// The filter sees the events of the whole application, so the cheap tests come first. Presses
	// on the menu or its children count as inside.
	if (e->type() == QEvent::MouseButtonPress && isVisible()) {
		const auto inside = watched == this
			|| (watched->isWidgetType()
				&& isAncestorOf(static_cast<QWidget*>(watched)));
		if (!inside) {
			const auto weak = QPointer<PopupMenuView>(this);
			// The press itself is passed on at once. After 100 ms the menu and the cursor are
			// checked again, so nothing happens if the menu has closed or the cursor is over it by
			// then.
			QTimer::singleShot(100, this, [=, this] {
				if (!weak || !isVisible()) {
					return;
				}
				if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
					_grid->clearItemOpt();
				}
			});
		}
	}
	return QWidget::eventFilter(watched, e);
}

void CardMenu::paintEvent(QPaintEvent *e) {
	QWidget::paintEvent(e);
	auto p = QPainter(this);
	const auto color = QColor(0xF7, 0xF7, 0xF7);
	const auto open = _entries[Open]->geometry();
	// The separator lines lie in the gaps that the layout leaves below Open and above Delete.
	p.fillRect(2, open.bottom() + 5, width() - 4, 1, color);
	if (_entries[Delete]->isVisible()) {
		const auto del = _entries[Delete]->geometry();
		p.fillRect(2, del.top() - 5, width() - 4, 1, color);
	}
}

void CardMenu::showEvent(QShowEvent *e) {
	QWidget::showEvent(e);
	// Fired from the show and hide events rather than from setParm, so listeners also learn of
	// changes made by choose or by the grid.
	_visibility.fire(true);
}

void CardMenu::hideEvent(QHideEvent *e) {
	QWidget::hideEvent(e);
	_visibility.fire(false);
}

} // namespace Graphics
