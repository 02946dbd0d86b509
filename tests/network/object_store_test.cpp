#include "network/alibaba_oss.h"
#include "network/object_store_client.h"
#include "network_test_support.h"
#include "raw_reply_server.h"
#include "support/crafted_pictures.h"
#include "support/fake_backend/fake_backend.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include "network/net_rest_client.h"
#include <QtCore/QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include <gsl/gsl>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

using Net::ObjectStoreClient;
using test::HttpRequest;
using test::HttpResponse;

TEST(ObjectStoreSigning, TextAndSignature) {
	const auto text = ObjectStoreClient::StringToSign(
		"PUT",
		"ODBGOERFMDMzQTczRUY3NUE3NzA5QzdFNUYzMDQxNEM=",
		"text/html",
		ObjectStoreClient::HttpDate(1132253398),
		{ { "X-OSS-Meta-Author", "foo@example.com" }, { "x-oss-magic", "abracadabra" } },
		"/oss-example/nelson");
	EXPECT_EQ(text,
		"PUT\nODBGOERFMDMzQTczRUY3NUE3NzA5QzdFNUYzMDQxNEM=\ntext/html\n"
		"Thu, 17 Nov 2005 18:49:58 GMT\n"
		"x-oss-magic:abracadabra\nx-oss-meta-author:foo@example.com\n"
		"/oss-example/nelson");
	EXPECT_EQ(
		ObjectStoreClient::Signature("OtxrzxIsfpFjA7SwPzILwy8Bw21TLhquhboDYROV", text),
		"fV5fq7DPwNbrrig7nvUSZIVyruI=");
}

struct EndpointCase {
	const char *name;
	std::string endpoint;
	std::string secure;
	std::string objectUrl;
};

class EndpointTest : public ::testing::TestWithParam<EndpointCase> {
};

TEST_P(EndpointTest, OnlySecureEndpoints) {
	const auto &param = GetParam();
	const auto secure = ObjectStoreClient::SecureEndpoint(param.endpoint);
	EXPECT_EQ(secure, param.secure);
	if (!secure.empty()) {
		EXPECT_EQ(ObjectStoreClient::ObjectUrl(secure, "bkt", "a b/\xe6\x96\x87.png"), param.objectUrl);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, EndpointTest, ::testing::Values(
	EndpointCase{ "HostOnly", "oss-cn-hangzhou.aliyuncs.com",
		"https://oss-cn-hangzhou.aliyuncs.com",
		"https://bkt.oss-cn-hangzhou.aliyuncs.com/a%20b/%E6%96%87.png" },
	EndpointCase{ "AddressWithPort", " https://127.0.0.1:8443/ ",
		"https://127.0.0.1:8443",
		"https://127.0.0.1:8443/bkt/a%20b/%E6%96%87.png" },
	EndpointCase{ "PlainHttp", "http://oss.example.test", "", "" },
	EndpointCase{ "OtherScheme", "ftp://oss.example.test", "", "" },
	EndpointCase{ "UserInfo", "https://user:pass@oss.example.test", "", "" },
	EndpointCase{ "WithPath", "https://oss.example.test/x", "", "" },
	EndpointCase{ "Empty", "", "", "" }
), [](const auto &info) { return std::string(info.param.name); });

TEST(ObjectStoreSigning, BucketNames) {
	EXPECT_TRUE(ObjectStoreClient::IsValidBucketName("korvid-test"));
	EXPECT_FALSE(ObjectStoreClient::IsValidBucketName("ab"));
	EXPECT_FALSE(ObjectStoreClient::IsValidBucketName("evil.example.test#"));
	EXPECT_FALSE(ObjectStoreClient::IsValidBucketName("-bucket"));
	EXPECT_FALSE(ObjectStoreClient::IsValidBucketName("Bucket"));
}

TEST(ObjectStoreKeys, BasePathInFrontUnlessPresent) {
	using Storage::alibabaOss;
	EXPECT_EQ(alibabaOss::ObjectKey("excel/d/n.xlsx"), "business/app/excel/d/n.xlsx");
	EXPECT_EQ(alibabaOss::ObjectKey("business/app/x.png"), "business/app/x.png");
	EXPECT_EQ(alibabaOss::ObjectKey("x/business/app/y"), "x/business/app/y");
}

class ObjectStoreTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_folder.isValid());
		test::ClearLogLines();
		test::CaptureQtMessages();
	}

	[[nodiscard]] std::unique_ptr<Storage::alibabaOss> uploader() const {
		return std::make_unique<Storage::alibabaOss>(Net::ObjectStoreConfiguration{
			.caFile = test::LoopbackHttpServer::CertificateFile().toStdString(),
		});
	}
	[[nodiscard]] std::string file(const QString &name, const QByteArray &bytes) const {
		const auto path = _folder.filePath(name);
		auto file = QFile(path);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(bytes);
		return path.toStdString();
	}
	[[nodiscard]] int credentialRequests() {
		return _backEnd.server().count("/api/index/config/getSts");
	}
	[[nodiscard]] static int storeErrorLines() {
		return test::AllLogLines().filter("OSS Error: ").size();
	}

	QTemporaryDir _folder;
	test::FakeBackEnd _backEnd;
	test::ScopedEnvironment _base{ "KORVID_CONNECT_BASE_URL", _backEnd.baseUrl() };
};

