// The program's own transport under every network manager: a body faster
// than its reader, answers HTTP does not frame as Qt's manager expects,
// and proxies as Qt's setting names them.
#include "Storage/file_download/web_transport.h"
#include "network_test_support.h"
#include "raw_reply_server.h"
#include "support/loopback_http.h"
#include "support/memory_use.h"

#include <QtCore/QTimer>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;
using test::RawReplyServer;

constexpr auto kMiB = qint64(1024) * 1024;

// A body of size bytes, in blocks of 1 MiB, as fast as the client takes it.
RawReplyServer::Reply FastBody(qint64 size) {
	auto left = std::make_shared<qint64>(size);
	return RawReplyServer::Reply{
		.head = "HTTP/1.1 200 OK\r\nContent-Length: "
			+ QByteArray::number(size)
			+ "\r\n\r\n",
		.source = [=] {
			const auto take = std::min(*left, kMiB);
			*left -= take;
			return QByteArray(int(take), 'b');
		},
	};
}

// What a reader that reads all it can at each readyRead saw.
struct Read {
	using HeaderList = QList<QPair<QByteArray, QByteArray>>;

	qint64 total = 0;
	qint64 largest = 0;
	int ticks = 0;
	int ticksWhileReading = 0;
	QNetworkReply::NetworkError error = QNetworkReply::NoError;
	int status = 0;
	int metaData = 0;
	QByteArray body;
	HeaderList headers;
};

Read ReadAll(
		QNetworkAccessManager &manager,
		const QString &url,
		qint64 readBufferSize = 0,
		bool keep = true) {
	auto result = Read();
	const auto reply = manager.get(QNetworkRequest(QUrl(url)));
	if (readBufferSize) {
		reply->setReadBufferSize(readBufferSize);
	}
	auto timer = QTimer();
	QObject::connect(&timer, &QTimer::timeout, [&] {
		++result.ticks;
		if (result.total) {
			++result.ticksWhileReading;
		}
	});
	timer.start(5);
	QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
		++result.metaData;
	});
	QObject::connect(reply, &QNetworkReply::readyRead, [&] {
		const auto bytes = reply->readAll();
		result.total += bytes.size();
		result.largest = std::max(result.largest, qint64(bytes.size()));
		if (keep) {
			result.body += bytes;
		}
	});
	EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
	const auto rest = reply->readAll();
	result.total += rest.size();
	if (keep) {
		result.body += rest;
	}
	result.error = reply->error();
	result.status = reply->attribute(
		QNetworkRequest::HttpStatusCodeAttribute).toInt();
	result.headers = reply->rawHeaderPairs();
	delete reply;
	return result;
}

// A body far faster than its reader waits at the transfer: a read takes
// no more than the transfer may hold (or the reply's own buffer), the
// reply's thread runs its timers meanwhile, and memory stays far below
// the body whatever the reader keeps.
TEST(WebTransport, AFastBodyWaitsForItsReader) {
	constexpr auto kBody = 256 * kMiB;
	auto server = RawReplyServer(LoopbackHttpServer::Scheme::Http, [](
			const QByteArray &) {
		return FastBody(kBody);
	});
	auto manager = Storage::NetworkManager();
	for (const auto readBufferSize : { qint64(0), 64 * qint64(1024) }) {
		SCOPED_TRACE(readBufferSize);
		test::ResetPeakMemory();
		const auto before = test::ResidentMemory();
		const auto read = ReadAll(manager, server.url("/r"), readBufferSize, false);
		const auto peak = test::PeakResidentMemory() - before;
		EXPECT_EQ(read.error, QNetworkReply::NoError);
		EXPECT_EQ(read.total, kBody);
		EXPECT_LE(read.largest, readBufferSize ? readBufferSize : kMiB);
		EXPECT_GT(read.ticksWhileReading, 0);
		if (test::PeakMemoryShowsBounds()) {
			EXPECT_LT(peak, 32 * kMiB);
		}
	}
}

// Only a 100 is an interim answer; any other 1xx was never asked for and
// ends the reply at once with its status and no body, as Qt's manager
// ends it, whatever follows on the connection.
TEST(WebTransport, AnUnaskedInterimAnswerEndsTheReply) {
	const struct {
		const char *name;
		QByteArray bytes;
		int status = 0;
		QByteArray body;
	} cases[] = {
		{
			"101, then other bytes",
			"HTTP/1.1 101 Switching Protocols\r\nUpgrade: other\r\n"
			"Connection: upgrade\r\n\r\n" + QByteArray(256 * 1024, '\x17'),
			101,
		},
		{
			"103, then an answer",
			"HTTP/1.1 103 Early Hints\r\nLink: </s.css>\r\n\r\n"
			"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
			103,
		},
		{
			"100, then the answer",
			"HTTP/1.1 100 Continue\r\n\r\n"
			"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
			200,
			"ok",
		},
	};
	auto manager = Storage::NetworkManager();
	for (const auto &answer : cases) {
		SCOPED_TRACE(answer.name);
		auto server = RawReplyServer(LoopbackHttpServer::Scheme::Http, [&](
				const QByteArray &) {
			return RawReplyServer::Reply{ .head = answer.bytes };
		});
		const auto read = ReadAll(manager, server.url("/r"));
		EXPECT_EQ(read.error, QNetworkReply::NoError);
		EXPECT_EQ(read.status, answer.status);
		EXPECT_EQ(read.metaData, 1);
		EXPECT_EQ(read.body, answer.body);
	}
}

// Content-Length said more than once says one number, or the end of the
// body is unknown and the answer is malformed.
TEST(WebTransport, ContentLengthsThatDisagreeAreMalformed) {
	const auto body = QByteArray(54, 'l');
	const struct {
		const char *name;
		QByteArray lengths;
		bool ok = false;
	} cases[] = {
		{ "a list that disagrees", "Content-Length: 10, 54\r\n" },
		{ "lines that disagree", "Content-Length: 54\r\nContent-Length: 10\r\n" },
		{ "a list with no number", "Content-Length: 54, \r\n" },
		{ "a list that agrees", "Content-Length: 54, 54\r\n", true },
		{ "lines that agree", "Content-Length: 54\r\nContent-Length: 54\r\n", true },
	};
	auto manager = Storage::NetworkManager();
	for (const auto &answer : cases) {
		SCOPED_TRACE(answer.name);
		auto server = RawReplyServer(LoopbackHttpServer::Scheme::Http, [&](
				const QByteArray &) {
			return RawReplyServer::Reply{
				.head = "HTTP/1.1 200 OK\r\n" + answer.lengths + "\r\n" + body,
			};
		});
		const auto read = ReadAll(manager, server.url("/r"));
		if (answer.ok) {
			EXPECT_EQ(read.error, QNetworkReply::NoError);
			EXPECT_EQ(read.body, body);
		} else {
			EXPECT_EQ(read.error, QNetworkReply::ProtocolFailure);
		}
	}
}

} // namespace
