/*
 * Plays firmware updates through the dialog with a scripted downloader and, where a test connects
 * one, a simulated printer. A test offers an address, sets the downloader's answer, opens the
 * dialog and turns the event loop until a step is reached; then it checks the bar, the buttons,
 * the file on disk and what the printer received. The answer is read when a download starts, so it
 * has to be in place by then. The run flags checked here are global and outlive the dialog that
 * raises them.
 */
#include "core/global.h"
#include "firmware_fixture.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QLabel>

namespace test::dialogs {
namespace {

using Dialog::FirmwareReply;

// Answers each download on the next turn of the event loop with the
// scripted reply, or never.
class FakeDownloader final : public Dialog::FirmwareDownloader {
public:
	// Destroying the handle is the way to cancel. The flag is shared with the queued reply, and
	// whichever of the two comes first clears it, so a download is either answered or counted as
	// cancelled, not both.
	class Download final : public Dialog::FirmwareDownload {
	public:
		Download(FakeDownloader &owner, std::shared_ptr<bool> alive)
		: _owner(owner)
		, _alive(std::move(alive)) {
		}
		~Download() {
			// Already false once the reply was delivered, so dropping the handle after that, even
			// from inside the callback, adds nothing to the count.
			if (*_alive) {
				*_alive = false;
				++_owner.cancels;
			}
		}

	private:
		FakeDownloader &_owner;
		std::shared_ptr<bool> _alive;
	};

	std::unique_ptr<Dialog::FirmwareDownload> start(
			const QUrl &url,
			qint64 maxBytes,
			std::function<void(FirmwareReply)> done) override {
		starts.push_back(url);
		limit = maxBytes;
		auto alive = std::make_shared<bool>(true);
		if (answer) {
			// A copy, with the asked address filled in: a test may change the answer later without
			// touching a reply already queued.
			auto reply = *answer;
			reply.url = url;
			// Queued and not called here, so the caller has its handle before the reply comes. The
			// lambda holds its own copy of the flag and can read it after the handle is gone.
			QTimer::singleShot(0, [=] {
				if (*alive) {
					*alive = false;
					done(reply);
				}
			});
		}
		return std::make_unique<Download>(*this, alive);
	}

	std::optional<FirmwareReply> answer;
	std::vector<QUrl> starts;
	qint64 limit = 0;
	int cancels = 0;
};

class FirmwareDialog : public FirmwareTest {
public:
	void SetUp() override {
		FirmwareTest::SetUp();
		downloader = std::make_shared<FakeDownloader>();
		Dialog::SetFirmwareDownloader(downloader);
	}

	// A reply with nothing wrong in it; tests spoil a part of it to get a refusal. The length is
	// read before the body is moved out.
	[[nodiscard]] static FirmwareReply Reply(QByteArray body) {
		auto result = FirmwareReply();
		result.status = 200;
		result.contentType = "application/octet-stream";
		result.contentLength = body.size();
		result.body = std::move(body);
		return result;
	}

