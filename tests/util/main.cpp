#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

namespace {

// Fonts, images and the clipboard need a GUI application object. It stays
// alive until exit: the offscreen platform plugin does not free its screen
// when the application object is destroyed.
QGuiApplication *Application = nullptr;

} // namespace

int main(int argc, char *argv[]) {
	::testing::InitGoogleTest(&argc, argv);
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	static auto arguments = argc;
	Application = new QGuiApplication(arguments, argv);
	return RUN_ALL_TESTS();
}
