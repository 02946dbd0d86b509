#include "Graphics/widgets/tab_bar.h"
#include "Graphics/widgets/tab_bar_widget.h"
#include "Graphics/widgets/view_services.h"
#include "styles/style_TabBar.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"

#include <QtCore/QStringList>
#include <QtGui/QFontMetrics>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

using TabBar::TabBarWidget;
using TabBar::TabBarWidgetStyle;
using TabBar::TabButtonState;

struct Events {
	std::vector<int> values;
	rpl::lifetime lifetime;

	void listen(rpl::producer<int> producer) {
		std::move(producer) | rpl::start_with_next([this](int value) {
			values.push_back(value);
		}, lifetime);
	}
};

TEST(TabBarWidgetTest, ButtonAndTextRectangles) {
	// A tab of 240 x 31 at x = 240: right edge 479.
	const auto tab = QRect(240, 0, 240, 31);
	EXPECT_EQ(
		TabBarWidgetStyle::ButtonRect(tab, TabBarWidgetStyle::CloseButton),
		QRect(448, 5, 18, 18));
	EXPECT_EQ(
		TabBarWidgetStyle::ButtonRect(tab, TabBarWidgetStyle::EditButton),
		QRect(427, 5, 18, 18));
	EXPECT_TRUE(TabBarWidgetStyle::ButtonRect(tab, 7).isNull());
	EXPECT_EQ(TabBarWidgetStyle::TextRect(tab), QRect(255, 0, 194, 28));

	EXPECT_FALSE(TabBarWidgetStyle::ShowsLabel(QRect(0, 0, 60, 31)));
	EXPECT_TRUE(TabBarWidgetStyle::ShowsLabel(QRect(0, 0, 61, 31)));

	auto style = TabBarWidgetStyle();
	auto other = QWidget();
	EXPECT_TRUE(style.subElementExtRect(
		TabBarWidgetStyle::CloseButton,
		0,
		&other).isNull());
}

// Ten labels in a narrow strip: each title still shows its first letters,
// never the ellipsis alone, and no two titles read the same; the strip
// scrolls what does not fit.
TEST(TabBarWidgetTest, NarrowTabsKeepTheFirstLetters) {
	for (const auto name : { "Label %1", "label%1" }) {
		auto tabs = TabBarWidget(nullptr);
		for (auto i = 1; i <= 10; ++i) {
			tabs.addTab(QString(name).arg(i));
		}
		tabs.resize(
			style::ConvertScale(640),
			st::defaultTabBar.tabSize.height());
		tabs.show();
		QApplication::processEvents();
		const auto metrics = QFontMetrics(TabBarWidgetStyle::LabelFont());
		auto seen = QStringList();
		for (auto i = 0; i != tabs.count(); ++i) {
			const auto rect = tabs.tabRect(i);
			EXPECT_TRUE(TabBarWidgetStyle::ShowsLabel(rect)) << i;
			const auto room = TabBarWidgetStyle::TextRect(rect).width();
			const auto shown = TabBarWidgetStyle::ShownTitle(
				tabs.tabText(i),
				room);
			EXPECT_LE(metrics.horizontalAdvance(shown), room) << i;
			EXPECT_TRUE(shown.startsWith(tabs.tabText(i).left(1)))
				<< i << ": " << shown.toStdString();
			EXPECT_FALSE(seen.contains(shown)) << i << ": " << shown.toStdString();
			seen.push_back(shown);
		}
	}
	// A title with room is whole.
	EXPECT_EQ(TabBarWidgetStyle::ShownTitle("label10", 1000), "label10");
}

struct Strip {
	TabBarWidget tabs = TabBarWidget(nullptr);
	Events removes;
	Events renames;

	Strip() {
		for (const auto title : { "One", "Two", "Three" }) {
			tabs.addTab(title);
		}
		tabs.resize(720, 31);
		tabs.show();
		removes.listen(tabs.removeTabRequested());
		renames.listen(tabs.editTabNameRequested());
	}
	[[nodiscard]] QPoint close(int index) const {
		return TabBarWidgetStyle::ButtonRect(
			tabs.tabRect(index),
			TabBarWidgetStyle::CloseButton).center();
	}
	[[nodiscard]] QPoint edit(int index) const {
		return TabBarWidgetStyle::ButtonRect(
			tabs.tabRect(index),
			TabBarWidgetStyle::EditButton).center();
	}
	void click(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
		QTest::mousePress(&tabs, button, {}, point);
		QTest::mouseRelease(&tabs, button, {}, point);
	}
};

