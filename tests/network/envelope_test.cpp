#include "Data/data_login_state.h"
#include "Data/data_util.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "network_test_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct EnvelopeCase {
	const char *name;
	QByteArray body;
	bool accepted;
	int code;
	// The "data" handed on, as compact JSON; empty when none is.
	std::string data;
};

class EnvelopeTest : public ::testing::TestWithParam<EnvelopeCase> {
};

TEST_P(EnvelopeTest, CheckAndCode) {
	const auto &param = GetParam();
	auto seen = std::optional<std::string>();
	const auto keep = [&](const nlohmann::json &data) {
		seen = data.dump();
	};
	EXPECT_EQ(Data::DataUtil::instance()->parseJson(param.body, keep), param.accepted);
	EXPECT_EQ(seen.value_or(""), param.accepted ? param.data : "");

	seen = std::nullopt;
	EXPECT_EQ(Data::parse(param.body, keep), param.code);
	EXPECT_EQ(seen.value_or(""), param.data);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnvelopeTest, ::testing::Values(
	EnvelopeCase{ "Empty", "", false, -1, "" },
	EnvelopeCase{ "Null", "null", false, -1, "" },
	EnvelopeCase{ "Array", "[{\"code\":200}]", false, -1, "" },
	EnvelopeCase{ "NoCode", "{\"data\":1}", false, -1, "" },
	EnvelopeCase{ "TextCode", "{\"code\":\"200\",\"data\":1}", false, -1, "" },
	EnvelopeCase{ "NotJson", "{\"code\":200,", false, -1, "" },
	EnvelopeCase{ "Comment", "{\"code\":200,\"data\":1 /* c */}", false, -1, "" },
	EnvelopeCase{ "EmptyList", "{\"code\":200,\"msg\":\"\",\"data\":[]}", true, 200, "[]" },
	EnvelopeCase{ "NoData", "{\"code\":200}", false, 200, "" },
	EnvelopeCase{ "Failure", "{\"code\":500,\"data\":{}}", false, 500, "" },
	EnvelopeCase{ "FloatCode", "{\"code\":200.0,\"data\":{\"a\":1}}", true, 200, "{\"a\":1}" },
	EnvelopeCase{ "TextData", "{\"code\":200,\"data\":\"v\"}", true, 200, "\"v\"" },
	EnvelopeCase{ "Nested200", "{\"code\":200,\"data\":" + QByteArray(199, '[') + QByteArray(199, ']') + "}", true, 200, std::string(199, '[') + std::string(199, ']') },
	EnvelopeCase{ "Nested250", "{\"code\":200,\"data\":" + QByteArray(249, '[') + QByteArray(249, ']') + "}", false, -1, "" },
	EnvelopeCase{ "NestedMillion", "{\"code\":200,\"data\":" + QByteArray(1'000'000, '['), false, -1, "" }
), [](const auto &info) { return std::string(info.param.name); });

TEST(Envelope, ExpiredTokenLogsOutOnceAfterTheDelay) {
	auto &settings = Core::App().settings();
	settings.setToken("stored-token");
	Data::CurrentLogin().setToken("memory-token");
	auto writes = 0;
	Core::SetSettingsWriter([&] { ++writes; });
	auto states = std::vector<int>();
	auto lifetime = rpl::lifetime();
	Data::CurrentLogin().loginResEvent() | rpl::start_with_next([&](int code) {
		states.push_back(code);
	}, lifetime);

	auto called = false;
	EXPECT_FALSE(Data::DataUtil::instance()->parseJson(
		"{\"code\":20101,\"data\":{}}",
		[&](const nlohmann::json &) { called = true; }));
	EXPECT_FALSE(called);
	// Nothing happens at once: the logout waits for the GUI thread's timer.
	EXPECT_EQ(Data::CurrentLogin().token(), "memory-token");
	EXPECT_TRUE(test::WaitUntil([&] { return !states.empty(); }));
	test::RunEventsFor(150);

	EXPECT_EQ(states, std::vector<int>{ 7 });
	EXPECT_TRUE(Data::CurrentLogin().token().isEmpty());
	EXPECT_TRUE(settings.token().isEmpty());
	EXPECT_EQ(writes, 1);
	Core::SetSettingsWriter(nullptr);
}

TEST(Envelope, ExpiredTokenFromAWorkerThreadIsHandledOnTheGuiThread) {
	Data::CurrentLogin().setToken("memory-token");
	auto fired = false;
	auto lifetime = rpl::lifetime();
	Data::CurrentLogin().loginResEvent() | rpl::start_with_next([&](int) {
		fired = true;
	}, lifetime);
	auto code = 0;
	std::thread([&] {
		code = Data::parse("{\"code\":20101}", [](const nlohmann::json &) {});
	}).join();
	EXPECT_EQ(code, 20101);
	EXPECT_TRUE(test::WaitUntil([&] { return fired; }));
	EXPECT_TRUE(Data::CurrentLogin().token().isEmpty());
}

} // namespace
