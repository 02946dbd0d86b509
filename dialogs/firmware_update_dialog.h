#pragma once

#include "dialogs/dialog_content.h"
#include "dialogs/firmware_download.h"
#include "printing/printer_base_info.h"
#include "ui/widgets/plain_label.h"

#include <memory>


namespace Ui {
class ProgressBar;
class PushButton;
} // namespace Ui

namespace Dialog {

// Downloads the connected printer's newest firmware, waits for a running
// print job and hands the file to the printer link, with the progress of
// it all in one bar. Closed before the hand-off, it cancels the attempt;
// after the hand-off the update runs to its end without the dialog.
class FirmwareUpdateDialog final : public Content {
public:
	enum class Step {
		Waiting,
		Downloading,
		WaitingForPrintJob,
		HandedOff,
		Ended,
	};

	explicit FirmwareUpdateDialog(QWidget *parent = nullptr);
	~FirmwareUpdateDialog();

	// One update attempt, from the download on.
	void start();
	// Moves the bar, or ends the attempt on a report of the printer link.
	void setProgress(int a, int b, int c);
	void updateFinshed(bool ok);

	[[nodiscard]] Step step() const {
		return _step;
	}
	[[nodiscard]] bool finished() const {
		return _finished;
	}
	[[nodiscard]] QString localPath() const {
		return _path;
	}
	[[nodiscard]] Ui::ProgressBar *bar() const {
		return _bar;
	}
	[[nodiscard]] Ui::PlainLabel *percentLabel() const {
		return _percent;
	}
	[[nodiscard]] Ui::PlainLabel *titleLabel() const {
		return _title;
	}
	[[nodiscard]] Ui::PlainLabel *successText() const {
		return _success;
	}
	[[nodiscard]] Ui::PlainLabel *failureText() const {
		return _failure;
	}
	[[nodiscard]] Ui::PushButton *finishButton() const {
		return _finish;
	}
	[[nodiscard]] Ui::PushButton *exitButton() const {
		return _exit;
	}

protected:
	void prepare() override;
	void resizeEvent(QResizeEvent *e) override;

private:
	// Starts the download; false when it cannot start.
	bool downUpdateFile();
	void downloaded(int attempt, FirmwareReply reply);
	bool writeFile(const QByteArray &body);
	void waitForPrintJob(int attempt);
	void handOff();
	void cancelAttempt();
	// Clears the update flag this attempt set before the hand-off.
	void releaseUpdateFlag();

	Ui::ProgressBar *_bar = nullptr;
	Ui::PushButton *_finish = nullptr;
	Ui::PushButton *_exit = nullptr;
	Ui::PlainLabel *_picture = nullptr;
	Ui::PlainLabel *_doneIcon = nullptr;
	Ui::PlainLabel *_warningIcon = nullptr;
	Ui::PlainLabel *_title = nullptr;
	Ui::PlainLabel *_hint = nullptr;
	Ui::PlainLabel *_success = nullptr;
	Ui::PlainLabel *_failure = nullptr;
	Ui::PlainLabel *_percent = nullptr;
	Ui::Platform::PrinterBaseInfo _record;
	QString _path;
	// What the written file must still hold when the printer gets it.
	FirmwareFileCheck _written;
	bool _finished = false;
	// This attempt set the printer link's update flag.
	bool _ownsUpdateFlag = false;
	Step _step = Step::Waiting;
	int _attempt = 0;
	int _printChecks = 0;
	std::unique_ptr<FirmwareDownload> _download;

};

} // namespace Dialog
