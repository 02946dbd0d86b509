/*
 * Feeds byte streams to the event parser and runs the login client against scripted loopback
 * replies. Each feed() returns the events that read completed, so the parser tests join the
 * results of several calls and need no event loop. In the client tests a reply from Stream() goes
 * through start(), which routes it, connects and collects the status numbers while the wait
 * helpers run events. The reconnect tests build their own client, since there the server must be
 * missing at first.
 */
#include "network/event_stream_parser.h"
#include "network/net_scan_to_login.h"
#include "network_test_support.h"
#include "support/loopback_http.h"
#include "support/memory_use.h"

#include <atomic>

#include <gtest/gtest.h>

namespace {

using Net::EventStreamParser;
using test::HttpRequest;
using test::HttpResponse;

std::vector<QByteArray> Data(const std::vector<Net::ServerEvent> &events) {
	auto result = std::vector<QByteArray>();
	for (const auto &event : events) {
		result.push_back(event.data);
	}
	return result;
}

TEST(EventStreamParser, EverySplitOfTwoEventsGivesBoth) {
	const auto stream = QByteArray(
		"event: status\r\ndata: {\"status\":\"SCAN\",\"info\":\"\"}\r\n\r\n"
		": keep-alive\n"
		"data: {\"status\":\n"
		"data: \"COMPLETE\"}\n\n");
	// The two data lines of the second event are joined by a line feed, and the comment line
	// between the events leaves no trace.
	const auto expected = std::vector<QByteArray>{
		"{\"status\":\"SCAN\",\"info\":\"\"}",
		"{\"status\":\n\"COMPLETE\"}",
	};
	// Both ends are included, so an empty read before or after the whole stream must change
	// nothing.
	for (auto split = 0; split <= stream.size(); ++split) {
		auto parser = EventStreamParser();
		auto events = parser.feed(stream.left(split));
		const auto rest = parser.feed(stream.mid(split));
		events.insert(events.end(), rest.begin(), rest.end());
		ASSERT_EQ(Data(events), expected) << "split at " << split;
		// With a cut between \r and \n after "event: status", a parser that took them for two line
		// ends would see a blank line and could lose the name before its data came.
		EXPECT_EQ(events.front().event, "status");
	}
	auto parser = EventStreamParser();
	auto single = std::vector<Net::ServerEvent>();
	for (const auto ch : stream) {
		const auto events = parser.feed(QByteArray(1, ch));
		single.insert(single.end(), events.begin(), events.end());
	}
	EXPECT_EQ(Data(single), expected);
}

// The literal is broken after the mark because "d" and "a" are hex digits and would be read into
// the \xBF escape.
TEST(EventStreamParser, FramingRules) {
	auto parser = EventStreamParser();
	// Several in one read, bare CR endings, a field without a value, an
	// event without data (not dispatched) and a data line without a space.
	const auto events = parser.feed(
		"\xEF\xBB\xBF" "data: one\n\n"
		"data:two\rdata\r\r"
		"event: ping\nid: 7\n\n"
		"id: 9\ndata: {\"a\":{\"b\":\"}\"}}\n\n"
		"data: tail");
	// The bare "data" line adds an empty second line, so "two" becomes "two\n". Braces inside the
	// JSON string do not matter, as only line ends frame an event.
	EXPECT_EQ(Data(events), (std::vector<QByteArray>{ "one", "two\n", "{\"a\":{\"b\":\"}\"}}" }));
	EXPECT_EQ(events.back().id, "9");
	// The first line feed only ends the "data: tail" line; the second makes the blank line that
	// dispatches it.
	EXPECT_TRUE(parser.feed("\n").empty());
	EXPECT_EQ(Data(parser.feed("\n")), std::vector<QByteArray>{ "tail" });
}

TEST(EventStreamParser, EndlessLineIsDropped) {
	auto parser = EventStreamParser();
	// With the six bytes of "data: " the unfinished line is longer than kMaxPending.
	EXPECT_TRUE(parser.feed("data: " + QByteArray(EventStreamParser::kMaxPending, 'x')).empty());
	EXPECT_EQ(Data(parser.feed("\n\ndata: next\n\n")), std::vector<QByteArray>{ "next" });
}

// The byte-order mark counts only as the stream's first bytes, however the
// reads split it; later it is a part of its line.
TEST(EventStreamParser, ByteOrderMarkOnlyAtTheStart) {
	const auto mark = QByteArray("\xEF\xBB\xBF");
	// A mark after the first byte makes the field name unknown, so "b" is lost. Two of its three
	// bytes at the start do the same to "c", while "d" after the blank line still arrives.
	const struct {
		QByteArray stream;
		std::vector<QByteArray> expected;
	} cases[] = {
		{ mark + "data: a\n\n", { "a" } },
		{ "data: a\n\n" + mark + "data: b\n\n", { "a" } },
		{ "\n" + mark + "data: b\n\n", {} },
		{ mark.left(2) + "data: c\n\ndata: d\n\n", { "d" } },
	};
	for (const auto &[stream, expected] : cases) {
		// Splits 1 and 2 cut the mark itself, where the parser cannot yet tell a mark from the
		// start of a line.
		for (auto split = 0; split <= stream.size(); ++split) {
			auto parser = EventStreamParser();
			auto events = parser.feed(stream.left(split));
			const auto rest = parser.feed(stream.mid(split));
			events.insert(events.end(), rest.begin(), rest.end());
			ASSERT_EQ(Data(events), expected) << stream.toHex().constData() << " split at " << split;
		}
		auto parser = EventStreamParser();
		auto single = std::vector<Net::ServerEvent>();
		for (const auto ch : stream) {
			const auto events = parser.feed(QByteArray(1, ch));
			single.insert(single.end(), events.begin(), events.end());
		}
		EXPECT_EQ(Data(single), expected) << stream.toHex().constData();
	}
}

// What follows a dropped line in later reads is the rest of that line, not
// a line of its own; a long line read in small pieces still ends well.
TEST(EventStreamParser, RestOfDroppedLineIsNoLine) {
	auto parser = EventStreamParser();
	EXPECT_TRUE(parser.feed("data: " + QByteArray(EventStreamParser::kMaxPending, 'x')).empty());
	EXPECT_TRUE(parser.feed("data: evil\n\n").empty());
	EXPECT_EQ(Data(parser.feed("data: next\n\n")), std::vector<QByteArray>{ "next" });

	// The same parser goes on after the drop. The 262152 bytes come in 180 reads, the last of 812,
	// and only that one holds the line ends. kMaxPending must leave room for this line.
	const auto value = QByteArray(256 * 1024, 'y');
	const auto line = "data: " + value + "\n\n";
	auto events = std::vector<Net::ServerEvent>();
	for (auto i = 0; i < line.size(); i += 1460) {
		const auto part = parser.feed(line.mid(i, 1460));
		events.insert(events.end(), part.begin(), part.end());
	}
	EXPECT_EQ(Data(events), std::vector<QByteArray>{ value });
}

// With keepOpen the connection stays after the last piece, so the client sees no end of the
// stream; without it the reply ends there.
HttpResponse Stream(std::vector<HttpResponse::Piece> pieces, bool keepOpen = true) {
	auto result = HttpResponse();
	result.headers.push_back({ "Content-Type", "text/event-stream" });
	result.chunked = true;
	result.keepOpen = keepOpen;
	result.pieces = std::move(pieces);
	return result;
}

class ScanToLoginTest : public ::testing::Test {
protected:
	void SetUp() override {
		test::ClearLogLines();
		test::CaptureQtMessages();
	}
	// The client is closed and destroyed before the connections drop, so it cannot take the drop
	// for an ended stream and try again.
	void TearDown() override {
		if (_client) {
			_client->close(true);
			_client = nullptr;
		}
		_server.dropConnections();
		test::FlushEvents();
	}

