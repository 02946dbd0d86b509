/*
 * Shows the date and time settings of the bound time elements and turns edits into converter
 * calls. Binding fills the controls with signals blocked and subscribes to element changes, so
 * outside edits flow back into the same controls. User edits run the other way: a tick, a
 * confirmed picker value or the real-time switch gathers the unlocked elements with their old
 * values and hands both to the page's converter. Date formats travel as codes that depend on the
 * language, while the pickers work in rows, so the two conversion functions sit between them. Text
 * styling is delegated to a shared editor bound to the same elements.
 */
#include "panels/time_page.h"

#include "Graphics/Item/item_time.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panels/panel_services.h"
#include "panels/panel_tips.h"
#include "panels/property_change.h"
#include "panels/text_property.h"
#include "panels/text_style_editor.h"
#include "styles/style_RightBar.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/switch_button.h"
#include "widgets_extra/date_picker.h"
#include "widgets_extra/drop_down_controller.h"
#include "widgets_extra/time_picker.h"

namespace RightBar {
namespace {

using Element = Graphics::Item::Time;

// Offset of the Chinese date formats: their row r has the code 10000 + r, other languages use the
// bare row.
constexpr auto kChineseBase = 10000;
// Lies inside the Chinese range, where it would read as row 5, so it has to be tested before a
// code is turned into a row.
constexpr auto kNoDate = 10005;
// Time codes equal the picker rows, so row 3 is taken by "no time" and cannot name a format.
constexpr auto kNoTime = 3;

// Folds the separate "is empty" flag and the format into one number, so that a missing date can be
// passed and compared like any other code.
[[nodiscard]] int DateCode(const Element *element) {
	return element->dateFormatIsEmpty()
		? kNoDate
		: int(element->dateFormat());
}

[[nodiscard]] int TimeCode(const Element *element) {
	return element->timeFormatIsEmpty()
		? kNoTime
		: int(element->timeFormat());
}

// The epoch marks "real time" among the values given to the converter, both as an old value and as
// a new one.
[[nodiscard]] QDateTime RealTimeValue() {
	return QDateTime::fromMSecsSinceEpoch(0);
}

} // namespace

// Row 2 becomes 10002 in Chinese and stays 2 otherwise. The row is not range-checked.
int DateCodeOfRow(int row, bool chinese) {
	return chinese ? (row + kChineseBase) : row;
}

// Returns -1 for no date. A code of the other language falls back to row 0: 10002 read as
// non-Chinese gives 0, and so does 2 read as Chinese, while 10002 read as Chinese gives 2.
int DateRowOfCode(int code, bool chinese) {
	if (code == kNoDate) {
		return -1;
	} else if (chinese) {
		return (code >= kChineseBase) ? (code - kChineseBase) : 0;
	}
	return (code >= 0 && code < kChineseBase) ? code : 0;
}

// Picks the leftmost element by scene position, the upper one when x is equal. Of (10, 40), (10,
// 20) and (30, 0) it returns the second. Nulls are skipped, elements at the same point keep the
// earlier one, and a list without elements gives null.
Element *ReferenceElement(const QList<Element*> &elements) {
	auto result = static_cast<Element*>(nullptr);
	for (const auto element : elements) {
		if (!element) {
			continue;
		} else if (!result) {
			result = element;
			continue;
		}
		const auto a = element->scenePos();
		const auto b = result->scenePos();
		if (a.x() < b.x() || (a.x() == b.x() && a.y() < b.y())) {
			result = element;
		}
	}
	return result;
}

Time::Time(QWidget *parent)
: ScrolledPage(parent) {
	setInner(object_ptr<Inner>(new Inner(this, this)));
}

Time::~Time() = default;

int Time::type() const {
	return TimePage;
}

// The cast holds because the constructor installs an Inner as the page's content.
Time::Inner *Time::inner() const {
	return static_cast<Inner*>(pageInner());
}

// The font chooser is attached on show instead of during construction. Repeated shows are
// harmless, since the editor keeps a chooser that is already there.
void Time::showEvent(QShowEvent *e) {
	ScrolledPage::showEvent(e);
	if (const auto inner = this->inner()) {
		inner->initFontProperty();
	}
}

Time::Inner::Inner(QWidget *parent, Time *page)
: ElementPageInner(parent)
, _title(new Ui::Label(
	this,
	Lang::details::Current(lng_msg_1_9_0_35),
	st::timeStyle.currentTimeLabel))
, _info(new Ui::IconButton(this, st::timeStyle.tipsButton))
, _realTime(new Ui::SwitchButton(this, st::timeStyle.currentTimeSwitch))
, _separator(new QWidget(this))
, _dateField(new Ui::DropDownController(
	this,
	true,
	true,
	st::defaultDropDownController))
, _timeField(new Ui::DropDownController(
	this,
	true,
	true,
	st::defaultDropDownController))
, _property(new TextProperty(this, false, 1000))
, _page(page) {
	_separator->setFixedSize(style::ConvertScale(218), 1);
	Ui::SetStyleSheet(_separator, "QWidget{background: #F7F7F9; border: none;}");
	// Each picker is created as a child of its field and then set as that field's drop-down.
	_datePicker = new Ui::DatePicker(_dateField.data(), st::datePicker);
	_dateField->setDropDownWidget(_datePicker);
	_timePicker = new Ui::TimePicker(_timeField.data(), st::timePicker);
	_timeField->setDropDownWidget(_timePicker);
	_tips = new TimeRealTimeTips(this);
	_tips->hide();
	_info->setToolTip(_tips.data(), false);
	// Brings the tips and both pickers in line with the switch's initial state, before any element
	// is bound.
	syncRealTimeUi(_realTime->checked());
	_editor = std::make_unique<TextStyleEditor>(
		_property.data(),
		page,
		TextStyleEditor::Options{
			.element = QString::fromUtf8("时间"),
			.familyFromIndex = true,
			.direction = true,
			.highlight = true,
			.autoSize = false,
		});
	_fieldFont = _dateField->font();
	// Qt requires a pixel size above zero, so a small scale is clamped to 1.
	_fieldFont.setPixelSize(std::max(style::ConvertScale(14), 1));
	auto palette = _dateField->palette();
	// The same colour goes into all three groups, so the text does not change colour when the
	// field is disabled or the window loses focus.
	for (const auto group : {
			QPalette::Active,
			QPalette::Inactive,
			QPalette::Disabled }) {
		palette.setColor(group, QPalette::WindowText, QColor(0x1F, 0x21, 0x24));
	}
	for (const auto field : { _dateField.data(), _timeField.data() }) {
		field->setFont(_fieldFont);
		field->setPalette(palette);
	}

	QObject::connect(
		_dateField.data(),
		&Ui::DropDownController::checkedChanged,
		this,
		[=, this](bool checked) { dateChecked(checked); });
	QObject::connect(
		_timeField.data(),
		&Ui::DropDownController::checkedChanged,
		this,
		[=, this](bool checked) { timeChecked(checked); });
	QObject::connect(
		_datePicker,
		&Ui::DatePicker::dateConfirmed,
		this,
		[=, this](QDate date, int row) { dateConfirmed(date, row); });
	QObject::connect(
		_timePicker,
		&Ui::TimePicker::timeConfirmed,
		this,
		[=, this](QTime time, int row) { timeConfirmed(time, row); });
	_realTime->statusChanged(
	) | rpl::start_with_next([=, this](bool on) {
		realTimeToggled(on);
	}, lifetime());
}

// TextStyleEditor is a complete type here, which the unique_ptr needs to delete it.
Time::Inner::~Inner() = default;

Ui::SwitchButton *Time::Inner::realTimeSwitch() const {
	return _realTime.data();
}

Ui::DropDownController *Time::Inner::dateField() const {
	return _dateField.data();
}

Ui::DropDownController *Time::Inner::timeField() const {
	return _timeField.data();
}

Ui::DatePicker *Time::Inner::datePicker() const {
	return _datePicker;
}

Ui::TimePicker *Time::Inner::timePicker() const {
	return _timePicker;
}

TimeRealTimeTips *Time::Inner::tips() const {
	return _tips.data();
}

TextProperty *Time::Inner::property() const {
	return _property.data();
}

TextStyleEditor *Time::Inner::editor() const {
	return _editor.get();
}

bool Time::Inner::chinese() const {
	return Services().isChinese();
}

// Null without a page; the edit handlers check for that before they send anything.
PropertyChange *Time::Inner::change() const {
	return _page ? _page->propertyChange() : nullptr;
}

// A negative row from the picker, meaning no format, becomes 0 so that a valid code can be built
// from it.
int Time::Inner::dateRow() const {
	return std::max(_datePicker->getDateFormat(), 0);
}

int Time::Inner::timeRow() const {
	return std::max(_timePicker->getTimeFormat(), 0);
}

void Time::Inner::initFontProperty() {
	_editor->initFontProperty();
}

void Time::Inner::syncRealTimeUi(bool on) {
	if (_tips) {
		_tips->setRealTimeEnabled(on);
	}
	_timePicker->setRealTimeNow(on);
	_datePicker->setRealTimeNow(on);
}

// Rebinds the page. The first element supplies the real-time state and the change notifications;
// the leftmost one supplies the picker values, text style and lock state. An empty list still
// drops the old subscriptions and clears the editor's items, but leaves the controls as they were.
void Time::Inner::bind(QList<Element*> elements) {
	// Must come first, or changes of the previously bound elements would keep refreshing this
	// page.
	_bindLifetime.destroy();
	_elements = BoundItems<Element>(elements);
	auto texts = QList<Graphics::Item::Text*>();
	for (const auto element : _elements.all()) {
		texts.push_back(element);
	}
	_editor->setItems(texts);
	const auto first = _elements.first();
	if (!first) {
		return;
	}
	// Held until the function returns: filling the fields would otherwise run dateChecked and
	// timeChecked and be sent on as user edits.
	const auto blockers = std::array{
		QSignalBlocker(_dateField.data()),
		QSignalBlocker(_timeField.data()),
	};
	{
		const auto blocker = QSignalBlocker(_realTime.data());
		_realTime->setChecked(first->isRealTime());
	}
	syncRealTimeUi(_realTime->checked());
	first->changes(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		onSelectChanged(true);
	}, _bindLifetime);

