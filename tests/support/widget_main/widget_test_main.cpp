// The main of the widget test programs: offscreen platform, embedded fonts
// and the style modules at the current scale (KORVID_TEST_SCALE, in
// percent, sets another).
#include "support/decoder_bounds.h"
#include "support/test_application.h"
#include "support/test_integration.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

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
	test::EnsureApplication();
	// What a test leaves in the working folder (the database among it)
	// stays its own process's, not shared with the tests run beside it.
	const auto folder = QTemporaryDir();
	QDir::setCurrent(folder.path());
	if (const auto scale = qEnvironmentVariableIntValue("KORVID_TEST_SCALE")) {
		style::SetScale(scale);
	}
	Images::Outside::Configure(test::ScaledDecoderSettings());
	style::internal::StartFonts();
	style::startManager(style::Scale());
	const auto result = RUN_ALL_TESTS();
	// The application object is never destroyed here, so nothing else waits
	// for the background work a test left queued (a view's crash record is
	// removed on a pool thread as the view goes): it ends before the exit
	// handlers tear down what it uses.
	QThreadPool::globalInstance()->waitForDone();
	style::stopManager();
	return result;
}
