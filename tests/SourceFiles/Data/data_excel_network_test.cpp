/*
 * Exercises the cloud file client against a scripted back end and a temporary database, so no real
 * server is contacted. A test queues replies or transfers, calls the client singleton, then checks
 * the requests that were recorded and the callbacks that came back. The singleton and the database
 * outlive a single test, so the fixture installs a new back end and clears the stored file records
 * around each one. Synchronous requests answer inside the call, while asynchronous ones need the
 * event loop to run before their results can be checked.
 */
#include "Data/data_excel_network.h"

#include "Data/excel_backend.h"
#include "database/database.h"
#include "data_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <deque>
#include <variant>

namespace {

using Data::DataExcelNetwork;
using Data::ExcelBackend;
using Data::ExcelFileParams;

// A scripted back end: records each request and answers it from a queue,
// at once for synchronous requests, from the event loop otherwise.
class FakeBackend final : public ExcelBackend {
public:
	// One recorded call. GET leaves the body empty, POST leaves the query empty, and DOWNLOAD
	// fills in just the method, the URL and the sync flag.
	struct Request {
		QString method;
		QString url;
		bool sync = false;
		Headers headers;
		Query query;
		QByteArray body;
	};
	// A reply body, or a network error.
	using Reply = std::variant<QByteArray, QNetworkReply::NetworkError>;
	// Blocks, then an error or the end.
	struct Transfer {
		std::vector<QByteArray> blocks;
		std::optional<QNetworkReply::NetworkError> error;
	};

	// Grows with each call, refused ones included, until a test clears it. Tests index it from 0.
	std::vector<Request> requests;
	std::deque<Reply> replies;
	std::deque<Transfer> transfers;
	// When set, requests return false and run no callback, exactly as when the queue is empty.
	bool refuse = false;
	// The id that userId() reports. Tests change it to switch the owner of the database records,
	// and -1 stands for nobody logged in.
	int user = 7;

