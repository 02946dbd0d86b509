#include "styles/style_widgets.h"
#include "ui/platform/ui_linux_window.h"
#include "ui/platform/ui_platform_menu_bar.h"
#include "ui/platform/ui_platform_utility.h"
#include "ui/platform/ui_platform_window.h"
#include "ui/widgets/abstract_button.h"
#include "window_test_utils.h"

#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ui::Platform::HitTestResult;
using Ui::Platform::TitleWidget;
using Ui::Platform::WindowHelper;

// Counts the system moves the title asks for, instead of starting them.
class MoveCounter final {
public:
	MoveCounter() {
		Ui::Platform::details::SetSystemMoveStarter([=, this](gsl::not_null<QWindow*>) {
			++count;
			return true;
		});
	}
	~MoveCounter() {
		Ui::Platform::details::SetSystemMoveStarter(nullptr);
	}

	int count = 0;
};

class LinuxWindowTest : public testing::Test {
protected:
	void SetUp() override {
		window = std::make_unique<Ui::RpWindow>();
		window->setGeometry(QRect(40, 50, 600, 400));
		_title = window->findChild<TitleWidget*>();
		ASSERT_NE(_title, nullptr);
	}

	[[nodiscard]] TitleWidget *title() const {
		return _title;
	}
	// Between the menu bar and the window buttons.
	[[nodiscard]] QPoint caption() const {
		const auto minimize = title()->controls().controlWidget(
			Ui::Platform::TitleControl::Minimize);
		const auto x = (title()->menuBar()->geometry().right()
			+ minimize->geometry().left()) / 2;
		return QPoint(x, title()->height() / 2);
	}
	[[nodiscard]] QPoint centerOf(QWidget *widget) const {
		return widget->mapTo(window.get(), widget->rect().center());
	}

	std::unique_ptr<Ui::RpWindow> window;

private:
	TitleWidget *_title = nullptr;
};

TEST_F(LinuxWindowTest, TitleOnTopBodyBelowFramelessNativeWindow) {
	const auto height = st::defaultWindowTitle.height;
	window->show();
	ASSERT_NE(window->windowHandle(), nullptr);
	EXPECT_TRUE(window->windowHandle()->flags() & Qt::FramelessWindowHint);
	EXPECT_EQ(title()->geometry(), QRect(0, 0, 600, height));
	EXPECT_EQ(window->body()->geometry(), QRect(0, height, 600, 400));
	EXPECT_EQ(window->frameMargins(), QMargins(0, height, 0, 0));

	window->resize(700, 500);
	EXPECT_EQ(title()->width(), 700);
	EXPECT_EQ(title()->height(), height);
	EXPECT_EQ(window->body()->geometry(), QRect(0, height, 700, 500 - height));

	window->setMinimumSize(QSize(300, 200));
	EXPECT_EQ(window->minimumSize(), QSize(300, 200 + height));
	window->setGeometry(QRect(100, 120, 500, 300));
	EXPECT_EQ(window->geometry(), QRect(100, 120 - height, 500, 300 + height));
	EXPECT_EQ(
		QRect(window->body()->mapToGlobal(QPoint()), window->body()->size()),
		QRect(100, 120, 500, 300));
}

TEST_F(LinuxWindowTest, NativeFrameHidesTheTitle) {
	window->show();
	window->setNativeFrame(true);
	EXPECT_TRUE(title()->isHidden());
	EXPECT_FALSE(window->windowHandle()->flags() & Qt::FramelessWindowHint);
	EXPECT_EQ(window->body()->geometry(), QRect(QPoint(), window->size()));
	EXPECT_EQ(window->frameMargins(), QMargins(
		window->geometry().x() - window->frameGeometry().x(),
		window->geometry().y() - window->frameGeometry().y(),
		window->frameGeometry().right() - window->geometry().right(),
		window->frameGeometry().bottom() - window->geometry().bottom()));
	window->setMinimumSize(QSize(300, 200));
	EXPECT_EQ(window->minimumSize(), QSize(300, 200));

	window->setNativeFrame(false);
	EXPECT_FALSE(title()->isHidden());
	EXPECT_TRUE(window->windowHandle()->flags() & Qt::FramelessWindowHint);
	EXPECT_EQ(window->body()->y(), title()->height());
}

TEST_F(LinuxWindowTest, HitTestOfTheTitle) {
	const auto menuBar = title()->menuBar();
	const auto close = title()->controls().controlWidget(Ui::Platform::TitleControl::Close);
	EXPECT_EQ(title()->hitTest(menuBar->geometry().center()), HitTestResult::Client);
	EXPECT_EQ(title()->hitTest(close->geometry().center()), HitTestResult::Close);
	EXPECT_EQ(title()->hitTest(caption()), HitTestResult::Caption);
	EXPECT_EQ(title()->hitTest(QPoint(2, 2)), HitTestResult::Caption);
	menuBar->hide();
	EXPECT_EQ(title()->hitTest(menuBar->geometry().center()), HitTestResult::Caption);
}

