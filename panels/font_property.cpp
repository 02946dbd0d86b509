/*
 * Runs a drop-down font picker fed by three sources: a recently used list kept in a JSON file, the
 * installed families of a hidden font combo box, and a downloadable catalogue read from another
 * JSON file. A click goes to updateDisplayText, which either selects the font at once through
 * chooseRecord or starts a download that reaches chooseRecord when it finishes. Rows of the recent
 * and catalogue lists point at FontData records owned by their model, while rows of the local list
 * carry none, and that difference steers the click handling. Catalogue records are shared with a
 * map keyed by font name, so a family name learned from a downloaded file reaches the rows too.
 * The delegates at the end paint the local and recent rows.
 */
#include "panels/font_property.h"

#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panels/custom_list_view.h"
#include "panels/remote_font_item_delegate.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/label.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/switch_button.h"
#include "util/json_util.h"
#include "widgets_extra/drop_down_controller.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOptionButton>

namespace RightBar {
namespace {

// Dynamic property through which the page tells the recent-list delegate which font name gets the
// mark; paint() compares it with the record's shown name.
constexpr auto kCurrentFontName = "currentFontName";

[[nodiscard]] QString DefaultFamily() {
	return QString::fromLatin1(kDefaultFontFamily);
}

// The name must equal the list's object name, or the selectors match nothing. Each arg() call
// fills the lowest marker still left, so the order of the calls has to follow the numbers %1 to
// %6.
[[nodiscard]] QString ListSheet(
		const QString &name,
		const QColor &text,
		int height,
		int padding,
		const QColor &hover,
		int radius) {
	return QString(
		"QListView#%1 {   background:transparent; color:%2; }"
		"QListView#%1::item { height:%3px; padding-left:%4px; "
		"padding-right:%4px;   color:%2; border:none; border-radius:%6px; }"
		"QListView#%1::item:hover { background:%5; }"
		"QListView#%1::item:selected { background:%5; }")
		.arg(name)
		.arg(text.name())
		.arg(height)
		.arg(padding)
		.arg(hover.name())
		.arg(radius);
}

// A true border flag adds "border: none;" to the bar's rule, so it removes a border rather than
// drawing one.
[[nodiscard]] QString ScrollBarSheet(int width, const QColor &handle, bool border) {
	return QString(
		"QScrollBar { background:transparent; %3width:%1px; height:auto; }"
		"QScrollBar::handle:vertical { background:%2; }"
		"QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical "
		"{ background:none }"
		"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical "
		"{ height:0px; }")
		.arg(width)
		.arg(handle.name())
		.arg(border ? QStringLiteral("border: none; ") : QString());
}

// Applying a style sheet makes Qt restyle the widget and its children, so an equal sheet is
// skipped; the init methods can then run again cheaply.
void SetSheetIfChanged(QWidget *widget, const QString &sheet) {
	if (widget && widget->styleSheet() != sheet) {
		Ui::SetStyleSheet(widget, sheet);
	}
}

// Gives back the raw pointer that appendRecord stored, or null for an invalid index or a row of
// the local list. The pointer is borrowed: it dies when the owning model clears its records.
[[nodiscard]] FontData *RecordOf(const QModelIndex &index) {
	const auto data = index.data(Qt::UserRole);
	return data.canConvert<FontData*>() ? data.value<FontData*>() : nullptr;
}

[[nodiscard]] bool SameArrays(const QJsonArray &a, const QJsonArray &b) {
	return a == b;
}

} // namespace

// The default font is the one record whose shown name differs from its family by design; the ids
// of -1 keep it apart from catalogue entries.
QJsonObject DefaultFontRecord() {
	auto record = FontData();
	record.fontName = DefaultFontShownName();
	record.fontDatabaseName = DefaultFamily();
	record.fontID = -1;
	record.fontTypeID = -1;
	record.totalCount = 0;
	return FontDataToJson(record);
}

// Row 0 is reserved for the default font, so whatever stands there is overwritten: [A, B] becomes
// [default, B], and an empty list becomes [default]. Running it twice changes nothing more.
QJsonArray FixRecentFirst(QJsonArray recent) {
	const auto first = DefaultFontRecord();
	if (recent.isEmpty()) {
		recent.insert(0, first);
	} else {
		recent.replace(0, first);
	}
	return recent;
}

// Returns the reordered list, or nullopt when the record carries the default family's own name,
// which row 0 already represents. With [default, A, B], choosing B gives [default, B, A]. A new
// font joining a full list pushes out the last entry, so the length stays at kRecentFontsLimit.
std::optional<QJsonArray> MoveToRecent(
		QJsonArray recent,
		const FontData &record) {
	if (record.fontName == DefaultFamily()) {
		return std::nullopt;
	}
	auto removed = false;
	for (auto i = 0; i != recent.size(); ++i) {
		if (recent.at(i).toObject().value("fontName").toString()
			== record.fontName) {
			recent.removeAt(i);
			removed = true;
			break;
		}
	}
	// Room is made only for a font that was not in the list; one that was found has already freed
	// its own place.
	if (!removed && recent.size() > kRecentFontsLimit - 1) {
		recent.removeLast();
	}
	// Other fonts go right behind the default one. The min() covers an empty list, where index 1
	// would lie past the end.
	const auto position = (record.fontName == DefaultFontShownName())
		? 0
		: std::min(1, int(recent.size()));
	recent.insert(position, FontDataToJson(record));
	return recent;
}

// The item holds just a raw pointer and _records keeps the object alive, so the pointer is taken
// before the move. Row n must stay in step with _records[n], because recordAt looks records up by
// row; add rows through this method alone.
void FontRecordModel::appendRecord(std::shared_ptr<FontData> record) {
	const auto item = new QStandardItem();
	item->setData(QVariant::fromValue(record.get()), Qt::UserRole);
	item->setEditable(false);
	_records.push_back(std::move(record));
	appendRow(item);
}

// The rows go first, so that no item is left pointing at a freed record.
void FontRecordModel::clearRecords() {
	clear();
	_records.clear();
}

// Hands out shared ownership, which lets a running download keep its record after the model is
// cleared or deleted.
std::shared_ptr<FontData> FontRecordModel::recordAt(int row) const {
	return (row >= 0 && row < int(_records.size()))
		? _records[row]
		: nullptr;
}

// The order of the set-up calls matters: the recent file and the catalogue are read before the
// lists that show them, and the remote scroll area must exist before initRemoteFontList, which
// returns early without a content widget.
FontProperty::FontProperty(
	Ui::DropDownController *controller,
	const style::FontPageStyle &st)
: DropDownWidget(controller, st::defaultDropDownController)
, _familySource(new QFontComboBox(this))
, _st(st)
, _recentCaption(new Ui::Label(this,
	Lang::details::Current(lng_rightbar_recently_used_lab),
	st.recentLabel))
, _recentList(new CustomListView(this, this, false))
, _switch(new Ui::SwitchTextButton(this, st::defaultSwitchTextButton))
, _tip(new QWidget(this))
, _tipIcon(nullptr)
, _tipText(nullptr)
, _localList(new CustomListView(this, this, false))
, _remoteContent(nullptr)
, _controller(controller) {
	setAttribute(Qt::WA_TranslucentBackground);
	// The combo box is never shown; it serves as the source of the font model that the local list
	// displays.
	_familySource->hide();
	_recentList->setObjectName("recentlyUsedFont");
	_localList->setObjectName("localFontLanguage");

	_recentPath = recentFilePath();
	loadRecent();
	_cataloguePath = Services().fontCacheFilePath();
	readCatalogue();
	checkRecentlyUsedFont();

	initRecentlyUsedFont(false);
	auto cloud = new QPushButton(
		Lang::details::Current(lng_rightbar_remote_font_button));
	auto local = new QPushButton(
		Lang::details::Current(lng_rightbar_local_font_button));
	// The order fixes the indices used elsewhere: 0 is the cloud tab, 1 the local tab.
	_switch->addButtons({ cloud, local });
	initRemoteScrollArea();
	initRemoteFontList();
	initLocalFontList();

	if (controller) {
		connect(
			controller,
			&Ui::DropDownController::currentTextChanged,
			this,
			[=, this](QString text) { currentFontTextChanged(text); });
	}
	connect(_recentList.data(), &CustomListView::textClicked, this, [=, this](
			QModelIndex index,
			bool remote) {
		updateDisplayText(index, remote);
	});
	connect(_recentList.data(), &CustomListView::textHighlighted, this, [=, this](
			QListView *list,
			QModelIndex index) {
		Q_EMIT textHighlighted(getHighlightedText(list, index));
	});
	connect(
		_switch.data(),
		&Ui::SwitchTextButton::checkedButtonChanged,
		this,
		[=, this](int index) { switchFontButton(index); });
	// Sets the starting visibility by hand; the button to match the current font is checked later,
	// on show.
	switchFontButton(1);
}

FontProperty::~FontProperty() = default;

int FontProperty::showWidth() const {
	return _st.size.width();
}

int FontProperty::showHeight() const {
	return _st.size.height();
}

// An empty folder gives an empty path, which turns both loading and saving into no-ops on disk.
// The folder and file name are joined without adding a separator.
QString FontProperty::recentFilePath() const {
	const auto folder = Services().fontFolder();
	return folder.isEmpty()
		? QString()
		: (folder + QString::fromLatin1(kRecentFontsFile));
}

void FontProperty::loadRecent() {
	_recent = _recentPath.isEmpty()
		? QJsonArray()
		: Util::JsonUtil::loadJsonArrayFromFile(_recentPath);
}

void FontProperty::saveRecent() {
	if (!_recentPath.isEmpty()) {
		Util::JsonUtil::saveJsonToFile(_recent, _recentPath);
	}
}

// Writes the file straight away, so the reserved first row is on disk before the list is first
// shown.
void FontProperty::checkRecentlyUsedFont() {
	_recent = FixRecentFirst(_recent);
	saveRecent();
}

// Rebuilds the recent rows from _recent, reusing the model and delegate after the first call. The
// constructor passes false for relayout because the tip and the remote area are not set up at that
// point; later callers pass true, since the list height may change and everything below it has to
// move.
void FontProperty::initRecentlyUsedFont(bool relayout) {
	if (_recent.isEmpty()) {
		return;
	}
	if (!_recentModel) {
		_recentModel = new FontRecordModel(this);
	} else {
		_recentModel->clearRecords();
	}
	for (const auto &value : _recent) {
		auto record = std::shared_ptr<FontData>(
			FontDataFromJson(value.toObject()));
		// A record freshly built from JSON has no download behind it, and a set flag would have no
		// callback to clear it.
		record->isDownloading = false;
		_recentModel->appendRecord(std::move(record));
	}
	if (!_recentDelegate) {
		_recentDelegate = new RecentlyUsedFontStyledItemDelegate(this);
		_recentDelegate->setProperty(kCurrentFontName, DefaultFontShownName());
		_recentList->setItemDelegate(_recentDelegate);
	}
	_recentList->setCursor(Qt::PointingHandCursor);
	_recentList->setObjectName("recentlyUsedFont");
	if (_recentList->model() != _recentModel) {
		_recentList->setModel(_recentModel);
	}
	_recentList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_recentList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	SetSheetIfChanged(_recentList.data(), ListSheet(
		"recentlyUsedFont",
		_st.recentItemFg->c,
		_st.recentItemHeight,
		_st.recentItemPadding,
		_st.recentItemHoverBg->c,
		_st.recentItemRadius));
	// Below the limit the list shrinks to its rows, so 3 fonts at 30 pixels each make it 90 high
	// and the tabs move up; at the limit the styled size applies.
	const auto count = _recentModel->rowCount();
	if (count < kRecentFontsLimit) {
		_recentList->setFixedSize(
			_st.recentListSize.width(),
			_st.recentItemHeight * count);
	} else {
		_recentList->setFixedSize(_st.recentListSize);
	}
	if (relayout) {
		_recentList->update();
		resizeLists();
		updateWidgetLayout();
	}
}

// Stacks the parts from top to bottom with one running y. The remote area and the tip get the same
// position because just one of the two tabs is visible at a time.
void FontProperty::updateWidgetLayout() {
	const auto x = _st.paddingLeft;
	const auto g = _st.skip;
	auto y = _st.paddingTop;
	_recentCaption->move(x, y);
	y += _recentCaption->height() + g;
	_recentList->move(x, y);
	y += _recentList->height() + g;
	_switch->move(x, y);
	y += _switch->height() + g;
	if (_remoteScroll) {
		_remoteScroll->move(x, y);
	}
	_tip->move(x, y);
	_localList->move(x, y + _tip->height() + g);
}

// Works from the current positions of the switch and the tip, so the result depends on the layout
// last applied. For a page 500 high with the switch ending at 200, a gap of 8 and a top padding of
// 12, the remote area gets 500 - 200 - 8 - 12 = 280. Its extra width equals the width its scroll
// bar gets in the style sheet.
void FontProperty::resizeLists() {
	const auto g = _st.skip;
	const auto switchBottom = _switch->y() + _switch->height();
	if (_remoteScroll) {
		_remoteScroll->resize(
			width() - 2 * _st.paddingLeft + _st.scrollRadius,
			std::max(height() - switchBottom - g - _st.paddingTop, 0));
	}
	const auto tipBottom = _tip->y() + _tip->height();
	_localList->resize(
		_localList->width(),
		std::max(height() - tipBottom - g - _st.paddingTop, 0));
}

void FontProperty::resizeEvent(QResizeEvent *e) {
	DropDownWidget::resizeEvent(e);
	updateWidgetLayout();
	resizeLists();
}

void FontProperty::switchFontButton(int index) {
	const auto local = (index == 1);
	if (_remoteScroll) {
		_remoteScroll->setVisible(!local);
	}
	_tip->setVisible(local);
	_localList->setVisible(local);
}

// Tests the list's own hidden flag instead of isVisible(), so the answer holds even while the page
// itself is not on screen.
bool FontProperty::isShowingLocal() const {
	return !_localList->isHidden();
}

// Called once from the constructor: it installs a layout on the tip, and it connects signals,
// which a second call would double.
void FontProperty::initLocalFontList() {
	const auto layout = new QHBoxLayout(_tip.data());
	const auto margin = _st.localTipsMargin;
	layout->setContentsMargins(margin, margin, margin, margin);
	layout->setSpacing(_st.localTipsSpacing);
	layout->setAlignment(Qt::AlignVCenter);
	_tip->setFixedSize(_st.localTipsSize);
	_tip->hide();
	auto background = _st.localTipsBg->c.name();
	// Qt reads eight hex digits as alpha first, so "#336699" turns into "#1A336699", the same
	// colour at about ten percent opacity.
	background.replace('#', QStringLiteral("#1A"));
	SetSheetIfChanged(_tip.data(), QString(
		"background: %1; border-radius: %2px;")
		.arg(background)
		.arg(_st.localTipsRadius));

	const auto iconColumn = new QVBoxLayout();
	iconColumn->setContentsMargins(0, 0, 0, 0);
	iconColumn->setSpacing(0);
	_tipIcon = object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(_tip.data()));
	_tipIcon->setAttribute(Qt::WA_TranslucentBackground);
	_tipIcon->setFixedSize(_st.localTipsIconSize);
	_tipIcon->setPixmap(QPixmap::fromImage(_st.localTipsIcon.ensureImage()));
	_tipIcon->setScaledContents(true);
	iconColumn->addWidget(_tipIcon.data());
	iconColumn->addStretch();
	layout->addLayout(iconColumn);

