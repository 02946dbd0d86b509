#include "support/test_integration.h"
#include "ui/style/style_core_font.h"

#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

// The style manager is started by each test in a child process, as every
// scenario needs a fresh, unstarted set of modules.
int main(int argc, char *argv[]) {
	testing::InitGoogleTest(&argc, argv);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	if (GTEST_FLAG_GET(list_tests)) {
		return RUN_ALL_TESTS();
	}
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	test::InstallIntegration().setEchoToStderr(true);
	QGuiApplication app(argc, argv);
	style::internal::StartFonts();
	return RUN_ALL_TESTS();
}
