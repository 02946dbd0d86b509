#pragma once

#include "dialogs/dialog_content.h"
#include "ui/rp_widget.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <functional>

class QMovie;

namespace Ui {
class IconButtonOld;
class PushButton;
} // namespace Ui

namespace Dialog {

enum PrintStatus : int {
	PrintPaused = 1,
	PrintPrinting = 2,
};

// The animated printing icon, or the paused image.
class PrintStateIcon final : public Ui::RpWidget {
public:
	explicit PrintStateIcon(QWidget *parent);
	~PrintStateIcon();

	void setPrintState(PrintStatus state);
	[[nodiscard]] PrintStatus printState() const {
		return _state;
	}
	[[nodiscard]] Ui::PlainLabel *animation() const {
		return _animation;
	}
	[[nodiscard]] QMovie *movie() const {
		return _movie;
	}

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	PrintStatus _state = PrintPrinting;
	Ui::PlainLabel *_animation = nullptr;
	QMovie *_movie = nullptr;

};

// The box over the print preview while a job runs. It sends nothing to
// the printer: its buttons call the actions the print loop gave it.
class Progress final : public Content {
public:
	using Action = std::function<void()>;

	Progress(
		Action pause,
		Action resume,
		Action cancel,
		QWidget *parent = nullptr);
	~Progress();

	// The counter paints at most once in this time (0: the usual frame).
	static void SetFrameInterval(int ms);

	// These take effect on the box's thread, in the order they were made.
	void setProgress(int done, int total);
	void changeStatus(PrintStatus status, bool showNote);
	void setPauseEnable(bool enabled);
	void setResumeEnable(bool enabled);
	void setCancelEnable(bool enabled);
	void hideBtns();

	// Shows the printer's problem from its last status reply; at once on
	// the GUI thread, posted from others.
	void setAbnormal();
	// On the GUI thread.
	void setK59Status(bool k59, bool hidePause);

	[[nodiscard]] PrintStateIcon *stateIcon() const {
		return _icon;
	}
	[[nodiscard]] Ui::PlainLabel *statusLabel() const {
		return _status;
	}
	[[nodiscard]] Ui::PlainLabel *counterLabel() const {
		return _counter;
	}
	[[nodiscard]] Ui::PlainLabel *noteLabel() const {
		return _note;
	}
	[[nodiscard]] Ui::PushButton *pauseButton() const {
		return _pause;
	}
	[[nodiscard]] Ui::PushButton *cancelButton() const {
		return _cancel;
	}
	[[nodiscard]] Ui::PushButton *resumeButton() const {
		return _resume;
	}
	[[nodiscard]] Ui::PushButton *secondCancelButton() const {
		return _cancel2;
	}
	[[nodiscard]] Ui::IconButtonOld *closeButton() const {
		return _close;
	}
	[[nodiscard]] bool pausedByUser() const {
		return _pausedByUser;
	}

protected:
	void prepare() override;

private:
	void post(std::function<void()> callback);
	void applyProgress(int done, int total);
	void releaseCounter();
	void fitCounter(int total);
	void applyStatus(PrintStatus status, bool showNote);
	void applyAbnormal();
	void setupLayout();

	Action _pauseAction;
	Action _resumeAction;
	Action _cancelAction;
	PrintStateIcon *_icon = nullptr;
	Ui::PlainLabel *_status = nullptr;
	Ui::PlainLabel *_counter = nullptr;
	Ui::PlainLabel *_note = nullptr;
	Ui::PushButton *_pause = nullptr;
	Ui::PushButton *_cancel = nullptr;
	Ui::PushButton *_resume = nullptr;
	Ui::PushButton *_cancel2 = nullptr;
	Ui::IconButtonOld *_close = nullptr;
	bool _k59 = false;
	bool _pausedByUser = false;
	bool _pauseHidden = false;
	QTimer _frame;
	bool _counterHeld = false;
	int _counterTotal = 0;

};

// Shows the box over the shown dialogs; the handle is null once the box
// is gone.
QPointer<Progress> showProgress(
	Progress::Action pause,
	Progress::Action resume,
	Progress::Action cancel);

} // namespace Dialog
