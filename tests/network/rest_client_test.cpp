/*
 * Exercises Net::RestClient, and one case of Storage::NetworkManager, against an HTTP server in
 * the same process, checking which callback runs, how often, on which thread and with what value.
 * A test usually registers a route, issues a request whose callbacks write into an Outcome, runs
 * events until that is done and compares. Synchronous calls block the test's thread, so the server
 * has to answer from another one, and values that a route handler shares with the test are atomic
 * or locked. Timeouts, the shutdown state, the base URL in the environment and the socket hook
 * outlast a single call, so tests that change them put them back.
 */
#include "Storage/file_download/web_transport.h"
#include "network/net_rest_client.h"
#include "network_test_support.h"
#include "support/loopback_http.h"
#include "support/memory_use.h"
#include "support/nested_loop_guard.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;

// What one request reported. KeepData and KeepError raise the same counter, so a request that
// reported both a body and an error ends with calls at 2. The optionals tell "never called" from
// an empty body or from error 0, which is a result in its own right here. The fields have no lock:
// they are read after the callback has run on the reading thread.
struct Outcome {
	std::optional<QByteArray> data;
	std::optional<int> error;
	QThread *thread = nullptr;
	int calls = 0;

	// Turns true on success and on failure alike, so a wait on it also ends when the wrong
	// callback runs, and the comparisons then show which one it was.
	[[nodiscard]] bool done() const {
		return calls > 0;
	}
};

// The callback keeps a reference, so the Outcome has to outlive the request; with asynchronous
// calls the test waits for done() before leaving the scope.
Net::DataCallback KeepData(Outcome &outcome) {
	return [&](QByteArray body) {
		outcome.data = body;
		outcome.thread = QThread::currentThread();
		++outcome.calls;
	};
}

Net::ErrorCallback KeepError(Outcome &outcome) {
	return [&](QNetworkReply::NetworkError error) {
		// Kept as an int so that it compares directly with plain numbers such as 0 and with the
		// client's own codes such as kEncodedError.
		outcome.error = int(error);
		outcome.thread = QThread::currentThread();
		++outcome.calls;
	};
}

// Shorter transfer limits for the tests that wait for them.
class ShortTimeouts final {
public:
	// The initializer reads the limits in force before the body replaces them; the destructor
	// depends on that order to put the old ones back, also when an ASSERT leaves the test early.
	ShortTimeouts() : _saved(Net::RestClient::CurrentTimeouts()) {
		Net::RestClient::SetTimeouts({
			.get = 400,
			.post = 300,
			.download = 350,
			.probe = 300,
		});
	}
	~ShortTimeouts() {
		Net::RestClient::SetTimeouts(_saved);
	}

private:
	Net::RestClient::Timeouts _saved;

};

enum class Method {
	Get,
	Post,
};

// One row of the rule table. Each row sets either data or error, and the one left empty is checked
// too: it states that the other callback must not have run.
struct RuleCase {
	const char *name;
	Method method;
	bool sync;
	HttpResponse response;
	std::optional<QByteArray> data;
	std::optional<int> error;
};

class RestRuleTest : public ::testing::TestWithParam<RuleCase> {
};

// A length the body does not match: chunked framing decides the body, the
// Content-Length beside it stays on the reply.
HttpResponse WrongLength() {
	// The pieces make 5 + 4 = 9 bytes beside an announced 10. The table expects a GET to refuse
	// this with error 0 and a POST to deliver "123456789".
	auto result = HttpResponse();
	result.chunked = true;
	result.pieces = { { "12345", 0 }, { "6789", 0 } };
	result.contentLength = 10;
	return result;
}

// Compressed although the request asked for the body as it stands.
HttpResponse Deflated() {
	auto result = HttpResponse();
	result.headers.push_back({ "Content-Encoding", "deflate" });
	// qCompress puts a four-byte length before the zlib stream; mid(4) drops it, since HTTP's
	// "deflate" coding is the zlib stream alone.
	result.body = qCompress(QByteArray(64, 'x')).mid(4);
	return result;
}

// The body is there to show that it is not delivered: the 302 cases expect no data and error 0.
HttpResponse Moved(int status) {
	auto result = HttpResponse::Redirect(status, "/elsewhere");
	result.body = "moved";
	return result;
}

HttpResponse Body(int status, const QByteArray &body) {
	auto result = HttpResponse::Status(status);
	result.body = body;
	return result;
}

// A reply that never comes: the connection stays open without a byte.
HttpResponse Silent() {
	auto result = HttpResponse();
	result.keepOpen = true;
	result.noContentLength = true;
	return result;
}

