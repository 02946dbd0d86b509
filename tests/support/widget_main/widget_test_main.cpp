// The main of the widget test programs: offscreen platform, embedded fonts
// and the style modules at the current scale (KORVID_TEST_SCALE, in
// percent, sets another). KORVID_TEST_XVFB=1 runs them on a real X server
// instead, a private Xvfb, whose font metrics are the program's there.
#include "support/decoder_bounds.h"
#include "support/test_application.h"
#include "support/test_integration.h"
#include "support/virtual_display.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[]) {
	testing::InitGoogleTest(&argc, argv);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	if (GTEST_FLAG_GET(list_tests)) {
		return RUN_ALL_TESTS();
	}
	auto display = std::unique_ptr<test::VirtualDisplay>();
	const auto runtime = QTemporaryDir();
	if (qEnvironmentVariableIntValue("KORVID_TEST_XVFB")) {
		display = std::make_unique<test::VirtualDisplay>("1920x1200x24");
		if (display->name().empty()) {
			std::fprintf(stderr, "Xvfb did not start.\n");
			return 1;
		}
		qputenv("DISPLAY", QByteArray::fromStdString(display->name()));
		qputenv("QT_QPA_PLATFORM", "xcb");
		// Qt warns about a missing runtime folder; give it a private one.
		if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
			QFile::setPermissions(
				runtime.path(),
				QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
			qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
		}
	} else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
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
