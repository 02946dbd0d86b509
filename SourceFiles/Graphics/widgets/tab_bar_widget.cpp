/*
 * Paints the row of document tabs and turns mouse input on it into close and rename requests.
 * Painting takes two passes: QTabBar's own paint event comes first, then the widget draws
 * delimiters and buttons on top, from the options that tabOption builds. Painting and hit tests
 * share ButtonRect, so a button is hit where it is drawn. Mouse moves store the pointer and the
 * button states in Impl, and the next paint reads them. These states are kept by tab index and
 * have to follow when a tab goes. Requests leave as events; the tabs are neither removed nor
 * renamed here.
 */
#include "Graphics/widgets/tab_bar_widget.h"

#include "styles/style_TabBar.h"
#include "styles/style_widgets.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <optional>

namespace TabBar {
namespace {

[[nodiscard]] int Inset() {
	return st::defaultTabBar.tabMargin;
}

// The strip at a tab's bottom that the selected shape fills, while the buttons, the label and the
// hovered shape are laid out above it.
[[nodiscard]] int BottomSkip() {
	return st::defaultTabBar.tabBottomSkip;
}

// Moves the entries above the index down by one, dropping its own.
template <typename Value>
void DropIndex(std::map<int, Value> &map, int index) {
	// A map's keys cannot be changed in place, so a new map is built. Dropping 1 from the keys 0,
	// 1, 2 leaves 0 and 1, and 1 now holds what was under 2.
	auto result = std::map<int, Value>();
	for (const auto &[key, value] : map) {
		if (key < index) {
			result.emplace(key, value);
		} else if (key > index) {
			result.emplace(key - 1, value);
		}
	}
	map = std::move(result);
}

} // namespace

bool TabBarWidgetStyle::isHomePageView = false;

TabBarWidgetStyleOption::TabBarWidgetStyleOption() {
	version = Version;
	type = Type;
}

TabBarWidgetStyleOption::TabBarWidgetStyleOption(const QStyleOptionTab &tab)
: QStyleOptionTab(tab) {
	// The copied base part brings its own type and version. Both must be overwritten, or Cast
	// would turn the option down.
	version = Version;
	type = Type;
}

const TabBarWidgetStyleOption *TabBarWidgetStyleOption::Cast(
		const QStyleOption *option) {
	// The static cast is valid only because the type was compared first: a plain tab option has
	// another type and gives null.
	return (option && option->version >= Version && option->type == Type)
		? static_cast<const TabBarWidgetStyleOption*>(option)
		: nullptr;
}

TabBarWidgetStyle::TabBarWidgetStyle() : QProxyStyle(nullptr) {
}

QRect TabBarWidgetStyle::ButtonRect(const QRect &tab, int which) {
	const auto &st = st::defaultTabBar;
	const auto size = st.closeButton.width;
	const auto top = tab.top()
		+ (tab.height() - BottomSkip() - st.closeButton.height) / 2;
	// Both buttons are laid out from the right edge: the close button ends here, the rename button
	// one close button and one spacing further left.
	auto end = tab.right() - Inset() - st.tabPadding.right();
	if (which == EditButton) {
		end -= size + st.buttonSpacing;
		return QRect(
			end - st.renameButton.width,
			top,
			st.renameButton.width,
			st.renameButton.height);
	} else if (which == CloseButton) {
		return QRect(end - size, top, size, st.closeButton.height);
	}
	return QRect();
}

QRect TabBarWidgetStyle::TextRect(const QRect &tab) {
	const auto &st = st::defaultTabBar;
	// The width leaves out the close button but not the rename button, which drawTabBarTab paints
	// over the end of the title when it shows.
	return QRect(
		tab.left() + Inset() + st.tabPadding.left(),
		0,
		tab.width()
			- st.closeButton.width
			- 2 * Inset()
			- st.tabPadding.left()
			- st.tabPadding.right(),
		tab.height() - BottomSkip());
}

// LeastWidth and ShownTitle measure with this font and the label is drawn with it, so a title that
// was measured to fit does fit. Only weight and pixel size are taken from the style's font; the
// family stays the default one.
QFont TabBarWidgetStyle::LabelFont() {
	auto result = QFont();
	const auto &normal = static_cast<const QFont&>(st::normalFont);
	result.setWeight(normal.weight());
	result.setPixelSize(normal.pixelSize());
	return result;
}

int TabBarWidgetStyle::LeastWidth(const QString &text) {
	const auto &st = st::defaultTabBar;
	// A narrow tab still shows the first letters of its title: its text
	// room holds three of them and the ellipsis.
	constexpr auto kLeastLetters = 3;
	const auto metrics = QFontMetrics(LabelFont());
	// "label10" is measured as its first three letters and the ellipsis, while "abc" is measured
	// whole.
	const auto shown = (text.size() > kLeastLetters)
		? (text.left(kLeastLetters) + QChar(0x2026))
		: text;
	// Measuring a sample tab through TextRect gives the width taken by margins, padding and the
	// close button, so this sum follows any change made there.
	const auto sample = QRect(0, 0, st.tabSize.width(), st.tabSize.height());
	const auto around = sample.width() - TextRect(sample).width();
	const auto wanted = around + metrics.horizontalAdvance(shown) + 1;
	// ShowsLabel compares the width less one with the scaled 60, so the 2 added here keeps a tab
	// above that limit: where the scaled value is 60, a tab of 62 gives 61. The upper bound is
	// raised to the lower one because std::clamp needs them in order.
	return std::clamp(
		std::max(wanted, style::ConvertScale(60) + 2),
		st.tabMinSize.width(),
		std::max(st.tabMinSize.width(), st.tabSize.width()));
}

// The shortest cut result is the first letter and the ellipsis, returned even when the room is too
// small for it.
QString TabBarWidgetStyle::ShownTitle(const QString &text, int room) {
	const auto metrics = QFontMetrics(LabelFont());
	if (metrics.horizontalAdvance(text) <= room) {
		return text;
	}
	const auto ellipsis = QString(QChar(0x2026));
	const auto shown = [&](int head, int tail) {
		return text.left(head) + ellipsis + text.right(tail);
	};
	// The end tells untitled labels apart: it takes a letter first.
	auto head = 1;
	auto tail = 0;
	// "label10" grows as "l…", "l…0", "l…10", "la…10", "la…l10" and stops before the first step
	// that is too wide. The condition ends the loop before head and tail could overlap and repeat
	// letters.
	while (head + tail < text.size()) {
		const auto endFirst = (tail <= head);
		const auto nextHead = endFirst ? head : (head + 1);
		const auto nextTail = endFirst ? (tail + 1) : tail;
		if (metrics.horizontalAdvance(shown(nextHead, nextTail)) > room) {
			break;
		}
		head = nextHead;
		tail = nextTail;
	}
	return shown(head, tail);
}

bool TabBarWidgetStyle::ShowsLabel(const QRect &tab) {
	// QRect's right edge is left plus width less one, so with a scaled value of 60 a tab needs a
	// width of 61.
	return (tab.right() - tab.left()) >= style::ConvertScale(60);
}

QRect TabBarWidgetStyle::subElementExtRect(
		SubElementExt which,
		int index,
		const QWidget *widget) const {
	// The tab's rectangle comes from the widget, so any widget but a TabBarWidget gets a null
	// rectangle.
	const auto bar = dynamic_cast<const TabBarWidget*>(widget);
	if (!bar || (which != CloseButton && which != EditButton)) {
		return QRect();
	}
	return ButtonRect(bar->tabRect(index), which);
}

QRect TabBarWidgetStyle::subElementRect(
		SubElement element,
		const QStyleOption *option,
		const QWidget *widget) const {
	if (element == SE_TabBarTabText) {
		const auto tab = qstyleoption_cast<const QStyleOptionTab*>(option);
		return tab ? TextRect(tab->rect) : QRect();
	}
	return QProxyStyle::subElementRect(element, option, widget);
}

// Goes clockwise from the left side. The top corners are rounded inwards, while the bottom ones
// curve outwards by the radius, past the inset sides: with a side at 10 and a radius of 5 the
// bottom edge starts at 5. A radius above the inset would leave the tab's rectangle.
QPainterPath TabBarWidgetStyle::getSelectedShape(const QRectF &rect) {
	const auto r = double(st::defaultTabBar.tabRadius);
	const auto left = rect.x() + Inset();
	const auto right = rect.x() + rect.width() - Inset();
	const auto top = rect.y();
	const auto bottom = rect.y() + rect.height();
	auto path = QPainterPath(QPointF(left, top + r));
	path.arcTo(QRectF(left, top, 2 * r, 2 * r), 180, -90);
	path.lineTo(right - r, top);
	path.arcTo(QRectF(right - 2 * r, top, 2 * r, 2 * r), 90, -90);
	path.lineTo(right, bottom - r);
	path.arcTo(QRectF(right, bottom - 2 * r, 2 * r, 2 * r), 180, 90);
	path.lineTo(left - r, bottom);
	path.arcTo(QRectF(left - 2 * r, bottom - 2 * r, 2 * r, 2 * r), 270, 90);
	path.closeSubpath();
	return path;
}

QPainterPath TabBarWidgetStyle::getHoveredShape(const QRectF &rect) {
	const auto r = double(st::defaultTabBar.tabRadius);
	auto path = QPainterPath();
	path.addRoundedRect(
		QRectF(
			rect.x() + Inset(),
			rect.y(),
			rect.width() - 2 * Inset(),
			rect.height() - BottomSkip()),
		r,
		r,
		Qt::AbsoluteSize);
	return path;
}

void TabBarWidgetStyle::drawControl(
		ControlElement element,
		const QStyleOption *option,
		QPainter *painter,
		const QWidget *widget) const {
	if (element == CE_TabBarTab) {
		// Our own option means the second pass, which draws the delimiter and buttons alone. A
		// plain tab option falls through to the base style, which asks for shape and label
		// separately and so reaches the branches below.
		if (const auto own = TabBarWidgetStyleOption::Cast(option)) {
			drawTabBarTab(own, painter, widget);
			return;
		}
	} else if (element == CE_TabBarTabShape) {
		drawTabBarTabShape(option, painter, widget);
		return;
	} else if (element == CE_TabBarTabLabel) {
		drawTabBarTabLabel(option, painter, widget);
		return;
	}
	QProxyStyle::drawControl(element, option, painter, widget);
}

void TabBarWidgetStyle::drawTabBarTabShape(
		const QStyleOption *option,
		QPainter *painter,
		const QWidget*) const {
	const auto selected = (option->state & State_Selected);
	const auto hovered = (option->state & State_MouseOver);
	painter->save();
	painter->setRenderHint(QPainter::Antialiasing);
	// On the home page the current tab is not drawn as selected, but it can still take the hovered
	// look.
	if (selected && !isHomePageView) {
		painter->fillPath(getSelectedShape(option->rect), QColor(Qt::white));
	} else if (hovered) {
		auto color = QColor(Qt::white);
		color.setAlphaF(0.6);
		painter->fillPath(getHoveredShape(option->rect), color);
	}
	painter->restore();
}

void TabBarWidgetStyle::drawTabBarTabLabel(
		const QStyleOption *option,
		QPainter *painter,
		const QWidget*) const {
	const auto tab = qstyleoption_cast<const QStyleOptionTab*>(option);
	if (!tab || !ShowsLabel(tab->rect)) {
		return;
	}
	painter->save();
	painter->setPen(st::defaultTabBar.titleFg->p);
	const auto font = LabelFont();
	painter->setFont(font);
	const auto rect = TextRect(tab->rect);
	const auto text = ShownTitle(tab->text, rect.width());
	painter->drawText(
		rect,
		Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
		text);
	painter->restore();
}

void TabBarWidgetStyle::drawTabBarTabDelimiter(
		const TabBarWidgetStyleOption *option,
		QPainter *painter) const {
	const auto &rect = option->rect;
	const auto length = st::defaultTabBar.delimiterHeight;
	const auto top = (rect.height() - BottomSkip() - length) * 0.5;
	painter->save();
	painter->setPen(QPen(QColor(204, 204, 204), 1.0));
	// The line stands one pixel past the tab's right edge, so each tab draws the divider to its
	// right neighbour.
	painter->drawLine(
		QPointF(rect.right() + 1, top),
		QPointF(rect.right() + 1, top + length));
	painter->restore();
}

void TabBarWidgetStyle::drawTabBarTab(
		const TabBarWidgetStyleOption *option,
		QPainter *painter,
		const QWidget*) const {
	const auto selected = (option->state & State_Selected);
	const auto hovered = (option->state & State_MouseOver);
	const auto leftOfSelected = (option->selectedPosition
		== QStyleOptionTab::NextIsSelected);
	// A divider is dropped on either side of a selected or hovered tab. With tab 2 hovered, tab 1
	// has delimiter 1 and tab 2 its own hovered state, so both skip their lines. On the home page
	// every tab keeps its line.
	const auto delimiter = isHomePageView
		|| !(selected || hovered || leftOfSelected || option->delimiter == 1);
	if (delimiter) {
		drawTabBarTabDelimiter(option, painter);
	}
	const auto &st = st::defaultTabBar;
	painter->save();
	painter->setRenderHint(QPainter::Antialiasing);
	painter->setRenderHint(QPainter::SmoothPixmapTransform);
	painter->drawImage(
		option->closeRect,
		(option->closeState == TabButtonState::Over)
			? st.closeButton.iconOver.ensureImage()
			: st.closeButton.icon.ensureImage());
	if (selected && hovered && !isHomePageView && option->editVisible) {
		// Covers the title under the rename button; the added width closes the gap up to the close
		// button.
		painter->fillRect(
			option->editRect.adjusted(0, 0, st.buttonSpacing, 0),
			st.renameButton.bg->b);
		const auto fade = st.titleFade.ensureImage();
		// Image sizes are in device pixels, so they are divided by the ratio before layout: 40 by
		// 80 at a ratio of 2 becomes 20 by 40. The result is then scaled to the tab and ends where
		// the rename button begins.
		const auto ratio = std::max(1., fade.devicePixelRatio());
		auto size = QSizeF(fade.width() / ratio, fade.height() / ratio);
		size.scale(QSizeF(option->rect.size()), Qt::KeepAspectRatio);
		painter->drawImage(
			QRectF(
				option->editRect.left() - size.width(),
				option->rect.top(),
				size.width(),
				size.height()),
			fade);
		painter->drawImage(
			option->editRect,
			(option->editState == TabButtonState::Over)
				? st.renameButton.iconOver.ensureImage()
				: st.renameButton.icon.ensureImage());
	}
	painter->restore();
}

// The maps are keyed by tab index, and a missing entry reads as Normal or, for the rename button,
// as visible. pressIndex is the tab that was current before the last left press.
struct TabBarWidget::Impl {
	int pressIndex = -1;
	TabBarWidget *owner = nullptr;
	std::unique_ptr<TabBarWidgetStyle> style;
	std::map<int, TabButtonState> closeStates;
	std::map<int, TabButtonState> editStates;
	std::map<int, bool> editVisible;
	rpl::event_stream<int> removeRequested;
	rpl::event_stream<int> editRequested;
	// Where the pointer last moved over the widget, while it is over it.
	std::optional<QPoint> pointer;

