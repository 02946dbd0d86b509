/*
 * Tests the sticker catalogue client against a local HTTP server, a fake back end and a cache file
 * in a temporary working folder. Control fetches the index or reads the cache, keeps the
 * categories in memory and announces them through its streams; stickers find their picture in the
 * sticker folder by file name and draw it. Replies arrive later than the calls, so the tests wait
 * for the download flag, a back-end counter or an event before they look at results. The fixture
 * installs several globals, which makes its set-up and tear-down order matter.
 */
#include "panels/sticker_control.h"

#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "lang/lang_instance.h"
#include "sticker_fixture.h"
#include "support/loopback_http.h"
#include "ui/style/style_core_scale.h"
#include "support/memory_passcodes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace {

using namespace RightBar::Sticker;
using Language = Core::Settings::Language;

using test::MemoryPasscodes;

// A catalogue of categories 1..count, each with its own stickers;
// sticker ids are the category id times 1000 plus their place.
[[nodiscard]] nlohmann::json Catalogue(int count, int stickers) {
	auto result = nlohmann::json::array();
	for (auto i = 1; i <= count; ++i) {
		auto list = nlohmann::json::array();
		for (auto j = 1; j <= stickers; ++j) {
			// A sticker names its category as a string while the category itself uses a number.
			// The extra key is one the client does not read; it matters for the later comparison
			// with the cache.
			list.push_back({
				{ "stickerId", i * 1000 + j },
				{ "typeId", std::to_string(i) },
				{ "stickerName", "Sticker " + std::to_string(j) },
				{ "imageUrl", "https://cdn.example/s/" + std::to_string(j) + ".svg" },
				{ "extra", true },
			});
		}
		result.push_back({
			{ "typeId", i },
			{ "typeName", "Type " + std::to_string(i) },
			{ "typeIcon", "https://cdn.example/icon" + std::to_string(i) + ".png" },
			{ "stickerOpenDTOList", list },
		});
	}
	return result;
}

[[nodiscard]] QByteArray Bytes(const nlohmann::json &value) {
	return QByteArray::fromStdString(value.dump());
}

// Headers that announce a body which never comes.
[[nodiscard]] test::HttpResponse Stalled() {
	// The client sees 100 bytes announced and an open connection, so it takes a timeout or a drop
	// to end the reply.
	auto result = test::HttpResponse();
	result.contentLength = 100;
	result.keepOpen = true;
	return result;
}

class StickerClientTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_dir.isValid());
		gWorkingDir = _dir.path() + '/';
		// Sticker pictures live under the working folder, the current one.
		_previousFolder = QDir::currentPath();
		QDir::setCurrent(_dir.path());
		settings = std::make_unique<Core::Settings>();
		settings->setLanguage(Language::English);
		_storage = std::make_unique<Storage::Storage>(
			*settings,
			std::make_unique<MemoryPasscodes>());
		_lang = std::make_unique<Lang::Instance>();
		Lang::SetInstance(_lang.get());
		backend = std::make_shared<test::FakeStickerBackend>(server.origin());
		SetBackend(backend);
		ASSERT_TRUE(QDir().mkpath(Control::StickerFolder()));
	}
	void TearDown() override {
		// Globals are cleared before the objects behind them go away, and storage goes before the
		// settings it was built from. The current folder is moved back ahead of _dir removing
		// itself when the fixture is destroyed.
		SetBackend(nullptr);
		Control::SetTransferTimeout(Control::kTransferTimeout);
		Lang::SetInstance(nullptr);
		_lang = nullptr;
		_storage = nullptr;
		settings = nullptr;
		QDir::setCurrent(_previousFolder);
		gWorkingDir = QString();
	}

	// Answers the path with the envelope of the data.
	void envelope(const QString &path, const QByteArray &data, int code = 200) {
		// The handler outlives this call, so it takes copies of data and code. Routing the same
		// path again replaces the answer, which tests use to change a reply midway.
		server.route(path, [=](const test::HttpRequest &) {
			return test::Envelope(data, code);
		});
	}

	void writeCache(const QString &text) {
		Storage::instance().writeStickers(Control::CacheFilePath(), text);
	}
	[[nodiscard]] nlohmann::json readCache() const {
		const auto text = Storage::instance().readStickers(
			Control::CacheFilePath());
		// Parsing with exceptions off turns broken text into a discarded value, which makes a
		// comparison fail instead of throwing out of the test.
		return nlohmann::json::parse(text.toStdString(), nullptr, false);
	}
	// Waits until a download that was started has ended.
	void settle(const Control &control) {
		ASSERT_TRUE(test::WaitFor([&] { return !control.downloading(); }));
	}
	[[nodiscard]] QString folderFile(const QString &name) const {
		return Control::StickerFolder() + '/' + name;
	}

	test::LoopbackHttpServer server;
	std::unique_ptr<Core::Settings> settings;
	std::shared_ptr<test::FakeStickerBackend> backend;

