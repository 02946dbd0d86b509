// The program's own transport under every network manager: a body faster
// than its reader, answers HTTP does not frame as Qt's manager expects,
// and proxies as Qt's setting names them.
#include "Storage/file_download/web_transport.h"
#include "keep_alive_server.h"
#include "network_test_support.h"
#include "raw_reply_server.h"
#include "support/loopback_http.h"
#include "support/memory_use.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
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

// A body no one reads till it ended, with no read buffer set, is held
// once: taking it whole at the end needs no second copy beside it.
TEST(WebTransport, AnUnreadBodyWithoutAReadBufferIsHeldOnce) {
	constexpr auto kBody = 256 * kMiB;
	auto server = RawReplyServer(LoopbackHttpServer::Scheme::Http, [](
			const QByteArray &) {
		return FastBody(kBody);
	});
	auto manager = Storage::NetworkManager();
	test::ResetPeakMemory();
	const auto before = test::ResidentMemory();
	{
		const auto reply = std::unique_ptr<QNetworkReply>(
			manager.get(QNetworkRequest(QUrl(server.url("/r")))));
		EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
		EXPECT_EQ(reply->error(), QNetworkReply::NoError);
		EXPECT_EQ(reply->readAll().size(), kBody);
	}
	const auto peak = test::PeakResidentMemory() - before;
	RecordProperty("peak_mib", int(peak / kMiB));
	// One copy and the transfer's few blocks, with room for what the
	// allocator keeps of its heap meanwhile.
	if (test::PeakMemoryShowsBounds()) {
		EXPECT_LT(peak, kBody + 96 * kMiB);
	}
}

// A reader with a read buffer, slower than the body: the last progress
// is the whole body, with the reply finished, as Qt's; and progress is
// told at Qt's rate, not for each piece that came.
TEST(WebTransport, ProgressAsQtTellsIt) {
	constexpr auto kBody = qint64(2000000);
	auto server = RawReplyServer(LoopbackHttpServer::Scheme::Http, [](
			const QByteArray &) {
		return FastBody(kBody);
	});
	const auto run = [&](QNetworkAccessManager &manager) {
		const auto reply = std::unique_ptr<QNetworkReply>(
			manager.get(QNetworkRequest(QUrl(server.url("/r")))));
		reply->setReadBufferSize(64 * 1024);
		auto last = std::pair<qint64, qint64>();
		auto lastFinished = false;
		auto read = qint64(0);
		QObject::connect(reply.get(), &QNetworkReply::downloadProgress, [&](
				qint64 got,
				qint64 total) {
			last = { got, total };
			lastFinished = reply->isFinished();
		});
		auto timer = QTimer();
		QObject::connect(&timer, &QTimer::timeout, [&] {
			read += reply->read(16 * 1024).size();
		});
		timer.start(1);
		EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
		read += reply->readAll().size();
		EXPECT_EQ(read, kBody);
		return std::make_pair(last, lastFinished);
	};
	auto qt = QNetworkAccessManager();
	auto ours = Storage::NetworkManager();
	const auto theirs = run(qt);
	const auto mine = run(ours);
	EXPECT_EQ(mine, theirs);
	EXPECT_EQ(mine.first, std::make_pair(kBody, kBody));
	EXPECT_TRUE(mine.second);

	// A large body each way, as fast as it goes.
	constexpr auto kLarge = 64 * kMiB;
	auto fast = RawReplyServer(LoopbackHttpServer::Scheme::Http, [](
			const QByteArray &) {
		return FastBody(kLarge);
	});
	auto sink = LoopbackHttpServer();
	sink.route("/up", [](const HttpRequest &request) {
		return HttpResponse::Json(QByteArray::number(request.body.size()));
	});
	const auto upload = QByteArray(kLarge / 2, 'u');
	const auto count = [&](QNetworkAccessManager &manager, bool up) {
		auto timer = QElapsedTimer();
		timer.start();
		auto request = QNetworkRequest(QUrl(up ? sink.url("/up") : fast.url("/r")));
		request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
		const auto reply = std::unique_ptr<QNetworkReply>(up
			? manager.post(request, upload)
			: manager.get(request));
		auto reports = 0;
		if (up) {
			QObject::connect(reply.get(), &QNetworkReply::uploadProgress, [&] {
				++reports;
			});
		} else {
			QObject::connect(reply.get(), &QNetworkReply::downloadProgress, [&] {
				++reports;
			});
			QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
				reply->readAll();
			});
		}
		EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
		EXPECT_EQ(reply->error(), QNetworkReply::NoError);
		// One each tenth of a second, the first and the last ones.
		EXPECT_LE(reports, timer.elapsed() / 100 + 4);
		return reports;
	};
	for (const auto up : { false, true }) {
		SCOPED_TRACE(up ? "upload" : "download");
		const auto qtCount = count(qt, up);
		const auto ourCount = count(ours, up);
		RecordProperty(up ? "upload_reports" : "download_reports", QString(
			"%1 (Qt %2)").arg(ourCount).arg(qtCount).toStdString());
	}
}

