/*
 * Takes the update box through its whole course against an HTTPS server on the loopback: the
 * offer, the download, the package check, the stored file and the hand-over to the install script.
 * A test opens the box with open(), presses Update now through runUpdate(), which waits until the
 * attempt is over, and then reads the failure, the progress box and the files in the update
 * folder. The packages are real ones, built by dpkg-deb from a PackageRecipe. The script's path,
 * its start and the save prompt are replaced through the fixture's environment, and each change
 * there has to be followed by install().
 */
#include "dialogs/guide/software_update.h"

#include "dialogs/guide/guide_install.h"
#include "dialogs/tip_box.h"
#include "panels/version_check.h"
#include "guide_fixture.h"
#include "package_download.h"
#include "support/loopback_http.h"
#include "support/nested_loop_guard.h"
#include "support/network_bounds.h"
#include "support/slowness.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Dialog::UpdatePackage::Failure;

// What MakePackage() builds. The defaults give a package that passes the check for 1.9.1, and a
// test sets just the field it wants to be wrong, so a refusal can be traced to that field.
struct PackageRecipe {
	QString id = QString::fromUtf8(KORVID_PACKAGE_ID);
	QString version = "1.9.1";
	QString architecture = "all";
	bool badSum = false;
	// A file that the sums do not list.
	bool unlisted = false;
	int payload = 2048;
};

// A Debian package made by dpkg-deb from a folder of its own.
[[nodiscard]] QByteArray MakePackage(const PackageRecipe &recipe) {
	auto dir = QTemporaryDir();
	const auto root = dir.filePath("root");
	const auto files = QString("opt/apps/%1/files").arg(recipe.id);
	QDir().mkpath(root + "/DEBIAN");
	QDir().mkpath(root + '/' + files);
	auto payload = QByteArray(recipe.payload, 'x');
	// Gives the payload varied but repeatable bytes: 7 and 26 share no factor, so the letters run
	// a, h, o, v and so on through the whole alphabet before they repeat.
	for (auto i = 0; i != payload.size(); ++i) {
		payload[i] = char('a' + (i * 7) % 26);
	}
	{
		// Each file is written in a block of its own, so that QFile closes it, and with that
		// flushes it, before dpkg-deb reads the folder.
		auto file = QFile(root + '/' + files + "/korvid");
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(payload);
	}
	if (recipe.unlisted) {
		auto file = QFile(root + '/' + files + "/extra");
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("not in the sums");
	}
	{
		auto control = QFile(root + "/DEBIAN/control");
		EXPECT_TRUE(control.open(QIODevice::WriteOnly));
		control.write(QString(
			"Package: %1\nVersion: %2\nArchitecture: %3\n"
			"Maintainer: Korvid <support@korvid.example>\n"
			"Description: Label design\n").arg(
				recipe.id,
				recipe.version,
				recipe.architecture).toUtf8());
	}
	{
		auto sums = QFile(root + "/DEBIAN/md5sums");
		EXPECT_TRUE(sums.open(QIODevice::WriteOnly));
		auto sum = QCryptographicHash::hash(payload, QCryptographicHash::Md5).toHex();
		if (recipe.badSum) {
			// Changes one hex digit, so the line still reads as a well-formed sum but no longer
			// matches the file: "a3..." becomes "03...", and "0f..." becomes "1f...".
			sum[0] = (sum[0] == '0') ? '1' : '0';
		}
		// The md5sums format has two spaces after the sum and a path relative to the root, without
		// a leading slash.
		sums.write(sum + "  " + files.toUtf8() + "/korvid\n");
	}
	const auto out = dir.filePath("out.deb");
	auto process = QProcess();
	// --root-owner-group records the files as owned by root, so the test need not run as root to
	// build the package.
	process.start("dpkg-deb", { "--root-owner-group", "-Zgzip", "--build", root, out });
	EXPECT_TRUE(process.waitForFinished(-1));
	EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
	auto file = QFile(out);
	EXPECT_TRUE(file.open(QIODevice::ReadOnly));
	return file.readAll();
}

// The package in two halves, the second after a pause.
[[nodiscard]] test::HttpResponse InTwoHalves(const QByteArray &package) {
	// Declares the full length at once and pauses 300 ms before the second half, which gives a
	// test time to act while a transfer is under way. An odd size loses nothing: 5 bytes go out as
	// 2 and then 3.
	auto response = test::HttpResponse();
	response.contentLength = package.size();
	const auto half = package.size() / 2;
	response.pieces = {
		{ package.left(half), 0 },
		{ package.mid(half), 300 },
	};
	return response;
}

class SoftwareUpdateTest : public test::guide::GuideTest {
public:
	void SetUp() override {
		GuideTest::SetUp();
		test::LoopbackHttpServer::TrustCertificate();
		// The folder is kept with its trailing slash, since paths are made by joining it directly
		// with a file name.
		settings->setUpdateFolder(_dir.path() + "/Update/");
		QDir().mkpath(settings->updateFolder());
		Dialog::hideDialog();
		test::dialogs::Flush();
	}
	void TearDown() override {
		// The boxes are closed and pending events run while the server and the window are still
		// there.
		Dialog::hideDialog();
		test::dialogs::Flush();
		GuideTest::TearDown();
	}

	void serve(const QString &path, QByteArray body) {
		// The handler keeps its own copy of the body, because it answers requests long after this
		// call has returned.
		server.route(path, [=](const test::HttpRequest &) {
			auto response = test::HttpResponse();
			response.body = body;
			return response;
		});
	}

	// Shows an update box as the version check would and finds it again among the layers, where it
	// is the content of a dialog layer. Returns null when no such box is showing. The result is a
	// QPointer because a test may close the box while holding it.
	QPointer<Dialog::Update> open(const QString &url, const QString &version = "1.9.1") {
		Dialog::show(
			object_ptr<Dialog::Content>(new Dialog::Update(
				window.get(),
				"Fixes\nMore",
				version,
				url)),
			Dialog::LayerOption::KeepShown);
		test::dialogs::Flush();
		auto result = QPointer<Dialog::Update>();
		for (const auto layer : layers()) {
			if (const auto body = dynamic_cast<Dialog::DialogLayerWidget*>(layer)) {
				if (const auto update = dynamic_cast<Dialog::Update*>(body->content())) {
					result = update;
				}
			}
		}
		return result;
	}

