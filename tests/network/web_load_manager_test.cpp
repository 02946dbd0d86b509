#include "Storage/file_download/web_load_manager.h"
#include "core/application.h"
#include "crl/crl_main_queue.h"
#include "network_test_support.h"
#include "storage/cache/storage_cache_database.h"
#include "support/loopback_http.h"
#include "support/network_bounds.h"
#include "support/pump_events.h"
#include "support/slowness.h"
#include "support/test_integration.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;

// One web loader with what it reported.
struct Watched {
	explicit Watched(const QString &url)
	: loader(std::make_unique<webFileLoader>(url, QString(), LoadFromCloudOrLocal, true, 2)) {
		loader->lifetime().add(loader->updates().start([=, this](rpl::empty_value) {
			++values;
			offsets.push_back(loader->currentOffset());
		}, [=, this](const FileLoader::Error &error) {
			failure = error;
		}, [=, this] {
			done = true;
		}));
	}

	[[nodiscard]] bool ended() const {
		return done || failure.has_value();
	}

	std::unique_ptr<webFileLoader> loader;
	int values = 0;
	std::vector<std::int64_t> offsets;
	bool done = false;
	std::optional<FileLoader::Error> failure;
};

// Every test uses addresses of its own, so the download cache never answers
// for an earlier test.
QString Unique(const QString &path) {
	static auto counter = 0;
	return path + "?n=" + QString::number(++counter);
}

// Returns once the download cache has answered every lookup asked before
// and the answers have reached the GUI thread: a loader the cache found
// nothing for has then handed its request to the manager. The cache
// answers in order, and so does the GUI thread.
void WaitForCacheAnswers() {
	const auto holder = dynamic_cast<Storage::DownloadCacheHolder*>(
		Core::App().session());
	ASSERT_NE(holder, nullptr);
	const auto answered = std::make_shared<std::atomic<bool>>(false);
	holder->cache().get({ 0x7e57, 1 }, [=](QByteArray &&) {
		crl::on_main([=] { *answered = true; });
	});
	ASSERT_TRUE(test::WaitUntil([&] { return answered->load(); }));
}

// A window longer than the manager's generation (its timer runs on the
// manager's thread, which a busy machine wakes late).
void OutlastGeneration() {
	test::RunEventsFor(test::Scaled(
		int(WebLoadManager::kResetGenerationTimeout) + 100));
}

HttpResponse Stalled() {
	auto result = HttpResponse();
	result.contentLength = 100;
	result.pieces = { { "x", 0 } };
	result.keepOpen = true;
	return result;
}

HttpResponse Body(const QByteArray &bytes) {
	auto result = HttpResponse();
	result.body = bytes;
	return result;
}

class WebLoadTest : public ::testing::Test {
protected:
	void SetUp() override {
		test::ClearLogLines();
	}
	void TearDown() override {
		_server.dropConnections();
		_watched.clear();
		test::FlushEvents();
	}

	// Alternates between the two host names of the server: the network
	// layer opens a few connections to one host at most.
	[[nodiscard]] QString spread(const QString &path) {
		return ((_spread++ % 2) ? _server.localhostOrigin() : _server.origin())
			+ Unique(path);
	}

	Watched &load(const QString &url) {
		_watched.push_back(std::make_unique<Watched>(url));
		_watched.back()->loader->start();
		return *_watched.back();
	}
	[[nodiscard]] QStringList paths() const {
		auto result = QStringList();
		for (const auto &request : _server.requests()) {
			result.push_back(request.path);
		}
		return result;
	}
	[[nodiscard]] static QStringList networkErrors() {
		return test::InstallIntegration().mainLines().filter("Network Error: ");
	}

	// A stalled download holds its place for as long as the test needs:
	// its rate window grows with a slow run, where the eight handshakes
	// before the last request take longer than the window does at full
	// speed.
	const test::ScaledNetworkBounds _bounds;
	LoopbackHttpServer _server{ LoopbackHttpServer::Scheme::Https };
	std::vector<std::unique_ptr<Watched>> _watched;
	int _spread = 0;
};

