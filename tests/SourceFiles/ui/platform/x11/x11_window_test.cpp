#include "support/pump_events.h"
#include "styles/style_widgets.h"
#include "ui/platform/ui_linux_window.h"
#include "ui/platform/ui_linux_xcb.h"
#include "ui/platform/ui_platform_menu_bar.h"
#include "ui/platform/ui_platform_utility.h"
#include "ui/platform/ui_platform_window.h"
#include "ui/widgets/abstract_button.h"
#include "../window_test_utils.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <qpa/qplatformwindow.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using test::window::Pump;

// A connection of the test's own to the display, for what a user or
// another program would do: own a selection, move the pointer, press.
class Display final {
public:
	Display() : _connection(xcb_connect(nullptr, nullptr)) {
		_root = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data->root;
	}
	~Display() {
		xcb_disconnect(_connection);
	}

	[[nodiscard]] bool valid() const {
		return !xcb_connection_has_error(_connection);
	}

	void ownCompositorSelection() {
		const auto window = xcb_generate_id(_connection);
		xcb_create_window(
			_connection,
			XCB_COPY_FROM_PARENT,
			window,
			_root,
			0, 0, 1, 1, 0,
			XCB_WINDOW_CLASS_INPUT_ONLY,
			XCB_COPY_FROM_PARENT,
			0,
			nullptr);
		xcb_set_selection_owner(
			_connection,
			window,
			atom("_NET_WM_CM_S0"),
			XCB_CURRENT_TIME);
		sync();
	}

	void moveTo(QPoint point) {
		xcb_test_fake_input(
			_connection,
			XCB_MOTION_NOTIFY,
			0,
			XCB_CURRENT_TIME,
			_root,
			std::int16_t(point.x()),
			std::int16_t(point.y()),
			0);
		sync();
	}
	void button(bool down) {
		xcb_test_fake_input(
			_connection,
			down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE,
			1,
			XCB_CURRENT_TIME,
			_root,
			0,
			0,
			0);
		sync();
	}

	// Where the window really is on screen.
	[[nodiscard]] QPoint positionOf(const QWidget *widget) {
		const auto reply = xcb_translate_coordinates_reply(
			_connection,
			xcb_translate_coordinates(
				_connection,
				xcb_window_t(widget->winId()),
				_root,
				0,
				0),
			nullptr);
		const auto result = reply
			? QPoint(reply->dst_x, reply->dst_y)
			: QPoint(-1, -1);
		std::free(reply);
		return result;
	}

private:
	[[nodiscard]] xcb_atom_t atom(const char *name) {
		const auto reply = xcb_intern_atom_reply(
			_connection,
			xcb_intern_atom(_connection, 0, strlen(name), name),
			nullptr);
		const auto result = reply ? reply->atom : XCB_NONE;
		std::free(reply);
		return result;
	}
	void sync() {
		std::free(xcb_get_input_focus_reply(
			_connection,
			xcb_get_input_focus(_connection),
			nullptr));
	}

	xcb_connection_t *_connection = nullptr;
	xcb_window_t _root = XCB_NONE;

};

// Lets the window manager and Qt see what was just done.
// Events for a fixed time, not scaled with the wait scale: the clicks of
// a double click must stay within the double-click interval.
void Settle(int milliseconds = 150) {
	test::PumpEventsFor(milliseconds);
}

class X11WindowTest : public testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(display.valid());
		window = std::make_unique<Ui::RpWindow>();
		window->setGeometry(kBody);
		window->show();
		ASSERT_TRUE(Pump([&] {
			return window->windowHandle()->isExposed()
				&& display.positionOf(window.get()) == window->geometry().topLeft();
		}));
		Settle();
	}

	[[nodiscard]] int titleHeight() const {
		return window->frameMargins().top();
	}
	// Between the menu bar and the window buttons.
	[[nodiscard]] QPoint caption() const {
		const auto title = window->findChild<Ui::Platform::TitleWidget*>();
		const auto minimize = title->controls().controlWidget(
			Ui::Platform::TitleControl::Minimize);
		const auto x = (title->menuBar()->geometry().right()
			+ minimize->geometry().left()) / 2;
		return title->mapToGlobal(QPoint(x, title->height() / 2));
	}

	static constexpr auto kBody = QRect(100, 120, 500, 300);

	Display display;
	std::unique_ptr<Ui::RpWindow> window;
};

