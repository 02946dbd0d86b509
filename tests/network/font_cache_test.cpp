#include "network/data_font.h"
#include "network/data_font_remote_cache.h"
#include "network/data_manager.h"
#include "network_test_support.h"
#include "support/fake_backend/fake_backend.h"
#include "support/loopback_http.h"
#include "util/json_util.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

using test::HttpRequest;
using test::HttpResponse;

[[nodiscard]] Data::FontRemoteCache &Cache() {
	return Data::Manager::instance()->fontRemoteCache();
}

[[nodiscard]] QByteArray Rows(int typeId, int count, int firstId = 1) {
	auto result = QByteArray("[");
	for (auto i = 0; i != count; ++i) {
		const auto id = QByteArray::number(firstId + i);
		result += (i ? "," : "") + QByteArray("{\"fontId\":") + id
			+ ",\"typeId\":" + QByteArray::number(typeId)
			+ ",\"fontName\":\"Font " + id + "\",\"resourceUrl\":\"https://cdn.korvid.example/"
			+ id + ".ttf\"}";
	}
	return result + "]";
}

[[nodiscard]] QByteArray ReadAll(const QString &path) {
	auto file = QFile(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fake back end's font catalogue behind the hub's cache, which starts
// every test without a file.
class FontCache : public ::testing::Test {
protected:
	void SetUp() override {
		QDir(Data::Font::FontFolder()).removeRecursively();
		ASSERT_TRUE(QDir().mkpath(Data::Font::FontFolder()));
		ASSERT_FALSE(Cache().isRefreshing());
	}
	void TearDown() override {
		EXPECT_TRUE(test::WaitUntil([] { return !Cache().isRefreshing(); }));
	}

	// Refreshes and waits for the end; false when it did not end.
	bool refresh() {
		Cache().refreshRemoteFontList();
		return test::WaitUntil([] { return !Cache().isRefreshing(); });
	}
	[[nodiscard]] int lists() {
		return _backEnd.server().count("/api/font/listFont");
	}
	[[nodiscard]] int typeLists() {
		return _backEnd.server().count("/api/font/listFontType");
	}

	test::FakeBackEnd _backEnd;
	test::ScopedEnvironment _base{ "KORVID_CONNECT_BASE_URL", _backEnd.baseUrl() };
};

TEST_F(FontCache, TheCatalogueFileHoldsEveryCategoryWithItsFirstPage) {
	EXPECT_TRUE(Cache().loadCache().isEmpty());
	EXPECT_EQ(Cache().cacheFilePath(), Data::Font::FontFolder() + "RemoteFontFile");

	_backEnd.setFontTypes(R"([{"typeId":1,"typeName":"A"},{"typeId":2,"typeName":"B"},
		{"typeId":3,"typeName":"C"}])");
	_backEnd.setFontRows(1, Rows(1, 99), 250);
	_backEnd.setFontRows(3, Rows(3, 2, 500), 2);
	// The second category fails in each way a list can fail.
	for (const auto &failure : {
			HttpResponse::Status(404),
			HttpResponse::Json(R"({"code":500,"data":{"rows":[]}})"),
			HttpResponse::Json(R"({"code":200,"data":{"total":4}})"),
			HttpResponse::Json(R"({"code":200,"data":{"total":0,"rows":[]}})") }) {
		QFile::remove(Cache().cacheFilePath());
		_backEnd.server().route("/api/font/listFont", [=](const HttpRequest &request) {
			if (request.queryValue("typeId") == "2") {
				return failure;
			}
			const auto type = request.queryValue("typeId").toInt();
			return HttpResponse::Json("{\"code\":200,\"data\":{\"total\":"
				+ QByteArray((type == 1) ? "250" : "2") + ",\"rows\":"
				+ ((type == 1) ? Rows(1, 99) : Rows(3, 2, 500)) + "}}");
		});
		ASSERT_TRUE(refresh());
		const auto catalogue = Cache().loadCache();
		ASSERT_EQ(catalogue.size(), 3);
		const auto first = catalogue[0].toObject();
		EXPECT_EQ(first.value("fontTypeID").toInt(), 1);
		EXPECT_EQ(first.value("fontType").toString(), "A");
		const auto fonts = first.value("fontList").toArray();
		ASSERT_EQ(fonts.size(), 99);
		for (const auto &font : fonts) {
			EXPECT_EQ(font.toObject().value("totalCount").toInt(), 250);
			EXPECT_EQ(font.toObject().value("isDownloading"), QJsonValue(false));
		}
		EXPECT_EQ(fonts[0].toObject().value("fontID").toInt(), 1);
		EXPECT_FALSE(catalogue[1].toObject().contains("fontList"));
		EXPECT_EQ(catalogue[2].toObject().value("fontList").toArray().size(), 2);
	}
	for (const auto &request : _backEnd.server().requests()) {
		if (request.path == "/api/font/listFont") {
			EXPECT_EQ(request.queryValue("pageSize"), "99");
			EXPECT_EQ(request.queryValue("pageNum"), "1");
		}
	}
}

TEST_F(FontCache, NothingReceivedLeavesTheOldFileByteForByte) {
	const auto old = QByteArray("b2xkIGNhdGFsb2d1ZQ==");
	auto file = QFile(Cache().cacheFilePath());
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(old);
	file.close();

	_backEnd.setFontTypes(R"([{"typeId":1,"typeName":"A"},{"typeId":2,"typeName":"B"}])");
	_backEnd.setFontRows(1, "[]", 0);
	_backEnd.setFontRows(2, "[]", 0);
	ASSERT_TRUE(refresh());
	EXPECT_EQ(ReadAll(Cache().cacheFilePath()), old);

	// A refused, malformed or empty category list ends the refresh at once.
	for (const auto reply : {
			R"({"code":500,"data":[]})",
			R"({"code":200,"data":{"rows":[]}})",
			R"({"code":200,"data":[]})",
			"not json" }) {
		_backEnd.server().route("/api/font/listFontType", [=](const HttpRequest &) {
			return HttpResponse::Json(reply);
		});
		const auto before = lists();
		ASSERT_TRUE(refresh()) << reply;
		EXPECT_EQ(lists(), before) << reply;
		EXPECT_EQ(ReadAll(Cache().cacheFilePath()), old) << reply;
	}
	// And a refresh can start again afterwards.
	const auto before = typeLists();
	Cache().ensureCacheReady(true);
	EXPECT_TRUE(test::WaitUntil([&] { return typeLists() == before + 1; }));
}

TEST_F(FontCache, DuplicateCategoryIdsFillTheFirstOnly) {
	_backEnd.setFontTypes(R"([{"typeId":4,"typeName":"First"},{"typeId":4,"typeName":"Again"}])");
	_backEnd.setFontRows(4, Rows(4, 3), 3);
	ASSERT_TRUE(refresh());
	const auto catalogue = Cache().loadCache();
	ASSERT_EQ(catalogue.size(), 2);
	EXPECT_EQ(catalogue[0].toObject().value("fontList").toArray().size(), 3);
	EXPECT_FALSE(catalogue[1].toObject().contains("fontList"));
	EXPECT_EQ(catalogue[1].toObject().value("fontType").toString(), "Again");
}

// A category list repeated 2,000 times: the categories are cut to the
// bound, and their font lists go out a few at a time.
TEST_F(FontCache, RepeatedCategoriesAreBoundedAndAskedAFewAtATime) {
	auto types = QByteArray("[");
	for (auto i = 0; i != 2000; ++i) {
		types += (i ? "," : "") + QByteArray("{\"typeId\":")
			+ QByteArray::number(i + 1) + ",\"typeName\":\"T\"}";
	}
	_backEnd.setFontTypes(types + "]");
	// Every list stalls until the test lets it go.
	_backEnd.server().route("/api/font/listFont", [](const HttpRequest &) {
		return test::FakeBackEnd::Stall();
	});
	Cache().refreshRemoteFontList();
	ASSERT_TRUE(_backEnd.server().waitForRequests(
		1 + Data::FontRemoteCache::kParallelRequests));
	test::RunEventsFor(300);
	EXPECT_EQ(lists(), Data::FontRemoteCache::kParallelRequests);
	EXPECT_EQ(_backEnd.server().openConnections(), Data::FontRemoteCache::kParallelRequests);

	_backEnd.server().route("/api/font/listFont", [](const HttpRequest &request) {
		const auto type = request.queryValue("typeId").toInt();
		return HttpResponse::Json("{\"code\":200,\"data\":{\"total\":1,\"rows\":"
			+ Rows(type, 1, type * 1000) + "}}");
	});
	_backEnd.server().dropConnections();
	ASSERT_TRUE(test::WaitUntil([] { return !Cache().isRefreshing(); }));
	// Qt may send a dropped request once more on a new connection.
	EXPECT_GE(lists(), Data::Font::kMaxFontTypes);
	EXPECT_LE(lists(),
		Data::Font::kMaxFontTypes + Data::FontRemoteCache::kParallelRequests);
	const auto catalogue = Cache().loadCache();
	ASSERT_EQ(catalogue.size(), Data::Font::kMaxFontTypes);
	// At most the stalled four failed; the others hold their one font.
	auto without = 0;
	for (const auto &category : catalogue) {
		without += category.toObject().contains("fontList") ? 0 : 1;
	}
	EXPECT_LE(without, Data::FontRemoteCache::kParallelRequests);
	EXPECT_EQ(catalogue[Data::Font::kMaxFontTypes - 1].toObject()
		.value("fontList").toArray().size(), 1);
}

TEST_F(FontCache, EnsureReadyAsksOnlyWhenItMust) {
	// No file: a refresh, and none more while it runs.
	const auto before = typeLists();
	Cache().ensureCacheReady(false);
	EXPECT_TRUE(Cache().isRefreshing());
	Cache().ensureCacheReady(true);
	ASSERT_TRUE(test::WaitUntil([] { return !Cache().isRefreshing(); }));
	EXPECT_EQ(typeLists(), before + 1);
	ASSERT_GT(QFileInfo(Cache().cacheFilePath()).size(), 0);
	const auto written = Cache().loadCache();
	ASSERT_EQ(written.size(), 2);
	EXPECT_EQ(written[0].toObject().value("fontList").toArray()[0].toObject()
		.value("fontName").toString(), test::FakeBackEnd::DemoFontFamily());

	// A file with content: nothing without force.
	Cache().ensureCacheReady(false);
	EXPECT_FALSE(Cache().isRefreshing());
	EXPECT_EQ(typeLists(), before + 1);

	// An empty file counts as none.
	auto file = QFile(Cache().cacheFilePath());
	ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
	file.close();
	Cache().ensureCacheReady(false);
	EXPECT_TRUE(Cache().isRefreshing());
	ASSERT_TRUE(test::WaitUntil([] { return !Cache().isRefreshing(); }));
	EXPECT_EQ(typeLists(), before + 2);
}

} // namespace