[[nodiscard]] int Entries(const QString &path) {
	return int(QDir(path).entryList(
		QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// Many requests at once share one network thread and wait their turn for
// a few connections: under the usual soft limit of 1,024 descriptors 500
// at once all succeed, with a handful of descriptors and no new thread
// for each.
TEST(WebTransport, FiveHundredAtOnceShareAFewConnections) {
	constexpr auto kRequests = 500;
	auto server = LoopbackHttpServer(LoopbackHttpServer::Scheme::Https);
	server.fallback([](const HttpRequest &) {
		return HttpResponse::Json("{\"ok\":true}");
	});
	auto saved = rlimit();
	ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
	auto limited = saved;
	limited.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 1024);
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limited), 0);
	auto manager = Storage::NetworkManager();
	// The network thread, made once for the process.
	delete manager.get(QNetworkRequest(QUrl(server.url("/warm"))));
	test::RunEventsFor(50);
	const auto descriptors = Entries("/proc/self/fd");
	const auto threads = Entries("/proc/self/task");
	auto mostDescriptors = descriptors;
	auto mostThreads = threads;
	const auto sample = [&] {
		mostDescriptors = std::max(mostDescriptors, Entries("/proc/self/fd"));
		mostThreads = std::max(mostThreads, Entries("/proc/self/task"));
	};
	auto timer = QTimer();
	QObject::connect(&timer, &QTimer::timeout, sample);
	timer.start(5);
	auto replies = std::vector<QNetworkReply*>();
	for (auto i = 0; i != kRequests; ++i) {
		replies.push_back(manager.get(QNetworkRequest(QUrl(
			server.url("/r?n=" + QString::number(i))))));
	}
	sample();
	auto succeeded = 0;
	for (const auto reply : replies) {
		EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
		if (reply->error() == QNetworkReply::NoError
			&& reply->readAll() == "{\"ok\":true}") {
			++succeeded;
		}
		delete reply;
	}
	setrlimit(RLIMIT_NOFILE, &saved);
	RecordProperty("most_descriptors", mostDescriptors - descriptors);
	RecordProperty("most_threads", mostThreads - threads);
	EXPECT_EQ(succeeded, kRequests);
	// Both ends of the few connections to one host.
	EXPECT_LE(mostDescriptors - descriptors, 24);
	// libcurl may resolve a name on a thread of its own for a while.
	EXPECT_LE(mostThreads - threads, 2);
}

// Many requests at once to a server that closes each connection after
// its answer, over TLS: each a new connection, a few at a time, in no more
// of the process's processor time than Qt's manager takes for them.
TEST(WebTransport, ManyAtOnceWithCloseAsFastAsQts) {
	constexpr auto kRequests = 200;
	auto server = LoopbackHttpServer(LoopbackHttpServer::Scheme::Https);
	server.fallback([](const HttpRequest &) {
		auto result = HttpResponse::Json("{\"ok\":true}");
		result.headers.push_back({ "Connection", "close" });
		return result;
	});
	const auto run = [&](QNetworkAccessManager &manager) {
		const auto cpu = [] {
			auto usage = rusage();
			getrusage(RUSAGE_SELF, &usage);
			return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL
				+ usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
		};
		auto wall = QElapsedTimer();
		wall.start();
		const auto start = cpu();
		auto replies = std::vector<std::unique_ptr<QNetworkReply>>();
		for (auto i = 0; i != kRequests; ++i) {
			replies.emplace_back(manager.get(QNetworkRequest(QUrl(
				server.url("/r?n=" + QString::number(i))))));
		}
		auto succeeded = 0;
		for (const auto &reply : replies) {
			EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
			succeeded += (reply->error() == QNetworkReply::NoError) ? 1 : 0;
		}
		EXPECT_EQ(succeeded, kRequests);
		return std::make_pair(cpu() - start, wall.elapsed());
	};
	auto qt = QNetworkAccessManager();
	auto ours = Storage::NetworkManager();
	const auto theirs = run(qt);
	const auto mine = run(ours);
	RecordProperty("cpu_ms", QString("%1 (Qt %2)").arg(mine.first / 1000).arg(
		theirs.first / 1000).toStdString());
	RecordProperty("wall_ms", QString("%1 (Qt %2)").arg(mine.second).arg(
		theirs.second).toStdString());
	EXPECT_LE(mine.first, theirs.first * 3 / 2);
}

struct Fetched {
	QNetworkReply::NetworkError error = QNetworkReply::NoError;
	QByteArray body;
};

Fetched Fetch(QNetworkAccessManager &manager, const QNetworkRequest &request) {
	const auto reply = std::unique_ptr<QNetworkReply>(manager.get(request));
	EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
	return { reply->error(), reply->readAll() };
}

