/*
 * Drives the tool bar from both of its sides, as an owner who configures it and reports
 * selections, and as a user who hovers and clicks. The usual path is applyConfig, then makeScene,
 * then onSelectedItemsChanged, after which a test reads button states or collects what the clicked
 * and alignClicks streams emit. The recording services are the shared state: they supply the
 * current scene and window and log the usage records. Events are sent either through the window,
 * where Qt picks the receiver, or straight to a widget, which skips that choice.
 */
#include "Graphics/Item/item_text.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "chrome_fixture.h"
#include "editor_bars/align_view.h"
#include "editor_bars/editor_chromes.h"
#include "editor_bars/tool_bar.h"
#include "editor_bars/tool_bar_button.h"
#include "styles/style_ToolBar.h"
#include "ui/widgets/toast.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>

#include <memory>
#include <string>

namespace {

using ToolBar::Index;
using Text = Graphics::Item::Text;

// Widgets of a class without its own meta object, found by their type.
template <typename Widget>
std::vector<Widget*> Find(QWidget *parent) {
	// The search covers the whole subtree, hidden widgets included, but not the parent itself. The
	// returned pointers are not owned and dangle once their widget is deleted.
	auto result = std::vector<Widget*>();
	for (const auto child : parent->findChildren<QWidget*>()) {
		if (const auto found = dynamic_cast<Widget*>(child)) {
			result.push_back(found);
		}
	}
	return result;
}

// Moves the pointer onto the widget and clicks it, through the window.
void Click(QWidget *widget) {
	// The window handle is null until the window has a native window, so tests show the window
	// before they call this.
	const auto window = widget->window();
	const auto at = widget->mapTo(window, widget->rect().center());
	// Sending to the window lets an open popup take the press first, which a click sent directly
	// to the widget would not exercise.
	QTest::mouseMove(window->windowHandle(), at);
	QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
	QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

// Undo, Redo, Align, Rotate, Mirror, Lock, Unlock.
constexpr auto kMiddle = std::array{
	Index::Undo, Index::Redo, Index::Align, Index::Clockwise,
	Index::Mirror, Index::Lock, Index::Unlock,
};

// Only the label type differs between tests; the tool bar is never given it directly, so it can
// reach the bar only through the current scene.
std::shared_ptr<Graphics::Template> MakeHeader(int labelType) {
	auto label = Core::Label();
	label.labelId = "1";
	label.width = 50.f;
	label.height = 20.f;
	label.labelType = labelType;
	return std::make_shared<Graphics::Template>("Test", label);
}

// Holds the services, window and scene for a tool bar that each test creates itself. The services
// only borrow the scene pointer, while the scene owns the elements listed in items.
class ToolBarFixture : public ::testing::Test {
protected:
	void SetUp() override {
		window.resize(1400, 800);
		services.window = &window;
		services.widget = &window;
		Chrome::SetServices(&services);
	}
	void TearDown() override {
		// Runs before the fixture's members are destroyed, so the registered pointer never
		// outlives the services object.
		Chrome::SetServices(nullptr);
	}

	// A scene on a label of the type with `count` elements, the first
	// `locked` of them locked.
	void makeScene(int labelType, int count, int locked) {
		// Replacing the scene deletes the old one together with its elements, so the service
		// pointer and the items list have to be refreshed right after it.
		scene = std::make_unique<Graphics::Scene>(MakeHeader(labelType));
		services.scene = scene.get();
		items.clear();
		for (auto i = 0; i != count; ++i) {
			const auto text = new Text(
				QPointF(10. * i, 0.),
				QStringLiteral("t"),
				false,
				false,
				false,
				false,
				false);
			scene->addItem(text);
			// With count 3 and locked 1, the element at x 0 is locked and those at 10 and 20 are
			// not.
			text->setLocked(i < locked);
			items.push_back(text);
		}
	}

	// '1' shown, '0' hidden; 'E' enabled, 'D' disabled, per middle button.
	static std::string Shown(ToolBar::ToolBar &bar) {
		// Reads isHidden instead of isVisible because several tests never show the window, and
		// nothing inside an unshown window counts as visible. "1111110" means that only Unlock is
		// hidden.
		auto result = std::string();
		for (const auto index : kMiddle) {
			result += bar.middleItems()->button(index)->isHidden() ? '0' : '1';
		}
		return result;
	}
	static std::string Enabled(ToolBar::ToolBar &bar) {
		// Covers hidden buttons too: "DDEEEEE" next to a shown string of "1111101" means Lock is
		// enabled although it is hidden.
		auto result = std::string();
		for (const auto index : kMiddle) {
			result += bar.middleItems()->button(index)->isDisabled() ? 'D' : 'E';
		}
		return result;
	}

	ChromeTest::RecordingServices services;
	QWidget window;
	std::unique_ptr<Graphics::Scene> scene;
	QList<QGraphicsItem*> items;
};

TEST_F(ToolBarFixture, StateTableForBothConfigs) {
	// One row gives a selection and the result expected from both configurations. The cable bar
	// has no enabled column because Undo and Redo are its only shown buttons.
	struct Case {
		const char *name;
		int labelType;
		int count;
		int locked;
		bool rfid;
		const char *generalShown;
		const char *generalEnabled;
		const char *cableShown;
	};
	// Undo and Redo stay disabled: only the undo flags change them.
	const auto cases = {
		Case{ "empty", 0, 0, 0, false, "1111110", "DDDDDDD", "1100000" },
		Case{ "one unlocked", 0, 1, 0, false, "1111110", "DDEEEED", "1100000" },
		Case{ "several unlocked", 0, 3, 0, false, "1111110", "DDEEEED", "1100000" },
		Case{ "one locked", 0, 1, 1, false, "1111101", "DDEEEEE", "1100000" },
		Case{ "some locked", 0, 3, 1, false, "1111101", "DDEEEEE", "1100000" },
		Case{ "with rfid", 0, 3, 1, true, "1111110", "DDDDDDD", "1100000" },
		Case{ "continuous stock", 1, 2, 0, false, "1111110", "DDEEDED", "1100000" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// New bars for each row keep the state of one selection from leaking into the next.
		auto general = ToolBar::ToolBar(&window);
		general.applyConfig(Editors::GeneralToolBarConfig());
		auto cable = ToolBar::ToolBar(&window);
		cable.applyConfig(Editors::CableToolBarConfig());
		// The scene has to be current before the selection is reported: the "continuous stock" row
		// differs from the others by label type 1, which disables Mirror, and that value comes
		// with the scene.
		makeScene(c.labelType, c.count, c.locked);
		for (const auto bar : { &general, &cable }) {
			// With RFID set, the row with one locked element falls back to the same result as an
			// empty selection, Lock shown and everything disabled.
			bar->onSelectedItemsChanged(items, c.rfid);
		}
		EXPECT_EQ(Shown(general), c.generalShown);
		EXPECT_EQ(Enabled(general), c.generalEnabled);
		// Every row expects "1100000", so no selection may bring back a button that the
		// configuration left out.
		EXPECT_EQ(Shown(cable), c.cableShown);
	}
}

TEST_F(ToolBarFixture, AfterConfigAndLockSwap) {
	auto bar = ToolBar::ToolBar(&window);
	bar.applyConfig(Editors::GeneralToolBarConfig());
	const auto left = bar.leftBar();
	for (const auto index : { Index::New, Index::Open, Index::Save }) {
		EXPECT_FALSE(left->button(index)->isHidden());
		EXPECT_FALSE(left->button(index)->isDisabled());
	}
	// A configured bar that has not yet heard of a selection matches the "empty" row of the state
	// table.
	EXPECT_EQ(Shown(bar), "1111110");
	EXPECT_EQ(Enabled(bar), "DDDDDDD");

	// Locking the selected element: Unlock takes Lock's slot.
	makeScene(0, 1, 0);
	bar.onSelectedItemsChanged(items, false);
	const auto middle = bar.middleItems();
	// Position and width are copied before the swap, since the next report hides Lock and lays the
	// row out again.
	const auto lockPosition = middle->button(Index::Lock)->pos();
	const auto width = middle->width();
	Graphics::Item::CovertBaseItem(items[0])->setLocked(true);
	// The element was locked behind the bar's back, so the same list is reported again to make it
	// read the new lock state.
	bar.onSelectedItemsChanged(items, false);
	EXPECT_EQ(middle->button(Index::Unlock)->pos(), lockPosition);
	// The row changes by the difference of the two buttons: if Lock were 40 wide and Unlock 52, it
	// would grow by 12.
	EXPECT_EQ(middle->width(),
		width - middle->button(Index::Lock)->width()
			+ middle->button(Index::Unlock)->width());

	// The value works as flags: 3 enables both buttons, 1 leaves Redo disabled, and 0 disables
	// Undo as well.
	bar.updateUndoOrRedo(3);
	EXPECT_FALSE(middle->button(Index::Undo)->isDisabled());
	EXPECT_FALSE(middle->button(Index::Redo)->isDisabled());
	bar.updateUndoOrRedo(1);
	EXPECT_TRUE(middle->button(Index::Redo)->isDisabled());
	bar.updateUndoOrRedo(0);
	EXPECT_TRUE(middle->button(Index::Undo)->isDisabled());

	// Mirror may be hidden by the owner and shown again.
	bar.setMirrorBtnVisable(false);
	EXPECT_TRUE(middle->button(Index::Mirror)->isHidden());
	bar.setMirrorBtnVisable(true);
	EXPECT_FALSE(middle->button(Index::Mirror)->isHidden());
}

TEST_F(ToolBarFixture, CableLayoutAndSaveState) {
	window.show();
	auto bar = ToolBar::ToolBar(&window);
	bar.show();
	bar.applyConfig(Editors::CableToolBarConfig());
	const auto left = bar.leftBar();
	EXPECT_TRUE(left->button(Index::Save)->isHidden());
	// Two shown buttons and three gaps of 22, so 66 plus the button widths; the hidden Save takes
	// neither width nor a gap.
	EXPECT_EQ(left->width(),
		22 * 3
			+ left->button(Index::New)->width()
			+ left->button(Index::Open)->width());
	// This local hides the fixture's items list for the rest of the test.
	const auto items = bar.middleItems();
	EXPECT_EQ(items->width(),
		items->button(Index::Undo)->width()
			+ items->button(Index::Redo)->width()
			+ 2 * st::defaultButtonPadding);

	// A hidden Save keeps its state.
	bar.enableSave(false);
	EXPECT_FALSE(left->button(Index::Save)->isDisabled());

	auto general = ToolBar::ToolBar(&window);
	general.show();
	general.applyConfig(Editors::GeneralToolBarConfig());
	general.enableSave(false);
	EXPECT_TRUE(general.leftBar()->button(Index::Save)->isDisabled());

	// Too narrow for the middle: it gets no width at all.
	general.resize(general.leftBar()->width() + 200, st::toolBarHeight);
	// The space left is the total minus the left bar minus 300 for the right bar, here 200 - 300 =
	// -100, and it ends up as 0 instead of a negative width.
	EXPECT_EQ(general.middleBar()->width(), 0);
	EXPECT_EQ(general.scrollArea()->width(), 0);
	general.resize(1200, st::toolBarHeight);
	EXPECT_EQ(general.middleBar()->width(), 1200 - general.leftBar()->width() - 300);
	// The right bar keeps its 300 at the far edge, so at a width of 1200 it starts at 900.
	EXPECT_EQ(general.rightBar()->geometry(), QRect(900, 0, 300, st::toolBarHeight));
	EXPECT_EQ(general.middleBar()->pos(), QPoint(general.leftBar()->width(), -1));
}

TEST_F(ToolBarFixture, CommandsAndAlignByHoverOnlyWhenEnabled) {
	auto bar = ToolBar::ToolBar(&window);
	bar.applyConfig(Editors::GeneralToolBarConfig());
	window.show();
	bar.resize(1400, st::toolBarHeight);
	auto clicked = std::vector<Index>();
	auto aligned = std::vector<std::tuple<Index, int>>();
	// Both subscriptions end with the bar's lifetime. Recording the two streams apart shows that a
	// command leaves on one of them and not on both.
	bar.clicked() | rpl::start_with_next([&](Index index) {
		clicked.push_back(index);
	}, bar.lifetime());
	bar.alignClicks() | rpl::start_with_next([&](std::tuple<Index, int> choice) {
		aligned.push_back(choice);
	}, bar.lifetime());

	const auto popups = [&] {
		return Find<ToolBar::AlignView>(&window).size();
	};
	const auto hover = [&](Index index) {
		// The event goes straight to the button, so a hover needs no pointer movement and also
		// reaches a disabled button.
		auto enter = QEnterEvent(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
		QApplication::sendEvent(bar.middleItems()->button(index), &enter);
	};

	// The scene has elements, but the bar has not been told of a selection, so Align is still
	// disabled and its hover must neither open a popup nor log usage.
	makeScene(0, 2, 0);
	hover(Index::Align);
	EXPECT_EQ(popups(), 0u);
	EXPECT_TRUE(services.usage.empty());

	bar.onSelectedItemsChanged(items, false);
	// Without focus on an element beforehand, the later check that the command takes it away would
	// pass for nothing.
	items[0]->setFocus();
	hover(Index::Align);
	ASSERT_EQ(popups(), 1u);
	EXPECT_EQ(services.usage, (std::vector<std::vector<QString>>{
		{ "edit_element_operate", QString::fromUtf8("对齐"), "", "" } }));
	EXPECT_FALSE(items[0]->hasFocus());
	const auto popup = Find<ToolBar::AlignView>(&window).front();
	EXPECT_EQ(popup->count(), 2);

	// A press on the Align button under the open popup keeps it and opens
	// no second one.
	Click(bar.middleItems()->button(Index::Align));
	ChromeTest::Spin(5);
	EXPECT_EQ(popups(), 1u);
	EXPECT_TRUE(popup->isVisible());
	const auto point = bar.middleItems()->getPoint(1, Index::Align);
	// The popup sits 12 left of and 68 below the button's corner: a button at (400, 10) puts it at
	// (388, 78).
	EXPECT_EQ(popup->pos(), point + QPoint(-12, 68));
	// The point is in window coordinates, not in those of the middle bar that holds the button.
	EXPECT_EQ(point, window.mapFromGlobal(
		bar.middleItems()->button(Index::Align)->mapToGlobal(QPoint())));

	// The popup's choices leave as (command, group).
	const auto rows = Find<ToolBar::AlignItem>(popup);
	ASSERT_FALSE(rows.empty());
	const auto row = rows.front();
	QTest::mouseClick(row, Qt::LeftButton);
	ASSERT_EQ(aligned.size(), 1u);
	EXPECT_EQ(std::get<0>(aligned[0]), Index(row->index()));
	EXPECT_EQ(std::get<1>(aligned[0]), row->group());
	EXPECT_TRUE(clicked.empty());

	// A press outside the open popup only closes it.
	const auto open = QPointer<ToolBar::AlignView>(popup);
	// The popup swallows this press, so Clockwise is not emitted; the identical click below gets
	// through because nothing is open any more.
	Click(bar.middleItems()->button(Index::Clockwise));
	EXPECT_TRUE(clicked.empty());
	EXPECT_TRUE(!open || !open->isVisible());

	// Other middle commands and the file commands go out on clicked.
	Click(bar.middleItems()->button(Index::Clockwise));
	Click(bar.leftBar()->button(Index::Open));
	EXPECT_EQ(clicked, (std::vector<Index>{ Index::Clockwise, Index::Open }));

	// No current scene: a middle command does nothing.
	services.scene = nullptr;
	Click(bar.middleItems()->button(Index::Clockwise));
	EXPECT_EQ(clicked.size(), 2u);
}

TEST_F(ToolBarFixture, AlignWithLockedElementShowsTheToast) {
	auto bar = ToolBar::ToolBar(&window);
	bar.applyConfig(Editors::GeneralToolBarConfig());
	window.show();
	// One locked element out of two is enough to refuse the alignment.
	makeScene(0, 2, 1);
	bar.onSelectedItemsChanged(items, false);
	// The hover runs the command as a click does.
	auto enter = QEnterEvent(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
	QApplication::sendEvent(bar.middleItems()->button(Index::Align), &enter);
	ChromeTest::Spin(20);
	EXPECT_TRUE(Find<ToolBar::AlignView>(&window).empty());
	auto texts = QStringList();
	for (const auto toast : window.findChildren<Ui::Toast*>()) {
		texts.push_back(toast->text());
	}
	EXPECT_TRUE(texts.contains(QStringLiteral("Elements locked"))) << texts.join('|').toStdString();
	// The usage record is written even though the command was refused.
	EXPECT_EQ(services.usage.size(), 1u);
}

TEST_F(ToolBarFixture, PopupOutlivingTheToolBarIsHarmless) {
	// Held by pointer so that the test can destroy the bar while a popup is still open.
	auto bar = std::make_unique<ToolBar::ToolBar>(&window);
	bar->applyConfig(Editors::GeneralToolBarConfig());
	window.show();
	makeScene(0, 1, 0);
	bar->onSelectedItemsChanged(items, false);
	// Calling the method directly opens a popup each time, so two exist side by side.
	bar->alignView();
	bar->alignView();
	const auto popups = Find<ToolBar::AlignView>(&window);
	ASSERT_EQ(popups.size(), 2u);

	// Every popup forwards its choices while the tool bar lives.
	auto aligned = 0;
	bar->alignClicks() | rpl::start_with_next([&](auto) {
		++aligned;
	}, bar->lifetime());
	QTest::mouseClick(Find<ToolBar::AlignItem>(popups[0]).front(), Qt::LeftButton);
	QTest::mouseClick(Find<ToolBar::AlignItem>(popups[1]).front(), Qt::LeftButton);
	EXPECT_EQ(aligned, 2);

	// Covers both orders of destruction: this popup goes before the bar, the other one stays after
	// it.
	delete popups[0];
	bar = nullptr;
	// The counter's subscription ended with the bar, so what matters here is that the choice runs
	// with no tool bar left to receive it.
	QTest::mouseClick(Find<ToolBar::AlignItem>(popups[1]).front(), Qt::LeftButton);
	EXPECT_EQ(aligned, 2);
}

TEST(ToolBarButton, WidthFollowsTheCaption) {
	const auto &st = st::toolCreateButton;
	auto empty = ToolBar::Button(nullptr, QString(), st);
	// An empty caption falls back to the style's minimum width.
	EXPECT_EQ(empty.width(), st.minWidth);
	EXPECT_EQ(empty.height(), st.height);

	auto font = QFont(st.font);
	// The width is measured with the style's font at normal weight; another weight could give a
	// different advance and break the exact comparison.
	font.setWeight(QFont::Normal);
	const auto caption = QStringLiteral("A much longer caption");
	auto wide = ToolBar::Button(nullptr, caption, st);
	EXPECT_EQ(wide.width(), QFontMetrics(font).horizontalAdvance(caption));
	// Proves that the caption really exceeds the minimum, so the width above comes from the text
	// and not from the lower bound.
	EXPECT_GT(wide.width(), st.minWidth);

	// The hover callback runs also while disabled.
	auto calls = 0;
	wide.enterCallback = [&] { ++calls; };
	// The button does not filter hovers by its state, so whoever sets the callback has to check
	// it, as the tool bar does for a disabled Align.
	wide.setDisabled(true);
	auto enter = QEnterEvent(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
	QApplication::sendEvent(&wide, &enter);
	EXPECT_EQ(calls, 1);
}

} // namespace
