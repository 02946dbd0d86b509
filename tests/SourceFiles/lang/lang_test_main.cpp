#include "support/test_integration.h"

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

int main(int argc, char *argv[]) {
	testing::InitGoogleTest(&argc, argv);
	if (testing::GTEST_FLAG(list_tests)) {
		// Test discovery runs without the test environment; it needs no
		// application object.
		return RUN_ALL_TESTS();
	}
	testing::GTEST_FLAG(death_test_style) = "threadsafe";
	// Kept until the process ends: Qt's offscreen platform leaks its screen
	// objects when the application object is destroyed.
	static const auto app = new QApplication(argc, argv);
	Q_UNUSED(app);
	test::InstallIntegration();
	return RUN_ALL_TESTS();
}