// The errors that requests of other threads report, in order.
class ErrorLog final {
public:
	// The callback holds the log's address, so the log must outlive the threads that use it; the
	// tests join their workers before reading it or leaving. The lock is needed because the
	// callbacks run on the requesting thread.
	[[nodiscard]] Net::ErrorCallback callback() {
		return [this](QNetworkReply::NetworkError error) {
			const auto lock = std::lock_guard(_mutex);
			_errors.push_back(error);
		};
	}
	// Returns a copy made under the lock, so the caller can compare it without holding the mutex.
	[[nodiscard]] std::vector<QNetworkReply::NetworkError> errors() {
		const auto lock = std::lock_guard(_mutex);
		return _errors;
	}

private:
	std::mutex _mutex;
	std::vector<QNetworkReply::NetworkError> _errors;

};

// A download whose failure alone is reported.
void DownloadReportingErrors(const QString &url, Net::ErrorCallback onError) {
	// Passes true for a synchronous transfer, so an error is in the log before this returns and
	// the log's order follows the order of the calls.
	Net::RestClient::download(
		url,
		true,
		nullptr,
		nullptr,
		nullptr,
		std::move(onError),
		nullptr);
}

TEST_P(RestRuleTest, ReachesTheRightCallback) {
	const auto &param = GetParam();
	auto server = LoopbackHttpServer();
	server.route("/r", [=](const HttpRequest &) { return param.response; });
	auto outcome = Outcome();
	const auto issued = (param.method == Method::Get)
		? Net::RestClient::get(server.url("/r"), param.sync, {}, {}, KeepData(outcome), KeepError(outcome))
		: Net::RestClient::post(server.url("/r"), "{}", param.sync, {}, KeepData(outcome), KeepError(outcome));
	ASSERT_TRUE(issued);
	// A synchronous call must have reported by the time it returns. Checked before WaitUntil runs
	// events, which would hide a late callback.
	if (param.sync) {
		EXPECT_TRUE(outcome.done());
	}
	ASSERT_TRUE(test::WaitUntil([&] { return outcome.done(); }));
	// WaitUntil stops at the first callback; running events a little longer gives a wrong second
	// one the chance to raise calls to 2.
	test::RunEventsFor(20);
	EXPECT_EQ(outcome.calls, 1);
	EXPECT_EQ(outcome.data, param.data);
	EXPECT_EQ(outcome.error, param.error);
}

// Error 0 marks replies that are refused although the network layer reported no error: redirects,
// 300, 304 and a GET whose length does not match. HTTP failures such as 404 and 500 carry Qt's own
// code, and their JSON bodies are not passed on as data.
INSTANTIATE_TEST_SUITE_P(Cases, RestRuleTest, ::testing::Values(
	RuleCase{ "SyncGet", Method::Get, true, Body(200, "hello"), "hello", std::nullopt },
	RuleCase{ "AsyncGet", Method::Get, false, Body(200, "hello"), "hello", std::nullopt },
	RuleCase{ "SyncGetLengthMismatch", Method::Get, true, WrongLength(), std::nullopt, 0 },
	RuleCase{ "AsyncGetLengthMismatch", Method::Get, false, WrongLength(), std::nullopt, 0 },
	RuleCase{ "SyncPostLengthMismatch", Method::Post, true, WrongLength(), "123456789", std::nullopt },
	RuleCase{ "SyncGetCompressed", Method::Get, true, Deflated(), std::nullopt,
		int(Net::RestClient::kEncodedError) },
	RuleCase{ "AsyncPostCompressed", Method::Post, false, Deflated(), std::nullopt,
		int(Net::RestClient::kEncodedError) },
	RuleCase{ "SyncPost302", Method::Post, true, Moved(302), std::nullopt, 0 },
	RuleCase{ "AsyncPost302", Method::Post, false, Moved(302), std::nullopt, 0 },
	RuleCase{ "AsyncGet304", Method::Get, false, Body(304, ""), std::nullopt, 0 },
	RuleCase{ "SyncGet300", Method::Get, true, Body(300, "choices"), std::nullopt, 0 },
	RuleCase{ "SyncGet404", Method::Get, true, Body(404, "{\"code\":404}"),
		std::nullopt, int(QNetworkReply::ContentNotFoundError) },
	RuleCase{ "AsyncPost500", Method::Post, false, Body(500, "{\"code\":500}"),
		std::nullopt, int(QNetworkReply::InternalServerError) }
), [](const auto &info) { return std::string(info.param.name); });

