#include "panels/version_check.h"

#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "lang/lang_instance.h"
#include "panels/sticker_control.h"
#include "sticker_fixture.h"
#include "support/loopback_http.h"
#include "support/memory_use.h"
#include "support/system_seams.h"
#include "support/test_integration.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace RightBar::Sticker;
using Language = Core::Settings::Language;

TEST(VersionNumberTest, PartsComparedAsNumbers) {
	struct Case {
		const char *text;
		std::optional<VersionParts> parts;
		bool newer;
	};
	const Case cases[] = {
		{ "1.9.0", VersionParts{ 1, 9, 0 }, false },
		{ "1.9.1", VersionParts{ 1, 9, 1 }, true },
		{ "1.10.0", VersionParts{ 1, 10, 0 }, true },
		{ "1.8.999", VersionParts{ 1, 8, 999 }, false },
		// A large later part never outweighs an earlier one.
		{ "1.8.2000000", VersionParts{ 1, 8, 2000000 }, false },
		{ "1.2000.0", VersionParts{ 1, 2000, 0 }, true },
		{ "0.99999.99999", VersionParts{ 0, 99999, 99999 }, false },
		{ "2.0.0", VersionParts{ 2, 0, 0 }, true },
		{ "01.09.01", VersionParts{ 1, 9, 1 }, true },
		{ "1.9.3-beta", VersionParts{ 1, 9, 3 }, true },
		{ "v2.1.3 build 7", VersionParts{ 2, 1, 3 }, true },
		{ "2.0", std::nullopt, false },
		{ "", std::nullopt, false },
		{ "1.99999999999.0", std::nullopt, false },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.text);
		EXPECT_EQ(ParseVersion(entry.text), entry.parts);
		EXPECT_EQ(IsNewerVersion(entry.text), entry.newer);
	}
}

TEST(VersionNumberTest, QueryLanguage) {
	for (auto id = 1; id <= 7; ++id) {
		EXPECT_EQ(VersionLanguageType(id), id);
	}
	for (const auto id : { 0, 8, 9, 10, 11, 12 }) {
		EXPECT_EQ(VersionLanguageType(id), 3) << id;
	}
	const auto query = VersionQuery(10002, 9);
	EXPECT_EQ(query.value("systemType"), "10002");
	EXPECT_EQ(query.value("languageType"), "3");
	EXPECT_EQ(query.value("editor"), "0");
	EXPECT_EQ(query.size(), 3);
}

class VersionCheckTest : public ::testing::Test {
protected:
	void SetUp() override {
		_lang = std::make_unique<Lang::Instance>();
		Lang::SetInstance(_lang.get());
		SetUpdateDialogHook([this](const UpdateOffer &offer) {
			offers.push_back(offer);
		});
		SetTipBoxHook([this](const TipBoxRequest &request) {
			tips.push_back(request);
		});
		log.clear();
	}
	void TearDown() override {
		SetUpdateDialogHook(nullptr);
		SetTipBoxHook(nullptr);
		Lang::SetInstance(nullptr);
	}

	[[nodiscard]] static nlohmann::json Release(const char *version) {
		return {
			{ "versionNum", version },
			{ "note", "Faster printing" },
			{ "resourceUrl", "https://cdn.example/korvid.deb" },
		};
	}

	test::Integration &log = test::InstallIntegration();
	std::vector<UpdateOffer> offers;
	std::vector<TipBoxRequest> tips;

private:
	std::unique_ptr<Lang::Instance> _lang;

};