	// The window as drawn, kept when KORVID_GUIDE_SHOTS names a folder.
	void shot(const QString &name) const {
		const auto dir = qEnvironmentVariable("KORVID_GUIDE_SHOTS");
		if (!dir.isEmpty()) {
			QDir().mkpath(dir);
			window->grab().save(dir + '/' + name + ".png");
		}
	}

	// Update now, and the attempt's steps run to their end.
	void runUpdate(Dialog::Update *box) {
		test::dialogs::Click(box->updateNowButton());
		// The attempt goes on as events after the click returns, so the end is known by busy()
		// turning false. The flush afterwards lets what was queued at the end take effect before a
		// test looks at the box.
		test::dialogs::WaitUntil([&] { return !box->busy(); });
		test::dialogs::Flush();
	}

	[[nodiscard]] QString folder() const {
		return settings->updateFolder();
	}
	// Hidden files are listed too, so a download's own ".download-*.part" file left behind makes a
	// comparison with the expected names fail.
	[[nodiscard]] QStringList folderFiles() const {
		return QDir(folder()).entryList(
			QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
	}

	// Made before the server, gone after it.
	test::ScaledNetworkBounds bounds;
	test::LoopbackHttpServer server{ test::LoopbackHttpServer::Scheme::Https };
};

TEST_F(SoftwareUpdateTest, VersionLineAndEscapedNotes) {
	const auto box = open(server.url("/p/korvid.deb"));
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->versionText(),
		"Version v1.9.1 available (Current: v1.9.0). Update?");
	const auto html = Dialog::Update::NotesHtml(
		"Line <b>one</b> %1\nLine two",
		"1.9.1",
		"Sans");
	EXPECT_TRUE(html.contains(QString::fromUtf8("【1.9.1】")));
	// The markup comes out escaped, a line break in the note becomes a break in the HTML, and the
	// "%1" stays as written, which it would not if a later arg() ran over text that already held
	// the note.
	EXPECT_TRUE(html.contains("Line &lt;b&gt;one&lt;/b&gt; %1</br><br>Line two"));
	EXPECT_FALSE(html.contains("<b>one"));
	EXPECT_TRUE(html.contains("font-family: Sans;"));
}

// The rows of a widget's own drawing that hold text: darker than what
// the widget leaves of its background.
[[nodiscard]] int InkHeight(QWidget *widget) {
	// Finds the first and last rows holding a dark, mostly opaque pixel and returns the distance
	// between them, so blank rows inside the text count as well.
	const auto image = widget->grab().toImage().convertToFormat(
		QImage::Format_ARGB32);
	auto first = -1;
	auto last = -1;
	for (auto y = 0; y != image.height(); ++y) {
		for (auto x = 0; x != image.width(); ++x) {
			const auto pixel = image.pixel(x, y);
			if (qAlpha(pixel) > 128 && qGray(pixel) < 128) {
				first = (first < 0) ? y : first;
				last = y;
				// One dark pixel is enough to count the row.
				break;
			}
		}
	}
	// The grabbed image is in device pixels and the result in logical ones: rows 4 to 21 at a
	// ratio of 2 give 18 / 2 = 9. A widget with no ink gives 0.
	return (first < 0) ? 0 : (last - first + 1) / widget->devicePixelRatio();
}

// Returns the first label with exactly this text, or null, so a caller has to check the result
// before using it.
[[nodiscard]] QLabel *LabelOf(QWidget *box, const QString &text) {
	for (const auto label : box->findChildren<QLabel*>()) {
		if (label->text() == text) {
			return label;
		}
	}
	return nullptr;
}

// The title at its 18 px, as the progress box shows it, also under the
// program's own style sheet.
TEST_F(SoftwareUpdateTest, TitleAtItsOwnFont) {
	// Sets the style sheet for the length of the test. The destructor takes it away even when an
	// ASSERT leaves the test early, so later tests do not inherit it.
	struct ProgramStyleSheet {
		ProgramStyleSheet() {
			auto sheet = QFile(":/qss/editor.css");
			EXPECT_TRUE(sheet.open(QIODevice::ReadOnly));
			qApp->setStyleSheet(QString::fromLatin1(sheet.readAll()));
		}
		~ProgramStyleSheet() {
			qApp->setStyleSheet(QString());
		}
	} sheet;

	const auto box = open(server.url("/p/korvid.deb"));
	ASSERT_NE(box, nullptr);
	shot("update_title");
	const auto progress = Dialog::showSoftwareUpdate(
		nullptr,
		nullptr,
		st::defaultSoftwareUpdate);
	test::dialogs::Flush();
	ASSERT_NE(progress, nullptr);
	const auto title = LabelOf(box, "Software Update");
	const auto version = LabelOf(box, box->versionText());
	const auto update = LabelOf(box, "Update:");
	const auto other = LabelOf(progress, "Software Update");
	ASSERT_TRUE(title && version && update && other);
	shot("update_progress_title");

	EXPECT_EQ(title->font().pixelSize(), style::ConvertScale(18));
	EXPECT_EQ(title->font().weight(), 57);
	EXPECT_EQ(update->font().pixelSize(), style::ConvertScale(14));
	EXPECT_EQ(version->font().pixelSize(), style::ConvertScale(12));
	// The title is also measured as drawn, not just by what font() reports.
	const auto ink = InkHeight(title);
	// One pixel of difference is allowed, as the same text may fall on the pixel rows differently
	// in the two boxes.
	EXPECT_NEAR(ink, InkHeight(other), 1);
	EXPECT_GT(ink, InkHeight(version) + style::ConvertScale(3));
}