// The query list takes the place of the address's own query instead of adding to it. The value
// "x+y&z=1" holds characters that have a meaning inside a query: left unescaped, its "&" would
// split off a third item.
TEST(RestClient, SendsHeadersAndReplacesTheQuery) {
	auto server = LoopbackHttpServer();
	server.route("/q", [](const HttpRequest &) { return Body(200, "{}"); });
	auto outcome = Outcome();
	ASSERT_TRUE(Net::RestClient::get(
		server.url("/q?old=1&token=x"),
		true,
		{ { "Authorization", "tok en" }, { "Content-Type", "application/json" } },
		{ { "b", "x+y&z=1" }, { "a", "\xe6\x96\x87" } },
		KeepData(outcome),
		KeepError(outcome)));
	// With an empty list the old query goes as well, so the target below is "/q" without even a
	// question mark.
	ASSERT_TRUE(Net::RestClient::get(server.url("/q?old=1"), true, {}, {}, KeepData(outcome), KeepError(outcome)));
	const auto requests = server.requests();
	ASSERT_EQ(requests.size(), 2u);
	EXPECT_EQ(requests[0].header("connection"), "close");
	EXPECT_EQ(requests[0].header("authorization"), "tok en");
	EXPECT_EQ(requests[0].header("content-type"), "application/json");
	// Two items, a and b: neither old nor token from the address is left.
	EXPECT_EQ(requests[0].query.queryItems(QUrl::FullyDecoded).size(), 2);
	EXPECT_EQ(requests[0].queryValue("a"), QString::fromUtf8("\xe6\x96\x87"));
	EXPECT_EQ(requests[0].queryValue("b"), "x+y&z=1");
	EXPECT_EQ(requests[1].target, "/q");
}

TEST(RestClient, AsyncCallFromAWorkerRunsOnTheGuiThread) {
	auto server = LoopbackHttpServer();
	server.route("/w", [](const HttpRequest &) { return Body(200, "ok"); });
	auto outcome = Outcome();
	auto returned = std::atomic<bool>(false);
	auto worker = std::thread([&] {
		returned = Net::RestClient::get(server.url("/w"), false, {}, {}, KeepData(outcome), KeepError(outcome));
	});
	// Joining blocks this thread without running its events, so the count of 0 below is taken
	// while the request is still queued.
	worker.join();
	// Nothing was sent from the worker: the request waits for the GUI thread.
	EXPECT_TRUE(returned);
	EXPECT_EQ(server.requests().size(), 0u);
	ASSERT_TRUE(test::WaitUntil([&] { return outcome.done(); }));
	EXPECT_EQ(outcome.data, QByteArray("ok"));
	EXPECT_EQ(outcome.thread, QCoreApplication::instance()->thread());
}

// Both outcomes are filled on the GUI thread although the work runs elsewhere, which is why they
// can be plain locals read after the wait.
TEST(RestClient, BackgroundRequestsReportOnTheGuiThread) {
	auto server = LoopbackHttpServer();
	server.route("/b", [](const HttpRequest &request) {
		return Body(200, "got " + request.body);
	});
	auto posted = Outcome();
	Net::RestClient::postInBackground(server.url("/b"), "x", {}, KeepData(posted), KeepError(posted));
	auto refused = Outcome();
	// The background form has no result to check here, so an address that cannot be requested is
	// reported through the error callback, as 99. The direct calls return false instead and call
	// nothing.
	Net::RestClient::getInBackground("notaurl", {}, {}, KeepData(refused), KeepError(refused));
	ASSERT_TRUE(test::WaitUntil([&] { return posted.done() && refused.done(); }));
	EXPECT_EQ(posted.data, QByteArray("got x"));
	EXPECT_EQ(posted.thread, QCoreApplication::instance()->thread());
	EXPECT_EQ(refused.error, 99);
	EXPECT_EQ(refused.thread, QCoreApplication::instance()->thread());
}

// A refused address gives false and no callback. One Outcome serves all eight calls, four
// addresses by get and by download, so a callback from any of them would show in the last check.
TEST(RestClient, OnlyWebAddressesAreRequested) {
	auto outcome = Outcome();
	for (const auto url : { "file:///etc/hostname", "data:text/plain,x", "qrc:/a", "" }) {
		EXPECT_FALSE(Net::RestClient::get(url, true, {}, {}, KeepData(outcome), KeepError(outcome)));
		EXPECT_FALSE(Net::RestClient::download(url, true, nullptr, nullptr, nullptr, KeepError(outcome), nullptr));
	}
	EXPECT_FALSE(outcome.done());
}

// A download that fails is failed once: Qt warns of a reply failed twice
// ("Internal problem, this method must only be called once").
TEST(RestClient, AFailedDownloadIsReportedAndFailedOnce) {
	// Capturing starts and the old lines go before the transfer, so the search for "Internal
	// problem" at the end covers what was logged from here on.
	test::CaptureQtMessages();
	test::ClearLogLines();
	// The connection ends before the announced length has come.
	auto server = LoopbackHttpServer();
	const auto url = server.url("/cut");
	server.route("/cut", [](const HttpRequest &) {
		auto result = HttpResponse();
		result.contentLength = 100;
		result.pieces = { { "part", 0 } };
		return result;
	});
	// The counters are shared and captured by value, so a callback that came after the test had
	// ended would still write to live memory.
	auto errors = std::make_shared<int>(0);
	auto finished = std::make_shared<int>(0);
	ASSERT_TRUE(Net::RestClient::download(
		url,
		false,
		[=] { ++*finished; },
		nullptr,
		nullptr,
		[=](int) { ++*errors; },
		nullptr));
	ASSERT_TRUE(test::WaitUntil([&] { return *errors > 0; }));
	// The wait above ends at the first error. Work still under way has to finish before the counts
	// and the log can show that nothing followed it.
	test::WaitForBackgroundWork();
	EXPECT_EQ(*errors, 1);
	EXPECT_EQ(*finished, 0);
	EXPECT_TRUE(test::AllLogLines().filter("Internal problem").isEmpty())
		<< test::AllLogLines().join('\n').toStdString();
}

