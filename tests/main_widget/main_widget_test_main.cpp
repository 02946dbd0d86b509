// The main widget's tests run inside one application object with its
// settings, storage and local database in a temporary working folder.
#include "network/data_label.h"
#include "network/data_manager.h"
#include "support/app_environment/app_environment.h"

#include <gtest/gtest.h>

int main(int argc, char *argv[]) {
	testing::InitGoogleTest(&argc, argv);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	if (GTEST_FLAG_GET(list_tests)) {
		return RUN_ALL_TESTS();
	}
	// The label stock requests of the printer label test.
	Data::Manager::SetMembers({
		.label = [] { return std::make_shared<Data::Label>(); },
	});
	return test::RunInApplication({}, [] { return RUN_ALL_TESTS(); });
}
