#include "Storage/qaesencryption.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "database/database.h"
#include "network/data_event_tracking.h"
#include "network/data_print_log.h"
#include "network/net_event_tracking.h"
#include "network_test_support.h"
#include "support/fake_backend/fake_backend.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Data::EventTrackingData;
using Database::Dao::EventTrackingRecord;
using Database::kEventTrackingRecordTable;

[[nodiscard]] EventTrackingData Event(const QString &value) {
	return {
		.eventType = "text_set_font",
		.eventTypeName = "font",
		.language = "English",
		.system = "LINUX",
		.model = "K57",
		.value = value,
		.element = "text",
		.type = "local",
		.number = 1,
		.time = "2026-12-28",
	};
}

// The usage statistics on the hub's queue of the test database.
class UsageEvents : public ::testing::Test {
protected:
	void SetUp() override {
		clear();
		Core::App().settings().setDataCollection(1);
		_previousLanguage = Core::Settings::LanguageName;
		Core::Settings::LanguageName = QString::fromUtf8("英语");
	}
	void TearDown() override {
		clear();
		Core::Settings::LanguageName = _previousLanguage;
		Core::App().settings().setDataCollection(1);
	}
	void clear() {
		database()->deleteObjects(kEventTrackingRecordTable);
	}
	[[nodiscard]] static Orm::Database *database() {
		return Database::Database::instance()->database();
	}
	[[nodiscard]] static std::vector<EventTrackingRecord> rows() {
		return database()->getAllObjects<EventTrackingRecord>(
			kEventTrackingRecordTable,
			{},
			{ Orm::Column("id").asc() });
	}

	QString model = "K59";
	Network::EventTracking tracking{ nullptr, {
		.printerModel = [this] { return model; },
	} };

private:
	QString _previousLanguage;

};

TEST_F(UsageEvents, AddEventCompletesTheRecord) {
	tracking.addEvent("text_set_font", "Sans", "文本", "本地");
	tracking.addEvent("text_set_font", "Sans", "文本", "本地");
	tracking.addEvent("own_key", "x", "", "");
	model = QString();
	tracking.addEvent("text_set_font", "Sans", "文本", "本地");
	const auto list = rows();
	ASSERT_EQ(list.size(), 3u);
	const auto today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
	EXPECT_EQ(list[0].cEventType, "text_set_font");
	EXPECT_EQ(list[0].cEventTypeName, "文本_字体设置");
	EXPECT_EQ(list[0].cLanguage, "英语");
	EXPECT_EQ(list[0].cSystem, "LINUX");
	EXPECT_EQ(list[0].cModel, "K59");
	EXPECT_EQ(list[0].cValue, "Sans");
	EXPECT_EQ(list[0].cElement, "文本");
	EXPECT_EQ(list[0].cType, "本地");
	EXPECT_EQ(list[0].cNumber, 2);
	EXPECT_EQ(list[0].cTime, today);
	EXPECT_EQ(list[1].cEventTypeName, "own_key");
	EXPECT_EQ(list[2].cModel, "");
	EXPECT_EQ(list[2].cNumber, 1);
}

TEST_F(UsageEvents, SwitchedOffRecordsNothing) {
	Core::App().settings().setDataCollection(0);
	tracking.addEvent("create_label", "a", "", "");
	EXPECT_TRUE(rows().empty());
	Core::App().settings().setDataCollection(1);
	tracking.addEvent("create_label", "a", "", "");
	EXPECT_EQ(rows().size(), 1u);
}

TEST(UsageEventBodies, GoldenJson) {
	auto event = Event(QString::fromUtf8("a\"b\\c\nd\t\x01\xe2\x80\xa8\xe6\x96\x87"));
	event.number = 3;
	EXPECT_EQ(
		Network::EventTracking::EventsJson({ event, Event("x") }),
		QByteArray("[{\"element\": \"text\", \"eventType\": \"text_set_font\", "
			"\"language\": \"English\", \"model\": \"K57\", \"number\": 3, "
			"\"system\": \"LINUX\", \"time\": \"2026-12-28\", \"type\": \"local\", "
			"\"value\": \"a\\\"b\\\\c\\nd\\t\\u0001\\u2028\xe6\x96\x87\"}, "
			"{\"element\": \"text\", \"eventType\": \"text_set_font\", "
			"\"language\": \"English\", \"model\": \"K57\", \"number\": 1, "
			"\"system\": \"LINUX\", \"time\": \"2026-12-28\", \"type\": \"local\", "
			"\"value\": \"x\"}]"));
	EXPECT_EQ(
		Network::EventTracking::DeviceInfoJson("dev-1", "English", ""),
		QByteArray("{\"device\": \"dev-1\", \"language\": \"English\", "
			"\"region\": \"\", \"softVersion\": \"1.9.0\", "
			"\"system\": \"Unknown\", \"systemVersion\": \"\"}"));
}

