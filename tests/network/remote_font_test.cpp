/*
 * Drives the remote font service against a fake back end: catalogue requests, downloads into the
 * font folder, installation into Qt's font database and the table of downloaded fonts. The fixture
 * empties the folder and the table before each test and points the base address at the fake
 * server, which also decides whether loopback http addresses may be fetched. Calls that are
 * checked straight after they return must deliver their callback before returning; streamed
 * downloads deliver theirs later, so those tests run events until it comes. Records and types
 * handed to callbacks are raw pointers that the tests delete themselves.
 */
#include "database/database.h"
#include "network/cloud_data_services.h"
#include "network/data_font.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"
#include "network_test_support.h"
#include "panels/panel_services.h"
#include "support/crafted_pictures.h"
#include "support/fake_backend/fake_backend.h"
#include "support/loopback_http.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QFontDatabase>

#include <gtest/gtest.h>

namespace {

using test::HttpRequest;
using test::HttpResponse;
using Font = Data::Font;
using Row = Database::Dao::RemoteFont;

// Tests that need a real font read this file and fail at once where it is not installed.
constexpr auto kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

[[nodiscard]] Font &Fonts() {
	return Data::Manager::instance()->font();
}

[[nodiscard]] QByteArray ReadAll(const QString &path) {
	auto file = QFile(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as a failure too, so a test never goes on with a half-written fixture file.
bool WriteAll(const QString &path, const QByteArray &bytes) {
	auto file = QFile(path);
	return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The font folder's files other than the named ones.
[[nodiscard]] QStringList Leftovers(const QStringList &expected) {
	auto result = QStringList();
	// Hidden files are listed as well, so a temporary file with a leading dot counts as a
	// leftover. Subfolders such as "Cover" do not.
	const auto names = QDir(Font::FontFolder()).entryList(QDir::Files | QDir::Hidden);
	for (const auto &name : names) {
		if (!expected.contains(name)) {
			result.push_back(name);
		}
	}
	return result;
}

// qDeleteAll leaves the dangling pointers in the list, hence the clear.
template <typename Type>
void Free(QList<Type*> &list) {
	qDeleteAll(list);
	list.clear();
}

// The fake back end's catalogue and files, the font folder emptied and the
// table of downloaded fonts cleared for every test.
class RemoteFont : public ::testing::Test {
protected:
	void SetUp() override {
		QDir(Font::FontFolder()).removeRecursively();
		ASSERT_TRUE(QDir().mkpath(Font::FontFolder()));
		clearTable();
	}
	void TearDown() override {
		// The timeouts are static, so the short ones set by the download test would otherwise
		// carry over to later tests.
		Net::RestClient::SetTimeouts({});
		clearTable();
	}
	static void clearTable() {
		Database::Database::instance()->database()->deleteObjects(
			Database::kRemoteFontTable);
	}
	[[nodiscard]] QString folder() const {
		return Font::FontFolder();
	}
	[[nodiscard]] QString url(const QString &path) {
		return _backEnd.server().url(path);
	}

	// Declared before _base, whose initializer asks it for the base address.
	test::FakeBackEnd _backEnd;
	test::ScopedEnvironment _base{ "KORVID_CONNECT_BASE_URL", _backEnd.baseUrl() };
};

TEST_F(RemoteFont, RecordsAndTheirObjectForm) {
	auto record = Data::FontData();
	record.totalCount = 250;
	record.fontID = 7;
	record.fontName = "Serif";
	record.savedName = "abc.ttf";
	record.isDownloading = true;
	record.fontDatabaseName = "Korvid Serif";
	const auto object = Font::fontDataToQJsonObject(&record);
	// The record was downloading, yet its object form says false: the flag describes a running
	// transfer and is not carried over.
	EXPECT_EQ(object.value("isDownloading"), QJsonValue(false));
	EXPECT_EQ(object.value("fontID").toInt(), 7);
	EXPECT_EQ(object.size(), 10);
	const auto back = std::unique_ptr<Data::FontData>(Font::qJsonObjectToFontData(object));
	EXPECT_EQ(back->totalCount, 250);
	EXPECT_EQ(back->fontDatabaseName, "Korvid Serif");
	EXPECT_EQ(back->savedName, "abc.ttf");
	EXPECT_FALSE(back->isDownloading);

	// An empty object still gives a record, with zeros and empty strings in place of the missing
	// keys, rather than a null pointer.
	const auto empty = std::unique_ptr<Data::FontData>(Font::qJsonObjectToFontData({}));
	ASSERT_NE(empty, nullptr);
	EXPECT_EQ(empty->totalCount, 0);
	EXPECT_EQ(empty->fontID, 0);
	EXPECT_EQ(empty->fontTypeID, 0);
	EXPECT_TRUE(empty->fontName.isEmpty());
	EXPECT_FALSE(empty->isDownloading);
	EXPECT_EQ(empty->cover, nullptr);

	// Covers only from addresses that may be fetched, into "Cover".
	for (const auto refused : {
			"http://fonts.korvid.example/7.png",
			"file:///etc/hostname",
			"data:image/png;base64,AAAA" }) {
		const auto record = std::unique_ptr<Data::FontData>(Font::qJsonObjectToFontData(
			{ { "fontPcCoverUrl", refused } }));
		EXPECT_EQ(record->cover, nullptr) << refused;
	}
	const auto covered = std::unique_ptr<Data::FontData>(Font::qJsonObjectToFontData(
		{ { "fontPcCoverUrl", url("/files/covers/7.png") } }));
	// The cover object exists at once, while its file arrives only when events run, so the size is
	// polled.
	ASSERT_NE(covered->cover, nullptr);
	EXPECT_TRUE(test::WaitUntil([&] {
		return QFileInfo(folder() + "Cover/7.png").size() > 0;
	}));
}

TEST_F(RemoteFont, CatalogueRequests) {
	auto types = QList<Font::FontType*>();
	auto typesOk = false;
	EXPECT_TRUE(Fonts().requestFontTypeList([&](bool ok, const auto &list) {
		typesOk = ok;
		types = list;
	}, true));
	// Read without running events, so with true as the last argument the callback has to come
	// before the call returns.
	EXPECT_TRUE(typesOk);
	ASSERT_EQ(types.size(), 2);
	EXPECT_EQ(types[0]->fontTypeID, 1);
	EXPECT_EQ(types[0]->name, "Serif");
	EXPECT_EQ(_backEnd.server().requests().back().query.queryItems(),
		(QList<QPair<QString, QString>>{ { "adminFlag", "0" } }));

	// The total of 250 is deliberately unlike the two rows sent, which shows that totalCount comes
	// from the reply and not from the length of the list.
	_backEnd.setFontRows(2, R"([{"fontId":31,"typeId":2,"fontName":"One","resourceUrl":"r",
		"pcCoverUrl":"p"},{"fontId":32,"typeId":2,"fontName":"Two","coverUrl":"c"}])", 250);
	auto fonts = QList<Data::FontData*>();
	auto back = (Font::FontType*)nullptr;
	EXPECT_TRUE(Fonts().requestFontList([&](bool ok, const auto &list, Font::FontType *type) {
		EXPECT_TRUE(ok);
		fonts = list;
		back = type;
	}, types[1], 1, 99, true));
	// The callback gets back the very pointer passed in, so a caller can tell which type a page
	// belongs to.
	EXPECT_EQ(back, types[1]);
	ASSERT_EQ(fonts.size(), 2);
	EXPECT_EQ(fonts[0]->totalCount, 250);
	EXPECT_EQ(fonts[1]->totalCount, 250);
	EXPECT_EQ(fonts[0]->fontID, 31);
	EXPECT_TRUE(fonts[0]->fontCoverUrl.isEmpty());
	EXPECT_EQ(fonts[0]->fontResourceUrl, "r");
	EXPECT_EQ(fonts[0]->fontPcCoverUrl, "p");
	EXPECT_EQ(fonts[1]->fontCoverUrl, "c");
	// The address "p" is kept as text in the record but is not one that may be fetched, so no
	// cover is created.
	EXPECT_EQ(fonts[0]->cover, nullptr);
	// Lists compare in order, so this fixes the sequence of the parameters as well as their
	// values.
	EXPECT_EQ(_backEnd.server().requests().back().query.queryItems(),
		(QList<QPair<QString, QString>>{
			{ "adminFlag", "0" }, { "pageNum", "1" }, { "pageSize", "99" }, { "typeId", "2" } }));
	Free(fonts);

	auto byId = QList<Data::FontData*>();
	EXPECT_TRUE(Fonts().requestFontListByIDList([&](bool ok, const auto &list) {
		EXPECT_TRUE(ok);
		byId = list;
	}, { 7, 31 }, true));
	ASSERT_EQ(byId.size(), 2);
	EXPECT_EQ(byId[0]->totalCount, 2);
	// The body is compared byte for byte, including the spaces after the colon and the comma.
	EXPECT_EQ(_backEnd.server().requests().back().body, "{\"idList\": [7, 31]}");
	Free(byId);
	// An empty id list is no error: the request still goes out, with an empty array, and succeeds
	// with no records.
	EXPECT_TRUE(Fonts().requestFontListByIDList([&](bool ok, const auto &list) {
		EXPECT_TRUE(ok);
		EXPECT_TRUE(list.isEmpty());
	}, {}, true));
	EXPECT_EQ(_backEnd.server().requests().back().body, "{\"idList\": []}");
	EXPECT_EQ(_backEnd.server().requests().back().header("Content-Type"), "application/json");

	// Refused or malformed replies call back false, once.
	struct Case {
		const char *name;
		QString path;
		QByteArray body;
	};
	// All but the first and the one that is not JSON carry code 200, so a good code alone must not
	// pass for success when the list is missing.
	const auto cases = std::vector<Case>{
		{ "TypesRefused", "/api/font/listFontType", R"({"code":500,"data":[]})" },
		{ "TypesNoList", "/api/font/listFontType", R"({"code":200,"data":{}})" },
		{ "PageWithoutRows", "/api/font/listFont", R"({"code":200,"data":{"total":3}})" },
		{ "PageNotJson", "/api/font/listFont", "<html>" },
		{ "ByIdNoList", "/api/font/listFontById", R"({"code":200,"data":{"rows":[]}})" },
	};
	for (const auto &c : cases) {
		// The handler captures its own copy of the case, because it stays registered after the
		// loop has moved on.
		_backEnd.server().route(c.path, [=](const HttpRequest &) {
			return HttpResponse::Json(c.body);
		});
		auto calls = 0;
		// A generic lambda, since the lists hold types in one request and fonts in the others. The
		// page request passes a third argument and needs the small wrapper below.
		const auto check = [&](bool ok, const auto &list) {
			++calls;
			EXPECT_FALSE(ok) << c.name;
			EXPECT_TRUE(list.isEmpty()) << c.name;
		};
		// The suffixes do not overlap: "listFontById" ends with neither "listFontType" nor
		// "listFont" and so reaches the last branch.
		if (c.path.endsWith("listFontType")) {
			Fonts().requestFontTypeList(check, true);
		} else if (c.path.endsWith("listFont")) {
			Fonts().requestFontList([&](bool ok, const auto &list, Font::FontType*) {
				check(ok, list);
			}, types[0], 1, 99, true);
		} else {
			Fonts().requestFontListByIDList(check, { 1 }, true);
		}
		EXPECT_EQ(calls, 1) << c.name;
	}
	// Without a type there is nothing to ask for, and the call reports that by returning false.
	EXPECT_FALSE(Fonts().requestFontList([](bool, const auto &, auto) {}, nullptr, 1, 99, true));
	// Freed last, because the page requests above still pass these pointers.
	Free(types);
}

TEST_F(RemoteFont, DownloadsRefuseAddressesTheyMayNotFetch) {
	const auto target = folder() + "font.ttf";
	for (const auto address : {
			"http://fonts.korvid.example/a.ttf",
			"http://10.1.2.3/a.ttf",
			"file:///usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
			"data:font/ttf;base64,AAAA",
			"ftp://127.0.0.1/a.ttf",
			"" }) {
		_backEnd.server().clearRequests();
		auto plain = 0;
		// A refusal is reported twice over: the call returns false, and the callback has run
		// exactly once with false by then. The streamed variant below keeps the same rule.
		EXPECT_FALSE(Fonts().downloadFontFile([&](bool ok, const QFile &) {
			++plain;
			EXPECT_FALSE(ok);
		}, address, target, true)) << address;
		auto streamed = 0;
		EXPECT_FALSE(Fonts().downloadFontFileByProgress(address, target, [&](bool ok, const QFile &) {
			++streamed;
			EXPECT_FALSE(ok);
		}, nullptr, false)) << address;
		EXPECT_EQ(plain, 1) << address;
		EXPECT_EQ(streamed, 1) << address;
		// The target must not even be created empty, as a later check for the file would take it
		// for a finished download.
		EXPECT_FALSE(QFileInfo::exists(target)) << address;
	}
	EXPECT_TRUE(_backEnd.server().requests().empty());

	auto picture = std::optional<bool>();
	EXPECT_FALSE(Fonts().requestFontImage([&](bool ok, const QPixmap &) {
		picture = ok;
	}, "http://fonts.korvid.example/7.png", true));
	// An optional tells a callback that reported false from one that never ran, since an empty
	// optional does not equal false.
	EXPECT_EQ(picture, false);
	EXPECT_TRUE(Fonts().requestFontImage([&](bool ok, const QPixmap &image) {
		picture = ok && !image.isNull();
	}, url("/files/covers/7.png"), true));
	EXPECT_EQ(picture, true);

	// An http back end elsewhere does not open http to this computer.
	auto remote = test::ScopedEnvironment("KORVID_CONNECT_BASE_URL", "https://api.korvid.example/api");
	// The same server delivered a cover a moment ago. Only the base address has changed, so the
	// decision has to follow its current value.
	EXPECT_FALSE(Font::IsFetchableUrl(url("/files/fonts/korvid-serif.ttf")));
	EXPECT_TRUE(Font::IsFetchableUrl("https://cdn.korvid.example/a.ttf"));
}

TEST_F(RemoteFont, DownloadsPutCompleteFilesInPlaceOnly) {
	const auto old = QByteArray("old font bytes");
	const auto target = folder() + "kept.ttf";
	ASSERT_TRUE(WriteAll(target, old));
	const auto body = QByteArray(256 * 1024, 'f');
	// Keeps the stalled downloads short, as each of them ends only when its time runs out.
	Net::RestClient::SetTimeouts({ .get = 400, .download = 400 });

	// A body that stops after its first block and never ends.
	_backEnd.server().route("/files/stall.ttf", [=](const HttpRequest &) {
		auto response = HttpResponse();
		// The header promises 262,144 bytes but only 1,000 follow on a connection kept open, so
		// the client has no sign of an end and must give up by itself.
		response.contentLength = body.size();
		response.pieces = { { body.left(1000), 0 } };
		response.keepOpen = true;
		return response;
	});
	// A body whose connection breaks after its first block.
	_backEnd.server().route("/files/broken.ttf", [=](const HttpRequest &) {
		auto response = HttpResponse();
		// Here 65,536 of the promised 262,144 bytes are sent. The break itself comes from
		// dropConnections in the loop below, once the client has received some of them.
		response.contentLength = body.size();
		response.pieces = { { body.left(64 * 1024), 0 }, { QByteArray(), 100000 } };
		response.keepOpen = true;
		return response;
	});
	_backEnd.server().route("/files/whole.ttf", [=](const HttpRequest &) {
		auto response = HttpResponse();
		response.body = body;
		return response;
	});

	for (const auto path : { "/files/stall.ttf", "/files/broken.ttf" }) {
		auto results = std::vector<bool>();
		auto received = qint64(0);
		ASSERT_TRUE(Fonts().downloadFontFileByProgress(url(path), target, [&](bool ok, const QFile &file) {
			results.push_back(ok);
			// A failed download hands over a QFile without a name, so the callback cannot mistake
			// the old file for the new one.
			EXPECT_TRUE(file.fileName().isEmpty());
		}, [&](qint64 done, qint64) {
			received = done;
		}, false)) << path;
		if (QString(path).contains("broken")) {
			// Dropping the connection before data arrived would test a failed request instead of a
			// body cut in the middle.
			ASSERT_TRUE(test::WaitUntil([&] { return received > 0; })) << path;
			_backEnd.server().dropConnections();
		}
		ASSERT_TRUE(test::WaitUntil([&] { return !results.empty(); })) << path;
		// Gives a second, mistaken callback time to arrive; the comparison with a single false
		// then catches it.
		test::RunEventsFor(100);
		EXPECT_EQ(results, std::vector<bool>{ false }) << path;
		// The old font must survive a failed download, and no partial file may remain beside it.
		EXPECT_EQ(ReadAll(target), old) << path;
		EXPECT_EQ(Leftovers({ "kept.ttf" }), QStringList()) << path;
		_backEnd.server().dropConnections();

		auto plain = std::vector<bool>();
		// This call blocks, so nothing drops the connection while it runs, and for both paths it
		// has to end by the timeout set above.
		Fonts().downloadFontFile([&](bool ok, const QFile &) {
			plain.push_back(ok);
		}, url(path), target, true);
		_backEnd.server().dropConnections();
		EXPECT_EQ(plain, std::vector<bool>{ false }) << path;
		EXPECT_EQ(ReadAll(target), old) << path;
		EXPECT_EQ(Leftovers({ "kept.ttf" }), QStringList()) << path;
	}

	// A folder that does not exist.
	auto missing = std::vector<bool>();
	// The server would deliver this file in full, so the failure can only come from the target's
	// missing folder.
	Fonts().downloadFontFile([&](bool ok, const QFile &) {
		missing.push_back(ok);
	}, url("/files/whole.ttf"), folder() + "none/x.ttf", true);
	EXPECT_EQ(missing, std::vector<bool>{ false });
	auto streamedMissing = std::vector<bool>();
	Fonts().downloadFontFileByProgress(url("/files/whole.ttf"), folder() + "none/x.ttf", [&](bool ok, const QFile &) {
		streamedMissing.push_back(ok);
	}, nullptr, false);
	ASSERT_TRUE(test::WaitUntil([&] { return !streamedMissing.empty(); }));
	test::RunEventsFor(100);
	EXPECT_EQ(streamedMissing, std::vector<bool>{ false });

	// Success: the whole body replaces the old file, reported 500 ms later.
	auto lastProgress = QElapsedTimer();
	auto sinceLast = qint64(-1);
	auto results = std::vector<bool>();
	ASSERT_TRUE(Fonts().downloadFontFileByProgress(url("/files/whole.ttf"), target, [&](bool ok, const QFile &file) {
		// Measures from the progress report in which done equals total, the moment the last byte
		// was counted.
		sinceLast = lastProgress.elapsed();
		results.push_back(ok);
		EXPECT_EQ(file.fileName(), target);
	}, [&](qint64 done, qint64 total) {
		if (done == total) {
			lastProgress.start();
		}
	}, false));
	ASSERT_TRUE(test::WaitUntil([&] { return !results.empty(); }));
	EXPECT_EQ(results, std::vector<bool>{ true });
	// The limit lies 50 ms below the nominal delay, because Qt's coarse timers may fire up to five
	// percent early, which is 25 ms of 500.
	EXPECT_GE(sinceLast, 450);
	EXPECT_EQ(ReadAll(target), body);
	EXPECT_EQ(Leftovers({ "kept.ttf" }), QStringList());

	// Puts the old bytes back, since the file already holds the new body and a download that wrote
	// nothing would pass the check below.
	ASSERT_TRUE(WriteAll(target, old));
	auto plain = std::vector<bool>();
	EXPECT_TRUE(Fonts().downloadFontFile([&](bool ok, const QFile &file) {
		plain.push_back(ok);
		EXPECT_EQ(file.fileName(), target);
	}, url("/files/whole.ttf"), target, true));
	EXPECT_EQ(plain, std::vector<bool>{ true });
	EXPECT_EQ(ReadAll(target), body);
}

TEST_F(RemoteFont, InstallsOnlyPlainFontFilesOfTheFontFolder) {
	const auto system = ReadAll(kSystemFont);
	ASSERT_FALSE(system.isEmpty());
	ASSERT_TRUE(WriteAll(folder() + "copy.ttf", system));
	const auto id = Fonts().addFontToFontDatabase(folder() + "copy.ttf");
	ASSERT_GE(id, 0);
	EXPECT_EQ(Fonts().fontFamilyNameByID(id), "DejaVu Sans");
	EXPECT_EQ(Fonts().loadFontByFontID(id).family(), "DejaVu Sans");
	// An id that was not given out yields an empty name.
	EXPECT_TRUE(Fonts().fontFamilyNameByID(id + 1000).isEmpty());

	ASSERT_TRUE(WriteAll(folder() + "served.ttf", test::FakeBackEnd::DemoFontFile()));
	const auto served = Fonts().addFontToFontDatabase(folder() + "served.ttf");
	ASSERT_GE(served, 0);
	EXPECT_EQ(Fonts().fontFamilyNameByID(served), test::FakeBackEnd::DemoFontFamily());

	QDir().mkpath(folder() + "sub");
	ASSERT_TRUE(WriteAll(folder() + "sub/inner.ttf", system));
	ASSERT_TRUE(WriteAll(folder() + "../x.ttf", system));
	ASSERT_TRUE(WriteAll(folder() + "RemoteFontFile", system));
	// The first 2,000 bytes keep the font's header intact while its tables are cut off, so a look
	// at the header would not be enough.
	ASSERT_TRUE(WriteAll(folder() + "truncated.ttf", system.left(2000)));
	ASSERT_TRUE(QFile::link(kSystemFont, folder() + "linked.ttf"));
	auto big = QFile(folder() + "big.ttf");
	ASSERT_TRUE(big.open(QIODevice::WriteOnly));
	// One byte over the limit, set by resizing so that no content has to be written.
	ASSERT_TRUE(big.resize(Font::kMaxFontFileSize + 1));
	big.close();
	// Most of these lead to a complete font, so they are refused for where or how they are named:
	// outside the folder, in a subfolder, by a roundabout path, without a font suffix or through a
	// link. The empty name stands for the folder itself.
	for (const auto name : {
			"../x.ttf",
			"sub/inner.ttf",
			"sub/../copy.ttf/",
			"RemoteFontFile",
			"truncated.ttf",
			"linked.ttf",
			"big.ttf",
			"missing.ttf",
			"" }) {
		EXPECT_EQ(Fonts().addFontToFontDatabase(folder() + name), -1) << name;
	}
	// A sound font that installs as a copy in the folder is refused at its system path.
	EXPECT_EQ(Fonts().addFontToFontDatabase(kSystemFont), -1);
	// It lies outside the folder that SetUp empties, so it has to be removed here.
	QFile::remove(folder() + "../x.ttf");
	EXPECT_TRUE(Fonts().removeFontFromFontDatabase(id));
}

// A font collection whose faces are all one face: up to the bound it is
// installed, past it refused before Qt reads a face.
TEST_F(RemoteFont, ACollectionOfTooManyFacesIsRefused) {
	const auto face = ReadAll(kSystemFont);
	ASSERT_FALSE(face.isEmpty());
	const auto collection = [&](quint32 count) {
		// The length is given because the literal contains zero bytes, at which a plain conversion
		// would stop.
		auto result = QByteArray("ttcf\0\1\0\0", 8);
		// Appends a value as four bytes with the highest first, the byte order of font files.
		const auto number = [&](quint32 value) {
			for (auto shift = 24; shift >= 0; shift -= 8) {
				result.append(char((value >> shift) & 0xFF));
			}
		};
		number(count);
		// The header takes 12 bytes and each face another 4 for its offset. Two faces put the
		// shared face at 20, and 10,000 put it at 40,012.
		const auto offset = quint32(12 + 4 * count);
		for (auto i = quint32(0); i != count; ++i) {
			number(offset);
		}
		// The face's tables are found from the start of the collection.
		auto moved = face;
		const auto read = [&](int at) {
			return (quint32(uchar(moved[at])) << 24) | (quint32(uchar(moved[at + 1])) << 16)
				| (quint32(uchar(moved[at + 2])) << 8) | quint32(uchar(moved[at + 3]));
		};
		// The number of tables is a 16-bit value at byte 4 of the face.
		const auto tables = (int(uchar(moved[4])) << 8) | int(uchar(moved[5]));
		for (auto i = 0; i != tables; ++i) {
			// Table records start at byte 12 and take 16 bytes each, with the table's offset 8
			// bytes in. The first two offsets therefore lie at 20 and 36.
			const auto at = 12 + 16 * i + 8;
			// A standalone font counts its offsets from its own start, so each one grows by the
			// bytes now placed before the face.
			const auto value = read(at) + offset;
			for (auto k = 0; k != 4; ++k) {
				moved[at + k] = char((value >> (24 - 8 * k)) & 0xFF);
			}
		}
		return result + moved;
	};
	ASSERT_TRUE(WriteAll(folder() + "two.ttc", collection(2)));
	const auto two = Fonts().addFontToFontDatabase(folder() + "two.ttc");
	EXPECT_GE(two, 0);
	// Each further face adds only 4 bytes, so a small file can ask for a great deal of work. That
	// is why the cost of refusing it is measured as well as the result.
	ASSERT_TRUE(WriteAll(folder() + "many.ttc", collection(10'000)));
	auto many = 0;
	const auto cost = test::Measure([&] {
		many = Fonts().addFontToFontDatabase(folder() + "many.ttc");
	});
	test::ExpectBounded(cost, "a collection of 10,000 faces");
	EXPECT_EQ(many, -1);
	// Should the collection be accepted after all, it is uninstalled so that the failure does not
	// spill into later tests.
	if (many >= 0) {
		Fonts().removeFontFromFontDatabase(many);
	}
	if (two >= 0) {
		EXPECT_TRUE(Fonts().removeFontFromFontDatabase(two));
	}
}

TEST_F(RemoteFont, TheTableOfDownloadedFonts) {
	auto record = Data::FontData();
	record.fontID = 7;
	record.fontName = "Cloud Serif";
	record.savedName = "0123.ttf";
	record.fontDatabaseName = "DejaVu Sans";
	record.fontResourceUrl = "https://cdn.korvid.example/7.ttf";
	Fonts().addRemoteFontToDatabase(&record);
	// A null record is ignored; the count of one row further down confirms it.
	Fonts().addRemoteFontToDatabase(nullptr);

	const auto byId = Fonts().remoteFontFromDatabase(7);
	ASSERT_TRUE(byId.has_value());
	EXPECT_EQ(byId->fontName, "Cloud Serif");
	EXPECT_EQ(byId->fontSavedName, "0123.ttf");
	EXPECT_EQ(byId->fontUrl, "https://cdn.korvid.example/7.ttf");
	const auto none = Fonts().remoteFontFromDatabase(8);
	// A missing row comes back as a default record and not as an empty optional, so callers
	// recognise it by its id of 0.
	ASSERT_TRUE(none.has_value());
	EXPECT_EQ(none->fontID, 0);
	EXPECT_TRUE(none->fontName.empty());

	// A lookup by text matches either the registered family or the display name.
	EXPECT_EQ(Fonts().remoteFontFromDatabase(QString("DejaVu Sans"))->fontID, 7);
	EXPECT_EQ(Fonts().remoteFontFromDatabase(QString("Cloud Serif"))->fontID, 7);
	const auto unknown = Fonts().remoteFontFromDatabase(QString("Nobody"));
	EXPECT_EQ(unknown->fontID, 0);
	// For an unknown name the record repeats that name in both name fields, while the id of 0 and
	// the empty saved name mark it as not downloaded.
	EXPECT_EQ(unknown->fontName, "Nobody");
	EXPECT_EQ(unknown->fontDatabaseName, "Nobody");
	EXPECT_TRUE(unknown->fontSavedName.empty());

	EXPECT_EQ(Fonts().remoteFontName("DejaVu Sans"), "Cloud Serif");
	EXPECT_EQ(Fonts().remoteFontName("Cloud Serif"), "Cloud Serif");
	EXPECT_TRUE(Fonts().remoteFontName("DejaVu Serif").isEmpty());

	// A display name with a row answers for its registered family; a name
	// without one asks the font database itself.
	EXPECT_TRUE(Fonts().isFontDatabaseContains("Cloud Serif"));
	EXPECT_TRUE(Fonts().isFontDatabaseContains("DejaVu Serif"));
	EXPECT_FALSE(Fonts().isFontDatabaseContains("No Such Family 4411"));

	// The same id again replaces every column.
	record.fontName = "Renamed";
	record.savedName = "4567.otf";
	record.fontDatabaseName = "No Such Family 4411";
	record.fontResourceUrl = "https://cdn.korvid.example/7b.otf";
	Fonts().addRemoteFontToDatabase(&record);
	const auto replaced = Fonts().remoteFontFromDatabase(7);
	EXPECT_EQ(replaced->fontName, "Renamed");
	EXPECT_EQ(replaced->fontSavedName, "4567.otf");
	EXPECT_EQ(replaced->fontDatabaseName, "No Such Family 4411");
	EXPECT_EQ(replaced->fontUrl, "https://cdn.korvid.example/7b.otf");
	// The name has a row, but the family recorded there is not installed, so a row alone does not
	// make a font available.
	EXPECT_FALSE(Fonts().isFontDatabaseContains("Renamed"));
	EXPECT_EQ(Database::Database::instance()->database()->getAllObjects<Row>(
		Database::kRemoteFontTable).size(), 1u);

	// Unsafe saved names are never written, and read back as none.
	for (const auto unsafe : { "../evil.ttf", "a/b.ttf", "RemoteFontFile", "Cover", ".." }) {
		auto bad = record;
		// An id not used before, so reading back 0 means that no row was written.
		bad.fontID = 40;
		bad.savedName = unsafe;
		Fonts().addRemoteFontToDatabase(&bad);
		EXPECT_EQ(Fonts().remoteFontFromDatabase(40)->fontID, 0) << unsafe;
	}
	// Inserted directly, past the check in addRemoteFontToDatabase, to test that reading a row
	// checks the name again.
	Database::Database::instance()->database()->insertOrReplaceObject(
		Row(41, "Planted", "../../settings", "Planted", "https://x/y.ttf"),
		Database::kRemoteFontTable);
	const auto planted = Fonts().remoteFontFromDatabase(41);
	EXPECT_EQ(planted->fontID, 41);
	// Only the saved name is dropped; the row itself stays readable, so the font keeps its id.
	EXPECT_TRUE(planted->fontSavedName.empty());

	// The panels see a row of id 0 as none.
	const auto services = Net::CreateRemoteFontServices();
	EXPECT_FALSE(services->remoteFontFromDatabase(8).has_value());
	EXPECT_FALSE(services->remoteFontFromDatabase(QString("Nobody")).has_value());
	const auto row = services->remoteFontFromDatabase(QString("Planted"));
	ASSERT_TRUE(row.has_value());
	EXPECT_EQ(row->fontID, 41);
	// The row passes because its id is not 0, and the panels get the emptied saved name with it.
	EXPECT_TRUE(row->savedName.isEmpty());
	// The font folder's path already ends with a separator, so the name is simply appended, and
	// the result has none at its end.
	EXPECT_EQ(services->fontCoverFolder(), Font::FontFolder() + "Cover");
}

} // namespace
