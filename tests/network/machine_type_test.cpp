/*
 * Checks how the list of printer models is fetched, kept and searched. The lookup cases call the
 * matching function directly with their own tables. The fixture serves the list from a loopback
 * server, and a reply then passes into the in-memory tables, the database and the picture queue,
 * which is replaced by hooks that write down each call. When no usable reply comes, the models are
 * read back from the database. That database outlives each test, so it is cleared before and
 * after.
 */
#include "database/database.h"
#include "network/data_machine_type.h"
#include "network/data_manager.h"
#include "network/printer_back_end.h"
#include "network_test_support.h"
#include "support/loopback_http.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <optional>

namespace {

using test::HttpRequest;
using test::HttpResponse;
using Item = Data::MachineType::Item;

// Both maps are keyed by model id, and an expected value of -1 means that no model matches.
struct LookupCase {
	const char *name;
	std::map<int, QString> names;
	std::map<int, QString> prefixes;
	QString printer;
	int expected;
};

class LookupTest : public ::testing::TestWithParam<LookupCase> {
};

TEST_P(LookupTest, FindsTheModelOfAPrinterName) {
	const auto &param = GetParam();
	EXPECT_EQ(
		Data::FindMachineType(param.names, param.prefixes, param.printer),
		param.expected);
}

// "K57-0042" begins with both "K5" and "K57", and the longer prefix gives 2; "K59-0042" begins
// only with "K5" and gives 1. Of two equal prefixes the lower id wins, here 3 over 7. "my gamma
// beta" begins with neither "Q" nor "R", so names found inside it decide, and id 2 wins over 4
// although "gamma" stands first. The case names become test names, so they must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, LookupTest, ::testing::Values(
	LookupCase{ "LongerPrefixFirst", {}, { { 1, "K5" }, { 2, "K57" } }, "K57-0042", 2 },
	LookupCase{ "ShorterPrefixAlone", {}, { { 1, "K5" }, { 2, "K57" } }, "K59-0042", 1 },
	LookupCase{ "PrefixInAnyCase", {}, { { 1, "HK" } }, "hk25-1", 1 },
	LookupCase{ "SamePrefixLowerIdWins", {}, { { 7, "V2" }, { 3, "V2" } }, "V24", 3 },
	LookupCase{ "NameInsideThePrinterName",
		{ { 4, "Gamma" }, { 2, "Beta" } }, { { 2, "Q" }, { 4, "R" } },
		"my gamma beta", 2 },
	LookupCase{ "EmptyPrefixAndNameNeverMatch",
		{ { 1, "" } }, { { 1, "" } }, "anything", -1 },
	LookupCase{ "NoModels", {}, {}, "K57", -1 }
), [](const auto &info) { return std::string(info.param.name); });

// The printer models of the fake back end's list, and the picture queue.
class MachineTypeTest : public ::testing::Test {
protected:
	void SetUp() override {
		// Cleared before anything else, so that stored models seen in a test can only come from
		// that test's own replies.
		clearTable();
		_server.route("/api/machineType/listMachineType", [=, this](const HttpRequest &) {
			const auto lock = std::lock_guard(_mutex);
			return _reply;
		});
		// Both calls go into one list, so a test can check their order as well as their arguments:
		// an added picture is noted as "kind id address", a start as "start".
		Data::MachineType::SetPictureQueue({
			.add = [=, this](int kind, int id, const QString &url) {
				_queued.push_back(QString("%1 %2 %3").arg(kind).arg(id).arg(url));
			},
			.start = [=, this] {
				_queued.push_back("start");
			},
		});
		// Dropping the last path section leaves the picture folder, which must exist before a test
		// can create a file in it.
		QDir().mkpath(Data::MachineType::PicturePath("https://cdn.example.test/x.png").section('/', 0, -2));
	}
	void TearDown() override {
		// The hooks hold this fixture, so they are taken out before it is destroyed.
		Data::MachineType::SetPictureQueue({});
		models().setMachineTypes({});
		clearTable();
	}

	static void clearTable() {
		Database::Database::instance()->database()->deleteObjects(
			Database::kMachineTypeTable);
	}
	void reply(const HttpResponse &response) {
		const auto lock = std::lock_guard(_mutex);
		_reply = response;
	}
	void reply(const QByteArray &json) {
		reply(HttpResponse::Json(json));
	}
	static Data::MachineType &models() {
		return Data::Manager::instance()->machineType();
	}
	// Requests the list and waits for the answer; a request that gets none
	// (a refused reply) gives the reply a window to be handled in.
	std::optional<std::pair<bool, std::vector<Item>>> request(
			bool answered = true) {
		// Stays empty if the callback never ran, which tests tell apart from a callback that
		// reported failure through its first value.
		auto result = std::optional<std::pair<bool, std::vector<Item>>>();
		// The server counts requests over the whole test, so the wait below is for one more than
		// there were before this call.
		const auto before = _server.count("/api/machineType/listMachineType");
		EXPECT_TRUE(models().reqMachineTypeList([&](bool ok, const std::vector<Item> &list) {
			result.emplace(ok, list);
		}));
		EXPECT_TRUE(_server.waitForRequests(before + 1));
		if (answered) {
			EXPECT_TRUE(test::WaitUntil([&] { return result.has_value(); }));
		} else {
			test::RunEventsFor(60);
		}
		return result;
	}