TEST(X11CapabilityTest, CompositorIsTheOwnerOfItsSelection) {
	EXPECT_FALSE(Ui::Platform::TranslucentWindowsSupported());
	{
		auto compositor = Display();
		ASSERT_TRUE(compositor.valid());
		compositor.ownCompositorSelection();
		EXPECT_TRUE(Ui::Platform::TranslucentWindowsSupported());
		// Extents still depend on the platform plugin alone.
		EXPECT_FALSE(Ui::Platform::WindowExtentsSupported());
	}
	// The owner goes with its connection.
	EXPECT_TRUE(Pump([] { return !Ui::Platform::TranslucentWindowsSupported(); }));
	EXPECT_FALSE(Ui::Platform::NativeWindowFrameSupported());
}

TEST_F(X11WindowTest, FramelessWithTheBodyOnItsRectangle) {
	const auto height = st::defaultWindowTitle.height;
	EXPECT_TRUE(window->windowHandle()->flags() & Qt::FramelessWindowHint);
	EXPECT_EQ(window->frameMargins(), QMargins(0, height, 0, 0));
	EXPECT_EQ(display.positionOf(window.get()), kBody.topLeft() - QPoint(0, height));
	EXPECT_EQ(
		QRect(window->body()->mapToGlobal(QPoint()), window->body()->size()),
		kBody);

	// With the system's frame the window manager draws one around it.
	window->setNativeFrame(true);
	const auto handle = window->windowHandle();
	EXPECT_TRUE(Pump([&] { return handle->frameMargins().top() > 0; }));
	// Qt learns the widget's frame at its next geometry change.
	window->resize(window->width() + 10, window->height());
	EXPECT_TRUE(Pump([&] {
		return window->frameMargins() == handle->frameMargins();
	}));
	EXPECT_EQ(window->body()->geometry(), QRect(QPoint(), window->size()));
	window->setNativeFrame(false);
	EXPECT_TRUE(Pump([&] { return window->frameMargins() == QMargins(0, height, 0, 0); }));
}

TEST_F(X11WindowTest, CaptionDragMovesTheWindowOnce) {
	auto moves = 0;
	Ui::Platform::details::SetSystemMoveStarter([&](gsl::not_null<QWindow*> handle) {
		++moves;
		return handle->startSystemMove();
	});
	const auto start = display.positionOf(window.get());

	// A press on a title button that leaves the button starts nothing.
	const auto minimize = window->findChild<Ui::Platform::TitleWidget*>()
		->controls().controlWidget(Ui::Platform::TitleControl::Minimize);
	const auto onButton = minimize->mapToGlobal(minimize->rect().center());
	display.moveTo(onButton);
	Settle();
	display.button(true);
	Settle();
	display.moveTo(onButton + QPoint(0, 60));
	Settle();
	display.button(false);
	Settle();
	EXPECT_EQ(moves, 0);
	EXPECT_EQ(display.positionOf(window.get()), start);

	const auto from = caption();
	display.moveTo(from);
	Settle();
	display.button(true);
	Settle();
	display.moveTo(from + QPoint(10, 10));
	ASSERT_TRUE(Pump([&] { return moves == 1; }));
	// The window manager follows the pointer once it has taken it; moves
	// before that are lost, so the pointer goes on until the window does.
	const auto followed = [&] {
		const auto shift = display.positionOf(window.get()) - start;
		return std::abs(shift.x() - 100) <= 2 && std::abs(shift.y() - 60) <= 2;
	};
	for (auto i = 0; i != 40 && !followed(); ++i) {
		display.moveTo(from + QPoint(60, 40));
		Settle(50);
		display.moveTo(from + QPoint(110, 70));
		Settle(100);
	}
	display.button(false);
	Settle();
	EXPECT_EQ(moves, 1);
	// The window follows the pointer from where the move began.
	const auto shift = display.positionOf(window.get()) - start;
	EXPECT_NEAR(shift.x(), 100, 2);
	EXPECT_NEAR(shift.y(), 60, 2);
	EXPECT_TRUE(Pump([&] {
		return window->geometry().topLeft() == display.positionOf(window.get());
	}));
	Ui::Platform::details::SetSystemMoveStarter(nullptr);
}

