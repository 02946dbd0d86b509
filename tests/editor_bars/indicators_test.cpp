/*
 * Checks the tool-bar and home-page printer indicators against a session driven by a fake USB
 * printer. Connecting and closing the printer reach their labels through the event loop, so each
 * step is followed by a wait. Both open the same kind of popup, of which one exists at a time,
 * placed from the indicator that was pressed. Hover looks, presses with the pointer elsewhere and
 * the width rule have tests of their own.
 */
#include "chrome_fixture.h"

#include "editor_bars/device_entry_rules.h"
#include "editor_bars/device_state.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>

namespace ChromeTest {
namespace {

using ToolBar::DeviceView;

int S(int value) {
	return style::ConvertScale(value);
}

class PrinterIndicators : public PrinterFixture {
};

TEST_F(PrinterIndicators, FollowTheSessionAndOpenOnePopup) {
	const auto bar = new QWidget(window.get());
	bar->setGeometry(300, 0, 400, 90);
	const auto state = new ToolBar::DeviceState(bar);
	state->move(S(23), S(12));
	const auto home = new ToolBar::LeftBarDeviceState(window.get());
	home->move(10, 200);
	bar->show();
	home->show();

	EXPECT_EQ(state->textLabel()->text(), "Disconnected");
	// The indicator fits its text but never gets narrower than 80 design units.
	EXPECT_EQ(state->width(), std::max(S(80), state->textLabel()->width()));
	EXPECT_EQ(home->nameLabel()->text(), "Connect Printer");
	EXPECT_TRUE(home->statusLabel()->isHidden());
	EXPECT_FALSE(home->connected());
	EXPECT_EQ(home->nameLabel()->textFormat(), Qt::PlainText);

	// The alias is the name the home page shows.
	plugPrinter("K7-A", 2).setVersions("H1", "F1", "Desk <i>7</i>");
	startHotplug();
	ASSERT_TRUE(WaitFor([&] { return state->textLabel()->text() == "Connected"; }));
	ASSERT_TRUE(WaitFor([&] { return home->connected(); }));
	// The tags in the alias must appear literally, which the plain text format of the label
	// ensures.
	EXPECT_EQ(home->nameLabel()->text(), "Desk <i>7</i>");
	EXPECT_FALSE(home->statusLabel()->isHidden());

	// Told to show nothing connected while the session has a printer.
	state->setDisConnect();
	EXPECT_EQ(state->textLabel()->text(), "Connected");

	Press(state, QPoint(5, 5));
	// Press() sends the release as well, so the pressed look must be over by now.
	EXPECT_FALSE(state->pressed());
	ASSERT_TRUE(WaitFor([&] { return DeviceView::IsOpen(); }));
	// A QPointer turns null once the popup is deleted, which is what the wait after the next press
	// watches for.
	const auto popup = QPointer(window->findChild<DeviceView*>());
	ASSERT_TRUE(popup && popup->isVisible());
	EXPECT_EQ(
		popup->pos(),
		ToolBar::DeviceViewPosition(state->mapTo(window.get(), state->pos()), state->pos(), false));
	EXPECT_FALSE(popup->homeFlag());

	// A press on an indicator while its popup is open only closes it.
	Press(home, QPoint(5, 5));
	ASSERT_TRUE(WaitFor([&] { return !popup; }));
	EXPECT_FALSE(DeviceView::IsOpen());
	EXPECT_EQ(window->findChild<DeviceView*>(), nullptr);

	Press(home, QPoint(5, 5));
	const auto fromHome = window->findChild<DeviceView*>();
	ASSERT_NE(fromHome, nullptr);
	EXPECT_TRUE(fromHome->homeFlag());
	EXPECT_EQ(
		fromHome->pos(),
		ToolBar::DeviceViewPosition(home->mapTo(window.get(), home->rect().topRight()), home->pos(), true));

	auto info = listed("K7-A");
	// listed() returns a copy, so this changes the record handed to close() and not the manager's
	// own.
	info.connectedOverUsb = true;
	manager->close(&info, false);
	ASSERT_TRUE(WaitFor([&] { return state->textLabel()->text() == "Disconnected"; }));
	ASSERT_TRUE(WaitFor([&] { return !home->connected(); }));
	EXPECT_EQ(home->nameLabel()->text(), "Connect Printer");
}

TEST_F(PrinterIndicators, HoverAndPressLooks) {
	const auto state = new ToolBar::DeviceState(window.get());
	auto enter = QEnterEvent(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
	QCoreApplication::sendEvent(state, &enter);
	EXPECT_TRUE(state->hovered());
	EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
	auto leave = QEvent(QEvent::Leave);
	QCoreApplication::sendEvent(state, &leave);
	EXPECT_FALSE(state->hovered());
	// An override cursor applies to the whole application, so leaving must take back the one that
	// entering set.
	EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

	// A press whose pointer lies elsewhere opens nothing.
	SetCursor(QPoint(-500, -500));
	// The event names a point inside the indicator while the cursor source reports one far away;
	// the source decides, so the press is ignored.
	auto press = QMouseEvent(
		QEvent::MouseButtonPress,
		QPoint(5, 5),
		state->mapToGlobal(QPoint(5, 5)),
		Qt::LeftButton,
		Qt::LeftButton,
		Qt::NoModifier);
	QCoreApplication::sendEvent(state, &press);
	EXPECT_FALSE(state->pressed());
	EXPECT_FALSE(DeviceView::IsOpen());
}

TEST(IndicatorRules, WidthGrowsOnlyForWiderTexts) {
	const auto least = S(80);
	EXPECT_EQ(ToolBar::IndicatorWidth(S(60), least), least);
	EXPECT_EQ(ToolBar::IndicatorWidth(S(120), least), S(120));
	EXPECT_EQ(ToolBar::IndicatorWidth(S(100), S(120)), least);
	EXPECT_EQ(ToolBar::IndicatorWidth(S(130), S(120)), S(130));
}

} // namespace
} // namespace ChromeTest