	test::LoopbackHttpServer _server;
	test::ScopedEnvironment _base{ "KORVID_CONNECT_BASE_URL", _server.url("/api") };
	std::mutex _mutex;
	HttpResponse _reply;
	QStringList _queued;
};

TEST_F(MachineTypeTest, ReplyFillsTheTableTheDatabaseAndThePictureQueue) {
	// This file is made in advance, so the K57 picture counts as already present and is left out
	// of the queue.
	const auto present = Data::MachineType::PicturePath("https://cdn.example.test/img/k57.png");
	auto file = QFile(present);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write("png");
	file.close();

	// The list holds an id used twice, an empty picture address and an address with an encoded
	// path separator, each checked on its own below.
	reply(R"({"code":200,"data":[
		{"typeId":3,"typeName":"K59","serialNumberPrefix":"K59","consumableMatchStatus":1,"imageUrl":"https://cdn.example.test/img/k59.png"},
		{"typeId":2,"typeName":"K57","serialNumberPrefix":"K57","imageUrl":"https://cdn.example.test/img/k57.png"},
		{"typeId":5,"typeName":"V24","serialNumberPrefix":"V24","imageUrl":""},
		{"typeId":3,"typeName":"K59 second","serialNumberPrefix":"K59S","imageUrl":"https://cdn.example.test/img/..%2Fevil.png"}
	]})");
	const auto result = request();
	ASSERT_TRUE(result.has_value());
	EXPECT_TRUE(result->first);
	EXPECT_EQ(result->second.size(), 4u);

	// The first of equal ids wins in memory, the last one in the database.
	EXPECT_EQ(models().machineType(3), QString("K59"));
	EXPECT_EQ(models().machineType(QString("V24")), 5);
	// Looking up an id by model name is exact, including case, unlike the prefix match on a
	// printer name.
	EXPECT_EQ(models().machineType(QString("v24")), std::nullopt);
	EXPECT_EQ(Data::Manager::instance()->getMachineTypeFromPrinterName("K57-0001"), 2);
	const auto stored = Data::MachineType::StoredItems();
	// Four entries with one repeated id leave three rows.
	ASSERT_EQ(stored.size(), 3u);
	const auto second = std::find_if(stored.begin(), stored.end(), [](const Item &item) {
		return item.typeId == 3;
	});
	ASSERT_NE(second, stored.end());
	EXPECT_EQ(second->typeName, "K59 second");
	// The later entry has no match status, and the row shows 0 rather than the 1 of the entry it
	// replaced, so nothing of the earlier one is carried over.
	EXPECT_EQ(second->consumableMatchStatus, 0);

	// The existing picture is not queued again; the empty address starts the
	// worker in its place.
	EXPECT_EQ(_queued, QStringList({
		"4 -999 https://cdn.example.test/img/k59.png",
		"start",
		"4 -999 https://cdn.example.test/img/..%2Fevil.png",
		"start",
	}));
	EXPECT_TRUE(Data::MachineType::PicturePath(
		"https://cdn.example.test/img/..%2Fevil.png").endsWith(".png"));
	// The address ends in "..%2Fevil.png", yet the local path made from it must have no ".." that
	// could lead out of the picture folder.
	EXPECT_FALSE(Data::MachineType::PicturePath(
		"https://cdn.example.test/img/..%2Fevil.png").contains(".."));
	// The folder is shared by the tests of the run, so a file left here would make the picture
	// count as present for a later one.
	QFile::remove(present);
}

TEST_F(MachineTypeTest, EmptyListEmptiesTheTableAndKeepsTheDatabase) {
	reply(R"({"code":200,"data":[{"typeId":1,"typeName":"A","serialNumberPrefix":"A"}]})");
	ASSERT_TRUE(request().has_value());
	reply(R"({"code":200,"data":[]})");
	const auto result = request();
	ASSERT_TRUE(result.has_value());
	EXPECT_TRUE(result->first);
	EXPECT_TRUE(result->second.empty());
	EXPECT_TRUE(models().machineTypes().empty());
	// An empty list is a successful answer that empties the memory only; the row stored by the
	// first reply stays.
	EXPECT_EQ(Data::MachineType::StoredItems().size(), 1u);
	EXPECT_EQ(_queued.back(), "start");
}