	_tipText = object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(
		Lang::details::Current(lng_rightbar_local_tips_lab),
		_tip.data()));
	_tipText->setAlignment(Qt::AlignVCenter);
	_tipText->setWordWrap(true);
	_tipText->setAttribute(Qt::WA_TranslucentBackground);
	_tipText->setFont(_st.localTipsFont->font);
	SetSheetIfChanged(_tipText.data(), QString("color: %1")
		.arg(_st.localTipsFg->c.name()));
	layout->addWidget(_tipText.data(), 1);

	// The width left for the text beside the icon; the label is fixed to it below so that it wraps
	// as measured here.
	const auto textWidth = _st.localTipsSize.width()
		- _st.localTipsIconSize.width()
		- 2 * margin
		- _st.localTipsSpacing;
	const auto metrics = QFontMetrics(_tipText->font());
	const auto lineHeight = std::max(metrics.height(), 1);
	// The very tall rectangle leaves the height free, so the result tells how many lines the
	// wrapped text takes.
	const auto bounds = metrics.boundingRect(
		QRect(0, 0, textWidth, 10000),
		Qt::TextWordWrap,
		_tipText->text());
	// Rounds down to whole lines: a measured height of 50 with lines of 16 gives 48.
	const auto textHeight = (bounds.height() / lineHeight) * lineHeight;
	_tipText->setFixedWidth(textWidth + 2);
	const auto inner = _st.localTipsSize.height() - 2 * margin;
	// Pushes the icon down towards the first line of the centred text. The leading and trailing
	// margin cancel out: with a tip 60 high, text of 32 and a margin of 8, the offset is (60 - 32
	// - 16) / 2 = 6 plus the scaled 2.
	iconColumn->setContentsMargins(
		0,
		margin + (_st.localTipsSize.height() - textHeight - 2 * margin) / 2
			+ style::ConvertScale(2) - margin,
		0,
		0);
	const auto reduce = style::ConvertScale(5);
	layout->setContentsMargins(
		margin,
		margin - reduce,
		margin,
		margin - reduce);
	// Text that does not fit between the full margins sets the tip's height instead of the style.
	// With a margin of 8 and a reduction of 5, text 64 high makes the tip 64 + 2 * 3 = 70.
	if (inner < textHeight) {
		_tip->setFixedHeight(textHeight + 2 * (margin - reduce));
	}

	_localList->setCursor(Qt::PointingHandCursor);
	_localList->setFixedSize(_st.localListSize);
	// The model stays shared with the hidden combo box and its rows hold plain family names, which
	// is why RecordOf gives null for them.
	_localList->setModel(_familySource->model());
	connect(_localList.data(), &CustomListView::textClicked, this, [=, this](
			QModelIndex index,
			bool remote) {
		updateDisplayText(index, remote);
	});
	connect(_localList.data(), &CustomListView::textHighlighted, this, [=, this](
			QListView *list,
			QModelIndex index) {
		Q_EMIT textHighlighted(getHighlightedText(list, index));
	});
	_localList->setItemDelegate(new LocalFontStyledItemDelegate(this));
	_localList->hide();
	_localList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	SetSheetIfChanged(_localList.data(), ListSheet(
		"localFontLanguage",
		_st.localItemFg->c,
		_st.localItemHeight,
		_st.localItemPadding,
		_st.localItemHoverBg->c,
		_st.localItemRadius));
	const auto bar = _localList->verticalScrollBar();
	SetSheetIfChanged(bar, ScrollBarSheet(
		_st.scrollRadius,
		_st.scrollBg->c,
		false));
	bar->hide();
	_localList->setFocusPolicy(Qt::StrongFocus);
}

