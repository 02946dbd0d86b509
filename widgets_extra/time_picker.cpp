/*
 * Keeps a time and a format index, shows them on the wheels and in the format list, and writes
 * them as text into a drop-down field. After construction setCurrentTime() alone changes _time and
 * _index; moving the wheels or the list changes neither until confirm() reads both back. The
 * field's signals are blocked when the picker refreshes itself and let through on confirmation.
 */
#include "widgets_extra/time_picker.h"

#include "ui/widgets/push_button.h"
#include "widgets_extra/date_picker.h"
#include "widgets_extra/drop_down_controller.h"
#include "widgets_extra/extra_texts.h"
#include "widgets_extra/time_widget.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace Ui {

TimePicker::TimePicker(DropDownController *field, const style::TimePicker &st)
: DropDownWidget(field, st::defaultDropDownController)
, _st(st)
, _wheels(new TimeWidget(this))
, _field(field)
, _time(QTime::currentTime()) {
	setAttribute(Qt::WA_TranslucentBackground);
	_frame = details::BuildPickerFrame(
		this,
		details::LookOf(st, st::timePicker),
		{
			.picker = _wheels,
			.pickerSize = QSize(st::timeSelector.width, st::timeSelector.height),
			.rightColumnLeft = style::ConvertScale(18),
			.bottomLeft = 0,
			.bottomRight = style::ConvertScale(15),
			.linkText = ExtraTexts().text(ExtraText::Now),
			.rows = { "h24:mm:ss", "h24:mm", "mm:ss" },
		});
	setCurrentTime(_time, _index, false);
	updateUI();

	// Moves the wheels only; the time is applied by confirm().
	connect(_frame.link, &QPushButton::clicked, this, [this] {
		_wheels->setTime(QTime::currentTime());
	});
	_frame.ok->assignClickCallback([this] { confirm(); });
}

// For 09:05:07, index 0 gives "09:05:07", 1 gives "09:05" and 2 gives "05:07".
QString TimePicker::TimeString(const QTime &time, int index) {
	switch (index) {
	case 1: return time.toString("hh:mm");
	case 2: return time.toString("mm:ss");
	case kNoTime: return QString();
	}
	return time.toString("hh:mm:ss");
}

QString TimePicker::currentTimeString(const QTime &time, int index) const {
	return TimeString(time, index);
}

void TimePicker::setCurrentTime(const QTime &time, int index, bool emitText) {
	_time = time;
	_index = index;
	_wheels->setTime(time);
	// An index outside the list, such as kNoTime, leaves the selected row as it was.
	if (index >= 0 && index < _frame.list->count()) {
		_frame.list->setCurrentRow(index);
	}
	const auto text = currentTimeString(time, index);
	if (!text.isEmpty() && _field) {
		// The former state is restored rather than false, so a block set by the caller outlives
		// this call.
		const auto was = _field->signalsBlocked();
		if (!emitText) {
			_field->blockSignals(true);
		}
		_field->setCurrentText(text);
		_field->blockSignals(was);
	}
}

// Touches the field's text alone: _time and _index stay, and showEvent() writes them back at the
// next opening.
void TimePicker::setCurrentTimeText(const QTime &time, int index) {
	const auto text = currentTimeString(time, index);
	if (!text.isEmpty() && _field) {
		const auto was = _field->blockSignals(true);
		_field->setCurrentText(text);
		_field->blockSignals(was);
	}
}

void TimePicker::setRealTimeNow(bool realTime) {
	if (_realTime != realTime) {
		_realTime = realTime;
		updateUI();
	}
}

// The row now selected, or -1 for none; it can differ from timeFormat() until confirm().
int TimePicker::getTimeFormat() const {
	return _frame.list->currentRow();
}

int TimePicker::showWidth() const {
	return _st.width;
}

int TimePicker::showHeight() const {
	return _st.height;
}

DropDownWidget::RelativePosition TimePicker::relativePosition() {
	return PlaceInRightBar(this);
}

void TimePicker::confirm() {
	const auto index = _frame.list->currentRow();
	// In real time the wheels are ignored and the clock is read at this moment.
	const auto time = _realTime ? QTime::currentTime() : _wheels->selectTime();
	setCurrentTime(time, index, true);
	Q_EMIT timeConfirmed(_time, _index);
	close();
}

void TimePicker::updateUI() {
	details::UpdatePickerFrame(_frame, _realTime);
}

void TimePicker::showEvent(QShowEvent *e) {
	// Puts the wheels back to the last applied time, dropping moves that were not confirmed.
	setCurrentTime(_time, _index, false);
	updateUI();
	DropDownWidget::showEvent(e);
}

} // namespace Ui