TEST_F(VersionCheckTest, ManualAgainstStartUp) {
	struct Case {
		const char *version;
		bool offered;
		// The tip of a manual check: its kind, -1 for none.
		int manualTip;
	};
	const Case cases[] = {
		{ "1.9.0", false, 3 },
		{ "1.9.1", true, -1 },
		{ "1.10.0", true, -1 },
		{ "1.8.999", false, 3 },
		{ "1.2000.0", true, -1 },
		{ "1.8.2000000", false, 3 },
		{ "1.9.3-beta", true, -1 },
		{ "2.0", false, -1 },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.version);
		for (const auto manual : { false, true }) {
			offers.clear();
			tips.clear();
			HandleVersionData(Release(entry.version), manual);
			ASSERT_EQ(offers.size(), entry.offered ? 1u : 0u);
			if (entry.offered) {
				EXPECT_EQ(offers[0].version, entry.version);
				EXPECT_EQ(offers[0].note, "Faster printing");
				EXPECT_EQ(offers[0].url, "https://cdn.example/korvid.deb");
			}
			const auto tip = manual ? entry.manualTip : -1;
			ASSERT_EQ(tips.size(), (tip >= 0) ? 1u : 0u);
			if (tip >= 0) {
				EXPECT_EQ(tips[0].kind, tip);
				EXPECT_EQ(tips[0].title, "Software Update");
				EXPECT_EQ(tips[0].text, "Version v1.9.0 is already latest");
				EXPECT_EQ(tips[0].confirm, "Confirm");
			}
		}
	}
	EXPECT_EQ(log.mainLines().count("Error version: 2.0."), 2);

	// A "data" that is no object: only a manual check answers, kind 0.
	tips.clear();
	HandleVersionData("1.9.1", false);
	EXPECT_TRUE(tips.empty());
	HandleVersionData("1.9.1", true);
	ASSERT_EQ(tips.size(), 1u);
	EXPECT_EQ(tips[0].kind, 0);
	EXPECT_TRUE(offers.empty());
}

TEST_F(VersionCheckTest, LongNotesAreCut) {
	const auto ellipsis = QString(QChar(0x2026));
	const auto a = [](int size) { return QString(size, 'a'); };
	// A character outside the basic plane: two UTF-16 units.
	const auto pair = QString::fromUtf8("\xF0\x9F\x98\x80");
	struct Case {
		const char *name;
		QString note;
		QString shown;
	};
	const auto cases = std::vector<Case>{
		{ "short", "Faster printing", "Faster printing" },
		{ "at the bound", a(kMaxReleaseNote), a(kMaxReleaseNote) },
		{ "one more", a(kMaxReleaseNote + 1), a(kMaxReleaseNote - 1) + ellipsis },
		{ "a pair at the cut", a(kMaxReleaseNote - 2) + pair + a(10),
			a(kMaxReleaseNote - 2) + ellipsis },
		{ "60 MiB", QString(30 * 1024 * 1024, 'n'),
			QString(kMaxReleaseNote - 1, 'n') + ellipsis },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(BoundedReleaseNote(c.note), c.shown);
		offers.clear();
		HandleVersionData({
			{ "versionNum", "1.9.1" },
			{ "note", c.note.toStdString() },
			{ "resourceUrl", "https://cdn.example/korvid.deb" },
		}, false);
		ASSERT_EQ(offers.size(), 1u);
		EXPECT_EQ(offers[0].note, c.shown);
	}
}

TEST_F(VersionCheckTest, NewerVersionIsLoggedUntilTheDialogIsInstalled) {
	SetUpdateDialogHook(nullptr);
	HandleVersionData(Release("1.9.1"), true);
	EXPECT_TRUE(offers.empty());
	EXPECT_TRUE(tips.empty());
	EXPECT_TRUE(log.mainLines().contains(
		"Software update: version 1.9.1 is available."));
}

class MemoryPasscodes final : public Storage::PasscodeStore {
public:
	bool available() override {
		return true;
	}
	std::optional<QByteArray> load() override {
		return std::nullopt;
	}
	bool save(const QByteArray &) override {
		return true;
	}
};