TEST(UsageEventBodies, CipherMatchesTheStandardVector) {
	auto coder = QAESEncryption(
		QAESEncryption::AES_128,
		QAESEncryption::ECB,
		QAESEncryption::PKCS7);
	const auto key = QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c");
	const auto plain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a");
	const auto cipher = coder.encode(plain, key);
	ASSERT_EQ(cipher.size(), 32);
	EXPECT_EQ(cipher.left(16).toHex().toStdString(), "3ad77bb40d7a3660a89ecaf32466ef97");
}

TEST(UsageEventBodies, OnlyTheIntegerCode200Succeeds) {
	struct Case {
		QByteArray body;
		bool ok = false;
	};
	const auto cases = std::vector<Case>{
		{ R"({"code":200,"data":null})", true },
		{ R"({"code":200.0})", true },
		{ R"({"code":"200"})", false },
		{ R"({"code":500})", false },
		{ R"({"data":200})", false },
		{ R"([200])", false },
		{ "<html><body>502 Bad Gateway</body></html>", false },
		{ "", false },
	};
	for (const auto &[body, ok] : cases) {
		EXPECT_EQ(Network::EventTracking::ReplySucceeded(body), ok) << body.constData();
	}
}

// Uploads to the fake back end from the hub's queue.
class UsageUpload : public UsageEvents {
protected:
	void SetUp() override {
		UsageEvents::SetUp();
		_previousPolicy = Core::App().settings().usagePolicyState();
		Core::App().settings().setUsagePolicyState(0);
	}
	void TearDown() override {
		Core::App().settings().setUsagePolicyState(_previousPolicy);
		UsageEvents::TearDown();
	}

	static void insert(const QString &value, const QDate &day, int number = 1) {
		auto row = EventTrackingRecord();
		row.isAutoIncrement = true;
		row.cEventType = "create_label";
		row.cEventTypeName = "create";
		row.cLanguage = "English";
		row.cSystem = "LINUX";
		row.cValue = value.toStdString();
		row.cNumber = number;
		row.cTime = day.toString("yyyy-MM-dd").toStdString();
		ASSERT_TRUE(database()->insertObject(row, kEventTrackingRecordTable));
	}
	[[nodiscard]] static QDate today() {
		return QDate::currentDate();
	}
	[[nodiscard]] static nlohmann::json parse(const QByteArray &body) {
		return nlohmann::json::parse(body.toStdString(), nullptr, false);
	}

	test::FakeBackEnd backEnd;
	test::ScopedEnvironment base{ "KORVID_CONNECT_BASE_URL", backEnd.baseUrl() };
	static constexpr auto kDevice = "device-secret-4711";
	Network::EventTracking upload{ nullptr, {
		.printerModel = [] { return QString("K57"); },
		.deviceId = [] { return QString(kDevice); },
	} };

private:
	int _previousPolicy = -1;

};