private:
	QTemporaryDir _dir;
	QString _previousFolder;
	std::unique_ptr<Storage::Storage> _storage;
	std::unique_ptr<Lang::Instance> _lang;

};

TEST_F(StickerClientTest, CatalogueOfThreeCategories) {
	const auto catalogue = Catalogue(3, 2);
	envelope("/sticker/index", Bytes(catalogue));
	auto control = Control(*settings);
	EXPECT_EQ(backend->machineTypeRequests, 1);

	auto fired = std::vector<Categories>();
	// Declared after fired, so the subscription ends before the vector it writes to is destroyed.
	auto lifetime = rpl::lifetime();
	control.stickersChanged() | rpl::start_with_next([&](Categories list) {
		fired.push_back(std::move(list));
	}, lifetime);

	control.getStickers();
	// The flag is set within the call, so waiting for it to clear cannot pass before the download
	// has begun.
	EXPECT_TRUE(control.downloading());
	settle(control);

	ASSERT_EQ(fired.size(), 1u);
	// A reference into fired: a further event could move the vector's storage, so the rest of the
	// test counts on the size staying 1.
	const auto &list = fired.front();
	ASSERT_EQ(list.size(), 3u);
	EXPECT_EQ(list[0]->typeId(), 1);
	EXPECT_EQ(list[0]->typeName(), "Type 1");
	EXPECT_EQ(list[0]->typeIcon(), "https://cdn.example/icon1.png");
	EXPECT_EQ(list[0]->second(), QString());
	ASSERT_EQ(list[0]->stickers().size(), 2u);
	EXPECT_EQ(list[0]->stickers()[1]->stickerId(), 1002);
	EXPECT_EQ(list[0]->stickers()[1]->typeIds(), "1");
	// The first category comes filled; the others stay empty until loadStickersWithData() is
	// called for them.
	EXPECT_TRUE(list[1]->stickers().empty());
	EXPECT_TRUE(list[2]->stickers().empty());
	EXPECT_TRUE(control.loaded());
	// Compares shared pointers, so the stream and the getter must hand out the very same objects.
	EXPECT_EQ(control.currentStickerDatas(), list);

	ASSERT_EQ(server.requests().size(), 1u);
	const auto request = server.requests().front();
	EXPECT_EQ(request.query.queryItemValue("languageType"), "3");
	EXPECT_EQ(request.header("connection"), "close");
	EXPECT_EQ(
		request.header("content-type"),
		"application/x-www-form-urlencoded");
	// The cache holds the array with the keys that are not read.
	EXPECT_EQ(readCache(), catalogue);

	// Filling a category from the catalogue in memory, twice.
	control.loadStickersWithData(list[2].get());
	control.loadStickersWithData(list[2].get());
	ASSERT_EQ(list[2]->stickers().size(), 2u);
	EXPECT_EQ(list[2]->stickers()[0]->stickerId(), 3001);
	auto unknown = StickerData(99, QString(), QString(), "None");
	control.loadStickersWithData(&unknown);
	EXPECT_TRUE(unknown.stickers().empty());

	// Category 2 was never filled, so the lookup must go through the catalogue in memory rather
	// than the filled lists. An id found in no category gives an empty name.
	EXPECT_EQ(control.getStickerTypeName(2002), "Type 2");
	EXPECT_EQ(control.getStickerTypeName(5), QString());

	// A later reply without a non-empty array changes nothing.
	for (const auto data : { "[]", "{}", "\"x\"" }) {
		envelope("/sticker/index", data);
		control.getStickers();
		settle(control);
	}
	EXPECT_EQ(fired.size(), 1u);
	EXPECT_EQ(control.currentStickerDatas(), list);
	EXPECT_TRUE(control.loaded());
	EXPECT_EQ(readCache(), catalogue);
}