void FontProperty::initRemoteScrollArea() {
	_remoteContent = object_ptr<QWidget>(new QWidget());
	_remoteScroll = new QScrollArea(this);
	_remoteScroll->setObjectName("remoteFontScrollArea");
	_remoteScroll->setWidget(_remoteContent.data());
	// Lets the scroll area set the content's width, while initRemoteFontList fixes its height from
	// the rows.
	_remoteScroll->setWidgetResizable(true);
	_remoteScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	SetSheetIfChanged(_remoteScroll->verticalScrollBar(), ScrollBarSheet(
		_st.scrollRadius,
		_st.scrollBg->c,
		true));
	const auto transparent = QStringLiteral(
		"background: transparent; border: none;");
	SetSheetIfChanged(_remoteScroll, transparent);
	SetSheetIfChanged(_remoteScroll->viewport(), transparent);
}

// The modification time is remembered together with the content, so showEvent can tell whether the
// file needs reading again.
void FontProperty::readCatalogue() {
	if (_cataloguePath.isEmpty()) {
		_catalogue = QJsonArray();
		_catalogueTime = QDateTime();
		return;
	}
	_catalogue = Util::JsonUtil::loadJsonArrayFromFile(_cataloguePath);
	_catalogueTime = QFileInfo(_cataloguePath).lastModified();
}