TEST_F(VersionCheckTest, RequestOnTheLoopbackServer) {
	auto dir = QTemporaryDir();
	ASSERT_TRUE(dir.isValid());
	gWorkingDir = dir.path() + '/';
	auto settings = Core::Settings();
	auto storage = Storage::Storage(settings, std::make_unique<MemoryPasscodes>());
	const auto machine = test::ScopedMachineName("x86_64");
	auto server = test::LoopbackHttpServer();
	const auto backend = std::make_shared<test::FakeStickerBackend>(
		server.origin());
	SetBackend(backend);
	auto control = Control(settings);
	auto check = [&](bool manual) {
		const auto before = backend->parsed;
		control.checkVersion(manual);
		ASSERT_TRUE(test::WaitFor([&] { return backend->parsed > before; }));
	};

	server.route("/version", [](const test::HttpRequest &) {
		return test::Envelope(
			"{\"versionNum\":\"1.9.1\",\"note\":\"n\",\"resourceUrl\":\"u\"}");
	});
	settings.setLanguage(Language::Japanese);
	check(false);
	ASSERT_EQ(server.requests().size(), 1u);
	const auto request = server.requests().back();
	EXPECT_EQ(request.path, "/version");
	EXPECT_EQ(request.query.queryItemValue("systemType"), "10001");
	EXPECT_EQ(request.query.queryItemValue("languageType"), "3");
	EXPECT_EQ(request.query.queryItemValue("editor"), "0");
	EXPECT_EQ(request.header("connection"), "close");
	ASSERT_EQ(offers.size(), 1u);
	EXPECT_EQ(offers[0].version, "1.9.1");

	settings.setLanguage(Language::German);
	check(false);
	EXPECT_EQ(server.requests().back().query.queryItemValue("languageType"), "6");

	// No answer, or a refused envelope: nothing, also when manual.
	server.route("/version", [](const test::HttpRequest &) {
		auto result = test::HttpResponse();
		result.contentLength = 100;
		result.keepOpen = true;
		return result;
	});
	const auto before = backend->parsed;
	control.checkVersion(true);
	ASSERT_TRUE(test::WaitFor([&] { return server.openConnections() > 0; }));
	server.dropConnections();
	ASSERT_TRUE(test::WaitFor([&] { return backend->parsed > before; }));
	server.route("/version", [](const test::HttpRequest &) {
		return test::Envelope("{}", 500);
	});
	check(true);
	EXPECT_TRUE(tips.empty());
	EXPECT_EQ(offers.size(), 2u);

	// Replies past the bound, announced or not: refused while they stream,
	// a bounded part of them read. A reply within it is taken.
	constexpr auto kBlock = 1024 * 1024;
	struct Stream {
		const char *name;
		qint64 noteSize = 0;
		bool announced = false;
		bool offered = false;
	};
	for (const auto &c : {
			Stream{ "200 MiB without a length", qint64(200) << 20 },
			Stream{ "200 MiB announced", qint64(200) << 20, true },
			Stream{ "within the bound", Control::kMaxVersionReply / 2, false, true } }) {
		SCOPED_TRACE(c.name);
		const auto head = QByteArray("{\"code\":200,\"msg\":\"\",\"data\":"
			"{\"versionNum\":\"1.9.2\",\"resourceUrl\":\"u\",\"note\":\"");
		const auto tail = QByteArray("\"}}");
		const auto sent = std::make_shared<std::atomic<qint64>>(0);
		server.route("/version", [=](const test::HttpRequest &) {
			auto result = test::HttpResponse();
			result.pieces = { { head } };
			auto left = std::make_shared<qint64>(c.noteSize);
			auto ended = std::make_shared<bool>(false);
			result.source = [=] {
				if (*left > 0) {
					const auto size = std::min(*left, qint64(kBlock));
					*left -= size;
					*sent += size;
					return QByteArray(int(size), 'x');
				} else if (!*ended) {
					*ended = true;
					return tail;
				}
				return QByteArray();
			};
			if (c.announced) {
				result.contentLength = head.size() + c.noteSize + tail.size();
			} else {
				result.chunked = true;
			}
			return result;
		});
		offers.clear();
		check(true);
		if (c.offered) {
			ASSERT_EQ(offers.size(), 1u);
			EXPECT_EQ(offers[0].note.size(), kMaxReleaseNote);
		} else {
			EXPECT_TRUE(offers.empty());
			EXPECT_LT(sent->load(), qint64(32) << 20);
		}
	}

	SetBackend(nullptr);
	gWorkingDir = QString();
}