TEST_F(StickerClientTest, InvalidCachesAreDeletedAndFetchedAgain) {
	envelope("/sticker/index", Bytes(Catalogue(3, 1)));
	const auto valid = Catalogue(1, 1).front();
	// Puts a good element before a spoiled one, so one bad entry must discard the whole cache. A
	// nullptr value becomes JSON null.
	auto withKey = [&](const char *key, nlohmann::json value) {
		auto element = valid;
		element[key] = std::move(value);
		return nlohmann::json::array({ valid, element });
	};
	struct Case {
		const char *name;
		std::optional<QString> cache;
	};
	const Case cases[] = {
		{ "missing", std::nullopt },
		{ "not JSON", "[{\"typeId\":1," },
		{ "an object", "{\"typeId\":1}" },
		{ "empty", "[]" },
		{ "an element not an object", "[1]" },
		{ "typeId 0", Bytes(withKey("typeId", 0)) },
		{ "no typeId", Bytes(withKey("typeId", nullptr)) },
		{ "empty typeName", Bytes(withKey("typeName", "")) },
		{ "list not an array", Bytes(withKey("stickerOpenDTOList", "[]")) },
	};
	auto expected = 0;
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		QFile::remove(Control::CacheFilePath());
		if (entry.cache) {
			writeCache(*entry.cache);
		}
		auto control = Control(*settings);
		control.loadLocalJsonSticker(false);
		// The bad file goes within the call. The check stands before settle() because the reply
		// writes a new cache.
		EXPECT_FALSE(QFile::exists(Control::CacheFilePath()));
		settle(control);
		EXPECT_EQ(server.count("/sticker/index"), ++expected);
		EXPECT_TRUE(control.loaded());
		EXPECT_EQ(control.currentStickerDatas().size(), 3u);
		EXPECT_TRUE(QFile::exists(Control::CacheFilePath()));
	}

	// A good cache is read without asking the back end.
	writeCache(Bytes(Catalogue(2, 2)));
	auto control = Control(*settings);
	auto fired = 0;
	auto lifetime = rpl::lifetime();
	control.stickersChanged() | rpl::start_with_next([&](const Categories &) {
		++fired;
	}, lifetime);
	control.loadLocalJsonSticker(false);
	EXPECT_EQ(fired, 1);
	EXPECT_TRUE(control.loaded());
	EXPECT_FALSE(control.downloading());
	EXPECT_EQ(control.currentStickerDatas().size(), 2u);
	EXPECT_EQ(server.count("/sticker/index"), expected);

	// Loaded with categories: not read again unless forced.
	writeCache(Bytes(Catalogue(4, 1)));
	// The file now holds four categories, yet two stay in memory and nothing is announced; the
	// forced read then brings the four and the second event.
	control.loadLocalJsonSticker(false);
	EXPECT_EQ(control.currentStickerDatas().size(), 2u);
	control.loadLocalJsonSticker(true);
	EXPECT_EQ(control.currentStickerDatas().size(), 4u);
	EXPECT_EQ(fired, 2);
}

TEST_F(StickerClientTest, CacheIsNotReadWhileDownloadingUnlessForced) {
	server.route("/sticker/index", [](const test::HttpRequest &) {
		return Stalled();
	});
	writeCache(Bytes(Catalogue(2, 1)));
	auto control = Control(*settings);
	control.getStickers();
	ASSERT_TRUE(control.downloading());
	// Waits for the request to arrive, so that the count of 1 below shows that no second one went
	// out.
	ASSERT_TRUE(test::WaitFor([&] { return server.count("/sticker/index") == 1; }));

	control.loadLocalJsonSticker(false);
	EXPECT_TRUE(control.currentStickerDatas().empty());
	EXPECT_EQ(server.count("/sticker/index"), 1);

	// Forcing reads the two cached categories even with the reply outstanding.
	control.loadLocalJsonSticker(true);
	EXPECT_EQ(control.currentStickerDatas().size(), 2u);
	EXPECT_TRUE(control.loaded());
}