TEST_F(WebLoadTest, AtMostEightInFlight) {
	_server.route("/slow", [](const HttpRequest &) { return Stalled(); });
	for (auto i = 0; i != 9; ++i) {
		load(spread("/slow"));
	}
	ASSERT_TRUE(_server.waitForRequests(8));
	test::RunEventsFor(300);
	EXPECT_EQ(_server.requests().size(), 8u);

	// Withdrawing one frees its place for the waiting ninth.
	_watched.front()->loader->cancel();
	ASSERT_TRUE(_server.waitForRequests(9));
	EXPECT_TRUE(_watched.front()->done);
	EXPECT_TRUE(_watched.front()->loader->wasCancelled());
}

TEST_F(WebLoadTest, NewestGenerationFirst) {
	_server.route("/slow", [](const HttpRequest &) { return Stalled(); });
	_server.route("/a", [](const HttpRequest &) { return Stalled(); });
	_server.route("/b", [](const HttpRequest &) { return Stalled(); });
	_server.route("/c", [](const HttpRequest &) { return Stalled(); });
	for (auto i = 0; i != 8; ++i) {
		load(spread("/slow"));
	}
	load(spread("/a"));
	load(spread("/b"));
	ASSERT_TRUE(_server.waitForRequests(8));
	WaitForCacheAnswers();
	OutlastGeneration();
	load(spread("/c"));
	WaitForCacheAnswers();
	for (auto i = 0; i != 3; ++i) {
		_watched[i]->loader->cancel();
		ASSERT_TRUE(_server.waitForRequests(9 + i));
	}
	EXPECT_EQ(paths().mid(8), QStringList({ "/c", "/a", "/b" }));
}

TEST_F(WebLoadTest, AskingAgainMovesAWaitingRequestForward) {
	_server.route("/slow", [](const HttpRequest &) { return Stalled(); });
	_server.route("/a", [](const HttpRequest &) { return Stalled(); });
	_server.route("/b", [](const HttpRequest &) { return Stalled(); });
	for (auto i = 0; i != 8; ++i) {
		load(spread("/slow"));
	}
	auto &a = load(spread("/a"));
	ASSERT_TRUE(_server.waitForRequests(8));
	WaitForCacheAnswers();
	OutlastGeneration();
	load(spread("/b"));
	// B is enqueued once the cache has answered that it holds nothing.
	WaitForCacheAnswers();
	// A asks again, joining the newest generation behind B; the manager
	// takes it before the cancels that follow.
	a.loader->start();
	for (auto i = 0; i != 2; ++i) {
		_watched[i]->loader->cancel();
		ASSERT_TRUE(_server.waitForRequests(9 + i));
	}
	EXPECT_EQ(paths().mid(8), QStringList({ "/b", "/a" }));
}

TEST_F(WebLoadTest, BodyArrivesAndIsCached) {
	const auto url = _server.url(Unique("/file"));
	_server.route("/file", [](const HttpRequest &) {
		auto result = HttpResponse();
		// The network layer reports progress at most every few milliseconds,
		// so the parts come apart.
		result.pieces = {
			{ QByteArray(2000, 'a'), 0 },
			{ QByteArray(2000, 'b'), 100 },
			{ QByteArray(2000, 'c'), 100 },
		};
		return result;
	});
	auto &first = load(url);
	ASSERT_TRUE(test::WaitUntil([&] { return first.ended(); }));
	EXPECT_TRUE(first.done);
	EXPECT_EQ(
		first.loader->loadedBytes(),
		QByteArray(2000, 'a') + QByteArray(2000, 'b') + QByteArray(2000, 'c'));
	// The cache lookup, then progress short of the whole body.
	ASSERT_GE(first.values, 2);
	EXPECT_EQ(first.offsets.front(), 0);
	EXPECT_GT(first.offsets.back(), 0);
	EXPECT_LT(first.offsets.back(), 6000);
	EXPECT_EQ(_server.requests().front().header("connection"), "close");
	EXPECT_FALSE(_server.requests().front().hasHeader("authorization"));

	// The same address again comes from the cache.
	auto &second = load(url);
	ASSERT_TRUE(test::WaitUntil([&] { return second.ended(); }));
	EXPECT_TRUE(second.done);
	EXPECT_EQ(second.values, 1);
	EXPECT_EQ(second.loader->loadedBytes().size(), 6000);
	EXPECT_EQ(_server.requests().size(), 1u);
}

