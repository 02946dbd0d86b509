#include "styles/style_widgets.h"
#include "ui/platform/ui_platform_window_title.h"
#include "ui/widgets/icon_button.h"
#include "window_test_utils.h"

#include <QtGui/QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

using Ui::Platform::HitTestResult;
using Ui::Platform::TitleControl;
using Ui::Platform::TitleControls;
using Layout = TitleControls::Layout;

constexpr auto Min = TitleControl::Minimize;
constexpr auto Max = TitleControl::Maximize;
constexpr auto Close = TitleControl::Close;

TEST(TitleControlsTest, PlacementGathersSidesDropsRepeatsAndMaximize) {
	struct Case {
		const char *name;
		Layout layout;
		bool resize;
		// Left from the left edge, right from the right edge.
		Layout placed;
	};
	const auto cases = std::vector<Case>{
		{ "linux", { {}, { Min, Max, Close } }, true, { {}, { Close, Max, Min } } },
		{ "close on the left", { { Close, Min }, { Max } }, true, { { Close, Min, Max }, {} } },
		{ "close on the right gathers right", { { Min }, { Max, Close } }, true, { {}, { Min, Close, Max } } },
		{ "no close, equal lists", { { Min }, { Max } }, true, { {}, { Min, Max } } },
		{ "no close, right shorter", { { Min, Max }, {} }, true, { { Min, Max }, {} } },
		{ "repeats placed once", { {}, { Min, Close, Min, Close } }, true, { {}, { Close, Min } } },
		{ "resize off", { {}, { Min, Max, Close } }, false, { {}, { Close, Min } } },
		{ "resize off on the left", { { Close, Max, Min }, {} }, false, { { Close, Min }, {} } },
		{ "empty", { {}, {} }, true, { {}, {} } },
	};
	for (const auto &[name, layout, resize, placed] : cases) {
		SCOPED_TRACE(name);
		EXPECT_EQ(Ui::Platform::details::PlacedControls(layout, resize), placed);
	}
}

class TitleControlsFixture : public testing::Test {
protected:
	void SetUp() override {
		window.resize(400, 300);
		title = new Ui::RpWidget(&window);
		title->setGeometry(0, 0, 400, st::defaultWindowTitle.height);
		window.show();
	}

	[[nodiscard]] QRect geometryOf(const TitleControls &controls, TitleControl control) const {
		return controls.controlWidget(control)->geometry();
	}

	Ui::RpWidget window;
	Ui::RpWidget *title = nullptr;
};

TEST_F(TitleControlsFixture, LinuxButtonsSitFromTheRightEdgeCentred) {
	auto controls = TitleControls(title, st::defaultWindowTitle);
	const auto &st = st::defaultWindowTitle;
	const auto close = geometryOf(controls, Close);
	const auto maximize = geometryOf(controls, Max);
	const auto minimize = geometryOf(controls, Min);
	EXPECT_EQ(close.right(), 399);
	EXPECT_EQ(maximize.right() + 1, close.left());
	EXPECT_EQ(minimize.right() + 1, maximize.left());
	EXPECT_EQ(close.top(), (st.height - close.height()) / 2);
	EXPECT_EQ(minimize.top(), close.top());

	// A wider title moves them along.
	title->resize(500, title->height());
	EXPECT_EQ(geometryOf(controls, Close).right(), 499);

	controls.setResizeEnabled(false);
	EXPECT_TRUE(controls.controlWidget(Max)->isHidden());
	EXPECT_FALSE(controls.controlWidget(Min)->isHidden());
	EXPECT_EQ(geometryOf(controls, Min).right() + 1, geometryOf(controls, Close).left());
	EXPECT_EQ(controls.controlWidget(TitleControl(7)), nullptr);
}

TEST_F(TitleControlsFixture, HitTestReachesUpAndBesideTheCloseButton) {
	auto controls = TitleControls(title, st::defaultWindowTitle);
	const auto close = geometryOf(controls, Close);
	const auto minimize = geometryOf(controls, Min);
	const auto maximize = geometryOf(controls, Max);
	struct Case {
		const char *name;
		QPoint point;
		int extra;
		HitTestResult result;
	};
	const auto cases = std::vector<Case>{
		{ "close centre", close.center(), 0, HitTestResult::Close },
		{ "maximize centre", maximize.center(), 0, HitTestResult::MaximizeRestore },
		{ "minimize top-left corner", minimize.topLeft(), 0, HitTestResult::Minimize },
		{ "above and right of close, reach 5", close.topRight() + QPoint(4, -3), 5, HitTestResult::Close },
		{ "above and right of close, reach 0", close.topRight() + QPoint(4, -3), 0, HitTestResult::None },
		{ "above minimize, reach 5", QPoint(minimize.center().x(), minimize.top() - 3), 5, HitTestResult::Minimize },
		{ "above minimize, reach 0", QPoint(minimize.center().x(), minimize.top() - 3), 0, HitTestResult::None },
		{ "left of minimize, reach 5", QPoint(minimize.left() - 4, minimize.center().y()), 5, HitTestResult::None },
		{ "left of minimize, reach 0", QPoint(minimize.left() - 4, minimize.center().y()), 0, HitTestResult::None },
		{ "below the buttons", QPoint(close.center().x(), close.bottom() + 1), 5, HitTestResult::None },
	};
	for (const auto &[name, point, extra, result] : cases) {
		SCOPED_TRACE(name);
		EXPECT_EQ(controls.hitTest(point, extra), result);
	}

	// Without resizing, minimize takes the place of the hidden maximize.
	controls.setResizeEnabled(false);
	EXPECT_EQ(controls.hitTest(maximize.center(), 0), HitTestResult::Minimize);
	EXPECT_EQ(controls.hitTest(minimize.center(), 0), HitTestResult::None);
}