	bool get(
			const QString &url,
			bool sync,
			const Headers &headers,
			const Query &query,
			DataCallback data,
			ErrorCallback error) override {
		// Recorded before answer() decides, so a refused request still shows up in the list.
		requests.push_back({ "GET", url, sync, headers, query, {} });
		return answer(sync, std::move(data), std::move(error));
	}
	bool post(
			const QString &url,
			const QByteArray &body,
			bool sync,
			const Headers &headers,
			DataCallback data,
			ErrorCallback error) override {
		requests.push_back({ "POST", url, sync, headers, {}, body });
		return answer(sync, std::move(data), std::move(error));
	}
	bool download(
			const QString &url,
			bool sync,
			std::function<void()> finished,
			std::function<void(QByteArray)> block,
			std::function<void(qint64, qint64)> progress,
			ErrorCallback error,
			std::function<void(qint64)> size) override {
		requests.push_back({ "DOWNLOAD", url, sync, {}, {}, {} });
		if (refuse || transfers.empty()) {
			return false;
		}
		// Copied out first, because a reference to the front element would dangle after
		// pop_front().
		auto transfer = transfers.front();
		transfers.pop_front();
		// Captures by value, since an asynchronous run happens after download() has returned and
		// its parameters are gone.
		const auto run = [=] {
			auto total = qint64();
			for (const auto &bytes : transfer.blocks) {
				total += bytes.size();
			}
			// The size is told once, before the first block, even when it is zero. Blocks of two
			// and two bytes give size(4), progress(2, 4) and progress(4, 4).
			size(total);
			auto received = qint64();
			for (const auto &bytes : transfer.blocks) {
				block(bytes);
				received += bytes.size();
				progress(received, total);
			}
			// A transfer ends with exactly one of the two calls, and the blocks before an error
			// have been delivered by then.
			if (transfer.error) {
				error(*transfer.error);
			} else {
				finished();
			}
		};
		if (sync) {
			run();
		} else {
			// The zero timer fires on a later turn of the event loop, so the caller sees the true
			// result before any callback.
			QTimer::singleShot(0, run);
		}
		return true;
	}
	bool parseJson(
			const QByteArray &body,
			const std::function<void(const nlohmann::json &)> &callback) override {
		// The last argument turns exceptions off: bad text gives a discarded value, which fails
		// the is_object() check below.
		const auto json = nlohmann::json::parse(
			body.toStdString(),
			nullptr,
			false);
		// The object check must come first, because value() throws on anything else. A missing
		// code counts as 0 and so as a failure.
		if (!json.is_object()
			|| json.value("code", 0) != 200
			|| !json.contains("data")) {
			return false;
		}
		if (callback) {
			// The json is const, so [] must name an existing key, which contains() has made
			// certain. A null under "data" counts as present and is passed on.
			callback(json["data"]);
		}
		return true;
	}
	// The URLs just have to differ, so that a test can tell which one the client asked for.
	QString excelFileListUrl() const override {
		return "http://127.0.0.1/userExcelFile/list";
	}
	QString uploadExcelUrl() const override {
		return "http://127.0.0.1/userExcelFile/add";
	}
	QString excelDeleteFileUrl() const override {
		return "http://127.0.0.1/userExcelFile/delete";
	}
	int userId() const override {
		return user;
	}

private:
	// Shared by get() and post(). The result says whether the request was accepted, not how it
	// ended: a queued network error still returns true and arrives through the error callback.
	bool answer(bool sync, DataCallback data, ErrorCallback error) {
		if (refuse || replies.empty()) {
			return false;
		}
		auto reply = replies.front();
		replies.pop_front();
		// The reply is held by value, as the queue entry is already gone when the timer runs this.
		const auto run = [=] {
			if (const auto body = std::get_if<QByteArray>(&reply)) {
				data(*body);
			} else {
				error(std::get<QNetworkReply::NetworkError>(reply));
			}
		};
		if (sync) {
			run();
		} else {
			QTimer::singleShot(0, run);
		}
		return true;
	}
};

// Builds the reply that parseJson() unpacks. The data is pasted in as raw JSON, so "null" becomes
// a null and not a string. It is filled in last, so a percent sign inside it is not taken for a
// placeholder.
QByteArray Envelope(const char *data, int code = 200) {
	return QString(R"({"code": %1, "msg": "", "data": %2})").arg(code).arg(data).toUtf8();
}

class CloudFilesTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		// The local database of this test program, made on first use.
		static auto folder = QTemporaryDir();
		// The folder is static so that its directory is not removed when this function returns.
		// The provider keeps a copy of the path, not of the folder object.
		Database::SetSettingsProvider([path = folder.path()] {
			return Database::Settings{ .workingDir = path };
		});
	}
	void SetUp() override {
		ASSERT_TRUE(_dir.isValid());
		_backend = std::make_shared<FakeBackend>();
		Data::SetExcelBackend(_backend);
		// Without an id this removes the rows of all users, so rows left under another user id
		// cannot leak into the next test.
		network().deleteFileParamsFromDatabase();
	}
	void TearDown() override {
		network().deleteFileParamsFromDatabase();
		// Drops the global reference to the fake, so nothing after this test can reach its queues.
		Data::SetExcelBackend(nullptr);
	}

	static DataExcelNetwork &network() {
		return *DataExcelNetwork::instance();
	}

	// A folder per test for downloaded files, apart from the shared database folder.
	QTemporaryDir _dir;
	std::shared_ptr<FakeBackend> _backend;
};

