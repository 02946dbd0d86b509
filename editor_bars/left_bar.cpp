/*
 * Shows the palette of label elements as two stacked groups of buttons inside a scroll area. Inner
 * measures the captions to get three column widths, LeftBar turns their sum into a spacing and a
 * fixed width through ComputePaletteMetrics, and setSpacing() feeds the spacing back to place the
 * buttons. Clicks on ordinary buttons leave through the graphicsApplies() stream, while the
 * spreadsheet and identify buttons open their own interface through Chrome::Current(). On a resize
 * the groups are fitted first, because the scrolled height is derived from their geometry.
 */
#include "editor_bars/left_bar.h"

#include "editor_bars/chrome_services.h"
#include "editor_bars/left_bar_button.h"
#include "lang/lang_instance.h"
#include "styles/style_GeneralLeftBar.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/style/style_palette.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/scroll_area.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace LeftBar {
namespace {

using Type = Core::GraphicsType;

// Sent through graphicsChoose() when the spreadsheet button is clicked, in place of a real element
// kind.
constexpr auto kNoElementType = 9999;
// Applied on both sides of a caption, so a column is at least the text width plus twice this value
// after scaling.
constexpr auto kCaptionPadding = 4;
constexpr auto kMinSpacing = 8;
constexpr auto kTitleSize = 14;
constexpr auto kTitleWeight = 57;
constexpr auto kTitleHeight = 20;

enum class Group {
	Common,
	Batch,
};

// Describes one palette button. The row is not kept here: a new Common button also needs a place
// in the row tables of layoutButtons() and contentHeight(), otherwise it stays at the corner of
// its group and adds no height.
struct Entry {
	ushort key = 0;
	Type type = Type::Text;
	const style::LeftBarButton *st = nullptr;
	Group group = Group::Common;
	// Indexes _columns, so it must be 0, 1 or 2, and it has to agree with the column used in
	// layoutButtons(), because the button is created with that column's width.
	int column = 0;
	bool drag = true;
	// False leaves out the shared press and click handlers; the constructor connects the click of
	// such a button separately.
	bool reported = true;
};

[[nodiscard]] std::vector<Entry> Entries() {
	const auto &st = st::leftBar;
	return {
		{ lng_leftbar_text, Type::Text, &st.text, Group::Common, 0 },
		{ lng_leftbar_barcode, Type::BarCode, &st.barCode, Group::Common, 1 },
		{ lng_leftbar_qrcode, Type::QrCode, &st.qrCode, Group::Common, 2 },
		{ lng_leftbar_time, Type::Time, &st.time, Group::Common, 0 },
		{ lng_leftbar_serialNo, Type::SerialNumber, &st.serialNumber, Group::Common, 1 },
		{ lng_leftbar_table, Type::Table, &st.table, Group::Common, 0 },
		{ lng_leftbar_sticker, Type::Sticker, &st.sticker, Group::Common, 2, false },
		{ lng_leftbar_line, Type::Line, &st.line, Group::Common, 2 },
		{ lng_leftbar_shape, Type::Shape, &st.shape, Group::Common, 1 },
		{ lng_leftbar_excel, Type::Address, &st.excel, Group::Batch, 0, false, false },
		{ lng_leftbar_identify, Type::Image, &st.identify, Group::Batch, 1, false, false },
		{ lng_leftbar_rfid, Type::Rfid, &st.rfid, Group::Common, 0 },
	};
}

// The value of the usage event of a press, empty for none.
[[nodiscard]] QString PressEventValue(Type type) {
	// Rfid is the one reported button that reaches the default branch, so pressing it sends no
	// usage event.
	switch (type) {
	case Type::Text: return QString::fromUtf8("文本");
	case Type::BarCode: return QString::fromUtf8("条形码");
	case Type::QrCode: return QString::fromUtf8("二维码");
	case Type::Time: return QString::fromUtf8("时间");
	case Type::SerialNumber: return QString::fromUtf8("序列号");
	case Type::Table: return QString::fromUtf8("表格");
	case Type::Sticker: return QString::fromUtf8("贴纸");
	case Type::Line: return QString::fromUtf8("线条");
	case Type::Shape: return QString::fromUtf8("形状");
	default: return QString();
	}
}

// Sizes a container to its shown children, with the children's offset
// from its corner repeated on the right and at the bottom.
void FitToChildren(QWidget *container) {
	auto bounds = QRect();
	for (const auto child : container->findChildren<QWidget*>(
			QString(),
			Qt::FindDirectChildrenOnly)) {
		// isHidden() stays false for a child that merely waits for its parent to be shown, so a
		// group can be measured before the palette is visible.
		if (!child->isHidden() && !child->isWindow()) {
			bounds = bounds.united(child->geometry());
		}
	}
	if (bounds.isNull()) {
		container->resize(0, 0);
		return;
	}
	// Children spanning 200x100 from (10, 40) give a container of 10 + 200 + 10 = 220 by 40 + 100
	// + 40 = 180.
	container->resize(
		bounds.x() + bounds.width() + bounds.x(),
		bounds.y() + bounds.height() + bounds.y());
}

void SendUsage(const QString &value) {
	Chrome::Current().addUsageEvent(
		QStringLiteral("edit_add_element"),
		value,
		QString(),
		QString());
}

} // namespace