// Records the states that the controls ask their buttons to show.
class RecordingButtons final : public Ui::Platform::AbstractTitleButtons {
public:
	explicit RecordingButtons(std::vector<std::pair<bool, bool>> &states)
	: _states(states) {
	}

	object_ptr<Ui::AbstractButton> create(
			gsl::not_null<QWidget*> parent,
			TitleControl control,
			const style::WindowTitle &st) override {
		const auto &button = (control == Min)
			? st.minimize
			: (control == Max)
			? st.maximize
			: st.close;
		return object_ptr<Ui::AbstractButton>(
			new Ui::IconButtonOld(parent, button));
	}
	void updateState(
			bool active,
			bool maximized,
			const style::WindowTitle &st) override {
		Q_UNUSED(st);
		_states.emplace_back(active, maximized);
	}
	void notifySynteticOver(TitleControl control, bool over) override {
		Q_UNUSED(control);
		Q_UNUSED(over);
	}

private:
	std::vector<std::pair<bool, bool>> &_states;

};

[[nodiscard]] std::optional<bool> LastMaximized(
		const std::vector<std::pair<bool, bool>> &states) {
	return states.empty()
		? std::nullopt
		: std::make_optional(states.back().second);
}

TEST(TitleControlsStateTest, NativeWindowMadeLaterStillReportsItsState) {
	auto window = Ui::RpWidget();
	const auto title = new Ui::RpWidget(&window);
	auto states = std::vector<std::pair<bool, bool>>();
	auto controls = TitleControls(
		title,
		st::defaultWindowTitle,
		std::make_unique<RecordingButtons>(states));
	ASSERT_EQ(window.windowHandle(), nullptr);
	EXPECT_EQ(LastMaximized(states), false);

	window.createWinId();
	ASSERT_NE(window.windowHandle(), nullptr);
	window.setWindowState(Qt::WindowMaximized);
	EXPECT_EQ(LastMaximized(states), true);

	// Minimizing keeps the restore icons; so does coming back maximized.
	const auto count = states.size();
	window.setWindowState(Qt::WindowMinimized);
	window.setWindowState(Qt::WindowMaximized);
	EXPECT_EQ(states.size(), count);
	EXPECT_EQ(LastMaximized(states), true);

	window.setWindowState(Qt::WindowNoState);
	EXPECT_EQ(LastMaximized(states), false);
}

TEST_F(TitleControlsFixture, ButtonsActOnTheWindow) {
	auto maximizeCalls = std::vector<bool>();
	auto controls = TitleControls(title, st::defaultWindowTitle);
	window.show();
	const auto click = [&](TitleControl control) {
		const auto button = controls.controlWidget(control);
		const auto center = button->mapTo(&window, button->rect().center());
		auto mouse = test::window::Mouse(&window);
		mouse.press(center);
		mouse.release(center);
	};

	// Full screen counts as maximized: the click leaves it for no state.
	window.setWindowState(Qt::WindowFullScreen);
	click(Max);
	EXPECT_EQ(window.windowState(), Qt::WindowNoState);
	click(Max);
	EXPECT_EQ(window.windowState(), Qt::WindowMaximized);
	click(Min);
	EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
	EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);

	click(Close);
	EXPECT_TRUE(window.isHidden());

	// A maximize callback replaces the state change.
	const auto second = new Ui::RpWidget(&window);
	second->setGeometry(0, 100, 400, st::defaultWindowTitle.height);
	auto custom = TitleControls(
		second,
		st::defaultWindowTitle,
		[&](bool maximized) { maximizeCalls.push_back(maximized); });
	window.setWindowState(Qt::WindowNoState);
	window.show();
	const auto button = custom.controlWidget(Max);
	const auto center = button->mapTo(&window, button->rect().center());
	auto mouse = test::window::Mouse(&window);
	mouse.press(center);
	mouse.release(center);
	EXPECT_EQ(maximizeCalls, std::vector<bool>{ true });
	EXPECT_EQ(window.windowState(), Qt::WindowNoState);
}

TEST(IconTitleButtonsDeathTest, EachControlIsMadeOnce) {
	EXPECT_DEATH({
		auto parent = QWidget();
		auto buttons = Ui::Platform::IconTitleButtons();
		auto first = buttons.create(&parent, Close, st::defaultWindowTitle);
		auto second = buttons.create(&parent, Close, st::defaultWindowTitle);
	}, "!my");
	EXPECT_DEATH({
		auto parent = QWidget();
		auto buttons = Ui::Platform::IconTitleButtons();
		auto other = buttons.create(&parent, TitleControl(4), st::defaultWindowTitle);
	}, "Control in IconTitleButtons::create");
}

} // namespace