// Builds a heading and a list for each named category, dropping what an earlier call built. An
// empty catalogue returns before that, so the old lists stay in place.
void FontProperty::initRemoteFontList() {
	if (_catalogue.isEmpty() || !_remoteContent) {
		return;
	}
	for (const auto child : _remoteContent->findChildren<QWidget*>(
			QString(),
			Qt::FindDirectChildrenOnly)) {
		// deleteLater runs only when the event loop gets to it. Detaching first keeps the old
		// lists and headings out of remoteLists() and of the lookup in scrollToCategory until
		// then.
		child->setParent(nullptr);
		child->hide();
		child->deleteLater();
	}
	SetSheetIfChanged(
		_remoteContent.data(),
		QStringLiteral("background:transparent; border: none;"));
	const auto gap = _st.skip;
	auto y = 0;
	for (const auto &category : _catalogue) {
		const auto object = category.toObject();
		const auto name = object.value("fontType").toVariant().toString();
		const auto id = object.value("fontTypeID").toVariant().toString();
		if (name.isEmpty()) {
			continue;
		}
		const auto heading = new Ui::Label(
			_remoteContent.data(),
			name,
			_st.cloudLabel);
		// The category id doubles as the heading's object name, by which scrollToCategory finds
		// it.
		heading->setObjectName(id);
		heading->move(0, y);
		heading->show();
		y += heading->height() + gap;

		const auto fonts = object.value("fontList").toArray();
		if (fonts.isEmpty()) {
			continue;
		}
		const auto list = new CustomListView(
			_remoteContent.data(),
			this,
			true);
		list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
		list->setCursor(Qt::PointingHandCursor);
		list->setObjectName("remoteFontLanguage");
		list->move(0, y);
		list->show();
		connect(list, &CustomListView::textClicked, this, [=, this](
				QModelIndex index,
				bool remote) {
			updateDisplayText(index, remote);
		});
		connect(list, &CustomListView::textHighlighted, this, [=, this](
				QListView *view,
				QModelIndex index) {
			// A font without a file on disk gives an empty text here, so hovering over it
			// announces nothing.
			const auto text = getHighlightedText(view, index);
			if (!text.isEmpty()) {
				Q_EMIT textHighlighted(text);
			}
		});
		const auto delegate = new RemoteFontStyledItemDelegate(this);
		list->setItemDelegate(delegate);
		list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		SetSheetIfChanged(list, ListSheet(
			"remoteFontLanguage",
			_st.cloudItemFg->c,
			_st.cloudItemHeight,
			_st.cloudItemPadding,
			_st.cloudItemHoverBg->c,
			_st.cloudItemRadius));
		SetSheetIfChanged(list->verticalScrollBar(), ScrollBarSheet(
			_st.scrollRadius,
			_st.scrollBg->c,
			false));

		const auto model = new FontRecordModel(list);
		for (const auto &font : fonts) {
			const auto fontObject = font.toObject();
			if (fontObject.isEmpty()) {
				continue;
			}
			auto record = std::shared_ptr<FontData>(
				FontDataFromJson(fontObject));
			// The catalogue lists what can be downloaded; the file name and real family of a font
			// fetched before come from the database. Without a database row, the record of an
			// earlier build with the same name supplies them, so a rebuild does not forget them.
			if (const auto row = Services().remoteFontFromDatabase(
					record->fontID)) {
				record->savedName = IsPlainFontFileName(row->savedName)
					? row->savedName
					: QString();
				record->fontDatabaseName = row->familyName;
			} else if (const auto known = _remoteMap.value(record->fontName)) {
				record->savedName = known->savedName;
				record->fontDatabaseName = known->fontDatabaseName;
			}
			// The map and the model share one record, so later changes to it show in both.
			setRemoteFontToListMap(record);
			model->appendRecord(std::move(record));
		}
		list->setModel(model);
		list->setFixedSize(
			_st.cloudListSize.width(),
			int(fonts.size()) * _st.cloudItemHeight);
		y += list->height() + gap;
		list->update();
		const auto weakList = QPointer<CustomListView>(list);
		// The delegate is a child of the page and outlives its list when the catalogue is rebuilt,
		// hence the weak pointer to the list.
		connect(
			delegate,
			&RemoteFontStyledItemDelegate::buttonClicked,
			delegate,
			[=, this](const QModelIndex &index) {
				if (weakList) {
					startDownload(weakList.data(), delegate, index);
				}
			},
			Qt::DirectConnection);
	}
	// Takes off the gap added after the last block; max() covers a catalogue in which no category
	// had a name.
	_remoteContent->setFixedHeight(std::max(y - gap, 0));
	// Loads the fonts whose files are already on disk, so they can be used without another
	// download.
	registerRemoteFontList();
}