PaletteMetrics ComputePaletteMetrics(
		int w0,
		int s0,
		int contentWidth,
		int minSpacing) {
	// Three columns have four gaps: one at each edge and two between. The free width is shared
	// among them, raised to half of s0 and to minSpacing, then capped at s0, which wins over both.
	// With w0 = 200, s0 = 12, contentWidth = 176 and minSpacing = 8 the share is 6, the spacing
	// becomes 8, and the width grows to 176 + 32 = 208.
	auto s = (w0 - contentWidth) / 4;
	s = std::max(s, s0 / 2);
	s = std::max(s, minSpacing);
	s = std::min(s, s0);
	return { .spacing = s, .width = std::max(w0, contentWidth + 4 * s) };
}

QPoint ImportListPosition(QPoint a, QPoint z, QRect bounds, QSize list) {
	const auto w = list.width();
	const auto h = list.height();
	// QRect::bottom() is the last row inside the rectangle, hence the + 1 to get a count of rows.
	const auto downRoom = bounds.bottom() - a.y() + 1;
	const auto upRoom = z.y() - bounds.top() + 1;
	const auto down = QPoint(a.x(), a.y());
	const auto up = QPoint(z.x(), z.y() - h);
	// The list opens downwards from a if it fits, else upwards to z, else towards the roomier
	// side, with a tie going down. For rows 0 to 599, a.y = 500, z.y = 549 and a height of 200,
	// there are 100 rows below and 550 above, so it opens upwards at y = 349.
	auto result = (downRoom >= h)
		? down
		: (upRoom >= h)
		? up
		: ((bounds.bottom() - a.y()) < (z.y() - bounds.top()))
		? up
		: down;
	const auto clamp = [](int value, int low, int high) {
		// A list larger than the bounds makes high less than low, which std::clamp does not allow;
		// the left or top edge is then kept in view.
		return (high < low) ? low : std::clamp(value, low, high);
	};
	result.setX(clamp(result.x(), bounds.left(), bounds.right() - w + 1));
	result.setY(clamp(result.y(), bounds.top(), bounds.bottom() - h + 1));
	return result;
}