Fetched Fetch(QNetworkAccessManager &manager, const QString &url) {
	return Fetch(manager, QNetworkRequest(QUrl(url)));
}

// The next request to an origin takes up the connection of an answer that
// ended whole, its length given or chunked, over http and https. One
// whose reply was aborted, or whose server said it closes, is closed and
// never taken up again; nor is one under other trusted certificates,
// where the server is not trusted.
TEST(WebTransport, OnlyAConnectionThatEndedCleanlyIsTakenUpAgain) {
	const auto body = QByteArray(256 * 1024, 'k');
	for (const auto https : { false, true }) {
		SCOPED_TRACE(https ? "https" : "http");
		auto server = test::KeepAliveServer(https, body);
		auto manager = Storage::NetworkManager();
		for (const auto path : { "/a", "/b", "/chunked/a", "/chunked/b" }) {
			SCOPED_TRACE(path);
			const auto read = ReadAll(manager, server.url(path));
			EXPECT_EQ(read.error, QNetworkReply::NoError);
			EXPECT_EQ(read.body, body);
			EXPECT_EQ(read.metaData, 1);
		}
		EXPECT_EQ(server.requestConnections(), (std::vector<int>{ 1, 1, 1, 1 }));
		EXPECT_EQ(server.accepted(), 1);
		EXPECT_EQ(server.open(), 1);

		// Aborted halfway through its body.
		const auto reply = std::unique_ptr<QNetworkReply>(
			manager.get(QNetworkRequest(QUrl(server.url("/stall")))));
		auto received = qint64(0);
		QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
			received += reply->readAll().size();
		});
		ASSERT_TRUE(test::WaitUntil([&] { return received == body.size() / 2; }));
		reply->abort();
		EXPECT_TRUE(test::WaitUntil([&] { return server.open() == 0; }));

		auto closing = QNetworkRequest(QUrl(server.url("/c")));
		closing.setRawHeader("Connection", "close");
		EXPECT_EQ(Fetch(manager, closing).body, body);
		EXPECT_TRUE(test::WaitUntil([&] { return server.open() == 0; }));
		EXPECT_EQ(Fetch(manager, server.url("/d")).body, body);
		EXPECT_EQ(
			server.requestConnections(),
			(std::vector<int>{ 1, 1, 1, 1, 1, 2, 3 }));

		if (https) {
			auto untrusting = QNetworkRequest(QUrl(server.url("/e")));
			auto configuration = untrusting.sslConfiguration();
			configuration.setCaCertificates({});
			untrusting.setSslConfiguration(configuration);
			EXPECT_EQ(
				Fetch(manager, untrusting).error,
				QNetworkReply::SslHandshakeFailedError);
			EXPECT_EQ(server.accepted(), 4);
			EXPECT_EQ(server.requestConnections().size(), 7u);
			EXPECT_EQ(Fetch(manager, server.url("/f")).body, body);
			EXPECT_EQ(server.requestConnections().back(), 3);
		}
	}
}

// A chunked answer on a connection the server keeps open ends at its
// last chunk, whatever its lines end with, and the next request on that
// server is answered too.
TEST(WebTransport, AChunkedAnswerEndsAtItsLastChunkOnAKeptConnection) {
	const auto head = QByteArray("HTTP/1.1 200 OK\r\n"
		"Transfer-Encoding: chunked\r\n\r\n");
	const struct {
		const char *name;
		QByteArray chunks;
	} cases[] = {
		{ "lines end with CRLF", "2\r\nok\r\n0\r\n\r\n" },
		{ "lines end with LF", "2\nok\n0\n\n" },
		{ "a trailer", "2\r\nok\r\n0\r\nX-Trailer: t\r\n\r\n" },
		{ "a trailer ending with LF", "2\r\nok\r\n0\r\nX-Trailer: t\n\n" },
		{ "an extension on the last chunk", "2\r\nok\r\n0;last=1\r\n\r\n" },
		{ "a size with leading zeros", "0002\r\nok\r\n000\r\n\r\n" },
	};
	auto manager = Storage::NetworkManager();
	for (const auto &answer : cases) {
		SCOPED_TRACE(answer.name);
		auto server = test::KeepAliveServer(false, QByteArray(), head + answer.chunks);
		for (const auto path : { "/a", "/b" }) {
			const auto read = ReadAll(manager, server.url(path));
			EXPECT_EQ(read.error, QNetworkReply::NoError);
			EXPECT_EQ(read.body, "ok");
			EXPECT_EQ(read.metaData, 1);
		}
	}
}

using test::ListenOnLoopback;

// A key and a certificate for 127.0.0.1, made here: signed by the issuer
// given, or by itself.
struct Identity {
	EVP_PKEY *key = nullptr;
	X509 *certificate = nullptr;