TEST(TabBarWidgetTest, CloseAndRenameFollowThePress) {
	auto strip = Strip();
	ASSERT_EQ(strip.tabs.currentIndex(), 0);

	// A press on another tab's rename button selects it and renames nothing.
	strip.click(strip.edit(1));
	EXPECT_EQ(strip.tabs.currentIndex(), 1);
	EXPECT_TRUE(strip.renames.values.empty());
	strip.click(strip.edit(1));
	EXPECT_EQ(strip.renames.values, std::vector<int>{ 1 });

	// A close button closes also the tab the press just selected.
	strip.click(strip.close(2));
	EXPECT_EQ(strip.removes.values, std::vector<int>{ 2 });
	strip.click(strip.close(0), Qt::RightButton);
	EXPECT_EQ(strip.removes.values, std::vector<int>{ 2 });

	// A hidden rename button never renames.
	strip.tabs.setTabEditButtonVisible(1, false);
	strip.click(strip.edit(1));
	EXPECT_EQ(strip.renames.values, std::vector<int>{ 1 });
	QTest::mouseMove(&strip.tabs, strip.edit(1));
	EXPECT_EQ(strip.tabs.editState(1), TabButtonState::Normal);
	QTest::mouseMove(&strip.tabs, strip.close(1));
	EXPECT_EQ(strip.tabs.closeState(1), TabButtonState::Over);
}

// Under a style sheet every widget's style is the sheet's wrapper: what
// the tabs hand to Qt must be a plain tab option (memcheck reports the
// reads of our own option's bytes otherwise), and each tab's option still
// carries its own text, place and buttons.
TEST(TabBarWidgetTest, PaintsUnderAStyleSheet) {
	const auto sheet = qApp->styleSheet();
	qApp->setStyleSheet("QWidget{ color: #1F2124; }");
	{
		auto strip = Strip();
		strip.tabs.setTabEditButtonVisible(2, false);
		for (auto i = 0; i != strip.tabs.count(); ++i) {
			SCOPED_TRACE(i);
			const auto option = strip.tabs.tabOption(i, 1);
			EXPECT_NE(TabBar::TabBarWidgetStyleOption::Cast(&option), nullptr);
			EXPECT_EQ(option.text, strip.tabs.tabText(i));
			EXPECT_EQ(option.rect, strip.tabs.tabRect(i));
			EXPECT_EQ(option.closeRect, TabBarWidgetStyle::ButtonRect(
				option.rect,
				TabBarWidgetStyle::CloseButton));
			EXPECT_EQ(option.delimiter, (i == 0) ? 1 : (i == 2) ? 2 : 0);
			EXPECT_EQ(option.editVisible, i != 2);
		}
		EXPECT_FALSE(strip.tabs.grab().isNull());
	}
	qApp->setStyleSheet(sheet);
}

// Dark (icon ink) pixels of the painted strip inside a rectangle.
[[nodiscard]] int InkIn(const QImage &image, QRect rect) {
	auto result = 0;
	const auto ratio = image.devicePixelRatio();
	for (auto y = rect.top(); y <= rect.bottom(); ++y) {
		for (auto x = rect.left(); x <= rect.right(); ++x) {
			const auto color = image.pixelColor(int(x * ratio), int(y * ratio));
			if (qGray(color.rgb()) < 160) {
				++result;
			}
		}
	}
	return result;
}

// The pointer over the current tab shows the rename icon right where a
// click renames; elsewhere no tab shows it.
TEST(TabBarWidgetTest, HoveredCurrentTabShowsTheRenameIcon) {
	auto strip = Strip();
	TabBarWidgetStyle::isHomePageView = false;
	const auto editRect = [&](int index) {
		return TabBarWidgetStyle::ButtonRect(
			strip.tabs.tabRect(index),
			TabBarWidgetStyle::EditButton);
	};
	const auto shot = [&] {
		return strip.tabs.grab().toImage();
	};
	const auto body = [&](int index) {
		const auto tab = strip.tabs.tabRect(index);
		return QPoint(tab.left() + 30, tab.center().y());
	};

	QTest::mouseMove(&strip.tabs, body(0));
	auto image = shot();
	EXPECT_GT(InkIn(image, editRect(0)), 10);
	EXPECT_EQ(InkIn(image, editRect(1)), 0);
	// The close icon is drawn on every tab.
	EXPECT_GT(InkIn(image, TabBarWidgetStyle::ButtonRect(
		strip.tabs.tabRect(1),
		TabBarWidgetStyle::CloseButton)), 10);

	// On the icon itself: still drawn, and a click there renames.
	QTest::mouseMove(&strip.tabs, editRect(0).center());
	EXPECT_EQ(strip.tabs.editState(0), TabButtonState::Over);
	EXPECT_GT(InkIn(shot(), editRect(0)), 10);
	strip.click(editRect(0).center());
	EXPECT_EQ(strip.renames.values, std::vector<int>{ 0 });

	// A hovered tab that is not current has no rename icon; the current
	// one shows none while the pointer is elsewhere.
	QTest::mouseMove(&strip.tabs, body(1));
	image = shot();
	EXPECT_EQ(InkIn(image, editRect(0)), 0);
	EXPECT_EQ(InkIn(image, editRect(1)), 0);

	// Nor on the home page.
	TabBarWidgetStyle::isHomePageView = true;
	QTest::mouseMove(&strip.tabs, body(0));
	EXPECT_EQ(InkIn(shot(), editRect(0)), 0);
	TabBarWidgetStyle::isHomePageView = false;
}