// The server sends 4 of 100 announced bytes and keeps the connection open, so neither an end of
// data nor a disconnect can finish the transfer and only the time limit does.
TEST(RestClient, StalledTransfersFailAfterTheirTimeout) {
	const auto timeouts = ShortTimeouts();
	auto server = LoopbackHttpServer();
	server.route("/stall", [](const HttpRequest &) {
		auto result = HttpResponse();
		result.contentLength = 100;
		result.pieces = { { "part", 0 } };
		result.keepOpen = true;
		return result;
	});
	auto get = Outcome();
	auto post = Outcome();
	auto downloaded = Outcome();
	// The calls are synchronous and run one after the other, each waiting out its own limit.
	// Results are read from the outcomes, where a timeout appears as OperationCanceledError and
	// the partial body is not delivered.
	Net::RestClient::get(server.url("/stall"), true, {}, {}, KeepData(get), KeepError(get));
	Net::RestClient::post(server.url("/stall"), "x", true, {}, KeepData(post), KeepError(post));
	Net::RestClient::download(server.url("/stall"), true, nullptr, nullptr, nullptr, KeepError(downloaded), nullptr);
	for (const auto outcome : { &get, &post, &downloaded }) {
		EXPECT_FALSE(outcome->data.has_value());
		EXPECT_EQ(outcome->error, int(QNetworkReply::OperationCanceledError));
	}
	// The route left its connections open, so they are dropped before the server goes out of
	// scope.
	server.dropConnections();
}

TEST(RestClient, ProbeNeedsAnAnswerWithoutError) {
	const auto timeouts = ShortTimeouts();
	auto server = LoopbackHttpServer();
	// isNetworkAvailable takes no address; this variable leads it to the server for the length of
	// the test.
	const auto base = test::ScopedEnvironment(
		"KORVID_CONNECT_BASE_URL",
		server.url("/api"));
	// Atomic because the server's handler reads it on another thread while the test changes it
	// between probes.
	auto status = std::make_shared<std::atomic<int>>(200);
	server.route("/api", [=](const HttpRequest &) {
		auto result = HttpResponse::Status(*status);
		// Status 0 stands for an answer held back beyond the probe's shortened limit, so the third
		// probe covers the timeout.
		if (*status == 0) {
			result.delay = 5000;
		}
		return result;
	});
	EXPECT_TRUE(Net::RestClient::isNetworkAvailable());
	*status = 404;
	EXPECT_FALSE(Net::RestClient::isNetworkAvailable());
	*status = 0;
	EXPECT_FALSE(Net::RestClient::isNetworkAvailable());
	// Three probes make three requests: no answer is reused and a failed probe is not repeated.
	EXPECT_EQ(server.count("/api"), 3);
	EXPECT_EQ(server.requests().front().header("connection"), "close");
}

TEST(RestClient, DownloadReportsItsPartsAndOneFailure) {
	auto server = LoopbackHttpServer();
	server.route("/file", [](const HttpRequest &) {
		auto result = HttpResponse();
		result.pieces = { { "abc", 0 }, { "def", 30 } };
		return result;
	});
	server.route("/missing", [](const HttpRequest &) {
		return Body(404, "nothing");
	});
	auto chunks = QByteArray();
	// Starts at -1 so that a size of 0 could be told from a size never reported.
	auto size = qint64(-1);
	auto lastProgress = std::pair<qint64, qint64>();
	auto finished = 0;
	auto errors = 0;
	ASSERT_TRUE(Net::RestClient::download(
		server.url("/file"),
		false,
		[&] { ++finished; },
		[&](QByteArray chunk) { chunks += chunk; },
		[&](qint64 received, qint64 total) { lastProgress = { received, total }; },
		[&](QNetworkReply::NetworkError) { ++errors; },
		[&](qint64 value) { size = value; }));
	ASSERT_TRUE(test::WaitUntil([&] { return finished > 0; }));
	// The pieces "abc" and "def" make 6 bytes, which must agree in three places: the joined
	// chunks, the reported size and the last progress pair.
	EXPECT_EQ(chunks, "abcdef");
	EXPECT_EQ(size, 6);
	EXPECT_EQ(lastProgress, std::make_pair(qint64(6), qint64(6)));

	// Uses the same counters as the first download, so finished has to stay at 1 while errors goes
	// from 0 to 1.
	ASSERT_TRUE(Net::RestClient::download(
		server.url("/missing"),
		false,
		[&] { ++finished; },
		nullptr,
		nullptr,
		[&](QNetworkReply::NetworkError) { ++errors; },
		nullptr));
	ASSERT_TRUE(test::WaitUntil([&] { return errors > 0; }));
	// Leaves time for a second error, or a finish after the error, before the counts are compared.
	test::RunEventsFor(50);
	EXPECT_EQ(errors, 1);
	EXPECT_EQ(finished, 1);
}