TEST_F(ObjectStoreTest, UploadStoresTheObjectAndReportsOnce) {
	const auto oss = uploader();
	const auto bytes = QByteArray(300 * 1024, 'p');
	const auto path = file("preview.png", bytes);
	auto progress = std::vector<long>();
	auto done = std::vector<std::pair<QString, QString>>();
	EXPECT_TRUE(oss->uploadFile("image/20261219/1_1.png", path, [&](QString url, QString key) {
		done.emplace_back(url, key);
	}, [&](unsigned long increment, long sofar, long total, void *data) {
		EXPECT_NE(increment, 0u);
		EXPECT_EQ(total, bytes.size());
		EXPECT_EQ(data, nullptr);
		progress.push_back(sofar);
	}));
	const auto key = QString("business/app/image/20261219/1_1.png");
	EXPECT_EQ(_backEnd.store()->objects().value(key), bytes);
	ASSERT_FALSE(progress.empty());
	EXPECT_EQ(progress.back(), bytes.size());
	// Delivered by this thread's event loop.
	EXPECT_TRUE(done.empty());
	ASSERT_TRUE(test::WaitUntil([&] { return !done.empty(); }));
	test::RunEventsFor(400);
	ASSERT_EQ(done.size(), 1u);
	EXPECT_EQ(done.front().first, oss->convertFileOssUrl("image/20261219/1_1.png"));
	EXPECT_EQ(done.front().first, QString::fromStdString(oss->domainName()) + key);
	EXPECT_EQ(done.front().second, key);
	EXPECT_EQ(_backEnd.store()->calls().back().contentType, "image/png");
	EXPECT_EQ(credentialRequests(), 1);
	EXPECT_EQ(_backEnd.server().requests().front().queryValue("roleSessionName"), "pc");
	EXPECT_FALSE(_backEnd.server().requests().front().hasHeader("authorization"));

	EXPECT_TRUE(oss->deleteFile(key.toStdString()));
	EXPECT_FALSE(_backEnd.store()->objects().contains(key));
}

TEST_F(ObjectStoreTest, UploadsReadTheTrustListOnce) {
	// A copy of its own, so only this client's opens are seen.
	const auto trust = _folder.filePath("trust.pem");
	ASSERT_TRUE(QFile::copy(test::LoopbackHttpServer::CertificateFile(), trust));
	const auto watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	ASSERT_GE(watch, 0);
	const auto closeWatch = gsl::finally([&] { ::close(watch); });
	// Closes are watched too: like events in a row are merged into one.
	ASSERT_GE(inotify_add_watch(
		watch,
		QFile::encodeName(trust).constData(),
		IN_OPEN | IN_CLOSE), 0);

	const auto oss = std::make_unique<Storage::alibabaOss>(Net::ObjectStoreConfiguration{
		.caFile = trust.toStdString(),
	});
	const auto path = file("preview.png", QByteArray(20 * 1024, 'p'));
	for (auto i = 0; i != 4; ++i) {
		const auto key = "image/20261219/" + std::to_string(i) + ".png";
		ASSERT_TRUE(oss->uploadFile(key, path, [](QString, QString) {}, nullptr)) << i;
	}
	EXPECT_EQ(_backEnd.store()->objects().size(), 4);

	auto opens = 0;
	alignas(inotify_event) char events[4096];
	for (auto read = ::read(watch, events, sizeof(events))
		; read > 0
		; read = ::read(watch, events, sizeof(events))) {
		for (auto offset = ssize_t(0); offset < read;) {
			const auto event = reinterpret_cast<const inotify_event*>(events + offset);
			opens += (event->mask & IN_OPEN) ? 1 : 0;
			offset += ssize_t(sizeof(inotify_event) + event->len);
		}
	}
	EXPECT_EQ(opens, 1);
}