// Whatever the back end sends, the box holds a release note's length and
// shows the version as it is.
TEST_F(SoftwareUpdateTest, HugeNotesAreCutAndTheVersionIsText) {
	// Built directly rather than through open(), which has fixed notes of its own.
	const auto box = new Dialog::Update(
		window.get(),
		QString(16 * 1024 * 1024, 'n') + "\ntail of the note",
		"1.9.1 <img src=\"/dev/zero\">",
		server.url("/p/korvid.deb"));
	Dialog::show(object_ptr<Dialog::Content>(box), Dialog::LayerOption::KeepShown);
	test::dialogs::Flush();
	const auto html = box->notesHtml();
	// The factor of two leaves room for the markup around the shortened note, while 16 Mi
	// characters would be far past it.
	EXPECT_LT(html.size(), 2 * RightBar::Sticker::kMaxReleaseNote);
	// The cut note is kMaxReleaseNote characters long with the ellipsis included, hence one letter
	// fewer than the bound.
	EXPECT_TRUE(html.contains(QString(RightBar::Sticker::kMaxReleaseNote - 1, 'n')
		+ QChar(0x2026)));
	EXPECT_FALSE(html.contains("tail of the note"));
	EXPECT_FALSE(html.contains("<img"));
	const auto version = LabelOf(box, box->versionText());
	ASSERT_NE(version, nullptr);
	// Plain text has to be set explicitly: by default a QLabel guesses the format and would take a
	// version with tags in it for rich text.
	EXPECT_EQ(version->textFormat(), Qt::PlainText);
	EXPECT_TRUE(version->text().contains("<img src=\"/dev/zero\">"));
}

TEST_F(SoftwareUpdateTest, VersionCheckOpensTheBoxOrTheLatestTip) {
	Dialog::Guide::Install();
	install();
	// 1.9.1 is newer than the running 1.9.0, so the box opens although the user did not ask for
	// the check.
	RightBar::Sticker::HandleVersionData({
		{ "versionNum", "1.9.1" },
		{ "note", "Fixes" },
		{ "resourceUrl", server.url("/p/korvid.deb").toStdString() },
	}, false);
	test::dialogs::Flush();
	const auto box = dynamic_cast<Dialog::Update*>(topBody());
	ASSERT_NE(box, nullptr);
	EXPECT_TRUE(box->versionText().contains("v1.9.1"));
	Dialog::hideDialog();
	test::dialogs::Flush();

	// The running version asked for from the menu: the tip says so.
	RightBar::Sticker::HandleVersionData({
		{ "versionNum", "1.9.0" },
		{ "note", "" },
		{ "resourceUrl", "" },
	}, true);
	test::dialogs::Flush();
	EXPECT_NE(dynamic_cast<Dialog::TipBox*>(top()), nullptr);
	EXPECT_EQ(dynamic_cast<Dialog::Update*>(topBody()), nullptr);
}

TEST_F(SoftwareUpdateTest, PackageNamesStayInsideTheFolder) {
	struct Case {
		QString url;
		QString name;
	};
	// The name is the last part of the path after percent-decoding: "..%2F..%2Fx.deb" becomes
	// "../../x.deb" and then "x.deb". An encoded backslash separates parts as well, a query is
	// ignored and a leading dot is dropped. An address without a name before ".deb", or with
	// another ending, gives an empty string.
	for (const auto &c : {
			Case{ "https://h.example/p/setup%20new.deb", "setup new.deb" },
			Case{ "https://h.example/p/..%2F..%2Fx.deb", "x.deb" },
			Case{ "https://h.example/p/%2E%2E%2Fevil.deb?x=1", "evil.deb" },
			Case{ "https://h.example/p/a%5Cb.deb", "b.deb" },
			Case{ "https://h.example/p/.hidden.deb", "hidden.deb" },
			Case{ "https://h.example/p/setup.zip", QString() },
			Case{ "https://h.example/p/", QString() },
			Case{ "https://h.example", QString() },
			Case{ "https://h.example/p/.deb", QString() } }) {
		SCOPED_TRACE(c.url.toStdString());
		EXPECT_EQ(Dialog::UpdatePackage::PackageFileName(c.url), c.name);
		const auto path = Dialog::Update::PackagePath(c.url);
		// An empty name must give an empty path, not the bare folder.
		if (c.name.isEmpty()) {
			EXPECT_TRUE(path.isEmpty());
		} else {
			EXPECT_EQ(path, folder() + c.name);
		}
	}
}

TEST_F(SoftwareUpdateTest, ProgressTexts) {
	auto box = Dialog::SoftwareUpdate(nullptr, nullptr, st::defaultSoftwareUpdate);
	struct Case {
		qint64 received;
		qint64 total;
		QString size;
		QString percent;
		int bar;
	};
	// The rows run in order on one box, and the last two depend on it: without a total the
	// percentage and the bar keep what 2097152 of 3145728 left there. That share is 66.67%, which
	// the text rounds to 66.7 while the bar drops the fraction and shows 66. At 0 bytes received
	// both sizes read 0.0M, whatever the total.
	for (const auto &c : {
			Case{ 0, 1048576, "0.0M/0.0M", "0%", 0 },
			Case{ 524288, 1048576, "0.5M/1.0M", "50.0%", 50 },
			Case{ 1048575, 3145728, "1.0M/3.0M", "33.3%", 33 },
			Case{ 2097152, 3145728, "2.0M/3.0M", "66.7%", 66 },
			// No total: the received size alone, the rest kept.
			Case{ 524288, -1, "0.5M", "66.7%", 66 },
			Case{ 1048576, 0, "1.0M", "66.7%", 66 } }) {
		SCOPED_TRACE(c.received);
		box.setProgress(c.received, c.total);
		EXPECT_EQ(box.sizeLabel()->text(), c.size);
		EXPECT_EQ(box.percentLabel()->text(), c.percent);
		EXPECT_EQ(box.progressBar()->value(), c.bar);
	}
}

