// The package download counts only a length it can read: an empty reply
// is a failed download, whatever length it claims.
#include "Storage/file_download/plain_reply.h"
#include "dialogs/guide/update_package.h"
#include "package_download.h"
#include "support/loopback_http.h"
#include "support/nested_loop_guard.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

using Dialog::UpdatePackage::Failure;

TEST(PackageDownload, AnEmptyReplyIsAFailedDownload) {
	test::LoopbackHttpServer::TrustCertificate();
	auto server = test::LoopbackHttpServer(test::LoopbackHttpServer::Scheme::Https);
	auto dir = QTemporaryDir();
	ASSERT_TRUE(dir.isValid());
	struct Case {
		const char *name;
		QList<QByteArray> lengths;
	};
	for (const auto &c : {
			Case{ "none", { "none" } },
			Case{ "empty", { "" } },
			Case{ "two lines of 0", { "0", "0" } },
			Case{ "0", { "0" } },
			Case{ "no length", {} } }) {
		SCOPED_TRACE(c.name);
		server.route("/korvid.deb", [=](const test::HttpRequest &) {
			auto response = test::HttpResponse();
			response.noContentLength = true;
			for (const auto &length : c.lengths) {
				response.headers.push_back({ "Content-Length", length });
			}
			return response;
		});
		const auto got = test::guide::DownloadToEnd({
			.url = server.url("/korvid.deb"),
			.path = dir.filePath("korvid.deb"),
		});
		// Both are told to the user as a failed download.
		EXPECT_TRUE(got == Failure::Transfer || got == Failure::Incomplete)
			<< Dialog::UpdatePackage::FailureText(got).toStdString();
	}
}

// A package that drips far below the minimum rate ends as a failed
// download once a window passes, not when the drip is done.
TEST(PackageDownload, ADripEnds) {
	test::LoopbackHttpServer::TrustCertificate();
	auto server = test::LoopbackHttpServer(test::LoopbackHttpServer::Scheme::Https);
	auto dir = QTemporaryDir();
	ASSERT_TRUE(dir.isValid());
	const auto saved = Storage::CurrentReplyBounds();
	auto bounds = saved;
	bounds.rateWindowMs = 500;
	bounds.rateBytes = 64;
	Storage::SetReplyBounds(bounds);
	server.route("/korvid.deb", [](const test::HttpRequest &) {
		auto response = test::HttpResponse();
		response.contentLength = 200;
		for (auto i = 0; i != 200; ++i) {
			response.pieces.push_back({ "x", 100 });
		}
		return response;
	});
	auto timer = QElapsedTimer();
	timer.start();
	const auto got = test::guide::DownloadToEnd({
		.url = server.url("/korvid.deb"),
		.path = dir.filePath("korvid.deb"),
	});
	const auto elapsed = timer.elapsed();
	Storage::SetReplyBounds(saved);
	EXPECT_EQ(got, Failure::Transfer)
		<< Dialog::UpdatePackage::FailureText(got).toStdString();
	// The drip itself takes 20 s.
	EXPECT_LT(elapsed, 15000);
	server.dropConnections();
}

// A download is started and its end told as an event: starting it runs
// no event loop, and a download that goes first tells nothing.
TEST(PackageDownload, ADownloadIsNeverWaitedFor) {
	test::LoopbackHttpServer::TrustCertificate();
	auto server = test::LoopbackHttpServer(test::LoopbackHttpServer::Scheme::Https);
	auto dir = QTemporaryDir();
	ASSERT_TRUE(dir.isValid());
	server.route("/korvid.deb", [](const test::HttpRequest &) {
		auto response = test::HttpResponse();
		response.body = QByteArray(4096, 'x');
		return response;
	});
	auto ended = std::optional<Failure>();
	{
		auto guard = test::NestedLoopGuard();
		auto download = Dialog::UpdatePackage::Download({
			.url = server.url("/korvid.deb"),
			.path = dir.filePath("korvid.deb"),
		}, [&](Failure failure) { ended = failure; });
		EXPECT_EQ(guard.passes(), 0);
		EXPECT_FALSE(ended.has_value());
	}
	// Gone before its end: nothing is told.
	for (auto i = 0; i != 20; ++i) {
		QCoreApplication::processEvents();
	}
	EXPECT_FALSE(ended.has_value());

	const auto insecure = test::guide::DownloadToEnd({
		.url = "http://127.0.0.1:1/korvid.deb",
		.path = dir.filePath("other.deb"),
	});
	EXPECT_EQ(insecure, Failure::Insecure);
	EXPECT_EQ(test::guide::DownloadToEnd({
		.url = server.url("/korvid.deb"),
		.path = dir.filePath("korvid.deb"),
	}), Failure::None);
}

} // namespace