// A reply that hangs or fails ends the download, so that the next one
// goes out.
TEST_F(StickerClientTest, StalledOrFailedReplyClearsDownloading) {
	enum class Failure {
		Stalled,
		Dropped,
		ServerError,
	};
	const std::pair<const char*, Failure> cases[] = {
		{ "stalled", Failure::Stalled },
		{ "dropped", Failure::Dropped },
		{ "server error", Failure::ServerError },
	};
	for (const auto &[name, failure] : cases) {
		SCOPED_TRACE(name);
		// Shared by pointer since the route stays on the server after this pass, and atomic so
		// that the handler may read it from another thread.
		auto failing = std::make_shared<std::atomic<bool>>(true);
		// A default copy capture cannot take a structured binding before C++20, so failure is
		// captured by name.
		server.route("/sticker/index", [=, failure = failure](const test::HttpRequest &) {
			return !*failing
				? test::Envelope(Bytes(Catalogue(3, 1)))
				: (failure == Failure::ServerError)
				? test::HttpResponse::Json("oops", 500)
				: Stalled();
		});
		// Short only while the reply is meant to fail: a loaded machine
		// must not time the good reply out.
		Control::SetTransferTimeout(300);
		auto control = Control(*settings);
		control.getStickers();
		ASSERT_TRUE(control.downloading());
		if (failure == Failure::Dropped) {
			ASSERT_TRUE(test::WaitFor([&] {
				return server.openConnections() > 0;
			}));
			server.dropConnections();
		}
		settle(control);
		EXPECT_FALSE(control.loaded());
		EXPECT_TRUE(control.currentStickerDatas().empty());

		*failing = false;
		Control::SetTransferTimeout(Control::kTransferTimeout);
		const auto before = server.count("/sticker/index");
		// The failed download left no cache, so this call has to go to the server. It would do
		// nothing if the downloading flag were still set.
		control.loadLocalJsonSticker(false);
		settle(control);
		// A failed request the client gave up on may reach the server's
		// count only now, on a loaded machine: at least the new one came.
		EXPECT_GE(server.count("/sticker/index"), before + 1);
		EXPECT_TRUE(control.loaded());
		EXPECT_EQ(control.currentStickerDatas().size(), 3u);
		// A cache left here would let the next case load without a request and miss the count.
		QFile::remove(Control::CacheFilePath());
	}
}

TEST_F(StickerClientTest, ChangeMarkHoldsTheLanguage) {
	envelope("/sticker/check-update", "\"2024-05\"");
	envelope("/sticker/index", Bytes(Catalogue(1, 1)));
	auto control = Control(*settings);
	auto check = [&] {
		const auto before = backend->replies;
		control.checkIsNeedToUpdateStickers();
		// settle() alone could return before the check's reply has started a download, so the
		// reply counter is awaited first; settle() then covers the download that may follow.
		ASSERT_TRUE(test::WaitFor([&] { return backend->replies > before; }));
		settle(control);
	};

	check();
	// The stored mark is the reply's text, an underscore and the language number, 3 for English.
	EXPECT_EQ(settings->stickerVersion(), "2024-05_3");
	EXPECT_EQ(server.count("/sticker/index"), 1);
	const auto first = server.requests().front();
	EXPECT_EQ(first.path, "/sticker/check-update");
	// The check request carries no language, so its reply text stays the same after a switch to
	// French. The suffix, _4 against the stored _3, is what makes the client fetch again.
	EXPECT_TRUE(first.query.isEmpty());
	EXPECT_EQ(
		first.header("content-type"),
		"application/x-www-form-urlencoded");

	check();
	EXPECT_EQ(server.count("/sticker/index"), 1);

	settings->setLanguage(Language::French);
	check();
	EXPECT_EQ(settings->stickerVersion(), "2024-05_4");
	ASSERT_EQ(server.count("/sticker/index"), 2);
	EXPECT_EQ(
		server.requests().back().query.queryItemValue("languageType"),
		"4");

	// Replies that fail the envelope or carry no text are ignored.
	for (const auto &[data, code] : {
			std::pair{ "\"other\"", 500 },
			std::pair{ "7", 200 } }) {
		// The first reply fails by its code 500, the second holds a number where text is needed;
		// the mark and the fetch count must both stay.
		envelope("/sticker/check-update", data, code);
		check();
	}
	EXPECT_EQ(settings->stickerVersion(), "2024-05_4");
	EXPECT_EQ(server.count("/sticker/index"), 2);
}