TEST_F(SoftwareUpdateTest, PackageChecksOnTheLoopback) {
	const auto valid = MakePackage({});
	// One download: route sets up the server, then come the address and the expected results. The
	// check result matters just for cases whose download succeeds, so the others carry None there
	// as a filler.
	struct Case {
		const char *name;
		std::function<void()> route;
		QString url;
		Failure download;
		Failure check;
		qint64 maxSize = Dialog::UpdatePackage::kMaxPackageSize;
	};
	// A second server without TLS. It serves the valid package, so a refusal of its address can
	// come from the scheme alone.
	auto plain = test::LoopbackHttpServer();
	plain.route("/p/korvid.deb", [=](const test::HttpRequest &) {
		auto response = test::HttpResponse();
		response.body = valid;
		return response;
	});
	const auto deb = server.url("/p/korvid.deb");
	const auto cases = std::vector<Case>{
		{ "valid", [&] { serve("/p/korvid.deb", valid); }, deb,
			Failure::None, Failure::None },
		{ "truncated", [&] {
			server.route("/p/korvid.deb", [=](const test::HttpRequest &) {
				auto response = test::HttpResponse();
				// Half the bytes under the full length: the connection's end does not count as the
				// end of the package.
				response.body = valid.left(valid.size() / 2);
				response.contentLength = valid.size();
				return response;
			});
		}, deb, Failure::Transfer, Failure::None },
		{ "no length", [&] {
			server.route("/p/korvid.deb", [=](const test::HttpRequest &) {
				auto response = test::HttpResponse();
				response.body = valid;
				response.noContentLength = true;
				return response;
			});
		}, deb, Failure::NoLength, Failure::None },
		{ "html", [&] { serve("/p/korvid.deb", "<html><body>Not here</body></html>"); },
			deb, Failure::None, Failure::NotDebian },
		{ "name", [&] { serve("/p/korvid.deb", MakePackage({ .id = "other-app" })); },
			deb, Failure::None, Failure::WrongPackage },
		{ "version", [&] { serve("/p/korvid.deb", MakePackage({ .version = "1.9.2" })); },
			deb, Failure::None, Failure::WrongVersion },
		{ "architecture", [&] {
			serve("/p/korvid.deb", MakePackage({ .architecture = "s390x" }));
		}, deb, Failure::None, Failure::WrongArchitecture },
		{ "tampered", [&] { serve("/p/korvid.deb", MakePackage({ .badSum = true })); },
			deb, Failure::None, Failure::Tampered },
		{ "unlisted file", [&] {
			serve("/p/korvid.deb", MakePackage({ .unlisted = true }));
		}, deb, Failure::None, Failure::Tampered },
		{ "http", [] {}, plain.url("/p/korvid.deb"), Failure::Insecure, Failure::None },
		{ "redirect to http", [&] {
			const auto target = plain.url("/p/korvid.deb").toUtf8();
			server.route("/p/korvid.deb", [=](const test::HttpRequest &) {
				// The first address is https and passes, so the scheme has to be checked again for
				// the address a redirect leads to.
				return test::HttpResponse::Redirect(302, target);
			});
		}, deb, Failure::Insecure, Failure::None },
		{ "redirect to https", [&] {
			serve("/p/real.deb", valid);
			const auto target = server.url("/p/real.deb").toUtf8();
			server.route("/p/korvid.deb", [=](const test::HttpRequest &) {
				return test::HttpResponse::Redirect(302, target);
			});
		}, deb, Failure::None, Failure::None },
		{ "oversize", [&] { serve("/p/korvid.deb", valid); }, deb,
			Failure::TooLarge, Failure::None, valid.size() - 1 },
		{ "compressed", [&] {
			server.route("/p/korvid.deb", [=](const test::HttpRequest &) {
				return test::HttpResponse::GzipBomb(64);
			});
		}, deb, Failure::Transfer, Failure::None },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		c.route();
		// The plain server's requests are counted per case. Those of the HTTPS server are kept,
		// because the loop at the end goes through them.
		plain.clearRequests();
		const auto path = folder() + "check.deb";
		// The cases share one path, so the file of the one before is removed and cannot be checked
		// in place of a new download.
		QFile::remove(path);
		const auto got = test::guide::DownloadToEnd({
			.url = c.url,
			.path = path,
			.maxSize = c.maxSize,
		});
		EXPECT_EQ(got, c.download) << Dialog::UpdatePackage::FailureText(got).toStdString();
		if (got == Failure::None) {
			const auto checked = Dialog::UpdatePackage::CheckPackage(
				path,
				Dialog::UpdatePackage::ExpectedFor("1.9.1"));
			EXPECT_EQ(checked, c.check)
				<< Dialog::UpdatePackage::FailureText(checked).toStdString();
		}
		if (c.download == Failure::Insecure) {
			// The refusal has to come before the connection: the plain server must not have seen a
			// request at all.
			EXPECT_EQ(plain.requests().size(), 0u);
		}
	}
	// Asked for as it stands, so that nothing inflates it on the way.
	for (const auto &request : server.requests()) {
		EXPECT_EQ(request.header("accept-encoding"), "identity") << request.path.toStdString();
	}
}

TEST_F(SoftwareUpdateTest, GoodPackageOffersInstallAndABadOneIsDeleted) {
	// The route is written with a plain space, while the offered address has it as %20, so this
	// also covers a file name that needs decoding.
	serve("/p/korvid 1.9.1.deb", MakePackage({}));
	serve("/p/bad.deb", MakePackage({ .badSum = true }));
	// A file of an earlier run gives way.
	{
		auto old = QFile(folder() + "korvid 1.9.1.deb");
		ASSERT_TRUE(old.open(QIODevice::WriteOnly));
		// Three bytes that no process holds a lock on. The size check after the update tells the
		// new package from them.
		old.write("old");
	}
	// The version check offers 1.9.1 from the loopback server.
	Dialog::Guide::Install();
	install();
	RightBar::Sticker::HandleVersionData({
		{ "versionNum", "1.9.1" },
		{ "note", "Faster printing\nFixes" },
		{ "resourceUrl", server.url("/p/korvid%201.9.1.deb").toStdString() },
	}, false);
	test::dialogs::Flush();
	const auto box = QPointer<Dialog::Update>(
		dynamic_cast<Dialog::Update*>(topBody()));
	ASSERT_NE(box, nullptr);
	shot("update-offered");
	runUpdate(box);
	auto progress = box->progressBox();
	ASSERT_NE(progress, nullptr);
	EXPECT_TRUE(progress->installButton()->isVisible());
	EXPECT_FALSE(progress->retryButton()->isVisible());
	EXPECT_EQ(progress->infoLabel()->text(), "Download complete");
	// The exact list also shows that the download's own part file is gone.
	EXPECT_EQ(folderFiles(), QStringList{ "korvid 1.9.1.deb" });
	EXPECT_GT(QFileInfo(folder() + "korvid 1.9.1.deb").size(), 100);
	shot("update-install-offered");
	{
		// Install hands on the stored package with the digest of what was
		// checked.
		auto stored = QFile(folder() + "korvid 1.9.1.deb");
		ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
		const auto digest = QCryptographicHash::hash(
			stored.readAll(),
			QCryptographicHash::Sha256).toHex();
		auto scripts = QTemporaryDir();
		const auto script = scripts.filePath("install_deb_helper.sh");
		auto file = QFile(script);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("#!/bin/sh\nexit 0\n");
		file.close();
		// The script has to exist and be executable to be accepted, but it does not run here:
		// startDetached below just records the arguments.
		QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner);
		auto started = std::vector<QStringList>();
		// The environment is kept so that it can be put back once Install has been pressed, before
		// the second half of the test.
		const auto saved = environment;
		environment.installScript = [&] { return script; };
		environment.startDetached = [&](const QString &, const QStringList &args) {
			started.push_back(args);
			return true;
		};
		environment.confirmQuit = [](std::function<void()> go) { go(); };
		install();
		test::dialogs::Click(progress->installButton());
		ASSERT_EQ(started.size(), 1u);
		EXPECT_EQ(started.front(), (QStringList{
			folder() + "korvid 1.9.1.deb",
			QString::fromLatin1(digest) }));
		environment = saved;
		install();
	}

	// Called twice because two boxes are open: the progress box and the update box it was started
	// from.
	Dialog::hideDialog();
	Dialog::hideDialog();
	test::dialogs::Flush();
	const auto bad = open(server.url("/p/bad.deb"));
	ASSERT_NE(bad, nullptr);
	runUpdate(bad);
	progress = bad->progressBox();
	ASSERT_NE(progress, nullptr);
	EXPECT_FALSE(progress->installButton()->isVisible());
	EXPECT_TRUE(progress->retryButton()->isVisible());
	EXPECT_TRUE(progress->errorLabel()->isVisible());
	EXPECT_EQ(progress->errorLabel()->text(), "Package check failed - Please retry");
	// The bad package is deleted, while the good one stored earlier stays.
	EXPECT_EQ(folderFiles(), QStringList{ "korvid 1.9.1.deb" });
	EXPECT_LT(progress->laterButton()->geometry().right() + 8,
		progress->retryButton()->x());
	shot("update-tampered-refused");
}

