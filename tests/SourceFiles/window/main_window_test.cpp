#include "window/main_window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool Pump(const std::function<bool()> &done) {
	auto timer = QElapsedTimer();
	timer.start();
	while (!done() && timer.elapsed() < 5000) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
	return done();
}

TEST(MainWindowTest, HiddenWindowIsNotActiveForTheTrayMenu) {
	auto window = Window::MainWindow();
	EXPECT_FALSE(window.isActiveForTrayMenu());

	window.resize(300, 200);
	window.show();
	window.activateWindow();
	QApplication::setActiveWindow(&window);
	ASSERT_TRUE(Pump([&] { return window.isActiveWindow(); }));
	EXPECT_TRUE(window.isActiveForTrayMenu());

	window.closeWithoutDestroy();
	EXPECT_TRUE(window.isHidden());
	EXPECT_FALSE(window.isActiveForTrayMenu());
}

TEST(MainWindowTest, DefaultHooks) {
	auto window = Window::MainWindow();
	EXPECT_FALSE(window.initGeometryFromSystem());
	window.fixOrder();
	window.checkActivation();
	window.handleVisibleChangedHook(true);
	window.clearWidgetsHook();
	window.stateChangedHook(Qt::WindowMaximized);
	EXPECT_TRUE(window.isHidden());

	window.show();
	QApplication::setActiveWindow(&window);
	window.setInnerFocus();
	EXPECT_EQ(QApplication::focusWidget(), &window);
}

} // namespace