	// The response is captured by value, so a repeated request gets the whole script from its
	// first piece.
	void start(HttpResponse response) {
		_server.route("/api/qrcode/v1/connect", [=](const HttpRequest &) {
			return response;
		});
		_client = std::make_unique<Net::ScanToLogin>(
			QUrl(_server.url("/api/qrcode/v1/connect?code=qr-1")));
		_client->statusEvents() | rpl::start_with_next([=, this](int status) {
			_statuses.push_back(status);
		}, _lifetime);
	}

	test::LoopbackHttpServer _server;
	std::unique_ptr<Net::ScanToLogin> _client;
	std::vector<int> _statuses;
	// Declared last and so destroyed first: the subscription writes to _statuses and has to end
	// before that vector goes.
	rpl::lifetime _lifetime;
};

TEST_F(ScanToLoginTest, ScanThenCompleteAcrossReads) {
	start(Stream({
		{ "data: {\"status\":\"SCAN\",\"info\":\"\"}\n\n", 0 },
		{ "data: {\"status\":\"COMP", 80 },
		{ "LETE\",\"info\":\"token-77\"}\n", 80 },
		{ "\n", 80 },
	}, false));
	ASSERT_TRUE(_server.waitForRequests(1));
	const auto request = _server.requests().front();
	EXPECT_EQ(request.queryValue("code"), "qr-1");
	EXPECT_EQ(request.header("connection"), "Keep-Alive");
	EXPECT_EQ(request.header("content-type"), "text/event-stream");
	EXPECT_EQ(request.header("cache-control"), "no-cache");
	EXPECT_FALSE(request.hasHeader("authorization"));
	ASSERT_TRUE(test::WaitUntil([&] { return _statuses.size() >= 2; }));
	// The reply ends after the last event: nothing more fires.
	test::RunEventsFor(300);
	// SCAN gives 1 and COMPLETE gives 3. The end of the reply adds no 4 here, unlike a stream that
	// ends without COMPLETE.
	EXPECT_EQ(_statuses, (std::vector<int>{ 1, 3 }));
	EXPECT_EQ(_client->info(), "token-77");
	EXPECT_TRUE(test::AllLogLines().filter("token-77").isEmpty());
	// Shows that the client did log what it received, so the missing token above means something.
	EXPECT_FALSE(test::AllLogLines().filter("Server data:").isEmpty());
}

TEST_F(ScanToLoginTest, SeveralEventsInOneRead) {
	start(Stream({
		{ "data: {\"status\":\"scan\"}\n\n"
			"data: {\"status\":\"SCAN\"}\n\n"
			"data: {\"status\":\"CANCEL\"}\n\n"
			"data: {\"status\":\"COMPLETE\"}\n\n", 0 },
	}));
	ASSERT_TRUE(test::WaitUntil([&] { return _statuses.size() >= 3; }));
	// Four events give three statuses: the two spellings of scan together account for a single 1.
	EXPECT_EQ(_statuses, (std::vector<int>{ 1, 2, 3 }));
	EXPECT_TRUE(_client->info().isEmpty());
}

TEST_F(ScanToLoginTest, CloseWhileOpenFiresTheErrorOnly) {
	start(Stream({ { ": waiting\n\n", 0 } }));
	// A comment line fires no status, so the open connection is the only sign that the client got
	// through.
	ASSERT_TRUE(test::WaitUntil([&] { return _server.openConnections() == 1; }));
	_client->close(true);
	// Longer than the one second between tries, so a reconnect would show up in the request count.
	test::RunEventsFor(1300);
	EXPECT_EQ(_statuses, std::vector<int>{ 6 });
	EXPECT_EQ(_server.count("/api/qrcode/v1/connect"), 1);
}

TEST_F(ScanToLoginTest, EndedStreamFiresFour) {
	start(Stream({ { ": nothing yet\n\n", 0 } }, false));
	ASSERT_TRUE(test::WaitUntil([&] { return !_statuses.empty(); }));
	// Shorter than the retry interval: a second try would get the same ending reply and could add
	// statuses.
	test::RunEventsFor(100);
	EXPECT_EQ(_statuses, std::vector<int>{ 4 });
}

// A gigabyte without a line end, then an event: the client reads it all
// within a few MiB and still hears the event.
TEST_F(ScanToLoginTest, EndlessLineStaysWithinItsBound) {
	constexpr auto kMiB = qint64(1024) * 1024;
	constexpr auto kBlocks = 1024;
	// Shared, because the response and its source are copied on the way to the server and all the
	// copies must count together.
	const auto sent = std::make_shared<std::atomic<int>>(0);
	auto response = Stream({ { "data: ", 0 } });
	// Calls 0 to 1023 return the same 1 MiB block, whose bytes QByteArray shares between copies.
	// Call 1024 ends the line and sends the event, and later calls return nothing.
	response.source = [=]() -> QByteArray {
		static const auto block = QByteArray(kMiB, 'x');
		const auto index = (*sent)++;
		if (index < kBlocks) {
			return block;
		}
		return (index == kBlocks)
			? QByteArray("\n\ndata: {\"status\":\"SCAN\"}\n\n")
			: QByteArray();
	};
	test::ResetPeakMemory();
	const auto before = test::ResidentMemory();
	start(response);
	ASSERT_TRUE(test::WaitUntil([&] { return !_statuses.empty(); }));
	const auto peak = test::PeakResidentMemory();
	RecordProperty("peak_growth_kib", int((peak - before) / 1024));
	EXPECT_EQ(_statuses, std::vector<int>{ 1 });
	// Call 1024 leaves the counter at 1025, so a larger value than kBlocks proves the whole
	// gigabyte was asked for.
	EXPECT_GT(sent->load(), kBlocks);
	if (test::PeakMemoryShowsBounds()) {
		EXPECT_LT(peak - before, 32 * kMiB);
	}
}

// A port where nothing listens any more.
quint16 DeadPort() {
	// The temporary server lives until the end of this statement, so its port is closed once the
	// caller has the number.
	return test::LoopbackHttpServer().port();
}

TEST(ScanToLoginReconnect, RefusedConnectionIsTriedAgainEverySecond) {
	const auto port = DeadPort();
	const auto url = QUrl(QString("http://127.0.0.1:%1/api/qrcode/v1/connect?code=qr-2").arg(port));
	auto client = Net::ScanToLogin(url);
	auto statuses = std::vector<int>();
	auto lifetime = rpl::lifetime();
	client.statusEvents() | rpl::start_with_next([&](int status) {
		statuses.push_back(status);
	}, lifetime);
	ASSERT_TRUE(test::WaitUntil([&] { return statuses.size() >= 2; }));
	EXPECT_EQ(statuses, (std::vector<int>{ 6, 4 }));

	// The back end comes up: the next try reaches it.
	auto server = test::LoopbackHttpServer(test::LoopbackHttpServer::Scheme::Http, port);
	// The client keeps its address, so only a server on the very same port can be reached by the
	// next try.
	ASSERT_EQ(server.port(), port);
	server.route("/api/qrcode/v1/connect", [](const HttpRequest &) {
		return Stream({ { "data: {\"status\":\"SCAN\"}\n\n", 0 } });
	});
	ASSERT_TRUE(server.waitForRequests(1));
	// Only the last status is compared, as the number of failed tries before the server was up may
	// vary.
	ASSERT_TRUE(test::WaitUntil([&] { return statuses.back() == 1; }));
	client.close(true);
	server.dropConnections();
}

TEST(ScanToLoginReconnect, CloseBeforeTheRetryStopsIt) {
	const auto url = QUrl(QString("http://127.0.0.1:%1/connect").arg(DeadPort()));
	auto client = Net::ScanToLogin(url);
	auto statuses = std::vector<int>();
	auto lifetime = rpl::lifetime();
	client.statusEvents() | rpl::start_with_next([&](int status) {
		statuses.push_back(status);
	}, lifetime);
	ASSERT_TRUE(test::WaitUntil([&] { return statuses.size() >= 2; }));
	// Comes after the 6 and 4 of the first failure but before the next try. Unlike close(true) on
	// an open stream, it must add no 6.
	client.close(false);
	test::RunEventsFor(1500);
	EXPECT_EQ(statuses, (std::vector<int>{ 6, 4 }));
}

} // namespace