// Only a success with a plain body is a version reply: a compressed one is
// refused uninflated, and the body of a redirect or a failure, though it
// reads as an offer, is none.
TEST_F(VersionCheckTest, OnlyPlainSuccessfulRepliesOffer) {
	constexpr auto kMiB = qint64(1024) * 1024;
	auto dir = QTemporaryDir();
	ASSERT_TRUE(dir.isValid());
	gWorkingDir = dir.path() + '/';
	auto settings = Core::Settings();
	auto storage = Storage::Storage(settings, std::make_unique<MemoryPasscodes>());
	const auto machine = test::ScopedMachineName("x86_64");
	auto server = test::LoopbackHttpServer();
	const auto backend = std::make_shared<test::FakeStickerBackend>(
		server.origin());
	SetBackend(backend);
	auto control = Control(settings);
	const auto offer = QByteArray("{\"code\":200,\"msg\":\"\",\"data\":"
		"{\"versionNum\":\"1.9.1\",\"note\":\"n\",\"resourceUrl\":\"u\"}}");
	auto check = [&](test::HttpResponse response) {
		server.route("/version", [=](const test::HttpRequest &) {
			return response;
		});
		offers.clear();
		tips.clear();
		const auto before = backend->parsed;
		control.checkVersion(true);
		EXPECT_TRUE(test::WaitFor([&] { return backend->parsed > before; }));
	};

	auto plain = test::HttpResponse::Json(offer);
	check(plain);
	EXPECT_EQ(offers.size(), 1u);
	EXPECT_EQ(server.requests().back().header("accept-encoding"), "identity");
	control.getStickers();
	ASSERT_TRUE(server.waitForRequests(2));
	EXPECT_EQ(server.requests().back().path, "/sticker/index");
	EXPECT_EQ(server.requests().back().header("accept-encoding"), "identity");

	// About 1 MB inflating to 960 MiB, with its length and chunked.
	for (const auto chunked : { false, true }) {
		SCOPED_TRACE(chunked ? "chunked" : "with its length");
		auto bomb = test::HttpResponse::GzipBomb(960);
		ASSERT_LT(bomb.body.size(), Control::kMaxVersionReply);
		bomb.chunked = chunked;
		test::ResetPeakMemory();
		const auto before = test::ResidentMemory();
		check(bomb);
		const auto peak = test::PeakResidentMemory();
		RecordProperty(
			chunked ? "chunked_peak_growth_kib" : "peak_growth_kib",
			int((peak - before) / 1024));
		EXPECT_TRUE(offers.empty());
		if (test::PeakMemoryShowsBounds()) {
			EXPECT_LT(peak - before, 64 * kMiB);
		}
	}

	// An offer that would read as one once inflated.
	auto deflated = test::HttpResponse::Json(qCompress(offer).mid(4));
	deflated.headers.push_back({ "Content-Encoding", "deflate" });
	check(deflated);
	EXPECT_TRUE(offers.empty());
	EXPECT_TRUE(tips.empty());

	for (const auto status : { 302, 303, 307, 404, 500 }) {
		SCOPED_TRACE(status);
		auto response = test::HttpResponse::Json(offer, status);
		if (status < 400) {
			response.headers.push_back({ "Location", "/elsewhere" });
		}
		check(response);
		EXPECT_TRUE(offers.empty());
		EXPECT_TRUE(tips.empty());
	}

	// A part of a body nobody asked for, whole or not, is no offer.
	for (const auto *range : { "bytes 0-%1/%2", "bytes 0-%1/*" }) {
		SCOPED_TRACE(range);
		auto response = test::HttpResponse::Json(offer, 206);
		response.headers.push_back({ "Content-Range", QString::fromLatin1(range)
			.arg(offer.size() - 1)
			.arg(offer.size()).toLatin1() });
		check(response);
		EXPECT_TRUE(offers.empty());
		EXPECT_TRUE(tips.empty());
	}

	SetBackend(nullptr);
	gWorkingDir = QString();
}

} // namespace