TEST_F(UsageUpload, OnlyTheIntegerCode200DeletesWhatWasSent) {
	struct Case {
		const char *name = nullptr;
		test::HttpResponse reply;
		bool ok = false;
	};
	auto html = test::HttpResponse();
	html.headers.push_back({ "Content-Type", "text/html" });
	html.body = "<html><body>Service Unavailable</body></html>";
	const auto cases = std::vector<Case>{
		{ "200", test::HttpResponse::Json(R"({"code":200,"data":null})"), true },
		{ "text 200", test::HttpResponse::Json(R"({"code":"200"})"), false },
		{ "500", test::HttpResponse::Json(R"({"code":500,"msg":"x"})"), false },
		{ "html", html, false },
		{ "http error", test::HttpResponse::Status(503), false },
	};
	auto value = QString::fromUtf8("quote \" back\\slash\nline");
	for (const auto &[name, reply, ok] : cases) {
		SCOPED_TRACE(name);
		backEnd.setUsageReply(reply);
		auto ids = std::vector<int>();
		auto event = Event(value);
		event.number = 3;
		const auto events = QList<EventTrackingData>{ event, Event("x") };
		auto result = std::optional<std::pair<bool, std::vector<int>>>();
		upload.requestEventTrackingData(events, { 7, 9 }, [&](
				bool ok,
				std::vector<int> sent) {
			result.emplace(ok, sent);
		}, true);
		ASSERT_TRUE(test::WaitUntil([&] { return result.has_value(); }));
		EXPECT_EQ(result->first, ok);
		const auto expected = ok ? std::vector<int>{ 7, 9 } : std::vector<int>();
		EXPECT_EQ(result->second, expected);
		// The fake decrypts what came: the written form exactly.
		ASSERT_FALSE(backEnd.usageEvents().empty());
		EXPECT_EQ(
			backEnd.usageEvents().back(),
			Network::EventTracking::EventsJson(events));
		const auto json = parse(backEnd.usageEvents().back());
		ASSERT_TRUE(json.is_array());
		EXPECT_EQ(json[0]["value"], value.toStdString());
		EXPECT_EQ(json[0]["number"], 3);
		EXPECT_FALSE(json[0].contains("eventTypeName"));
	}
	const auto requests = backEnd.server().requests();
	ASSERT_FALSE(requests.empty());
	EXPECT_EQ(requests[0].header("content-type"), "application/json");
	EXPECT_FALSE(requests[0].hasHeader("authorization"));

	// No back end at all.
	auto closed = std::make_unique<test::LoopbackHttpServer>();
	const auto dead = closed->url("/api");
	closed = nullptr;
	const auto deadBase = test::ScopedEnvironment("KORVID_CONNECT_BASE_URL", dead);
	auto result = std::optional<bool>();
	upload.requestEventTrackingData({ Event("x") }, { 1 }, [&](
			bool ok,
			std::vector<int> sent) {
		EXPECT_TRUE(sent.empty());
		result = ok;
	}, true);
	ASSERT_TRUE(test::WaitUntil([&] { return result.has_value(); }));
	EXPECT_FALSE(*result);

	// Nothing to send: no request, no answer.
	const auto before = backEnd.usageEvents().size();
	upload.requestEventTrackingData({}, {}, [](bool, std::vector<int>) {
		ADD_FAILURE();
	}, true);
	test::RunEventsFor(50);
	EXPECT_EQ(backEnd.usageEvents().size(), before);
}

TEST_F(UsageUpload, LaterRunsSendPagesOf100OldestFirst) {
	for (auto i = 0; i != 150; ++i) {
		insert(QString::number(i), today().addDays(-150 + i));
	}
	upload.eventTrackingRun(false);
	ASSERT_TRUE(test::WaitUntil([&] { return rows().size() == 50u; }));
	upload.eventTrackingRun(false);
	ASSERT_TRUE(test::WaitUntil([&] { return rows().empty(); }));
	const auto bodies = backEnd.usageEvents();
	ASSERT_EQ(bodies.size(), 2u);
	const auto first = parse(bodies[0]);
	const auto second = parse(bodies[1]);
	ASSERT_EQ(first.size(), 100u);
	ASSERT_EQ(second.size(), 50u);
	EXPECT_EQ(first[0]["value"], "0");
	EXPECT_EQ(first[99]["value"], "99");
	EXPECT_EQ(second[0]["value"], "100");
	EXPECT_EQ(first[0]["system"], "LINUX");

	// An empty queue makes no request.
	upload.eventTrackingRun(false);
	test::RunEventsFor(100);
	EXPECT_EQ(backEnd.usageEvents().size(), 2u);
}