TEST(TabBarWidgetTest, RemovalShiftsTheStatesDown) {
	auto strip = Strip();
	strip.tabs.setTabEditButtonVisible(2, false);
	strip.tabs.removeTab(1);
	EXPECT_FALSE(strip.tabs.tabEditButtonVisible(1));
	EXPECT_TRUE(strip.tabs.tabEditButtonVisible(0));
	EXPECT_TRUE(strip.tabs.tabEditButtonVisible(2));
}

TEST(TabBarTest, CurrentChangesAndHome) {
	auto homes = std::vector<std::pair<bool, bool>>();
	auto services = Graphics::ViewServices();
	services.showHomePage = [&](bool home, bool reload) {
		homes.emplace_back(home, reload);
	};
	Graphics::SetViewServices(services);

	auto parent = Ui::RpWidget(nullptr);
	auto strip = TabBar::TabBar(&parent);
	auto changes = Events();
	changes.listen(strip.currentChangedEvent());
	EXPECT_TRUE(strip.homePageShown());

	EXPECT_EQ(strip.addTab("One"), 0);
	EXPECT_TRUE(TabBar::TabBar::isInited);
	EXPECT_EQ(changes.values, std::vector<int>{ 0 });
	strip.addTab("Two");
	changes.values.clear();

	strip.setCurrentIndex(1);
	EXPECT_EQ(changes.values, (std::vector<int>{ 1, -1 }));
	changes.values.clear();
	strip.setCurrentIndex(1);
	EXPECT_EQ(changes.values, std::vector<int>{ -1 });
	EXPECT_FALSE(strip.homePageShown());
	EXPECT_EQ(homes.back(), std::make_pair(false, false));

	strip.setTabText(-1, "Renamed");
	EXPECT_EQ(strip.tabText(1), "Renamed");
	EXPECT_FALSE(strip.tabData(5).isValid());

	parent.show();
	QTest::mouseClick(strip.homeButton(), Qt::LeftButton);
	EXPECT_EQ(homes.back(), std::make_pair(true, true));
	EXPECT_TRUE(strip.homePageShown());

	strip.removeTab(0);
	strip.removeTab(0);
	EXPECT_TRUE(TabBar::TabBar::isInited);

	EXPECT_EQ(TabBar::TabBar::HomeButtonSize(26).width(), st::defaultTabBar.homeButton.width);
	EXPECT_EQ(TabBar::TabBar::HomeButtonSize(30).width(), 76);
	Graphics::SetViewServices({});
}

TEST(TabBarTest, RightPanelEventsAndMenuVisibility) {
	auto empty = rpl::event_stream<bool>();
	auto services = Graphics::ViewServices();
	services.recentTemplatesCount = [] { return 0; };
	services.recentlyUsedIsEmpty = [&] { return empty.events(); };
	Graphics::SetViewServices(services);

	auto parent = Ui::RpWidget(nullptr);
	auto strip = TabBar::TabBar(&parent);
	parent.show();
	const auto panel = strip.rightPanel();
	EXPECT_FALSE(panel->menuButton()->isVisibleTo(panel));
	empty.fire(false);
	EXPECT_TRUE(panel->menuButton()->isVisibleTo(panel));

	auto adds = 0;
	auto menus = std::vector<QPoint>();
	auto lifetime = rpl::lifetime();
	strip.addNewTabEvent() | rpl::start_with_next([&](rpl::empty_value) { ++adds; }, lifetime);
	strip.newMenuEvent() | rpl::start_with_next([&](QPoint point) {
		menus.push_back(point);
	}, lifetime);
	for (auto i = 0; i != 2; ++i) {
		QTest::mouseClick(panel->addButton(), Qt::LeftButton);
	}
	QTest::mouseClick(panel->menuButton(), Qt::LeftButton);
	EXPECT_EQ(adds, 2);
	ASSERT_EQ(menus.size(), 1u);
	const auto button = panel->menuButton();
	EXPECT_EQ(menus[0], panel->mapToGlobal(QPoint(
		button->geometry().center().x(),
		button->geometry().bottom())));
	Graphics::SetViewServices({});
}

} // namespace
