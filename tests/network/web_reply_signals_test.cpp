// The transport's replies beside those of Qt's own manager: the same
// requests against the same fake servers give the same signals, status,
// headers and errors in the same words.
#include "Storage/file_download/web_transport.h"
#include "network_test_support.h"
#include "raw_reply_server.h"
#include "support/loopback_http.h"
#include "support/slowness.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslError>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;
using test::RawReplyServer;

using Progress = std::vector<std::pair<qint64, qint64>>;

// What a caller of one reply saw.
struct Seen {
	QNetworkReply::NetworkError error = QNetworkReply::NoError;
	QString errorString;
	int status = 0;
	QByteArray location;
	// Value of the one header that the caller of Observe names; it stays empty when no name is
	// given or the reply has no such header.
	QByteArray header;
	// Signals are counted rather than flagged, so one emitted twice differs from one emitted once.
	int metaData = 0;
	int redirected = 0;
	int encrypted = 0;
	int sslErrors = 0;
	// The reply's attribute as read after it ended, kept apart from the count of encrypted signals
	// above.
	bool encryptedAttribute = false;
	Progress download;
	Progress upload;
	QByteArray body;
};

using Send = std::function<QNetworkReply*(QNetworkAccessManager&)>;

// Sends one request and waits for its end, noting each signal as it comes and the reply's final
// state afterwards. The slots are connected after send returns, so what is emitted during send
// itself is not counted. Both managers pass through here, which makes their results comparable
// field by field.
Seen Observe(
		QNetworkAccessManager &manager,
		const Send &send,
		const QByteArray &header = QByteArray(),
		bool ignoreSslErrors = false) {
	auto result = Seen();
	// Observe owns the reply that send returns, so send must not delete it or hand it to another
	// owner. The reply is declared after result, whose fields the slots write to, and so is
	// destroyed before it.
	const auto reply = std::unique_ptr<QNetworkReply>(send(manager));
	const auto raw = reply.get();
	QObject::connect(raw, &QNetworkReply::metaDataChanged, [&] {
		++result.metaData;
	});
	QObject::connect(raw, &QNetworkReply::redirected, [&] { ++result.redirected; });
	QObject::connect(raw, &QNetworkReply::encrypted, [&] { ++result.encrypted; });
	QObject::connect(raw, &QNetworkReply::sslErrors, [&](const QList<QSslError> &) {
		++result.sslErrors;
		if (ignoreSslErrors) {
			// Qt goes on with the handshake only when the errors are ignored while sslErrors is
			// being emitted, so this has to be called in the slot and not after the wait.
			raw->ignoreSslErrors();
		}
	});
	QObject::connect(raw, &QNetworkReply::downloadProgress, [&](qint64 a, qint64 b) {
		result.download.emplace_back(a, b);
	});
	QObject::connect(raw, &QNetworkReply::uploadProgress, [&](qint64 a, qint64 b) {
		result.upload.emplace_back(a, b);
	});
	QObject::connect(raw, &QNetworkReply::readyRead, [&] {
		result.body += raw->readAll();
	});
	EXPECT_TRUE(test::WaitUntil([&] { return raw->isFinished(); }));
	// Takes what is left after the last readyRead. Bytes read in the slot are gone from the reply,
	// so nothing is added twice.
	result.body += raw->readAll();
	result.error = raw->error();
	result.errorString = raw->errorString();
	// Without an HTTP answer the attribute is not set and toInt() gives 0, as for a refused
	// connection.
	result.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
	result.location = raw->rawHeader("Location");
	result.encryptedAttribute = raw->attribute(
		QNetworkRequest::ConnectionEncryptedAttribute).toBool();
	if (!header.isEmpty()) {
		result.header = raw->rawHeader(header);
	}
	return result;
}

// The returned function holds copies of the address and the policy and builds a new request at
// each call, so one Send can serve both managers. The policy set on the request takes the place of
// the manager's own.
[[nodiscard]] Send Get(const QString &url, QNetworkRequest::RedirectPolicy policy) {
	return [=](QNetworkAccessManager &manager) {
		auto request = QNetworkRequest(QUrl(url));
		request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, policy);
		return manager.get(request);
	};
}