TEST_F(UsageUpload, FirstRunSendsEveryEarlierDayButNotToday) {
	for (auto i = 0; i != 130; ++i) {
		insert("old" + QString::number(i), today().addDays(-1 - (i % 3)));
	}
	insert("today", today());
	upload.eventTrackingRun(true);
	ASSERT_TRUE(test::WaitUntil([&] { return rows().size() == 1u; }));
	EXPECT_EQ(rows()[0].cValue, "today");
	ASSERT_EQ(backEnd.usageEvents().size(), 1u);
	EXPECT_EQ(parse(backEnd.usageEvents()[0]).size(), 130u);
}

TEST_F(UsageUpload, CountRaisedInFlightIsKept) {
	auto slow = test::HttpResponse::Json(R"({"code":200})");
	slow.delay = 300;
	backEnd.setUsageReply(slow);
	tracking.addEvent("create_label", "a", "", "");
	upload.eventTrackingRun(false);
	tracking.addEvent("create_label", "a", "", "");
	tracking.addEvent("create_label", "a", "", "");
	ASSERT_EQ(rows()[0].cNumber, 3);
	ASSERT_TRUE(test::WaitUntil([&] { return rows().at(0).cNumber == 2; }));
	EXPECT_EQ(parse(backEnd.usageEvents().at(0))[0]["number"], 1);
}

TEST_F(UsageUpload, DeviceInformationUntilAccepted) {
	test::ClearLogLines();
	backEnd.setUsageReply(test::HttpResponse::Json(R"({"code":500})"));
	upload.userDeviceInfoRun();
	ASSERT_TRUE(test::WaitUntil([&] { return backEnd.deviceInfos().size() == 1u; }));
	test::RunEventsFor(100);
	EXPECT_FALSE(upload.deviceInfoSent());
	EXPECT_EQ(
		backEnd.deviceInfos()[0],
		Network::EventTracking::DeviceInfoJson(
			kDevice,
			Core::Settings::LanguageName,
			QString()));

	backEnd.setUsageReply(test::HttpResponse::Json(R"({"code":200})"));
	upload.userDeviceInfoRun();
	ASSERT_TRUE(test::WaitUntil([&] { return upload.deviceInfoSent(); }));
	upload.userDeviceInfoRun();
	test::RunEventsFor(100);
	EXPECT_EQ(backEnd.deviceInfos().size(), 2u);
	for (const auto &line : test::AllLogLines()) {
		EXPECT_FALSE(line.contains(kDevice)) << line.toStdString();
	}
}

TEST_F(UsageUpload, TimerUploadsOnlyWithStatisticsOnAndPolicyAccepted) {
	struct Case {
		int dataCollection = 0;
		int policy = 0;
		bool sends = false;
	};
	const auto cases = std::vector<Case>{
		{ 1, 0, true },
		{ 0, 0, false },
		{ 1, -1, false },
		{ 1, 1, false },
		{ 1, -2, false },
		{ 0, -1, false },
	};
	for (const auto &[collection, policy, sends] : cases) {
		SCOPED_TRACE(testing::Message() << collection << " " << policy);
		clear();
		insert("old", today().addDays(-1));
		backEnd.server().clearRequests();
		Core::App().settings().setDataCollection(collection);
		Core::App().settings().setUsagePolicyState(policy);
		auto tracking = Network::EventTracking(nullptr, {
			.printerModel = [] { return QString(); },
			.deviceId = [] { return QString(kDevice); },
		});
		auto parent = QObject();
		tracking.initEventTracking(&parent);
		tracking.initEventTracking(&parent);
		EXPECT_TRUE(tracking.running());
		if (sends) {
			// The device and the events go out side by side: either
			// may arrive last.
			ASSERT_TRUE(test::WaitUntil([&] {
				return !tracking.firstRun()
					&& rows().empty()
					&& backEnd.server().count("/api/data/v1/user") > 0;
			}));
			EXPECT_EQ(backEnd.server().count("/api/data/v1/user"), 1);
			EXPECT_EQ(backEnd.server().count("/api/data/v1/event"), 1);
		} else {
			test::RunEventsFor(300);
			EXPECT_TRUE(tracking.firstRun());
			EXPECT_EQ(backEnd.server().requests().size(), 0u);
			EXPECT_EQ(rows().size(), 1u);
		}
		tracking.stopEventTracking();
		EXPECT_FALSE(tracking.running());
		test::FlushEvents();
	}
}

} // namespace
