// The package download counts only a length it can read: an empty reply
// is a failed download, whatever length it claims.
#include "Storage/file_download/plain_reply.h"
#include "dialogs/guide/update_package.h"
#include "support/loopback_http.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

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
		const auto got = Dialog::UpdatePackage::Download({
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
	const auto got = Dialog::UpdatePackage::Download({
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

} // namespace