Inner::Inner(QWidget *parent) : RpWidget(parent) {
	const auto entries = Entries();
	const auto metrics = QFontMetrics(QFont(st::leftBar.text.font));
	const auto padding = 2 * style::ConvertScale(kCaptionPadding);
	auto captions = std::vector<QString>();
	// Column widths must be final before any button is created, because each button takes its
	// column's width. Both groups share the columns, so a long caption in one group widens the
	// same column in the other.
	for (const auto &entry : entries) {
		const auto caption = Lang::details::Current(entry.key);
		captions.push_back(caption);
		auto &column = _columns[entry.column];
		column = std::max({
			column,
			entry.st->size.width(),
			metrics.horizontalAdvance(caption) + padding,
		});
	}
	_contentWidth = _columns[0] + _columns[1] + _columns[2];

	_common = object_ptr<Ui::RpWidget>(new Ui::RpWidget(this));
	Ui::SetStyleSheet(_common, QStringLiteral("QWidget{background: #000000;}"));
	_batch = object_ptr<Ui::RpWidget>(new Ui::RpWidget(this));
	Ui::SetStyleSheet(_batch, QStringLiteral("background: #F7F7F7;"));

	for (auto i = 0; i != int(entries.size()); ++i) {
		const auto &entry = entries[i];
		const auto container = (entry.group == Group::Common)
			? _common.data()
			: _batch.data();
		const auto button = new Button(
			container,
			entry.type,
			captions[i],
			*entry.st,
			_columns[entry.column]);
		if (!entry.drag) {
			button->setNotUseDragCursor(true);
		}
		if (entry.reported) {
			// The press reports usage and the completed click asks for the element, so a press
			// released outside the button is still counted.
			QObject::connect(button, &Button::pressed, this, [=, this] {
				pressed(button);
			});
			QObject::connect(button, &Button::clicked, this, [=, this] {
				_applies.fire_copy(button);
			});
		}
		_buttons.push_back(button);
	}
	// The lookup goes through _buttons, so it has to follow the loop that fills it.
	if (const auto excel = button(Type::Address)) {
		QObject::connect(excel, &Button::clicked, this, [=, this] {
			excelClicked();
		});
	}
	if (const auto identify = button(Type::Image)) {
		QObject::connect(identify, &Button::clicked, this, [=, this] {
			identifyClicked();
		});
	}
	_importList = Chrome::Current().createExcelImportList();

	const auto title = [&](QWidget *container, ushort key) {
		const auto label = new Ui::PlainLabel(Lang::details::Current(key), container);
		Ui::SetStyleSheet(label, QStringLiteral(
			"QLabel{background: transparent; border: none; color: #1FABA5}"));
		auto font = QFont(st::leftBar.text.font);
		font.setPixelSize(style::ConvertScale(kTitleSize));
		font.setWeight(kTitleWeight);
		label->setFont(font);
		label->setFixedHeight(style::ConvertScale(kTitleHeight));
		label->setFixedWidth(QFontMetrics(font).horizontalAdvance(label->text()));
		label->move(st::leftBar.columnSpacing, st::leftBar.columnSpacing);
		return QPointer<Ui::PlainLabel>(label);
	};
	_commonTitle = title(_common.data(), lng_editor_msg2);
	_batchTitle = title(_batch.data(), lng_editor_msg3);
	// The titles must exist and the buttons must be in place by now, since placeGroups() sizes
	// each group from its children. The spacing is provisional until LeftBar calls setSpacing().
	layoutButtons();
	placeGroups();
}

Inner::~Inner() {
	// A list never opened has no parent to take it.
	if (_importList && !_importList->parentWidget()) {
		delete _importList.data();
	}
}

int Inner::getButtonsContentWidth() const {
	return _contentWidth;
}

int Inner::columnWidth(int column) const {
	return (column >= 0 && column < 3) ? _columns[column] : 0;
}

// The groups are fitted again because their size follows from the button positions, which depend
// on the spacing.
void Inner::setSpacing(int spacing) {
	_spacing = spacing;
	layoutButtons();
	placeGroups();
}

QWidget *Inner::commonLayer() const {
	return _common.data();
}

QWidget *Inner::batchLayer() const {
	return _batch.data();
}

QWidget *Inner::importList() const {
	return _importList.data();
}

Button *Inner::button(Core::GraphicsType type) const {
	// The spreadsheet button carries the address kind (12), the identify
	// button the image kind (0).
	for (const auto button : _buttons) {
		if (button->type() == type) {
			return button;
		}
	}
	return nullptr;
}

// Reads the current geometry, so the result is up to date only after placeGroups().
int Inner::groupsBottom() const {
	return _batch
		? (_batch->y() + _batch->height())
		: _common
		? _common->height()
		: 0;
}

int Inner::contentHeight() const {
	const auto first = st::leftBar.headerHeight + st::leftBar.columnSpacing;
	const auto rowHeight = [&](std::initializer_list<Type> row) {
		auto result = 0;
		for (const auto type : row) {
			if (const auto found = button(type)) {
				result = std::max(result, found->height());
			}
		}
		return result;
	};
	// These rows must match the table in layoutButtons(); each counts as high as its tallest
	// button.
	const auto common = rowHeight({ Type::Text, Type::BarCode, Type::QrCode })
		+ rowHeight({ Type::Rfid, Type::SerialNumber, Type::Sticker })
		+ rowHeight({ Type::Table, Type::Shape, Type::Line })
		+ rowHeight({ Type::Time });
	const auto identify = button(Type::Image);
	// The second header offset belongs to the batch group. Its single row is counted twice, which
	// leaves one button height of blank space at the end.
	return first + common + first + 2 * (identify ? identify->height() : 0);
}