TEST_F(StickerClientTest, PagedListAppendsToItsCategory) {
	server.route("/sticker/listSticker", [](const test::HttpRequest &r) {
		const auto page = r.query.queryItemValue("pageNum").toInt();
		auto rows = nlohmann::json::array();
		// Page 2 repeats sticker 2, and page 3 sends the same rows under code 401, so overlap and
		// refusal are both covered.
		for (const auto id : (page == 1) ? std::vector{ 1, 2 } : std::vector{ 2, 3 }) {
			rows.push_back({
				{ "stickerId", id },
				{ "typeIds", "7,8" },
				{ "stickerName", "" },
				{ "imageUrl", "https://cdn.example/p" + std::to_string(id) + ".png" },
			});
		}
		const auto data = nlohmann::json{
			{ "total", (page == 1) ? 5 : 9 },
			{ "rows", rows },
		};
		return test::Envelope(Bytes(data), (page == 3) ? 401 : 200);
	});
	auto control = Control(*settings);
	auto fired = std::vector<std::shared_ptr<StickerData>>();
	auto lifetime = rpl::lifetime();
	control.stickerListChanges() | rpl::start_with_next([&](
			std::shared_ptr<StickerData> data) {
		fired.push_back(std::move(data));
	}, lifetime);
	auto page = [&](int number, bool admin) {
		const auto before = backend->parsed;
		control.getSpecStickers(7, "icon", "second", "Seven", number, 2, admin);
		// Waits on parsed replies rather than events, because page 3 must raise no event.
		ASSERT_TRUE(test::WaitFor([&] { return backend->parsed > before; }));
	};

	page(1, true);
	ASSERT_EQ(fired.size(), 1u);
	const auto data = fired.front();
	EXPECT_EQ(data->typeId(), 7);
	EXPECT_EQ(data->typeIcon(), "icon");
	EXPECT_EQ(data->second(), "second");
	EXPECT_EQ(data->typeName(), "Seven");
	ASSERT_EQ(data->stickers().size(), 2u);
	EXPECT_EQ(data->stickers()[0]->typeIds(), "7,8");
	EXPECT_EQ(data->stickers()[0]->stickerName(), "Name");
	const auto query = server.requests().back().query;
	EXPECT_EQ(query.queryItemValue("typeId"), "7");
	EXPECT_EQ(query.queryItemValue("pageNum"), "1");
	EXPECT_EQ(query.queryItemValue("pageSize"), "2");
	EXPECT_EQ(query.queryItemValue("adminFlag"), "1");

	page(2, false);
	EXPECT_EQ(server.requests().back().query.queryItemValue("adminFlag"), "0");
	ASSERT_EQ(fired.size(), 2u);
	// The same object again, so holders of the earlier pointer see the appended rows.
	EXPECT_EQ(fired[1], data);
	// Rows 1 and 2, then 2 and 3, give 1, 2, 3: the known id is skipped.
	ASSERT_EQ(data->stickers().size(), 3u);
	EXPECT_EQ(data->stickers()[2]->stickerId(), 3);

	page(3, false);
	EXPECT_EQ(fired.size(), 2u);
}