	const auto reference = ReferenceElement(_elements.all());
	const auto showsDate = !reference->dateFormatIsEmpty();
	const auto showsTime = !reference->timeFormatIsEmpty();
	// The enabling is crosswise: the date tick can be changed while a time is shown and the
	// reverse, so the last visible part cannot be unticked.
	_dateField->setEnabledChecked(showsTime);
	_timeField->setEnabledChecked(showsDate);
	_datePicker->setCurrentDate(
		reference->date(),
		showsDate ? DateRowOfCode(DateCode(reference), chinese()) : 0,
		false);
	_dateField->setChecked(showsDate);
	_timePicker->setCurrentTime(
		reference->time(),
		showsTime ? TimeCode(reference) : 0,
		false);
	_timeField->setChecked(showsTime);
	refreshDateFormatCheckLock();

	_editor->showStyle(reference);
	{
		// The highlight switch is on when all elements agree and are highlighted; a mixed
		// selection shows it off.
		auto mixed = false;
		for (const auto element : _elements.all()) {
			mixed = mixed
				|| (element->isHighlightText() != first->isHighlightText());
		}
		const auto button = _property->textHighlightBtn();
		const auto blocker = QSignalBlocker(button);
		button->setChecked(!mixed && reference->isHighlightText());
	}
	reference->alignmentChanges(
	) | rpl::start_with_next([=, this](Qt::Alignment alignment) {
		_editor->showAlignment(alignment);
	}, _bindLifetime);
	reference->textDirectionChange(
	) | rpl::start_with_next([=, this](Graphics::Item::TextDirection d) {
		_editor->showDirection(int(d));
	}, _bindLifetime);
	// The lock of the reference element disables the whole page. Other locked elements do not,
	// they are left out when an edit collects the unlocked ones.
	setEnabled(!reference->isLocked());
	reference->lockedChanges(
	) | rpl::start_with_next([=, this](bool locked) {
		setEnabled(!locked);
	}, _bindLifetime);
	// Remembered as the rows to fall back on while an element has no date or no time format.
	_dateFormatRow = _datePicker->getDateFormat();
	_timeFormatRow = _timePicker->getTimeFormat();
}

