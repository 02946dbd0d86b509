// The transport's connections over a session: kept for the next request
// as the fake back end keeps them, closed once their server closes them,
// taken up by the requests waiting for their origin, and the network
// thread ended before the process is.
#include "Storage/file_download/web_transport.h"
#include "keep_alive_server.h"
#include "network_test_support.h"
#include "support/loopback_http.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslConfiguration>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;

// The TCP sockets of this process that connect to the port, by their
// state as /proc names it ("01" established, "08" close-wait, ...). The
// table is read in pages while other processes open and close sockets,
// so one read may list a socket twice or leave one out: each is taken
// once by its inode, and a count is checked by waiting for it.
[[nodiscard]] std::vector<QByteArray> SocketStatesTo(quint16 port) {
	auto inodes = std::set<QByteArray>();
	for (const auto &fd : QDir("/proc/self/fd").entryList(QDir::System
			| QDir::AllEntries
			| QDir::NoDotAndDotDot)) {
		const auto link = QFile::encodeName("/proc/self/fd/" + fd);
		char buffer[256] = { 0 };
		const auto size = ::readlink(link.constData(), buffer, sizeof(buffer));
		const auto text = QByteArray(buffer, int(std::max(size, ssize_t(0))));
		if (text.startsWith("socket:[")) {
			inodes.insert(text.mid(8, text.size() - 9));
		}
	}
	auto byInode = std::map<QByteArray, QByteArray>();
	const auto remote = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
	for (const auto table : { "/proc/self/net/tcp", "/proc/self/net/tcp6" }) {
		auto file = QFile(table);
		if (!file.open(QIODevice::ReadOnly)) {
			continue;
		}
		const auto lines = file.readAll().split('\n');
		for (auto i = 1; i < lines.size(); ++i) {
			const auto fields = lines[i].simplified().split(' ');
			if (fields.size() < 10) {
				continue;
			}
			const auto peer = fields[2];
			if (peer.mid(peer.indexOf(':') + 1) == remote
				&& inodes.count(fields[9])) {
				byInode[fields[9]] = fields[3];
			}
		}
	}
	auto result = std::vector<QByteArray>();
	for (const auto &[inode, state] : byInode) {
		result.push_back(state);
	}
	return result;
}