// The guard counts a loop run under it, and nothing for work only posted.
TEST(NestedLoopGuard, CountsLoopsRunUnderIt) {
	{
		auto guard = test::NestedLoopGuard();
		// The timer is only queued here. No events are processed before the check, so the guard
		// must still read 0.
		QTimer::singleShot(0, [] {});
		EXPECT_EQ(guard.passes(), 0);
	}
	{
		auto guard = test::NestedLoopGuard();
		auto loop = QEventLoop();
		// Queued before exec(), so the loop's own event processing runs quit and the loop ends by
		// itself.
		QTimer::singleShot(0, &loop, &QEventLoop::quit);
		loop.exec();
		EXPECT_GT(guard.passes(), 0);
	}
	{
		auto guard = test::NestedLoopGuard();
		QCoreApplication::processEvents();
		EXPECT_GT(guard.passes(), 0);
	}
}

// A synchronous call of the GUI thread runs no event of it under the
// caller: no timer, no queued call, no loop. Its callbacks run on the GUI
// thread before it returns, in order, and one of them may end the
// transfer.
TEST(RestClient, TheGuiThreadsSynchronousCallsRunNoEvents) {
	auto server = LoopbackHttpServer();
	server.route("/r", [](const HttpRequest &) { return Body(200, "{}"); });
	server.route("/api", [](const HttpRequest &) { return Body(200, "{}"); });
	server.route("/file", [](const HttpRequest &) {
		auto result = HttpResponse();
		result.pieces = { { "abc", 0 }, { "def", 30 } };
		return result;
	});
	server.route("/long", [](const HttpRequest &) {
		auto result = HttpResponse();
		// 200 one-byte pieces with a pause before or after each keep this transfer going long
		// enough to be ended from its first chunk.
		result.contentLength = 200;
		for (auto i = 0; i != 200; ++i) {
			result.pieces.push_back({ "x", 20 });
		}
		return result;
	});
	const auto gui = QThread::currentThread();
	auto posted = 0;
	// Queues two pieces of work, a timer and a queued call. If a synchronous call ran events,
	// posted would leave 0 before that call returned.
	const auto post = [&] {
		QTimer::singleShot(0, [&] { ++posted; });
		QMetaObject::invokeMethod(QCoreApplication::instance(), [&] {
			++posted;
		}, Qt::QueuedConnection);
	};
	struct Call {
		const char *name;
		std::function<bool(Outcome &)> run;
	};
	const auto calls = std::vector<Call>{
		{ "get", [&](Outcome &outcome) {
			return Net::RestClient::get(server.url("/r"), true, {}, {}, KeepData(outcome), KeepError(outcome));
		} },
		{ "post", [&](Outcome &outcome) {
			return Net::RestClient::post(server.url("/r"), "{}", true, {}, KeepData(outcome), KeepError(outcome));
		} },
		{ "put", [&](Outcome &outcome) {
			return Net::RestClient::put(server.url("/r"), "{}", true, {}, KeepData(outcome), KeepError(outcome));
		} },
		{ "download", [&](Outcome &outcome) {
			// The chunk callback and the finish callback share this buffer. Copying it into the
			// Outcome at the finish lets a download go through the same checks as get, post and
			// put.
			auto chunks = std::make_shared<QByteArray>();
			return Net::RestClient::download(server.url("/file"), true, [&, chunks] {
				outcome.data = *chunks;
				outcome.thread = QThread::currentThread();
				++outcome.calls;
			}, [=](QByteArray chunk) {
				EXPECT_EQ(QThread::currentThread(), gui);
				*chunks += chunk;
			}, nullptr, KeepError(outcome), nullptr);
		} },
	};
	for (const auto &call : calls) {
		SCOPED_TRACE(call.name);
		posted = 0;
		post();
		auto outcome = Outcome();
		// Created after the work is posted and right before the call, so passes() covers the call
		// itself.
		auto guard = test::NestedLoopGuard();
		EXPECT_TRUE(call.run(outcome));
		EXPECT_EQ(guard.passes(), 0);
		EXPECT_EQ(posted, 0);
		EXPECT_EQ(outcome.calls, 1);
		EXPECT_EQ(outcome.thread, gui);
		EXPECT_FALSE(outcome.error.has_value());
		// Only now do events run. Reaching 2 proves that both items were really pending during the
		// call, without which the 0 above would mean nothing.
		test::RunEventsFor(10);
		EXPECT_EQ(posted, 2);
	}
	{
		auto guard = test::NestedLoopGuard();
		const auto base = test::ScopedEnvironment(
			"KORVID_CONNECT_BASE_URL",
			server.url("/api"));
		EXPECT_TRUE(Net::RestClient::isNetworkAvailable());
		EXPECT_EQ(guard.passes(), 0);
	}
	// Ended from its own callback, as a catalogue's download is.
	auto received = 0;
	auto error = std::optional<int>();
	auto guard = test::NestedLoopGuard();
	// Returns true even though the transfer is cut short: the result says that the request was
	// made, while the end is reported through the error callback. Fewer than 200 bytes show that
	// the abort took effect before the whole body had come.
	EXPECT_TRUE(Net::RestClient::download(server.url("/long"), true, nullptr, [&](QByteArray chunk) {
		received += chunk.size();
		Net::RestClient::abortCurrentTransfer();
	}, nullptr, [&](QNetworkReply::NetworkError code) { error = int(code); }, nullptr));
	EXPECT_EQ(guard.passes(), 0);
	EXPECT_EQ(error, int(QNetworkReply::OperationCanceledError));
	EXPECT_LT(received, 200);
}

