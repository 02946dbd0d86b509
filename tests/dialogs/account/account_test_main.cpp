// The account dialogs' tests run inside one application object (settings,
// the logged-in user, the back-end client) with the widget styles, on the
// offscreen platform, in a temporary working folder.
#include "Data/data_session.h"
#include "core/application.h"
#include "network/network_services.h"
#include "support/app_environment/app_environment.h"

#include <gtest/gtest.h>

int main(int argc, char *argv[]) {
	testing::InitGoogleTest(&argc, argv);
	if (GTEST_FLAG_GET(list_tests)) {
		return RUN_ALL_TESTS();
	}
	const auto result = test::RunInApplication({
		.echoLog = false,
		.texts = false,
		.prepare = [] {
			Net::InstallServices();
			Core::SetApplicationHooks({
				.createSession = []() -> std::unique_ptr<Core::Service> {
					return std::make_unique<Data::Session>();
				},
			});
		},
	}, [] { return RUN_ALL_TESTS(); });
	Core::SetApplicationHooks({});
	return result;
}