TEST_F(CloudFilesTest, ListsFilesFromTheEnvelope) {
	EXPECT_EQ(network().pageSize, 20);
	auto calls = 0;
	auto ok = false;
	auto files = QList<ExcelFileParams*>();
	const auto callback = [&](bool success, QList<ExcelFileParams*> list) {
		++calls;
		ok = success;
		// The receiver owns the listed objects, so the previous ones are deleted before the new
		// list takes their place.
		qDeleteAll(files);
		files = list;
	};
	// One reply is taken per request, in this order: two rows, an empty list, no rows, a failed
	// code and a timeout.
	_backend->replies = {
		Envelope(R"({"total": 2, "rows": [
			{"fileId": 12, "fileName": "a1.xlsx", "fileOriginalName": "a.xlsx",
			 "fileUrl": "https://host/business/app/excel/a.xlsx", "createTime": "2024-01-02"},
			{"fileId": "13", "fileName": 5}]})"),
		Envelope(R"({"rows": []})"),
		Envelope(R"({"total": 0})"),
		Envelope(R"({"rows": []})", 500),
		QNetworkReply::TimeoutError,
	};
	EXPECT_TRUE(network().requestExcelFileList("token-1", callback, 1, 20, "", true));
	ASSERT_EQ(calls, 1);
	EXPECT_TRUE(ok);
	ASSERT_EQ(files.size(), 2);
	EXPECT_EQ(files[0]->fileId, 12);
	EXPECT_EQ(files[0]->fileName, "a1.xlsx");
	EXPECT_EQ(files[0]->fileOriginalName, "a.xlsx");
	EXPECT_EQ(files[0]->fileUrl, "https://host/business/app/excel/a.xlsx");
	EXPECT_EQ(files[0]->createTime, "2024-01-02");
	// Values of the wrong type fall back to defaults: the text "13" reads as 0 and the number 5 as
	// an empty name. The row itself is kept.
	EXPECT_EQ(files[1]->fileId, 0);
	EXPECT_EQ(files[1]->fileName, "");

	// This reference holds only until the next request, since push_back() may move the elements.
	const auto &request = _backend->requests[0];
	EXPECT_EQ(request.method, "GET");
	EXPECT_EQ(request.url, _backend->excelFileListUrl());
	EXPECT_TRUE(request.sync);
	// The token is sent exactly as given, with no scheme put before it.
	EXPECT_EQ(request.headers, (ExcelBackend::Headers{
		{ "Authorization", "token-1" },
		{ "Content-Type", "application/json" },
	}));
	// The page numbers travel as text, and an empty name filter is still sent.
	EXPECT_EQ(request.query, (ExcelBackend::Query{
		{ "pageNum", "1" }, { "pageSize", "20" }, { "fileName", "" } }));

	// An empty list; then no "rows" and a failed envelope call nothing.
	EXPECT_TRUE(network().requestExcelFileList("t", callback, 1, 20, "", true));
	EXPECT_EQ(calls, 2);
	EXPECT_TRUE(ok);
	EXPECT_TRUE(files.isEmpty());
	// The true result just says that the request was accepted, so the call count is what shows
	// that no callback ran.
	EXPECT_TRUE(network().requestExcelFileList("t", callback, 1, 20, "", true));
	EXPECT_TRUE(network().requestExcelFileList("t", callback, 1, 20, "", true));
	EXPECT_EQ(calls, 2);

	// A network error reports failure, later on the event loop when asked.
	EXPECT_TRUE(network().requestExcelFileList("t", callback, 2, 5, "x", false));
	// The count has not moved yet, which shows that the callback did not run inside the call.
	EXPECT_EQ(calls, 2);
	EXPECT_TRUE(test::data::WaitFor([&] { return calls == 3; }));
	EXPECT_FALSE(ok);
	EXPECT_TRUE(files.isEmpty());
}

TEST_F(CloudFilesTest, NothingIsSentWithoutATokenOrABackEnd) {
	auto calls = 0;
	// Replies are waiting, so a request sent by mistake would reach a callback and raise the
	// count.
	_backend->replies = { Envelope("{}"), Envelope("{}"), Envelope("{}") };
	EXPECT_FALSE(network().requestExcelFileList("", [&](bool, QList<ExcelFileParams*>) { ++calls; }, 1, 20, "", true));
	EXPECT_FALSE(network().requestUploadFile("", [&](bool, ExcelFileParams*) { ++calls; }, "a", "b", "0", true));
	EXPECT_FALSE(network().requestDeleteFileList("", [&](bool) { ++calls; }, { 1 }, true));
	EXPECT_TRUE(_backend->requests.empty());
	// With a token the request gets as far as the back end, whose refusal comes back as false
	// without a callback.
	_backend->refuse = true;
	EXPECT_FALSE(network().requestDeleteFileList("t", [&](bool) { ++calls; }, { 1 }, true));
	// No back end is set from here on, and that includes the cleanup in TearDown().
	Data::SetExcelBackend(nullptr);
	EXPECT_FALSE(network().requestDeleteFileList("t", [&](bool) { ++calls; }, { 1 }, true));
	// Null callbacks are accepted here, as the call ends before one would be needed.
	EXPECT_FALSE(network().requestDownloadFile("u", _dir.filePath("f"), nullptr, nullptr, nullptr, true));
	EXPECT_EQ(calls, 0);
}