QList<CustomListView*> FontProperty::remoteLists() const {
	return _remoteContent
		? _remoteContent->findChildren<CustomListView*>(
			QString(),
			Qt::FindDirectChildrenOnly)
		: QList<CustomListView*>();
}

CustomListView *FontProperty::recentList() const {
	return _recentList.data();
}

CustomListView *FontProperty::localList() const {
	return _localList.data();
}

Ui::SwitchTextButton *FontProperty::switchButton() const {
	return _switch.data();
}

void FontProperty::setRemoteFontToListMap(std::shared_ptr<FontData> record) {
	if (record) {
		// Copied first because the record is moved away in the same call that needs its name. A
		// record with a known name replaces the older one.
		const auto name = record->fontName;
		_remoteMap.insert(name, std::move(record));
	}
}

// Tries the catalogue name, then the family name, then the database. If all fail, it makes a
// record with the name in both fields, which stands for a font known just by its family, so the
// result is never null.
std::shared_ptr<FontData> FontProperty::remoteFontFromListMap(
		const QString &name) const {
	if (const auto found = _remoteMap.value(name)) {
		return found;
	}
	if (!name.isEmpty()) {
		for (const auto &record : _remoteMap) {
			if (record->fontDatabaseName == name) {
				return record;
			}
		}
	}
	auto result = std::make_shared<FontData>();
	if (const auto row = Services().remoteFontFromDatabase(name)) {
		result->fontName = row->fontName;
		result->fontDatabaseName = row->familyName;
		result->fontResourceUrl = row->url;
		result->fontID = row->fontID;
		result->savedName = IsPlainFontFileName(row->savedName)
			? row->savedName
			: QString();
	} else {
		result->fontName = name;
		result->fontDatabaseName = name;
	}
	return result;
}