TEST_F(LinuxWindowTest, OnlyACaptionDragStartsAMoveAndOnlyOne) {
	auto moves = MoveCounter();
	window->show();
	auto mouse = test::window::Mouse(window.get());

	mouse.press(caption());
	mouse.move(caption() + QPoint(5, 3));
	mouse.move(caption() + QPoint(15, 9));
	mouse.move(caption() + QPoint(25, 12));
	mouse.release(caption() + QPoint(25, 12));
	EXPECT_EQ(moves.count, 1);

	const auto button = title()->controls().controlWidget(Ui::Platform::TitleControl::Minimize);
	mouse.drag(centerOf(button), centerOf(button) + QPoint(-30, 20));
	const auto menuBar = title()->menuBar();
	const auto item = menuBar->actionGeometry(menuBar->actions().front()).center();
	const auto inBar = menuBar->mapTo(window.get(), item);
	mouse.press(inBar);
	mouse.move(inBar + QPoint(40, 0));
	if (const auto popup = QApplication::activePopupWidget()) {
		popup->close();
	}
	mouse.release(inBar + QPoint(40, 0));
	// A right press on the caption does nothing, a new left drag moves.
	mouse.press(caption(), Qt::RightButton);
	mouse.move(caption() + QPoint(10, 10));
	mouse.release(caption() + QPoint(10, 10), Qt::RightButton);
	EXPECT_EQ(moves.count, 1);

	mouse.drag(caption(), caption() + QPoint(30, 0));
	EXPECT_EQ(moves.count, 2);
}

TEST_F(LinuxWindowTest, CaptionDoubleClickTogglesMaximized) {
	window->show();
	auto mouse = test::window::Mouse(window.get());
	mouse.doubleClick(caption());
	EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
	mouse.doubleClick(caption());
	EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);

	// The menu bar takes its own double clicks (they open a menu).
	const auto menuBar = title()->menuBar();
	mouse.doubleClick(menuBar->mapTo(
		window.get(),
		menuBar->actionGeometry(menuBar->actions().front()).center()));
	while (const auto popup = QApplication::activePopupWidget()) {
		popup->close();
	}
	EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);

	// A window of fixed size keeps its state.
	window->setFixedSize(QSize(500, 300));
	EXPECT_TRUE(title()->controls().controlWidget(Ui::Platform::TitleControl::Maximize)->isHidden());
	EXPECT_EQ(window->size(), QSize(500, 300 + title()->height()));
	mouse.doubleClick(caption());
	EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);
}

TEST_F(LinuxWindowTest, ButtonlessMovesResetTheWindowCursor) {
	window->show();
	window->setCursor(Qt::IBeamCursor);
	auto mouse = test::window::Mouse(window.get());
	const auto inBody = window->body()->mapTo(window.get(), QPoint(20, 20));

	mouse.press(inBody);
	mouse.move(inBody + QPoint(5, 5));
	EXPECT_EQ(window->cursor().shape(), Qt::IBeamCursor);
	mouse.release(inBody + QPoint(5, 5));

	mouse.move(inBody);
	EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);

	// Moves over other windows are not the helper's business.
	window->setCursor(Qt::IBeamCursor);
	auto other = QWidget();
	other.resize(50, 50);
	auto otherMouse = test::window::Mouse(&other);
	otherMouse.move(QPoint(10, 10));
	EXPECT_EQ(window->cursor().shape(), Qt::IBeamCursor);
}

TEST(LinuxWindowHotplugTest, EachHelperStartsHotplugOnce) {
	auto starts = 0;
	Ui::Platform::SetHotplugStart([&] { ++starts; });
	{
		auto window = Ui::RpWindow();
		EXPECT_EQ(starts, 1);
	}
	auto plain = Ui::RpWidget();
	auto helper = Ui::Platform::CreateSpecialWindowHelper(&plain);
	EXPECT_EQ(starts, 2);
	helper = nullptr;
	Ui::Platform::SetHotplugStart(nullptr);
	auto quiet = Ui::RpWindow();
	EXPECT_EQ(starts, 2);
}

TEST(CapabilityTest, OffscreenHasNoCompositorExtentsOrNativeFrame) {
	EXPECT_FALSE(Ui::Platform::TranslucentWindowsSupported());
	EXPECT_FALSE(Ui::Platform::WindowExtentsSupported());
	EXPECT_FALSE(Ui::Platform::NativeWindowFrameSupported());

}

} // namespace
