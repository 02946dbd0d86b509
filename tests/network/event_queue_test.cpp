#include "database/database.h"
#include "network/data_event_tracking.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Data::EventTrackingData;
using Database::Dao::EventTrackingRecord;
using Database::kEventTrackingRecordTable;

// A queue on a database file of its own, with a day that the test sets.
class EventQueue {
public:
	EventQueue()
	: _database(_folder.filePath("events.db").toStdString())
	, _queue(&_database, [this] { return day; }) {
		_database.createTable<EventTrackingRecord>(kEventTrackingRecordTable);
		EXPECT_TRUE(Database::CreateEventTrackingIndex(_database));
	}

	[[nodiscard]] Data::EventTracking &queue() {
		return _queue;
	}
	[[nodiscard]] std::vector<EventTrackingRecord> rows() {
		return _database.getAllObjects<EventTrackingRecord>(
			kEventTrackingRecordTable,
			{},
			{ Orm::Column("id").asc() });
	}

	QDate day = QDate(2026, 12, 28);

private:
	QTemporaryDir _folder;
	Orm::Database _database;
	Data::EventTracking _queue;

};

[[nodiscard]] EventTrackingData Event(const QString &value) {
	return {
		.eventType = "text_set_font",
		.eventTypeName = "font",
		.language = "English",
		.system = "LINUX",
		.model = "K57",
		.value = value,
		.element = "text",
		.type = "local",
		.number = 1,
		.time = "2026-12-28",
	};
}

TEST(EventQueue, SameEventCountsOtherEventsMakeRows) {
	auto events = EventQueue();
	auto &queue = events.queue();
	auto base = Event("Sans");
	queue.updateEventTrackingData(base);
	queue.updateEventTrackingData(base);
	ASSERT_EQ(events.rows().size(), 1u);
	EXPECT_EQ(events.rows()[0].cNumber, 2);
	EXPECT_EQ(queue.eventTrackingDataCount(base), 2);

	const auto changes = std::vector<std::function<void(EventTrackingData&)>>{
		[](EventTrackingData &e) { e.eventType = "barcode_set_font"; },
		[](EventTrackingData &e) { e.language = "Japanese"; },
		[](EventTrackingData &e) { e.model = QString(); },
		[](EventTrackingData &e) { e.value = "Serif"; },
		[](EventTrackingData &e) { e.element = "table"; },
		[](EventTrackingData &e) { e.type = "cloud"; },
	};
	for (const auto &change : changes) {
		auto other = base;
		change(other);
		EXPECT_EQ(queue.eventTrackingDataCount(other), 0);
		queue.updateEventTrackingData(other);
	}
	ASSERT_EQ(events.rows().size(), 1u + changes.size());
	for (const auto &row : events.rows()) {
		EXPECT_EQ(row.cTime, "2026-12-28");
	}

	// The next day starts a row of its own.
	events.day = events.day.addDays(1);
	auto tomorrow = base;
	tomorrow.time = "2026-12-29";
	queue.updateEventTrackingData(tomorrow);
	const auto rows = events.rows();
	ASSERT_EQ(rows.size(), 2u + changes.size());
	EXPECT_EQ(rows.back().cTime, "2026-12-29");
	EXPECT_EQ(rows.back().cNumber, 1);
	EXPECT_EQ(rows.front().cNumber, 2);
}

TEST(EventQueue, PagesOldestFirstAndLeavesTodayOnRequest) {
	auto events = EventQueue();
	auto &queue = events.queue();
	auto ids = std::vector<int>();
	EXPECT_TRUE(queue.eventTrackingDatas(ids, 100, true).isEmpty());
	EXPECT_TRUE(ids.empty());

	// 250 events, newest days first, so that the order is the query's.
	for (auto i = 0; i != 250; ++i) {
		events.day = QDate(2026, 12, 28).addDays(-(i / 10));
		auto event = Event(QString::number(i));
		event.time = events.day.toString("yyyy-MM-dd");
		queue.updateEventTrackingData(event);
	}
	events.day = QDate(2026, 12, 28);
	const auto page = queue.eventTrackingDatas(ids, 100, true);
	ASSERT_EQ(page.size(), 100);
	ASSERT_EQ(ids.size(), 100u);
	EXPECT_EQ(page.front().time, "2026-12-04");
	EXPECT_EQ(page.back().time, "2026-12-13");
	const auto rows = events.rows();
	for (auto i = 0; i != 100; ++i) {
		const auto &row = *std::find_if(rows.begin(), rows.end(), [&](
				const EventTrackingRecord &row) {
			return row.id == ids[i];
		});
		EXPECT_EQ(QString::fromStdString(row.cValue), page[i].value);
		EXPECT_EQ(page[i].number, 1);
		EXPECT_EQ(page[i].eventTypeName, "font");
	}

	auto all = std::vector<int>();
	EXPECT_EQ(queue.eventTrackingDatas(all, -1, true).size(), 250);
	auto before = std::vector<int>();
	const auto old = queue.eventTrackingDatas(before, 0, false);
	EXPECT_EQ(old.size(), 240);
	EXPECT_TRUE(std::none_of(old.begin(), old.end(), [](const auto &e) {
		return e.time == "2026-12-28";
	}));
}

TEST(EventQueue, DeletesByIdAndKeepsCountsRaisedMeanwhile) {
	auto events = EventQueue();
	auto &queue = events.queue();
	for (const auto &value : { "a", "b", "c" }) {
		auto event = Event(value);
		queue.updateEventTrackingData(event);
	}
	auto none = std::vector<int>();
	queue.deleteEventTrackingData(none);
	EXPECT_EQ(events.rows().size(), 3u);
	auto missing = std::vector<int>{ 999 };
	queue.deleteEventTrackingData(missing);
	EXPECT_EQ(events.rows().size(), 3u);
	auto first = std::vector<int>{ int(events.rows()[0].id) };
	queue.deleteEventTrackingData(first);
	ASSERT_EQ(events.rows().size(), 2u);
	EXPECT_EQ(events.rows()[0].cValue, "b");

	// "b" was sent with 1 and counted twice more before the reply.
	auto ids = std::vector<int>();
	const auto sent = queue.eventTrackingDatas(ids, 100, true);
	auto b = Event("b");
	queue.updateEventTrackingData(b);
	queue.updateEventTrackingData(b);
	queue.settleUploadedEventTrackingData(ids, { 1, 1 });
	const auto rows = events.rows();
	ASSERT_EQ(rows.size(), 1u);
	EXPECT_EQ(rows[0].cValue, "b");
	EXPECT_EQ(rows[0].cNumber, 2);
}

} // namespace
