// The fake server's log of what it received stays bounded over a long
// session, keeping the newest requests and bodies tests read.
#include "support/loopback_http.h"

#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;

// Sends the bodies one after another on one kept connection and reads
// every answer.
void Post(LoopbackHttpServer &server, const std::vector<QByteArray> &bodies) {
	auto socket = QTcpSocket();
	socket.connectToHost(QHostAddress::LocalHost, server.port());
	ASSERT_TRUE(socket.waitForConnected(-1));
	auto index = 0;
	for (const auto &body : bodies) {
		socket.write("POST /log/" + QByteArray::number(index++) + " HTTP/1.1\r\n"
			"Host: 127.0.0.1\r\nContent-Length: "
			+ QByteArray::number(body.size()) + "\r\n\r\n" + body);
	}
	auto answers = 0;
	auto read = QByteArray();
	while (answers < int(bodies.size())) {
		ASSERT_TRUE(socket.waitForReadyRead(-1));
		read += socket.readAll();
		for (auto at = read.indexOf("HTTP/1.1 200"); at >= 0; at = read.indexOf("HTTP/1.1 200")) {
			++answers;
			read.remove(0, at + 12);
		}
	}
}

TEST(LoopbackLog, KeepsTheNewestRequestsAndBodiesWithinItsBound) {
	auto server = LoopbackHttpServer();
	auto handed = std::atomic<qint64>(0);
	server.fallback([&](const HttpRequest &request) {
		handed += request.body.size();
		return HttpResponse::Json("{}");
	});
	constexpr auto kMiB = 1024 * 1024;
	constexpr auto kBodies = 6;
	static_assert(kBodies * kMiB > LoopbackHttpServer::kKeptBodyBytes);
	auto bodies = std::vector<QByteArray>();
	for (auto i = 0; i != kBodies; ++i) {
		bodies.push_back(QByteArray(kMiB, char('a' + i)));
	}
	Post(server, bodies);

	// Handlers get every body whole; the log keeps the newest within its
	// bound, and every request's head.
	EXPECT_EQ(handed.load(), qint64(kBodies) * kMiB);
	const auto logged = server.requests();
	ASSERT_EQ(logged.size(), size_t(kBodies));
	EXPECT_EQ(server.received(), kBodies);
	auto kept = qint64(0);
	for (auto i = 0; i != kBodies; ++i) {
		EXPECT_EQ(logged[i].path, "/log/" + QString::number(i));
		EXPECT_EQ(logged[i].header("content-length"), QByteArray::number(kMiB));
		if (logged[i].bodyKept) {
			EXPECT_EQ(logged[i].body, bodies[i]) << i;
			kept += logged[i].body.size();
		} else {
			EXPECT_TRUE(logged[i].body.isEmpty()) << i;
		}
	}
	EXPECT_LE(kept, LoopbackHttpServer::kKeptBodyBytes);
	EXPECT_FALSE(logged.front().bodyKept);
	EXPECT_TRUE(logged.back().bodyKept);
	EXPECT_TRUE(logged[kBodies - 2].bodyKept);

	// A body larger than the whole bound is still kept while it is the
	// newest.
	Post(server, { QByteArray(LoopbackHttpServer::kKeptBodyBytes + 1, 'z') });
	EXPECT_TRUE(server.requests().back().bodyKept);
	EXPECT_EQ(server.requests().back().body.size(), LoopbackHttpServer::kKeptBodyBytes + 1);
}

TEST(LoopbackLog, KeepsTheNewestRequestsAndCountsAll) {
	auto server = LoopbackHttpServer();
	server.fallback([](const HttpRequest &) {
		return HttpResponse::Json("{}");
	});
	constexpr auto kSent = LoopbackHttpServer::kKeptRequests + 20;
	Post(server, std::vector<QByteArray>(kSent, QByteArray("{}")));
	EXPECT_TRUE(server.waitForRequests(kSent));
	EXPECT_EQ(server.received(), kSent);
	const auto logged = server.requests();
	ASSERT_EQ(int(logged.size()), LoopbackHttpServer::kKeptRequests);
	EXPECT_EQ(logged.front().path, "/log/20");
	EXPECT_EQ(logged.back().path, "/log/" + QString::number(kSent - 1));
	EXPECT_EQ(logged.back().body, "{}");

	server.clearRequests();
	EXPECT_EQ(server.received(), 0);
	EXPECT_TRUE(server.requests().empty());
}

} // namespace
