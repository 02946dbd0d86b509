#include "dialogs/print_loop.h"

#include "base/logs.h"
#include "dialogs/device_access.h"
#include "dialogs/tip_box.h"
#include "lang/lang_instance.h"
#include "printing/printer_error_handler.h"
#include "printing/usb_printer.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QMetaObject>

namespace Dialog {
namespace {

// Between a job's result and the next job, and before the first.
constexpr auto kJobDelay = 100;
// After a stop, a cancel or a cancelled state.
constexpr auto kStopDelay = 100;
// After the last successful job.
constexpr auto kFinishDelay = 500;

struct StatusBits {
	int error = 0;
	int pause = 0;
};

[[nodiscard]] StatusBits ReadStatus() {
	// Zeros while no printer is connected.
	const auto reply = PrinterManager()->connection().deviceInfo();
	const auto at = [&](int replyByte) {
		return int(reply.bytes[replyByte - 4]);
	};
	return { at(4) & 0x3F, (at(35) >> 5) & 0x03 };
}

void Control(uint8_t request) {
	PrinterManager()->connection().setPendingControl(request);
}

} // namespace

void ShowPrintTip(
		int type,
		const QString &title,
		const QString &info,
		LayerOptions options) {
	auto option = TipBox::Option();
	option.type = type;
	option.title = title;
	option.info = info;
	option.confirmText = Lang::details::Current(lng_sure);
	showTipBox(
		std::make_unique<TipBox>(option, nullptr, nullptr, nullptr),
		options);
}

PrintLoop::PrintLoop(
	JobSource source,
	std::function<void()> closePreview,
	QObject *parent)
: QObject(parent)
, _source(std::move(source))
, _closePreview(std::move(closePreview)) {
	subscribe();
}

PrintLoop::~PrintLoop() {
	// No stream delivers to this object once its subscriptions are gone.
	_lifetime.destroy();
	if (_progress) {
		delete _progress.data();
	}
}

void PrintLoop::setConnectionHandler(std::function<void(int)> handler) {
	_connectionHandler = std::move(handler);
}

void PrintLoop::setPrefetch(
		std::function<void(const std::vector<int> &pages)> prefetch) {
	_prefetch = std::move(prefetch);
}

void PrintLoop::post(std::function<void()> callback) {
	QMetaObject::invokeMethod(this, std::move(callback), Qt::QueuedConnection);
}

void PrintLoop::subscribe() {
	auto &connection = PrinterManager()->connection();
	connection.connectStateEvent.events(
	) | rpl::start_with_next([=, this](int state) {
		post([=, this] { connectionChanged(state); });
	}, _lifetime);
	connection.pauseStateEvent.events(
	) | rpl::start_with_next([=, this](int state) {
		post([=, this] { pauseStateChanged(state); });
	}, _lifetime);
	connection.printerErrorEvent.events(
	) | rpl::start_with_next([=, this](int code) {
		post([=, this] { errorCodeChanged(code); });
	}, _lifetime);
	connection.printResultEvent.events(
	) | rpl::start_with_next([=, this](std::tuple<int, int, int> result) {
		const auto status = std::get<0>(result);
		post([=, this] { jobResult(status); });
	}, _lifetime);
}

void PrintLoop::preparePrint(const Setup &setup) {
	if (_running) {
		return;
	}
	_setup = setup;
	_setup.copies = std::max(_setup.copies, 1);
	_setup.lastPage = std::max(_setup.lastPage, _setup.firstPage);
	++_run;
	_running = true;
	_halted = false;
	_cancelled = false;
	_progress = showProgress(
		[=, this] { pause(); },
		[=, this] { resume(); },
		[=, this] { cancel(); });
	if (_progress && _setup.printModeShown && _setup.singlePrint) {
		_progress->setK59Status(true, true);
	}
	_utcOffset = QDateTime::currentDateTime().offsetFromUtc();
	_currentPage = _setup.firstPage;
	_pagesInRange = _setup.lastPage - _setup.firstPage + 1;
	_currentCopy = 0;
	_totalJobs = _setup.copies * _pagesInRange;
	// The first job is let through like a result that may advance.
	_awaitingResume = true;
	const auto run = _run;
	CallAfter(kJobDelay, this, [=, this] {
		if (run != _run || !_running) {
			return;
		}
		if (ReadStatus().pause != 1) {
			advance();
		} else {
			// The printer is paused: the first job starts once it prints
			// again.
			Control(2);
		}
	});
}

void PrintLoop::advance() {
	if (!_running || _cancelled || !_awaitingResume) {
		return;
	}
	_awaitingResume = false;
	printNextPage();
}

void PrintLoop::printNextPage() {
	LOG(("PrintPreview::printNextPage: start..  "));
	if (_currentCopy < _setup.copies) {
		++_currentCopy;
	} else {
		++_currentPage;
		_currentCopy = 1;
	}
	const auto index = _currentCopy
		+ _setup.copies * (_currentPage - _setup.firstPage);
	const auto total = _setup.copies * _pagesInRange;
	if (_progress) {
		_progress->setProgress(index, total);
	}
	const auto run = _run;
	CallAfter(kJobDelay, this, [=, this] {
		if (run == _run && _running && !_cancelled) {
			print(_currentPage, index, total);
		}
	});
	if (_currentCopy >= _setup.copies && _currentPage >= _setup.lastPage) {
		if (_progress) {
			_progress->hideBtns();
		}
	}
}

void PrintLoop::print(int page, int index, int total) {
	LOG(("PrintPreview::print: start..  %1 %2 %3").arg(
		QString::number(page),
		QString::number(index),
		QString::number(total)));
	// The local time of day from the offset read at the start, written
	// without a date object or a debug stream.
	constexpr auto kDay = qint64(24 * 60 * 60 * 1000);
	const auto now = QDateTime::currentMSecsSinceEpoch()
		+ qint64(_utcOffset) * 1000;
	const auto time = int(((now % kDay) + kDay) % kDay);
	qDebug(
		"\"%02d:%02d:%02d.%03d\" %d / %d     pageIndex: %d",
		time / 3600000,
		(time / 60000) % 60,
		(time / 1000) % 60,
		time % 1000,
		index,
		total,
		page);
	_totalJobs = total;
	auto outcome = _source
		? _source(page, index, total)
		: PrintJobOutcome(PrintStop());
	if (!_running || _cancelled) {
		// Ended while the page was made.
		return;
	} else if (const auto stop = std::get_if<PrintStop>(&outcome)) {
		stopRun(*stop);
		return;
	}
	auto &job = std::get<PrintJob>(outcome);
	if (_progress && job.singlePrint) {
		_progress->setK59Status(true, true);
	}
	LOG(("PrintPreview::print: %1 %2").arg(
		QString::number(index),
		QString::number(total)));
	const auto notQueuedResult = PrinterManager()->print(
		job.page,
		job.labelType,
		job.cutOption,
		job.darkness,
		index,
		total,
		index,
		job.hasRfid,
		std::move(job.rfid),
		job.printerName,
		job.labelSize);
	if (notQueuedResult) {
		notQueued();
	} else {
		prefetchNext();
	}
}

void PrintLoop::prefetchNext() {
	if (!_prefetch || !_running || _cancelled) {
		return;
	}
	auto pages = std::vector<int>();
	pages.reserve(kJobsAhead);
	auto page = _currentPage;
	auto copy = _currentCopy;
	while (int(pages.size()) < kJobsAhead) {
		if (copy < _setup.copies) {
			++copy;
		} else if (page < _setup.lastPage) {
			++page;
			copy = 1;
		} else {
			break;
		}
		pages.push_back(page);
	}
	// The printer has the job: the pages that follow are made now, with
	// no trip through the event loop.
	if (!pages.empty()) {
		_prefetch(pages);
	}
}

void PrintLoop::notQueued() {
	// No result will ever come for this job: end the run now.
	const auto status = ReadStatus();
	const auto connected = PrinterManager()->connection().isConnected();
	_cancelled = true;
	endRun(false);
	if (connected && status.error != 0) {
		const auto error = PrinterErrorHandler().getErrorInfoByKey(status.error);
		ShowPrintTip(
			0,
			error.errorTitle,
			error.errorSubtitle + '\n' + error.solution,
			LayerOption::KeepShown);
	} else {
		ShowPrintTip(
			1,
			Lang::details::Current(lng_default_title),
			Lang::details::Current(lng_msg_1_9_0_41),
			LayerOption::KeepShown);
	}
}

void PrintLoop::stopRun(const PrintStop &stop) {
	_cancelled = true;
	if (stop.cancelPrinter) {
		Control(3);
	}
	const auto message = stop.message;
	const auto finish = [=, this] {
		endRun(true);
		ShowPrintTip(
			1,
			Lang::details::Current(lng_default_title),
			message,
			LayerOption::ReplaceShown);
	};
	if (stop.delay > 0) {
		const auto run = _run;
		CallAfter(stop.delay, this, [=, this] {
			if (run == _run) {
				finish();
			}
		});
	} else {
		post(finish);
	}
}

void PrintLoop::jobResult(int status) {
	if (!_running) {
		return;
	}
	const auto more = (_currentCopy < _setup.copies)
		|| (_currentPage < _setup.lastPage);
	if (!more && status == 0) {
		endRunAfter(kFinishDelay, true);
		return;
	}
	_awaitingResume = true;
	if (status == 3) {
		_cancelled = true;
		endRunAfter(kStopDelay, true);
	} else if (status != 0) {
		// That copy is printed again when the loop resumes.
		_halted = true;
		--_currentCopy;
	} else if (!_halted) {
		advance();
	}
}

void PrintLoop::connectionChanged(int state) {
	if (_connectionHandler) {
		_connectionHandler(state);
	}
	if (state == 1) {
		return;
	}
	if (_running) {
		_cancelled = true;
		endRun(state == 0);
	} else if (state == 0 && _closePreview) {
		_closePreview();
	}
}

void PrintLoop::pauseStateChanged(int state) {
	qDebug() << "打印状态变化" << state;
	if (!_progress || !_running) {
		return;
	}
	switch (state) {
	case 1:
		_halted = true;
		_progress->changeStatus(PrintPaused, false);
		_progress->setCancelEnable(true);
		_progress->setResumeEnable(true);
		break;
	case 2:
		if (ReadStatus().error != 0) {
			_halted = true;
			_progress->setAbnormal();
			_progress->setCancelEnable(true);
			_progress->setResumeEnable(true);
		} else {
			_halted = false;
			_progress->changeStatus(PrintPrinting, false);
			_progress->setPauseEnable(true);
			advance();
		}
		break;
	case 3:
		_cancelled = true;
		endRunAfter(kStopDelay, true);
		break;
	}
}

void PrintLoop::errorCodeChanged(int code) {
	if (!_progress || !_running) {
		return;
	}
	_progress->setAbnormal();
	if (code != 0) {
		_halted = true;
		return;
	}
	const auto paused = (ReadStatus().pause == 1);
	if (_setup.printModeShown) {
		if (paused) {
			_halted = true;
			_progress->changeStatus(PrintPaused, false);
		} else {
			_halted = false;
			_progress->changeStatus(PrintPrinting, false);
			_progress->setPauseEnable(true);
			advance();
		}
	} else if (_halted) {
		if (paused) {
			_progress->changeStatus(PrintPaused, false);
		} else {
			// The printer prints again: say so.
			_halted = false;
			_progress->changeStatus(PrintPrinting, false);
			_progress->setPauseEnable(true);
			advance();
		}
	}
}

void PrintLoop::pause() {
	if (!_running) {
		return;
	}
	_halted = true;
	Control(1);
}

void PrintLoop::resume() {
	if (!_running) {
		return;
	}
	const auto status = ReadStatus();
	if (status.error != 0) {
		if (_progress) {
			_progress->setAbnormal();
		}
		return;
	}
	_halted = false;
	Control(2);
	// A printer that is not paused reports no change of its pause state:
	// a waiting result goes on at once.
	if (status.pause != 1) {
		advance();
	}
}

void PrintLoop::cancel() {
	if (!_running) {
		return;
	}
	_cancelled = true;
	Control(3);
	endRunAfter(kStopDelay, true);
}

void PrintLoop::endRunAfter(int ms, bool closePreview) {
	const auto run = _run;
	CallAfter(ms, this, [=, this] {
		if (run == _run && _running) {
			endRun(closePreview);
		}
	});
}

void PrintLoop::endRun(bool closePreview) {
	if (!_running) {
		return;
	}
	_running = false;
	_awaitingResume = false;
	++_run;
	if (const auto box = _progress.data()) {
		_progress = nullptr;
		box->closeDialog();
	}
	if (closePreview && _closePreview) {
		_closePreview();
	}
}

} // namespace Dialog