// Two equal reports in a row tell nothing new.
[[nodiscard]] int Repeated(const Progress &progress) {
	// Starting at 1 leaves an empty or single-entry list at 0. For example (2, 4), (4, 4), (4, 4)
	// gives 1, for the last pair alone.
	auto result = 0;
	for (auto i = size_t(1); i < progress.size(); ++i) {
		result += (progress[i] == progress[i - 1]) ? 1 : 0;
	}
	return result;
}

// The last two upload reports: the whole body sent, then Qt's (0, 0) at
// the end of every reply to a request with a body.
[[nodiscard]] Progress LastUploads(const Progress &progress) {
	// How many reports come before these depends on timing, so only the tail can be compared. (4,
	// 9), (9, 9), (0, 0) gives (9, 9), (0, 0); a list shorter than two is returned whole, since
	// end() - 2 would point before its start.
	return (progress.size() < 2)
		? progress
		: Progress(progress.end() - 2, progress.end());
}

// The tail LastUploads should give for a body of this size: Ended(9) is (9, 9), (0, 0).
[[nodiscard]] Progress Ended(qint64 size) {
	return { { size, size }, { 0, 0 } };
}

// Takes our result first and Qt's second. Of the download progress only the last report is
// compared, because the number of earlier ones varies with timing; the ban on repeated reports is
// put to our side alone.
void ExpectSame(const Seen &ours, const Seen &qt) {
	EXPECT_EQ(ours.error, qt.error);
	EXPECT_EQ(ours.errorString.toStdString(), qt.errorString.toStdString());
	EXPECT_EQ(ours.status, qt.status);
	EXPECT_EQ(ours.location, qt.location);
	EXPECT_EQ(ours.header, qt.header);
	EXPECT_EQ(ours.metaData, qt.metaData);
	EXPECT_EQ(ours.redirected, qt.redirected);
	EXPECT_EQ(ours.body, qt.body);
	// back() on an empty list is undefined, hence ASSERT here. It leaves this helper only, so the
	// calling test still goes on to its next case.
	ASSERT_FALSE(ours.download.empty());
	ASSERT_FALSE(qt.download.empty());
	EXPECT_EQ(ours.download.back(), qt.download.back());
	EXPECT_EQ(Repeated(ours.download), 0);
}

// Redirects followed and refused, statuses and a connection refused, as
// Qt's manager has them.
TEST(WebReplySignals, AnswersAndRedirectsAsQtHasThem) {
	auto server = LoopbackHttpServer();
	server.route("/ok", [](const HttpRequest &) {
		return HttpResponse::Json("{\"ok\":true}");
	});
	server.route("/moved", [&](const HttpRequest &) {
		return HttpResponse::Redirect(302, "/ok");
	});
	server.route("/elsewhere", [&](const HttpRequest &) {
		// An absolute address on another origin than the one the request goes to, which
		// SameOriginRedirectPolicy must refuse; "/moved" stays on its own origin.
		return HttpResponse::Redirect(302, server.localhostOrigin().toUtf8() + "/ok");
	});
	server.route("/nowhere", [](const HttpRequest &) {
		return HttpResponse::Redirect(302, QByteArray());
	});
	server.route("/missing", [](const HttpRequest &) {
		return HttpResponse::Status(404);
	});
	server.route("/proxy", [](const HttpRequest &) {
		return HttpResponse::Status(407);
	});
	// A server is started just to get a port and is destroyed before any request, so that nothing
	// listens there. Its address has to be taken while it still exists.
	auto refused = std::make_unique<LoopbackHttpServer>();
	const auto refusedUrl = refused->url("/ok");
	refused = nullptr;

	const struct {
		const char *name;
		QString url;
		QNetworkRequest::RedirectPolicy policy;
	} cases[] = {
		{ "a plain answer", server.url("/ok"), QNetworkRequest::ManualRedirectPolicy },
		{ "a redirect not followed", server.url("/moved"), QNetworkRequest::ManualRedirectPolicy },
		{ "a redirect followed", server.url("/moved"), QNetworkRequest::NoLessSafeRedirectPolicy },
		{ "a redirect refused", server.url("/elsewhere"), QNetworkRequest::SameOriginRedirectPolicy },
		{ "a redirect without Location", server.url("/nowhere"), QNetworkRequest::NoLessSafeRedirectPolicy },
		{ "a failed status", server.url("/missing"), QNetworkRequest::ManualRedirectPolicy },
		{ "a proxy's status from a server", server.url("/proxy"), QNetworkRequest::ManualRedirectPolicy },
		{ "a connection refused", refusedUrl, QNetworkRequest::ManualRedirectPolicy },
	};
	// Both managers live through all the cases, so a later case may meet connections or state left
	// by an earlier one, on either side alike.
	auto qt = QNetworkAccessManager();
	auto ours = Storage::NetworkManager();
	for (const auto &request : cases) {
		SCOPED_TRACE(request.name);
		const auto send = Get(request.url, request.policy);
		const auto theirs = Observe(qt, send);
		const auto mine = Observe(ours, send);
		ExpectSame(mine, theirs);
		// These numbers go to the test report and are not checked. The first pair adds up the
		// metaDataChanged, redirected and downloadProgress signals, ours before Qt's; the second
		// pair is downloadProgress alone.
		RecordProperty(request.name, QString("signals %1/%2 progress %3/%4").arg(
			mine.metaData + mine.redirected + int(mine.download.size())).arg(
			theirs.metaData + theirs.redirected + int(theirs.download.size())).arg(
			mine.download.size()).arg(
			theirs.download.size()).toStdString());
	}
}

