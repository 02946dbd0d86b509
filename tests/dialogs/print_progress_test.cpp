/*
 * Tests the box shown during a print run: which buttons, texts and icon belong to each state, when
 * the actions are called and how the page counter is painted. The fixture opens the box with three
 * callbacks that only count their calls. Changes to the box may take effect in a later event, so
 * tests usually call Flush() before they read the widgets. Printer errors come from a simulator,
 * and its status has to reach the connection before the box is asked to react to it.
 */
#include "device_fixture.h"
#include "dialogs/print_progress.h"
#include "printing/printer_error_handler.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>

namespace test::dialogs {
namespace {

using Dialog::PrintPaused;
using Dialog::PrintPrinting;
using Dialog::Progress;

class PrintProgressBox : public DeviceTest {
public:
	void SetUp() override {
		DeviceTest::SetUp();
		// The callbacks hold a plain pointer to the fixture, so the box must not outlive it;
		// TearDown() sees to that.
		box = Dialog::showProgress(
			[=, this] { ++pauses; },
			[=, this] { ++resumes; },
			[=, this] { ++cancels; });
		ASSERT_TRUE(box);
		Flush();
	}
	void TearDown() override {
		// Some tests delete or close the box themselves. The QPointer is null then, which prevents
		// a second delete.
		if (box) {
			delete box.data();
		}
		DeviceTest::TearDown();
	}

	// Pause, Cancel, Resume, second Cancel.
	[[nodiscard]] QString buttons() const {
		// Builds a short code from the visible buttons, with '-' after a disabled one: "C-R-"
		// means that Cancel and Resume are shown but can't be clicked, and an empty string that no
		// button is shown.
		auto result = QString();
		for (const auto &[name, button] : {
				std::pair{ 'P', box->pauseButton() },
				std::pair{ 'C', box->cancelButton() },
				std::pair{ 'R', box->resumeButton() },
				std::pair{ '2', box->secondCancelButton() } }) {
			if (button->isVisible()) {
				result += name;
				if (button->isDisabled()) {
					result += '-';
				}
			}
		}
		return result;
	}

	// A fresh status reply reached the connection.
	void waitStatus() {
		// What is counted are queries, not replies that have been read, so the wait runs for two
		// more: from 7 it ends at 9.
		const auto from = printer->statusQueries();
		EXPECT_TRUE(WaitLong([&] { return printer->statusQueries() >= from + 2; }));
	}

