#include "core/application.h"
#include "core/core_settings.h"
#include "network/data_environment.h"
#include "network/data_manager.h"
#include "network_test_support.h"
#include "support/test_integration.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Environment = Core::Settings::ApiEnvironment;

struct EnvironmentCase {
	const char *name;
	std::optional<QString> baseUrl;
	std::optional<QString> environment;
	Environment setting;
	QString expectedUrl;
	int expectedEnvironment;
};

class EnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {
protected:
	void TearDown() override {
		Core::App().settings().setApiEnvironment(Environment::Auto);
	}
};

TEST_P(EnvironmentTest, BaseUrlFollowsVariablesAndSetting) {
	const auto &param = GetParam();
	Core::App().settings().setApiEnvironment(param.setting);
	auto base = std::optional<test::ScopedEnvironment>();
	auto environment = std::optional<test::ScopedEnvironment>();
	if (param.baseUrl) {
		base.emplace("KORVID_CONNECT_BASE_URL", *param.baseUrl);
	}
	if (param.environment) {
		environment.emplace("KORVID_CONNECT_ENV", *param.environment);
	}
	EXPECT_EQ(Data::baseUrl(), param.expectedUrl);
	EXPECT_EQ(Data::configuredEnvironment(), param.expectedEnvironment);
}

const auto Production = Data::BuiltInBaseUrl(int(Environment::Production));
const auto PreRelease = Data::BuiltInBaseUrl(int(Environment::PreRelease));
const auto Testing = Data::BuiltInBaseUrl(int(Environment::Testing));
const auto Development = Data::BuiltInBaseUrl(int(Environment::Development));

INSTANTIATE_TEST_SUITE_P(Cases, EnvironmentTest, ::testing::Values(
	EnvironmentCase{ "HttpsVariableWinsTrimmed",
		"  https://api.example.test/v1///  ", "uat", Environment::Testing,
		"https://api.example.test/v1", 3 },
	EnvironmentCase{ "BlankVariableIsNotSet",
		"   ", std::nullopt, Environment::Development,
		Development, 4 },
	EnvironmentCase{ "HttpToLoopbackTaken",
		"http://127.0.0.1:8090/api/", std::nullopt, Environment::Auto,
		"http://127.0.0.1:8090/api", 1 },
	EnvironmentCase{ "HttpToLocalhostTaken",
		"http://LOCALHOST:9/x", std::nullopt, Environment::Auto,
		"http://LOCALHOST:9/x", 1 },
	EnvironmentCase{ "HttpToIpv6LoopbackTaken",
		"http://[::1]:9", std::nullopt, Environment::Auto,
		"http://[::1]:9", 1 },
	EnvironmentCase{ "HttpElsewhereIgnored",
		"http://example.com", std::nullopt, Environment::Testing,
		Testing, 2 },
	EnvironmentCase{ "OtherSchemeIgnored",
		"ftp://files.example.test/api", "dev", Environment::Auto,
		Development, 4 },
	EnvironmentCase{ "EnvironmentInCapitalsWithBlanks",
		std::nullopt, "  UAT ", Environment::Development,
		PreRelease, 3 },
	EnvironmentCase{ "EnvironmentFirstLetterCapital",
		std::nullopt, "Debug", Environment::Auto,
		Development, 4 },
	EnvironmentCase{ "UnknownWordLeavesTheSetting",
		std::nullopt, "staging", Environment::Testing,
		Testing, 2 },
	EnvironmentCase{ "AutoOverridesTheSetting",
		std::nullopt, "auto", Environment::Testing,
		Production, 0 },
	EnvironmentCase{ "AutomaticSettingIsProduction",
		std::nullopt, std::nullopt, Environment::Auto,
		Production, 1 }
), [](const auto &info) { return std::string(info.param.name); });

TEST(EnvironmentLog, IgnoredVariableIsLoggedOnce) {
	test::ClearLogLines();
	const auto base = test::ScopedEnvironment(
		"KORVID_CONNECT_BASE_URL",
		"http://user:secret@example.com/api");
	for (auto i = 0; i != 3; ++i) {
		EXPECT_EQ(Data::baseUrl(), Production);
	}
	const auto lines = test::InstallIntegration().mainLines().filter(
		"KORVID_CONNECT_BASE_URL");
	ASSERT_EQ(lines.size(), 1);
	EXPECT_TRUE(lines.front().contains("http://example.com/api"));
	EXPECT_FALSE(lines.front().contains("secret"));
}

TEST(Endpoints, UrlsAreTheBaseFollowedByThePath) {
	const auto base = test::ScopedEnvironment(
		"KORVID_CONNECT_BASE_URL",
		"https://b.example.test/api");
	EXPECT_EQ(Data::Manager::savedTemplateUrl(true),
		"https://b.example.test/api/savedTemplate/add");
	EXPECT_EQ(Data::Manager::savedTemplateUrl(false),
		"https://b.example.test/api/savedTemplate/update");
	EXPECT_EQ(Data::Manager::searchCloudTemplateUrl(),
		Data::Manager::templateSearch());
	EXPECT_EQ(Data::Manager::waitingScanUrl(),
		"https://b.example.test/api/qrcode/v1/connect");
	EXPECT_EQ(Data::Manager::BaseOssPath(), "business/app/");
}

TEST(Endpoints, BuiltInHostsAreSecureOrLoopback) {
	for (const auto &url : { Production, PreRelease }) {
		EXPECT_TRUE(url.startsWith("https://")) << url.toStdString();
	}
	for (const auto &url : { Testing, Development }) {
		EXPECT_TRUE(Data::IsAcceptableBaseUrl(url)) << url.toStdString();
	}
}

} // namespace