// A first header line that starts with a space, which libcurl refuses
// before the reader sees it: the reply ends as a malformed answer, in
// Qt's words, with nothing of it taken as data.
TEST(WebReplySignals, AFoldedFirstHeaderLineIsAMalformedAnswer) {
	auto server = RawReplyServer(LoopbackHttpServer::Scheme::Http, [](
			const QByteArray &) {
		// The whole answer, body included, is in head. A reader that let the folded line pass
		// would give status 200 and the body "ok", which the checks below rule out.
		return RawReplyServer::Reply{
			.head = "HTTP/1.1 200 OK\r\n"
				" X-Folded: yes\r\n"
				"Content-Length: 2\r\n\r\nok",
		};
	});
	auto ours = Storage::NetworkManager();
	const auto send = Get(server.url("/r"), QNetworkRequest::ManualRedirectPolicy);
	const auto seen = Observe(ours, send, "X-Folded");
	// Qt's manager is not run here: the expected error and its words are written out instead.
	EXPECT_EQ(seen.error, QNetworkReply::ProtocolFailure);
	EXPECT_EQ(seen.errorString, "Data corrupted");
	EXPECT_EQ(seen.metaData, 0);
	EXPECT_TRUE(seen.body.isEmpty());
}

// A sequential device fed as the test goes, like a pipe.
class Pipe final : public QIODevice {
public:
	Pipe() {
		open(QIODevice::ReadOnly);
	}

	// The bytes are stored before the signal, since a slot of readyRead may read at once.
	void feed(const QByteArray &bytes) {
		_bytes += bytes;
		emit readyRead();
	}
	// The flag is set before the signal, so that a slot reading in answer to it gets the end, -1,
	// and not the 0 that means more may come.
	void end() {
		_ended = true;
		emit readChannelFinished();
	}

	bool isSequential() const override {
		return true;
	}
	// QIODevice may hold bytes it has already taken through readData in a buffer of its own; the
	// base call counts those too.
	qint64 bytesAvailable() const override {
		return _bytes.size() + QIODevice::bytesAvailable();
	}
	bool atEnd() const override {
		return _ended && _bytes.isEmpty();
	}

protected:
	// An empty pipe gives 0 while more may be fed and -1 once it has ended. Otherwise it hands
	// over what it has up to maxSize and drops that from the front: with 9 bytes held and room for
	// 4, it copies 4 and keeps 5.
	qint64 readData(char *data, qint64 maxSize) override {
		if (_bytes.isEmpty()) {
			return _ended ? -1 : 0;
		}
		const auto size = std::min(maxSize, qint64(_bytes.size()));
		memcpy(data, _bytes.constData(), size_t(size));
		_bytes.remove(0, int(size));
		return size;
	}
	qint64 writeData(const char *, qint64) override {
		return -1;
	}

private:
	// Bytes fed and not yet taken by readData, oldest first.
	QByteArray _bytes;
	bool _ended = false;

};

