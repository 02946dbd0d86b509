#include "device_fixture.h"
#include "dialogs/print_loop.h"
#include "dialogs/tip_box.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>

namespace test::dialogs {
namespace {

using Dialog::PrintJob;
using Dialog::PrintJobOutcome;
using Dialog::PrintLoop;
using Dialog::PrintStop;

// A page that tells its page number by the width of a black bar.
QImage NumberedPage(int page) {
	auto result = QImage(288, 64, QImage::Format_ARGB32);
	result.fill(Qt::white);
	auto p = QPainter(&result);
	p.fillRect(0, 8, 16 * page, 24, Qt::black);
	return result;
}

class PrintLoopTest : public DeviceTest {
public:
	void SetUp() override {
		DeviceTest::SetUp();
		printer = &simulator();
		ASSERT_TRUE(connect("K57-0001", *printer));
		loop = std::make_unique<PrintLoop>(
			[=, this](int page, int index, int total) {
				return job(page, index, total);
			},
			[=, this] { ++previewCloses; });
	}
	void TearDown() override {
		loop = nullptr;
		Flush();
		DeviceTest::TearDown();
	}

	PrintJobOutcome job(int page, int index, int total) {
		jobs.push_back({ page, index, total });
		if (onJob) {
			onJob(page, index);
		}
		if (stopAt == index) {
			return PrintStop{ "stopped", true, 0 };
		}
		auto result = PrintJob();
		result.page = NumberedPage(page);
		result.printerName = printerName;
		return result;
	}

	void run(int first, int last, int copies) {
		auto setup = PrintLoop::Setup();
		setup.firstPage = first;
		setup.lastPage = last;
		setup.copies = copies;
		loop->preparePrint(setup);
	}

	bool waitEnd() {
		return WaitLong([&] { return !loop->running(); });
	}

	// The pages the printer rebuilt, as page numbers of NumberedPage.
	std::vector<int> printedPages() {
		auto result = std::vector<int>();
		const auto &head = connection().printer();
		for (const auto &page : printer->pages()) {
			auto number = 0;
			for (auto candidate = 1; candidate != 12; ++candidate) {
				if (page.bits == Ui::Platform::Testing::FittedPageLines(
						NumberedPage(candidate),
						head)) {
					number = candidate;
				}
			}
			result.push_back(number);
		}
		return result;
	}

	struct Job {
		int page = 0;
		int index = 0;
		int total = 0;
		friend bool operator==(const Job &a, const Job &b) = default;
	};