[[nodiscard]] int Descriptors() {
	return int(QDir("/proc/self/fd").entryList(
		QDir::System | QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Sends every request at once, waits for all and counts the successes.
int GetAll(
		QNetworkAccessManager &manager,
		const std::vector<QUrl> &urls,
		const QByteArray &body = "{\"ok\":true}",
		QStringList *failures = nullptr) {
	auto replies = std::vector<std::unique_ptr<QNetworkReply>>();
	for (const auto &url : urls) {
		replies.emplace_back(manager.get(QNetworkRequest(url)));
	}
	auto succeeded = 0;
	for (const auto &reply : replies) {
		EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
		const auto read = reply->readAll();
		if (reply->error() == QNetworkReply::NoError && read == body) {
			++succeeded;
		} else if (failures) {
			failures->push_back(QString("%1 %2%3").arg(int(reply->error())).arg(
				QString::fromUtf8(read.left(16)),
				reply->error() ? (' ' + reply->errorString()) : QString()));
		}
	}
	return succeeded;
}

// The fake back end keeps a connection for the next request and counts
// what it accepted: requests one after another take up one connection,
// 20 at once a few. When the server closes the idle ones, the transport
// closes its ends at once: none waits in CLOSE_WAIT, their descriptors
// go, and the next request opens a new connection.
TEST(WebConnections, AKeptConnectionGoesWhenItsServerClosesIt) {
	for (const auto scheme : {
			LoopbackHttpServer::Scheme::Http,
			LoopbackHttpServer::Scheme::Https }) {
		SCOPED_TRACE(int(scheme));
		auto server = LoopbackHttpServer(scheme);
		server.fallback([](const HttpRequest &) {
			return HttpResponse::Json("{\"ok\":true}");
		});
		auto manager = Storage::NetworkManager();
		const auto url = QUrl(server.url("/r"));
		for (auto i = 0; i != 3; ++i) {
			EXPECT_EQ(GetAll(manager, { url }), 1);
		}
		EXPECT_EQ(server.acceptedConnections(), 1);
		const auto requests = server.requests();
		ASSERT_EQ(requests.size(), 3u);
		EXPECT_EQ(requests.back().connection, 1);

		const auto before = Descriptors();
		EXPECT_EQ(GetAll(manager, std::vector<QUrl>(20, url)), 20);
		const auto accepted = server.acceptedConnections();
		// One origin, a few connections at once, as Qt's manager opens.
		EXPECT_LE(accepted, 1 + 6);
		EXPECT_TRUE(test::WaitUntil([&] {
			return server.idleConnections() == accepted;
		}));
		EXPECT_TRUE(test::WaitUntil([&] {
			return int(SocketStatesTo(server.port()).size()) == accepted;
		})) << SocketStatesTo(server.port()).size() << " sockets, " << accepted << " accepted";

		server.closeIdleConnections();
		EXPECT_TRUE(test::WaitUntil([&] {
			return SocketStatesTo(server.port()).empty();
		}));
		EXPECT_TRUE(test::WaitUntil([&] { return Descriptors() <= before; }));

		EXPECT_EQ(GetAll(manager, { url }), 1);
		EXPECT_EQ(server.acceptedConnections(), accepted + 1);
	}
}

// With far more than the connections kept between requests under way at
// once, each finished transfer's connection serves the next request
// waiting for its origin: 12 origins of 8 requests each open no more
// than the 6 an origin Qt's manager opens, also where every transfer
// under way ends at once (the servers hold their answers till as many
// requests wait as may be under way).
TEST(WebConnections, AFinishedTransfersConnectionServesTheNextRequestOfItsOrigin) {
	constexpr auto kOrigins = 12;
	constexpr auto kEach = 8;
	// Under way at once, in all and to one origin, as Qt's manager has it.
	constexpr auto kMaxTransfers = 64;
	constexpr auto kMaxOrigin = 6;
	const auto body = QByteArray("{\"ok\":true}");
	for (const auto hold : { false, true }) {
		SCOPED_TRACE(hold ? "all at once" : "as they come");
		auto servers = std::vector<std::unique_ptr<test::KeepAliveServer>>();
		auto manager = Storage::NetworkManager();
		auto replies = std::vector<std::vector<std::unique_ptr<QNetworkReply>>>();
		for (auto i = 0; i != kOrigins; ++i) {
			servers.push_back(std::make_unique<test::KeepAliveServer>(
				false,
				body,
				test::KeepAliveServer::Options{ .hold = hold }));
			replies.emplace_back();
			for (auto j = 0; j != kEach; ++j) {
				replies.back().emplace_back(manager.get(QNetworkRequest(QUrl(
					servers.back()->url("/r?n=" + QString::number(j))))));
			}
		}
		const auto left = [&](int origin) {
			return int(std::count_if(
				replies[origin].begin(),
				replies[origin].end(),
				[](const auto &reply) { return !reply->isFinished(); }));
		};
		const auto finished = [&] {
			auto result = 0;
			for (auto i = 0; i != kOrigins; ++i) {
				result += kEach - left(i);
			}
			return result;
		};
		auto done = 0;
		while (hold) {
			auto expected = 0;
			for (auto i = 0; i != kOrigins; ++i) {
				expected += std::min(left(i), kMaxOrigin);
			}
			expected = std::min(expected, kMaxTransfers);
			if (!expected) {
				break;
			}
			const auto held = [&] {
				auto result = 0;
				for (const auto &server : servers) {
					result += server->held();
				}
				return result;
			};
			// At least as many as the caps let be under way at once (the
			// caps themselves are counted by the servers below).
			ASSERT_TRUE(test::WaitUntil([&] { return held() >= expected; }));
			for (const auto &server : servers) {
				server->release();
			}
			// The turn ends once every answer sent was read.
			ASSERT_TRUE(test::WaitUntil([&] { return finished() >= done + expected; }));
			done = finished();
		}
		auto succeeded = 0;
		for (auto &list : replies) {
			for (auto &reply : list) {
				EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
				succeeded += (reply->error() == QNetworkReply::NoError
					&& reply->readAll() == body) ? 1 : 0;
			}
		}
		EXPECT_EQ(succeeded, kOrigins * kEach);
		auto connections = 0;
		for (const auto &server : servers) {
			const auto used = server->connectionsFor("/r?n=");
			EXPECT_LE(used, kMaxOrigin);
			EXPECT_LE(server->mostOpen(), kMaxOrigin);
			connections += used;
		}
		RecordProperty(hold ? "connections_at_once" : "connections", connections);
		EXPECT_LE(connections, kOrigins * kMaxOrigin);
	}
}

// Bytes a server writes on a connection kept for the next request are no
// answer to it: with 20 origins over TLS, more connections wanted than
// may be open at once and handshakes under way, every stray answer
// closes its connection and no reply carries one. Qt's manager, beside
// it, takes them as replies.
TEST(WebConnections, BytesOnAnIdleConnectionAreNoReply) {
	constexpr auto kOrigins = 20;
	constexpr auto kEach = 8;
	constexpr auto kRounds = 3;
	const auto body = QByteArray("{\"ok\":true}");
	const auto stray = QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstray");
	auto failures = QStringList();
	const auto run = [&](QNetworkAccessManager &manager, bool closes) {
		failures.clear();
		auto servers = std::vector<std::unique_ptr<test::KeepAliveServer>>();
		auto urls = std::vector<QUrl>();
		for (auto i = 0; i != kOrigins; ++i) {
			servers.push_back(std::make_unique<test::KeepAliveServer>(
				true,
				body,
				test::KeepAliveServer::Options{
					.stray = stray,
					.strayDelay = 100,
				}));
			for (auto j = 0; j != kEach; ++j) {
				urls.push_back(QUrl(servers.back()->url("/r?n=" + QString::number(j))));
			}
		}
		auto taken = 0;
		for (auto round = 0; round != kRounds; ++round) {
			taken += int(urls.size()) - GetAll(manager, urls, body, &failures);
		}
		auto strays = 0;
		auto crossed = 0;
		for (const auto &server : servers) {
			strays += server->strays();
			crossed += server->requestsAfterStrays();
		}
		// Every idle connection got its stray, and is closed for it.
		EXPECT_TRUE(!closes || test::WaitUntil([&] {
			return std::all_of(servers.begin(), servers.end(), [](
					const auto &server) {
				return server->open() == 0;
			});
		}));
		return std::make_tuple(taken, strays, crossed);
	};
	auto qt = QNetworkAccessManager();
	const auto [qtTaken, qtStrays, qtCrossed] = run(qt, false);
	RecordProperty("qt", QString("%1 of %2 strays taken").arg(qtTaken).arg(
		qtStrays).toStdString());
	auto ours = Storage::NetworkManager();
	const auto [taken, strays, crossed] = run(ours, true);
	RecordProperty("ours", QString("%1 of %2 strays taken, %3 crossed: %4").arg(
		taken).arg(strays).arg(crossed).arg(failures.join(", ")).toStdString());
	// A request sent just as its server wrote a stray answer on the
	// connection takes it, with any client: a rare crossing, where a
	// client that takes up a connection with bytes waiting on it sends a
	// request after many a stray.
	EXPECT_LE(crossed * 20, strays);
	EXPECT_LE(taken, 2 * crossed) << failures.join(", ").toStdString();
}

std::atomic<bool> EndChecked = false;
std::atomic<bool> HookReturned = false;

// Registered before anything else, so it runs after every other exit
// step: the network thread was done before those steps ran.
const auto EndCheck = std::atexit([] {
	if (EndChecked && !HookReturned) {
		_exit(3);
	}
});

// The process's end waits for the network thread, however long its step
// takes, before the TLS library and the certificate stores go.
TEST(WebConnectionsDeathTest, TheEndWaitsForTheNetworkThread) {
	(void)EndCheck;
	EXPECT_EXIT({
		auto port = quint16();
		[[maybe_unused]] const auto listening = test::ListenOnLoopback(port);

		static auto entered = std::atomic<bool>(false);
		Storage::NetworkManager::SetSocketOpenedHook([] {
			if (!entered.exchange(true)) {
				// A slow step of the network thread.
				std::this_thread::sleep_for(std::chrono::milliseconds(1500));
				HookReturned = true;
			}
		});
		const auto manager = new Storage::NetworkManager();
		for (auto i = 0; i != 12; ++i) {
			auto request = QNetworkRequest(QUrl(
				QString("https://127.0.0.1:%1/r").arg(port)));
			auto configuration = request.sslConfiguration();
			auto list = configuration.caCertificates();
			list.append(LoopbackHttpServer::Certificate());
			if (i % 2) {
				list.removeFirst();
			}
			configuration.setCaCertificates(list.mid(0, list.size() - i));
			request.setSslConfiguration(configuration);
			manager->get(request);
		}
		test::WaitUntil([] { return entered.load(); });
		EndChecked = true;
		std::exit(0);
	}, testing::ExitedWithCode(0), "");
}

} // namespace