void Inner::layoutButtons() {
	const auto s = _spacing;
	// Each column starts after the columns before it and one more gap. A spacing of 10 with widths
	// 60, 70 and 80 gives x = 10, 80 and 160.
	const auto x = std::array<int, 3>{ {
		s,
		_columns[0] + 2 * s,
		_columns[0] + _columns[1] + 3 * s,
	} };
	const auto first = st::leftBar.headerHeight + st::leftBar.columnSpacing;
	const auto rows = std::array<std::array<Type, 3>, 4>{ {
		{ { Type::Text, Type::BarCode, Type::QrCode } },
		{ { Type::Rfid, Type::SerialNumber, Type::Sticker } },
		{ { Type::Table, Type::Shape, Type::Line } },
		{ { Type::Time, Type::Time, Type::Time } },
	} };
	auto y = first;
	for (const auto &row : rows) {
		auto height = 0;
		for (auto column = 0; column != 3; ++column) {
			// A row that repeats its first type holds one button. Without this skip Time would be
			// moved again for each column and end up in the last one.
			if (column > 0 && row[column] == row[0]) {
				continue;
			}
			if (const auto found = button(row[column])) {
				found->move(x[column], y);
				height = std::max(height, found->height());
			}
		}
		y += height;
	}
	// Positions are relative to the batch group, which has its own header, so the same first
	// offset applies as in the common group.
	if (const auto excel = button(Type::Address)) {
		excel->move(x[0], first);
	}
	if (const auto identify = button(Type::Image)) {
		identify->move(x[1], first);
	}
}

void Inner::placeGroups() {
	if (_common) {
		// The common group is fitted before the batch group is moved, because its height is the
		// batch group's top.
		_common->move(0, 0);
		FitToChildren(_common.data());
	}
	if (_batch) {
		_batch->move(0, _common ? _common->height() : 0);
		FitToChildren(_batch.data());
	}
}

void Inner::pressed(Button *button) {
	const auto value = PressEventValue(button->type());
	if (value.isEmpty()) {
		return;
	}
	SendUsage(value);
	// A shape press sends a second event that names the rectangle as the shape.
	if (button->type() == Type::Shape) {
		Chrome::Current().addUsageEvent(
			QStringLiteral("shape_switch"),
			QString::fromUtf8("矩形"),
			QString::fromUtf8("形状"),
			QString());
	}
}

QPoint Inner::importListPosition() const {
	const auto excel = button(Type::Address);
	const auto window = Chrome::Current().mainWindow();
	if (!excel || !_batch || !_importList || !window) {
		return QPoint();
	}
	const auto w = _importList->width();
	const auto h = _importList->height();
	// The button's coordinates are relative to _batch, so _batch does the mapping. The - 1 here
	// and below picks the last pixel inside the button.
	const auto corner = QPoint(excel->x() + excel->width() - 1, excel->y());
	const auto bottom = corner + QPoint(0, excel->height() - 1);
	const auto a = window->mapFromGlobal(_batch->mapToGlobal(corner));
	const auto z = window->mapFromGlobal(_batch->mapToGlobal(bottom));

	// screenAt() returns null for a point outside every screen, so the middle of the batch group
	// is tried next and then the primary screen.
	auto screen = QGuiApplication::screenAt(window->mapToGlobal(a));
	if (!screen) {
		screen = QGuiApplication::screenAt(
			_batch->mapToGlobal(_batch->rect().center()));
	}
	if (!screen) {
		screen = QGuiApplication::primaryScreen();
	}
	const auto own = window->rect();
	auto bounds = own;
	if (screen) {
		const auto available = screen->availableGeometry();
		const auto mapped = QRect(
			window->mapFromGlobal(available.topLeft()),
			available.size());
		// The list should stay within the window and the usable screen area at once. If the two do
		// not overlap, the whole window is used instead.
		const auto both = own.intersected(mapped);
		if (!both.isEmpty()) {
			bounds = both;
		}
	}
	return ImportListPosition(a, z, bounds, QSize(w, h));
}