// A body from a sequential device is read as it comes, with its length
// given or not; one shorter than its given length ends the reply with
// Qt's error. Both managers' servers receive the same.
TEST(WebReplySignals, ABodyFromASequentialDeviceAsQtSendsIt) {
	auto server = LoopbackHttpServer();
	server.route("/echo", [](const HttpRequest &request) {
		// The body is sent back as the answer, so a difference in what arrived also shows in the
		// reply's own body.
		return HttpResponse::Json(request.body);
	});
	const struct {
		const char *name;
		// Without a value no Content-Length is set on the request.
		std::optional<int> length;
		// Becomes DoNotBufferUploadDataAttribute: true sends the bytes as the device gives them,
		// false has the body read to its end before it is sent.
		bool streamed = false;
	} cases[] = {
		{ "streamed with its length", 9, true },
		{ "read first without a length", std::nullopt, false },
		{ "read first, a longer length said", 20, false },
		{ "streamed, shorter than its length", 20, true },
	};
	// Nine bytes, so a length of 9 is exact and one of 20 promises 11 that never come.
	const auto fed = QByteArray("abcdefghi");
	auto qt = QNetworkAccessManager();
	auto ours = Storage::NetworkManager();
	for (const auto &body : cases) {
		SCOPED_TRACE(body.name);
		auto results = std::vector<Seen>();
		auto received = std::vector<QByteArray>();
		// Qt's manager goes first, so index 0 below is Qt's result and index 1 is ours.
		for (const auto manager : { static_cast<QNetworkAccessManager*>(&qt),
				static_cast<QNetworkAccessManager*>(&ours) }) {
			// Without this, a request that never reached the server would be taken for the one
			// before it, and the two managers would seem to agree.
			server.clearRequests();
			// Reading empties a pipe, so each manager gets its own. The timers' lambdas hold the
			// shared pointer as well, and this one outlives the reply, which Observe destroys
			// before it returns.
			const auto pipe = std::make_shared<Pipe>();
			const auto send = [&](QNetworkAccessManager &manager) {
				auto request = QNetworkRequest(QUrl(server.url("/echo")));
				request.setHeader(
					QNetworkRequest::ContentTypeHeader,
					"application/octet-stream");
				if (body.length) {
					request.setHeader(QNetworkRequest::ContentLengthHeader, *body.length);
				}
				request.setAttribute(
					QNetworkRequest::DoNotBufferUploadDataAttribute,
					body.streamed);
				const auto reply = manager.post(request, pipe.get());
				// Fed only once the request is made, a piece at a time.
				QTimer::singleShot(0, pipe.get(), [=] {
					pipe->feed(fed.left(4));
					QTimer::singleShot(0, pipe.get(), [=] {
						pipe->feed(fed.mid(4));
						pipe->end();
					});
				});
				return reply;
			};
			results.push_back(Observe(*manager, send));
			const auto requests = server.requests();
			// A request the server did not get whole may be absent from its list; an empty body
			// stands for it then.
			received.push_back(requests.empty() ? QByteArray() : requests.back().body);
		}
		EXPECT_EQ(results[1].error, results[0].error);
		EXPECT_EQ(results[1].body, results[0].body);
		EXPECT_EQ(received[1], received[0]);
		EXPECT_EQ(results[1].errorString.toStdString(), results[0].errorString.toStdString());
		// The length is dereferenced only for streamed cases, and both of those have one. A body
		// read first is sent with its real 9 bytes even where 20 was said, so it succeeds; only
		// the streamed case with 20 goes to the other branch.
		if (!body.streamed || *body.length == fed.size()) {
			EXPECT_EQ(results[1].error, QNetworkReply::NoError);
			EXPECT_EQ(received[1], fed);
			EXPECT_EQ(LastUploads(results[1].upload), LastUploads(results[0].upload));
			EXPECT_EQ(LastUploads(results[1].upload), Ended(fed.size()));
		} else {
			EXPECT_EQ(results[1].error, QNetworkReply::UnknownNetworkError);
		}
	}
}

