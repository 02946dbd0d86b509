/*
 * Counts usage events in a local table, one row per event and day, and takes the rows away again
 * once they are uploaded. An event is recorded through updateEventTrackingData, which looks for a
 * matching row and either inserts it or raises its count. For an upload, eventTrackingDatas hands
 * out rows together with their ids, and settleUploadedEventTrackingData later subtracts the sent
 * counts by those ids. Without a database the reads give nothing and the writes do nothing.
 */
#include "network/data_event_tracking.h"

#include "database/database.h"

namespace Data {
namespace {

using Database::Dao::EventTrackingRecord;
using Database::kEventTrackingRecordTable;

[[nodiscard]] std::string Utf8(const QString &text) {
	return text.toStdString();
}

[[nodiscard]] QString Text(const std::string &text) {
	return QString::fromStdString(text);
}

[[nodiscard]] Orm::Condition RowId(int id) {
	return Orm::Column("id") == id;
}

} // namespace

// The count is left out of the match on purpose: it changes with each repeat, and a condition
// holding it would stop finding the row.
Orm::Condition queryCondition(const EventTrackingData &data) {
	using Orm::Column;
	return (Column("cEventType") == Utf8(data.eventType))
		&& (Column("cEventTypeName") == Utf8(data.eventTypeName))
		&& (Column("cLanguage") == Utf8(data.language))
		&& (Column("cSystem") == Utf8(data.system))
		&& (Column("cModel") == Utf8(data.model))
		&& (Column("cValue") == Utf8(data.value))
		&& (Column("cElement") == Utf8(data.element))
		&& (Column("cType") == Utf8(data.type))
		&& (Column("cTime") == Utf8(data.time));
}

EventTracking::EventTracking(
	Orm::Database *database,
	std::function<QDate()> today)
: _database(database)
, _today(std::move(today)) {
}

void EventTracking::setToday(std::function<QDate()> today) {
	// An empty function is allowed and brings back the system date, see today().
	_today = std::move(today);
}

QString EventTracking::today() const {
	const auto date = _today ? _today() : QDate::currentDate();
	// The zero-padded form, year first, makes text order equal date order, which the cTime
	// comparisons in eventTrackingDatas rely on: month "09" sorts before "10", while a bare "9"
	// would sort after it.
	return date.toString("yyyy-MM-dd");
}

Orm::Database *EventTracking::database() const {
	if (_database) {
		return _database;
	}
	const auto database = ::Database::Database::instance();
	return database ? database->database() : nullptr;
}

int EventTracking::eventTrackingDataCount(const EventTrackingData &data) {
	const auto db = database();
	if (!db) {
		return 0;
	}
	const auto row = db->getFirstObject<EventTrackingRecord>(
		kEventTrackingRecordTable,
		queryCondition(data));
	return row ? row->cNumber : 0;
}

void EventTracking::updateEventTrackingData(EventTrackingData &data) {
	const auto db = database();
	if (!db) {
		return;
	}
	// The lookup uses data.time, but a new row is stamped with today(). Repeats meet in one row
	// when the caller has set data.time to today().
	const auto count = eventTrackingDataCount(data);
	if (count < 1) {
		auto row = EventTrackingRecord();
		row.isAutoIncrement = true;
		row.cEventType = Utf8(data.eventType);
		row.cEventTypeName = Utf8(data.eventTypeName);
		row.cLanguage = Utf8(data.language);
		row.cSystem = Utf8(data.system);
		row.cModel = Utf8(data.model);
		row.cValue = Utf8(data.value);
		row.cElement = Utf8(data.element);
		row.cType = Utf8(data.type);
		row.cNumber = 1;
		row.cTime = Utf8(today());
		db->insertObject(row, kEventTrackingRecordTable);
	} else {
		db->updateRows(
			kEventTrackingRecordTable,
			"cNumber",
			count + 1,
			queryCondition(data));
	}
}

QList<EventTrackingData> EventTracking::eventTrackingDatas(
		std::vector<int> &ids,
		int limit,
		bool includeToday) {
	auto result = QList<EventTrackingData>();
	const auto db = database();
	if (!db) {
		return result;
	}
	// The limit is clamped, so -5 becomes 0, which means no limit. The id breaks ties within a day
	// and keeps the order stable.
	const auto day = Utf8(today());
	const auto time = Orm::Column("cTime");
	const auto rows = db->getAllObjects<EventTrackingRecord>(
		kEventTrackingRecordTable,
		includeToday ? (time <= day) : (time < day),
		{ time.asc(), Orm::Column("id").asc() },
		std::max(limit, 0));
	for (const auto &row : rows) {
		// Existing entries of ids stay, so pass an empty vector if its positions are to match the
		// result.
		ids.push_back(int(row.id));
		result.push_back({
			.eventType = Text(row.cEventType),
			.eventTypeName = Text(row.cEventTypeName),
			.language = Text(row.cLanguage),
			.system = Text(row.cSystem),
			.model = Text(row.cModel),
			.value = Text(row.cValue),
			.element = Text(row.cElement),
			.type = Text(row.cType),
			.number = row.cNumber,
			.time = Text(row.cTime),
		});
	}
	return result;
}

void EventTracking::deleteEventTrackingData(std::vector<int> &ids) {
	const auto db = database();
	if (!db || ids.empty()) {
		return;
	}
	// Rows go whatever their count is now; settleUploadedEventTrackingData is the one that keeps
	// later repeats.
	db->runTransaction([&] {
		for (const auto id : ids) {
			db->deleteObjects(kEventTrackingRecordTable, RowId(id));
		}
		return true;
	});
}

void EventTracking::settleUploadedEventTrackingData(
		const std::vector<int> &ids,
		const std::vector<int> &numbers) {
	const auto db = database();
	if (!db || ids.empty() || ids.size() != numbers.size()) {
		return;
	}
	db->runTransaction([&] {
		for (auto i = std::size_t(); i != ids.size(); ++i) {
			const auto row = db->getFirstObject<EventTrackingRecord>(
				kEventTrackingRecordTable,
				RowId(ids[i]));
			if (!row) {
				// A row that is gone by now has nothing left to settle.
				continue;
			} else if (row->cNumber > numbers[i]) {
				// With 3 uploaded and 5 stored by now, 2 remain for the next upload; with 3 stored
				// the row is deleted.
				db->updateRows(
					kEventTrackingRecordTable,
					"cNumber",
					row->cNumber - numbers[i],
					RowId(ids[i]));
			} else {
				db->deleteObjects(kEventTrackingRecordTable, RowId(ids[i]));
			}
		}
		return true;
	});
}

} // namespace Data