	std::shared_ptr<FakeDownloader> downloader;
};

TEST_F(FirmwareDialog, ProgressMapping) {
	struct Case {
		int a;
		int b;
		int c;
		int bar;
		QString percent;
		Step step;
	};
	// With a negative first number the bar fits 30 + 60 * c / b, rounded down: 4 and 2 give 60,
	// 100 and 99 give 30 + 59 = 89. A first number of 5 is shown as it is. 999999 or 100000 in the
	// second place, or a negative third number, ends the dialog, and only 999999 fills the bar.
	const Case cases[] = {
		{ 5, 0, 0, 5, "5%", Step::Waiting },
		{ -1, -1, 0, 30, "30%", Step::Waiting },
		{ -1, 4, 2, 60, "60%", Step::Waiting },
		{ -1, 100, 99, 89, "89%", Step::Waiting },
		// No blocks: the bar stays.
		{ -1, 0, 3, 0, "0%", Step::Waiting },
		{ -1, 999999, 0, 100, "100%", Step::Ended },
		{ -1, 100000, 0, 0, "0%", Step::Ended },
		{ -1, 7, -1, 0, "0%", Step::Ended },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.a << ", " << c.b << ", " << c.c);
		// A new dialog for each row, as the bar keeps its value: the rows that expect 0 would
		// otherwise see what the row before left.
		if (dialog) {
			delete dialog.data();
		}
		open();
		dialog->setProgress(c.a, c.b, c.c);
		EXPECT_EQ(dialog->bar()->value(), c.bar);
		EXPECT_EQ(dialog->percentLabel()->text(), c.percent);
		EXPECT_EQ(dialog->step(), c.step);
	}
	delete dialog.data();
	open();
	dialog->setProgress(-1, 999999, 0);
	EXPECT_TRUE(dialog->finished());
	EXPECT_EQ(dialog->finishButton()->text(), "Close");
	EXPECT_FALSE(dialog->exitButton()->isVisible());
	EXPECT_TRUE(dialog->successText()->isVisible());
	EXPECT_EQ(dialog->titleLabel()->text(), "Updating firmware");
	EXPECT_EQ(dialog->height(), 224);
	Click(dialog->finishButton());
	Flush();
	EXPECT_FALSE(dialog);
}

TEST_F(FirmwareDialog, NoAddressFailsAfterTheFirstSecond) {
	open();
	EXPECT_EQ(dialog->step(), Step::Waiting);
	ASSERT_TRUE(waitEnded());
	EXPECT_EQ(waits->waits(), std::vector<int>{ 1000 });
	EXPECT_FALSE(dialog->finished());
	EXPECT_TRUE(dialog->failureText()->isVisible());
	EXPECT_TRUE(dialog->exitButton()->isVisible());
	EXPECT_EQ(dialog->finishButton()->text(), "Try again");
	EXPECT_TRUE(downloader->starts.empty());
	EXPECT_FALSE(Ui::Platform::doPrinting::isRunUpdateTask);
	Click(dialog->exitButton());
	Flush();
	EXPECT_FALSE(dialog);
}

// Other schemes, an https address without a host and a bare name are refused before a download
// starts. The starts add up over the loop, so one check after it covers each address.
TEST_F(FirmwareDialog, AddressesThatAreNotHttpsFail) {
	for (const auto address : {
			"http://127.0.0.1/fw.bin",
			"ftp://example.org/fw.bin",
			"https:///fw.bin",
			"fw.bin" }) {
		SCOPED_TRACE(address);
		if (dialog) {
			delete dialog.data();
		}
		offer(address);
		open();
		ASSERT_TRUE(waitEnded());
		EXPECT_FALSE(dialog->finished());
	}
	EXPECT_TRUE(downloader->starts.empty());
}

TEST_F(FirmwareDialog, RefusedImagesFailWithNothingSent) {
	auto &printer = simulator();
	ASSERT_TRUE(connect("K57-1", printer));
	const auto image = Image(3000);
	const auto reply = [&](auto change) {
		auto result = Reply(image);
		change(result);
		return result;
	};
	struct Case {
		const char *what;
		FirmwareReply reply;
	};
	const Case cases[] = {
		{ "transfer", reply([](FirmwareReply &r) { r.failed = true; }) },
		{ "status", reply([](FirmwareReply &r) { r.status = 404; }) },
		{ "html type", reply([](FirmwareReply &r) { r.contentType = "text/html; charset=utf-8"; }) },
		{ "json type", reply([](FirmwareReply &r) { r.contentType = "application/problem+json"; }) },
		{ "html body", reply([](FirmwareReply &r) {
			r.body = "<!DOCTYPE html><html><body>Not here</body></html>";
			// The length follows the new body. With 3000 left here the reply would look like a
			// short transfer, and the case would say nothing about the content.
			r.contentLength = r.body.size();
		}) },
		{ "json body", reply([](FirmwareReply &r) {
			r.body = "{\"code\": 500, \"msg\": \"error\"}";
			r.contentLength = r.body.size();
		}) },
		{ "text body", reply([](FirmwareReply &r) {
			r.body = "Service Unavailable\r\n";
			r.contentLength = r.body.size();
		}) },
		{ "short", reply([](FirmwareReply &r) { r.contentLength = r.body.size() + 10; }) },
		{ "empty", reply([](FirmwareReply &r) { r.body.clear(); r.contentLength.reset(); }) },
		{ "too large", reply([](FirmwareReply &r) { r.tooLarge = true; }) },
		{ "11 MiB", reply([](FirmwareReply &r) {
			// 11534336 bytes against the limit of 10485760, with tooLarge left unset: the dialog
			// has to measure the body itself.
			r.body = Image(11 * 1024 * 1024);
			r.contentLength = r.body.size();
		}) },
	};
	offer("https://files.example/firmware/K57_v2.bin");
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		if (dialog) {
			delete dialog.data();
		}
		downloader->answer = c.reply;
		open();
		ASSERT_TRUE(waitEnded());
		EXPECT_FALSE(dialog->finished());
		EXPECT_FALSE(Ui::Platform::doPrinting::isRunUpdateTask);
		EXPECT_FALSE(QFile::exists(firmwarePath("K57_v2.bin")));
	}
	EXPECT_EQ(downloader->limit, 10 * 1024 * 1024);
	EXPECT_FALSE(printer.firmware().upgradeRequested);
	EXPECT_FALSE(printer.commands().contains(char(0x51)));
	// The printer kept printing all along.
	EXPECT_TRUE(connection().isConnected());
	EXPECT_TRUE(Ui::Platform::doPrinting::isRunPrintTask);
}