// Makes a downloaded file usable. The family name is read from the loaded font and must be set
// before the record is written to the database, which would otherwise store the old one. A missing
// file or a failed load leaves everything as it was.
void FontProperty::registerRemoteFont(const std::shared_ptr<FontData> &record) {
	if (!record || !FontFileExists(*record)) {
		return;
	}
	auto &services = Services();
	const auto id = services.addFontToFontDatabase(
		SavedFontPath(record->savedName));
	if (id < 0) {
		return;
	}
	record->fontDatabaseName = services.fontFamilyNameByID(id);
	services.addRemoteFontToDatabase(*record);
	setRemoteFontToListMap(record);
}

void FontProperty::registerRemoteFontList() {
	// Iterates over a copy, since registerRemoteFont inserts into _remoteMap.
	const auto records = _remoteMap.values();
	for (const auto &record : records) {
		registerRemoteFont(record);
	}
}

// The one place where a selection takes effect. currentFontTextChanged is called directly as well,
// so the choice is announced even without a controller. With rebuild set the recent model is
// emptied and refilled, so an index or record borrowed from it must not be used afterwards.
void FontProperty::chooseRecord(
		const QModelIndex &index,
		const QString &text,
		const FontData &record,
		bool rebuild) {
	if (const auto controller = _controller.data()) {
		controller->setCurrentIndex(index);
		controller->setCurrentText(text);
	}
	currentFontTextChanged(text);
	updateRecentlyUsedFontList(record, rebuild);
	refresh();
}

// Sorts a click into cases: a local family, a record whose file exists, a record without a file in
// a list that is not remote, and a catalogue font still to be downloaded.
void FontProperty::updateDisplayText(const QModelIndex &index, bool remote) {
	if (!index.isValid()) {
		return;
	}
	const auto record = RecordOf(index);
	if (!record) {
		const auto name = getHighlightedText(_localList.data(), index);
		auto made = FontData();
		made.fontID = 0;
		made.fontName = name;
		made.fontDatabaseName = name;
		// The default family is shown under its display name, but the record keeps the real
		// family, so MoveToRecent declines it and the recent list stays as it is.
		const auto text = (name == DefaultFamily())
			? DefaultFontShownName()
			: name;
		if (!text.isEmpty()) {
			chooseRecord(index, text, made, true);
		}
		return;
	}
	// Copied because selecting may rebuild the recent model, which frees the records its rows
	// point to.
	const auto copy = *record;
	if (FontFileExists(copy)) {
		if (!copy.fontName.isEmpty()) {
			// A click in a list that is not remote updates the stored order without rebuilding the
			// rows, so they do not jump under the pointer; the new order appears at the next
			// rebuild or show.
			chooseRecord(index, copy.fontName, copy, remote);
		}
		return;
	}
	if (!remote) {
		// Equal names mark a font known by its family alone, which needs no file here. A record
		// with two different names depends on its file, so the default font is shown instead.
		const auto text = (copy.fontName == copy.fontDatabaseName)
			? copy.fontName
			: DefaultFontShownName();
		if (!text.isEmpty()) {
			chooseRecord(index, text, copy, false);
		}
		return;
	}
	// A row already downloading ignores further clicks. The index knows its model but not its
	// view, so the list is found by comparing models.
	if (!copy.isDownloading) {
		for (const auto list : remoteLists()) {
			if (list->model() == index.model()) {
				startDownload(
					list,
					qobject_cast<RemoteFontStyledItemDelegate*>(
						list->itemDelegate()),
					index);
				break;
			}
		}
	}
}

// Fetches a catalogue font and reports back through two callbacks that may arrive after the page
// or the list is gone. They hold weak pointers to the widgets, a persistent index for the row and
// a shared pointer to the record.
void FontProperty::startDownload(
		CustomListView *list,
		RemoteFontStyledItemDelegate *delegate,
		const QModelIndex &index) {
	const auto model = list
		? dynamic_cast<FontRecordModel*>(list->model())
		: nullptr;
	const auto record = model ? model->recordAt(index.row()) : nullptr;
	if (!record) {
		return;
	}
	record->isDownloading = true;
	record->savedName = FontSavedName(
		record->fontResourceUrl,
		QUuid::createUuid());
	const auto path = SavedFontPath(record->savedName);
	// Remembers the latest download started; only that one selects its font when it finishes.
	_downloadingFontId = record->fontID;
	const auto row = index.row();
	if (delegate) {
		delegate->setProgress(row, 0);
	}
	const auto weak = QPointer<FontProperty>(this);
	const auto weakList = QPointer<CustomListView>(list);
	const auto weakDelegate = QPointer<RemoteFontStyledItemDelegate>(delegate);
	const auto persistent = QPersistentModelIndex(index);
	const auto repaint = [=] {
		if (weakList && persistent.isValid()) {
			weakList->update(weakList->visualRect(persistent));
		}
	};
	list->update(list->visualRect(index));
	// Clearing the flag matters here: with it left set, updateDisplayText would refuse to try this
	// row again.
	if (path.isEmpty()) {
		record->isDownloading = false;
		qWarning("Download font file %s failed.", qPrintable(record->fontName));
		repaint();
		return;
	}
	Services().downloadFontFile(
		record->fontResourceUrl,
		path,
		[=](bool ok) {
			if (!weak || !weakList) {
				return;
			}
			record->isDownloading = false;
			repaint();
			// Success needs more than the reported result: the file must exist and the row must
			// still be in the model.
			if (ok && QFileInfo(path).isFile() && persistent.isValid()) {
				weak->checkDownloadedAndUsed(persistent, record);
			} else {
				qWarning(
					"Download font file %s failed.",
					qPrintable(record->fontName));
			}
		},
		[=](qint64 received, qint64 total) {
			// An unknown total would divide by zero, so such reports are dropped. Otherwise 300 of
			// 1200 bytes gives 25.
			if (!weak || !weakList || total <= 0) {
				return;
			}
			if (weakDelegate) {
				weakDelegate->setProgress(row, int(received * 100 / total));
			}
			repaint();
		});
}