	Identity() = default;
	Identity(const Identity &) = delete;
	Identity &operator=(const Identity &) = delete;
	~Identity() {
		X509_free(certificate);
		EVP_PKEY_free(key);
	}

	[[nodiscard]] QSslCertificate qt() const {
		auto bytes = static_cast<unsigned char*>(nullptr);
		const auto size = i2d_X509(certificate, &bytes);
		const auto result = QSslCertificate(
			QByteArray(reinterpret_cast<const char*>(bytes), size),
			QSsl::Der);
		OPENSSL_free(bytes);
		return result;
	}
};

std::unique_ptr<Identity> MakeIdentity(const Identity *issuer, bool authority) {
	auto result = std::make_unique<Identity>();
	result->key = EVP_EC_gen("P-256");
	const auto certificate = result->certificate = X509_new();
	static auto serial = 1000;
	X509_set_version(certificate, 2);
	ASN1_INTEGER_set(X509_get_serialNumber(certificate), ++serial);
	X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
	X509_gmtime_adj(X509_getm_notAfter(certificate), 3600 * 24);
	const auto name = X509_get_subject_name(certificate);
	const auto common = authority ? "Test Authority" : "127.0.0.1";
	X509_NAME_add_entry_by_txt(
		name,
		"CN",
		MBSTRING_ASC,
		reinterpret_cast<const unsigned char*>(common),
		-1,
		-1,
		0);
	X509_set_issuer_name(
		certificate,
		issuer ? X509_get_subject_name(issuer->certificate) : name);
	X509_set_pubkey(certificate, result->key);
	auto context = X509V3_CTX();
	X509V3_set_ctx(
		&context,
		issuer ? issuer->certificate : certificate,
		certificate,
		nullptr,
		nullptr,
		0);
	const auto extension = X509V3_EXT_conf_nid(
		nullptr,
		&context,
		authority ? NID_basic_constraints : NID_subject_alt_name,
		authority ? "critical,CA:TRUE" : "IP:127.0.0.1");
	X509_add_ext(certificate, extension, -1);
	X509_EXTENSION_free(extension);
	X509_sign(certificate, issuer ? issuer->key : result->key, EVP_sha256());
	return result;
}

// A TLS server with one context for all its connections, so that a
// client may resume a session, one connection at a time: it notes whether
// each request's connection resumed one, answers "ok" and closes.
class ResumingServer final {
public:
	// The identities given go to the connections in turn, the last one
	// to all after it.
	explicit ResumingServer(
		int maxVersion = 0,
		std::vector<const Identity*> identities = {})
	: _context(SSL_CTX_new(TLS_server_method()))
	, _identities(std::move(identities)) {
		if (maxVersion) {
			SSL_CTX_set_max_proto_version(_context, maxVersion);
		}
		const auto certificate = LoopbackHttpServer::Certificate().toPem();
		const auto key = LoopbackHttpServer::PrivateKey().toPem();
		const auto certificateBio = BIO_new_mem_buf(
			certificate.constData(),
			certificate.size());
		const auto keyBio = BIO_new_mem_buf(key.constData(), key.size());
		const auto x509 = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
		const auto pkey = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
		SSL_CTX_use_certificate(_context, x509);
		SSL_CTX_use_PrivateKey(_context, pkey);
		X509_free(x509);
		EVP_PKEY_free(pkey);
		BIO_free(certificateBio);
		BIO_free(keyBio);
		_listen = ListenOnLoopback(_port);
		_thread = std::thread([=, this] { serve(); });
	}
	~ResumingServer() {
		::shutdown(_listen, SHUT_RDWR);
		_thread.join();
		::close(_listen);
		SSL_CTX_free(_context);
	}