// In real time the date is forced on and its tick locked, while the time tick stays free.
// Otherwise both ticks follow the first element: with a time and no date, the date is unticked but
// can be ticked, and the time is ticked and cannot be removed.
void Time::Inner::refreshDateFormatCheckLock() {
	const auto first = _elements.first();
	if (!first) {
		return;
	}
	const auto date = QSignalBlocker(_dateField.data());
	const auto time = QSignalBlocker(_timeField.data());
	if (_realTime->checked()) {
		if (!_dateField->isChecked()) {
			_dateField->setChecked(true);
		}
		_dateField->setEnabledChecked(false);
		_timeField->setEnabledChecked(true);
		return;
	}
	const auto showsDate = !first->dateFormatIsEmpty();
	const auto showsTime = !first->timeFormatIsEmpty();
	_dateField->setChecked(showsDate);
	_timeField->setChecked(showsTime);
	_dateField->setEnabledChecked(showsTime);
	_timeField->setEnabledChecked(showsDate);
}

// While either drop-down is open, both pickers take the text-only path, so a refresh arriving then
// does not go through the setters that replace the current date and time.
void Time::Inner::updateDateTimeUI(
		const QDateTime &value,
		int dateRow,
		int timeRow) {
	if (_dateField->isPopupOpen() || _timeField->isPopupOpen()) {
		_datePicker->setCurrentDateText(value.date(), dateRow);
		_timePicker->setCurrentTimeText(value.time(), timeRow);
		return;
	}
	_datePicker->setCurrentDate(value.date(), dateRow, false);
	_timePicker->setCurrentTime(value.time(), timeRow, false);
}

