// Date and time commands and the RFID command.
#include "command_fixture.h"
#include "text_fixture.h"

#include "Data/data_excel_selected.h"
#include "Graphics/Item/Command/command_rfid.h"
#include "Graphics/Item/Command/command_time.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/Item/item_time.h"

#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;
using Command::Action;

// Fixed moments in local time, so the results don't depend on the day of the run. The first is
// also where the fake clock starts.
const auto kFriday = QDateTime(QDate(2024, 1, 5), QTime(13, 45, 10), Qt::LocalTime);
const auto kMonday = QDateTime(QDate(2024, 3, 4), QTime(8, 0, 0), Qt::LocalTime);

// Replaces the clock of the time elements for as long as it lives. The hook reads `now` at each
// call, so a test moves time by changing the field. It is declared before the elements, so it goes
// after them.
class FakeClock final {
public:
	FakeClock() {
		Time::SetClock([this] { return now; });
	}
	// The hook points to this object and has to be taken off before `now` is gone.
	~FakeClock() {
		Time::SetClock(nullptr);
	}
	qint64 now = kFriday.toMSecsSinceEpoch();
};

struct Times {
	Desk desk;
	Time *first = nullptr;
	Time *second = nullptr;

	Times() {
		first = desk.canvas.add(std::make_unique<Time>(QPointF()), QRectF(20., 180., 200., 40.));
		second = desk.canvas.add(std::make_unique<Time>(QPointF()), QRectF(200., 180., 200., 40.));
	}
	// The element in the middle is not a time element. A command given this list has to skip it
	// without shifting the old values that belong to its neighbours.
	[[nodiscard]] QList<QGraphicsItem*> items() const {
		return { first, desk.a, second };
	}
	// Date and time format of the first element, then of the second, as numbers. "2 1 / 7 3" is
	// the start of the format test below.
	[[nodiscard]] std::string formats() const {
		return std::to_string(int(first->dateFormat())) + ' '
			+ std::to_string(int(first->timeFormat())) + " / "
			+ std::to_string(int(second->dateFormat())) + ' '
			+ std::to_string(int(second->timeFormat()));
	}
};

TEST(TimeCommands, FormatsGoBackPerElementAndOtherElementsAreSkipped) {
	auto times = Times();
	times.first->setDateFormat(DateFormat::cmdy);
	times.second->setDateFormat(DateFormat::ymd);
	times.first->setTimeFormat(TimeFormat::hhmm);
	times.second->setTimeFormat(TimeFormat::Empty);
	const auto before = times.formats();
	// The old values run parallel to items(): 2 for the first element, 0 for the skipped one, 7
	// for the second. An undo that counted only time elements would give the second one 0.
	const auto date = new Command::DateFormat(
		{ times.items(), { 2, 0, 7 }, 4 },
		times.desk.scene(),
		times.desk.recorder());
	EXPECT_EQ(date->text(), "Date format");
	// The five states are those before the push and after push, undo, redo and undo. The walk ends
	// undone, so `before` is also the start of the next command.
	auto walk = WalkCommand(times.desk, date, [&] { return times.formats(); });
	EXPECT_EQ(walk.states, (std::vector<std::string>{ before, "4 1 / 4 3", before, "4 1 / 4 3", before }));
	EXPECT_EQ(walk.calls, (Calls{ { 46, Action::Redo }, { 46, Action::Undo }, { 46, Action::Redo }, { 46, Action::Undo } }));
	EXPECT_TRUE(walk.selectionFollowed);

	const auto time = new Command::TimeFormat(
		{ times.items(), { 1, 0, 3 }, 2 },
		times.desk.scene(),
		times.desk.recorder());
	EXPECT_EQ(time->text(), "Time format");
	walk = WalkCommand(times.desk, time, [&] { return times.formats(); });
	EXPECT_EQ(walk.states, (std::vector<std::string>{ before, "2 2 / 7 2", before, "2 2 / 7 2", before }));
	EXPECT_EQ(walk.calls.front(), std::make_tuple(47, Action::Redo));
}