	Simulator *printer = nullptr;
	std::unique_ptr<PrintLoop> loop;
	std::vector<Job> jobs;
	std::function<void(int, int)> onJob;
	int stopAt = -1;
	QString printerName;
	int previewCloses = 0;
};

TEST_F(PrintLoopTest, JobOrder) {
	run(1, 2, 3);
	ASSERT_TRUE(waitEnd());
	const auto expected = std::vector<Job>{
		{ 1, 1, 6 }, { 1, 2, 6 }, { 1, 3, 6 },
		{ 2, 4, 6 }, { 2, 5, 6 }, { 2, 6, 6 },
	};
	EXPECT_EQ(jobs, expected);
	EXPECT_EQ(printedPages(), (std::vector<int>{ 1, 1, 1, 2, 2, 2 }));
	EXPECT_EQ(previewCloses, 1);
	EXPECT_FALSE(loop->progress());
	EXPECT_EQ(waits->count(500), 1);
}

TEST_F(PrintLoopTest, CustomRange) {
	run(3, 5, 1);
	ASSERT_TRUE(waitEnd());
	const auto expected = std::vector<Job>{ { 3, 1, 3 }, { 4, 2, 3 }, { 5, 3, 3 } };
	EXPECT_EQ(jobs, expected);
	EXPECT_EQ(printedPages(), (std::vector<int>{ 3, 4, 5 }));
}

TEST_F(PrintLoopTest, ButtonsHideWithTheLastJob) {
	// The hiding is posted as the last job is dispatched: the last job
	// waits for it, the earlier ones see the buttons as they are.
	auto hiddenAt = std::vector<bool>();
	onJob = [&](int, int index) {
		const auto hidden = [&] {
			return loop->progress()
				&& loop->progress()->pauseButton()->isHidden();
		};
		hiddenAt.push_back((index == 3) ? WaitLong(hidden) : hidden());
	};
	run(1, 1, 3);
	ASSERT_TRUE(waitEnd());
	EXPECT_EQ(hiddenAt, (std::vector<bool>{ false, false, true }));
}

TEST_F(PrintLoopTest, FailedCopyIsPrintedAgain) {
	// Copy 2 of 3 meets a printer error; once it clears, copy 2 goes again.
	auto failed = false;
	onJob = [&](int, int index) {
		if (index == 2 && !failed) {
			failed = true;
			printer->setErrorCode(3);
		}
	};
	run(1, 1, 3);
	ASSERT_TRUE(WaitLong([&] { return loop->halted() && jobs.size() == 2; }));
	EXPECT_EQ(printer->pages().size(), 1u);
	printer->setErrorCode(0);
	ASSERT_TRUE(waitEnd());
	const auto expected = std::vector<Job>{
		{ 1, 1, 3 }, { 1, 2, 3 }, { 1, 2, 3 }, { 1, 3, 3 },
	};
	EXPECT_EQ(jobs, expected);
	EXPECT_EQ(printer->pages().size(), 3u);
}

TEST_F(PrintLoopTest, PausedPrinterIsResumedFirst) {
	connection().setPendingControl(1);
	ASSERT_TRUE(WaitLong([&] {
		return ((connection().deviceInfo().bytes[31] >> 5) & 3) == 1;
	}));
	run(1, 2, 1);
	ASSERT_TRUE(waitEnd());
	EXPECT_EQ(jobs.size(), 2u);
	EXPECT_EQ(printedPages(), (std::vector<int>{ 1, 2 }));
	// The resume request went out before the first page.
	const auto frames = printer->frames();
	const auto resume = std::find_if(frames.begin(), frames.end(), [](const QByteArray &f) {
		return f.size() >= 5 && uchar(f[3]) == 0x10 && uchar(f[4]) == 2;
	});
	const auto block = std::find_if(frames.begin(), frames.end(), [](const QByteArray &f) {
		return f.size() >= 5 && uchar(f[3]) == 0x1B;
	});
	EXPECT_TRUE(resume < block);
}

TEST_F(PrintLoopTest, TogglingPauseStatePrintsEachCopyOnce) {
	// The printer reports "printing" anew around every job: each report
	// may continue a waiting result, never one already continued.
	auto flip = false;
	onJob = [&](int, int) {
		flip = !flip;
		printer->setStatusBytes(35, QByteArray(1, char(flip ? 0x40 : 0x00)));
	};
	run(1, 2, 3);
	ASSERT_TRUE(waitEnd());
	EXPECT_EQ(jobs.size(), 6u);
	EXPECT_EQ(printedPages(), (std::vector<int>{ 1, 1, 1, 2, 2, 2 }));
}

TEST_F(PrintLoopTest, PauseAndResume) {
	onJob = [&](int, int index) {
		if (index == 1) {
			loop->pause();
		}
	};
	run(1, 1, 2);
	ASSERT_TRUE(WaitLong([&] {
		return loop->halted() && printer->pages().size() == 1;
	}));
	Spin(50);
	EXPECT_EQ(jobs.size(), 1u);
	loop->resume();
	ASSERT_TRUE(waitEnd());
	EXPECT_EQ(jobs.size(), 2u);
	EXPECT_EQ(printer->pages().size(), 2u);
}

TEST_F(PrintLoopTest, CancelEndsTheRun) {
	onJob = [&](int, int index) {
		if (index == 2) {
			loop->cancel();
		}
	};
	run(1, 5, 1);
	ASSERT_TRUE(waitEnd());
	EXPECT_LE(jobs.size(), 2u);
	EXPECT_LE(printer->pages().size(), 2u);
	EXPECT_EQ(previewCloses, 1);
	EXPECT_FALSE(loop->progress());
	EXPECT_EQ(waits->count(100) >= 1, true);
}

TEST_F(PrintLoopTest, PrinterLostEndsTheRun) {
	onJob = [&](int, int index) {
		if (index == 2) {
			unplug();
		}
	};
	run(1, 5, 1);
	ASSERT_TRUE(waitEnd());
	EXPECT_EQ(jobs.size(), 2u);
	// The job may find the printer gone before the report of the loss.
	EXPECT_TRUE(WaitLong([&] { return previewCloses == 1; }));
	EXPECT_FALSE(loop->progress());
}

TEST_F(PrintLoopTest, ContentStopSendsCancelAndTip) {
	stopAt = 2;
	run(1, 3, 1);
	ASSERT_TRUE(waitEnd());
	EXPECT_EQ(jobs.size(), 2u);
	EXPECT_EQ(previewCloses, 1);
	ASSERT_TRUE(WaitLong([&] { return dynamic_cast<Dialog::TipBox*>(top()); }));
	EXPECT_FALSE(loop->progress());
}

TEST_F(PrintLoopTest, JobNotQueuedEndsTheRunWithATip) {
	// The manager queues jobs only for the connected printer.
	printerName = "elsewhere";
	run(1, 3, 1);
	ASSERT_TRUE(waitEnd());
	EXPECT_EQ(jobs.size(), 1u);
	EXPECT_FALSE(loop->progress());
	ASSERT_TRUE(WaitLong([&] { return dynamic_cast<Dialog::TipBox*>(top()); }));
	EXPECT_EQ(previewCloses, 0);
	EXPECT_TRUE(printer->pages().empty());
}

TEST_F(PrintLoopTest, NextPagesAreAskedAheadOfTheirJobs) {
	// The pages of the jobs that follow are asked while the printer takes
	// the current one; a copy printed again is still asked of the source.
	auto ahead = std::vector<std::vector<int>>();
	loop->setPrefetch([&](const std::vector<int> &pages) {
		ahead.push_back(pages);
	});
	auto failed = false;
	onJob = [&](int page, int) {
		if (page == 2 && !failed) {
			failed = true;
			printer->setErrorCode(3);
		}
	};
	run(1, 3, 1);
	ASSERT_TRUE(WaitLong([&] { return loop->halted() && jobs.size() == 2; }));
	printer->setErrorCode(0);
	ASSERT_TRUE(waitEnd());
	const auto expected = std::vector<Job>{
		{ 1, 1, 3 }, { 2, 2, 3 }, { 2, 2, 3 }, { 3, 3, 3 },
	};
	EXPECT_EQ(jobs, expected);
	EXPECT_EQ(printedPages(), (std::vector<int>{ 1, 2, 3 }));
	// Never past the last job, always from the job that follows.
	EXPECT_EQ(ahead, (std::vector<std::vector<int>>{ { 2, 3 }, { 3 }, { 3 } }));

	// Copies: the pages of the following jobs repeat, in job order, at
	// most a bounded number of them.
	ahead.clear();
	jobs.clear();
	run(1, 2, 2);
	ASSERT_TRUE(waitEnd());
	EXPECT_EQ(ahead, (std::vector<std::vector<int>>{
		{ 1, 2, 2 }, { 2, 2 }, { 2 } }));
	ahead.clear();
	run(1, 20, 1);
	ASSERT_TRUE(waitEnd());
	ASSERT_EQ(ahead.size(), 19u);
	EXPECT_EQ(ahead.front(), (std::vector<int>{ 2, 3, 4, 5, 6, 7, 8, 9 }));
	EXPECT_EQ(ahead[12], (std::vector<int>{ 14, 15, 16, 17, 18, 19, 20 }));
	EXPECT_EQ(ahead.back(), (std::vector<int>{ 20 }));
}

TEST_F(PrintLoopTest, NothingIsAskedAheadOnceCancelled) {
	auto ahead = std::vector<int>();
	loop->setPrefetch([&](const std::vector<int> &pages) {
		ahead.insert(ahead.end(), pages.begin(), pages.end());
	});
	onJob = [&](int, int index) {
		if (index == 1) {
			loop->cancel();
		}
	};
	run(1, 5, 1);
	ASSERT_TRUE(waitEnd());
	EXPECT_TRUE(ahead.empty());
}

} // namespace
} // namespace test::dialogs

