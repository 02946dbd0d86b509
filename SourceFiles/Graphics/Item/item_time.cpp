/*
 * Shows a point in time as text and keeps that text in step with the timestamp and the two
 * formats. Changes of these pass through updateText, which joins a date part and a time part and
 * hands the result to the inherited setText. While real time is on, a timer polls a clock shared
 * by all elements and moves the timestamp when the second changes. The format converters translate
 * between enum values and the codes in the label record, which the second constructor reads and
 * serialization writes.
 */
#include "Graphics/Item/item_time.h"

#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_language.h"
#include "lang/lang_dates.h"

#include <QtCore/QTimer>

namespace Graphics::Item {
namespace {

constexpr auto kTimeType = 3;
// Polling ten times a second keeps the shown second at most about a tenth late. Ticks within the
// same second are dropped in refreshRealTime.
constexpr auto kRefreshMs = 100;
constexpr auto kSecondsTextLength = 10;

// A static inside the function is built on first use, so the clock can be set or read whatever the
// order of static initialization.
Time::Clock &ClockSlot() {
	static auto result = Time::Clock();
	return result;
}

// The test relies on the family's values being consecutive, 10000 to 10004. Empty is 10005, just
// outside, and belongs to neither family.
[[nodiscard]] bool IsChineseFamily(int value) {
	return value >= int(DateFormat::yyyyMMddd)
		&& value <= int(DateFormat::nyyyylMMldd);
}

[[nodiscard]] bool IsOtherFamily(int value) {
	return value >= int(DateFormat::cwmdy)
		&& value <= int(DateFormat::cyyyylMMldd);
}

// Whether stored lines are a wrapping of the text: the same characters
// apart from the blanks a wrap may drop.
[[nodiscard]] bool LinesSpell(const QStringList &lines, const QString &text) {
	const auto squeeze = [](const QString &value) {
		auto result = QString();
		result.reserve(value.size());
		for (const auto ch : value) {
			if (!ch.isSpace()) {
				result += ch;
			}
		}
		return result;
	};
	return squeeze(lines.join(QString())) == squeeze(text);
}

} // namespace

bool IsDateFormat(int value) {
	return IsOtherFamily(value)
		|| IsChineseFamily(value)
		|| value == int(DateFormat::Empty);
}

// A format of the other family becomes the first one of the current family, not its nearest match:
// nyyMMdd turns into cwmdy. Empty stays as it is.
void updateDateFormat(DateFormat &format) {
	const auto value = int(format);
	if (InterfaceIsChinese()) {
		if (IsOtherFamily(value)) {
			format = DateFormat::yyyyMMddd;
		}
	} else if (IsChineseFamily(value)) {
		format = DateFormat::cwmdy;
	}
}

QString dateString(const QDate &date, DateFormat &format) {
	if (format == DateFormat::Empty) {
		return QString();
	}
	updateDateFormat(format);
	switch (format) {
	case DateFormat::cwmdy: return cwmdy(date);
	case DateFormat::cwdmy: return cwdmy(date);
	case DateFormat::cmdy: return cmdy(date);
	case DateFormat::cdmy: return cdmy(date);
	case DateFormat::mdyy: return date.toString("MM/dd/yyyy");
	case DateFormat::dmyy: return date.toString("dd/MM/yyyy");
	case DateFormat::mdy: return date.toString("MM/dd/yy");
	case DateFormat::ymd: return date.toString("yy/MM/dd");
	case DateFormat::cymd: return date.toString("yyyy/MM/dd");
	case DateFormat::cyyyylMMldd: return date.toString("yyyy-MM-dd");
	case DateFormat::yyyyMMddd: return yyyyMMddd(date);
	case DateFormat::yyyyMMdd: return yyyyMMdd(date);
	case DateFormat::nyyyyMMdd: return date.toString("yyyy/MM/dd");
	case DateFormat::nyyMMdd: return date.toString("yy/MM/dd");
	case DateFormat::nyyyylMMldd: return date.toString("yyyy-MM-dd");
	case DateFormat::Empty: break;
	}
	return QString();
}

// A value outside the enum is written like hhmmss.
QString timeString(const QTime &time, const TimeFormat &format) {
	switch (format) {
	case TimeFormat::hhmm: return time.toString("hh:mm");
	case TimeFormat::mmss: return time.toString("mm:ss");
	case TimeFormat::Empty: return QString();
	case TimeFormat::hhmmss: break;
	}
	return time.toString("hh:mm:ss");
}

// Both families start at code 1, so cwmdy and yyyyMMddd are both written as 1, and the code can be
// read back only together with the language. Empty is 0.
int DateFormatToCode(DateFormat format) {
	const auto value = int(format);
	return IsOtherFamily(value)
		? (value + 1)
		: IsChineseFamily(value)
		? (value - 9999)
		: 0;
}

DateFormat DateFormatFromCode(int code, bool chinese) {
	if (code == 0) {
		return DateFormat::Empty;
	}
	// The sum is made in 64 bits because a large code plus 9999 would overflow an int. In Chinese,
	// code 2 gives 10001, yyyyMMdd, while code 6 gives 10005, which is Empty and is refused, since
	// only code 0 may mean that. Refused codes take the family's first format.
	const auto shifted = chinese ? (qint64(code) + 9999) : (qint64(code) - 1);
	const auto valid = shifted >= 0
		&& shifted <= std::numeric_limits<int>::max()
		&& IsDateFormat(int(shifted))
		&& int(shifted) != int(DateFormat::Empty);
	return valid
		? DateFormat(int(shifted))
		: chinese
		? DateFormat::yyyyMMddd
		: DateFormat::cwmdy;
}

int TimeFormatToCode(TimeFormat format) {
	return (format == TimeFormat::Empty) ? 0 : (int(format) + 1);
}

// Codes 1 to 3 are the enum values plus one, so 2 gives hhmm. Unknown codes, such as 9, give
// hhmmss.
TimeFormat TimeFormatFromCode(int code) {
	return (code == 0)
		? TimeFormat::Empty
		: (code >= 1 && code <= 3)
		? TimeFormat(code - 1)
		: TimeFormat::hhmmss;
}

void Time::SetClock(Clock clock) {
	ClockSlot() = std::move(clock);
}

qint64 Time::Now() {
	const auto &clock = ClockSlot();
	return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

// A new element shows the current moment but does not follow the clock: the timer is created and
// stays stopped until real time is turned on.
Time::Time(const QPointF &pos, QGraphicsItem *parent)
: Text(pos, QString(), false, false, false, false, false, parent)
, _timestamp(Now())
, _dateFormat(InterfaceIsChinese() ? DateFormat::yyyyMMddd : DateFormat::cwmdy) {
	createTimer();
	updateText();
}

Time::Time(
	const nlohmann::json &record,
	double ratio,
	QGraphicsItem *parent,
	bool renderOnly,
	bool printRendering)
: Text(record, ratio, false, false, false, renderOnly, printRendering, parent) {
	// These are taken before setTimestamp, which replaces the text the base class has read.
	const auto lines = textList();
	const auto read = rect();
	const auto readWidth = textWidth();
	const auto chinese = InterfaceIsChinese();
	// The formats must be in place before setTimestamp, as it builds the text from them.
	_dateFormat = DateFormatFromCode(
		Json::OptionalInt(record, "formatter").value_or(0),
		chinese);
	_timeFormat = TimeFormatFromCode(
		Json::OptionalInt(record, "formatterTime").value_or(0));

	const auto data = Json::RequiredString(record, "data");
	auto ok = false;
	auto value = data.toLongLong(&ok);
	if (!ok) {
		value = 0;
	} else if (data.size() <= kSecondsTextLength) {
		value *= 1000;
	}
	// The lock check is off so that a locked element still gets its stored time.
	setTimestamp(value, false);
	// The stored lines were made from the text of the writing program's
	// language and formats; they are kept only while they still spell the
	// text shown now, which the element's size was measured for.
	if (LinesSpell(lines, text())) {
		restoreSharedTextList(lines);
		// With the size they were shown in: the text is not laid out
		// again for the label it is opened on.
		setTextWidth(readWidth);
		setRect(read, false);
	}
	if (const auto realTime = Json::Find(record, "realTime")) {
		setIsRealTime(realTime->is_boolean() && realTime->get<bool>());
	}
	// The centre is taken once the rectangle is final, so that the rotation turns the element
	// around its real middle.
	setTransformOriginPoint(boundingRect().center());
	setRotation(ReadRotation(record));
	createTimer();
	// The setTimer call inside setIsRealTime found no timer yet, so a real-time element is started
	// here.
	setTimer();
}

Time::~Time() {
	_timer = nullptr;
}

void Time::createTimer() {
	if (_timer) {
		return;
	}
	_timer = std::make_unique<QTimer>();
	_timer->setInterval(kRefreshMs);
	_timer->setSingleShot(false);
	_timer->setTimerType(Qt::PreciseTimer);
	QObject::connect(_timer.get(), &QTimer::timeout, this, [=, this] {
		refreshRealTime();
	});
}

int Time::ID() const {
	return kTimeType;
}

nlohmann::json Time::serialization() const {
	auto result = Text::serialization();
	result["data"] = QString::number(_timestamp).toStdString();
	result["formatter"] = DateFormatToCode(_dateFormat);
	result["formatterTime"] = TimeFormatToCode(_timeFormat);
	result["lang"] = InterfaceLanguage();
	result["realTime"] = _realTime;
	return result;
}

bool Time::isEditable() const {
	return false;
}

// Goes straight to QGraphicsItem and passes over the handling of Text, in line with isEditable.
void Time::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) {
	QGraphicsItem::mouseDoubleClickEvent(e);
}

qint64 Time::timestamp() const {
	return _timestamp;
}

QDateTime Time::dateTime() const {
	return QDateTime::fromMSecsSinceEpoch(_timestamp, Qt::LocalTime);
}

QDate Time::date() const {
	return dateTime().date();
}

QTime Time::time() const {
	return dateTime().time();
}

int Time::year() const {
	return date().year();
}

int Time::month() const {
	return date().month();
}

int Time::day() const {
	return date().day();
}

int Time::hour() const {
	return time().hour();
}

int Time::minute() const {
	return time().minute();
}

int Time::second() const {
	return time().second();
}

DateFormat Time::dateFormat() const {
	return _dateFormat;
}

TimeFormat Time::timeFormat() const {
	return _timeFormat;
}

bool Time::dateFormatIsEmpty() const {
	return _dateFormat == DateFormat::Empty;
}

bool Time::timeFormatIsEmpty() const {
	return _timeFormat == TimeFormat::Empty;
}

bool Time::isRealTime() const {
	return _realTime;
}

// A mirrored element counts as refreshing while its partner is, so a caller may ask either of the
// two.
bool Time::isRefreshingRealTime() const {
	if (_refreshing) {
		return true;
	}
	const auto partner = dynamic_cast<Time*>(mirrorItem());
	return partner && partner->_refreshing;
}

void Time::setDateFormat(const DateFormat &format) {
	if (_dateFormat != format) {
		_dateFormat = format;
		updateText();
	}
}

void Time::setTimeFormat(const TimeFormat &format) {
	if (_timeFormat != format) {
		_timeFormat = format;
		updateText();
	}
}

void Time::setTimestamp(const long long &ms, bool checkLock) {
	if (checkLock && isLocked()) {
		return;
	}
	_timestamp = ms;
	updateText();
	notifyChanged();
}

void Time::setDateTime(const QDateTime &dateTime) {
	setTimestamp(dateTime.toMSecsSinceEpoch(), true);
}

void Time::setDateTime(const QDate &date, const QTime &time) {
	setDateTime(QDateTime(date, time, Qt::LocalTime));
}

void Time::setDateTime(
		int year,
		int month,
		int day,
		int hour,
		int minute,
		int second) {
	setDateTime(QDate(year, month, day), QTime(hour, minute, second, 0));
}

// A locked element keeps its timestamp, yet its timer runs. Each tick is then turned away by the
// lock check, and the first tick after unlocking brings the time up to date.
void Time::setIsRealTime(bool realTime) {
	_realTime = realTime;
	if (realTime) {
		setTimestamp(Now(), true);
	}
	setTimer();
}

void Time::setTimer() {
	if (!_timer) {
		return;
	} else if (_realTime && !_timer->isActive()) {
		_timer->start();
	} else if (!_realTime && _timer->isActive()) {
		_timer->stop();
	}
}

void Time::refreshRealTime() {
	const auto now = Now();
	// Whole seconds are compared: 1700000000900 and 1700000000950 both give 1700000000, so nothing
	// is redrawn or announced.
	if (now / 1000 == _timestamp / 1000) {
		return;
	}
	const auto previous = _refreshing;
	_refreshing = true;
	// The flag is up for the whole of setTimestamp, its change notice included, and falls back to
	// its former value on every way out, also by an exception.
	struct Restore {
		bool &flag;
		bool value;
		~Restore() { flag = value; }
	} restore{ _refreshing, previous };
	setTimestamp(now, true);
}

// A negative timestamp leaves the old text standing. The date format is passed by reference, so
// after a change of interface language the next rewrite also changes the stored _dateFormat.
void Time::updateText() {
	if (_timestamp < 0) {
		return;
	}
	const auto when = dateTime();
	const auto datePart = dateString(when.date(), _dateFormat);
	const auto timePart = timeString(when.time(), _timeFormat);
	const auto both = !datePart.isEmpty() && !timePart.isEmpty();
	Excel *bindable = this;
	bindable->setText(datePart + (both ? QStringLiteral(" ") : QString()) + timePart);
}

} // namespace Graphics::Item
