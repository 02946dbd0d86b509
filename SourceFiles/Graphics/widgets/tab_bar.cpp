/*
 * Shows a strip with a home button, the tabs and a right panel with add and menu buttons, and
 * turns their clicks into event streams. TabBar forwards tab calls to TabBarWidget and itself
 * keeps the home page flag. The home button, a press on a tab and setCurrentIndex all change that
 * flag through homeClicks, which also calls the installed showHomePage service. RightPanel looks
 * up its services while it is being built, so they must be installed before that.
 */
#include "Graphics/widgets/tab_bar.h"

#include "Graphics/widgets/tab_bar_widget.h"
#include "Graphics/widgets/view_services.h"
#include "lang/lang_instance.h"
#include "styles/style_TabBar.h"
#include "ui/ui_utility.h"
#include "ui/widgets/icon_button.h"

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

namespace TabBar {
namespace {

constexpr auto kHoverRefreshDelay = 50;
constexpr auto kLookDelay = 100;
constexpr auto kHomeTextLimit = 26;
constexpr auto kHomeTextPadding = 46;

} // namespace

// One flag shared by all bars: addTab sets it and removeTab does not clear it.
bool TabBar::isInited = false;

RightPanel::RightPanel(QWidget *parent)
: RpWidget(parent)
, _add(new Ui::IconButton(this, st::defaultTabBar.rightPanel.addButton))
, _menu(new Ui::IconButton(this, st::defaultTabBar.rightPanel.menuButton)) {
	prepare();
}

RightPanel::~RightPanel() = default;

// Sends a made-up mouse move at the cursor's position, so hover is worked out again even if the
// pointer rests after a click. The panel is the timer's context, so nothing runs once it is
// destroyed.
void RightPanel::refreshHoverLater() {
	QTimer::singleShot(kHoverRefreshDelay, this, [this] {
		Ui::SendSynteticMouseEvent(
			this,
			QEvent::MouseMove,
			Qt::NoButton,
			QCursor::pos());
	});
}

void RightPanel::prepare() {
	const auto &st = st::defaultTabBar.rightPanel;
	setMouseTracking(true);
	_add->assignClickCallback([this] {
		setCursor(Qt::ArrowCursor);
		_addTab.fire({});
		refreshHoverLater();
	});
	_add->setFixedSize(st.addButton.width, st.addButton.height);
	_menu->assignClickCallback([this] {
		setCursor(Qt::ArrowCursor);
		// The event carries the middle of the button's lower edge in global coordinates.
		const auto geometry = _menu->geometry();
		const auto point = mapToGlobal(
			QPoint(geometry.center().x(), geometry.bottom()));
		_newMenu.fire_copy(point);
		refreshHoverLater();
	});
	_menu->setFixedSize(st.menuButton.width, st.menuButton.height);
	const auto layout = new QHBoxLayout(this);
	// The margins keep the buttons off the border that paintEvent draws.
	layout->setContentsMargins(
		st.borderWidth,
		st.borderWidth,
		st.borderWidth,
		st.borderWidth);
	layout->setSpacing(0);
	layout->addWidget(_add.data());
	layout->addWidget(_menu.data());

	const auto &services = Graphics::InstalledViewServices();
	// A count of 0 hides the button; without the service it stays visible. The count is read once,
	// and later changes arrive through the stream below.
	if (services.recentTemplatesCount && !services.recentTemplatesCount()) {
		_menu->hide();
	}
	if (services.recentlyUsedIsEmpty) {
		// Each value overrides the visibility set above, and lifetime() ends the subscription with
		// the panel.
		services.recentlyUsedIsEmpty(
		) | rpl::start_with_next([this](bool empty) {
			_menu->setVisible(!empty);
		}, lifetime());
	}
}

rpl::producer<> RightPanel::addNewTabEvent() const {
	return _addTab.events();
}

rpl::producer<QPoint> RightPanel::newMenuEvent() const {
	return _newMenu.events();
}

Ui::IconButton *RightPanel::addButton() const {
	return _add.data();
}

Ui::IconButton *RightPanel::menuButton() const {
	return _menu.data();
}

bool RightPanel::hovered() const {
	return _hovered;
}

// The flag picks the border colour in paintEvent, so a repaint must follow each change.
void RightPanel::enterEventHook(QEnterEvent *e) {
	_hovered = true;
	update();
	RpWidget::enterEventHook(e);
}

void RightPanel::leaveEventHook(QEvent *e) {
	_hovered = false;
	update();
	RpWidget::leaveEventHook(e);
}

void RightPanel::paintEvent(QPaintEvent*) {
	const auto &st = st::defaultTabBar.rightPanel;
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.fillRect(rect(), st.bg->b);
	p.setPen(QPen(
		_hovered ? st.borderOver->c : st.border->c,
		st.borderWidth));
	p.setBrush(Qt::NoBrush);
	// A pen is centred on its path, so an inset of half the border keeps the stroke inside the
	// widget: width 1 gives 0.5.
	const auto half = st.borderWidth / 2.;
	p.drawRoundedRect(
		QRectF(rect()).adjusted(half, half, -half, -half),
		st.radius,
		st.radius);
}

TabBar::TabBar(Ui::RpWidget *parent)
: RpWidget(parent)
, _layout(new QHBoxLayout())
, _tabs(new TabBarWidget(this))
, _right(new RightPanel(this))
, _home(new Ui::IconButton(
	this,
	st::defaultTabBar.homeButton,
	Lang::details::Current(lng_tabbar_homepage),
	Qt::AlignRight,
	Ui::RadiusPosition::All)) {
	prepare();
}

TabBar::~TabBar() = default;

QSize TabBar::HomeButtonSize(int textWidth) {
	const auto &st = st::defaultTabBar.homeButton;
	// A text width of 26 still gets the style's size, while 27 gives 27 + 46 = 73.
	return (textWidth > kHomeTextLimit)
		? QSize(textWidth + kHomeTextPadding, st.height)
		: QSize(st.width, st.height);
}

void TabBar::prepare() {
	const auto &st = st::defaultTabBar;
	setFixedHeight(st.height);
	setMouseTracking(true);
	setFocusPolicy(Qt::TabFocus);
	// Focus given to the bar passes on to the tabs.
	setFocusProxy(_tabs.data());

	const auto text = Lang::details::Current(lng_tabbar_homepage);
	const auto textWidth = QFontMetrics(st.homeButton.font).horizontalAdvance(text);
	_home->setFixedSize(HomeButtonSize(textWidth));

	connect(_tabs.data(), &QTabBar::currentChanged, this, [this](int index) {
		_currentChanged.fire_copy(index);
	});

	// Margin 5 and spacing 6 leave a gap of 11 before the home button; the left foot drawn in
	// paintEvent reaches into it.
	_layout->setContentsMargins(5, 0, 60, 0);
	_layout->setSpacing(0);
	_layout->addSpacing(6);
	_layout->addWidget(_home.data(), 0, Qt::AlignBottom);
	_layout->addWidget(_tabs.data(), 0, Qt::AlignBottom);
	_layout->addWidget(_right.data(), 0, Qt::AlignVCenter);
	_layout->addStretch(1);
	_layout->addSpacing(10);
	setLayout(_layout.data());

	_home->assignClickCallback([this] {
		setCursor(Qt::ArrowCursor);
		homeClicks(true, true);
	});
	// QTabBar signals no change when the current tab is pressed again, so leaving the home page
	// has to follow the press itself.
	_tabs->pressEvents(
	) | rpl::start_with_next([this](int) {
		homeClicks(false, false);
	}, lifetime());
}

rpl::producer<> TabBar::addNewTabEvent() const {
	return _right->addNewTabEvent();
}

rpl::producer<QPoint> TabBar::newMenuEvent() const {
	return _right->newMenuEvent();
}

// Carries tab indexes and also a -1 from each homeClicks call, whether the home page is shown or
// left. A listener must ask homePageShown() to tell those two apart.
rpl::producer<int> TabBar::currentChangedEvent() const {
	return _currentChanged.events();
}

rpl::producer<int> TabBar::removeTabRequested() const {
	return _tabs->removeTabRequested();
}

rpl::producer<int> TabBar::editTabNameRequested() const {
	return _tabs->editTabNameRequested();
}

int TabBar::addTab(const QString &text) {
	isInited = true;
	return _tabs->addTab(text);
}

int TabBar::count() const {
	return _tabs->count();
}

int TabBar::currentIndex() const {
	return _tabs->currentIndex();
}

void TabBar::removeTab(int index) {
	_tabs->removeTab(index);
}

void TabBar::setTabText(int index, const QString &text) {
	// A negative index means the current tab; with no tabs it is passed on unchanged.
	if (index < 0 && count() > 0) {
		index = currentIndex();
	}
	_tabs->setTabText(index, text);
}

QString TabBar::tabText(int index) const {
	return _tabs->tabText(index);
}

void TabBar::setTabData(int index, const QVariant &data) {
	_tabs->setTabData(index, data);
}

QVariant TabBar::tabData(int index) const {
	return _tabs->tabData(index);
}

void TabBar::setTabEditButtonVisible(int index, bool visible) {
	_tabs->setTabEditButtonVisible(index, visible);
}

// Going from tab 0 to 2 makes currentChangedEvent give 2 and then -1, as homeClicks runs last.
void TabBar::setCurrentIndex(int index) {
	_tabs->setCurrentIndex(index);
	homeClicks(false, false);
}

// The service runs before _homePage changes, so homePageShown() still gives the old answer inside
// it, while listeners of the -1 event see the new one.
void TabBar::homeClicks(bool showHome, bool reload) {
	if (const auto &show = Graphics::InstalledViewServices().showHomePage) {
		show(showHome, reload);
	}
	_homePage = showHome;
	_currentChanged.fire(-1);
	// The tabs take their new state 100 ms later than the bar. The value is captured by copy, so
	// two quick calls each apply their own.
	QTimer::singleShot(kLookDelay, this, [this, showHome] {
		_tabs->setHomePageState(showHome);
		_tabs->update();
		update();
	});
	_home->update();
	update();
}

bool TabBar::homePageShown() const {
	return _homePage;
}

TabBarWidget *TabBar::tabBarWidget() const {
	return _tabs.data();
}

RightPanel *TabBar::rightPanel() const {
	return _right.data();
}

Ui::IconButton *TabBar::homeButton() const {
	return _home.data();
}

void TabBar::paintEvent(QPaintEvent*) {
	const auto &st = st::defaultTabBar;
	auto p = QPainter(this);
	p.fillRect(rect(), st.bg->b);
	if (!_homePage) {
		return;
	}
	// QRect::bottom() is one less than y plus height, hence the + 1 in the path: y 4 and height 30
	// give 33, and the shape ends at 34.
	const auto g = _home->geometry();
	const auto left = double(g.left());
	const auto top = double(g.top());
	const auto right = double(g.right());
	const auto bottom = double(g.bottom());
	const auto r = double(st.tabRadius);
	auto path = QPainterPath(QPointF(left, top + r));
	// Angles count counter-clockwise from three o'clock, so a sweep of -90 rounds a top corner
	// while the path runs clockwise.
	path.arcTo(QRectF(left, top, 2 * r, 2 * r), 180, -90);
	path.lineTo(right - r, top);
	path.arcTo(QRectF(right - 2 * r, top, 2 * r, 2 * r), 90, -90);
	path.lineTo(right, bottom - r);
	// The two lower arcs bend outwards, so the foot is wider than the button by tabRadius on each
	// side.
	path.arcTo(QRectF(right, bottom - 2 * r + 1, 2 * r, 2 * r), 180, 90);
	path.lineTo(left - r, bottom + 1);
	path.arcTo(QRectF(left - 2 * r, bottom + 1 - 2 * r, 2 * r, 2 * r), 270, 90);
	path.closeSubpath();
	p.setRenderHint(QPainter::Antialiasing);
	p.fillPath(path, QColor(Qt::white));
}

} // namespace TabBar
