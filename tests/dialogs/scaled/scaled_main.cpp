// The main of the dialog tests that run at another pixel ratio
// (QT_SCALE_FACTOR) or interface scale (KORVID_TEST_SCALE, in percent).
#include "support/test_application.h"
#include "support/test_integration.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QtMath>

#include <gtest/gtest.h>

int main(int argc, char *argv[]) {
	testing::InitGoogleTest(&argc, argv);
	if (GTEST_FLAG_GET(list_tests)) {
		return RUN_ALL_TESTS();
	}
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	test::InstallIntegration().setEchoToStderr(true);
	const auto &app = test::EnsureApplication();
	style::SetDevicePixelRatio(qCeil(app.devicePixelRatio()));
	if (const auto scale = qEnvironmentVariableIntValue("KORVID_TEST_SCALE")) {
		style::SetScale(scale);
	}
	style::internal::StartFonts();
	style::startManager(style::Scale());
	const auto result = RUN_ALL_TESTS();
	style::stopManager();
	return result;
}