TEST_F(ObjectStoreTest, RefusedCredentialsAreRenewedForTheRetry) {
	const auto oss = uploader();
	_backEnd.store()->revokeAll();
	auto done = 0;
	auto progress = 0;
	EXPECT_TRUE(oss->uploadFile("excel/d/n.xlsx", file("n.xlsx", "sheet"), [&](QString, QString) {
		++done;
	}, [&](unsigned long, long, long, void*) {
		++progress;
	}));
	EXPECT_EQ(credentialRequests(), 2);
	const auto calls = _backEnd.store()->calls();
	ASSERT_EQ(calls.size(), 2u);
	EXPECT_EQ(calls[0].code, "InvalidAccessKeyId");
	EXPECT_EQ(calls[1].status, 200);
	EXPECT_EQ(_backEnd.store()->objects().value("business/app/excel/d/n.xlsx"), "sheet");
	EXPECT_GT(progress, 0);
	// The retry's success is reported too, once.
	test::RunEventsFor(500);
	EXPECT_EQ(done, 1);
	EXPECT_EQ(storeErrorLines(), 0);
}

TEST_F(ObjectStoreTest, FailedRetryReportsNothingButTheLogLine) {
	const auto oss = uploader();
	_backEnd.store()->refuseNextPuts(2);
	auto done = 0;
	EXPECT_FALSE(oss->uploadFile("image/x.png", file("x.png", "x"), [&](QString, QString) {
		++done;
	}, nullptr));
	test::RunEventsFor(500);
	EXPECT_EQ(done, 0);
	EXPECT_EQ(credentialRequests(), 2);
	EXPECT_EQ(storeErrorLines(), 1);

	// A missing file fails both tries the same way.
	EXPECT_FALSE(oss->uploadFile("image/y.png", _folder.filePath("none.png").toStdString(), nullptr, nullptr));
	EXPECT_EQ(credentialRequests(), 3);
	EXPECT_EQ(storeErrorLines(), 2);
	EXPECT_TRUE(test::AllLogLines().filter("OSS Error: ").back().contains("business/app/image/y.png"));
}