TEST(RestClient, CancelledGroupEndsItsThreadsRequests) {
	auto server = test::LoopbackHttpServer();
	server.route("/stall", [](const test::HttpRequest &) { return Silent(); });
	const auto group = std::make_shared<Net::CancelGroup>();
	auto log = ErrorLog();
	auto worker = std::thread([&] {
		// Ties the requests this thread makes to the group while the scope lives; the main thread
		// holds the same group and cancels it from outside.
		const auto scope = Net::CancelGroup::Scope(group);
		Net::RestClient::get(server.url("/stall"), true, {}, {}, nullptr, log.callback());
		DownloadReportingErrors(server.url("/stall"), log.callback());
		Net::RestClient::releaseThreadManager();
	});
	// Cancelling waits until the first request has arrived. An earlier cancel could stop it from
	// being sent, and the count would be 0 instead of 1.
	ASSERT_TRUE(server.waitForRequests(1));
	group->cancel();
	worker.join();
	// The second request never reached the server.
	EXPECT_EQ(server.count("/stall"), 1);
	// One error for each call: the get that was cut while waiting and the download that was
	// refused afterwards.
	EXPECT_EQ(log.errors(), (std::vector<QNetworkReply::NetworkError>{
		QNetworkReply::OperationCanceledError,
		QNetworkReply::OperationCanceledError,
	}));
}

// The application ends while a worker waits for a reply that never
// comes: its requests end at once, later ones are not made, and a new
// start makes them again.
TEST(RestClient, ShutdownEndsOtherThreadsRequestsAndWaitsForThem) {
	auto server = test::LoopbackHttpServer();
	server.route("/stall", [](const test::HttpRequest &) { return Silent(); });
	server.route("/ok", [](const test::HttpRequest &) {
		return test::HttpResponse::Json("{}");
	});
	auto log = ErrorLog();
	const auto base = test::ScopedEnvironment(
		"KORVID_CONNECT_BASE_URL",
		server.url("/ok"));
	auto shutDown = std::atomic<bool>(false);
	// A plain optional is enough: the worker writes it and the test reads it after join().
	auto probed = std::optional<bool>();
	auto worker = std::thread([&] {
		Net::RestClient::post(
			server.url("/stall"),
			"{}",
			true,
			{ { "Content-Type", "application/json" } },
			nullptr,
			log.callback());
		// Holds the worker until Shutdown() has returned, so the three calls below surely come
		// after it.
		while (!shutDown) {
			std::this_thread::yield();
		}
		Net::RestClient::get(server.url("/ok"), true, {}, {}, nullptr, log.callback());
		DownloadReportingErrors(server.url("/ok"), log.callback());
		probed = Net::RestClient::isNetworkAvailable();
		// After the shutdown the manager is left to the process's end.
		Net::RestClient::releaseThreadManager();
	});
	ASSERT_TRUE(server.waitForRequests(1));
	auto clock = QElapsedTimer();
	clock.start();
	Net::RestClient::Shutdown();
	// Staying under the wait's limit shows that Shutdown() returned because the stalled request
	// ended, not because the time ran out.
	EXPECT_LT(clock.elapsed(), Net::RestClient::kShutdownWait);
	shutDown = true;
	worker.join();
	// The shutdown lasts until this call. Without it, the second thread's request below and the
	// tests that follow would be refused.
	Net::RestClient::Start();
	EXPECT_EQ(server.count("/ok"), 0);
	EXPECT_EQ(probed, false);
	// Three errors from four calls: the post that was cut, then the get and the download that were
	// refused. The probe has no callback and answers with false.
	EXPECT_EQ(log.errors(), (std::vector<QNetworkReply::NetworkError>(
		3,
		QNetworkReply::OperationCanceledError)));

	auto answered = std::optional<QByteArray>();
	// A fresh thread makes the request, so the restart is shown to hold for a thread that took no
	// part in the shutdown.
	auto again = std::thread([&] {
		Net::RestClient::get(server.url("/ok"), true, {}, {}, [&](QByteArray body) {
			answered = body;
		}, nullptr);
		Net::RestClient::releaseThreadManager();
	});
	again.join();
	EXPECT_EQ(answered, QByteArray("{}"));
}