	[[nodiscard]] QString url(const QString &path) const {
		return "https://127.0.0.1:" + QString::number(_port) + path;
	}
	// For each request, whether its connection resumed a session.
	[[nodiscard]] std::vector<bool> resumed() const {
		const auto lock = std::lock_guard(_mutex);
		return _resumed;
	}

private:
	void serve() {
		// A client that refused the certificate is gone as the handshake
		// ends and its session tickets are written: that write fails here
		// rather than raise SIGPIPE.
		auto blocked = sigset_t();
		sigemptyset(&blocked);
		sigaddset(&blocked, SIGPIPE);
		pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
		while (true) {
			const auto client = ::accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
			if (client < 0) {
				return;
			}
			const auto ssl = SSL_new(_context);
			SSL_set_fd(ssl, client);
			if (!_identities.empty()) {
				const auto identity = _identities[
					std::min(_accepted++, _identities.size() - 1)];
				SSL_use_certificate(ssl, identity->certificate);
				SSL_use_PrivateKey(ssl, identity->key);
			}
			if (SSL_accept(ssl) == 1) {
				auto head = QByteArray();
				char buffer[4096];
				while (!head.contains("\r\n\r\n")) {
					const auto got = SSL_read(ssl, buffer, sizeof(buffer));
					if (got <= 0) {
						break;
					}
					head.append(buffer, got);
				}
				// A client that refused the certificate after the handshake
				// sends no request and gets no answer.
				if (head.contains("\r\n\r\n")) {
					{
						const auto lock = std::lock_guard(_mutex);
						_resumed.push_back(SSL_session_reused(ssl) == 1);
					}
					const auto answer = QByteArray("HTTP/1.1 200 OK\r\n"
						"Content-Length: 2\r\nConnection: close\r\n\r\nok");
					SSL_write(ssl, answer.constData(), answer.size());
					SSL_shutdown(ssl);
				}
			}
			// Its session stays to be resumed, also where the client went
			// without a word, as with servers that hand out tickets.
			SSL_set_shutdown(ssl, SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
			SSL_free(ssl);
			::close(client);
		}
	}

	SSL_CTX * const _context = nullptr;
	const std::vector<const Identity*> _identities;
	size_t _accepted = 0;
	int _listen = -1;
	quint16 _port = 0;
	std::thread _thread;
	mutable std::mutex _mutex;
	std::vector<bool> _resumed;

};

// A new connection resumes the TLS session of an earlier one to its
// server, under the same trusted certificates only: under others it
// shakes hands in full, and fails where they do not trust the server.
TEST(WebTransport, ANewConnectionResumesASessionUnderItsOwnTrustOnly) {
	auto server = ResumingServer();
	auto manager = Storage::NetworkManager();
	const auto trusting = [&](
			const QString &path,
			std::optional<QList<QSslCertificate>> authorities) {
		auto request = QNetworkRequest(QUrl(server.url(path)));
		if (authorities) {
			auto configuration = request.sslConfiguration();
			configuration.setCaCertificates(*authorities);
			request.setSslConfiguration(configuration);
		}
		return Fetch(manager, request);
	};
	const auto certificate = LoopbackHttpServer::Certificate();
	// Another list that also trusts the server.
	const auto other = QList<QSslCertificate>{ certificate, certificate };
	ASSERT_NE(QSslConfiguration::defaultConfiguration().caCertificates(), other);
	EXPECT_EQ(trusting("/a", std::nullopt).body, "ok");
	EXPECT_EQ(trusting("/b", std::nullopt).body, "ok");
	EXPECT_EQ(
		trusting("/c", QList<QSslCertificate>()).error,
		QNetworkReply::SslHandshakeFailedError);
	EXPECT_EQ(trusting("/d", other).body, "ok");
	EXPECT_EQ(trusting("/e", other).body, "ok");
	EXPECT_EQ(trusting("/f", std::nullopt).body, "ok");
	EXPECT_EQ(
		server.resumed(),
		(std::vector<bool>{ false, true, false, true, true }));
}

// A server whose certificate a caller's trust does not name, the errors
// ignored each time: every request gets its answer, after sslErrors or
// where Qt's manager lets it through, over TLS 1.2 and 1.3. No session
// of a handshake that found an error is resumed to fail unexplained.
TEST(WebTransport, AnIgnoredCertificateIsAskedAboutForEachRequest) {
	for (const auto version : { TLS1_2_VERSION, TLS1_3_VERSION }) {
		SCOPED_TRACE(version);
		auto server = ResumingServer(version);
		const auto run = [&](QNetworkAccessManager &manager) {
			auto result = std::vector<std::pair<int, QByteArray>>();
			for (auto i = 0; i != 6; ++i) {
				auto request = QNetworkRequest(QUrl(server.url("/r")));
				auto configuration = request.sslConfiguration();
				configuration.setCaCertificates({});
				request.setSslConfiguration(configuration);
				const auto reply = std::unique_ptr<QNetworkReply>(manager.get(request));
				auto asked = 0;
				QObject::connect(reply.get(), &QNetworkReply::sslErrors, [&] {
					++asked;
					reply->ignoreSslErrors();
				});
				EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
				result.emplace_back(asked, reply->readAll());
			}
			return result;
		};
		auto qt = QNetworkAccessManager();
		auto ours = Storage::NetworkManager();
		const auto theirs = run(qt);
		const auto mine = run(ours);
		ASSERT_EQ(mine.size(), theirs.size());
		for (auto i = size_t(); i != mine.size(); ++i) {
			// Asked again, or let through where Qt's lets it through.
			EXPECT_EQ(mine[i].second, "ok");
			EXPECT_TRUE(mine[i].first == 1 || mine[i] == theirs[i]);
		}
		RecordProperty(version == TLS1_2_VERSION ? "asked_tls12" : "asked_tls13", [&] {
			auto result = QString();
			for (auto i = size_t(); i != mine.size(); ++i) {
				result += QString("%1/%2 ").arg(mine[i].first).arg(theirs[i].first);
			}
			return result.toStdString();
		}());
	}
}

// A server whose key changes after the caller accepted the first one:
// the retry with the first key gets sslErrors for the new one, with its
// own certificate, and goes on a new connection under the new key once
// that is accepted too.
TEST(WebTransport, AnotherKeyIsAskedAboutWithItsOwnCertificate) {
	const auto first = MakeIdentity(nullptr, false);
	const auto second = MakeIdentity(nullptr, false);
	auto server = ResumingServer(0, { first.get(), second.get() });
	auto manager = Storage::NetworkManager();
	auto request = QNetworkRequest(QUrl(server.url("/r")));
	auto configuration = request.sslConfiguration();
	configuration.setCaCertificates({});
	request.setSslConfiguration(configuration);
	const auto reply = std::unique_ptr<QNetworkReply>(manager.get(request));
	auto seen = std::vector<QSslCertificate>();
	QObject::connect(reply.get(), &QNetworkReply::sslErrors, [&](
			const QList<QSslError> &errors) {
		seen.push_back(errors.isEmpty() ? QSslCertificate() : errors.front().certificate());
		reply->ignoreSslErrors();
	});
	EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
	EXPECT_EQ(reply->error(), QNetworkReply::NoError);
	EXPECT_EQ(reply->readAll(), "ok");
	EXPECT_EQ(seen, (std::vector<QSslCertificate>{ first->qt(), second->qt() }));
	EXPECT_EQ(server.resumed(), (std::vector<bool>{ false }));
}

// A certificate of an authority the caller's trust does not name, sent
// without it: sslErrors lists what Qt's lists.
TEST(WebTransport, AnUnknownAuthorityIsListedAsQtListsIt) {
	const auto authority = MakeIdentity(nullptr, true);
	const auto leaf = MakeIdentity(authority.get(), false);
	auto server = ResumingServer(0, { leaf.get() });
	const auto run = [&](QNetworkAccessManager &manager) {
		const auto reply = std::unique_ptr<QNetworkReply>(
			manager.get(QNetworkRequest(QUrl(server.url("/r")))));
		auto kinds = std::vector<int>();
		QObject::connect(reply.get(), &QNetworkReply::sslErrors, [&](
				const QList<QSslError> &errors) {
			for (const auto &error : errors) {
				kinds.push_back(int(error.error()));
			}
		});
		EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
		EXPECT_EQ(reply->error(), QNetworkReply::SslHandshakeFailedError);
		return kinds;
	};
	auto qt = QNetworkAccessManager();
	auto ours = Storage::NetworkManager();
	const auto theirs = run(qt);
	EXPECT_EQ(run(ours), theirs);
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

// An HTTP proxy on 127.0.0.1 that tunnels CONNECT to the port it names
// there, optionally asking for a user and password first.
class TunnelProxy final {
public:
	// Answers every CONNECT with these bytes itself, where given, and
	// closes: no tunnel.
	explicit TunnelProxy(
		QByteArray credentials = QByteArray(),
		QByteArray ownAnswer = QByteArray())
	: _credentials(std::move(credentials))
	, _ownAnswer(std::move(ownAnswer)) {
		_listen = ListenOnLoopback(_port);
		_accepting = std::thread([=, this] { accept(); });
	}
	~TunnelProxy() {
		_stop = true;
		::shutdown(_listen, SHUT_RDWR);
		{
			// Tunnels the client or the server still keeps open end too.
			const auto lock = std::lock_guard(_mutex);
			for (const auto socket : _open) {
				::shutdown(socket, SHUT_RDWR);
			}
		}
		_accepting.join();
		for (auto &thread : _threads) {
			thread.join();
		}
		::close(_listen);
	}

	[[nodiscard]] quint16 port() const {
		return _port;
	}
	[[nodiscard]] std::vector<QByteArray> heads() const {
		const auto lock = std::lock_guard(_mutex);
		return _heads;
	}

private:
	void accept() {
		while (!_stop) {
			const auto client = ::accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
			if (client < 0) {
				return;
			}
			{
				const auto lock = std::lock_guard(_mutex);
				_open.insert(client);
			}
			_threads.emplace_back([=, this] {
				serve(client);
				const auto lock = std::lock_guard(_mutex);
				_open.erase(client);
				::close(client);
			});
		}
	}
	void serve(int client) {
		auto head = QByteArray();
		char buffer[16 * 1024];
		while (!head.contains("\r\n\r\n")) {
			const auto got = ::recv(client, buffer, sizeof(buffer), 0);
			if (got <= 0) {
				return;
			}
			head.append(buffer, int(got));
		}
		{
			const auto lock = std::lock_guard(_mutex);
			_heads.push_back(head);
		}
		const auto asked = "proxy-authorization: basic "
			+ _credentials.toBase64().toLower();
		if (!_credentials.isEmpty() && !head.toLower().contains(asked)) {
			Send(client, "HTTP/1.1 407 Proxy Authentication Required\r\n"
				"Proxy-Authenticate: Basic realm=\"tunnel\"\r\n"
				"Content-Length: 0\r\nConnection: close\r\n\r\n");
			return;
		}
		if (!_ownAnswer.isEmpty()) {
			Send(client, _ownAnswer);
			return;
		}
		const auto line = head.left(head.indexOf("\r\n")).split(' ');
		const auto target = (line.size() > 1) ? line[1] : QByteArray();
		const auto port = target.mid(target.lastIndexOf(':') + 1).toInt();
		const auto server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		auto address = sockaddr_in();
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		address.sin_port = htons(quint16(port));
		if (line.value(0) != "CONNECT"
			|| ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address))) {
			Send(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
			::close(server);
			return;
		}
		Send(client, "HTTP/1.1 200 Connection established\r\n"
			"X-Proxy: tunnel\r\nContent-Type: text/proxy\r\n\r\n");
		Relay(client, server);
		::close(server);
	}
	static void Send(int socket, const QByteArray &bytes) {
		::send(socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
	}
	static void Relay(int a, int b) {
		char buffer[16 * 1024];
		pollfd fds[] = { { a, POLLIN, 0 }, { b, POLLIN, 0 } };
		while (::poll(fds, 2, -1) > 0) {
			for (auto i = 0; i != 2; ++i) {
				if (!fds[i].revents) {
					continue;
				}
				const auto got = ::recv(fds[i].fd, buffer, sizeof(buffer), 0);
				if (got <= 0) {
					return;
				}
				::send(fds[1 - i].fd, buffer, size_t(got), MSG_NOSIGNAL);
			}
		}
	}

	const QByteArray _credentials;
	const QByteArray _ownAnswer;
	int _listen = -1;
	quint16 _port = 0;
	std::atomic<bool> _stop = false;
	std::thread _accepting;
	std::vector<std::thread> _threads;
	mutable std::mutex _mutex;
	std::set<int> _open;
	std::vector<QByteArray> _heads;

};

[[nodiscard]] QByteArray HeaderOf(const Read &read, const QByteArray &name) {
	for (const auto &[key, value] : read.headers) {
		if (key.compare(name, Qt::CaseInsensitive) == 0) {
			return value;
		}
	}
	return QByteArray();
}

// Through a proxy the answer to CONNECT is the proxy's, never the reply's:
// the reply's head comes once, with the server's headers alone. A proxy
// that asks for a user and password gets those of Qt's setting, also at
// an IPv6 address.
TEST(WebProxy, TunnelsWithQtsWholeSetting) {
	auto target = LoopbackHttpServer(LoopbackHttpServer::Scheme::Https);
	target.fallback([](const HttpRequest &) {
		return HttpResponse::Json("{}");
	});
	const struct {
		const char *name;
		QByteArray credentials;
		QString host;
	} cases[] = {
		{ "open", QByteArray(), "127.0.0.1" },
		{ "with a password", "korvid:p@ss:word", "127.0.0.1" },
		{ "at an IPv6 address", "korvid:p@ss:word", "::ffff:127.0.0.1" },
	};
	for (const auto &proxied : cases) {
		SCOPED_TRACE(proxied.name);
		auto proxy = TunnelProxy(proxied.credentials);
		auto manager = Storage::NetworkManager();
		auto setting = QNetworkProxy(
			QNetworkProxy::HttpProxy,
			proxied.host,
			proxy.port());
		if (!proxied.credentials.isEmpty()) {
			const auto colon = proxied.credentials.indexOf(':');
			setting.setUser(QString::fromUtf8(proxied.credentials.left(colon)));
			setting.setPassword(QString::fromUtf8(proxied.credentials.mid(colon + 1)));
		}
		manager.setProxy(setting);
		const auto read = ReadAll(manager, target.url("/r"));
		EXPECT_EQ(read.error, QNetworkReply::NoError);
		EXPECT_EQ(read.status, 200);
		EXPECT_EQ(read.body, QByteArray("{}"));
		EXPECT_EQ(read.metaData, 1);
		EXPECT_TRUE(HeaderOf(read, "X-Proxy").isEmpty());
		EXPECT_NE(HeaderOf(read, "Content-Type"), QByteArray("text/proxy"));
		EXPECT_EQ(target.count("/r"), 1);
		ASSERT_FALSE(proxy.heads().empty());
		if (!proxied.credentials.isEmpty()) {
			// And a wrong one is the proxy's refusal.
			auto wrong = setting;
			wrong.setPassword("wrong");
			manager.setProxy(wrong);
			const auto refused = ReadAll(manager, target.url("/r"));
			EXPECT_EQ(refused.error, QNetworkReply::ProxyAuthenticationRequiredError);
			EXPECT_EQ(refused.metaData, 0);
			EXPECT_EQ(target.count("/r"), 1);
		}
		EXPECT_TRUE(proxy.heads().back().startsWith("CONNECT 127.0.0.1:"));
		target.clearRequests();
	}
}

// A proxy that answers CONNECT itself, with a page of its own, and
// closes: the reply ends with Qt's error.
TEST(WebProxy, AConnectAnsweredByTheProxyItselfAsQtEndsIt) {
	auto target = LoopbackHttpServer(LoopbackHttpServer::Scheme::Https);
	auto proxy = TunnelProxy(QByteArray(), "HTTP/1.1 200 OK\r\n"
		"Content-Type: text/html\r\nContent-Length: 6\r\n\r\nproxy!");
	const auto run = [&](QNetworkAccessManager &manager) {
		manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.port()));
		const auto reply = std::unique_ptr<QNetworkReply>(
			manager.get(QNetworkRequest(QUrl(target.url("/r")))));
		EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
		return std::make_pair(reply->error(), reply->errorString().toStdString());
	};
	auto qt = QNetworkAccessManager();
	auto ours = Storage::NetworkManager();
	const auto theirs = run(qt);
	EXPECT_EQ(run(ours), theirs);
	EXPECT_EQ(theirs.first, QNetworkReply::RemoteHostClosedError);
	EXPECT_EQ(target.count("/r"), 0);
}