// An update folder past the bound the check takes is refused as such
// before anything is downloaded; one at the bound takes the package.
TEST_F(SoftwareUpdateTest, AnUpdateFolderTooLongIsRefusedAsSuch) {
	serve("/p/korvid.deb", MakePackage({}));
	// The folder ends in a slash, so absolutePath() gives the folder itself and not its parent.
	const auto base = QFileInfo(folder()).absolutePath();
	struct Case {
		int bytes;
		Failure expected;
	};
	const auto bound = Dialog::UpdatePackage::MaxFolderPathBytes();
	for (const auto &c : {
			Case{ bound, Failure::None },
			Case{ bound + 1, Failure::FolderPathTooLong },
			Case{ 4060, Failure::FolderPathTooLong },
			Case{ 4085, Failure::FolderPathTooLong } }) {
		SCOPED_TRACE(c.bytes);
		auto deep = base + "/deep";
		while (deep.size() < c.bytes) {
			// Builds a path of exactly the wanted length from parts of at most 200 characters,
			// since a single file name may not exceed 255 bytes. With 250 characters to go, the
			// first pass adds a slash and 200 letters and the next a slash and 48.
			deep += '/' + QString(std::min(200, c.bytes - int(deep.size()) - 1), 'd');
		}
		ASSERT_EQ(deep.size(), c.bytes);
		ASSERT_TRUE(QDir().mkpath(deep));
		settings->setUpdateFolder(deep + '/');
		// The server counts across the cases, so a refusal is proved by this number not having
		// grown.
		const auto requests = server.count("/p/korvid.deb");
		const auto box = open(server.url("/p/korvid.deb"));
		ASSERT_NE(box, nullptr);
		runUpdate(box);
		EXPECT_EQ(box->lastFailure(), c.expected)
			<< Dialog::UpdatePackage::FailureText(box->lastFailure()).toStdString();
		const auto files = QDir(deep).entryList(
			QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
		if (c.expected == Failure::None) {
			EXPECT_EQ(files, QStringList{ "korvid.deb" });
		} else {
			EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
			EXPECT_EQ(server.count("/p/korvid.deb"), requests);
		}
		Dialog::hideDialog();
		Dialog::hideDialog();
		test::dialogs::Flush();
		// The next case builds its own tree, and files of this one must not show up in it.
		QDir(base + "/deep").removeRecursively();
	}
}

// Each download writes a file of its own: another instance downloading
// the same package into the folder meanwhile keeps its file, and the
// download's own file is gone once the package has its name.
TEST_F(SoftwareUpdateTest, EachDownloadHasAFileOfItsOwn) {
	const auto valid = MakePackage({ .payload = 200000 });
	server.route("/p/korvid.deb", [=](const test::HttpRequest &) {
		return InTwoHalves(valid);
	});
	const auto box = open(server.url("/p/korvid.deb"));
	ASSERT_NE(box, nullptr);
	// The other instance's download, begun while this one runs.
	auto other = std::unique_ptr<Dialog::UpdatePackage::PartFile>();
	auto seen = QStringList();
	auto watch = QTimer();
	QObject::connect(&watch, &QTimer::timeout, [&] {
		const auto parts = QDir(folder()).entryList({ ".download-*.part" },
			QDir::Files | QDir::Hidden);
		// Waits until this box's part file is there and then makes the second one, once: other is
		// set from then on, and seen keeps the first name.
		if (!other && parts.size() == 1) {
			seen = parts;
			other = std::make_unique<Dialog::UpdatePackage::PartFile>(folder());
		}
	});
	// An interval of 0 fires on each pass of the event loop, so the part file is noticed while the
	// transfer pauses between its halves.
	watch.start(0);
	runUpdate(box);
	watch.stop();
	ASSERT_NE(other, nullptr);
	ASSERT_TRUE(other->valid());
	EXPECT_EQ(seen.size(), 1);
	EXPECT_NE(folder() + seen.value(0), other->path());
	EXPECT_EQ(box->lastFailure(), Failure::None);
	EXPECT_TRUE(box->progressBox()->installButton()->isVisible());
	// The names come sorted, so the hidden part file stands before the package. This box's own
	// part file is no longer among them.
	EXPECT_EQ(folderFiles(), (QStringList{
		QFileInfo(other->path()).fileName(),
		"korvid.deb" }));
	// Destroying the PartFile removes its file.
	other.reset();
	EXPECT_EQ(folderFiles(), QStringList{ "korvid.deb" });
}

// A package another instance offers at the same name stays as it is: this
// instance's goes beside it, and Install hands on the one its digest
// names. Once that instance is gone the name is taken again.
TEST_F(SoftwareUpdateTest, AnotherInstancesOfferedPackageStays) {
	serve("/p/korvid.deb", MakePackage({}));
	const auto theirs = folder() + "korvid.deb";
	{
		auto file = QFile(theirs);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("their package");
	}
	// Stands in for the other instance. A flock lock belongs to the open file description, so one
	// taken through a separate open() in this same process conflicts just as another program's
	// would.
	const auto held = ::open(QFile::encodeName(theirs).constData(), O_RDONLY);
	ASSERT_GE(held, 0);
	ASSERT_EQ(::flock(held, LOCK_SH), 0);

	auto scripts = QTemporaryDir();
	const auto script = scripts.filePath("install_deb_helper.sh");
	{
		auto file = QFile(script);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("#!/bin/sh\nexit 0\n");
	}
	QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner);
	auto started = std::vector<QStringList>();
	environment.installScript = [&] { return script; };
	environment.startDetached = [&](const QString &, const QStringList &args) {
		started.push_back(args);
		return true;
	};
	environment.confirmQuit = [](std::function<void()> go) { go(); };
	install();
	// Runs one update from the offer to the press on Install and returns the arguments given to
	// the script, or an empty list if nothing was started.
	const auto offer = [&] {
		const auto box = open(server.url("/p/korvid.deb"));
		EXPECT_NE(box, nullptr);
		runUpdate(box);
		EXPECT_EQ(box->lastFailure(), Failure::None);
		const auto progress = box->progressBox();
		EXPECT_NE(progress, nullptr);
		// Dropped before the press, so that the count of one below covers this offer and not the
		// one before.
		started.clear();
		// The EXPECT above does not stop the lambda, so a missing progress box has to be stepped
		// over here.
		if (progress) {
			test::dialogs::Click(progress->installButton());
		}
		EXPECT_EQ(started.size(), 1u);
		Dialog::hideDialog();
		Dialog::hideDialog();
		test::dialogs::Flush();
		return started.empty() ? QStringList() : started.front();
	};
	// The SHA-256 of a file in hex, the form Install passes on, or an empty string if the file
	// cannot be opened.
	const auto digest = [](const QString &path) {
		auto file = QFile(path);
		return file.open(QIODevice::ReadOnly)
			? QString::fromLatin1(QCryptographicHash::hash(
				file.readAll(),
				QCryptographicHash::Sha256).toHex())
			: QString();
	};

	const auto beside = offer();
	ASSERT_EQ(beside.size(), 2);
	EXPECT_NE(beside[0], theirs);
	// The other name is in the same folder, so just the file name gives way, not the place.
	EXPECT_EQ(QFileInfo(beside[0]).absolutePath(), QFileInfo(theirs).absolutePath());
	EXPECT_TRUE(beside[0].endsWith(".deb"));
	EXPECT_EQ(beside[1], digest(beside[0]));
	auto file = QFile(theirs);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	// The held file was neither replaced nor written to.
	EXPECT_EQ(file.readAll(), "their package");
	file.close();

	::close(held);
	// Closing the descriptor dropped the lock, so the second update can take the plain name and
	// replace the file there.
	const auto named = offer();
	ASSERT_EQ(named.size(), 2);
	EXPECT_EQ(named[0], theirs);
	EXPECT_EQ(named[1], digest(theirs));
	// The first offer still holds its own file.
	EXPECT_EQ(beside[1], digest(beside[0]));
}