TEST_F(FirmwareDialog, UpdatesThePrinter) {
	auto &printer = simulator();
	ASSERT_TRUE(connect("K57-1", printer));
	// 8292 bytes take two blocks, one of 8192 and one of 100, which is the 2 in the progress
	// expected below.
	const auto image = Image(8192 + 100);
	// A file of the same name is replaced, and the name stays in its
	// folder.
	offer("https://files.example/a/..%2F..%2Fevil%2Ffw.bin?x=1");
	open();
	// Still in time: the downloader reads the answer when a download starts, and that comes after
	// the dialog's first wait.
	downloader->answer = Reply(image);
	auto progress = std::vector<std::tuple<int, int, int>>();
	// Declared after the vector, so the subscription ends before the vector it writes to is
	// destroyed.
	auto lifetime = rpl::lifetime();
	Global::notifyUpdateFirmwareProgress() | rpl::start_with_next([&](auto value) {
		progress.push_back(value);
	}, lifetime);

	ASSERT_TRUE(WaitLong([&] { return dialog->step() == Step::HandedOff; }));
	const auto path = dialog->localPath();
	EXPECT_EQ(QFileInfo(path).absoluteDir(), QDir(settings->updateFolder()));
	EXPECT_TRUE(path.endsWith(".bin"));
	EXPECT_EQ(dialog->bar()->value(), 15);
	EXPECT_TRUE(Ui::Platform::doPrinting::isRunUpdateTask);
	ASSERT_TRUE(WaitLong([&] { return dialog->step() == Step::Ended; }));
	EXPECT_TRUE(dialog->finished());
	EXPECT_EQ(dialog->bar()->value(), 100);
	EXPECT_EQ(printer.firmware().data, image);
	EXPECT_FALSE(QFile::exists(path));
	EXPECT_FALSE(Ui::Platform::doPrinting::isRunUpdateTask);
	// The header may be offered more than once before it is taken.
	using Progress = std::tuple<int, int, int>;
	ASSERT_GE(progress.size(), 4u);
	EXPECT_EQ(progress.front(), Progress(-1, -1, 0));
	const auto tail = std::vector<Progress>(progress.end() - 3, progress.end());
	// The two blocks of the image: by the mapping tested above the bar goes to 30, 60 and then
	// 100.
	EXPECT_EQ(tail, (std::vector<Progress>{
		{ -1, 2, 0 }, { -1, 2, 1 }, { -1, 999999, 0 } }));
}

TEST_F(FirmwareDialog, TryAgainDownloadsAnew) {
	offer("https://files.example/fw.bin");
	auto failed = Reply(Image(100));
	failed.status = 500;
	downloader->answer = failed;
	open();
	ASSERT_TRUE(waitEnded());
	EXPECT_EQ(downloader->starts.size(), 1u);
	// The button that closes a finished dialog starts over in a failed one. The click has to take
	// the dialog out of Ended at once, or the wait below would return on the old failure.
	Click(dialog->finishButton());
	ASSERT_TRUE(waitEnded());
	EXPECT_EQ(downloader->starts.size(), 2u);
	EXPECT_FALSE(dialog->finished());
}

