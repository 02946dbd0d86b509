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

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkProxy>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>

#include <time.h>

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
	// Asks secure addresses only.
	bool secureOnly = false;
	// Takes a body up to a bound of its own, refusing a longer one.
	bool bounded = true;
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

[[nodiscard]] double CpuSeconds() {
	auto spec = timespec();
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spec);
	return double(spec.tv_sec) + double(spec.tv_nsec) / 1e9;
}

// Runs the GUI thread's events until the server has no connection open,
// for as long as that takes; a line every ten seconds tells what a close
// that does not come costs meanwhile.
void WaitForTheClose(const test::RawReplyServer &server) {
	auto timer = QElapsedTimer();
	timer.start();
	auto next = qint64(10000);
	while (server.accepted() == 0 || server.open() != 0) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QThread::msleep(1);
		if (timer.elapsed() >= next) {
			next += 10000;
			std::printf(
				"still open after %llds: resident %lld MiB, %.1f s of CPU\n",
				static_cast<long long>(timer.elapsed() / 1000),
				static_cast<long long>(test::ResidentMemory() / kMiB),
				CpuSeconds());
			std::fflush(stdout);
		}
	}
}

void PrintTo(const Client &client, std::ostream *out) {
	*out << client.name;
}

const auto kClients = std::vector<Client>{
	{ "RestGetSync", [](const QString &url) { return RestGet(url, true); } },
	{ "RestGetAsync", [](const QString &url) { return RestGet(url, false); } },
	{ "RestGetOnAThread", RestGetOnAThread },
	{ "RestPostAsync", RestPost },
	{
		"RestDownloadSync",
		[](const QString &url) { return RestDownload(url, true); },
		true,
		false,
		false,
		false,
	},
	{
		"RestDownloadAsync",
		[](const QString &url) { return RestDownload(url, false); },
		true,
		false,
		false,
		false,
	},
	{ "WebFileLoader", WebLoad },
	{ "EventStream", EventStream, true, true, false, false },
	{ "FirmwareDownloader", Firmware, true, false, true },
	{ "ObjectStore", ObjectStore, false, false, true, false },
};

class PlainReplyTest : public ::testing::TestWithParam<Client> {
protected:
	void TearDown() override {
		_server.dropConnections();
		test::FlushEvents();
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
		test::FlushEvents();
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
		WaitForTheClose(server);
		return result;
	}

	// What an ended reply costs until the server sees its connection end.
	struct Closed {
		std::optional<QByteArray> data;
		qint64 endedMs = 0;
		qint64 closedMs = 0;
		qint64 peakGrowth = 0;
		qint64 growthAfter = 0;
		double cpu = 0.;
	};
	[[nodiscard]] Closed fetchUntilClosed(test::RawReplyServer &server) {
		test::ResetPeakMemory();
		const auto before = test::ResidentMemory();
		const auto cpu = CpuSeconds();
		auto timer = QElapsedTimer();
		timer.start();
		auto result = Closed{ GetParam().fetch(server.url("/r")) };
		result.endedMs = timer.elapsed();
		WaitForTheClose(server);
		result.closedMs = timer.elapsed();
		result.cpu = CpuSeconds() - cpu;
		result.peakGrowth = test::PeakResidentMemory() - before;
		// Nothing goes on reading once the connection is gone.
		const auto closed = test::ResidentMemory();
		test::RunEventsFor(300);
		result.growthAfter = test::ResidentMemory() - closed;
		return result;
	}

	static constexpr auto kHeadersMs = 1000;
	static constexpr auto kSmallMs = 2000;
	static constexpr auto kRateWindowMs = 1000;
	// Far beyond every bound above, far below what the hostile replies
	// would take unbounded.
	static constexpr auto kEndedWithin = 20000;
	// Headers are bounded line by line as they arrive: what a refused
	// answer leaves held is the transport's own, far below what the
	// hostile replies cost unbounded (hundreds of MiB).
	static constexpr auto kHeldWithin = 24 * kMiB;
	// Growth in the moments after the close: none but noise.
	static constexpr auto kFlatWithin = 4 * kMiB;

