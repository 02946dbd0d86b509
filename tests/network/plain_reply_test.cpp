// Every client of the back end, the web and the object store asks for a
// body as it stands, refuses one that comes encoded all the same, and reads
// no body of a reply that is not a success.
#include "Storage/file_download/web_load_manager.h"
#include "dialogs/firmware_download.h"
#include "network/firmware_downloader.h"
#include "network/net_rest_client.h"
#include "network/net_scan_to_login.h"
#include "network/object_store_client.h"
#include "network_test_support.h"
#include "raw_reply_server.h"
#include "Storage/file_download/plain_reply.h"
#include "support/loopback_http.h"
#include "support/memory_use.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>

namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;

constexpr auto kMiB = qint64(1024) * 1024;

// A body that every client takes as data: any bytes for most, one event
// for the event stream.
const auto kEvent = QByteArray("data: {\"status\":\"SCAN\",\"info\":\"\"}\n\n");

// What a client took as data from one request, none when it refused the
// reply. Clients that hand on no body give an empty one for a success.
using Fetch = std::function<std::optional<QByteArray>(const QString &url)>;

struct Client {
	const char *name;
	Fetch fetch;
	// The client hands on the body itself.
	bool body = true;
	// A stream of events, which may stay quiet or trickle for as long as
	// it is open: bounded in its headers only.
	bool stream = false;
};

std::optional<QByteArray> RestGet(const QString &url, bool sync) {
	auto result = std::optional<QByteArray>();
	auto ended = false;
	EXPECT_TRUE(Net::RestClient::get(url, sync, {}, {}, [&](QByteArray body) {
		result = body;
		ended = true;
	}, [&](QNetworkReply::NetworkError) {
		ended = true;
	}));
	EXPECT_TRUE(test::WaitUntil([&] { return ended; }));
	return result;
}

// A blocking request on a thread of its own, as the back end's lists and
// uploads run them: the thread has no event loop before the request's own.
std::optional<QByteArray> RestGetOnAThread(const QString &url) {
	auto result = std::optional<QByteArray>();
	auto ended = std::atomic<bool>(false);
	const auto group = std::make_shared<Net::CancelGroup>();
	auto thread = std::thread([&] {
		{
			const auto scope = Net::CancelGroup::Scope(group);
			Net::RestClient::get(url, true, {}, {}, [&](QByteArray body) {
				result = body;
			}, nullptr);
		}
		Net::RestClient::releaseThreadManager();
		ended = true;
	});
	EXPECT_TRUE(test::WaitUntil([&] { return ended.load(); }));
	// A request that never ended is aborted, so that the thread does.
	group->cancel();
	thread.join();
	return result;
}

std::optional<QByteArray> RestPost(const QString &url) {
	auto result = std::optional<QByteArray>();
	auto ended = false;
	EXPECT_TRUE(Net::RestClient::post(url, "{}", false, {}, [&](QByteArray body) {
		result = body;
		ended = true;
	}, [&](QNetworkReply::NetworkError) {
		ended = true;
	}));
	EXPECT_TRUE(test::WaitUntil([&] { return ended; }));
	return result;
}

std::optional<QByteArray> RestDownload(const QString &url, bool sync) {
	auto chunks = QByteArray();
	auto finished = false;
	auto failed = false;
	EXPECT_TRUE(Net::RestClient::download(
		url,
		sync,
		[&] { finished = true; },
		[&](QByteArray chunk) { chunks += chunk; },
		nullptr,
		[&](QNetworkReply::NetworkError) { failed = true; },
		nullptr));
	EXPECT_TRUE(test::WaitUntil([&] { return finished || failed; }));
	// Chunks are data as they come, also those of a transfer that fails
	// later.
	return (!chunks.isEmpty() || (finished && !failed))
		? std::make_optional(chunks)
		: std::nullopt;
}

std::optional<QByteArray> WebLoad(const QString &url) {
	static auto counter = 0;
	const auto unique = url + "?n=" + QString::number(++counter);
	auto loader = webFileLoader(unique, QString(), LoadFromCloudOrLocal, true, 2);
	auto ended = false;
	auto failed = false;
	loader.lifetime().add(loader.updates().start([](rpl::empty_value) {
	}, [&](const FileLoader::Error &) {
		failed = ended = true;
	}, [&] {
		ended = true;
	}));
	loader.start();
	EXPECT_TRUE(test::WaitUntil([&] { return ended; }));
	return (loader.finished() && !failed)
		? std::make_optional(loader.loadedBytes())
		: std::nullopt;
}