namespace test::dialogs {
namespace {

std::vector<QString> DebugLines;

void KeepDebugLine(QtMsgType type, const QMessageLogContext &, const QString &text) {
	if (type == QtDebugMsg) {
		DebugLines.push_back(text);
	}
}

TEST_F(PrintLoopTest, EachJobHasItsDebugLineWithTheLocalTime) {
	// "hh:mm:ss.zzz" of the local time, quoted, then index / total and
	// the page, as a debug stream of a date's text writes them.
	DebugLines.clear();
	const auto previous = qInstallMessageHandler(KeepDebugLine);
	const auto before = QDateTime::currentDateTime();
	run(4, 5, 1);
	const auto ended = waitEnd();
	const auto after = QDateTime::currentDateTime();
	qInstallMessageHandler(previous);
	ASSERT_TRUE(ended);
	const auto pattern = QRegularExpression(
		"^\"(\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d)\" (\\d+) / (\\d+)     pageIndex: (\\d+)$");
	auto seen = std::vector<Job>();
	for (const auto &line : DebugLines) {
		const auto match = pattern.match(line);
		if (!match.hasMatch()) {
			continue;
		}
		const auto time = QTime::fromString(match.captured(1), "hh:mm:ss.zzz");
		ASSERT_TRUE(time.isValid()) << line.toStdString();
		// Within the run, unless the run crossed midnight.
		if (before.date() == after.date()) {
			EXPECT_GE(time, before.time().addMSecs(-before.time().msec()))
				<< line.toStdString();
			EXPECT_LE(time, after.time()) << line.toStdString();
		}
		seen.push_back({
			match.captured(4).toInt(),
			match.captured(2).toInt(),
			match.captured(3).toInt(),
		});
	}
	EXPECT_EQ(seen, (std::vector<Job>{ { 4, 1, 2 }, { 5, 2, 2 } }));
}

} // namespace
} // namespace test::dialogs