	QPointer<Progress> box;
	// Null until a test sets it; waitStatus() needs it.
	Simulator *printer = nullptr;
	int pauses = 0;
	int resumes = 0;
	int cancels = 0;
};

TEST_F(PrintProgressBox, States) {
	// The expected texts come from the handler under the same key, 3, that the cases give the
	// simulator, so a reworded message does not break the test.
	const auto error = PrinterErrorHandler().getErrorInfoByKey(3);
	const auto cutterNote = QString("Press printer cutter to continue printing");
	struct Case {
		const char *what;
		std::function<void(PrintProgressBox&)> act;
		QString buttons;
		QString status;
		QString note;
		Dialog::PrintStatus icon;
	};
	const Case cases[] = {
		{ "start", [](auto &) {}, "P", "Printing", QString(), PrintPrinting },
		{ "paused", [](auto &t) {
			t.box->changeStatus(PrintPaused, false);
		}, "CR", "Print Paused", QString(), PrintPaused },
		{ "paused again printing", [](auto &t) {
			t.box->changeStatus(PrintPaused, false);
			t.box->changeStatus(PrintPrinting, false);
		}, "P", "Printing", QString(), PrintPrinting },
		{ "K59 paused by the printer", [](auto &t) {
			// In this mode a pause shows the second Cancel in place of Cancel and Resume, together
			// with the cutter note.
			t.box->setK59Status(true, false);
			t.box->changeStatus(PrintPaused, false);
		}, "2", "Print Paused", cutterNote, PrintPaused },
		{ "K59 single print keeps Pause hidden", [](auto &t) {
			// With the second flag set, Pause does not come back when printing goes on, so no
			// button is left.
			t.box->setK59Status(true, true);
			t.box->changeStatus(PrintPaused, false);
			t.box->changeStatus(PrintPrinting, false);
		}, "", "Printing", QString(), PrintPrinting },
		{ "printer error", [](auto &t) {
			t.printer->setErrorCode(3);
			// setAbnormal() goes by the last status received. Without the wait it could still see
			// the one from before the error.
			t.waitStatus();
			t.box->setAbnormal();
		}, "CR", error.errorSubtitle, error.solution, PrintPaused },
		{ "printer error in K59 mode", [](auto &t) {
			t.box->setK59Status(true, false);
			t.printer->setErrorCode(3);
			t.waitStatus();
			t.box->setAbnormal();
		}, "2", error.errorSubtitle, error.solution, PrintPaused },
		{ "printer reports paused", [](auto &t) {
			// A pause without an error changes the buttons and the icon but leaves the status text
			// at "Printing".
			t.printer->setStatusBytes(35, QByteArray(1, char(0x20)));
			t.waitStatus();
			t.box->setAbnormal();
		}, "CR", "Printing", QString(), PrintPaused },
		{ "no error: printing again", [](auto &t) {
			t.box->changeStatus(PrintPaused, false);
			Flush();
			t.box->setAbnormal();
		}, "P", "Printing", QString(), PrintPrinting },
		{ "last page sent", [](auto &t) {
			t.box->hideBtns();
		}, "", "Printing", QString(), PrintPrinting },
		{ "buttons come back after hideBtns", [](auto &t) {
			t.box->hideBtns();
			t.box->changeStatus(PrintPaused, false);
		}, "CR", "Print Paused", QString(), PrintPaused },
		{ "enable setters", [](auto &t) {
			t.box->changeStatus(PrintPaused, false);
			t.box->setCancelEnable(false);
			t.box->setResumeEnable(false);
		}, "C-R-", "Print Paused", QString(), PrintPaused },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// gtest runs these once per test, so each case calls them itself to get a new box. The
		// simulator is fetched again after SetUp() for the same reason, and gtest's own TearDown()
		// clears up after the last case.
		TearDown();
		SetUp();
		printer = &simulator();
		ASSERT_TRUE(connect("K59-7", *printer));
		c.act(*this);
		Flush();
		ASSERT_TRUE(box);
		EXPECT_EQ(buttons(), c.buttons);
		EXPECT_EQ(box->statusLabel()->text(), c.status);
		EXPECT_EQ(box->noteLabel()->isVisible(), !c.note.isEmpty());
		if (!c.note.isEmpty()) {
			EXPECT_EQ(box->noteLabel()->text(), c.note);
		}
		EXPECT_EQ(box->stateIcon()->printState(), c.icon);
		EXPECT_EQ(box->stateIcon()->animation()->isVisible(), c.icon == PrintPrinting);
	}
}

TEST_F(PrintProgressBox, CounterAndNoPrinter) {
	EXPECT_EQ(box->counterLabel()->text(), "1/1");
	box->setProgress(3, 10);
	// setProgress() only stores the count; the label changes once events are handled.
	EXPECT_EQ(box->counterLabel()->text(), "1/1");
	Flush();
	EXPECT_EQ(box->counterLabel()->text(), "3/10");

	// Without a printer the reply reads all zeros: printing goes on.
	box->changeStatus(PrintPaused, false);
	Flush();
	box->setAbnormal();
	EXPECT_EQ(buttons(), "P");
	EXPECT_EQ(box->stateIcon()->printState(), PrintPrinting);
}

// A new count does not lay the box out again: the counter keeps the size of
// the run's widest count, and every count fits it.
TEST_F(PrintProgressBox, CounterKeepsItsSizeThroughTheRun) {
	const auto label = box->counterLabel();
	box->setProgress(1, 1000);
	Flush();
	const auto size = label->size();
	// Counts of one to four digits, with narrow and wide ones among them, must all fit the width
	// set at 1/1000.
	for (const auto done : { 7, 88, 111, 480, 999, 1000 }) {
		box->setProgress(done, 1000);
		Flush();
		EXPECT_EQ(label->size(), size) << done;
		EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), size.width())
			<< done;
	}
	// A smaller total starts a new widest count, so the label may shrink.
	box->setProgress(1, 3);
	Flush();
	EXPECT_LT(label->width(), size.width());
}

