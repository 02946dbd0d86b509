/*
 * Runs undo and redo for the formats and the shown moment of time elements. DateFormat and
 * TimeFormat hand a setter to the shared setValues, while DateTime walks its elements itself
 * because it restores three values at once. Each command changes the elements first and then calls
 * the Base step.
 */
#include "Graphics/Item/Command/command_time.h"

#include "Graphics/Item/item_language.h"
#include "Graphics/Item/item_time.h"

namespace Graphics::Item::Command {
namespace {

using TimeElement = Graphics::Item::Time;

constexpr auto kNoDate = int(Graphics::Item::DateFormat::Empty);
constexpr auto kChineseOffset = 10000;

void SetDateFormat(TimeElement *element, int code) {
	element->setDateFormat(Graphics::Item::DateFormat(code));
}

void SetTimeFormat(TimeElement *element, int code) {
	element->setTimeFormat(Graphics::Item::TimeFormat(code));
}

// A date-time of 0 ms since the epoch (or none at all) follows the clock.
void SetDateTime(TimeElement *element, const QDateTime &value) {
	// An invalid value is tested first and takes the real-time branch, the same as 0 ms.
	if (value.isValid() && value.toMSecsSinceEpoch() != 0) {
		element->setIsRealTime(false);
		element->setDateTime(value);
	} else {
		element->setIsRealTime(true);
		element->setDateTime(QDateTime::fromMSecsSinceEpoch(TimeElement::Now()));
	}
}

} // namespace

void DateFormat::undo() {
	// False picks the old values, true in redo the new ones.
	setValues<TimeElement>(false, SetDateFormat);
	Base::undo();
}

void DateFormat::redo() {
	setValues<TimeElement>(true, SetDateFormat);
	Base::redo();
}

void TimeFormat::undo() {
	setValues<TimeElement>(false, SetTimeFormat);
	Base::undo();
}

void TimeFormat::redo() {
	setValues<TimeElement>(true, SetTimeFormat);
	Base::redo();
}

DateTime::DateTime(
	const DateTimeState &state,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: ListCommand(state.items, text, scene, std::move(callback), parent)
, _oldDateTimes(state.oldDateTimes)
, _oldDateFormats(state.oldDateFormats)
, _oldTimeFormats(state.oldTimeFormats)
, _newDateTime(state.newDateTime)
, _newDateFormat(state.newDateFormat)
, _newTimeFormat(state.newTimeFormat)
, _chinese(Graphics::Item::InterfaceIsChinese()) {
}

DateTime::DateTime(
	const DateTimeState &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: DateTime(state, Text(Id::DateTime), scene, std::move(callback), parent) {
}

// Example: page code 3 becomes 10003 for the Chinese interface and stays 3 for others. The code
// for no date is the same in both, so it gets no offset.
int DateTime::ElementDateFormat(int pageCode, bool chinese) {
	return (chinese && pageCode != kNoDate) ? (pageCode + kChineseOffset) : pageCode;
}

void DateTime::undo() {
	forEach<TimeElement>([&](TimeElement *element, int i) {
		// A record without its old values keeps what the element has.
		if (i < _oldDateTimes.size()) {
			// Old values are matched to elements by index, so the lists must keep the order of the
			// items.
			SetDateTime(element, _oldDateTimes[i]);
		}
		if (i < _oldDateFormats.size()) {
			SetDateFormat(element, ElementDateFormat(_oldDateFormats[i], _chinese));
		}
		if (i < _oldTimeFormats.size()) {
			SetTimeFormat(element, _oldTimeFormats[i]);
		}
	});
	Base::undo();
}

void DateTime::redo() {
	forEach<TimeElement>([&](TimeElement *element, int) {
		SetDateTime(element, _newDateTime);
		// The new format is already an element code; sending it through ElementDateFormat as undo
		// does would add the offset a second time.
		SetDateFormat(element, _newDateFormat);
		SetTimeFormat(element, _newTimeFormat);
	});
	Base::redo();
}

int DateTime::id() const {
	return Id::DateTime;
}

} // namespace Graphics::Item::Command
