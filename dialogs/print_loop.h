#pragma once

#include "dialogs/print_progress.h"
#include "printing/print_job.h"
#include "rpl/lifetime.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <functional>
#include <variant>
#include <vector>

namespace Dialog {

// One page job as it goes to the printer manager.
struct PrintJob {
	QImage page;
	Ui::Platform::LabelType labelType = Ui::Platform::LabelPrinterSetting;
	Ui::Platform::CutOption cutOption = -1;
	int darkness = 0;
	bool hasRfid = false;
	Ui::Platform::RfidData rfid;
	QString printerName;
	QSize labelSize;
	// Show the progress box in its single-print form.
	bool singlePrint = false;
};

// The page's content cannot be printed: the run ends with this message.
struct PrintStop {
	QString message;
	// Also ask the printer to cancel (bad bar-code content).
	bool cancelPrinter = false;
	// Wait before closing (bad RFID text).
	int delay = 0;
};

using PrintJobOutcome = std::variant<PrintJob, PrintStop>;

// A message box of the print preview with the "Confirm" button.
void ShowPrintTip(
	int type,
	const QString &title,
	const QString &info,
	LayerOptions options);

// The run of jobs of one Print press: one job per page and copy, one in
// flight at a time, following the printer's reports. Every flag and
// counter lives on the GUI thread; the printer's streams only post here.
class PrintLoop final : public QObject {
public:
	// Makes the job of (page, index of the run, total of the run).
	using JobSource = std::function<PrintJobOutcome(int page, int index, int total)>;

	struct Setup {
		int firstPage = 1;
		int lastPage = 1;
		int copies = 1;
		// The print mode box is shown.
		bool printModeShown = false;
		// "Single Print" is chosen there.
		bool singlePrint = false;
	};

	PrintLoop(
		JobSource source,
		std::function<void()> closePreview,
		QObject *parent = nullptr);
	~PrintLoop();

	// Opens the progress box and starts a run. Nothing happens while a
	// run is going.
	void preparePrint(const Setup &setup);

	// The printer's connection state: 1 connected, else lost.
	void setConnectionHandler(std::function<void(int)> handler);

	// Asked for the pages of the jobs that follow, in their order and at
	// most kJobsAhead of them, each time the printer takes a job, so that
	// they can be made ahead. Each job itself is still asked of the
	// source at its turn.
	static constexpr auto kJobsAhead = 8;
	void setPrefetch(std::function<void(const std::vector<int> &pages)> prefetch);

	[[nodiscard]] bool running() const {
		return _running;
	}
	[[nodiscard]] bool halted() const {
		return _halted;
	}
	[[nodiscard]] bool cancelled() const {
		return _cancelled;
	}
	[[nodiscard]] QPointer<Progress> progress() const {
		return _progress;
	}
	[[nodiscard]] int totalJobs() const {
		return _totalJobs;
	}
	[[nodiscard]] int currentPage() const {
		return _currentPage;
	}

	// The progress box's actions.
	void pause();
	void resume();
	void cancel();

private:
	void subscribe();
	void printNextPage();
	void print(int page, int index, int total);
	// Continues after a job result, at most once per result.
	void advance();
	void jobResult(int status);
	void connectionChanged(int state);
	void pauseStateChanged(int state);
	void errorCodeChanged(int code);
	void endRun(bool closePreview);
	void endRunAfter(int ms, bool closePreview);
	void stopRun(const PrintStop &stop);
	void notQueued();
	void prefetchNext();
	void post(std::function<void()> callback);

	JobSource _source;
	std::function<void()> _closePreview;
	std::function<void(int)> _connectionHandler;
	std::function<void(const std::vector<int>&)> _prefetch;
	QPointer<Progress> _progress;
	Setup _setup;
	int _pagesInRange = 1;
	int _currentPage = 1;
	int _currentCopy = 0;
	int _totalJobs = 0;
	// Counts runs, so that waits of an ended run do nothing.
	int _run = 0;
	bool _running = false;
	bool _halted = false;
	bool _cancelled = false;
	bool _awaitingResume = false;
	// The local time's offset at the start of the run, for the debug line
	// of each job (reading the zone costs more than the rest of a line).
	int _utcOffset = 0;
	rpl::lifetime _lifetime;

};

} // namespace Dialog
