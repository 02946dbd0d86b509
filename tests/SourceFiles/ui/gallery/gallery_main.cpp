// The widget gallery runs on a real X server (a private Xvfb) and fails on
// any warning that Qt or the program logs while the widgets are on screen.
#include "support/test_application.h"
#include "support/test_integration.h"
#include "support/virtual_display.h"
#include "ui/effects/animations.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"
#include "gallery.h"

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace gallery {
namespace {

QMutex MessagesMutex;
QStringList Messages;
QtMessageHandler Previous = nullptr;

void Handler(QtMsgType type, const QMessageLogContext &context, const QString &text) {
	if (type != QtDebugMsg && type != QtInfoMsg) {
		const auto lock = QMutexLocker(&MessagesMutex);
		Messages.push_back(text);
	}
	if (Previous) {
		Previous(type, context, text);
	}
}

} // namespace

QStringList TakeMessages() {
	const auto lock = QMutexLocker(&MessagesMutex);
	return std::exchange(Messages, {});
}

} // namespace gallery

int main(int argc, char *argv[]) {
	testing::InitGoogleTest(&argc, argv);
	if (GTEST_FLAG_GET(list_tests)) {
		return RUN_ALL_TESTS();
	}
	const auto display = std::make_unique<test::VirtualDisplay>("1024x768x24");
	if (display->name().empty()) {
		std::fprintf(stderr, "Xvfb did not start.\n");
		return 1;
	}
	qputenv("DISPLAY", QByteArray::fromStdString(display->name()));
	qputenv("QT_QPA_PLATFORM", "xcb");
	// Qt warns about a missing runtime folder; give it a private one.
	const auto runtime = QTemporaryDir();
	if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
		QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
		qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
	}
	gallery::Previous = qInstallMessageHandler(gallery::Handler);
	test::InstallIntegration().setEchoToStderr(true);
	test::EnsureApplication();
	style::internal::StartFonts();
	style::startManager(style::Scale());
	auto animations = std::make_unique<Ui::Animations::Manager>();
	const auto result = RUN_ALL_TESTS();
	animations = nullptr;
	style::stopManager();
	return result;
}
