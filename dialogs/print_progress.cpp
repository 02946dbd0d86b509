/*
 * Shows a running print job: an icon, a status line, a page counter, a note and buttons that call
 * actions supplied by the caller. Most updates may come from a print thread, so the public setters
 * queue a call to the box's thread, where private apply methods change the widgets. Button clicks
 * go through the same queue, then run the caller's action. Counter updates are also throttled by a
 * single-shot timer, which holds back painting but not the text. The status logic picks the
 * visible buttons from the state, the K59 flag and whether the user made the pause.
 */
#include "dialogs/print_progress.h"

#include "dialogs/device_access.h"
#include "lang/lang_instance.h"
#include "printing/printer_error_handler.h"
#include "printing/usb_printer.h"
#include "styles/style_Dialog.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QDebug>
#include <QtCore/QThread>
#include <QtGui/QMovie>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <atomic>
#include <initializer_list>

namespace Dialog {
namespace {

// The pause and resume actions run this long after their buttons.
constexpr auto kActionDelay = 10;
// The note is as wide as the box less this, at every scale.
constexpr auto kNoteInset = 30;
// The counter is painted at most once in this time.
constexpr auto kFrameMs = 16;

// Atomic because the setter is static and tied to no thread, while the box reads it on its own. A
// new value counts from the next timer start; a frame already running keeps its old length.
std::atomic<int> FrameMs = kFrameMs;

int Scaled(int value) {
	return style::ConvertScale(value);
}

// With colour false the label keeps its palette, as the note does, which gets its own red in
// setupLayout.
void StyleText(Ui::PlainLabel *label, const style::Label &st, bool colour) {
	label->setFont(st.font->font);
	if (colour) {
		auto palette = label->palette();
		palette.setColor(QPalette::WindowText, st.textFg->c);
		label->setPalette(palette);
	}
}

} // namespace

PrintStateIcon::PrintStateIcon(QWidget *parent)
: RpWidget(parent)
, _animation(new Ui::PlainLabel(this))
, _movie(new QMovie(QStringLiteral(":/Print/printing.gif"), QByteArray(), this)) {
	// The icon takes the paused image's size and the movie is scaled to it, so switching between
	// the two states does not move the layout.
	const auto &image = st::printProgress.pausedImage;
	setFixedSize(image.width(), image.height());
	_animation->setGeometry(rect());
	_movie->setScaledSize(size());
	_animation->setMovie(_movie);
	_movie->start();
}

PrintStateIcon::~PrintStateIcon() {
	_movie->stop();
}

// The animation label covers the whole icon, so it must be hidden for the paused image painted
// underneath to be seen.
void PrintStateIcon::setPrintState(PrintStatus state) {
	_state = state;
	if (state == PrintPaused) {
		_animation->hide();
		_movie->stop();
		update();
	} else if (state == PrintPrinting) {
		_animation->show();
		_movie->start();
	}
}

void PrintStateIcon::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	if (_state != PrintPaused) {
		return;
	}
	const auto &image = st::printProgress.pausedImage;
	auto p = QPainter(this);
	image.paint(
		p,
		(width() - image.width()) / 2,
		(height() - image.height()) / 2,
		width());
}

Progress::Progress(
	Action pause,
	Action resume,
	Action cancel,
	QWidget *parent)
: Content(parent)
, _pauseAction(std::move(pause))
, _resumeAction(std::move(resume))
, _cancelAction(std::move(cancel))
, _icon(new PrintStateIcon(this))
, _status(new Ui::PlainLabel(Lang::details::Current(lng_printing), this))
, _counter(new Ui::PlainLabel(QStringLiteral("1/1"), this))
, _note(new Ui::PlainLabel(Lang::details::Current(lng_k59_config_msg4), this))
, _pause(new Ui::PushButton(
	Lang::details::Current(lng_print_control_pause),
	this,
	st::printProgress.wideButton,
	false))
, _cancel(new Ui::PushButton(
	Lang::details::Current(lng_print_control_cancel),
	this,
	st::printProgress.cancelButton,
	false))
, _resume(new Ui::PushButton(
	Lang::details::Current(lng_print_control_resume),
	this,
	st::printProgress.confirmButton,
	false))