	Storage::ReplyBounds _saved;
};

// Header lines without end, as fast as the client takes them: the request
// ends at the bound of its header lines with its memory bounded.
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

// Replies that a bound ends, over plain http as the back end's lists are
// asked: the server sees the connection end as the bound passes (at once
// for a line bound, with the header time for a trickle), and the process
// holds no more than the bound allows, then nothing more.
TEST_P(ReplyBoundsTest, AnEndedReplyEndsItsConnection) {
	const auto headerLines = [](int perBlock) {
		return [=] {
			auto counter = std::make_shared<int>(0);
			return std::function<QByteArray()>([=] {
				auto block = QByteArray();
				for (auto i = 0; i != perBlock; ++i) {
					block += "X-Pad-" + QByteArray::number(++*counter)
						+ ": " + QByteArray(48, 'p') + "\r\n";
				}
				return block;
			});
		};
	};
	const auto repeat = [](QByteArray first, QByteArray block) {
		return [=] {
			auto started = std::make_shared<bool>(false);
			return std::function<QByteArray()>([=] {
				return std::exchange(*started, true) ? block : first + block;
			});
		};
	};
	const struct {
		const char *name;
		QByteArray head;
		std::function<std::function<QByteArray()>()> source;
		int interval = 0;
	} cases[] = {
		{
			"endless headers",
			"HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n",
			headerLines(300),
		},
		{
			"one endless header line",
			"HTTP/1.1 200 OK\r\nX-Endless: ",
			repeat(QByteArray(), QByteArray(16 * 1024, 'h')),
		},
		{
			"headers that trickle",
			"HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n",
			headerLines(1),
			50,
		},
		{
			"endless chunk-size line",
			"HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
			"Transfer-Encoding: chunked\r\n\r\n",
			repeat(QByteArray(), QByteArray(16 * 1024, '1')),
		},
		{
			"endless chunk extension",
			"HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
			"Transfer-Encoding: chunked\r\n\r\n",
			repeat("10;x=", QByteArray(16 * 1024, 'e')),
		},
	};
	for (const auto &hostile : cases) {
		SCOPED_TRACE(hostile.name);
		const auto scheme = GetParam().secureOnly
			? LoopbackHttpServer::Scheme::Https
			: LoopbackHttpServer::Scheme::Http;
		auto server = test::RawReplyServer(scheme, [&](
				const QByteArray &) {
			return test::RawReplyServer::Reply{
				.head = hostile.head,
				.source = hostile.source(),
				.interval = hostile.interval,
			};
		});
		const auto closed = fetchUntilClosed(server);
		const auto prefix = std::string(hostile.name) + ": ";
		RecordProperty(prefix + "ended_ms", int(closed.endedMs));
		RecordProperty(prefix + "closed_ms", int(closed.closedMs));
		RecordProperty(prefix + "peak_growth_kib", int(closed.peakGrowth / 1024));
		RecordProperty(prefix + "cpu_ms", int(closed.cpu * 1000));
		EXPECT_FALSE(closed.data.has_value());
		if (test::PeakMemoryShowsBounds()) {
			EXPECT_LT(closed.peakGrowth, kHeldWithin);
			EXPECT_LT(closed.growthAfter, kFlatWithin);
		}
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

// A body without end, as fast as the server can send it: a client with a
// bound of its own refuses it there, in time, holding little more than
// that bound while it reads.
TEST_P(ReplyBoundsTest, AFastEndlessBodyEnds) {
	if (!GetParam().bounded) {
		GTEST_SKIP() << "hands a body on as it comes, without a bound of its own";
	}
	auto server = test::RawReplyServer(LoopbackHttpServer::Scheme::Https, [](
			const QByteArray &) {
		return test::RawReplyServer::Reply{
			.head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n",
			.source = [] { return QByteArray(1024 * 1024, 'f'); },
		};
	});
	const auto ended = fetch(server);
	RecordProperty("ended_ms", int(ended.ms));
	RecordProperty("peak_growth_kib", int(ended.peakGrowth / 1024));
	EXPECT_FALSE(ended.data.has_value());
	EXPECT_LT(ended.ms, kEndedWithin);
	if (test::PeakMemoryShowsBounds()) {
		// The firmware's own bound of 64 MiB, twice while it grows.
		EXPECT_LT(ended.peakGrowth, 160 * kMiB);
	}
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

// A chunked body is decoded whole, with its extensions, upper-case sizes
// and trailers; a chunk that breaks the framing is no data.
TEST(ChunkedBody, DecodedWholeOrRefused) {
	const struct {
		const char *name;
		QByteArray body;
		std::optional<QByteArray> data;
	} cases[] = {
		{
			"plain",
			"5\r\nhello\r\n0\r\n\r\n",
			QByteArray("hello"),
		},
		{
			"extensions, sizes in capitals, trailers",
			"5;name=\"v\"\r\nhello\r\nA\r\n, 01234567\r\n0;last\r\n"
			"X-Check: 1\r\n\r\n",
			QByteArray("hello, 01234567"),
		},
		{
			"sizes with any number of leading zeros",
			"0000000000000000000000005\r\nhello\r\n"
			"00000000000000000000000000\r\n\r\n",
			QByteArray("hello"),
		},
		{
			"a size past what a body may be",
			"10000000000000000\r\nhello\r\n0\r\n\r\n",
			std::nullopt,
		},
		{ "a size that is no number", "5x\r\nhello\r\n0\r\n\r\n", std::nullopt },
		{ "data longer than its size", "3\r\nhello\r\n0\r\n\r\n", std::nullopt },
		{ "no last chunk", "5\r\nhello\r\n", std::nullopt },
	};
	for (const auto &chunked : cases) {
		SCOPED_TRACE(chunked.name);
		auto server = test::RawReplyServer(LoopbackHttpServer::Scheme::Http, [&](
				const QByteArray &) {
			auto sent = std::make_shared<bool>(false);
			return test::RawReplyServer::Reply{
				.head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
				.source = [=] {
					return std::exchange(*sent, true) ? QByteArray() : chunked.body;
				},
			};
		});
		EXPECT_EQ(RestGet(server.url("/r"), true), chunked.data);
	}
}

// Requests take the proxy of Qt's settings (which leaves out this
// computer's own addresses), and only that one: none named by the
// environment. The proxy is a fake on 127.0.0.1; the name it is asked for
// is never looked up.
TEST(WebProxy, QtsSettingsAndNoOther) {
	auto target = LoopbackHttpServer();
	target.fallback([](const HttpRequest &) {
		return HttpResponse::Json("{}");
	});
	{
		const auto environment = test::ScopedEnvironment(
			"http_proxy",
			"http://127.0.0.1:9");
		EXPECT_EQ(RestGet(target.url("/r"), true), QByteArray("{}"));
		EXPECT_EQ(target.count("/r"), 1);
	}
	auto asked = std::make_shared<QByteArray>();
	auto proxy = test::RawReplyServer(LoopbackHttpServer::Scheme::Http, [=](
			const QByteArray &head) {
		*asked = head.left(head.indexOf("\r\n"));
		return test::RawReplyServer::Reply{
			.head = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied",
		};
	});
	const auto port = QUrl(proxy.url("/")).port();
	QNetworkProxy::setApplicationProxy(
		QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", quint16(port)));
	const auto local = RestGet(target.url("/r"), true);
	auto proxied = std::optional<QByteArray>();
	{
		// No exception to Qt's setting comes from the environment.
		const auto upper = test::ScopedEnvironment("NO_PROXY", "*");
		const auto lower = test::ScopedEnvironment("no_proxy", "*");
		proxied = RestGet("http://backend.invalid/r", true);
	}
	QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
	EXPECT_EQ(local, QByteArray("{}"));
	EXPECT_EQ(target.count("/r"), 2);
	EXPECT_EQ(proxied, QByteArray("proxied"));
	EXPECT_EQ(*asked, "GET http://backend.invalid/r HTTP/1.1");
}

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