// The events the stream read are its data.
std::optional<QByteArray> EventStream(const QString &url) {
	auto client = Net::ScanToLogin(QUrl(url));
	auto statuses = std::vector<int>();
	auto lifetime = rpl::lifetime();
	client.statusEvents() | rpl::start_with_next([&](int status) {
		statuses.push_back(status);
	}, lifetime);
	EXPECT_TRUE(test::WaitUntil([&] {
		return std::find(statuses.begin(), statuses.end(), 4) != statuses.end();
	}));
	client.close(true);
	const auto scanned = std::find(statuses.begin(), statuses.end(), 1)
		!= statuses.end();
	return scanned ? std::make_optional(kEvent) : std::nullopt;
}

// The downloader hands on the status too; its caller takes a 200 only.
std::optional<QByteArray> Firmware(const QString &url) {
	auto reply = std::optional<Dialog::FirmwareReply>();
	const auto downloader = Net::CreateFirmwareDownloader();
	const auto download = downloader->start(QUrl(url), 64 * kMiB, [&](
			Dialog::FirmwareReply result) {
		reply = std::move(result);
	});
	EXPECT_NE(download, nullptr);
	EXPECT_TRUE(test::WaitUntil([&] { return reply.has_value(); }));
	return (reply && !reply->failed && !reply->tooLarge && reply->status == 200)
		? std::make_optional(reply->body)
		: std::nullopt;
}

std::optional<QByteArray> ObjectStore(const QString &url) {
	const auto client = Net::ObjectStoreClient(
		QUrl(url).adjusted(QUrl::RemovePath).toString().toStdString(),
		{ .accessKeyId = "id", .accessKeySecret = "secret" },
		"region",
		{ .caFile = LoopbackHttpServer::CertificateFile().toStdString() });
	const auto outcome = client.deleteObject("korvid-bucket", "plain/object.png");
	return outcome.ok ? std::make_optional(QByteArray()) : std::nullopt;
}

void PrintTo(const Client &client, std::ostream *out) {
	*out << client.name;
}

const auto kClients = std::vector<Client>{
	{ "RestGetSync", [](const QString &url) { return RestGet(url, true); } },
	{ "RestGetAsync", [](const QString &url) { return RestGet(url, false); } },
	{ "RestGetOnAThread", RestGetOnAThread },
	{ "RestPostAsync", RestPost },
	{ "RestDownloadSync", [](const QString &url) { return RestDownload(url, true); } },
	{ "RestDownloadAsync", [](const QString &url) { return RestDownload(url, false); } },
	{ "WebFileLoader", WebLoad },
	{ "EventStream", EventStream, true, true },
	{ "FirmwareDownloader", Firmware },
	{ "ObjectStore", ObjectStore, false },
};

class PlainReplyTest : public ::testing::TestWithParam<Client> {
protected:
	void TearDown() override {
		_server.dropConnections();
		test::RunEventsFor(20);
	}

	// The answer to every path but the target of the redirects.
	void answer(HttpResponse response) {
		_server.fallback([=](const HttpRequest &request) {
			if (request.path == "/elsewhere") {
				auto result = HttpResponse::Status(404);
				result.body = kEvent;
				return result;
			}
			return response;
		});
	}
	[[nodiscard]] std::optional<QByteArray> fetch() {
		return GetParam().fetch(_server.url("/r"));
	}

	LoopbackHttpServer _server{ LoopbackHttpServer::Scheme::Https };
};

TEST_P(PlainReplyTest, AsksForThePlainBodyAndTakesIt) {
	auto response = HttpResponse();
	response.body = GetParam().body ? kEvent : QByteArray();
	// Said outright, the plain coding is no encoding.
	response.headers.push_back({ "Content-Encoding", "identity" });
	answer(response);
	const auto data = fetch();
	ASSERT_TRUE(data.has_value());
	if (GetParam().body) {
		EXPECT_EQ(*data, kEvent);
	}
	const auto requests = _server.requests();
	ASSERT_FALSE(requests.empty());
	for (const auto &request : requests) {
		EXPECT_EQ(request.header("accept-encoding"), "identity");
	}
}