	[[nodiscard]] bool visible(int index) const {
		const auto i = editVisible.find(index);
		return (i == editVisible.end()) || i->second;
	}
};

TabBarWidget::TabBarWidget(QWidget *parent)
: RpWidgetBase<QTabBar>(parent)
, _impl(std::make_unique<Impl>()) {
	_impl->owner = this;
	_impl->style = std::make_unique<TabBarWidgetStyle>();
	// QWidget does not take ownership of a style, so Impl keeps it alive.
	setStyle(_impl->style.get());
	setDrawBase(false);
	setTabsClosable(false);
	setMovable(false);
	// Without tracking, moves would arrive only while a button is held, and the buttons would not
	// react to hovering.
	setMouseTracking(true);
	// Qt gives a tab its hovered state only from hover events, which the
	// application style may not ask for.
	setAttribute(Qt::WA_Hover);
}

TabBarWidget::~TabBarWidget() {
	// Runs before the members are destroyed, so the widget lets go of the style while it still
	// exists.
	setStyle(nullptr);
}

QSize TabBarWidget::tabSizeHint(int) const {
	return st::defaultTabBar.tabSize;
}

QSize TabBarWidget::minimumTabSizeHint(int index) const {
	return QSize(
		TabBarWidgetStyle::LeastWidth(tabText(index)),
		st::defaultTabBar.tabMinSize.height());
}

QSize TabBarWidget::minimumSizeHint() const {
	auto width = 0;
	auto height = 31;
	for (auto i = 0; i != count(); ++i) {
		const auto size = minimumTabSizeHint(i);
		width += size.width();
		height = std::max(height, size.height());
	}
	return QSize(width, height);
}

void TabBarWidget::setTabEditButtonVisible(int index, bool visible) {
	_impl->editVisible[index] = visible;
	if (!visible) {
		// A hidden button must not keep a hovered state that would show when it returns.
		_impl->editStates[index] = TabButtonState::Normal;
	}
	update();
}

bool TabBarWidget::tabEditButtonVisible(int index) const {
	return _impl->visible(index);
}

void TabBarWidget::setHomePageState(bool home) {
	// The flag is static and so holds for all tab bars at once. It takes effect with the next
	// repaint, which is not requested here.
	TabBarWidgetStyle::isHomePageView = home;
}

TabButtonState TabBarWidget::closeState(int index) const {
	const auto i = _impl->closeStates.find(index);
	return (i == _impl->closeStates.end()) ? TabButtonState::Normal : i->second;
}

TabButtonState TabBarWidget::editState(int index) const {
	const auto i = _impl->editStates.find(index);
	return (i == _impl->editStates.end()) ? TabButtonState::Normal : i->second;
}

int TabBarWidget::pressIndex() const {
	return _impl->pressIndex;
}

rpl::producer<int> TabBarWidget::removeTabRequested() const {
	return _impl->removeRequested.events();
}

rpl::producer<int> TabBarWidget::editTabNameRequested() const {
	return _impl->editRequested.events();
}

rpl::producer<int> TabBarWidget::pressEvents() const {
	return _presses.events();
}

TabBarWidgetStyleOption TabBarWidget::tabOption(
		int index,
		int hovered) const {
	// Qt fills a plain tab option: handed our own, Qt and a style sheet's
	// wrapper read it as the standard option of its type, whose layout it
	// does not have.
	auto plain = QStyleOptionTab();
	initStyleOption(&plain, index);
	auto option = TabBarWidgetStyleOption(plain);
	// Without the check for -1, tab 0 would match the next test and count as the right neighbour
	// of a hovered tab.
	option.delimiter = (hovered == -1)
		? 0
		: (index == hovered + 1)
		? 2
		: (hovered == index + 1)
		? 1
		: 0;
	option.closeRect = _impl->style->subElementExtRect(
		TabBarWidgetStyle::CloseButton,
		index,
		this);
	option.editRect = _impl->style->subElementExtRect(
		TabBarWidgetStyle::EditButton,
		index,
		this);
	// The hovered state follows the pointer as this widget saw it, so that
	// the buttons are drawn where they are hit.
	if (index == hovered) {
		option.state |= QStyle::State_MouseOver;
	} else {
		option.state &= ~QStyle::State_MouseOver;
	}
	option.closeState = closeState(index);
	option.editState = editState(index);
	option.editVisible = _impl->visible(index);
	return option;
}

void TabBarWidget::paintEvent(QPaintEvent *e) {
	// The base goes first, as the buttons have to lie over the shapes and labels it paints.
	QTabBar::paintEvent(e);
	auto p = QPainter(this);
	const auto hovered = _impl->pointer ? tabAt(*_impl->pointer) : -1;
	for (auto i = 0; i != count(); ++i) {
		const auto option = tabOption(i, hovered);
		// Straight to our own style: under a style sheet style() is its
		// wrapper, which would read the option the same wrong way.
		_impl->style->drawControl(QStyle::CE_TabBarTab, &option, &p, this);
	}
}

int TabBarWidget::hitCloseBtnTest(const QPoint &point) const {
	const auto index = tabAt(point);
	if (index < 0) {
		return -1;
	}
	return TabBarWidgetStyle::ButtonRect(
		tabRect(index),
		TabBarWidgetStyle::CloseButton).contains(point) ? index : -1;
}

// Looks at position and the visible flag, not at whether the tab is selected; callers check that
// themselves.
int TabBarWidget::hitEditBtnTest(const QPoint &point) const {
	const auto index = tabAt(point);
	if (index < 0 || !_impl->visible(index)) {
		return -1;
	}
	return TabBarWidgetStyle::ButtonRect(
		tabRect(index),
		TabBarWidgetStyle::EditButton).contains(point) ? index : -1;
}

void TabBarWidget::updateButtonStates(const QPoint &point) {
	for (auto i = 0; i != count(); ++i) {
		const auto tab = tabRect(i);
		_impl->closeStates[i] = TabBarWidgetStyle::ButtonRect(
			tab,
			TabBarWidgetStyle::CloseButton).contains(point)
			? TabButtonState::Over
			: TabButtonState::Normal;
		_impl->editStates[i] = (_impl->visible(i)
			&& TabBarWidgetStyle::ButtonRect(
				tab,
				TabBarWidgetStyle::EditButton).contains(point))
			? TabButtonState::Over
			: TabButtonState::Normal;
	}
}

void TabBarWidget::updateCursorAt(const QPoint &point) {
	const auto onClose = (hitCloseBtnTest(point) >= 0);
	const auto edit = hitEditBtnTest(point);
	const auto onEdit = (edit >= 0)
		&& (edit == currentIndex())
		&& !TabBarWidgetStyle::isHomePageView;
	setCursor((onClose || onEdit) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TabBarWidget::mousePressEvent(QMouseEvent *e) {
	if (e->button() == Qt::LeftButton) {
		// Taken before the base handler, which may make the pressed tab current. Listeners of
		// pressEvents also run before that switch, and the value they get is a constant 0, not an
		// index.
		_impl->pressIndex = currentIndex();
		_presses.fire(0);
	}
	QTabBar::mousePressEvent(e);
}

void TabBarWidget::mouseMoveEvent(QMouseEvent *e) {
	QTabBar::mouseMoveEvent(e);
	_impl->pointer = e->pos();
	updateButtonStates(e->pos());
	updateCursorAt(e->pos());
	update();
}

void TabBarWidget::mouseReleaseEvent(QMouseEvent *e) {
	QTabBar::mouseReleaseEvent(e);
	if (e->button() != Qt::LeftButton) {
		return;
	}
	// Closing works on any tab, but renaming only on one that was current before the press. With
	// tab 0 current, a click on the rename area of tab 2 just selects it; a second click there
	// asks for the rename.
	if (const auto close = hitCloseBtnTest(e->pos()); close >= 0) {
		_impl->removeRequested.fire_copy(close);
	} else if (const auto edit = hitEditBtnTest(e->pos())
			; edit >= 0 && edit == _impl->pressIndex) {
		_impl->editRequested.fire_copy(edit);
	}
}

void TabBarWidget::leaveEventHook(QEvent *e) {
	// With no pointer stored, the next paint treats no tab as hovered.
	_impl->pointer = std::nullopt;
	for (auto &[index, state] : _impl->closeStates) {
		state = TabButtonState::Normal;
	}
	for (auto &[index, state] : _impl->editStates) {
		state = TabButtonState::Normal;
	}
	setCursor(Qt::ArrowCursor);
	update();
	RpWidgetBase<QTabBar>::leaveEventHook(e);
}

void TabBarWidget::tabInserted(int index) {
	_impl->closeStates.try_emplace(index, TabButtonState::Normal);
	_impl->editStates.try_emplace(index, TabButtonState::Normal);
	_impl->editVisible.try_emplace(index, true);
	QTabBar::tabInserted(index);
}

void TabBarWidget::tabRemoved(int index) {
	// Keeps the states of the tabs to the right with their tabs, whose indexes have just dropped
	// by one.
	DropIndex(_impl->closeStates, index);
	DropIndex(_impl->editStates, index);
	DropIndex(_impl->editVisible, index);
	QTabBar::tabRemoved(index);
}

} // namespace TabBar