, _cancel2(new Ui::PushButton(
	Lang::details::Current(lng_print_control_cancel),
	this,
	st::printProgress.wideButton,
	false))
, _close(new Ui::IconButtonOld(this, st::printProgress.closeButton)) {
	// Only the pause button stays visible, which matches the printing state the icon starts in.
	_note->hide();
	_cancel->hide();
	_resume->hide();
	_cancel2->hide();
	// Single shot, so the timer lapses when no new count came during a frame, and the next count
	// is painted at once.
	_frame.setSingleShot(true);
	QObject::connect(&_frame, &QTimer::timeout, this, [=, this] {
		releaseCounter();
	});
}

Progress::~Progress() = default;

void Progress::SetFrameInterval(int ms) {
	// Zero or a negative value restores the default of 16.
	FrameMs = (ms > 0) ? ms : kFrameMs;
}

void Progress::prepare() {
	setSize(st::printProgress.size);

	_pause->assignClickCallback([=, this] {
		// Set directly, before the queued status change runs, because applyStatus reads it to tell
		// a user's pause from one made by the printer.
		_pausedByUser = true;
		changeStatus(PrintPaused, false);
		// Queued after the status change. Both buttons appear disabled and stay so until
		// setCancelEnable(true) and setResumeEnable(true) are called.
		setCancelEnable(false);
		setResumeEnable(false);
		CallAfter(kActionDelay, this, [=, this] {
			if (_pauseAction) {
				_pauseAction();
			}
		});
	});
	_resume->assignClickCallback([=, this] {
		_pausedByUser = false;
		changeStatus(PrintPrinting, false);
		setPauseEnable(false);
		CallAfter(kActionDelay, this, [=, this] {
			if (_resumeAction) {
				_resumeAction();
			}
		});
	});
	const auto cancel = [=, this] {
		_pausedByUser = false;
		// The local copy keeps the callable alive while it runs, even if the action destroys the
		// box that holds the member.
		if (const auto action = _cancelAction) {
			action();
		}
	};
	_cancel->assignClickCallback(cancel);
	_cancel2->assignClickCallback(cancel);
	// Printing goes on: the box only leaves the screen.
	_close->assignClickCallback([=, this] { closeDialog(); });

	setupLayout();
}

void Progress::setupLayout() {
	StyleText(_status, st::printProgress.titleLabel, true);
	StyleText(_counter, st::printProgress.textLabel, true);
	StyleText(_note, st::printProgress.textLabel, false);
	_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_counter->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	_counter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

	auto palette = _note->palette();
	palette.setColor(QPalette::WindowText, QColor(212, 48, 48));
	_note->setPalette(palette);
	_note->setAlignment(Qt::AlignCenter);
	_note->setFixedWidth(st::printProgress.size.width() - kNoteInset);
	_note->setMaximumHeight(Scaled(42));
	_note->setWordWrap(true);

	_icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	const auto buttonHeight = [](
			Ui::PushButton *button,
			const style::PushButton &st) {
		button->setFixedHeight(st.height);
		button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	};
	buttonHeight(_pause, st::printProgress.wideButton);
	buttonHeight(_cancel, st::printProgress.cancelButton);
	buttonHeight(_resume, st::printProgress.confirmButton);
	buttonHeight(_cancel2, st::printProgress.confirmButton);
	_close->setFixedSize(
		st::defaultTipBox.closeButton.width,
		st::defaultTipBox.closeButton.height);

	const auto main = new QVBoxLayout(this);
	main->setContentsMargins(0, 0, 0, 0);
	main->setSpacing(0);

	const auto top = new QHBoxLayout();
	top->setContentsMargins(Scaled(16), Scaled(16), Scaled(16), Scaled(4));
	top->addStretch();
	top->addWidget(_close);
	main->addLayout(top);

	const auto column = new QVBoxLayout();
	column->setContentsMargins(0, 0, 0, 0);
	column->setSpacing(Scaled(6));
	column->setSizeConstraint(QLayout::SetMinimumSize);
	for (const auto widget : std::initializer_list<QWidget*>{
			_icon, _status, _counter, _note }) {
		column->addWidget(widget, 0, Qt::AlignHCenter);
	}
	main->addLayout(column);
	main->addStretch(0);

	// All four buttons share one row. Hidden widgets take no room in a Qt layout, so a lone pause
	// button fills the row, while cancel and resume split it.
	const auto buttons = new QHBoxLayout();
	buttons->setContentsMargins(Scaled(20), 0, Scaled(20), Scaled(20));
	buttons->setSpacing(Scaled(16));
	buttons->addWidget(_pause);
	buttons->addWidget(_cancel);
	buttons->addWidget(_resume);
	buttons->addWidget(_cancel2);
	main->addLayout(buttons);
}

