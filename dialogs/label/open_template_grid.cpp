/*
 * Loads a template list from the login data, lays it out as cards four to a row and opens the
 * template of a clicked card. loadData() either asks for a list and goes straight on to
 * showData(), or starts a search whose callback does so later, if no newer load has begun. Each
 * card finds its preview file, has it decoded in the background and then rewrites its size line
 * from the picture's proportions. A reload deletes the old cards at once, so clicks are handled
 * after their event and opening works on copies of the card's data.
 */
#include "dialogs/label/open_template.h"

#include "Data/data_file_name.h"
#include "Graphics/widgets/tab_bar.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "database/database.h"
#include "database/tables.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/label/label_services.h"
#include "editor_bars/create_image.h"
#include "home_page/template_util.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "styles/style_widgets.h"
#include "ui/image/image_prepare.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/toast.h"
#include "util/image_util.h"
#include "window/dialog_host.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace Dialog {
namespace {

constexpr auto kColumns = 4;

[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

// The neutral filter has -1 as its id and the text "-1" for width and height. One differing part
// makes it active, so {5, "-1", "-1"} is active and {-1, "-1", "-1"} is not; the category name
// plays no part.
[[nodiscard]] bool FilterActive(const OpenTemplate::Filter &filter) {
	const auto &[id, width, height, name] = filter;
	return (id != -1) || (width != "-1") || (height != "-1");
}

// Reads the unit setting at each call; a text already put on a label does not follow a later
// change of it.
[[nodiscard]] QString SizeInUnits(const std::string &size) {
	return Core::labelSizeToInch(
		QString::fromStdString(size),
		CurrentSettings().isUnitsOfLengthMM());
}

// Null when there is no dialog window or it is not a MainWindow, so callers must check the result.
[[nodiscard]] MainWidget *CurrentMainWidget() {
	const auto window = qobject_cast<::MainWindow*>(Window::DialogWindow());
	return window ? window->mainWidget() : nullptr;
}

[[nodiscard]] QPixmap FitInto(QImage image, QSize size) {
	auto args = Images::PrepareArgs();
	args.options = Images::Option::KeepAspectRatio;
	auto prepared = Images::Prepare(std::move(image), size, args);
	// The ratio tells Qt how many pixels make one logical unit: at ratio 2 an image 288 pixels
	// wide is drawn 144 wide.
	prepared.setDevicePixelRatio(style::DevicePixelRatio());
	return QPixmap::fromImage(std::move(prepared));
}

// The picture of a card with no preview, made once per size and ratio.
[[nodiscard]] QPixmap Placeholder(QSize size) {
	static auto cached = QPixmap();
	static auto cachedSize = QSize();
	static auto ratio = 0;
	// Just the last size and ratio are kept, so another size or a move to another pixel ratio
	// rebuilds the picture. A null result does not count as cached and is tried again on the next
	// call.
	if (cached.isNull()
		|| cachedSize != size
		|| ratio != style::DevicePixelRatio()) {
		cachedSize = size;
		ratio = style::DevicePixelRatio();
		cached = FitInto(
			QImage(Ui::imageName(QStringLiteral(":/Homepage/background"))),
			size);
	}
	return cached;
}

// The rules select the parts by object name, so these names must match the ones set in the
// TemplateItem constructor. The border is 1px wide with and without hover, which keeps the content
// from shifting. The theme colour is read when the sheet is built, not on each paint.
[[nodiscard]] QString CardStyleSheet() {
	return QString(
		"QWidget {background: transparent;}"
		"QWidget#openTemplateCard {background: #FFFFFF; "
		"border: 1px solid #F5F6F5; border-radius:8px;}"
		"QWidget#openTemplateCard:hover {background: #FFFFFF; "
		"border:1px solid %1; border-radius:8px;}"
		"QWidget#openTemplatePreview {background: #F7F7F7; "
		"border: 1px solid #F7F7F7; border-radius:8px;}"
		"QLabel#openTemplatePicture {background: transparent; border: none;}"
		"QLabel#openTemplateName {color: #1F2124; background: transparent; "
		"border: none;}"
		"QLabel#openTemplateSize {color: #999999; background: transparent; "
		"border: none;}").arg(st::themeColor->c.name());
}

// The spreadsheet mark, made once per pixel ratio.
[[nodiscard]] QPixmap ExcelMark() {
	static auto cached = QPixmap();
	static auto ratio = 0.;
	if (cached.isNull() || ratio != style::DevicePixelRatio()) {
		ratio = style::DevicePixelRatio();
		cached = FitInto(
			createImage(QStringLiteral(":/Homepage/excl")),
			QSize(S(18), S(18)));
	}
	return cached;
}

} // namespace

using DataWidget = OpenTemplate::DataWidget;
using TemplateItem = OpenTemplate::TemplateItem;

DataWidget::DataWidget(QFont font, OpenTemplate *dialog)
: QWidget(dialog)
, _font(std::move(font))
, _dialog(dialog) {
	setFixedSize(S(895), S(500));
	Ui::SetStyleSheet(this,
		"QWidget {background: transparent; border: none; border-radius:8px;}");
	_scroll = new QScrollArea(this);
	_scroll->setContentsMargins(0, 0, 0, 5);
	_scroll->setWidgetResizable(true);
	_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_scroll->setFrameShape(QFrame::NoFrame);
	Ui::SetStyleSheet(_scroll->verticalScrollBar(),
		"QScrollBar:vertical{width: 6px; background: #FFFFFF; border: none;}"
		"QScrollBar::groove:vertical{background: #FFFFFF;}"
		"QScrollBar::handle:vertical{background: #EBEBEB; border-radius: 3px;}"
		"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
		"{height: 0px;}");
	// Made without a parent because setWidget() below hands it to the scroll area, which then owns
	// it and, through it, the cards.
	_inner = new QWidget();
	// One sheet for every card: parsed once, not once per card.
	Ui::SetStyleSheet(_inner, CardStyleSheet());
	_grid = new QGridLayout(_inner);
	_grid->setContentsMargins(0, 0, 0, 0);
	_grid->setHorizontalSpacing(S(14));
	_grid->setVerticalSpacing(S(14));
	// Keeps a short list packed in the top left corner; without it the cells would spread over the
	// free space.
	_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	_scroll->setWidget(_inner);
	_layout = new QHBoxLayout(this);
	_layout->setContentsMargins(25, 0, 0, 0);
	_layout->setSpacing(0);
	_layout->addWidget(_scroll);
	connect(
		_scroll->verticalScrollBar(),
		&QScrollBar::valueChanged,
		this,
		[this](int value) {
			// The shadow shows as soon as the list is scrolled off its top. The scroll bar can
			// still report a change while the dialog goes away, hence the check.
			if (_dialog) {
				_dialog->setShadowView(value != 0);
			}
		});
}

DataWidget::~DataWidget() = default;

// With no text, kind 7 searches if the filter is active and otherwise loads the plain list; kinds
// 1 and 2 load theirs. With a text, kind 1 is filtered directly, while 2, 3 and 7 answer through
// the callback. Another kind leaves the cards as they are, yet still raises the generation and so
// drops a search under way.
void DataWidget::loadData(int kind, QString text, Filter filter) {
	const auto login = Data::Login::instance();
	// Each load takes a new number. If a search took 1 and a switch to the local list then took 2,
	// the search's answer finds 2 instead of 1 and is ignored.
	const auto generation = ++_loadGeneration;
	// A search's answer comes later, when the box may be closed.
	const auto weak = QPointer<DataWidget>(this);
	const auto searched = [=] {
		if (weak && weak->_loadGeneration == generation) {
			weak->showData(kind);
		}
	};
	if (text.isEmpty()) {
		switch (kind) {
		case 7:
			if (FilterActive(filter)) {
				// Returns instead of breaking out, as do the searches below: showData() has to
				// wait for the answer and is called by the callback.
				login->searchSceneTemplates(text, filter, searched);
				return;
			}
			login->initSceneTemplates(QString());
			break;
		case 1: login->initLocalTemplates(QString()); break;
		case 2: login->initCloudTemplates(QString(), true); break;
		default: return;
		}
	} else {
		switch (kind) {
		case 1: login->initLocalTemplates(text); break;
		case 2: login->searchCloudTemplates(text, searched); return;
		case 3:
		case 7: login->searchSceneTemplates(text, filter, searched); return;
		default: return;
		}
	}
	showData(kind);
}

// Reads the list of this kind back from the login data and replaces the cards with it. An empty
// list removes the old cards and hides this widget, and the dialog is told to show its no-data
// view instead.
void DataWidget::showData(int kind) {
	if (!_dialog) {
		return;
	}
	auto list = Data::Login::TemplateList();
	Data::Login::instance()->getTemplatesData(kind, list);
	if (!list.empty()) {
		addItems(list);
		show();
		_dialog->setNoDataView(false, kind);
	} else {
		clearItems();
		hide();
		_dialog->setNoDataView(true, kind);
	}
}

// Replaces the cards rather than adding to them. The index counts in the list's own order and
// gives both the card's position and its cell: card 5 goes to row 1, column 1.
void DataWidget::addItems(Data::Login::TemplateList &list) {
	clearItems();
	auto i = 0;
	for (const auto &[key, record] : list) {
		const auto item = new TemplateItem(i, _font, record, _inner);
		_grid->addWidget(item, i / kColumns, i % kColumns);
		++i;
	}
}

void DataWidget::clearItems() {
	// takeAt() gives up the layout item without deleting its widget, so both are deleted here. The
	// deletion is immediate, so this must not run inside an event handler of one of the cards.
	while (const auto item = _grid->takeAt(0)) {
		delete item->widget();
		delete item;
	}
}

std::vector<TemplateItem*> DataWidget::items() const {
	auto result = std::vector<TemplateItem*>();
	result.reserve(_grid->count());
	for (auto i = 0; i != _grid->count(); ++i) {
		// TemplateItem declares no Q_OBJECT, which qobject_cast would need. A layout entry that is
		// not a card is skipped.
		if (const auto item = dynamic_cast<TemplateItem*>(
				_grid->itemAt(i)->widget())) {
			result.push_back(item);
		}
	}
	return result;
}

// A card.

TemplateItem::TemplateItem(
	int position,
	QFont font,
	Data::Login::TemplateRecord record,
	QWidget *parent)
: QWidget(parent)
, _font(std::move(font))
, _excel(new Ui::PlainLabel(this))
, _name(new Ui::PlainLabel(this))
, _size(new Ui::PlainLabel(this))
, _box(new QWidget(this))
, _picture(new Ui::PlainLabel(_box))
, _layout(new QVBoxLayout(this))
, _position(position)
, _record(std::move(record)) {
	// The grid's style sheet draws the parts by these names.
	setObjectName(QStringLiteral("openTemplateCard"));
	setFixedSize(S(202), S(180));
	// A QWidget subclass needs this for the sheet's background and border to be painted.
	setAttribute(Qt::WA_StyledBackground);

	_box->setFixedSize(S(200), S(130));
	_box->setAttribute(Qt::WA_StyledBackground);
	_box->setObjectName(QStringLiteral("openTemplatePreview"));
	_picture->setFixedSize(S(144), S(76));
	_picture->setAlignment(Qt::AlignCenter);
	_picture->setObjectName(QStringLiteral("openTemplatePicture"));
	const auto boxLayout = new QVBoxLayout(_box);
	boxLayout->setContentsMargins(20, 20, 20, 20);
	boxLayout->addWidget(_picture, 0, Qt::AlignCenter);

	// Names come from records and files: never read as markup.
	auto nameFont = _font;
	nameFont.setPixelSize(S(14));
	nameFont.setWeight(57);
	_name->setFont(nameFont);
	_name->setFixedHeight(S(20));
	_name->setObjectName(QStringLiteral("openTemplateName"));
	elideName(width() - S(20));

	auto sizeFont = _font;
	sizeFont.setPixelSize(S(12));
	sizeFont.setWeight(50);
	_size->setFont(sizeFont);
	_size->setFixedHeight(S(17));
	_size->setContentsMargins(12, 0, 0, 0);
	_size->setObjectName(QStringLiteral("openTemplateSize"));
	// Must be set before loadBg(), since showPreview() rewrites this line only when it already
	// holds text.
	_size->setText(sizeLineText(SizeInUnits(_record.labelSize)));

	_excel->setFixedSize(S(18), S(18));
	_excel->setObjectName(QStringLiteral("openTemplatePicture"));
	_excel->setPixmap(ExcelMark());
	// A hidden widget takes no room in the row, so the name then starts at the left margin.
	_excel->setVisible(_record.isExcel);
	if (_record.isExcel) {
		// The mark takes part of the row, so the name is cut again from the full record name: at
		// scale 1 it gets 202 - 18 - 24 = 160 pixels instead of 182.
		elideName(width() - _excel->width() - S(24));
	}

	// The margin of 1 leaves the card's border uncovered: at scale 1 the 200 wide box and a pixel
	// on either side make the card's 202.
	_layout->setContentsMargins(1, 1, 1, 0);
	_layout->setSpacing(0);
	_layout->addWidget(_box);
	_layout->addSpacing(S(6));
	const auto row = new QHBoxLayout();
	row->setContentsMargins(12, 0, 0, 0);
	row->setSpacing(4);
	row->addWidget(_excel);
	row->addWidget(_name);
	row->addStretch();
	_layout->addLayout(row);
	_layout->addWidget(_size);
	_layout->addStretch();

	// With no preview file this calls showPreview() before returning, so the picture and the size
	// line have to be ready by now.
	loadBg();
	// Shared, so that openItem() can keep it alive after the card is destroyed.
	_util = std::make_shared<TemplateUtil>();
}

TemplateItem::~TemplateItem() = default;

QString TemplateItem::LocalPreviewPath(const QString &url) {
	// The catalogue worker keeps its downloads under this very name.
	const auto name = Data::PreviewFileName(url);
	if (name.isEmpty()) {
		return QString();
	}
	// Joined without a separator, so the user folder has to end with one.
	return CurrentSettings().userFolder() + name;
}

// Each check that fails or cannot be made answers false, so a file is kept in case of doubt.
bool TemplateItem::MayRemovePreview(const QString &path) {
	if (path.isEmpty()
		|| path.endsWith(QStringLiteral(".korvid"), Qt::CaseInsensitive)) {
		return false;
	}
	const auto folder = CurrentSettings().userFolder();
	if (folder.isEmpty()) {
		return false;
	}
	// Canonical paths have links and ".." resolved and are empty for what does not exist.
	// Comparing the parent folder lets through only files directly in the user folder: with root
	// /u, /u/a.png passes and /u/sub/a.png does not.
	const auto root = QDir(folder).canonicalPath();
	const auto file = QFileInfo(path).canonicalFilePath();
	if (root.isEmpty()
		|| file.isEmpty()
		|| QFileInfo(file).absolutePath() != root) {
		return false;
	}
	const auto database = Database::Database::instance()
		? Database::Database::instance()->database()
		: nullptr;
	if (!database) {
		return false;
	}
	using Orm::Column;
	const auto named = [&](const QString &text) {
		return database->getFirstObject<Database::Dao::TemplateRecord>(
			Database::kTemplateRecordTable,
			(Column("image") == text.toStdString())
				|| (Column("json") == text.toStdString())).has_value();
	};
	// A record may hold the path as it was given or in its resolved form, so both spellings are
	// looked up.
	return !named(path) && !named(file);
}

// A cloud record's image is a remote address. It is swapped for the downloaded copy if there is
// one; otherwise a download is queued, if that service is installed, and the path is emptied so
// that the address never reaches the decoder as a file name.
void TemplateItem::loadBg() {
	auto path = QString::fromStdString(_record.image);
	if (_record.isCloud && !path.isEmpty()) {
		const auto local = LocalPreviewPath(path);
		if (!local.isEmpty() && QFile::exists(local)) {
			path = local;
		} else {
			if (const auto &queue = LabelServices().queueDownload) {
				queue(2, _position, path);
			}
			path = QString();
		}
	}
	decodePreview(path);
}

// Decodes the last good preview again. It does not look for a newly downloaded file; loadBg() does
// that.
void TemplateItem::refreshBg() {
	// Before the first decode is back there is nothing to refresh.
	if (!_previewPath.isEmpty() || !_decoder.busy()) {
		decodePreview(_previewPath);
	}
}

void TemplateItem::decodePreview(const QString &path) {
	if (path.isEmpty()) {
		// Cancelled first, or a decode still running could later replace the placeholder.
		_decoder.cancel();
		showPreview(Images::Decoded());
		return;
	}
	// The placeholder shows until the preview is decoded off the GUI
	// thread; a newer load or the card's end drop the result.
	if (_picture->pixmap(Qt::ReturnByValue).isNull()) {
		_picture->setPixmap(Placeholder(_picture->size()));
	}
	const auto ratio = style::DevicePixelRatio();
	// The fit is in device pixels: at scale 1 and ratio 2 the 144 x 76 picture asks for 288 x 152.
	_decoder.replace({
		.path = path,
		.fit = _picture->size() * ratio,
		.pixelRatio = double(ratio),
	}, [this, path](Images::Decoded decoded) {
		if (!decoded.image.isNull()) {
			// Set only after a successful decode and before showPreview(), which relies on it to
			// tell whether a preview exists.
			_previewPath = path;
		} else if (QFile::exists(path) && MayRemovePreview(path)) {
			// A broken download; it is fetched again next time.
			QFile::remove(path);
		}
		showPreview(std::move(decoded));
	});
}

void TemplateItem::showPreview(Images::Decoded decoded) {
	const auto exists = !_previewPath.isEmpty() && QFile::exists(_previewPath);
	if (exists && !decoded.image.isNull()) {
		_picture->setPixmap(QPixmap::fromImage(std::move(decoded.image)));
	} else {
		_picture->setPixmap(Placeholder(_picture->size()));
	}
	if (exists && !_size->text().isEmpty()) {
		const auto name = _record.isCustom
			? Lang::details::Current(lng_new_label_custom)
			: QString::fromStdString(_record.labelName);
		// The proportions of the decoded preview, not a second decode.
		const auto original = decoded.original.isValid()
			? decoded.original
			: QSize(0, 0);
		// The decoded image was shrunk to fit the card, so the size is worked out from the
		// dimensions the file had before that.
		const auto size = Util::ImageUtil::getLabelSizeFromImage(
			SizeInUnits(_record.labelSize),
			QString(),
			original.width(),
			original.height());
		_size->setText(QStringLiteral("%1 | %2").arg(name, size));
	}
}

QString TemplateItem::sizeLineText(const QString &size) const {
	if (_record.labelName.empty()) {
		return size;
	}
	// Passing both values in one arg() call fills them in a single pass, so a "%2" inside a label
	// name stays plain text.
	return QStringLiteral("%1 | %2").arg(
		_record.isCustom
			? Lang::details::Current(lng_new_label_custom)
			: QString::fromStdString(_record.labelName),
		size);
}

// Measures with the label's own font, so the font must be set first. A negative width counts as 0.
void TemplateItem::elideName(int width) {
	_name->setFixedWidth(std::max(width, 0));
	_name->setText(QFontMetrics(_name->font()).elidedText(
		QString::fromStdString(_record.templateName),
		Qt::ElideRight,
		std::max(width, 0)));
}

// Hiding the dialogs destroys this card before the callback runs, so it captures local copies and
// does not touch the card. Record types are not the box's kinds: a scene record is 4 here, while
// loadData() uses 3 or 7. Another type opens nothing, though the dialogs are still hidden.
void TemplateItem::openItem() {
	const auto record = _record;
	const auto preview = _previewPath;
	const auto size = _size->text();
	const auto util = _util;
	Window::HideDialogsAndThen([=] {
		switch (record.type) {
		case 2: util->openFromCloud(record.id, -1, preview, size); break;
		case 4:
			util->openFromSceneRecord(
				QString::fromStdString(record.templateName),
				record.id);
			break;
		case 1: util->openFromLocal(record.id, -1); break;
		default: break;
		}
	});
}

void TemplateItem::mousePressEvent(QMouseEvent *e) {
	QWidget::mousePressEvent(e);
	// Hiding the box destroys this card: that waits for the event to end.
	QTimer::singleShot(0, this, [this] { pressed(); });
}

// A template that is already open is not opened twice: its tab is selected and the box is hidden.
// Only otherwise does openItem() run.
void TemplateItem::pressed() {
	const auto main = CurrentMainWidget();
	if (main && main->isOpened(_record.id)) {
		if (const auto tabs = main->tab()) {
			tabs->setCurrentIndex(main->getOpenedIndex(_record.id));
			tabs->homeClicks(false, false);
		}
		Dialog::hideDialog();
		return;
	}
	openItem();
}

void TemplateItem::enterEvent(QEvent *e) {
	setCursor(Qt::PointingHandCursor);
	update();
	QWidget::enterEvent(e);
}

void TemplateItem::leaveEvent(QEvent *e) {
	unsetCursor();
	update();
	QWidget::leaveEvent(e);
}

void TemplateItem::paintEvent(QPaintEvent *e) {
	// The style sheet draws the card.
	QWidget::paintEvent(e);
}

} // namespace Dialog