// Runs on every change of the first element. A part whose format is empty keeps its last row, so
// ticking it again can restore the format used before.
void Time::Inner::onSelectChanged(bool selected) {
	Q_UNUSED(selected);
	const auto first = _elements.first();
	if (!first) {
		return;
	}
	_dateFormatRow = first->dateFormatIsEmpty()
		? _dateFormatRow
		: DateRowOfCode(DateCode(first), chinese());
	_timeFormatRow = first->timeFormatIsEmpty()
		? _timeFormatRow
		: TimeCode(first);
	{
		const auto blocker = QSignalBlocker(_datePicker);
		updateDateTimeUI(
			first->dateTime(),
			first->dateFormatIsEmpty() ? dateRow() : _dateFormatRow,
			first->timeFormatIsEmpty() ? timeRow() : _timeFormatRow);
	}
	{
		const auto blocker = QSignalBlocker(_realTime.data());
		_realTime->setChecked(first->isRealTime());
	}
	syncRealTimeUi(_realTime->checked());
	refreshDateFormatCheckLock();
}

// Sends value and formats to all unlocked elements as one converter call. The three lists of old
// values are filled in the same loop, so index i refers to the same element in each.
void Time::Inner::updateDateTime(
		const QDateTime &value,
		int dateCode,
		int timeCode) {
	const auto converter = change();
	const auto unlocked = _elements.unlocked();
	if (!converter || unlocked.isEmpty()) {
		return;
	}
	auto olds = QList<QDateTime>();
	auto oldDates = QList<int>();
	auto oldTimes = QList<int>();
	for (const auto element : unlocked) {
		// A real-time element is recorded by the marker, not by its present clock reading, so the
		// old value still says that it followed the clock.
		olds.push_back(element->isRealTime()
			? RealTimeValue()
			: element->dateTime());
		oldDates.push_back(element->dateFormatIsEmpty()
			? kNoDate
			: DateRowOfCode(DateCode(element), chinese()));
		oldTimes.push_back(TimeCode(element));
	}
	converter->onDateTimeChanged(
		ToItems(unlocked),
		olds,
		oldDates,
		oldTimes,
		value,
		dateCode,
		timeCode);
}

