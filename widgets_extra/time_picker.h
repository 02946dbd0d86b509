#pragma once

#include "styles/style_widgets.h"
#include "widgets_extra/drop_down_widget.h"
#include "widgets_extra/picker_frame.h"

#include <QtCore/QTime>

namespace Ui {

class DropDownController;
class TimeWidget;

// The time popup of a time element's time field: the time formats at the
// left, the time wheels (or, in real time, an explanation) at the right,
// "Now" and "OK" below. Placed in the main widget below its field.
class TimePicker : public DropDownWidget {
	Q_OBJECT

public:
	TimePicker(DropDownController *field, const style::TimePicker &st);

	// The index of a time element without a time.
	static constexpr auto kNoTime = 3;

	// Empty for the no-time index; an unknown index formats as 0.
	[[nodiscard]] static QString TimeString(const QTime &time, int index);

	[[nodiscard]] QString currentTimeString(const QTime &time, int index) const;
	void setCurrentTime(const QTime &time, int index, bool emitText);
	void setCurrentTimeText(const QTime &time, int index);
	void setRealTimeNow(bool realTime);
	[[nodiscard]] bool isRealTimeNow() const {
		return _realTime;
	}
	[[nodiscard]] int getTimeFormat() const;
	[[nodiscard]] QTime time() const {
		return _time;
	}
	[[nodiscard]] int timeFormat() const {
		return _index;
	}
	[[nodiscard]] TimeWidget *wheels() const {
		return _wheels;
	}
	[[nodiscard]] const details::PickerFrame &frame() const {
		return _frame;
	}

	[[nodiscard]] int showWidth() const override;
	[[nodiscard]] int showHeight() const override;
	[[nodiscard]] RelativePosition relativePosition() override;

	void confirm();

Q_SIGNALS:
	void timeConfirmed(QTime time, int timeFormat);

protected:
	void showEvent(QShowEvent *e) override;

private:
	void updateUI();

	const style::TimePicker &_st;
	TimeWidget *_wheels = nullptr;
	details::PickerFrame _frame;
	DropDownController *_field = nullptr;
	QTime _time;
	int _index = 0;
	bool _realTime = false;

};

} // namespace Ui