void Inner::excelClicked() {
	_chosen.fire(Type(kNoElementType));
	if (!_importList) {
		// Tries again when there is no list, for instance when the constructor got none.
		_importList = Chrome::Current().createExcelImportList();
	}
	if (_importList && !_importList->parentWidget()) {
		if (const auto window = Chrome::Current().mainWindow()) {
			// The position is computed in window coordinates, so the window has to be the parent.
			// It also takes over deletion, which the destructor then leaves to it.
			_importList->setParent(window);
		}
	}
	const auto position = importListPosition();
	SendUsage(QString::fromUtf8("Excel上传"));
	// Without a list the click has still been announced and counted, but nothing opens.
	if (_importList) {
		Chrome::Current().showExcelImportList(_importList.data(), position);
	}
}

void Inner::identifyClicked() {
	SendUsage(QString::fromUtf8("识别"));
	Chrome::Current().showIdentifyImages();
}

void Inner::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.fillRect(rect(), st::leftBar.bg->c);
	// The height of the common group is also the top of the batch group, so adding it repeats the
	// underline and the separator at the second header.
	const auto h = _common ? _common->height() : 0;
	const auto line = st::leftBar.underlinePosition;
	const auto length = st::leftBar.underlineSize.width();
	p.setRenderHint(QPainter::Antialiasing);
	auto accent = QPen(st::themeColor->c);
	accent.setWidth(st::leftBar.underlineSize.height());
	p.setPen(accent);
	p.drawLine(line.x(), line.y(), line.x() + length, line.y());
	p.drawLine(line.x(), line.y() + h, line.x() + length, line.y() + h);
	auto separator = QPen(st::grayBg->c);
	separator.setWidth(style::ConvertScale(1));
	p.setPen(separator);
	const auto top = st::leftBar.headerHeight;
	p.drawLine(0, top, width(), top);
	p.drawLine(0, top + h, width(), top + h);
}

void Inner::resizeEvent(QResizeEvent *e) {
	Q_UNUSED(e);
	layoutButtons();
}

LeftBar::LeftBar(QWidget *parent)
: RpWidget(parent)
, _scroll(new Ui::ScrollArea(this, st::defaultScrollArea, false)) {
	// The scroll area takes ownership of the palette. Inner has to be built before the metrics,
	// which need the column widths it measured.
	_inner = _scroll->setOwnedWidget(object_ptr<Inner>(new Inner(this)));
	const auto metrics = ComputePaletteMetrics(
		st::leftBar.width,
		st::leftBar.columnSpacing,
		_inner->getButtonsContentWidth(),
		style::ConvertScale(kMinSpacing));
	_spacing = metrics.spacing;
	_inner->setSpacing(_spacing);
	setFixedWidth(metrics.width);
	enable(true);
}

LeftBar::~LeftBar() = default;

rpl::producer<Button*> LeftBar::graphicsApplies() const {
	return _inner->graphicsApplies();
}

rpl::producer<Core::GraphicsType> LeftBar::graphicsChoose() const {
	return _inner->graphicsChoose();
}

void LeftBar::enable(bool enabled) {
	setEnabled(enabled);
}

QWidget *LeftBar::getCommonLayer() const {
	return _inner ? _inner->commonLayer() : nullptr;
}

Inner *LeftBar::inner() const {
	return _inner.data();
}

void LeftBar::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.fillRect(rect(), st::leftBar.bg->c);
}

void LeftBar::resizeEvent(QResizeEvent *e) {
	Q_UNUSED(e);
	if (_inner) {
		// Fitting comes first because groupsBottom() below reads the geometry it sets.
		_inner->placeGroups();
		// The blank below the groups is shown only where there is room for
		// it: a shorter palette scrolls no further than the last group, so
		// a scroll made while small ends once everything fits again.
		const auto full = _inner->contentHeight();
		// The groups can reach lower than the computed full height, and std::clamp needs its lower
		// limit not to exceed the upper one.
		const auto groups = std::min(_inner->groupsBottom(), full);
		// With groups at 500 and full at 640, a bar 400 high gets 500 and scrolls, one of 600 gets
		// 600, and one of 900 gets 640.
		_inner->resize(width(), std::clamp(height(), groups, full));
	}
	if (_scroll) {
		_scroll->setGeometry(rect());
	}
}

} // namespace LeftBar