// A plain proxy that asks for Qt's user and password gets them, and its
// challenge is not the reply's head.
TEST(WebProxy, AnswersTheProxysChallenge) {
	const auto credentials = QByteArray("korvid:secret");
	auto heads = std::make_shared<std::vector<QByteArray>>();
	auto mutex = std::make_shared<std::mutex>();
	auto proxy = RawReplyServer(LoopbackHttpServer::Scheme::Http, [=](
			const QByteArray &head) {
		{
			const auto lock = std::lock_guard(*mutex);
			heads->push_back(head);
		}
		const auto asked = "proxy-authorization: basic "
			+ credentials.toBase64().toLower();
		if (!head.toLower().contains(asked)) {
			return RawReplyServer::Reply{
				.head = "HTTP/1.1 407 Proxy Authentication Required\r\n"
					"Proxy-Authenticate: Basic realm=\"plain\"\r\n"
					"Content-Length: 0\r\nConnection: close\r\n\r\n",
			};
		}
		return RawReplyServer::Reply{
			.head = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied",
		};
	});
	for (const auto right : { true, false }) {
		SCOPED_TRACE(right ? "the right password" : "a wrong password");
		auto manager = Storage::NetworkManager();
		auto setting = QNetworkProxy(
			QNetworkProxy::HttpProxy,
			"127.0.0.1",
			quint16(QUrl(proxy.url("/")).port()));
		setting.setUser("korvid");
		setting.setPassword(right ? "secret" : "wrong");
		manager.setProxy(setting);
		const auto read = ReadAll(manager, "http://backend.invalid/r");
		EXPECT_EQ(read.metaData, 1);
		if (right) {
			EXPECT_EQ(read.error, QNetworkReply::NoError);
			EXPECT_EQ(read.status, 200);
			EXPECT_EQ(read.body, QByteArray("proxied"));
		} else {
			EXPECT_EQ(read.error, QNetworkReply::ProxyAuthenticationRequiredError);
			EXPECT_EQ(read.status, 407);
		}
	}
	const auto lock = std::lock_guard(*mutex);
	ASSERT_FALSE(heads->empty());
	EXPECT_TRUE(heads->front().startsWith("GET http://backend.invalid/r HTTP/1.1"));
}