TEST_F(ObjectStoreTest, CredentialRepliesAreReadMemberByMember) {
	auto reply = std::make_shared<QByteArray>();
	auto mutex = std::make_shared<std::mutex>();
	const auto set = [&](const QByteArray &json) {
		const auto lock = std::lock_guard(*mutex);
		*reply = json;
	};
	_backEnd.server().route("/api/index/config/getSts", [=](const HttpRequest &) {
		const auto lock = std::lock_guard(*mutex);
		return HttpResponse::Json(*reply);
	});
	set(R"({"code":200,"data":{"bucketName":"bkt-one","endpoint":"oss.example.test","region":"r1","domainName":"https://cdn.example.test/"}})");
	const auto oss = uploader();
	EXPECT_EQ(oss->regionName(), "r1");
	EXPECT_EQ(oss->convertFileOssUrl("image/a.png"), "https://cdn.example.test/business/app/image/a.png");

	const auto refresh = [&](const QByteArray &json) {
		set(json);
		// A failing upload asks for new credentials before its retry.
		EXPECT_FALSE(oss->uploadFile("k.png", _folder.filePath("none").toStdString(), nullptr, nullptr));
	};
	refresh(R"({"code":200,"data":{"bucketName":"bkt-two","domainName":7}})");
	EXPECT_EQ(oss->bucketName(), "bkt-two");
	EXPECT_EQ(oss->regionName(), "r1");
	EXPECT_EQ(oss->domainName(), "");
	EXPECT_EQ(oss->convertFileOssUrl("image/a.png"), "business/app/image/a.png");

	refresh(R"({"code":"200","data":{"bucketName":"ignored"}})");
	refresh(R"({"code":200})");
	refresh(R"({"code":200,"data":{"bucketName":"plain","endpoint":"http://oss.example.test"}})");
	refresh(R"({"code":200,"data":{"bucketName":"plain","domainName":"http://cdn.example.test/"}})");
	EXPECT_EQ(oss->bucketName(), "bkt-two");
}

TEST_F(ObjectStoreTest, UploadsRacingClientResets) {
	const auto oss = uploader();
	const auto path = file("race.png", QByteArray(20000, 'r'));
	// A third of the keys are refused once: those uploads reset the client
	// while the others use it.
	for (auto t = 0; t != 4; ++t) {
		for (auto i = 0; i != 6; ++i) {
			if ((t + i) % 3 == 0) {
				_backEnd.store()->refuseFirstPut(
					QString("business/app/image/race/%1_%2.png").arg(t).arg(i));
			}
		}
	}
	auto results = std::atomic<int>(0);
	auto threads = std::vector<std::thread>();
	for (auto t = 0; t != 4; ++t) {
		threads.emplace_back([&, t] {
			for (auto i = 0; i != 6; ++i) {
				const auto key = QString("image/race/%1_%2.png").arg(t).arg(i).toStdString();
				if (oss->uploadFile(key, path, nullptr, nullptr)) {
					++results;
				}
			}
		});
	}
	for (auto &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(results, 24);
	EXPECT_EQ(_backEnd.store()->objects().size(), 24);
	EXPECT_GT(credentialRequests(), 1);
}

TEST(ObjectStoreClientCancel, CancelledGroupEndsAStalledUpload) {
	auto server = test::LoopbackHttpServer(test::LoopbackHttpServer::Scheme::Https);
	server.fallback([](const test::HttpRequest &) {
		auto result = test::HttpResponse();
		result.keepOpen = true;
		result.noContentLength = true;
		return result;
	});
	auto folder = QTemporaryDir();
	const auto path = folder.filePath("picture.png");
	{
		auto file = QFile(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(QByteArray(100, 'p'));
	}
	const auto client = Net::ObjectStoreClient(
		server.origin().toStdString(),
		{ .accessKeyId = "id", .accessKeySecret = "secret" },
		"region",
		{ .caFile = test::LoopbackHttpServer::CertificateFile().toStdString() });
	const auto group = std::make_shared<Net::CancelGroup>();
	auto outcome = Net::ObjectStoreOutcome();
	auto finished = std::atomic<bool>(false);
	auto worker = std::thread([&] {
		const auto scope = Net::CancelGroup::Scope(group);
		outcome = client.putObject("korvid-bucket", "business/app/a.png", path.toStdString());
		finished = true;
	});
	ASSERT_TRUE(server.waitForRequests(1));
	test::RunEventsFor(300);
	EXPECT_FALSE(finished);
	QElapsedTimer timer;
	timer.start();
	group->cancel();
	worker.join();
	// Sooner than the stalled transfer would end by itself.
	EXPECT_LT(timer.elapsed(), Net::ObjectStoreConfiguration().requestTimeoutMs);
	EXPECT_FALSE(outcome.ok);
}

// An error reply of 256 MiB, as fast as the client takes it: the client
// keeps the start of the document and ends the transfer there.
TEST(ObjectStoreClientReplies, AnErrorBodyIsCapped) {
	constexpr auto kTotal = qint64(256) * 1024 * 1024;
	auto server = test::RawReplyServer(test::LoopbackHttpServer::Scheme::Https, [=](
			const QByteArray &) {
		auto sent = std::make_shared<qint64>(0);
		return test::RawReplyServer::Reply{
			.head = "HTTP/1.1 403 Forbidden\r\nContent-Type: application/xml\r\n"
				"Content-Length: " + QByteArray::number(kTotal) + "\r\n\r\n",
			.source = [=] {
				auto block = QByteArray();
				if (*sent == 0) {
					block = "<?xml version=\"1.0\"?><Error><Code>AccessDenied</Code>"
						"<Message>Denied.</Message><Pad>";
				}
				block += QByteArray(
					int(std::min<qint64>(kTotal - *sent, 1024 * 1024)) - block.size(),
					'p');
				*sent += block.size();
				return (*sent <= kTotal) ? block : QByteArray();
			},
		};
	});
	const auto client = Net::ObjectStoreClient(
		QUrl(server.url("/")).adjusted(QUrl::RemovePath).toString().toStdString(),
		{ .accessKeyId = "id", .accessKeySecret = "secret" },
		"region",
		{ .caFile = test::LoopbackHttpServer::CertificateFile().toStdString() });
	auto outcome = Net::ObjectStoreOutcome();
	const auto cost = test::Measure([&] {
		outcome = client.deleteObject("korvid-bucket", "business/app/a.png");
	});
	test::ExpectBounded(cost, "an error reply of 256 MiB");
	EXPECT_FALSE(outcome.ok);
	EXPECT_EQ(outcome.httpStatus, 403);
	EXPECT_EQ(outcome.code, "AccessDenied");
	EXPECT_LT(server.written(), kTotal / 8);
}

// Error documents that declare entities: nothing they declare is expanded,
// an honest document beside them is read. Nested entities of a few hundred
// bytes would stand for 10 MB of message.
TEST(ObjectStoreClientReplies, AnErrorBodyExpandsNoEntity) {
	auto nested = QByteArray("<!ENTITY e0 \"" + QByteArray(10, 'x') + "\">");
	for (auto i = 1; i != 7; ++i) {
		const auto previous = "&e" + QByteArray::number(i - 1) + ";";
		nested += "<!ENTITY e" + QByteArray::number(i) + " \""
			+ previous.repeated(10) + "\">";
	}
	const auto declared = [](const QByteArray &entities, const QByteArray &code) {
		return "<?xml version=\"1.0\"?><!DOCTYPE Error [" + entities + "]>"
			"<Error><Code>" + code + "</Code><Message>&e6;</Message>"
			"<RequestId>r1</RequestId></Error>";
	};
	struct Case {
		const char *name = "";
		QByteArray body;
		std::string code;
		std::string message;
	};
	const auto cases = {
		Case{ "nested entities", declared(nested, "&e6;"), "HttpError:403", "" },
		Case{ "one entity", declared("<!ENTITY e6 \"Denied.\">", "AccessDenied"),
			"HttpError:403", "" },
		Case{ "an undeclared entity",
			"<Error><Code>AccessDenied</Code><Message>&e6;</Message></Error>",
			"AccessDenied", "" },
		Case{ "an honest document",
			"<?xml version=\"1.0\"?><Error><Code>AccessDenied</Code>"
			"<Message>Denied &amp; logged.</Message></Error>",
			"AccessDenied", "Denied & logged." },
	};
	auto server = test::LoopbackHttpServer(test::LoopbackHttpServer::Scheme::Https);
	auto body = QByteArray();
	server.fallback([&](const test::HttpRequest &) {
		auto result = test::HttpResponse();
		result.status = 403;
		result.headers.push_back({ "Content-Type", "application/xml" });
		result.body = body;
		return result;
	});
	const auto client = Net::ObjectStoreClient(
		server.origin().toStdString(),
		{ .accessKeyId = "id", .accessKeySecret = "secret" },
		"region",
		{ .caFile = test::LoopbackHttpServer::CertificateFile().toStdString() });
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		body = entry.body;
		const auto outcome = client.deleteObject("korvid-bucket", "business/app/a.png");
		EXPECT_FALSE(outcome.ok);
		EXPECT_EQ(outcome.httpStatus, 403);
		EXPECT_EQ(outcome.code, entry.code);
		EXPECT_EQ(outcome.message, entry.message);
		EXPECT_LE(outcome.code.size() + outcome.message.size(), std::size_t(body.size()));
	}
}

} // namespace
