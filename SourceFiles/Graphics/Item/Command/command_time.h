#pragma once

#include "Graphics/Item/Command/command_records.h"

#include <QtCore/QDateTime>

namespace Graphics::Item::Command {

// The date format of time elements (id 46). Codes are element codes.
class DateFormat final : public FormatCommand<Id::DateFormat> {
public:
	using DateFormatState = FormatState;
	using FormatCommand::FormatCommand;

	void undo() override;
	void redo() override;

};

// The time format of time elements (id 47).
class TimeFormat final : public FormatCommand<Id::TimeFormat> {
public:
	using TimeFormatState = FormatState;
	using FormatCommand::FormatCommand;

	void undo() override;
	void redo() override;

};

// The shown date and time, the real-time switch and both formats of time
// elements (id 48).
class DateTime final : public ListCommand {
public:
	// A date-time of 0 ms since the epoch stands for real time. The old
	// date formats are page codes (for the Chinese interface 10000 less
	// than the element's, 10005 kept); the new one is an element code. An
	// old time format of 3: no time shown.
	struct DateTimeState {
		QList<QGraphicsItem*> items;
		QList<QDateTime> oldDateTimes;
		QList<int> oldDateFormats;
		QList<int> oldTimeFormats;
		QDateTime newDateTime;
		int newDateFormat = 0;
		int newTimeFormat = 0;
	};

	DateTime(
		const DateTimeState &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	DateTime(
		const DateTimeState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;

	// The element code of an old page code under the interface language.
	[[nodiscard]] static int ElementDateFormat(int pageCode, bool chinese);

private:
	QList<QDateTime> _oldDateTimes;
	QList<int> _oldDateFormats;
	QList<int> _oldTimeFormats;
	QDateTime _newDateTime;
	int _newDateFormat = 0;
	int _newTimeFormat = 0;
	// The page took its codes under the language of this moment.
	bool _chinese = false;

};

} // namespace Graphics::Item::Command