TEST_F(MachineTypeTest, DataThatIsNoListReportsFailureAndKeepsTheTable) {
	reply(R"({"code":200,"data":[{"typeId":1,"typeName":"A","serialNumberPrefix":"A"}]})");
	ASSERT_TRUE(request().has_value());
	reply(R"({"code":200,"data":{"typeId":2}})");
	const auto result = request();
	ASSERT_TRUE(result.has_value());
	// Here the callback does run, with false, while the refused replies in the next test never
	// reach it.
	EXPECT_FALSE(result->first);
	EXPECT_EQ(models().machineTypes(), (std::map<int, QString>{ { 1, "A" } }));
}

TEST_F(MachineTypeTest, RefusedReplyOrNoNetworkFallsBackToTheStoredModels) {
	reply(R"({"code":200,"data":[{"typeId":9,"typeName":"Stored","serialNumberPrefix":"S"}]})");
	ASSERT_TRUE(request().has_value());
	// Emptied so that models seen afterwards can only have come from the database.
	models().setMachineTypes({});

	reply(R"({"code":500,"msg":"down"})");
	EXPECT_FALSE(request(false).has_value());
	EXPECT_EQ(models().machineTypes(), (std::map<int, QString>{ { 9, "Stored" } }));

	models().setMachineTypes({});
	// The same fallback is checked for a failed transfer, this time through the prefixes.
	reply(HttpResponse::Status(503));
	EXPECT_FALSE(request(false).has_value());
	EXPECT_EQ(models().serialNumberPrefixs(), (std::map<int, QString>{ { 9, "S" } }));
}

TEST_F(MachineTypeTest, FirstRunWithoutTheBackEndStaysEmpty) {
	// SetUp has cleared the database, so the fallback finds no models and the lookup gives -1.
	reply(HttpResponse::Status(503));
	EXPECT_FALSE(request(false).has_value());
	EXPECT_TRUE(models().machineTypes().empty());
	EXPECT_EQ(Data::Manager::instance()->getMachineTypeFromPrinterName("K57"), -1);
}

} // namespace

namespace {

TEST_F(MachineTypeTest, PrinterManagerSeesTheStoredModelsAndFirmware) {
	reply(R"({"code":200,"data":[{"typeId":2,"typeName":"K57","serialNumberPrefix":"K57","imageUrl":"https://cdn.example.test/k57.png"}]})");
	ASSERT_TRUE(request().has_value());
	// Only the overrides have stub bodies; the model list, the lookup, the image path and the
	// firmware request used below are inherited and are what is tested.
	struct Services final : Net::PrinterBackEnd {
		QString lastBluetoothPrinter() const override { return QString(); }
		QString lastBluetoothAddress() const override { return QString(); }
		void setLastPrinterModel(const QString &) override {}
		void setLastBluetoothPrinter(const QString &) override {}
		void setLastBluetoothAddress(const QString &) override {}
		void saveSettings() override {}
		void labelChanged(const QString &) override {}
		void resetLabelRecord() override {}
	};
	auto services = Services();
	const auto rows = services.machineTypes();
	ASSERT_EQ(rows.size(), 1u);
	EXPECT_EQ(rows[0].serialPrefix, "K57");
	EXPECT_EQ(rows[0].imageUrl, "https://cdn.example.test/k57.png");
	EXPECT_EQ(services.machineTypeFromPrinterName("K57-123"), 2);
	EXPECT_TRUE(services.printerImagePath().endsWith("Korvid/File/Printer/"));

	_server.route("/api/version/firmware", [](const HttpRequest &request) {
		// The machine type from the query is written back as a bare JSON number, so reading 2 from
		// the answer shows that the parameter reached the server.
		return HttpResponse::Json(
			"{\"code\":200,\"data\":{\"firmwareVersionNum\":\"2.0\",\"resourceUrl\":\"https://cdn.example.test/f.bin\",\"machineType\":"
			+ request.queryValue("machineType").toUtf8() + "}}");
	});
	auto data = std::optional<QJsonValue>();
	services.requestFirmware({ { "machineType", "2" }, { "sn", "K57-123" } }, [&](const QJsonValue &value) {
		data = value;
	});
	ASSERT_TRUE(test::WaitUntil([&] { return data.has_value(); }));
	EXPECT_EQ(data->toObject().value("firmwareVersionNum").toString(), "2.0");
	EXPECT_EQ(data->toObject().value("machineType").toInt(), 2);
	const auto asked = _server.requests().back();
	EXPECT_EQ(asked.queryValue("sn"), "K57-123");
	EXPECT_EQ(asked.header("content-type"), "application/x-www-form-urlencoded");
}

} // namespace