// A server Qt's trust does not name: sslErrors comes with the same
// errors as Qt's, and the reply goes on only when the caller ignores
// them in its slot, as with Qt's.
TEST(WebReplySignals, SslErrorsAsQtEmitsThem) {
	auto server = LoopbackHttpServer(LoopbackHttpServer::Scheme::Https);
	server.route("/r", [](const HttpRequest &) {
		return HttpResponse::Json("{\"ok\":true}");
	});
	// Observe counts how often sslErrors comes but not what is in it, so this second slot collects
	// the kind of each error in order.
	auto errorsOf = [](QNetworkReply *reply, std::vector<int> &kinds) {
		QObject::connect(reply, &QNetworkReply::sslErrors, [&kinds](
				const QList<QSslError> &errors) {
			for (const auto &error : errors) {
				kinds.push_back(int(error.error()));
			}
		});
	};
	for (const auto ignore : { false, true }) {
		SCOPED_TRACE(ignore ? "ignored" : "not ignored");
		auto results = std::vector<Seen>();
		// Made with both entries at once and never resized, since the slots keep references to the
		// entries.
		auto kinds = std::vector<std::vector<int>>(2);
		// New managers for each pass, so that no connection or accepted certificate is carried
		// from one pass to the next.
		auto qt = QNetworkAccessManager();
		auto ours = Storage::NetworkManager();
		auto index = 0;
		for (const auto manager : { static_cast<QNetworkAccessManager*>(&qt),
				static_cast<QNetworkAccessManager*>(&ours) }) {
			const auto send = [&](QNetworkAccessManager &manager) {
				auto request = QNetworkRequest(QUrl(server.url("/r")));
				auto configuration = request.sslConfiguration();
				// With no authorities in the list the server's certificate cannot be verified,
				// whatever the default configuration trusts.
				configuration.setCaCertificates({});
				request.setSslConfiguration(configuration);
				const auto reply = manager.get(request);
				errorsOf(reply, kinds[index]);
				return reply;
			};
			results.push_back(Observe(*manager, send, QByteArray(), ignore));
			// Raised only after Observe returns, because send picks kinds[index] while it runs.
			++index;
		}
		EXPECT_EQ(results[1].sslErrors, results[0].sslErrors);
		// The signal comes once whether or not the caller ignores the errors; only the end of the
		// reply differs.
		EXPECT_EQ(results[1].sslErrors, 1);
		EXPECT_EQ(kinds[1], kinds[0]);
		EXPECT_EQ(results[1].error, results[0].error);
		EXPECT_EQ(results[1].body, results[0].body);
		EXPECT_EQ(results[1].encrypted, results[0].encrypted);
		EXPECT_EQ(results[1].encryptedAttribute, results[0].encryptedAttribute);
		EXPECT_EQ(results[1].error, ignore
			? QNetworkReply::NoError
			: QNetworkReply::SslHandshakeFailedError);
	}
}

// A body sent reports its progress up to its whole size, and a request
// over TLS says once that it is encrypted, as Qt's do.
TEST(WebReplySignals, UploadProgressAndEncryptedAsQtEmitsThem) {
	auto server = LoopbackHttpServer(LoopbackHttpServer::Scheme::Https);
	server.route("/echo", [](const HttpRequest &request) {
		return HttpResponse::Json(QByteArray::number(request.body.size()));
	});
	// 3 MiB is 3145728 bytes, and "/echo" answers with that number as text, so the reply's body
	// tells how much arrived.
	const auto body = QByteArray(3 * 1024 * 1024, 'u');
	const auto send = [&](QNetworkAccessManager &manager) {
		// The request keeps the default trust and no errors are ignored, so the NoError expected
		// below also needs the server's certificate to be trusted by default.
		auto request = QNetworkRequest(QUrl(server.url("/echo")));
		request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
		return manager.post(request, body);
	};
	auto qt = QNetworkAccessManager();
	auto ours = Storage::NetworkManager();
	const auto theirs = Observe(qt, send);
	const auto mine = Observe(ours, send);
	EXPECT_EQ(mine.error, QNetworkReply::NoError);
	EXPECT_EQ(mine.body, QByteArray::number(body.size()));
	EXPECT_EQ(mine.body, theirs.body);
	EXPECT_EQ(LastUploads(mine.upload), LastUploads(theirs.upload));
	EXPECT_EQ(LastUploads(mine.upload), Ended(body.size()));
	EXPECT_EQ(Repeated(mine.upload), 0);
	EXPECT_EQ(mine.encrypted, theirs.encrypted);
	EXPECT_EQ(mine.encrypted, 1);
	// The number of reports depends on timing, so it is recorded, ours before Qt's, and not
	// compared.
	RecordProperty("upload_progress", QString("%1/%2").arg(mine.upload.size()).arg(
		theirs.upload.size()).toStdString());
}

} // namespace