TEST_F(SoftwareUpdateTest, RetryRunsFiveAttemptsAtMost) {
	server.route("/p/korvid.deb", [](const test::HttpRequest &) {
		return test::HttpResponse::Status(500);
	});
	const auto box = open(server.url("/p/korvid.deb"));
	ASSERT_NE(box, nullptr);
	test::dialogs::Click(box->updateNowButton());
	for (auto attempt = 1; attempt <= 5; ++attempt) {
		SCOPED_TRACE(attempt);
		test::dialogs::Flush();
		// The progress box can be missing for a moment between attempts, so its presence is part
		// of the condition.
		ASSERT_TRUE(test::dialogs::WaitUntil([&] {
			return box->progressBox()
				&& box->progressBox()->retryButton()->isVisible();
		}));
		EXPECT_EQ(box->attempts(), attempt);
		EXPECT_EQ(server.count("/p/korvid.deb"), attempt);
		EXPECT_EQ(box->progressBox()->errorLabel()->text(),
			"Network error - Please retry");
		// The first four presses start the next attempt. The fifth starts none and closes the
		// progress box instead, which is why both counts still read 5 after the loop.
		test::dialogs::Click(box->progressBox()->retryButton());
	}
	EXPECT_TRUE(test::dialogs::WaitUntil([&] {
		return box->progressBox() == nullptr;
	}));
	EXPECT_EQ(box->attempts(), 5);
	EXPECT_EQ(server.count("/p/korvid.deb"), 5);
	EXPECT_EQ(box->progressBox(), nullptr);
	EXPECT_TRUE(folderFiles().isEmpty());
}