TEST_F(WebLoadTest, ChunkedBodyWithoutLength) {
	_server.route("/chunked", [](const HttpRequest &) {
		auto result = HttpResponse();
		result.chunked = true;
		result.pieces = { { "abc", 0 }, { "def", 30 }, { "ghi", 30 } };
		return result;
	});
	auto &watched = load(_server.url(Unique("/chunked")));
	ASSERT_TRUE(test::WaitUntil([&] { return watched.ended(); }));
	EXPECT_TRUE(watched.done);
	EXPECT_EQ(watched.loader->loadedBytes(), "abcdefghi");
}

TEST_F(WebLoadTest, RedirectsResolvedAndFollowedOnlyToHttps) {
	auto other = LoopbackHttpServer(LoopbackHttpServer::Scheme::Https);
	other.route("/there", [](const HttpRequest &) { return Body("far"); });
	auto plain = LoopbackHttpServer();
	plain.route("/plain", [](const HttpRequest &) { return Body("plain"); });
	const auto farAway = (other.localhostOrigin() + "/there").toUtf8();
	const auto insecure = (plain.origin() + "/plain").toUtf8();
	_server.route("/relative", [](const HttpRequest &) {
		return HttpResponse::Redirect(302, "next?x=1");
	});
	_server.route("/next", [](const HttpRequest &request) {
		return Body("next " + request.query.toString().toUtf8());
	});
	_server.route("/cross", [=](const HttpRequest &) {
		return HttpResponse::Redirect(301, farAway);
	});
	_server.route("/insecure", [=](const HttpRequest &) {
		return HttpResponse::Redirect(302, insecure);
	});
	_server.route("/file", [](const HttpRequest &) {
		return HttpResponse::Redirect(302, "file:///etc/hostname");
	});
	_server.route("/nowhere", [](const HttpRequest &) {
		return HttpResponse::Redirect(302, QByteArray());
	});

	auto &relative = load(_server.url(Unique("/relative")));
	auto &cross = load(_server.url(Unique("/cross")));
	auto &refused = load(_server.url(Unique("/insecure")));
	auto &local = load(_server.url(Unique("/file")));
	auto &nowhere = load(_server.url(Unique("/nowhere")));
	ASSERT_TRUE(test::WaitUntil([&] {
		return relative.ended() && cross.ended() && refused.ended()
			&& local.ended() && nowhere.ended();
	}));
	EXPECT_EQ(relative.loader->loadedBytes(), "next x=1");
	EXPECT_EQ(cross.loader->loadedBytes(), "far");
	for (const auto watched : { &refused, &local, &nowhere }) {
		ASSERT_TRUE(watched->failure.has_value());
		EXPECT_EQ(watched->failure->failureReason, FileLoader::FailureReason::OtherFailure);
	}
	EXPECT_EQ(plain.requests().size(), 0u);
	EXPECT_EQ(networkErrors().filter("Refused HTTP redirect").size(), 2);
	EXPECT_EQ(networkErrors().filter("without a Location").size(), 1);
}