// Handles the switch. The controls are updated first, even when no command follows.
void Time::Inner::realTimeToggled(bool on) {
	syncRealTimeUi(on);
	const auto first = _elements.first();
	if (!first) {
		return;
	}
	if (on && !_dateField->isChecked()) {
		const auto blocker = QSignalBlocker(_dateField.data());
		_dateField->setChecked(true);
	}
	refreshDateFormatCheckLock();
	// Nothing is sent if the element is already in the requested state, as when the switch merely
	// catches up with it.
	if (!change() || on == first->isRealTime()) {
		return;
	}
	auto dateCode = DateCode(first);
	const auto timeCode = TimeCode(first);
	auto value = QDateTime();
	if (on) {
		// Real time needs a date, so an element without one gets the picker's row: row 1 in
		// Chinese gives 10001. The time code is kept, even if it means no time.
		if (first->dateFormatIsEmpty()) {
			dateCode = DateCodeOfRow(dateRow(), chinese());
		}
		value = RealTimeValue();
	} else {
		// Turning real time off freezes the elements at the present moment, in their current
		// formats.
		value = QDateTime::currentDateTime();
	}
	updateDateTime(value, dateCode, timeCode);
}

// A date cannot be removed in real time, so the tick is put back with signals blocked, which
// avoids re-entering this handler.
void Time::Inner::dateChecked(bool checked) {
	if (!checked && _realTime->checked()) {
		const auto blocker = QSignalBlocker(_dateField.data());
		_dateField->setChecked(true);
		return;
	}
	const auto converter = change();
	if (!converter) {
		return;
	}
	auto elements = QList<Element*>();
	for (const auto element : _elements.unlocked()) {
		// Elements without a time are skipped, as removing their date would leave them with
		// nothing to show.
		if (!element->timeFormatIsEmpty()) {
			elements.push_back(element);
		}
	}
	converter->onDateFormatChanged(
		ToItems(elements),
		ValuesOf<int>(elements, [](Element *e) { return DateCode(e); }),
		checked ? DateCodeOfRow(dateRow(), chinese()) : kNoDate);
}

// Mirrors dateChecked: elements without a date are skipped. No real-time check is needed, because
// the date stays visible there.
void Time::Inner::timeChecked(bool checked) {
	const auto converter = change();
	if (!converter) {
		return;
	}
	auto elements = QList<Element*>();
	for (const auto element : _elements.unlocked()) {
		if (!element->dateFormatIsEmpty()) {
			elements.push_back(element);
		}
	}
	converter->onTimeFormatChanged(
		ToItems(elements),
		ValuesOf<int>(elements, [](Element *e) { return TimeCode(e); }),
		checked ? timeRow() : kNoTime);
}

// In real time the value follows the clock, so just the format is applied and the picked date is
// ignored. Otherwise the date is joined with the time picker's time. The popup closes even if
// nothing could be sent.
void Time::Inner::dateConfirmed(const QDate &date, int row) {
	const auto converter = change();
	if (converter && !_elements.empty()) {
		if (_realTime->checked()) {
			const auto unlocked = _elements.unlocked();
			converter->onDateFormatChanged(
				ToItems(unlocked),
				ValuesOf<int>(unlocked, [](Element *e) { return DateCode(e); }),
				DateCodeOfRow(row, chinese()));
		} else {
			const auto time = _timePicker->isRealTimeNow()
				? QTime::currentTime()
				: _timePicker->time();
			updateDateTime(
				QDateTime(date, time),
				DateCodeOfRow(row, chinese()),
				_timeField->isChecked() ? timeRow() : kNoTime);
		}
	}
	_dateField->hidePopup();
}