// About 1 MB that inflates to 960 MiB, sent whatever the request asked
// for: refused, and the process never holds the inflated body.
TEST_P(PlainReplyTest, EncodedBodyIsRefusedUninflated) {
	const auto bomb = HttpResponse::GzipBomb(960);
	ASSERT_LT(bomb.body.size(), 1 * kMiB);
	for (const auto chunked : { false, true }) {
		SCOPED_TRACE(chunked ? "chunked" : "with its length");
		auto response = bomb;
		response.chunked = chunked;
		answer(response);
		test::ResetPeakMemory();
		const auto before = test::ResidentMemory();
		const auto data = fetch();
		const auto peak = test::PeakResidentMemory();
		RecordProperty(
			chunked ? "chunked_peak_growth_kib" : "peak_growth_kib",
			int((peak - before) / 1024));
		EXPECT_FALSE(data.has_value());
		if (test::PeakMemoryShowsBounds()) {
			EXPECT_LT(peak - before, 64 * kMiB);
		}
	}
	// A coding among others, in any case, is still one.
	auto deflated = HttpResponse();
	deflated.headers.push_back({ "Content-Encoding", "identity, DEFLATE" });
	deflated.body = qCompress(kEvent).mid(4);
	answer(deflated);
	EXPECT_FALSE(fetch().has_value());
}

// The body of a redirect, a missing page or a server failure is no data,
// though it would read as data.
TEST_P(PlainReplyTest, NoBodyOfAFailedStatusIsData) {
	for (const auto status : { 302, 303, 304, 404, 416, 500 }) {
		SCOPED_TRACE(status);
		auto response = (status < 400)
			? HttpResponse::Redirect(status, "/elsewhere")
			: HttpResponse::Status(status);
		if (status != 304) {
			response.body = kEvent;
		}
		answer(response);
		EXPECT_FALSE(fetch().has_value());
	}
}

// The time bounds of every reply, made short for the test.
class ReplyBoundsTest : public ::testing::TestWithParam<Client> {
protected:
	void SetUp() override {
		_saved = Storage::CurrentReplyBounds();
		auto bounds = _saved;
		bounds.headersMs = kHeadersMs;
		bounds.smallMs = kSmallMs;
		bounds.rateWindowMs = kRateWindowMs;
		bounds.rateBytes = 64;
		Storage::SetReplyBounds(bounds);
	}
	void TearDown() override {
		Storage::SetReplyBounds(_saved);
		test::RunEventsFor(20);
	}

	struct Ended {
		std::optional<QByteArray> data;
		qint64 ms = 0;
		qint64 peakGrowth = 0;
	};
	[[nodiscard]] Ended fetch(test::RawReplyServer &server) {
		test::ResetPeakMemory();
		const auto before = test::ResidentMemory();
		auto timer = QElapsedTimer();
		timer.start();
		auto result = Ended{ GetParam().fetch(server.url("/r")) };
		result.ms = timer.elapsed();
		result.peakGrowth = test::PeakResidentMemory() - before;
		// The server sees its connection end, not just the client give up.
		EXPECT_TRUE(test::WaitUntil([&] { return server.open() == 0; }));
		return result;
	}

	static constexpr auto kHeadersMs = 1000;
	static constexpr auto kSmallMs = 2000;
	static constexpr auto kRateWindowMs = 1000;
	// Far beyond every bound above, far below what the hostile replies
	// would take unbounded.
	static constexpr auto kEndedWithin = 20000;
	// Qt reads and holds the headers before it shows any of them: what
	// arrives within the header time (some tens of MiB on the loopback).
	static constexpr auto kHeldWithin = 192 * kMiB;

	Storage::ReplyBounds _saved;
};

// Header lines without end, as fast as the client takes them: the request
// ends at its header time with its memory bounded.
TEST_P(ReplyBoundsTest, EndlessHeadersEnd) {
	auto server = test::RawReplyServer(LoopbackHttpServer::Scheme::Https, [](
			const QByteArray &) {
		auto counter = std::make_shared<int>(0);
		return test::RawReplyServer::Reply{
			.head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n",
			.source = [=] {
				auto block = QByteArray();
				while (block.size() < 16 * 1024) {
					block += "X-Pad-" + QByteArray::number(++*counter)
						+ ": " + QByteArray(48, 'p') + "\r\n";
				}
				return block;
			},
		};
	});
	const auto ended = fetch(server);
	RecordProperty("ended_ms", int(ended.ms));
	RecordProperty("peak_growth_kib", int(ended.peakGrowth / 1024));
	RecordProperty("server_wrote_kib", int(server.written() / 1024));
	EXPECT_FALSE(ended.data.has_value());
	EXPECT_LT(ended.ms, kEndedWithin);
	if (test::PeakMemoryShowsBounds()) {
		EXPECT_LT(ended.peakGrowth, kHeldWithin);
	}
}