// A kept connection is taken up again only under the proxy setting it was
// made under, the proxy's user included.
TEST(WebProxy, AKeptConnectionStaysWithItsProxySetting) {
	const auto body = QByteArray(1024, 'p');
	auto proxy = TunnelProxy();
	// Goes first, and its tunnels with it.
	auto server = test::KeepAliveServer(true, body);
	auto manager = Storage::NetworkManager();
	const auto through = [&](const QString &user) {
		manager.setProxy(QNetworkProxy(
			QNetworkProxy::HttpProxy,
			"127.0.0.1",
			proxy.port(),
			user,
			"secret"));
	};
	const auto fetch = [&] {
		const auto fetched = Fetch(manager, server.url("/p"));
		EXPECT_EQ(fetched.error, QNetworkReply::NoError);
		EXPECT_EQ(fetched.body, body);
	};
	manager.setProxy(QNetworkProxy::NoProxy);
	fetch();
	through("one");
	fetch();
	fetch();
	through("two");
	fetch();
	manager.setProxy(QNetworkProxy::NoProxy);
	fetch();
	EXPECT_EQ(proxy.heads().size(), 2u);
	EXPECT_EQ(
		server.requestConnections(),
		(std::vector<int>{ 1, 2, 2, 3, 1 }));
}

} // namespace