TEST_F(StickerClientTest, OversizeRepliesKeepTheirBound) {
	constexpr auto kRows = kMaxListRows * 2;
	auto catalogue = Catalogue(kRows, 1);
	const auto many = Catalogue(1, kRows).front()["stickerOpenDTOList"];
	// Both lists are twice the bound but come in by different ways: the first is filled by
	// getStickers(), the second by loadStickersWithData().
	catalogue[0]["stickerOpenDTOList"] = many;
	catalogue[1]["stickerOpenDTOList"] = many;
	envelope("/sticker/index", Bytes(catalogue));
	auto rows = nlohmann::json::array();
	for (auto i = 1; i <= kRows; ++i) {
		rows.push_back({ { "stickerId", i }, { "typeIds", "7" } });
	}
	envelope("/sticker/listSticker", Bytes({ { "total", kRows }, { "rows", rows } }));

	auto control = Control(*settings);
	control.getStickers();
	settle(control);
	const auto categories = control.currentStickerDatas();
	ASSERT_EQ(categories.size(), std::size_t(kMaxListRows));
	// The cut keeps the front of the catalogue, so the last category left is number kMaxListRows.
	EXPECT_EQ(categories.back()->typeId(), kMaxListRows);
	EXPECT_EQ(categories[0]->stickers().size(), std::size_t(kMaxListRows));
	control.loadStickersWithData(categories[1].get());
	EXPECT_EQ(categories[1]->stickers().size(), std::size_t(kMaxListRows));

	auto fired = std::shared_ptr<StickerData>();
	auto lifetime = rpl::lifetime();
	control.stickerListChanges() | rpl::start_with_next([&](
			std::shared_ptr<StickerData> data) {
		fired = std::move(data);
	}, lifetime);
	control.getSpecStickers(7, "", "", "Seven", 1, kRows, false);
	ASSERT_TRUE(test::WaitFor([&] { return fired != nullptr; }));
	EXPECT_EQ(fired->stickers().size(), std::size_t(kMaxListRows));
}

TEST(StickerDataTest, AppendSkipsKnownIdsAndRemoveKeepsOrder) {
	auto sticker = [](int id) {
		return std::make_shared<Sticker>(id, "", "", "", true, true, 1);
	};
	// Two objects with the same id count as one, so the list starts as just 4. The appends add 5,
	// then 6 and 7, and keep the order.
	auto data = StickerData(1, "", "", "One", { sticker(4), sticker(4) });
	data.append(sticker(5));
	data.append({ sticker(5), sticker(6), sticker(4), sticker(7) });
	auto ids = [&] {
		auto result = std::vector<int>();
		for (const auto &entry : data.stickers()) {
			result.push_back(entry->stickerId());
		}
		return result;
	};
	EXPECT_EQ(ids(), (std::vector{ 4, 5, 6, 7 }));
	// The argument is a place, not an id: 7 and -1 lie outside the four entries and do nothing,
	// although a sticker 7 exists. Place 1 removes sticker 5.
	data.remove(7);
	data.remove(-1);
	data.remove(1);
	EXPECT_EQ(ids(), (std::vector{ 4, 6, 7 }));
}

TEST_F(StickerClientTest, Thumbnails) {
	auto picture = [&](const QString &name, QSize size) {
		auto image = QImage(size, QImage::Format_ARGB32);
		image.fill(Qt::red);
		ASSERT_TRUE(image.save(folderFile(name)));
	};
	picture("wide.png", { 200, 100 });
	picture("tall.png", { 100, 200 });
	const auto inset = style::ConvertScale(16);
	struct Case {
		const char *file;
		QSize cell;
		QSize thumbnail;
	};
	// The cell's width sets the thumbnail: 100 is left after the inset and becomes the longer
	// side, so 200 by 100 shrinks to 100 by 50. A cell height of 1 changes nothing. A width of 10
	// is used whole, and an empty cell gives no pixmap.
	const Case cases[] = {
		{ "wide.png", { 100 + inset, 1 }, { 100, 50 } },
		{ "tall.png", { 100 + inset, 1 }, { 50, 100 } },
		{ "wide.png", { 10, 10 }, { 10, 5 } },
		{ "tall.png", { 0, 0 }, {} },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.file);
		// The last part of the picture's URL names the file in the sticker folder, so the saved
		// picture is used.
		auto sticker = Sticker(
			1, "", "", QString("https://cdn.example/") + entry.file,
			true, true, 1);
		sticker.loadListShowImage(entry.cell);
		const auto pixmap = sticker.listShowPixmap();
		if (entry.thumbnail.isEmpty()) {
			EXPECT_TRUE(pixmap.isNull());
		} else {
			EXPECT_EQ(pixmap.size(), entry.thumbnail);
		}
	}

	// At twice the pixel ratio the thumbnail has twice the pixels.
	style::SetDevicePixelRatio(2);
	auto sharp = Sticker(1, "", "", "https://cdn.example/wide.png", true, true, 1);
	sharp.loadListShowImage({ 100 + inset, 100 });
	// The ratio is global and goes back before the checks. The pixmap keeps its own ratio of 2, so
	// its 200 by 100 pixels still measure 100 by 50.
	style::SetDevicePixelRatio(1);
	EXPECT_EQ(sharp.listShowPixmap().size(), QSize(200, 100));
	EXPECT_EQ(sharp.listShowPixmap().devicePixelRatio(), 2.);
}

