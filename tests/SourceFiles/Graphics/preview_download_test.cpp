// The printer's label opened from the catalogue: its preview picture comes
// from a loopback HTTPS server through a real network client.
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/tab_bar.h"
#include "Graphics/widgets/view_services.h"
#include "core/global.h"
#include "graphics_fixture.h"
#include "support/loopback_http.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;

// The back-end client's download as the main window installs it: chunks as
// they arrive, then the end.
void Download(
		QNetworkAccessManager *manager,
		const QString &url,
		Graphics::DownloadHandlers handlers) {
	const auto reply = manager->get(QNetworkRequest(QUrl(url)));
	QObject::connect(reply, &QNetworkReply::readyRead, reply, [=] {
		handlers.chunk(reply->readAll());
	});
	// Bytes that arrived since the last readyRead are handed over before finished(), so the
	// receiver has the whole body by then. On an error the earlier chunks have already been
	// delivered, and failed() is the only sign that they are incomplete. The reply is still
	// emitting here, hence deleteLater().
	QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
		if (reply->error() == QNetworkReply::NoError) {
			handlers.chunk(reply->readAll());
			handlers.finished();
		} else {
			handlers.failed();
		}
		reply->deleteLater();
	});
}

// Drives newPrinterLabel() with stubbed services and a real download. Each test sets previewUrl
// first, starts the label, waits in settled(), then looks at the folder and at the labels created.
class PreviewDownload : public testing::Test {
protected:
	void SetUp() override {
		LoopbackHttpServer::TrustCertificate();
		// A fatal failure here also keeps the test body from running, so no test works without its
		// folder.
		ASSERT_TRUE(folder.isValid());
		auto environment = Global::Environment();
		environment.labelFolder = [path = folder.path() + '/'] { return path; };
		Global::SetEnvironment(std::move(environment));
		Graphics::TabWidget::SetPrinterReportSource([] {
			return Graphics::PrinterLabelReport{ true, 0, "50*30" };
		});

		auto services = Graphics::ViewServices();
		services.tabWidget = [this] { return tabs; };
		// Every loading shown is counted, and the returned callback counts its dismissal;
		// settled() compares the two.
		services.showLoading = [this](QWidget*) {
			++loadings;
			return std::function<void()>([this] { ++dismissed; });
		};
		// Answers before returning, with the previewUrl of that moment, so a test can change the
		// address between two labels.
		services.requestLabelDetail = [this](
				const QString &name,
				std::function<void(std::optional<Core::Label>)> done) {
			auto record = Core::Label();
			record.labelId = "5030";
			record.labelName = name;
			record.width = 50.f;
			record.height = 30.f;
			record.previewUrl = previewUrl;
			done(record);
		};
		services.download = [this](
				const QString &url,
				Graphics::DownloadHandlers handlers) {
			Download(&manager, url, std::move(handlers));
		};
		Graphics::SetViewServices(std::move(services));
		Global::createLabelChanged(
		) | rpl::start_with_next([this](const Core::Label &label) {
			created.push_back(label);
		}, lifetime);
	}
	// The installed services capture this fixture, so they are replaced before its members are
	// destroyed.
	void TearDown() override {
		Graphics::SetViewServices({});
		Graphics::TabWidget::SetPrinterReportSource(nullptr);
		Global::SetEnvironment({});
	}

	[[nodiscard]] QString previewPath() const {
		return folder.path() + "/50x30.png";
	}
	[[nodiscard]] QByteArray stored() const {
		auto file = QFile(previewPath());
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
	}
	// qWait() runs the event loop, which lets the client's network signals arrive. This relies on
	// newPrinterLabel() showing its loading before it returns: with both counters equal, even at
	// 0, the wait ends at once.
	[[nodiscard]] bool settled() {
		while (dismissed != loadings) {
			QTest::qWait(10);
		}
		return true;
	}
	// The file is closed on leaving this function, so the old bytes are on disk before a download
	// starts.
	void keepOldPreview() {
		auto file = QFile(previewPath());
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("old picture");
	}

	QTemporaryDir folder;
	LoopbackHttpServer server{ LoopbackHttpServer::Scheme::Https };
	QNetworkAccessManager manager;
	Ui::RpWidget parent;
	TabBar::TabBar *strip = new TabBar::TabBar(&parent);
	Graphics::TabWidget *tabs = new Graphics::TabWidget(&parent, strip);
	QString previewUrl;
	int loadings = 0;
	int dismissed = 0;
	std::vector<Core::Label> created;
	// Declared last and so destroyed first: the subscription ends before the vector it appends to
	// is gone.
	rpl::lifetime lifetime;
};

TEST_F(PreviewDownload, ACompleteDownloadIsStoredThenTheLabelOpens) {
	// Sent as 30000 and then 40000 bytes, so comparing the stored file with the whole picture also
	// checks that the pieces are joined in order.
	const auto picture = QByteArray(70000, 'p');
	server.route("/previews/50x30.png", [&](const HttpRequest &) {
		auto result = HttpResponse();
		result.pieces = {
			{ picture.left(30000), 0 },
			{ picture.mid(30000), 20 },
		};
		return result;
	});
	previewUrl = server.url("/previews/50x30.png");
	tabs->newPrinterLabel();
	ASSERT_TRUE(settled());
	EXPECT_EQ(loadings, 1);
	EXPECT_EQ(stored(), picture);
	ASSERT_EQ(created.size(), 1u);
	EXPECT_EQ(created[0].previewLocalPath, previewPath());
	EXPECT_TRUE(created[0].templateName.isEmpty());
	// Nothing but the picture is left in the folder.
	EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{ "50x30.png" });
}

TEST_F(PreviewDownload, AFailedDownloadKeepsTheOldPictureAndOpensNothing) {
	keepOldPreview();
	server.route("/previews/50x30.png", [&](const HttpRequest &) {
		// Half of the announced length, then the connection ends.
		auto result = HttpResponse();
		result.body = QByteArray(1000, 'x');
		result.contentLength = 2000;
		return result;
	});
	server.route("/previews/missing.png", [](const HttpRequest &) {
		return HttpResponse::Status(500);
	});
	// Both failures end in failed(): the first may do so after delivering some bytes, the second
	// through its status 500. Waiting inside the loop keeps the two downloads apart, and a count
	// of 1 for each path shows that neither is retried.
	for (const auto path : { "/previews/50x30.png", "/previews/missing.png" }) {
		previewUrl = server.url(path);
		tabs->newPrinterLabel();
		ASSERT_TRUE(settled()) << path;
	}
	EXPECT_EQ(server.count("/previews/50x30.png"), 1);
	EXPECT_EQ(server.count("/previews/missing.png"), 1);
	EXPECT_EQ(stored(), "old picture");
	EXPECT_TRUE(created.empty());
	EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{ "50x30.png" });
}

TEST_F(PreviewDownload, OnlyHttpsAddressesAreFetched) {
	// This server would answer with a valid picture, so a count of 0 shows that the address was
	// refused before any request, not that a fetch failed.
	auto plain = LoopbackHttpServer(LoopbackHttpServer::Scheme::Http);
	plain.route("/previews/50x30.png", [](const HttpRequest &) {
		auto result = HttpResponse();
		result.body = "picture";
		return result;
	});
	keepOldPreview();
	previewUrl = plain.url("/previews/50x30.png");
	tabs->newPrinterLabel();
	ASSERT_TRUE(settled());
	EXPECT_EQ(plain.count("/previews/50x30.png"), 0);
	EXPECT_EQ(stored(), "old picture");
	EXPECT_TRUE(created.empty());
}

} // namespace