TEST_F(WebLoadTest, FiveRedirectsFollowedTheSixthFails) {
	_server.fallback([](const HttpRequest &request) {
		const auto step = request.path.mid(1).toInt();
		return (step == 0)
			? Body("end")
			: HttpResponse::Redirect(302, "/" + QByteArray::number(step - 1));
	});
	auto &five = load(_server.url(Unique("/5")));
	ASSERT_TRUE(test::WaitUntil([&] { return five.ended(); }));
	EXPECT_EQ(five.loader->loadedBytes(), "end");

	auto &six = load(_server.url(Unique("/6")));
	ASSERT_TRUE(test::WaitUntil([&] { return six.ended(); }));
	EXPECT_TRUE(six.failure.has_value());
	const auto lines = networkErrors().filter("Too many HTTP redirects");
	ASSERT_EQ(lines.size(), 1);
	EXPECT_TRUE(lines.front().endsWith(": /0"));
}

TEST_F(WebLoadTest, BadStatusesFail) {
	_server.fallback([](const HttpRequest &request) {
		auto result = HttpResponse::Status(request.path.mid(1).toInt());
		// A body that would make a file, were it read.
		result.body = "not a file";
		return result;
	});
	for (const auto status : { 303, 307, 308, 404, 416 }) {
		test::ClearLogLines();
		const auto path = "/" + QString::number(status);
		auto &watched = load(_server.url(Unique(path)));
		ASSERT_TRUE(test::WaitUntil([&] { return watched.ended(); }));
		EXPECT_TRUE(watched.failure.has_value());
		const auto bad = networkErrors().filter(
			"Bad HTTP status received in WebLoadManager::onProgress() "
			+ QString::number(status));
		if (status < 400) {
			EXPECT_EQ(bad.size(), 1) << status;
		} else {
			// The network layer reports 4xx as an error too, in either order
			// with its progress: the first report fails the request.
			const auto failed = networkErrors().filter(
				"Failed to request '" + _server.origin() + path);
			EXPECT_GE(bad.size() + failed.size(), 1);
		}
	}
}

TEST_F(WebLoadTest, SizeLimitAcceptsTenMebibytesExactly) {
	_server.route("/limit", [](const HttpRequest &) {
		return Body(QByteArray(int(Storage::kMaxFileInMemory), 'L'));
	});
	_server.route("/over", [](const HttpRequest &) {
		return Body(QByteArray(int(Storage::kMaxFileInMemory) + 1, 'O'));
	});
	_server.route("/empty", [](const HttpRequest &) { return Body(QByteArray()); });
	auto &limit = load(_server.url(Unique("/limit")));
	auto &over = load(_server.url(Unique("/over")));
	auto &empty = load(_server.url(Unique("/empty")));
	ASSERT_TRUE(test::WaitUntil([&] {
		return limit.ended() && over.ended() && empty.ended();
	}));
	EXPECT_TRUE(limit.done);
	EXPECT_EQ(limit.loader->loadedBytes().size(), Storage::kMaxFileInMemory);
	EXPECT_TRUE(over.failure.has_value());
	EXPECT_TRUE(empty.failure.has_value());
	EXPECT_EQ(networkErrors().filter("Bad size received").size(), 2);
}

TEST_F(WebLoadTest, TwoLoadersOfOneAddressAreTwoRequests) {
	const auto url = _server.url(Unique("/twice"));
	_server.route("/twice", [](const HttpRequest &) {
		auto result = Body("same");
		result.delay = 50;
		return result;
	});
	auto &first = load(url);
	auto &second = load(url);
	ASSERT_TRUE(test::WaitUntil([&] { return first.ended() && second.ended(); }));
	EXPECT_EQ(first.loader->loadedBytes(), "same");
	EXPECT_EQ(second.loader->loadedBytes(), "same");
	EXPECT_EQ(_server.requests().size(), 2u);
}

TEST_F(WebLoadTest, UntrustedCertificateFails) {
	// A server whose certificate is not trusted under this name.
	_server.route("/ok", [](const HttpRequest &) { return Body("ok"); });
	const auto url = _server.url(Unique("/ok")).replace("127.0.0.1", "127.0.0.2");
	auto &watched = load(url);
	ASSERT_TRUE(test::WaitUntil([&] { return watched.ended(); }));
	EXPECT_TRUE(watched.failure.has_value());
}

} // namespace