// A body of mebibyte blocks, made as the client takes them; counts what
// went out.
HttpResponse Endless(
		const std::shared_ptr<std::atomic<qint64>> &sent,
		qint64 mebibytes,
		std::optional<qint64> announced = std::nullopt) {
	// One static block is handed out again and again. QByteArray shares its data between copies,
	// so the server, which lives in the measured process, adds little to the peak.
	static const auto block = QByteArray(1024 * 1024, 'x');
	auto result = HttpResponse();
	result.contentLength = announced;
	result.source = [=] {
		// An empty array ends the body. The product is 64-bit: 2,200 MiB is 2,306,867,200 bytes,
		// more than a 32-bit int can hold.
		if (*sent >= mebibytes * block.size()) {
			return QByteArray();
		}
		*sent += block.size();
		return block;
	};
	return result;
}

// One way of asking for the huge body. Rows that leave slack out get 96; the POST row sets 192.
struct BoundCase {
	const char *name;
	Method method;
	bool sync;
	// The Content-Length that the reply announces, if any.
	std::optional<qint64> announced;
	// What the process may grow by beyond the body's bound, in MiB: the
	// network layer's buffers (it reads a POST's reply further ahead
	// before the transfer stops).
	int slack = 96;
};

class RestBoundTest : public ::testing::TestWithParam<BoundCase> {
};

// A 2,200 MiB reply is cut while it streams: the client never holds more
// than the bound, and the server stops being read soon after it.
TEST_P(RestBoundTest, HugeBodyFailsWithinItsBound) {
	const auto &param = GetParam();
	constexpr auto kMiB = qint64(1024) * 1024;
	constexpr auto kTotal = qint64(2200);
	const auto sent = std::make_shared<std::atomic<qint64>>(0);
	auto server = LoopbackHttpServer();
	server.route("/huge", [=](const HttpRequest &) {
		return Endless(sent, kTotal, param.announced);
	});
	auto outcome = Outcome();
	// The old peak is cleared and the current use read before the request, so that peak - before
	// is the growth during this transfer.
	test::ResetPeakMemory();
	const auto before = test::ResidentMemory();
	const auto issued = (param.method == Method::Get)
		? Net::RestClient::get(server.url("/huge"), param.sync, {}, {}, KeepData(outcome), KeepError(outcome))
		: Net::RestClient::post(server.url("/huge"), "{}", param.sync, {}, KeepData(outcome), KeepError(outcome));
	ASSERT_TRUE(issued);
	ASSERT_TRUE(test::WaitUntil([&] { return outcome.done(); }));
	const auto peak = test::PeakResidentMemory();
	// Kept in the test report for comparison between runs, in KiB so that the figure fits an int.
	RecordProperty("peak_growth_kib", int((peak - before) / 1024));
	EXPECT_FALSE(outcome.data.has_value());
	EXPECT_EQ(outcome.error, int(Net::RestClient::kTooLargeError));
	// Measured on the server's side: of 2,200 MiB, fewer than 256 may have been produced when the
	// client gives up, so the rest was never read and thrown away.
	EXPECT_LT(sent->load(), 256 * kMiB);
	// The bound itself and the network layer's buffers.
	if (test::PeakMemoryShowsBounds()) {
		EXPECT_LT(peak - before, Net::RestClient::kMaxReplyBody + param.slack * kMiB);
	}
}

// Three rows announce no length, so the excess shows only as the body comes in. The last announces
// the full 2,200 MiB and must end with the same error.
INSTANTIATE_TEST_SUITE_P(Cases, RestBoundTest, ::testing::Values(
	BoundCase{ "SyncGet", Method::Get, true, std::nullopt },
	BoundCase{ "AsyncGet", Method::Get, false, std::nullopt },
	BoundCase{ "AsyncPost", Method::Post, false, std::nullopt, 192 },
	BoundCase{ "SyncGetAnnounced", Method::Get, true, 2200 * qint64(1024 * 1024) }
), [](const auto &info) { return std::string(info.param.name); });

TEST(RestClient, BodyUpToItsBoundArrivesWhole) {
	auto server = LoopbackHttpServer();
	server.route("/b", [](const HttpRequest &request) {
		return Body(200, QByteArray(request.queryValue("n").toInt(), 'y'));
	});
	// The limit passed with the call is 1000 and is inclusive: 1000 bytes arrive whole, 1001 give
	// kTooLargeError and no partial data.
	for (const auto &[size, fits] : { std::pair{ 1000, true }, std::pair{ 1001, false } }) {
		auto outcome = Outcome();
		ASSERT_TRUE(Net::RestClient::get(
			server.url("/b"),
			true,
			{},
			{ { "n", QString::number(size) } },
			KeepData(outcome),
			KeepError(outcome),
			1000));
		EXPECT_EQ(outcome.data.has_value(), fits) << size;
		if (fits) {
			EXPECT_EQ(outcome.data->size(), size);
		} else {
			EXPECT_EQ(outcome.error, int(Net::RestClient::kTooLargeError));
		}
	}
}