// The downloader gets no answer here, so the dialog stays at Downloading until it is closed.
TEST_F(FirmwareDialog, ClosedWhileDownloading) {
	offer("https://files.example/fw.bin");
	const auto stale = firmwarePath("fw.bin");
	QDir().mkpath(settings->updateFolder());
	{
		// The block closes the file, so its bytes are written and it is not held open when the
		// dialog removes it.
		auto file = QFile(stale);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("old");
	}
	open();
	ASSERT_TRUE(WaitLong([&] { return downloader->starts.size() == 1; }));
	EXPECT_EQ(dialog->step(), Step::Downloading);
	EXPECT_FALSE(QFile::exists(stale));
	Dialog::hideDialog();
	Flush();
	EXPECT_FALSE(dialog);
	EXPECT_EQ(downloader->cancels, 1);
	EXPECT_FALSE(Ui::Platform::doPrinting::isRunUpdateTask);
	EXPECT_FALSE(QFile::exists(stale));
}

TEST_F(FirmwareDialog, PrintJobThatDoesNotEnd) {
	offer("https://files.example/fw.bin");
	downloader->answer = Reply(Image(100));
	// A job is printing and goes on.
	Ui::Platform::doPrinting::isRunPrintTask = true;
	open();
	ASSERT_TRUE(WaitLong([&] { return dialog->step() == Step::WaitingForPrintJob; }));
	EXPECT_EQ(dialog->bar()->value(), 5);
	EXPECT_TRUE(Ui::Platform::doPrinting::isRunUpdateTask);
	ASSERT_TRUE(waitEnded());
	EXPECT_FALSE(dialog->finished());
	// The first second, then forty checks a second apart.
	EXPECT_EQ(waits->count(1000), 41);
	// Giving up has to take the flag down again and remove the downloaded image, as a finished
	// update does.
	EXPECT_FALSE(Ui::Platform::doPrinting::isRunUpdateTask);
	EXPECT_FALSE(QFile::exists(firmwarePath("fw.bin")));
}

TEST_F(FirmwareDialog, ClosedWhileWaitingForThePrintThread) {
	auto &printer = simulator();
	ASSERT_TRUE(connect("K57-1", printer));
	offer("https://files.example/fw.bin");
	downloader->answer = Reply(Image(100));
	// The checks of the print thread after the first second never end.
	waits->holdAfter = 1;
	// The idle print thread stays until the dialog has seen it running.
	clock.holdIdleWaits();
	ASSERT_TRUE(WaitLong([&] { return clock.idleWaitHeld(); }));
	open();
	ASSERT_TRUE(WaitLong([&] { return dialog->step() == Step::WaitingForPrintJob; }));
	// The idle print thread leaves for the update.
	clock.releaseIdleWaits();
	ASSERT_TRUE(WaitLong([&] { return !Ui::Platform::doPrinting::isRunPrintTask; }));
	// Deleted outright, not hidden, so destroying the dialog has to be enough to lower the flag
	// and remove the file.
	delete dialog.data();
	EXPECT_FALSE(Ui::Platform::doPrinting::isRunUpdateTask);
	EXPECT_FALSE(QFile::exists(firmwarePath("fw.bin")));
	// The printer connects again with a print thread of its own.
	ASSERT_TRUE(WaitLong([&] {
		return connection().isConnected() && Ui::Platform::doPrinting::isRunPrintTask;
	}));
	EXPECT_FALSE(printer.firmware().upgradeRequested);
}

// The file is read back before the printer gets it: one changed while the
// dialog waited for the print thread is not sent.
TEST_F(FirmwareDialog, ChangedFileIsNotSent) {
	auto &printer = simulator();
	ASSERT_TRUE(connect("K57-1", printer));
	offer("https://files.example/fw.bin");
	const auto image = Image(8192 + 100);
	downloader->answer = Reply(image);
	clock.holdIdleWaits();
	ASSERT_TRUE(WaitLong([&] { return clock.idleWaitHeld(); }));
	open();
	ASSERT_TRUE(WaitLong([&] { return dialog->step() == Step::WaitingForPrintJob; }));
	const auto path = dialog->localPath();
	{
		auto changed = image;
		// One bit differs and the size stays 8292, so comparing lengths would not find the change.
		changed[100] = char(changed[100] ^ 1);
		auto file = QFile(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
		file.write(changed);
	}
	clock.releaseIdleWaits();
	ASSERT_TRUE(waitEnded());
	EXPECT_FALSE(dialog->finished());
	// Still 5, not the 15 of the hand-over: the dialog ended before the printer was offered the
	// image.
	EXPECT_EQ(dialog->bar()->value(), 5);
	EXPECT_FALSE(printer.firmware().upgradeRequested);
	EXPECT_FALSE(Ui::Platform::doPrinting::isRunUpdateTask);
	EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace test::dialogs