TEST_F(CloudFilesTest, UploadsAndDeletionsSendTheirBodies) {
	auto uploaded = std::vector<std::pair<bool, ExcelFileParams*>>();
	const auto upload = [&](bool ok, ExcelFileParams *params) {
		uploaded.emplace_back(ok, params);
	};
	// Four replies for four uploads. The first succeeds, and of the other three just one reaches
	// the callback.
	_backend->replies = {
		Envelope(R"({"fileId": 4, "fileOriginalName": "b.xlsx", "fileUrl": "u"})"),
		Envelope("{}"),
		Envelope("[1]"),
		QNetworkReply::ConnectionRefusedError,
	};
	EXPECT_TRUE(network().requestUploadFile("t", upload, "b.xlsx", "https://x/b.xlsx", "1", true));
	EXPECT_EQ(_backend->requests[0].url, _backend->uploadExcelUrl());
	// Compared as parsed JSON, so neither the key order nor the spacing of the body matters.
	EXPECT_EQ(nlohmann::json::parse(_backend->requests[0].body.toStdString()),
		(nlohmann::json{
			{ "fileOriginalName", "b.xlsx" },
			{ "fileUrl", "https://x/b.xlsx" },
			{ "replaceFlag", "1" },
		}));
	for (auto i = 0; i != 3; ++i) {
		EXPECT_TRUE(network().requestUploadFile("t", upload, "b.xlsx", "u", "0", true));
	}
	// ASSERT stops the test here, because the lines below index both entries.
	ASSERT_EQ(uploaded.size(), 2u);
	EXPECT_TRUE(uploaded[0].first);
	ASSERT_NE(uploaded[0].second, nullptr);
	EXPECT_EQ(uploaded[0].second->fileId, 4);
	EXPECT_EQ(uploaded[0].second->fileOriginalName, "b.xlsx");
	// The callback hands over ownership of the parameters on success. A failure passes a null
	// pointer, so there is nothing to delete.
	delete uploaded[0].second;
	EXPECT_FALSE(uploaded[1].first);
	EXPECT_EQ(uploaded[1].second, nullptr);

	auto results = std::vector<bool>();
	const auto deleted = [&](bool ok) { results.push_back(ok); };
	// Cleared so that index 0 means the first deletion and not the first upload.
	_backend->requests.clear();
	_backend->replies = {
		Envelope("null"),
		Envelope("{}", 20101),
		QNetworkReply::HostNotFoundError,
	};
	EXPECT_TRUE(network().requestDeleteFileList("t", deleted, { 3, 8 }, true));
	EXPECT_TRUE(network().requestDeleteFileList("t", deleted, {}, true));
	EXPECT_TRUE(network().requestDeleteFileList("t", deleted, { 1 }, true));
	// A deletion needs no data, so null under code 200 is a success. Unlike a list request, a
	// failed envelope is reported here, as false.
	EXPECT_EQ(results, (std::vector<bool>{ true, false, false }));
	EXPECT_EQ(_backend->requests[0].url, _backend->excelDeleteFileUrl());
	// The body is compact, with the ids as numbers in the order given. An empty list is still
	// sent, as an empty array.
	EXPECT_EQ(_backend->requests[0].body, R"({"idList":[3,8]})");
	EXPECT_EQ(_backend->requests[1].body, R"({"idList":[]})");
}