// The synthetic configure events that reach the program, as they came.
class SyntheticConfigures final : public QAbstractNativeEventFilter {
public:
	SyntheticConfigures() {
		qApp->installNativeEventFilter(this);
	}
	~SyntheticConfigures() {
		qApp->removeNativeEventFilter(this);
	}

	bool nativeEventFilter(const QByteArray &type, void *message, long*) override {
		const auto event = static_cast<const xcb_generic_event_t*>(message);
		if (type == "xcb_generic_event_t"
			&& event->response_type == (XCB_CONFIGURE_NOTIFY | 0x80)) {
			auto bytes = std::array<unsigned char, 32>();
			std::memcpy(bytes.data(), event, bytes.size());
			events.push_back(bytes);
		}
		return false;
	}

	std::vector<std::array<unsigned char, 32>> events;
};

// Leaves a pattern in the stack below the caller's frame.
[[gnu::noinline]] void FillStack() {
	volatile unsigned char bytes[4096];
	for (auto &byte : bytes) {
		byte = 0xA5;
	}
}

TEST_F(X11WindowTest, PositionSyncSendsNoBytesOfItsStack) {
	// Qt believes the window elsewhere; the sync tells it where it is.
	const auto handle = window->windowHandle();
	const auto platform = handle->handle();
	const auto real = display.positionOf(window.get());
	const auto stale = QRect(real + QPoint(37, 23), platform->geometry().size());
	platform->QPlatformWindow::setGeometry(stale);
	auto configures = SyntheticConfigures();
	FillStack();
	Ui::Platform::details::SyncWindowPosition(handle);
	const auto id = xcb_window_t(window->winId());
	const auto ours = [&]() -> const std::array<unsigned char, 32>* {
		for (const auto &bytes : configures.events) {
			auto event = xcb_configure_notify_event_t();
			std::memcpy(&event, bytes.data(), sizeof(event));
			if (event.window == id && QPoint(event.x, event.y) == real) {
				return &bytes;
			}
		}
		return nullptr;
	};
	ASSERT_TRUE(Pump([&] { return ours() != nullptr; }));
	// Past the event's 28 bytes the request carries zeros.
	const auto bytes = *ours();
	EXPECT_EQ(
		std::vector<int>(bytes.begin() + sizeof(xcb_configure_notify_event_t), bytes.end()),
		std::vector<int>(32 - sizeof(xcb_configure_notify_event_t), 0));
	EXPECT_TRUE(Pump([&] { return platform->geometry().topLeft() == real; }));
}

TEST_F(X11WindowTest, CaptionDoubleClickMaximizesAndRestores) {
	const auto normal = window->geometry();
	const auto doubleClick = [&] {
		display.moveTo(caption());
		Settle();
		// The window manager may take the click that focuses the window
		// for itself: one click first, then the double click well later.
		display.button(true);
		display.button(false);
		Settle(700);
		// At a person's pace: the window manager lets each press through.
		for (auto i = 0; i != 2; ++i) {
			display.button(true);
			Settle(30);
			display.button(false);
			Settle(60);
		}
	};
	doubleClick();
	const auto available = window->screen()->availableGeometry();
	EXPECT_TRUE(Pump([&] {
		return (window->windowState() & Qt::WindowMaximized)
			&& window->geometry() == available;
	}));
	Settle();
	doubleClick();
	EXPECT_TRUE(Pump([&] {
		return !(window->windowState() & Qt::WindowMaximized)
			&& window->geometry() == normal;
	}));
}

} // namespace