// Counts coming faster than frames paint the counter once a frame, the
// text always the latest; the last count is painted when its frame ends.
TEST_F(PrintProgressBox, CounterPaintsOncePerFrame) {
	class PaintCount final : public QObject {
	public:
		bool eventFilter(QObject *watched, QEvent *e) override {
			if (e->type() == QEvent::Paint) {
				++paints;
				// Notes the text at the moment of painting. The cast holds because the filter is
				// installed only on counter labels, and returning false lets the label paint as
				// usual.
				painted = static_cast<QLabel*>(watched)->text();
			}
			return false;
		}
		int paints = 0;
		QString painted;
	};
	auto counter = PaintCount();

	// A frame longer than the test: the first count paints, the rest wait.
	Progress::SetFrameInterval(3'600'000);
	const auto label = box->counterLabel();
	label->installEventFilter(&counter);
	box->setProgress(1, 100);
	EXPECT_TRUE(WaitLong([&] { return counter.painted == "1/100"; }));
	EXPECT_EQ(label->text(), "1/100");
	counter.paints = 0;
	for (auto done = 2; done <= 100; ++done) {
		box->setProgress(done, 100);
		Flush();
		EXPECT_EQ(label->text(), QString("%1/100").arg(done));
	}
	EXPECT_EQ(counter.paints, 0);
	// Painting is held back by switching the label's updates off, while its text goes on changing.
	EXPECT_FALSE(label->updatesEnabled());
	// Otherwise a late paint of this label could overwrite what is noted for the second one.
	label->removeEventFilter(&counter);

	// The usual frame: the last count of a burst is painted.
	Progress::SetFrameInterval(0);
	// A second box is needed because the first is still inside its long frame.
	const auto other = Dialog::showProgress({}, {}, {});
	ASSERT_TRUE(other);
	Flush();
	const auto second = other->counterLabel();
	second->installEventFilter(&counter);
	for (auto done = 1; done <= 50; ++done) {
		other->setProgress(done, 50);
	}
	Flush();
	EXPECT_EQ(second->text(), "50/50");
	EXPECT_TRUE(WaitLong([&] {
		// The noted text was "1/100" before, so it can match only after the second label has
		// painted its last count.
		return second->updatesEnabled() && counter.painted == "50/50";
	}));
	EXPECT_EQ(second->text(), "50/50");
	second->removeEventFilter(&counter);
	// TearDown() knows only the fixture's own box.
	delete other.data();
}

TEST_F(PrintProgressBox, ButtonsCallTheActionsLater) {
	Click(box->pauseButton());
	Flush();
	// The box shows the pause at once, but both buttons stay disabled until they are enabled from
	// outside, as the test does below in place of the print loop.
	EXPECT_EQ(buttons(), "C-R-");
	EXPECT_EQ(box->statusLabel()->text(), "Print Paused");
	EXPECT_TRUE(box->pausedByUser());
	ASSERT_TRUE(WaitLong([&] { return pauses == 1; }));
	EXPECT_EQ(waits->count(10), 1);

	box->setResumeEnable(true);
	Flush();
	Click(box->resumeButton());
	Flush();
	EXPECT_EQ(buttons(), "P-");
	EXPECT_EQ(box->statusLabel()->text(), "Printing");
	ASSERT_TRUE(WaitLong([&] { return resumes == 1; }));

	// The loop enables Cancel again once the printer has paused.
	box->changeStatus(PrintPaused, false);
	box->setCancelEnable(true);
	Flush();
	Click(box->cancelButton());
	// Cancel calls its action within the click, with no wait, unlike Pause and Resume.
	EXPECT_EQ(cancels, 1);
	EXPECT_EQ(pauses, 1);
	EXPECT_EQ(resumes, 1);
}

TEST_F(PrintProgressBox, ActionsDieWithTheBox) {
	Click(box->pauseButton());
	delete box.data();
	// Gives a pending call time to arrive: the click has scheduled the pause action, and deleting
	// the box must drop it.
	Spin(20);
	EXPECT_EQ(pauses, 0);
}

TEST_F(PrintProgressBox, CloseButtonOnlyClosesTheBox) {
	Click(box->closeButton());
	Flush();
	EXPECT_FALSE(box);
	EXPECT_EQ(cancels, 0);
	EXPECT_EQ(pauses, 0);
}

} // namespace
} // namespace test::dialogs