// If font A is started and then B, A is merely registered on arrival and B is selected, so a slow
// early download cannot override a later choice.
void FontProperty::checkDownloadedAndUsed(
		const QModelIndex &index,
		const std::shared_ptr<FontData> &record) {
	if (record->fontID != _downloadingFontId) {
		registerRemoteFont(record);
		return;
	}
	_downloadingFontId = -1;
	registerRemoteFont(record);
	chooseRecord(index, record->fontName, *record, true);
}

void FontProperty::updateRecentlyUsedFontList(
		const FontData &record,
		bool rebuild) {
	auto moved = MoveToRecent(_recent, record);
	if (!moved) {
		return;
	}
	// An unchanged order, such as choosing the font already in second place again, does not touch
	// the file.
	const auto changed = !SameArrays(*moved, _recent);
	_recent = std::move(*moved);
	if (changed) {
		saveRecent();
	}
	if (rebuild) {
		initRecentlyUsedFont(true);
	}
}

// Moves the mark in the recent list and announces the name. It runs on each show too, so listeners
// of fontChanged also get the current name when the page opens.
void FontProperty::currentFontTextChanged(const QString &name) {
	if (_recentDelegate) {
		_recentDelegate->setProperty(kCurrentFontName, name);
	}
	_recentList->update();
	Q_EMIT fontChanged(name);
}

// Gives the family name to preview, falling back to the shown name while the family is unknown. An
// invalid index stands for the list's current one. Recent rows answer without a file check, while
// other rows with a record give an empty text until their file exists.
QString FontProperty::getHighlightedText(
		QListView *list,
		QModelIndex index) const {
	if (!list) {
		return QString();
	}
	if (!index.isValid()) {
		index = list->currentIndex();
	}
	if (!index.isValid()) {
		return QString();
	}
	const auto record = RecordOf(index);
	if (!record) {
		return index.sibling(index.row(), 0).data(Qt::DisplayRole).toString();
	}
	const auto name = record->fontDatabaseName.isEmpty()
		? record->fontName
		: record->fontDatabaseName;
	if (list == _recentList.data()) {
		return name;
	}
	return FontFileExists(*record) ? name : QString();
}

// Turns a family into its shown name, with a side effect: the font also moves up in the recent
// list, which may be saved and rebuilt. An empty text or the default family gives the default
// shown name.
QString FontProperty::currentShowText(QString text) {
	if (!text.isEmpty() && text != DefaultFamily()) {
		const auto record = remoteFontFromListMap(text);
		if (record
			&& !record->fontName.isEmpty()
			&& !record->fontDatabaseName.isEmpty()) {
			updateRecentlyUsedFontList(*record, true);
			return record->fontName;
		}
	}
	return DefaultFontShownName();
}

// The reverse of currentShowText, without touching the recent list. A name nobody knows comes back
// unchanged, through the record made up by remoteFontFromListMap.
QString FontProperty::currentOriginalText(QString text) {
	if (text == DefaultFontShownName()) {
		return DefaultFamily();
	}
	const auto record = remoteFontFromListMap(text);
	return record ? record->fontDatabaseName : text;
}

// Places the page relative to the scene's view, starting below the horizontal ruler; without a
// scene or view the default position is returned.
auto FontProperty::relativePosition() -> RelativePosition {
	const auto scene = Services().currentScene();
	const auto view = scene ? scene->view() : nullptr;
	if (!view) {
		return RelativePosition();
	}
	return RelativePosition{
		.alignment = 1,
		.container = view,
		.left = 0,
		.top = view->getHorRulerBarBottom() + style::ConvertScale(30),
		.right = 0,
		.bottom = style::ConvertScale(30),
	};
}

void FontProperty::showEvent(QShowEvent *e) {
	// Reads the file again to pick up changes made since the last show. With no path the list
	// starts over with just the default font.
	loadRecent();
	_recent = FixRecentFirst(_recent);
	initRecentlyUsedFont(true);
	if (!_cataloguePath.isEmpty()
		&& QFileInfo(_cataloguePath).lastModified() != _catalogueTime) {
		readCatalogue();
		initRemoteFontList();
	}
	updateWidgetLayout();
	DropDownWidget::showEvent(e);
	const auto current = _controller ? _controller->currentText() : QString();
	currentFontTextChanged(current);
	checkCurrentFontSelected(current);
}

void FontProperty::hideEvent(QHideEvent *e) {
	DropDownWidget::hideEvent(e);
	Q_EMIT hidden();
}