// The counterpart of dateConfirmed. The row is passed on unconverted, since time rows and codes
// are the same numbers.
void Time::Inner::timeConfirmed(const QTime &time, int row) {
	const auto converter = change();
	if (converter && !_elements.empty()) {
		if (_realTime->checked()) {
			const auto unlocked = _elements.unlocked();
			converter->onTimeFormatChanged(
				ToItems(unlocked),
				ValuesOf<int>(unlocked, [](Element *e) { return TimeCode(e); }),
				row);
		} else {
			const auto date = _datePicker->isRealTimeNow()
				? QDate::currentDate()
				: _datePicker->date();
			updateDateTime(
				QDateTime(date, time),
				_dateField->isChecked()
					? DateCodeOfRow(dateRow(), chinese())
					: kNoDate,
				row);
		}
	}
	_timeField->hidePopup();
}

void Time::Inner::onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) {
	namespace Id = Graphics::Item::Command::Id;
	Q_UNUSED(action);
	const auto first = _elements.first();
	if (!first) {
		return;
	}
	const auto showsDate = !first->dateFormatIsEmpty();
	const auto showsTime = !first->timeFormatIsEmpty();
	// The -1 for a missing date does not reach the picker; the calls below use its present row
	// instead.
	const auto codeRow = showsDate
		? DateRowOfCode(DateCode(first), chinese())
		: -1;
	switch (id) {
	case Id::DateFormat:
	case Id::TimeFormat:
	case Id::DateTime: {
		_dateFormatRow = showsDate ? codeRow : _dateFormatRow;
		_timeFormatRow = showsTime ? TimeCode(first) : _timeFormatRow;
		updateDateTimeUI(
			first->dateTime(),
			showsDate ? codeRow : dateRow(),
			showsTime ? TimeCode(first) : timeRow());
		// Without the blockers, restoring the ticks would run the edit handlers and send a new
		// change in the middle of an undo or redo.
		const auto date = QSignalBlocker(_dateField.data());
		const auto time = QSignalBlocker(_timeField.data());
		_dateField->setChecked(showsDate);
		_timeField->setChecked(showsTime);
		_timeField->setEnabledChecked(showsDate);
		_dateField->setEnabledChecked(showsTime);
	} break;
	default:
		_editor->onUndoCommand(id);
		break;
	}
	// Has to follow the switch: in real time it locks the date tick again, which the crosswise
	// enabling above may have released.
	refreshDateFormatCheckLock();
}

int Time::Inner::resizeGetHeight(int newWidth) {
	const auto &st = st::timeStyle;
	const auto side = st.paddingLeft;
	const auto top = st.paddingTop;
	// Title, info button and switch are centred on the taller of title and switch: with heights 20
	// and 24 the title starts 2 below the top padding.
	const auto row = std::max(_realTime->height(), _title->height());
	_title->move(side, top + (row - _title->height()) / 2);
	_info->move(
		_title->x() + _title->width() - 1 + st.tipsSkip,
		top + (row - _info->height()) / 2);
	_realTime->move(
		newWidth - side - _realTime->width(),
		top + (row - _realTime->height()) / 2);
	auto y = top + _realTime->height() + st.groupSkip;
	_separator->move(side, y);
	y += _separator->height() + st.groupSkip;
	_dateField->setGeometry(side, y, newWidth - 2 * side, st.rowHeight);
	y += _dateField->height() + st.itemSkip;
	_timeField->setGeometry(side, y, newWidth - 2 * side, st.rowHeight);
	y += _timeField->height() + st.groupSkip;
	// The width is set before the height is read below, because the block's height may depend on
	// it. The result ends at the block's lower edge, with no bottom padding added.
	_property->resizeToWidth(newWidth - 2 * side);
	_property->move(side, y);
	return y + _property->height();
}

} // namespace RightBar