namespace {

// What reached the server: the Content-Length said and the body.
struct Received {
	QNetworkReply::NetworkError error = QNetworkReply::NoError;
	// The header's text as the server got it, so "100" is compared as written; empty when no
	// request arrived.
	QByteArray length;
	QByteArray body;

	bool operator==(const Received &other) const {
		return error == other.error && length == other.length && body == other.body;
	}
};

// A device holding fewer or more bytes than the request's Content-Length
// goes out as Qt sends it: the smaller of the two, with its real length.
TEST(WebReplySignals, ABodyDeviceOfAnotherLengthAsQtSendsIt) {
	auto server = LoopbackHttpServer();
	server.route("/echo", [](const HttpRequest &request) {
		return HttpResponse::Json(QByteArray::number(request.body.size()));
	});
	auto folder = QTemporaryDir();
	const auto held = QByteArray(100, 'd');
	auto file = QFile(folder.filePath("body"));
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(held);
	// Closing writes out what is buffered, so the file can be opened again by name below with all
	// 100 bytes in it.
	file.close();
	const struct {
		const char *name;
		bool inFile = false;
		int length = 0;
	} cases[] = {
		{ "a buffer shorter than its length", false, 300 },
		{ "a buffer longer than its length", false, 60 },
		{ "a file shorter than its length", true, 300 },
	};
	auto qt = QNetworkAccessManager();
	auto ours = Storage::NetworkManager();
	for (const auto &body : cases) {
		SCOPED_TRACE(body.name);
		auto results = std::vector<Received>();
		for (const auto manager : { static_cast<QNetworkAccessManager*>(&qt),
				static_cast<QNetworkAccessManager*>(&ours) }) {
			server.clearRequests();
			// Both devices are new for each manager and so start at position 0; only the one the
			// case picks is opened.
			auto buffer = QBuffer();
			buffer.setData(held);
			auto inFile = QFile(file.fileName());
			const auto device = body.inFile
				? static_cast<QIODevice*>(&inFile)
				: static_cast<QIODevice*>(&buffer);
			ASSERT_TRUE(device->open(QIODevice::ReadOnly));
			auto request = QNetworkRequest(QUrl(server.url("/echo")));
			request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
			request.setHeader(QNetworkRequest::ContentLengthHeader, body.length);
			// The reply reads from a device it does not own. Declared after both devices, it is
			// destroyed before them.
			const auto reply = std::unique_ptr<QNetworkReply>(manager->post(request, device));
			EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
			const auto requests = server.requests();
			results.push_back({
				reply->error(),
				requests.empty() ? QByteArray() : requests.back().header("content-length"),
				requests.empty() ? QByteArray() : requests.back().body,
			});
		}
		EXPECT_TRUE(results[1] == results[0]);
		EXPECT_EQ(results[1].error, QNetworkReply::NoError);
		// The smaller of the two lengths decides: 300 said with 100 held gives 100 bytes, and 60
		// said gives the first 60.
		EXPECT_EQ(results[1].body, held.left(std::min(body.length, int(held.size()))));
	}
}

// An unbuffered body from a sequential device, to a server whose
// certificate the caller accepts in its slot: all of it is sent, once
// the errors are ignored, as with Qt's manager.
TEST(WebReplySignals, AnIgnoredCertificateSendsTheWholeBody) {
	auto server = LoopbackHttpServer(LoopbackHttpServer::Scheme::Https);
	server.route("/echo", [](const HttpRequest &request) {
		return HttpResponse::Json(QByteArray::number(request.body.size()));
	});
	constexpr auto kSize = 300000;
	const auto fed = QByteArray(kSize, 'q');
	auto qt = QNetworkAccessManager();
	auto ours = Storage::NetworkManager();
	auto results = std::vector<Seen>();
	for (const auto manager : { static_cast<QNetworkAccessManager*>(&qt),
			static_cast<QNetworkAccessManager*>(&ours) }) {
		const auto pipe = std::make_shared<Pipe>();
		const auto send = [&](QNetworkAccessManager &manager) {
			auto request = QNetworkRequest(QUrl(server.url("/echo")));
			auto configuration = request.sslConfiguration();
			configuration.setCaCertificates({});
			request.setSslConfiguration(configuration);
			request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
			// A sequential device cannot tell its size, so an unbuffered body needs its length
			// said here; it equals what the pipe is fed.
			request.setHeader(QNetworkRequest::ContentLengthHeader, kSize);
			request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
			const auto reply = manager.post(request, pipe.get());
			// The whole body enters the pipe once the event loop runs, which may be before the
			// certificate has been accepted, so bytes taken early must not be lost.
			QTimer::singleShot(0, pipe.get(), [=] {
				pipe->feed(fed);
				pipe->end();
			});
			return reply;
		};
		results.push_back(Observe(*manager, send, QByteArray(), true));
	}
	EXPECT_EQ(results[1].error, results[0].error);
	EXPECT_EQ(results[1].body, results[0].body);
	EXPECT_EQ(results[1].sslErrors, results[0].sslErrors);
	EXPECT_EQ(results[1].error, QNetworkReply::NoError);
	// The server's answer is the number of bytes it received, so "300000" shows that none was lost
	// or sent twice.
	EXPECT_EQ(results[1].body, QByteArray::number(kSize));
}

// A failed status and a reply that times out end as Qt's do: the error
// first, then the last progress with the reply finished.
TEST(WebReplySignals, TheLastProgressComesAfterTheError) {
	auto server = LoopbackHttpServer();
	server.route("/missing", [](const HttpRequest &) {
		return HttpResponse::Json("{\"missing\":true}", 404);
	});
	server.route("/broken", [](const HttpRequest &) {
		return HttpResponse::Json("{\"broken\":true}", 500);
	});
	server.route("/stall", [](const HttpRequest &) {
		auto result = HttpResponse::Json(QByteArray());
		// The answer promises 100 bytes, sends none and stays open, so it cannot complete and the
		// transfer timeout has to end it.
		result.contentLength = 100;
		result.keepOpen = true;
		return result;
	});
	auto qt = QNetworkAccessManager();
	auto ours = Storage::NetworkManager();
	for (const auto path : { "/missing", "/broken", "/stall" }) {
		SCOPED_TRACE(path);
		auto orders = std::vector<std::vector<QByteArray>>();
		for (const auto manager : { static_cast<QNetworkAccessManager*>(&qt),
				static_cast<QNetworkAccessManager*>(&ours) }) {
			auto request = QNetworkRequest(QUrl(server.url(path)));
			// Set for all three paths, though only "/stall" is meant to reach it; scaled so that
			// slow machines get more time.
			request.setTransferTimeout(test::Scaled(300));
			const auto reply = std::unique_ptr<QNetworkReply>(manager->get(request));
			auto order = std::vector<QByteArray>();
			QObject::connect(reply.get(), &QNetworkReply::errorOccurred, [&] {
				order.push_back("error");
			});
			QObject::connect(reply.get(), &QNetworkReply::downloadProgress, [&] {
				// The state is read while the signal is being emitted, which tells a report made
				// after the reply finished from one made before.
				order.push_back(reply->isFinished() ? "progress, finished" : "progress");
			});
			QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
				reply->readAll();
			});
			EXPECT_TRUE(test::WaitUntil([&] { return reply->isFinished(); }));
			// Earlier progress varies in number, so only the last two entries are kept:
			// "progress", "error", "progress, finished" loses its first.
			while (order.size() > 2) {
				order.erase(order.begin());
			}
			orders.push_back(order);
		}
		EXPECT_EQ(orders[1], orders[0]);
		// The order is also written out, so the test does not pass merely because both managers
		// changed alike.
		EXPECT_EQ(orders[1], (std::vector<QByteArray>{ "error", "progress, finished" }));
	}
	// The "/stall" answers asked for their connections to be kept open, so these are dropped
	// explicitly at the end.
	server.dropConnections();
}

} // namespace