TEST(TimeCommands, UndoOfRealTimeFollowsTheClockOfTheUndo) {
	auto clock = FakeClock();
	auto times = Times();
	times.first->setIsRealTime(true);
	times.second->setIsRealTime(false);
	times.second->setDateTime(kMonday);
	// Old values come first, one list entry per element: moments, date formats, time formats. The
	// new moment and the two new formats follow and apply to both elements.
	const auto command = new Command::DateTime(
		{
			{ times.first, times.second },
			{ QDateTime::fromMSecsSinceEpoch(0), kMonday },
			{ 2, 3 },
			{ 0, 1 },
			kFriday.addDays(-1),
			6,
			2,
		},
		times.desk.scene(),
		times.desk.recorder());
	EXPECT_EQ(command->text(), "DateTime");
	times.desk.push(command);
	for (const auto element : { times.first, times.second }) {
		EXPECT_FALSE(element->isRealTime());
		EXPECT_EQ(element->dateTime(), kFriday.addDays(-1));
		EXPECT_EQ(int(element->dateFormat()), 6);
		EXPECT_EQ(int(element->timeFormat()), 2);
	}

	// An hour passes between the push and the undo. An element that went back to the moment of the
	// push, or to the 0 given as its old time, would differ from clock.now.
	clock.now += 3600 * 1000;
	times.desk.stack()->undo();
	EXPECT_TRUE(times.first->isRealTime());
	EXPECT_EQ(times.first->timestamp(), clock.now);
	EXPECT_FALSE(times.second->isRealTime());
	EXPECT_EQ(times.second->dateTime(), kMonday);
	// These formats come from the old values handed to the command, not from what the elements
	// were created with.
	EXPECT_EQ(times.formats(), "2 0 / 3 1");
	EXPECT_EQ(times.desk.calls, (Calls{ { 48, Action::Redo }, { 48, Action::Undo } }));
}

// The old date formats are the page's codes: under the Chinese interface
// the element's are 10000 more, except the one for no date.
TEST(TimeCommands, ChineseOldPageCodesBecomeElementCodes) {
	EXPECT_EQ(Command::DateTime::ElementDateFormat(2, false), 2);
	EXPECT_EQ(Command::DateTime::ElementDateFormat(2, true), 10002);
	// A code that is already in the element's range stays as it is and does not grow to 20005.
	EXPECT_EQ(Command::DateTime::ElementDateFormat(10005, true), 10005);

	// Stays in force to the end of the test, so that the push, the undo and the redo all run under
	// the Chinese interface.
	const auto chinese = ScopedInterface(true);
	auto times = Times();
	// The old list mixes both kinds of code: 2 has to come back as 10002, while 10005 comes back
	// unchanged. The new format 10001 is an element code and is applied as given.
	const auto command = new Command::DateTime(
		{
			{ times.first, times.second },
			{ kMonday, kMonday },
			{ 2, 10005 },
			{ 0, 0 },
			kFriday,
			10001,
			0,
		},
		times.desk.scene(),
		nullptr);
	times.desk.push(command);
	EXPECT_EQ(int(times.first->dateFormat()), 10001);
	times.desk.stack()->undo();
	EXPECT_EQ(int(times.first->dateFormat()), 10002);
	EXPECT_EQ(int(times.second->dateFormat()), 10005);
	times.desk.stack()->redo();
	EXPECT_EQ(int(times.first->dateFormat()), 10001);
}

// A desk with one RFID element. `bound` is handed to the element, and read() puts data type,
// storage area and text in one string, so that one comparison covers all three.
struct RfidDesk {
	Desk desk;
	Rfid *rfid = nullptr;

	explicit RfidDesk(bool bound) {
		rfid = desk.canvas.add(std::make_unique<Rfid>(bound, false), QRectF(20., 180., 200., 40.));
	}
	[[nodiscard]] std::string read() const {
		return std::to_string(rfid->rfidDataType()) + ' '
			+ std::to_string(rfid->rfidStorageArea()) + ' '
			+ rfid->text().toStdString();
	}
};