// An address that names no package, or is not https, fails the same way
// at every attempt: the box says the update cannot be downloaded and
// offers no retry, with no sizes of a transfer that never began.
TEST_F(SoftwareUpdateTest, AnOfferWithoutAPackageIsNotRetried) {
	// The first address has a last part that does not end in ".deb", the second has no last part,
	// and the third is not https.
	for (const auto &url : {
			server.url("/p/download"),
			server.url("/p/"),
			QString("http://127.0.0.1:1/p/korvid.deb") }) {
		SCOPED_TRACE(url.toStdString());
		const auto box = open(url);
		ASSERT_NE(box, nullptr);
		runUpdate(box);
		const auto progress = box->progressBox();
		ASSERT_NE(progress, nullptr);
		EXPECT_TRUE(progress->errorLabel()->isVisible());
		EXPECT_EQ(progress->errorLabel()->text(),
			"The offered update cannot be downloaded");
		EXPECT_FALSE(progress->retryButton()->isVisible());
		EXPECT_FALSE(progress->installButton()->isVisible());
		EXPECT_TRUE(progress->laterButton()->isVisible());
		// The one button stands at the right, where Retry now would.
		EXPECT_EQ(progress->laterButton()->geometry().right(),
			progress->retryButton()->geometry().right());
		EXPECT_FALSE(progress->sizeLabel()->isVisible());
		EXPECT_FALSE(progress->progressBar()->isVisible());
		// The message has to fit inside the box.
		EXPECT_TRUE(progress->rect().contains(
			progress->errorLabel()->geometry()));
		// The attempt is counted although nothing was asked for.
		EXPECT_EQ(box->attempts(), 1);
		if (url.endsWith("/p/download")) {
			shot("update-unavailable");
		}
		Dialog::hideDialog();
		Dialog::hideDialog();
		test::dialogs::Flush();
	}
	EXPECT_EQ(server.count("/p/download"), 0);
	EXPECT_TRUE(folderFiles().isEmpty());
}

TEST_F(SoftwareUpdateTest, DismissalMidTransferLeavesTheBoxAlone) {
	const auto valid = MakePackage({ .payload = 200000 });
	server.route("/p/korvid.deb", [=](const test::HttpRequest &) {
		return InTwoHalves(valid);
	});
	const auto box = open(server.url("/p/korvid.deb"));
	ASSERT_NE(box, nullptr);
	auto dismissed = false;
	// 150 ms falls inside the 300 ms pause between the two halves, so the close button is pressed
	// with the transfer unfinished.
	QTimer::singleShot(150, [&] {
		// If the progress box were not up yet, dismissed would stay false and the check below
		// would say so.
		if (const auto progress = box->progressBox()) {
			test::dialogs::Click(progress->closeButton());
			dismissed = true;
		}
	});
	// Closing the progress box does not end the attempt: this still waits for the rest of the
	// download and the check.
	runUpdate(box);
	EXPECT_TRUE(dismissed);
	EXPECT_TRUE(Dialog::Update::isExitDialog);
	EXPECT_EQ(box->progressBox(), nullptr);
	// The checked package is still stored.
	EXPECT_EQ(folderFiles(), QStringList{ "korvid.deb" });

	// A later Update now works again.
	runUpdate(box);
	ASSERT_NE(box->progressBox(), nullptr);
	EXPECT_TRUE(box->progressBox()->installButton()->isVisible());
}

TEST_F(SoftwareUpdateTest, InstallAsksFirstAndQuitsAfterTheScript) {
	auto scripts = QTemporaryDir();
	const auto script = scripts.filePath("install_deb_helper.sh");
	{
		auto file = QFile(script);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("#!/bin/sh\nexit 0\n");
	}
	QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
	auto started = std::vector<QStringList>();
	auto proceed = false;
	auto asked = 0;
	environment.installScript = [&] { return script; };
	environment.startDetached = [&](const QString &program, const QStringList &args) {
		EXPECT_EQ(program, script);
		started.push_back(args);
		return true;
	};
	// Plays the user's answer to the save prompt: the continuation runs when proceed is set, and
	// leaving it uncalled is a cancel.
	environment.confirmQuit = [&](std::function<void()> go) {
		++asked;
		if (proceed) {
			go();
		}
	};
	install();

	// Has the shape of a SHA-256 in hex, 64 digits. No package is written in this test, so the
	// path and digest are simply passed on as given.
	const auto digest = QByteArray(64, 'a');
	// A cancelled save prompt starts nothing.
	Dialog::Update::Install(folder() + "korvid.deb", digest);
	EXPECT_EQ(asked, 1);
	EXPECT_TRUE(started.empty());
	// No quit may be scheduled either.
	EXPECT_FALSE(clock->asked(1000));

	proceed = true;
	// No digest of a checked package: nothing starts.
	Dialog::Update::Install(folder() + "korvid.deb", QByteArray());
	EXPECT_TRUE(started.empty());
	test::dialogs::Flush();
	// Closes whatever the refused call put up, so that the next one starts without a box on
	// screen.
	Dialog::hideDialog();
	test::dialogs::Flush();
	Dialog::Update::Install(folder() + "korvid.deb", digest);
	ASSERT_EQ(started.size(), 1u);
	EXPECT_EQ(started.front(), (QStringList{ folder() + "korvid.deb", digest }));
	// The program does not quit in the same call. The quit comes when the test's clock reaches
	// 1000, after the script was started.
	EXPECT_EQ(quits, 0);
	clock->run(1000);
	EXPECT_EQ(quits, 1);

	// No script: the tip box, and the program goes on.
	environment.installScript = [&] { return scripts.filePath("missing.sh"); };
	install();
	// Set to zero to show that a missing script is noticed before the user is asked about unsaved
	// work.
	asked = 0;
	Dialog::Update::Install(folder() + "korvid.deb", digest);
	test::dialogs::Flush();
	EXPECT_EQ(asked, 0);
	// Still the one start from before.
	EXPECT_EQ(started.size(), 1u);
	EXPECT_NE(dynamic_cast<Dialog::TipBox*>(top()), nullptr);
}

// Update now starts the attempt and returns: the download, the check and
// the offer follow as events, and none of them runs the event loop under
// the click.
TEST_F(SoftwareUpdateTest, UpdateNowWaitsForNothing) {
	const auto valid = MakePackage({ .payload = 200000 });
	server.route("/p/korvid.deb", [=](const test::HttpRequest &) {
		return InTwoHalves(valid);
	});
	const auto box = open(server.url("/p/korvid.deb"));
	ASSERT_NE(box, nullptr);
	{
		// Counts passes of an event loop run inside the click. The guard's block ends before
		// WaitUntil, which has to run the loop itself.
		auto guard = test::NestedLoopGuard();
		test::dialogs::Click(box->updateNowButton());
		EXPECT_EQ(guard.passes(), 0);
	}
	// The click has returned and the attempt is still going on, which is the point of the test.
	EXPECT_TRUE(box->busy());
	test::dialogs::WaitUntil([&] { return !box->busy(); });
	test::dialogs::Flush();
	EXPECT_EQ(box->lastFailure(), Failure::None);
	ASSERT_NE(box->progressBox(), nullptr);
	EXPECT_TRUE(box->progressBox()->installButton()->isVisible());
	EXPECT_EQ(folderFiles(), QStringList{ "korvid.deb" });
}

