#pragma once

#include "database/orm/condition.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <vector>

namespace Orm {
class Database;
} // namespace Orm

namespace Data {

// One usage event. The fields follow the columns of the queue's table.
struct EventTrackingData {
	QString eventType;
	QString eventTypeName;
	QString language;
	QString system;
	QString model;
	QString value;
	QString element;
	QString type;
	int number = 0;
	QString time;

	friend bool operator==(
		const EventTrackingData &,
		const EventTrackingData &) = default;
};

// The same event on the same day: the nine descriptive columns agree.
[[nodiscard]] Orm::Condition queryCondition(const EventTrackingData &data);

// The usage events waiting for upload, one row per distinct event and day
// in the local database. Database failures are traced by the database
// layer and otherwise ignored: a lost count is not worth an error.
class EventTracking final {
public:
	// The program's database by default; today() is the local date.
	explicit EventTracking(
		Orm::Database *database = nullptr,
		std::function<QDate()> today = nullptr);

	void setToday(std::function<QDate()> today);
	[[nodiscard]] QString today() const;

	// The count of the stored same event, 0 when there is none.
	[[nodiscard]] int eventTrackingDataCount(const EventTrackingData &data);
	// Stores a new event with count 1 or raises the stored one's count.
	void updateEventTrackingData(EventTrackingData &data);
	// The waiting events, oldest day first: before today, or up to and
	// including today; at most limit when limit is above 0. Appends each
	// row's id to ids in the same order.
	[[nodiscard]] QList<EventTrackingData> eventTrackingDatas(
		std::vector<int> &ids,
		int limit,
		bool includeToday);
	void deleteEventTrackingData(std::vector<int> &ids);
	// After an upload of those rows with those counts: a row whose count
	// grew meanwhile keeps the difference, the others are deleted.
	void settleUploadedEventTrackingData(
		const std::vector<int> &ids,
		const std::vector<int> &numbers);

private:
	[[nodiscard]] Orm::Database *database() const;

	Orm::Database *_database = nullptr;
	std::function<QDate()> _today;

};

} // namespace Data