// A million short header lines that do end, each a header of its own:
// refused, in time and memory.
TEST_P(ReplyBoundsTest, AMillionShortHeaderLinesAreRefused) {
	auto server = test::RawReplyServer(LoopbackHttpServer::Scheme::Https, [](
			const QByteArray &) {
		auto counter = std::make_shared<int>(0);
		return test::RawReplyServer::Reply{
			.head = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n",
			.source = [=] {
				if (*counter < 0) {
					return QByteArray();
				} else if (*counter >= 1000000) {
					*counter = -1;
					return QByteArray("\r\n");
				}
				auto block = QByteArray();
				while (block.size() < 16 * 1024 && *counter < 1000000) {
					block += "h" + QByteArray::number(++*counter) + ":\r\n";
				}
				return block;
			},
		};
	});
	const auto ended = fetch(server);
	RecordProperty("ended_ms", int(ended.ms));
	RecordProperty("peak_growth_kib", int(ended.peakGrowth / 1024));
	EXPECT_FALSE(ended.data.has_value());
	EXPECT_LT(ended.ms, kEndedWithin);
	if (test::PeakMemoryShowsBounds()) {
		EXPECT_LT(ended.peakGrowth, kHeldWithin);
	}
}

// A body that drips a byte at a time far below the minimum rate: a
// download ends once a window passes, a small reply at its whole time.
TEST_P(ReplyBoundsTest, ADripEnds) {
	if (GetParam().stream) {
		GTEST_SKIP() << "a stream may trickle for as long as it is open";
	}
	auto server = test::RawReplyServer(LoopbackHttpServer::Scheme::Https, [](
			const QByteArray &) {
		return test::RawReplyServer::Reply{
			.head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n",
			.source = [] { return QByteArray("x"); },
			.interval = 100,
		};
	});
	const auto ended = fetch(server);
	RecordProperty("ended_ms", int(ended.ms));
	EXPECT_FALSE(ended.data.has_value() && ended.data->size() == 100000);
	EXPECT_LT(ended.ms, kEndedWithin);
}

// No client asks for a part of a body, so none takes a 206 as data, nor a
// part as the whole.
TEST_P(PlainReplyTest, PartialContentIsNoData) {
	for (const auto range : { "bytes 0-99/315", "bytes 0-99/*", "bytes 0-99/100" }) {
		SCOPED_TRACE(range);
		auto response = HttpResponse::Status(206);
		response.headers.push_back({ "Content-Range", range });
		response.body = GetParam().stream
			? kEvent.leftJustified(100, '\n')
			: QByteArray(100, 'p');
		answer(response);
		EXPECT_FALSE(fetch().has_value());
	}
}

INSTANTIATE_TEST_SUITE_P(
	Clients,
	ReplyBoundsTest,
	::testing::ValuesIn(kClients),
	[](const auto &info) { return std::string(info.param.name); });

// The fake's bomb is a whole gzip stream of the size it claims, so the
// clients above refuse what Qt would have inflated.
TEST(GzipBomb, InflatesToItsSize) {
	const auto body = HttpResponse::GzipOfZeros(64);
	auto stream = z_stream();
	ASSERT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
	stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
	stream.avail_in = uInt(body.size());
	auto out = QByteArray(1024 * 1024, Qt::Uninitialized);
	auto inflated = qint64(0);
	auto nonZero = false;
	auto status = Z_OK;
	while (status == Z_OK) {
		stream.next_out = reinterpret_cast<Bytef*>(out.data());
		stream.avail_out = uInt(out.size());
		status = inflate(&stream, Z_NO_FLUSH);
		const auto produced = out.size() - int(stream.avail_out);
		nonZero = nonZero || std::any_of(out.begin(), out.begin() + produced, [](char c) {
			return c != 0;
		});
		inflated += produced;
	}
	inflateEnd(&stream);
	EXPECT_EQ(status, Z_STREAM_END);
	EXPECT_EQ(stream.avail_in, 0u);
	EXPECT_EQ(inflated, 64 * kMiB);
	EXPECT_FALSE(nonZero);
	EXPECT_LT(body.size(), 80 * 1024);
}

INSTANTIATE_TEST_SUITE_P(
	Clients,
	PlainReplyTest,
	::testing::ValuesIn(kClients),
	[](const auto &info) { return std::string(info.param.name); });

} // namespace