// Counts the process's open descriptors through Linux's /proc. QDir::System is needed because the
// links of sockets point at no real file and would be left out otherwise. Listing the directory
// opens a descriptor too, so the number only serves for comparing one call with another.
[[nodiscard]] int OpenDescriptors() {
	return int(QDir("/proc/self/fd").entryList(
		QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// A stream ended as its socket is made, before it connects, and deleted
// only once another request is under way (as the login dialog drops its QR
// stream and tells the server at once): libcurl closes such a socket
// without a word, its number may be the other request's by then, and
// ending the stream again must leave that one be.
TEST(WebTransport, AStreamEndedBeforeItConnectsLeavesTheNextRequestAlone) {
	auto server = LoopbackHttpServer();
	server.route("/stream", [](const HttpRequest &) {
		auto result = HttpResponse();
		result.chunked = true;
		result.keepOpen = true;
		result.pieces = { { ": waiting\n\n", 0 } };
		return result;
	});
	auto mutex = std::mutex();
	auto changed = std::condition_variable();
	// Three flags under one mutex set the order of a round: opened says that the stream's socket
	// exists, connect lets the hook return, and answer lets the "/held" reply go out.
	auto opened = false;
	auto connect = false;
	auto answer = false;
	server.route("/held", [&](const HttpRequest &) {
		auto lock = std::unique_lock(mutex);
		changed.wait(lock, [&] { return answer; });
		auto result = HttpResponse();
		result.body = "held";
		// Each round's stream opens a socket of its own.
		result.headers.push_back({ "Connection", "close" });
		return result;
	});
	// The flag changes under the mutex and the notice follows, so a waiter cannot check its
	// condition, miss the change and then sleep on.
	const auto let = [&](bool &flag) {
		{
			const auto lock = std::lock_guard(mutex);
			flag = true;
		}
		changed.notify_all();
	};
	// Blocks the thread that opens the socket, between making and connecting it. This has to be a
	// thread other than the test's, which meanwhile waits for opened.
	const auto hold = [&] {
		auto lock = std::unique_lock(mutex);
		opened = true;
		changed.wait(lock, [&] { return connect; });
	};
	// Clears the hook also when an ASSERT returns early. Declared after the mutex, the flags and
	// hold, it is destroyed before them, so the hook is gone before what it refers to.
	struct Unhook {
		~Unhook() {
			Storage::NetworkManager::SetSocketOpenedHook(nullptr);
		}
	} unhook;
	auto manager = Storage::NetworkManager();
	const auto get = [&](const QString &path) {
		return manager.get(QNetworkRequest(QUrl(server.url(path))));
	};
	for (auto round = 1; round != 6; ++round) {
		SCOPED_TRACE(round);
		{
			const auto lock = std::lock_guard(mutex);
			opened = connect = answer = false;
		}
		// The baseline for this round; once the count is back at it, the stream's socket has been
		// closed and its number is free again.
		const auto before = OpenDescriptors();
		Storage::NetworkManager::SetSocketOpenedHook(hold);
		const auto stream = get("/stream");
		ASSERT_TRUE(test::WaitUntil([&] {
			const auto lock = std::lock_guard(mutex);
			return opened;
		}));
		// Cleared before the next request, whose socket must open without being held. The hook
		// call already under way stays blocked until connect is set.
		Storage::NetworkManager::SetSocketOpenedHook(nullptr);
		// Ended while the hook still holds the socket, which puts the abort before the connect in
		// each round.
		stream->abort();
		let(connect);
		// The stream's transfer is over: the next socket may take the
		// number its socket had.
		ASSERT_TRUE(test::WaitUntil([&] { return OpenDescriptors() <= before; }));
		const auto next = get("/held");
		// The server must have the request before the stream is deleted, so that the second socket
		// is open and in use at that moment. The count runs over all rounds, hence the comparison
		// with round.
		ASSERT_TRUE(test::WaitUntil([&] { return server.count("/held") == round; }));
		// Deleted while "/held" is still unanswered: if this closed the wrong socket, the reply
		// could not arrive and the checks on next would fail.
		delete stream;
		let(answer);
		ASSERT_TRUE(test::WaitUntil([&] { return next->isFinished(); }));
		EXPECT_EQ(next->error(), QNetworkReply::NoError) << next->errorString().toStdString();
		EXPECT_EQ(next->readAll(), QByteArray("held"));
		delete next;
	}
}

} // namespace