TEST_F(CloudFilesTest, DownloadsReportTheirEndOnce) {
	using Transfer = FakeBackend::Transfer;
	// One download and what must come of it. The transfer is what the fake plays back; done and
	// content are the expectations.
	struct Case {
		const char *name;
		QString url;
		QString file;
		Transfer transfer;
		bool sync = true;
		// The done calls: (ok, path, key).
		std::vector<std::tuple<bool, QString, QString>> done;
		// With no value, the file must not exist afterwards.
		std::optional<QByteArray> content;
	};
	const auto folder = _dir.path();
	// The key is the part of the URL from "business/app/excel/" on, or the whole URL when that is
	// not in it. Failures pass an empty path and an empty key.
	const auto cases = std::vector<Case>{
		{
			"blocks, then the end",
			"https://oss/business/app/excel/a.xlsx",
			folder + "/a.xlsx",
			{ { "PK", "\x03\x04" }, std::nullopt },
			true,
			{ { true, folder + "/a.xlsx", "business/app/excel/a.xlsx" } },
			QByteArray("PK\x03\x04"),
		},
		{
			"a URL without the prefix, asynchronous",
			"https://elsewhere/a.xlsx",
			folder + "/b.xlsx",
			{ { "data" }, std::nullopt },
			false,
			{ { true, folder + "/b.xlsx", "https://elsewhere/a.xlsx" } },
			QByteArray("data"),
		},
		{
			"a folder that does not exist",
			"https://oss/business/app/excel/c.xlsx",
			folder + "/missing/c.xlsx",
			{ { "1", "2", "3" }, std::nullopt },
			true,
			{ { false, "", "" } },
			std::nullopt,
		},
		{
			"no data at all",
			"https://oss/business/app/excel/d.xlsx",
			folder + "/d.xlsx",
			{ {}, std::nullopt },
			true,
			{ { false, "", "" } },
			std::nullopt,
		},
		{
			"a network error after a block leaves no partial file",
			"https://oss/business/app/excel/e.xlsx",
			folder + "/e.xlsx",
			{ { "part" }, QNetworkReply::RemoteHostClosedError },
			true,
			{ { false, "", "" } },
			std::nullopt,
		},
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		_backend->transfers = { entry.transfer };
		auto done = std::vector<std::tuple<bool, QString, QString>>();
		auto sizes = std::vector<long long>();
		auto progress = std::vector<long long>();
		// True even for the cases that fail, because the back end accepted the transfer and the
		// failure arrives through the done callback.
		EXPECT_TRUE(network().requestDownloadFile(
			entry.url,
			entry.file,
			[&](bool ok, const QString &path, const QString &key) {
				done.emplace_back(ok, path, key);
			},
			[&](long long received, long long) { progress.push_back(received); },
			[&](long long total) { sizes.push_back(total); },
			entry.sync));
		if (entry.sync) {
			EXPECT_EQ(done, entry.done);
		} else {
			// An asynchronous transfer must not report inside the call.
			EXPECT_TRUE(done.empty());
			EXPECT_TRUE(test::data::WaitFor([&] { return !done.empty(); }));
		}
		// Runs the event loop once more, so that a second done call would show up in the
		// comparison below.
		test::data::RunEventsFor(entry.sync ? 0 : 350);
		EXPECT_EQ(done, entry.done);
		EXPECT_EQ(sizes.size(), 1u);
		// Progress comes once per block, even when nothing can be written: the missing folder
		// still gives three calls for "1", "2" and "3".
		EXPECT_EQ(progress.size(), entry.transfer.blocks.size());
		if (entry.content) {
			auto file = QFile(entry.file);
			ASSERT_TRUE(file.open(QIODevice::ReadOnly));
			EXPECT_EQ(file.readAll(), *entry.content);
		} else {
			EXPECT_FALSE(QFile::exists(entry.file));
		}
	}
}

// A copy already at the name stays as it was until a download is whole,
// and nothing of a failed one is left beside it.
TEST_F(CloudFilesTest, ADownloadReplacesACopyOnlyWhenWhole) {
	const auto path = _dir.filePath("copy.xlsx");
	const auto write = [&](const QByteArray &bytes) {
		auto file = QFile(path);
		// ASSERT returns from this lambda alone, and needs it to return nothing.
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(bytes);
	};
	const auto read = [&] {
		auto file = QFile(path);
		// A missing file reads as empty, which differs from both texts the test expects.
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
	};
	const auto download = [&](FakeBackend::Transfer transfer) {
		_backend->transfers = { std::move(transfer) };
		// Stays without a value if the callback does not run, and that equals neither true nor
		// false in the checks below.
		auto result = std::optional<bool>();
		EXPECT_TRUE(network().requestDownloadFile(
			"https://oss/business/app/excel/copy.xlsx",
			path,
			[&](bool ok, const QString &, const QString &) {
				// The file is in place before the report.
				EXPECT_EQ(read(), ok ? QByteArray("new copy") : QByteArray("old"));
				result = ok;
			},
			nullptr,
			nullptr,
			true));
		return result;
	};
	write("old");
	// Four bytes arrive before the connection breaks, and the old copy must survive them.
	EXPECT_EQ(
		download({ { "new " }, QNetworkReply::RemoteHostClosedError }),
		false);
	EXPECT_EQ(read(), "old");
	EXPECT_EQ(QDir(_dir.path()).entryList(QDir::Files), QStringList{ "copy.xlsx" });

	EXPECT_EQ(download({ { "new ", "copy" }, std::nullopt }), true);
	EXPECT_EQ(read(), "new copy");
	EXPECT_EQ(QDir(_dir.path()).entryList(QDir::Files), QStringList{ "copy.xlsx" });
}