// Queued even when called on the box's own thread, so the widgets are unchanged when the caller
// returns. Calls still pending when the box is destroyed are dropped by Qt.
void Progress::post(std::function<void()> callback) {
	QMetaObject::invokeMethod(this, std::move(callback), Qt::QueuedConnection);
}

void Progress::setProgress(int done, int total) {
	post([=, this] { applyProgress(done, total); });
}

// The text is always the latest count; its paint waits for the next frame
// when one was painted less than a frame ago.
void Progress::applyProgress(int done, int total) {
	const auto framed = _frame.isActive();
	if (framed) {
		_counter->setUpdatesEnabled(false);
		_counterHeld = true;
	}
	if (total != _counterTotal) {
		_counterTotal = total;
		fitCounter(total);
	}
	_counter->setText(QString("%1/%2").arg(done).arg(total));
	if (!framed) {
		_frame.start(FrameMs.load());
	}
}

// The counter takes the size of its widest count of the run, so that a new
// count does not lay the box out again; the count stays centred in it.
void Progress::fitCounter(int total) {
	// Measured with the label's current font, so the styling in setupLayout has to come first; the
	// size is not measured again until the total changes.
	const auto metrics = _counter->fontMetrics();
	auto widest = QChar('0');
	for (auto digit = '1'; digit <= '9'; ++digit) {
		if (metrics.horizontalAdvance(QChar(digit))
			> metrics.horizontalAdvance(widest)) {
			widest = QChar(digit);
		}
	}
	// The total stands on both sides because a count up to the total has no more digits than it.
	// If 8 is the widest digit, a total of 120 is measured as "888/888".
	auto sample = QString("%1/%1").arg(total);
	for (auto &character : sample) {
		if (character.isDigit()) {
			character = widest;
		}
	}
	// Lifts the fixed size left by the former total, so that the new one is measured without it.
	_counter->setMinimumSize(0, 0);
	_counter->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
	// The sample stays in the label on return; applyProgress replaces it with the real count
	// before anything is painted.
	_counter->setText(sample);
	_counter->setFixedSize(_counter->sizeHint());
	_counter->setAlignment(Qt::AlignCenter);
}

void Progress::releaseCounter() {
	if (_counterHeld) {
		_counterHeld = false;
		// Enabling paints the label with its latest text.
		_counter->setUpdatesEnabled(true);
		// The release is itself a paint, so a new frame starts here and counts that follow it are
		// held again.
		_frame.start(FrameMs.load());
	}
}

void Progress::changeStatus(PrintStatus status, bool showNote) {
	post([=, this] { applyStatus(status, showNote); });
}

void Progress::setPauseEnable(bool enabled) {
	post([=, this] { _pause->setDisabled(!enabled); });
}

void Progress::setResumeEnable(bool enabled) {
	post([=, this] { _resume->setDisabled(!enabled); });
}

void Progress::setCancelEnable(bool enabled) {
	// Affects only the first cancel button; the second one, shown when a K59 pauses by itself,
	// stays clickable.
	post([=, this] { _cancel->setDisabled(!enabled); });
}

void Progress::hideBtns() {
	// Lasts until the next status change, which shows the buttons of its state again.
	post([=, this] {
		_pause->hide();
		_cancel->hide();
		_resume->hide();
		_cancel2->hide();
	});
}

// Passing false for hidePause does not bring the button back by itself; the next printing status
// does. That status honours hidePause only when k59 is set too.
void Progress::setK59Status(bool k59, bool hidePause) {
	_k59 = k59;
	_pauseHidden = hidePause;
	if (hidePause) {
		_pause->hide();
	}
}

