#pragma once

#include "Graphics/Item/item_text.h"

#include <QtCore/QDateTime>

#include <functional>
#include <memory>

class QTimer;

namespace Graphics::Item {

// How the date part of a time element is written. 0 to 9 belong to the
// interfaces other than Chinese, 10000 to 10004 to the Chinese one.
enum class DateFormat : int {
	cwmdy = 0,
	cwdmy = 1,
	cmdy = 2,
	cdmy = 3,
	mdyy = 4,
	dmyy = 5,
	mdy = 6,
	ymd = 7,
	cymd = 8,
	cyyyylMMldd = 9,
	yyyyMMddd = 10000,
	yyyyMMdd = 10001,
	nyyyyMMdd = 10002,
	nyyMMdd = 10003,
	nyyyylMMldd = 10004,
	Empty = 10005,
};

enum class TimeFormat : int {
	hhmmss = 0,
	hhmm = 1,
	mmss = 2,
	Empty = 3,
};

[[nodiscard]] bool IsDateFormat(int value);

// The date part; the format is first moved into the family of the
// current interface, in the caller's variable too.
[[nodiscard]] QString dateString(const QDate &date, DateFormat &format);
[[nodiscard]] QString timeString(const QTime &time, const TimeFormat &format);
void updateDateFormat(DateFormat &format);

// The "formatter" and "formatterTime" codes of the label file.
[[nodiscard]] int DateFormatToCode(DateFormat format);
[[nodiscard]] DateFormat DateFormatFromCode(int code, bool chinese);
[[nodiscard]] int TimeFormatToCode(TimeFormat format);
[[nodiscard]] TimeFormat TimeFormatFromCode(int code);

// The date and time element: its text is a point in time in a date and a
// time format; it can follow the clock.
class Time final : public Text {
	Q_OBJECT

public:
	// Milliseconds since 1970-01-01 UTC.
	using Clock = std::function<qint64()>;

	explicit Time(const QPointF &pos, QGraphicsItem *parent = nullptr);
	Time(
		const nlohmann::json &record,
		double ratio,
		QGraphicsItem *parent = nullptr,
		bool renderOnly = false,
		bool printRendering = false);
	~Time();

	// The clock of every time element; an empty one is the system clock.
	static void SetClock(Clock clock);
	[[nodiscard]] static qint64 Now();

	[[nodiscard]] int ID() const override;
	[[nodiscard]] nlohmann::json serialization() const override;
	[[nodiscard]] bool isEditable() const override;

	[[nodiscard]] qint64 timestamp() const;
	[[nodiscard]] QDateTime dateTime() const;
	[[nodiscard]] QDate date() const;
	[[nodiscard]] QTime time() const;
	[[nodiscard]] int year() const;
	[[nodiscard]] int month() const;
	[[nodiscard]] int day() const;
	[[nodiscard]] int hour() const;
	[[nodiscard]] int minute() const;
	[[nodiscard]] int second() const;
	[[nodiscard]] DateFormat dateFormat() const;
	[[nodiscard]] TimeFormat timeFormat() const;
	[[nodiscard]] bool dateFormatIsEmpty() const;
	[[nodiscard]] bool timeFormatIsEmpty() const;
	[[nodiscard]] bool isRealTime() const;
	[[nodiscard]] bool isRefreshingRealTime() const;

	void setDateFormat(const DateFormat &format);
	void setTimeFormat(const TimeFormat &format);
	// With the lock check a locked element is left alone.
	void setTimestamp(const long long &ms, bool checkLock);
	void setDateTime(const QDateTime &dateTime);
	void setDateTime(const QDate &date, const QTime &time);
	void setDateTime(int year, int month, int day, int hour, int minute, int second);
	void setIsRealTime(bool realTime);
	void setTimer();

	// One tick of the real-time timer.
	void refreshRealTime();

protected:
	void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) override;

private:
	void createTimer();
	void updateText();

	std::unique_ptr<QTimer> _timer;
	qint64 _timestamp = 0;
	DateFormat _dateFormat = DateFormat::cwmdy;
	TimeFormat _timeFormat = TimeFormat::hhmmss;
	bool _realTime = false;
	bool _refreshing = false;

};

} // namespace Graphics::Item