// Another instance holding the update folder (stopped in its clean-up,
// say) holds neither the click nor the window: the box says what it waits
// for, the folder is tried again, and the download goes on once it is
// free; held past the bound, the box says who holds it.
TEST_F(SoftwareUpdateTest, AHeldUpdateFolderIsToldAndTriedAgain) {
	serve("/p/korvid.deb", MakePackage({}));
	// The folder without its trailing slash; the file name is there just to be cut off.
	const auto updates = QFileInfo(folder() + "korvid.deb").absolutePath();
	// Starts a process that opens the update folder itself, passed to the shell as $0, and locks
	// it. As exec replaces the shell with sleep, the started process stays the one that holds the
	// lock.
	const auto hold = [&](QProcess &holder) {
		holder.setProcessChannelMode(QProcess::MergedChannels);
		// The lock goes with the one process: killing it frees the folder
		// and leaves nothing behind.
		holder.start("sh", { "-c",
			"exec 9<\"$0\" && flock --exclusive 9 && echo held && exec sleep 600",
			updates });
		EXPECT_TRUE(holder.waitForStarted(-1));
		// "held" is printed once the lock has been taken. Pressing Update now before that could
		// let the box get the folder first.
		while (!holder.readAll().contains("held")) {
			EXPECT_TRUE(holder.waitForReadyRead(-1));
		}
	};
	{
		auto holder = QProcess();
		hold(holder);
		// Far longer than the test holds the folder, so this part cannot end as FolderBusy.
		Dialog::Update::SetFolderWaitForTests(test::Scaled(600000));
		const auto box = open(server.url("/p/korvid.deb"));
		ASSERT_NE(box, nullptr);
		{
			auto guard = test::NestedLoopGuard();
			test::dialogs::Click(box->updateNowButton());
			EXPECT_EQ(guard.passes(), 0);
		}
		// The lock is still held after the click returned, so the click did not wait for the
		// folder to come free.
		EXPECT_EQ(holder.state(), QProcess::Running);
		EXPECT_TRUE(box->busy());
		ASSERT_NE(box->progressBox(), nullptr);
		EXPECT_EQ(box->progressBox()->infoLabel()->text(),
			"Waiting for another copy of the program to free the update folder…");
		// The folder is taken before the server is asked, so a wait costs no request.
		EXPECT_EQ(server.count("/p/korvid.deb"), 0);
		// Tried again while held, without a request.
		test::dialogs::Spin(300);
		EXPECT_TRUE(box->busy());
		EXPECT_EQ(server.count("/p/korvid.deb"), 0);
		// Killing the holder frees the lock, and the box has to notice by its own repeated tries,
		// as nothing else tells it.
		holder.kill();
		holder.waitForFinished(-1);
		test::dialogs::WaitUntil([&] { return !box->busy(); });
		test::dialogs::Flush();
		EXPECT_EQ(box->lastFailure(), Failure::None);
		EXPECT_TRUE(box->progressBox()->installButton()->isVisible());
		Dialog::hideDialog();
		Dialog::hideDialog();
		test::dialogs::Flush();
	}
	{
		auto holder = QProcess();
		hold(holder);
		// Short enough to run out while the holder is still alive, which is the other way a wait
		// can end.
		Dialog::Update::SetFolderWaitForTests(300);
		const auto box = open(server.url("/p/korvid.deb"));
		ASSERT_NE(box, nullptr);
		runUpdate(box);
		EXPECT_EQ(box->lastFailure(), Failure::FolderBusy);
		const auto progress = box->progressBox();
		ASSERT_NE(progress, nullptr);
		EXPECT_EQ(progress->errorLabel()->text(),
			"Another copy of the program holds the update folder - Please retry");
		EXPECT_TRUE(progress->rect().contains(progress->errorLabel()->geometry()));
		// Unlike an address without a package, a busy folder may be free the next time, so a retry
		// is offered.
		EXPECT_TRUE(progress->retryButton()->isVisible());
		EXPECT_FALSE(progress->installButton()->isVisible());
		holder.kill();
		holder.waitForFinished(-1);
	}
	// The wait is set through a static function and outlasts the box, so it is set again and later
	// tests do not run on with 300.
	Dialog::Update::SetFolderWaitForTests(10000);
}

// A package name longer than a file name may be is refused before
// anything is asked for, as such and without a retry; one at the bound
// is fetched.
TEST_F(SoftwareUpdateTest, APackageNameOverTheBoundIsRefusedBeforeTheDownload) {
	const auto valid = MakePackage({});
	// The longest name allowed, the first one over, and one far over.
	for (const auto bytes : { 255, 256, 400 }) {
		SCOPED_TRACE(bytes);
		// The letters and ".deb" are single bytes in UTF-8, so characters and bytes agree: 251 + 4
		// = 255.
		const auto name = QString(bytes - 4, 'k') + ".deb";
		serve("/p/" + name, valid);
		const auto box = open(server.url("/p/" + name));
		ASSERT_NE(box, nullptr);
		runUpdate(box);
		const auto progress = box->progressBox();
		ASSERT_NE(progress, nullptr);
		if (bytes <= Dialog::UpdatePackage::kMaxFileNameBytes) {
			EXPECT_EQ(box->lastFailure(), Failure::None);
			// Each length makes a different path, so the count for this one starts from zero.
			EXPECT_EQ(server.count("/p/" + name), 1);
			EXPECT_EQ(folderFiles(), QStringList{ name });
		} else {
			EXPECT_EQ(box->lastFailure(), Failure::FileNameTooLong);
			EXPECT_EQ(server.count("/p/" + name), 0);
			EXPECT_EQ(progress->errorLabel()->text(),
				"The update's file name is over 255 bytes: it cannot be stored");
			EXPECT_TRUE(progress->rect().contains(progress->errorLabel()->geometry()));
			EXPECT_FALSE(progress->retryButton()->isVisible());
		}
		Dialog::hideDialog();
		Dialog::hideDialog();
		test::dialogs::Flush();
		// The folder is emptied after each length, so that the list of files shows the current
		// package alone.
		QDir(folder()).removeRecursively();
		QDir().mkpath(folder());
	}
}

} // namespace