TEST(RfidCommand, UnboundChangeLeavesTheSpreadsheetSelectionAlone) {
	auto f = RfidDesk(false);
	f.rfid->setRfidDataType(Rfid::Ascii);
	f.rfid->setText("ABC7");
	// A third object, different from the two given to the command. The comparison at the end is by
	// pointer, so it would notice either of them being put into the scene.
	const auto kept = std::make_shared<Data::DataExcelSelected>();
	f.desk.scene()->setExcelSelected(kept);
	const auto before = f.read();
	const auto area = f.rfid->rfidStorageArea();
	// The three old values come before the three new ones. The area is the same in both, so the
	// walk goes between type 0 with ABC7 and type 1 with 0A1B.
	const auto command = new Command::RfidProperty(
		{ f.rfid, 0, area, "ABC7", 1, area, "0A1B" },
		f.desk.scene(),
		std::make_shared<Data::DataExcelSelected>(),
		std::make_shared<Data::DataExcelSelected>(),
		f.desk.recorder());
	EXPECT_EQ(command->id(), 74);
	EXPECT_EQ(command->text(), "Rfid propertys");
	const auto walk = WalkCommand(f.desk, command, [&] { return f.read(); });
	const auto after = "1 " + std::to_string(area) + " 0A1B";
	EXPECT_EQ(walk.states, (std::vector<std::string>{ before, after, before, after, before }));
	EXPECT_EQ(walk.calls, (Calls{ { 74, Action::Redo }, { 74, Action::Undo }, { 74, Action::Redo }, { 74, Action::Undo } }));
	EXPECT_TRUE(walk.selectionFollowed);
	EXPECT_EQ(f.desk.scene()->excelSelected(), kept);
}

TEST(RfidCommand, BoundChangePutsEachSelectionBackButNeverAnEmptyOne) {
	auto f = RfidDesk(true);
	ASSERT_TRUE(f.rfid->isMatchExcel());
	// Both selections are empty but are separate objects, and the checks tell them apart by
	// pointer.
	const auto old = std::make_shared<Data::DataExcelSelected>();
	const auto now = std::make_shared<Data::DataExcelSelected>();
	f.desk.scene()->setExcelSelected(now);
	f.desk.push(new Command::RfidProperty(
		{ f.rfid, 0, 0, "AB", 0, 1, "AB" },
		f.desk.scene(),
		old,
		now,
		nullptr));
	EXPECT_EQ(f.desk.scene()->excelSelected(), now);
	f.desk.stack()->undo();
	EXPECT_EQ(f.desk.scene()->excelSelected(), old);
	f.desk.stack()->redo();
	EXPECT_EQ(f.desk.scene()->excelSelected(), now);

	// No selection before the change: the element stays bound, and the
	// scene keeps the one its binding needs.
	f.desk.push(new Command::RfidProperty(
		{ f.rfid, 0, 1, "AB", 1, 1, "0A" },
		f.desk.scene(),
		nullptr,
		now,
		nullptr));
	// The old selection of this command is null. The element still goes back to type 0, area 1 and
	// AB, while the scene's selection is not replaced by the null.
	f.desk.stack()->undo();
	EXPECT_EQ(f.desk.scene()->excelSelected(), now);
	EXPECT_EQ(f.read(), "0 1 AB");
}

TEST(RfidCommand, AnElementOfAnotherKindIsLeftAloneButSelectedAndReported) {
	auto f = RfidDesk(false);
	// Selected beforehand, so the check below shows that the command replaces the selection and
	// doesn't just add to it.
	f.rfid->setSelected(true);
	f.desk.push(new Command::RfidProperty(
		{ f.desk.a, 0, 0, "", 1, 1, "00" },
		f.desk.scene(),
		nullptr,
		nullptr,
		f.desk.recorder()));
	EXPECT_EQ(f.desk.selected(), QList<QGraphicsItem*>{ f.desk.a });
	// The push alone was run, so there is one redo and no undo in the log.
	EXPECT_EQ(f.desk.calls, (Calls{ { 74, Action::Redo } }));
}

} // namespace