void Progress::applyStatus(PrintStatus status, bool showNote) {
	qDebug()
		<< "Progress::changeStatus:  " << int(status)
		<< "  " << _k59
		<< "  " << _pausedByUser;
	// Everything is hidden first, then each state shows its own buttons, so nothing is left over
	// from the previous state.
	_cancel->hide();
	_resume->hide();
	_pause->hide();
	_note->setVisible(showNote);
	_cancel2->hide();
	if (status == PrintPaused) {
		_cancel->show();
		_resume->show();
		_icon->setPrintState(PrintPaused);
		_status->setText(Lang::details::Current(lng_print_state_pause));
		// Here the note appears even if showNote is false. After a click on pause the same status
		// gives cancel and resume instead, without the note.
		if (_k59 && !_pausedByUser) {
			// The printer waits for its cutter to be pressed.
			_note->show();
			_cancel2->show();
			_cancel->hide();
			_resume->hide();
		}
	} else if (status == PrintPrinting) {
		_pause->show();
		_icon->setPrintState(PrintPrinting);
		// Forgets the user's pause, so that a later pause counts as the printer's own unless the
		// button is clicked again.
		_pausedByUser = false;
		_status->setText(Lang::details::Current(lng_print_state_printing));
		if (_k59) {
			_note->hide();
			_cancel2->hide();
			if (_pauseHidden) {
				_pause->hide();
			}
		}
	}
}

void Progress::setAbnormal() {
	// The direct call overtakes changes still in the queue: a changeStatus made just before it on
	// this thread is applied afterwards and can replace what is shown here.
	if (QThread::currentThread() == thread()) {
		applyAbnormal();
	} else {
		post([=, this] { applyAbnormal(); });
	}
}

void Progress::applyAbnormal() {
	// These buttons matter for the branch that changes only the icon; the other two branches
	// choose the buttons again through applyStatus.
	_cancel->show();
	_resume->show();
	_pause->hide();

	// Zeros while no printer is connected.
	const auto reply = PrinterManager()->connection().deviceInfo();
	// Reply bytes are numbered from the start of the reply, but the array begins at byte 4, so
	// byte 35 is bytes[31].
	const auto at = [&](int replyByte) {
		return reply.bytes[replyByte - 4];
	};
	// Only the low six bits form the code, giving 0 to 63; a byte of 0x45 yields 5.
	const auto code = int(at(4) & 0x3F);
	const auto pause = int(at(35) & 0x60);
	const auto error = PrinterErrorHandler().getErrorInfoByKey(code);
	// Puts the default text back, so that the solution of an earlier error does not linger.
	_note->setText(Lang::details::Current(lng_k59_config_msg4));
	qDebug()
		<< "Progress::setAbnormal:  errorCode:" << code
		<< "  " << error.errorSubtitle << code
		<< "  " << error.solution;
	if (code != 0) {
		_icon->setPrintState(PrintPaused);
		// The paused buttons, with the printer's own texts in place of
		// "Print Paused".
		applyStatus(PrintPaused, true);
		// Must follow applyStatus, which writes the paused title into the same label.
		_status->setText(error.errorSubtitle);
		// Matches only when bit 0x20 is set and 0x40 is clear; 0x60 goes to the printing branch,
		// as does a reply of all zeros.
		_note->setText(error.solution);
	} else if (pause == 0x20) {
		_icon->setPrintState(PrintPaused);
	} else {
		_icon->setPrintState(PrintPrinting);
		applyStatus(PrintPrinting, false);
	}
}

QPointer<Progress> showProgress(
		Progress::Action pause,
		Progress::Action resume,
		Progress::Action cancel) {
	const auto box = new Progress(
		std::move(pause),
		std::move(resume),
		std::move(cancel));
	// Taken before ownership passes to show, so it turns null if the box is destroyed there.
	// Deleting a null pointer does nothing, so the failure branch works either way and the caller
	// gets a null handle.
	const auto result = QPointer<Progress>(box);
	if (show(object_ptr<Content>(box), LayerOption::KeepShown) != 0) {
		delete result.data();
	}
	return result;
}

} // namespace Dialog
