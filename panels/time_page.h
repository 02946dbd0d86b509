#pragma once

#include "panels/scrolled_page.h"

#include <QtCore/QDateTime>
#include <QtGui/QFont>

#include <memory>

namespace Graphics::Item {
class Time;
} // namespace Graphics::Item

namespace Ui {
class DatePicker;
class DropDownController;
class IconButton;
class Label;
class SwitchButton;
class TimePicker;
} // namespace Ui

namespace RightBar {

class TextProperty;
class TextStyleEditor;
class TimeRealTimeTips;

// The element date code of a date picker row and back; -1 (no row) for a
// hidden date.
[[nodiscard]] int DateCodeOfRow(int row, bool chinese);
[[nodiscard]] int DateRowOfCode(int code, bool chinese);
// The element the page shows: the leftmost, then the topmost, then the
// first in the list.
[[nodiscard]] Graphics::Item::Time *ReferenceElement(
	const QList<Graphics::Item::Time*> &elements);

// The page of date and time elements: real time, the date and time fields
// with their pickers, the text block.
class Time : public ScrolledPage {
public:
	explicit Time(QWidget *parent);
	~Time();

	[[nodiscard]] int type() const override;

	class Inner;
	[[nodiscard]] Inner *inner() const;

protected:
	void showEvent(QShowEvent *e) override;

};

class Time::Inner : public ElementPageInner<Graphics::Item::Time> {
public:
	Inner(QWidget *parent, Time *page);
	~Inner();

	void bind(QList<Graphics::Item::Time*> elements) override;
	void onSelectChanged(bool selected) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;
	void initFontProperty();
	void syncRealTimeUi(bool on);
	void refreshDateFormatCheckLock();
	void updateDateTimeUI(const QDateTime &value, int dateRow, int timeRow);
	void updateDateTime(const QDateTime &value, int dateCode, int timeCode);

	[[nodiscard]] Ui::SwitchButton *realTimeSwitch() const;
	[[nodiscard]] Ui::DropDownController *dateField() const;
	[[nodiscard]] Ui::DropDownController *timeField() const;
	[[nodiscard]] Ui::DatePicker *datePicker() const;
	[[nodiscard]] Ui::TimePicker *timePicker() const;
	[[nodiscard]] TimeRealTimeTips *tips() const;
	[[nodiscard]] TextProperty *property() const;
	[[nodiscard]] TextStyleEditor *editor() const;

protected:
	int resizeGetHeight(int newWidth) override;

private:
	[[nodiscard]] bool chinese() const;
	[[nodiscard]] PropertyChange *change() const;
	[[nodiscard]] int dateRow() const;
	[[nodiscard]] int timeRow() const;
	void realTimeToggled(bool on);
	void dateChecked(bool checked);
	void timeChecked(bool checked);
	void dateConfirmed(const QDate &date, int row);
	void timeConfirmed(const QTime &time, int row);

	BoundItems<Graphics::Item::Time> _elements;
	object_ptr<Ui::Label> _title;
	object_ptr<Ui::IconButton> _info;
	object_ptr<Ui::SwitchButton> _realTime;
	QPointer<TimeRealTimeTips> _tips;
	object_ptr<QWidget> _separator;
	object_ptr<Ui::DropDownController> _dateField;
	Ui::DatePicker *_datePicker = nullptr;
	object_ptr<Ui::DropDownController> _timeField;
	Ui::TimePicker *_timePicker = nullptr;
	object_ptr<TextProperty> _property;
	std::unique_ptr<TextStyleEditor> _editor;
	int _dateFormatRow = 0;
	int _timeFormatRow = 0;
	Time *_page = nullptr;
	rpl::lifetime _bindLifetime;
	QFont _fieldFont;

};

} // namespace RightBar
