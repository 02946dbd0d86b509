/*
 * Lets the user choose a date and the format it is written in, and puts the resulting text into
 * the field that owns the popup. The chosen date and format index are kept apart from what the
 * calendar and the list show: picks there count only once confirm() reads them, and showing the
 * popup again restores the kept pair. setCurrentDate() is the common path that updates the
 * calendar, the list and the field together, with the field's signals blocked when the change
 * should stay silent. The format index is also the row number in the list.
 */
#include "widgets_extra/date_picker.h"

#include "ui/widgets/push_button.h"
#include "widgets_extra/calendar_widget.h"
#include "widgets_extra/drop_down_controller.h"
#include "widgets_extra/extra_texts.h"
#include "widgets_extra/popup_host.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <array>

namespace Ui {
namespace {

// Rows of the formats other than the named language-pack ones.
const auto kPatterns = std::array<const char*, 6>{
	"MM/dd/yyyy", "dd/MM/yyyy", "MM/dd/yy", "yy/MM/dd", "yyyy/MM/dd",
	"yyyy-MM-dd",
};
const auto kChinesePatterns = std::array<const char*, 3>{
	"yyyy/MM/dd", "yy/MM/dd", "yyyy-MM-dd",
};
// Four named formats plus the six in kPatterns, and below two named plus the three in
// kChinesePatterns. DateString() subtracts 4 or 2 to index the arrays, so these counts must change
// with them. kNoDate equals kRows, so a further row would take its index.
constexpr auto kRows = 10;
constexpr auto kChineseRows = 5;

} // namespace

DropDownWidget::RelativePosition PlaceInRightBar(DropDownWidget *popup) {
	const auto host = CurrentPopupHost();
	const auto container = host ? host->mainWidget() : nullptr;
	const auto field = popup->field();
	if (!container || !field) {
		// Without a main window the popup floats below its field.
		return {};
	}
	const auto bar = host->rightBarGeometry();
	const auto geometry = field->geometry();
	// The top adds up the offsets down to the field's lower edge: a bar at 50, a title of 40, a
	// field at 100 with height 30 and a gap of 6 give 226. The right is the space between the
	// field and the bar's right edge: 300 - (20 + 260) = 20.
	return {
		.alignment = 1,
		.container = container,
		.left = 0,
		.top = bar.y()
			+ host->rightBarTitleSkip()
			+ geometry.y() + geometry.height()
			+ style::ConvertScale(6),
		.right = bar.width() - (geometry.x() + geometry.width()),
		.bottom = 0,
	};
}

DatePicker::DatePicker(DropDownController *field, const style::DatePicker &st)
: DropDownWidget(field, st::defaultDropDownController)
, _st(st)
, _calendar(new CalendarWidget(this))
, _field(field)
, _date(QDate::currentDate()) {
	setAttribute(Qt::WA_TranslucentBackground);
	_frame = details::BuildPickerFrame(
		this,
		details::LookOf(st, st::datePicker),
		{
			.picker = _calendar,
			.pickerSize = QSize(st::calendar.width, st::calendar.height),
			.rightColumnLeft = style::ConvertScale(12),
			.bottomLeft = style::ConvertScale(22),
			.bottomRight = style::ConvertScale(20),
			.linkText = ExtraTexts().text(ExtraText::Today),
			.rows = FormatRows(_date, ExtraTexts().isChinese()),
		});
	// Needs the frame built above, since it selects a row in its list. The field gets its first
	// text without emitting a change.
	setCurrentDate(_date, _index, false);
	updateUI();

	connect(_frame.link, &QPushButton::clicked, this, [this] {
		// Only moves the calendar's selection; the field stays as it is until confirm().
		_calendar->setSelectedDate(QDate::currentDate());
	});
	_frame.ok->assignClickCallback([this] { confirm(); });
}

// The index must belong to the same language as the flag: kNoDate with chinese set is simply out
// of range and formats as row 0.
QString DatePicker::DateString(const QDate &date, int index, bool chinese) {
	const auto &texts = ExtraTexts();
	if (chinese) {
		if (index == kNoDateChinese) {
			return QString();
		} else if (index < 0 || index >= kChineseRows) {
			index = 0;
		}
		switch (index) {
		case 0: return texts.date(ExtraDate::ChineseYearMonthDayWeekday, date);
		case 1: return texts.date(ExtraDate::ChineseYearMonthDay, date);
		}
		return date.toString(QString(kChinesePatterns[index - 2]));
	}
	if (index == kNoDate) {
		return QString();
	} else if (index < 0 || index >= kRows) {
		index = 0;
	}
	switch (index) {
	case 0: return texts.date(ExtraDate::WeekdayMonthDayYear, date);
	case 1: return texts.date(ExtraDate::WeekdayDayMonthYear, date);
	case 2: return texts.date(ExtraDate::MonthDayYear, date);
	case 3: return texts.date(ExtraDate::DayMonthYear, date);
	}
	// Rows 0 to 3 were handled above, so index 7 takes kPatterns[3], "yy/MM/dd", and March 5, 2024
	// becomes "24/03/05".
	return date.toString(QString(kPatterns[index - 4]));
}

QStringList DatePicker::FormatRows(const QDate &date, bool chinese) {
	auto result = QStringList();
	const auto rows = chinese ? kChineseRows : kRows;
	for (auto i = 0; i != rows; ++i) {
		result.push_back(DateString(date, i, chinese));
	}
	return result;
}

QString DatePicker::currentDateString(const QDate &date, int index) const {
	return DateString(date, index, ExtraTexts().isChinese());
}

// The date and index are stored even when the index stands for no date. In that case the text is
// empty, so the field keeps its text and the list keeps its row.
void DatePicker::setCurrentDate(const QDate &date, int index, bool emitText) {
	_date = date;
	_index = index;
	_calendar->setSelectedDate(date);
	if (index >= 0 && index < _frame.list->count()) {
		_frame.list->setCurrentRow(index);
	}
	const auto text = currentDateString(date, index);
	if (!text.isEmpty() && _field) {
		// The earlier blocking state is restored rather than cleared, so a field that the caller
		// has blocked stays silent even with emitText set.
		const auto was = _field->signalsBlocked();
		if (!emitText) {
			_field->blockSignals(true);
		}
		_field->setCurrentText(text);
		_field->blockSignals(was);
	}
}

// Writes only the field's text. The kept date and index stay as they were, and the next show
// writes their text over this one.
void DatePicker::setCurrentDateText(const QDate &date, int index) {
	const auto text = currentDateString(date, index);
	if (!text.isEmpty() && _field) {
		const auto was = _field->blockSignals(true);
		_field->setCurrentText(text);
		_field->blockSignals(was);
	}
}

void DatePicker::setRealTimeNow(bool realTime) {
	if (_realTime != realTime) {
		_realTime = realTime;
		updateUI();
	}
}

// The row selected in the list, which can differ from dateFormat() until the choice is confirmed.
int DatePicker::getDateFormat() const {
	return _frame.list->currentRow();
}

int DatePicker::showWidth() const {
	return _st.width;
}

int DatePicker::showHeight() const {
	return _st.height;
}

DropDownWidget::RelativePosition DatePicker::relativePosition() {
	return PlaceInRightBar(this);
}

void DatePicker::confirm() {
	const auto index = _frame.list->currentRow();
	// In real time the calendar's selection is ignored and today's date is used.
	const auto date = _realTime
		? QDate::currentDate()
		: _calendar->selectedDate();
	// The field has its new text before dateConfirmed is emitted, so a handler can already read
	// it.
	setCurrentDate(date, index, true);
	Q_EMIT dateConfirmed(_date, _index);
	close();
}

void DatePicker::updateUI() {
	details::UpdatePickerFrame(_frame, _realTime);
}

void DatePicker::showEvent(QShowEvent *e) {
	// Drops picks left unconfirmed from the last time the popup was open, without the field
	// reporting a change.
	setCurrentDate(_date, _index, false);
	updateUI();
	DropDownWidget::showEvent(e);
}

} // namespace Ui