// Opens the tab that holds the font. Scrolling waits for the next pass of the event loop, when the
// page has been shown and laid out.
void FontProperty::checkCurrentFontSelected(const QString &name) {
	const auto weak = QPointer<FontProperty>(this);
	if (_remoteMap.contains(name)) {
		_switch->setCheckedButtonIndex(0);
		QTimer::singleShot(0, this, [=] {
			if (weak) {
				weak->scrollToCategory(name);
			}
		});
	} else {
		_switch->setCheckedButtonIndex(1);
		// The local model lists real families, so the display name of the default font would not
		// be found there.
		const auto lookup = (name == DefaultFontShownName())
			? DefaultFamily()
			: name;
		QTimer::singleShot(0, this, [=] {
			if (weak) {
				weak->_localList->setCurrentIndexByText(lookup);
			}
		});
	}
}

void FontProperty::scrollToCategory(const QString &name) {
	const auto record = _remoteMap.value(name);
	if (!record || !_remoteContent || !_remoteScroll) {
		return;
	}
	const auto id = QString::number(record->fontTypeID);
	const auto heading = _remoteContent->findChild<QWidget*>(
		id,
		Qt::FindDirectChildrenOnly);
	if (!heading) {
		return;
	}
	_remoteScroll->ensureWidgetVisible(heading, 0, 0);
	// Making the heading visible may leave it at the lower edge; setting the bar to its y brings
	// it to the top, as far as the scroll range allows.
	_remoteScroll->verticalScrollBar()->setValue(heading->y());
}

LocalFontStyledItemDelegate::LocalFontStyledItemDelegate(QObject *parent)
: QStyledItemDelegate(parent)
, _st(&st::fontPageStyle) {
}

LocalFontStyledItemDelegate::~LocalFontStyledItemDelegate() = default;

// Draws each family in its own typeface. The base paint fills in the text again from the index but
// keeps this font unless the model supplies one.
void LocalFontStyledItemDelegate::paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	auto copy = option;
	initStyleOption(&copy, index);
	auto font = QFont(copy.text);
	font.setPixelSize(_st->localFontSize);
	copy.font = font;
	QStyledItemDelegate::paint(painter, copy, index);
}

// Caps the width at the styled list width: a 320 by 28 row in a list 300 wide gives 300 by 28.
// Narrower rows use the standard hint.
QSize LocalFontStyledItemDelegate::sizeHint(
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	const auto width = _st->localListSize.width();
	if (option.rect.width() > width) {
		return QSize(width, option.rect.height());
	}
	return QStyledItemDelegate::sizeHint(option, index);
}

RecentlyUsedFontStyledItemDelegate::RecentlyUsedFontStyledItemDelegate(
	QObject *parent)
: QStyledItemDelegate(parent)
, _st(&st::fontPageStyle) {
	setProperty(kCurrentFontName, DefaultFontShownName());
}

RecentlyUsedFontStyledItemDelegate::~RecentlyUsedFontStyledItemDelegate()
	= default;

// Leaves room for the mark plus 4 pixels in rows without a mark too, so names are cut at the same
// place. For a row from 0 to 259 in a list 200 wide, with padding 8 and an icon of 16, the right
// edge is capped at 199 and the text spans 8 to 171.
QRect RecentlyUsedFontStyledItemDelegate::textRect(const QRect &row) const {
	auto clipped = row;
	clipped.setRight(std::min(
		row.right(),
		row.left() + _st->recentListSize.width() - 1));
	return QRect(
		QPoint(clipped.left() + _st->recentItemPadding, clipped.top()),
		QPoint(
			clipped.right()
				- _st->recentItemPadding
				- (_st->recentIconSize.width() + 4),
			clipped.bottom()));
}

void RecentlyUsedFontStyledItemDelegate::paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	// The base call draws just the background and hover state, because recent rows have no display
	// text; the name is drawn below.
	QStyledItemDelegate::paint(painter, option, index);
	const auto record = RecordOf(index);
	if (!record) {
		return;
	}
	auto clipped = option.rect;
	clipped.setRight(std::min(
		clipped.right(),
		clipped.left() + _st->recentListSize.width() - 1));
	const auto text = textRect(option.rect);
	// The typeface comes from the family, while the text drawn is the shown name; the two can
	// differ for downloaded fonts and the default one.
	auto font = QFont(record->fontDatabaseName);
	font.setPixelSize(_st->recentFontSize);
	painter->save();
	painter->setFont(font);
	painter->setPen(option.palette.color(QPalette::Text));
	painter->drawText(
		text,
		Qt::AlignLeft | Qt::AlignVCenter,
		QFontMetrics(font).elidedText(
			record->fontName,
			Qt::ElideRight,
			text.width()));
	if (property(kCurrentFontName).toString() == record->fontName) {
		const auto size = _st->recentIconSize;
		// The mark is drawn as a flat button with an icon and no widget behind it, so it takes no
		// clicks of its own.
		auto button = QStyleOptionButton();
		button.rect = QRect(
			clipped.right() - _st->recentItemPadding - size.width(),
			clipped.top() + (clipped.height() - size.height()) / 2,
			size.width(),
			size.height());
		button.features = QStyleOptionButton::Flat;
		button.state = QStyle::State_Enabled;
		button.icon = QIcon(QPixmap::fromImage(_st->recentIcon.ensureImage()));
		button.iconSize = size;
		button.palette.setColor(QPalette::Button, st::white->c);
		QApplication::style()->drawControl(
			QStyle::CE_PushButton,
			&button,
			painter);
	}
	painter->restore();
}

QSize RecentlyUsedFontStyledItemDelegate::sizeHint(
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	const auto width = _st->recentListSize.width();
	if (option.rect.width() > width) {
		return QSize(width, option.rect.height());
	}
	return QStyledItemDelegate::sizeHint(option, index);
}

} // namespace RightBar
