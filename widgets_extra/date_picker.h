#pragma once

#include "styles/style_widgets.h"
#include "widgets_extra/drop_down_widget.h"
#include "widgets_extra/picker_frame.h"

#include <QtCore/QDate>

namespace Ui {

class CalendarWidget;
class DropDownController;

// The date popup of a time element's date field: the date formats at the
// left, the month calendar (or, in real time, an explanation) at the
// right, "Today" and "OK" below. Placed in the main widget below its field.
class DatePicker : public DropDownWidget {
	Q_OBJECT

public:
	DatePicker(DropDownController *field, const style::DatePicker &st);

	// The index of a time element without a date.
	static constexpr auto kNoDate = 10;
	static constexpr auto kNoDateChinese = 10005;

	// Empty for the no-date index; an unknown index formats as 0.
	[[nodiscard]] static QString DateString(
		const QDate &date,
		int index,
		bool chinese);
	[[nodiscard]] static QStringList FormatRows(
		const QDate &date,
		bool chinese);

	[[nodiscard]] QString currentDateString(const QDate &date, int index) const;
	void setCurrentDate(const QDate &date, int index, bool emitText);
	void setCurrentDateText(const QDate &date, int index);
	void setRealTimeNow(bool realTime);
	[[nodiscard]] bool isRealTimeNow() const {
		return _realTime;
	}
	[[nodiscard]] int getDateFormat() const;
	[[nodiscard]] QDate date() const {
		return _date;
	}
	[[nodiscard]] int dateFormat() const {
		return _index;
	}
	[[nodiscard]] CalendarWidget *calendar() const {
		return _calendar;
	}
	[[nodiscard]] const details::PickerFrame &frame() const {
		return _frame;
	}

	[[nodiscard]] int showWidth() const override;
	[[nodiscard]] int showHeight() const override;
	[[nodiscard]] RelativePosition relativePosition() override;

	void confirm();

Q_SIGNALS:
	void dateConfirmed(QDate date, int dateFormat);

protected:
	void showEvent(QShowEvent *e) override;

private:
	void updateUI();

	const style::DatePicker &_st;
	CalendarWidget *_calendar = nullptr;
	details::PickerFrame _frame;
	DropDownController *_field = nullptr;
	QDate _date;
	int _index = 0;
	bool _realTime = false;

};

// Where a date or time popup sits in the main widget: right-aligned just
// below its field in the right panel.
[[nodiscard]] DropDownWidget::RelativePosition PlaceInRightBar(
	DropDownWidget *popup);

} // namespace Ui
