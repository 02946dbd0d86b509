/*
 * Runs the firmware dialog with the real downloader against two loopback servers, one HTTPS and
 * one plain HTTP. Each test sets up routes, offers an address, opens the dialog and waits for a
 * step, then checks the printer, the local file and the global update flag. Between them the tests
 * cover a successful update, refused downloads and a dialog closed halfway.
 */
#include "firmware_fixture.h"
#include "network/firmware_downloader.h"
#include "support/loopback_http.h"
#include "support/network_bounds.h"

namespace test::dialogs {
namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;

class FirmwareDownloads : public FirmwareTest {
public:
	void SetUp() override {
		FirmwareTest::SetUp();
		// The HTTPS server's certificate has to be trusted before a download starts, or the TLS
		// handshake would fail and the tests would see refusals for the wrong reason.
		LoopbackHttpServer::TrustCertificate();
		Dialog::SetFirmwareDownloader(Net::CreateFirmwareDownloader());
	}

	[[nodiscard]] static HttpResponse Binary(QByteArray body) {
		auto result = HttpResponse();
		result.headers = { { "Content-Type", "application/octet-stream" } };
		result.body = std::move(body);
		return result;
	}

	// Made before the servers, gone after them.
	test::ScaledNetworkBounds bounds;
	LoopbackHttpServer server{ LoopbackHttpServer::Scheme::Https };
	LoopbackHttpServer plain{ LoopbackHttpServer::Scheme::Http };
};

// The offered address answers with a redirect to a path on the same HTTPS server, so a full update
// takes exactly two requests. The printer must end up with the very bytes that were served.
TEST_F(FirmwareDownloads, OverHttpsToThePrinter) {
	auto &printer = simulator();
	ASSERT_TRUE(connect("K57-1", printer));
	const auto image = Image(20000);
	server.route("/latest", [&](const HttpRequest &) {
		return HttpResponse::Redirect(302, "/files/K57_v2.bin");
	});
	server.route("/files/K57_v2.bin", [&](const HttpRequest &) {
		return Binary(image);
	});
	offer(server.url("/latest"));
	open();
	ASSERT_TRUE(WaitLong([&] { return dialog->step() == Step::Ended; }));
	EXPECT_TRUE(dialog->finished());
	EXPECT_EQ(printer.firmware().data, image);
	// The local file is named after the offered address, not after the redirect's target, and is
	// gone once the update has ended.
	EXPECT_FALSE(QFile::exists(firmwarePath("latest")));
	EXPECT_FALSE(Ui::Platform::doPrinting::isRunUpdateTask);
	const auto requests = server.requests();
	ASSERT_EQ(requests.size(), 2u);
	EXPECT_EQ(requests[1].header("connection"), "close");
}

TEST_F(FirmwareDownloads, RefusedDownloadsSendNothing) {
	auto &printer = simulator();
	ASSERT_TRUE(connect("K57-1", printer));
	server.route("/to-http", [&](const HttpRequest &) {
		return HttpResponse::Redirect(302, plain.url("/fw.bin").toUtf8());
	});
	server.route("/page", [](const HttpRequest &) {
		auto result = HttpResponse();
		result.headers = { { "Content-Type", "text/html" } };
		result.body = "<html><body>Maintenance</body></html>";
		return result;
	});
	server.route("/error.json", [](const HttpRequest &) {
		// Sent with the binary content type, so the header does not give the error page away as it
		// does for "/page".
		auto result = Binary("{\"code\":404,\"msg\":\"no firmware\"}");
		return result;
	});
	server.route("/short", [](const HttpRequest &) {
		auto result = Binary(Image(5000));
		result.chunked = true;
		// The body holds 5,000 bytes while 6,000 are announced, so the transfer ends 1,000 bytes
		// short.
		result.contentLength = 6000;
		return result;
	});
	server.route("/huge", [](const HttpRequest &) {
		return Binary(Image(11 * 1024 * 1024));
	});
	server.route("/gone", [](const HttpRequest &) {
		return HttpResponse::Status(404);
	});
	plain.route("/fw.bin", [](const HttpRequest &) {
		return Binary(Image(100));
	});
	const QString addresses[] = {
		plain.url("/fw.bin"),
		server.url("/to-http"),
		server.url("/page"),
		server.url("/error.json"),
		server.url("/short"),
		server.url("/huge"),
		server.url("/gone"),
	};
	for (const auto &address : addresses) {
		SCOPED_TRACE(address.toStdString());
		// Every address starts with a new dialog. `dialog` is a guarded pointer and becomes null
		// on deletion.
		if (dialog) {
			delete dialog.data();
		}
		offer(address);
		open();
		ASSERT_TRUE(WaitLong([&] { return dialog->step() == Step::Ended; }));
		// Both outcomes reach `Step::Ended`. Only `finished()` tells a refusal from a completed
		// update.
		EXPECT_FALSE(dialog->finished());
		EXPECT_FALSE(Ui::Platform::doPrinting::isRunUpdateTask);
		EXPECT_FALSE(QFile::exists(dialog->localPath()));
	}
	// Nothing reached the plain server, not even through the redirect.
	EXPECT_EQ(plain.requests().size(), 0u);
	EXPECT_FALSE(printer.firmware().upgradeRequested);
	EXPECT_FALSE(printer.commands().contains(char(0x51)));
	EXPECT_TRUE(connection().isConnected());
}

TEST_F(FirmwareDownloads, ClosedMidDownload) {
	server.route("/slow.bin", [](const HttpRequest &) {
		auto result = Binary(QByteArray());
		result.contentLength = 100000;
		// 1,000 of the announced 100,000 bytes are sent and the connection is kept open, so the
		// download can neither complete nor end by itself before the dialog is closed.
		result.pieces = { { Image(1000), 0 } };
		result.keepOpen = true;
		return result;
	});
	offer(server.url("/slow.bin"));
	open();
	ASSERT_TRUE(server.waitForRequests(1));
	ASSERT_TRUE(WaitUntil([&] {
		// A dialog that closed early also ends the wait, which avoids reading through a null
		// pointer. The assertion after it then reports that case.
		return !dialog || dialog->step() == Step::Downloading;
	}));
	ASSERT_TRUE(dialog);
	// Read now, because the dialog no longer exists when the file is checked.
	const auto path = dialog->localPath();
	Dialog::hideDialog();
	Flush();
	EXPECT_FALSE(dialog);
	EXPECT_FALSE(Ui::Platform::doPrinting::isRunUpdateTask);
	EXPECT_FALSE(QFile::exists(path));
	// The transfer was given up: the server's connection closes.
	EXPECT_TRUE(WaitLong([&] { return server.openConnections() == 0; }));
}

} // namespace
} // namespace test::dialogs