TEST_F(CloudFilesTest, RecordsAreKeptPerUser) {
	auto params = ExcelFileParams{
		.fileId = 5,
		.fileOriginalName = "orders.xlsx",
		.fileUrl = "https://oss/business/app/excel/o.xlsx",
		.ossPath = "business/app/excel/o.xlsx",
		.localFileName = "orders-1.xlsx",
		.localPath = "/copies/0123.xlsx",
	};
	_backend->user = 7;
	network().addFileParamsToDatabase(&params);
	// Storing the same id again for the same user replaces the row. Only the new local path finds
	// it afterwards.
	params.localPath = "/copies/4567.xlsx";
	network().addFileParamsToDatabase(&params);
	const auto found = network().getFileParamsFromDatabase(5);
	ASSERT_TRUE(found.has_value());
	// The record uses other field names: the original name comes back as rFileName, the local name
	// as lFileName and the local path as lFileUrl.
	EXPECT_EQ(found->rFileName, "orders.xlsx");
	EXPECT_EQ(found->rFileUrl, "https://oss/business/app/excel/o.xlsx");
	EXPECT_EQ(found->rOssPath, "business/app/excel/o.xlsx");
	EXPECT_EQ(found->lFileName, "orders-1.xlsx");
	EXPECT_EQ(found->lFileUrl, "/copies/4567.xlsx");
	EXPECT_EQ(found->userId, 7);
	// The test sets no time, so a positive value must have been filled in on storing.
	EXPECT_GT(found->dt, 0);
	EXPECT_FALSE(network().getFileParamsFromDatabase(QString("/copies/0123.xlsx")));
	EXPECT_TRUE(network().getFileParamsFromDatabase(QString("/copies/4567.xlsx")));

	// Another user and nobody logged in keep rows of their own.
	_backend->user = 8;
	EXPECT_FALSE(network().getFileParamsFromDatabase(5));
	// The same id 5 now has two rows, one for user 7 and one for user 8.
	network().addFileParamsToDatabase(&params);
	_backend->user = -1;
	EXPECT_FALSE(network().getFileParamsFromDatabase(5));
	params.fileId = 6;
	network().addFileParamsToDatabase(&params);
	EXPECT_TRUE(network().getFileParamsFromDatabase(6));
	_backend->user = 7;
	EXPECT_FALSE(network().getFileParamsFromDatabase(6));

	// With an id, only the current user's row goes: user 8 still finds its own row 5.
	network().deleteFileParamsFromDatabase(5);
	EXPECT_FALSE(network().getFileParamsFromDatabase(5));
	_backend->user = 8;
	EXPECT_TRUE(network().getFileParamsFromDatabase(5));
	// Without an id the rows of all users go, so row 6 of user -1 is gone as well, although user 8
	// asked.
	network().deleteFileParamsFromDatabase();
	EXPECT_FALSE(network().getFileParamsFromDatabase(5));
	_backend->user = -1;
	EXPECT_FALSE(network().getFileParamsFromDatabase(6));
}

TEST(CloudFiles, ParamsTravelInAVariant) {
	auto params = ExcelFileParams{ .fileId = 3 };
	// The variant holds the pointer and not a copy, so params must outlive it.
	const auto variant = QVariant::fromValue(&params);
	EXPECT_EQ(variant.value<ExcelFileParams*>()->fileId, 3);
	// The key starts at the first match and runs to the end, query included. The second match
	// inside the query does not move it.
	EXPECT_EQ(Data::ObjectKeyOfUrl("https://h/x/business/app/excel/a.xlsx?x=business/app/"),
		"business/app/excel/a.xlsx?x=business/app/");
}

} // namespace