TEST_F(StickerClientTest, PaintSvgRefusals) {
	const auto svg = QByteArray(
		"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
		"<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/>"
		"</svg>");
	for (const auto name : { "shape.svg", "upper.SVG" }) {
		auto file = QFile(folderFile(name));
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(svg);
	}
	auto png = QImage(10, 10, QImage::Format_ARGB32);
	png.fill(Qt::red);
	ASSERT_TRUE(png.save(folderFile("flat.png")));

	auto canvas = QImage(60, 60, QImage::Format_ARGB32_Premultiplied);
	// Paints on a cleared canvas and checks that the return value agrees with the result: true if
	// pixels changed, false if none did.
	auto painted = [&](Sticker &sticker, QRectF rect) {
		canvas.fill(Qt::transparent);
		auto painter = QPainter(&canvas);
		const auto result = sticker.paintSvg(&painter, rect);
		painter.end();
		const auto touched = canvas != [&] {
			auto empty = QImage(canvas.size(), canvas.format());
			empty.fill(Qt::transparent);
			return empty;
		}();
		EXPECT_EQ(result, touched);
		return result;
	};

	auto flat = Sticker(1, "", "", "https://cdn.example/flat.png", true, true, 1);
	auto shape = Sticker(2, "", "", "https://cdn.example/shape.svg", true, true, 1);
	auto upper = Sticker(3, "", "", "https://cdn.example/upper.SVG", true, true, 1);
	auto absent = Sticker(4, "", "", "https://cdn.example/absent.svg", true, true, 1);
	// A PNG is refused though its file exists, as are an empty or negative rectangle and a missing
	// file. The suffix test ignores case, so upper.SVG paints.
	EXPECT_FALSE(painted(flat, { 0, 0, 40, 40 }));
	EXPECT_FALSE(painted(shape, { 0, 0, 0, 40 }));
	EXPECT_FALSE(painted(shape, { 0, 0, 40, -1 }));
	EXPECT_FALSE(painted(absent, { 0, 0, 40, 40 }));
	EXPECT_TRUE(painted(upper, { 0, 0, 40, 40 }));
	EXPECT_TRUE(painted(shape, { 5, 5, 40, 40 }));

	// The renderer made for a size serves that size until the look changes.
	ASSERT_TRUE(QFile::remove(folderFile("shape.svg")));
	// The file is gone, but a renderer for 40 by 40 exists already and the position plays no part.
	// Width 41 needs a new renderer and therefore the file.
	EXPECT_TRUE(painted(shape, { 10, 10, 40, 40 }));
	EXPECT_FALSE(painted(shape, { 0, 0, 41, 40 }));
	{
		// The inner scope closes the file, so the new content is written out before the next
		// paint.
		auto file = QFile(folderFile("upper.SVG"));
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("no picture");
	}
	EXPECT_TRUE(painted(upper, { 0, 0, 40, 40 }));
	// A new thickness drops the renderer that still held the old picture; the file is read again
	// and its text is refused.
	upper.setThickness(4);
	EXPECT_FALSE(painted(upper, { 0, 0, 40, 40 }));
}

TEST_F(StickerClientTest, WithoutBackEndNothingGoesOut) {
	SetBackend(nullptr);
	auto control = Control(*settings);
	control.loadLocalJsonSticker(false);
	control.getStickers();
	control.checkIsNeedToUpdateStickers();
	control.getSpecStickers(1, "", "", "", 1, 10, false);
	control.checkVersion(true);
	// The flag must not stay set here, as no reply would come to clear it.
	EXPECT_FALSE(control.downloading());
	EXPECT_FALSE(control.loaded());
	EXPECT_TRUE(server.requests().empty());
}

} // namespace
