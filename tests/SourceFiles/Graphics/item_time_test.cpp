// The date and time element: formats, file codes under both interface
// languages, real time on an injected clock.
#include "graphics_fixture.h"
#include "text_fixture.h"

#include "Graphics/Item/item_time.h"
#include "lang/lang_instance.h"

#include <QtTest/QTest>

#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

// Friday 5 January 2024, 13:45:10 local time.
const auto kFriday = QDateTime(QDate(2024, 1, 5), QTime(13, 45, 10), Qt::LocalTime);

// Puts a settable time behind the static clock of Time for as long as the object lives. The
// installed lambda holds `this`, so the object must stay at its address; `auto clock =
// FakeClock()` keeps it there because C++17 builds the result in place.
class FakeClock final {
public:
	FakeClock() {
		Time::SetClock([this] { return now; });
	}
	// Takes the lambda out before the object it reads from is gone, so that the static clock never
	// outlives its source.
	~FakeClock() {
		Time::SetClock(nullptr);
	}
	// Milliseconds since the epoch. Tests move time by adding to it: 1000 is the next second,
	// 60000 the next minute.
	qint64 now = kFriday.toMSecsSinceEpoch();
};

// Starts from a plain text record and overrides what makes it a time element. `data` is stored as
// a string even when it holds a number, and `realTime` is off so that the stored moment counts and
// not the clock.
nlohmann::json TimeRecord(int formatter, int formatterTime, const QString &data) {
	auto result = TextRecord("x");
	result["type"] = 3;
	result["zIndex"] = 2010.;
	result["data"] = data.toStdString();
	result["formatter"] = formatter;
	result["formatterTime"] = formatterTime;
	result["realTime"] = false;
	return result;
}

// Ownership is released from the base pointer and taken up by the typed one, as dynamic_cast works
// on raw pointers only. A record that builds nothing gives null here too.
std::unique_ptr<Time> Read(const nlohmann::json &record) {
	auto built = BuildFromRecord(record, ReadContext());
	return std::unique_ptr<Time>(dynamic_cast<Time*>(built.release()));
}

QString Millis(const QDateTime &when) {
	return QString::number(when.toMSecsSinceEpoch());
}

TEST(TimeFormats, FileCodes) {
	using D = DateFormat;
	struct Case {
		int code;
		bool chinese;
		DateFormat format;
	};
	// The same code means different formats: 3 is cmdy in English and nyyyyMMdd in Chinese. Codes
	// without a format, such as 11 or -3 in English, fall back to cwmdy instead of failing, and
	// 10, which English knows, falls back to yyyyMMddd in Chinese.
	for (const auto &[code, chinese, format] : {
			Case{ 0, false, D::Empty },
			Case{ 0, true, D::Empty },
			Case{ 1, false, D::cwmdy },
			Case{ 3, false, D::cmdy },
			Case{ 3, true, D::nyyyyMMdd },
			Case{ 10, false, D::cyyyylMMldd },
			Case{ 10, true, D::yyyyMMddd },
			Case{ 11, false, D::cwmdy },
			Case{ 6, true, D::yyyyMMddd },
			Case{ -3, false, D::cwmdy },
		}) {
		EXPECT_EQ(DateFormatFromCode(code, chinese), format) << code << " " << chinese;
	}
	// Writing takes no language: cwmdy and yyyyMMddd both become 1. The code alone therefore does
	// not tell the format, the interface at reading time decides.
	for (const auto &[format, code] : {
			std::pair{ D::cwmdy, 1 },
			std::pair{ D::cyyyylMMldd, 10 },
			std::pair{ D::yyyyMMddd, 1 },
			std::pair{ D::nyyyylMMldd, 5 },
			std::pair{ D::Empty, 0 },
		}) {
		EXPECT_EQ(DateFormatToCode(format), code);
	}
	using T = TimeFormat;
	for (const auto &[code, format] : {
			std::pair{ 0, T::Empty },
			std::pair{ 1, T::hhmmss },
			std::pair{ 3, T::mmss },
			std::pair{ 7, T::hhmmss },
		}) {
		EXPECT_EQ(TimeFormatFromCode(code), format) << code;
	}
	EXPECT_EQ(TimeFormatToCode(T::Empty), 0);
	EXPECT_EQ(TimeFormatToCode(T::hhmm), 2);
	// The cast goes past TimeFormatFromCode, so timeString itself has to fall back to hours,
	// minutes and seconds for a value it does not know.
	EXPECT_EQ(timeString(QTime(13, 45, 10), T(7)), "13:45:10");
}

TEST(TimeFormats, EnglishTexts) {
	// Must stand before the element, which takes its first text from the clock, and so is also
	// destroyed after it.
	const auto clock = FakeClock();
	auto time = Time(QPointF());
	EXPECT_EQ(time.dateFormat(), DateFormat::cwmdy);
	EXPECT_EQ(time.text(), "Friday,January 05,2024 13:45:10");
	time.setDateFormat(DateFormat::Empty);
	time.setTimeFormat(TimeFormat::hhmm);
	EXPECT_EQ(time.text(), "13:45");
	time.setTimeFormat(TimeFormat::Empty);
	EXPECT_EQ(time.text(), QString());

	// A Chinese format becomes the first format of this interface.
	auto format = DateFormat::nyyMMdd;
	// dateString takes the format by reference and writes the replacement back, hence the variable
	// instead of a constant: nyyMMdd goes in, cwmdy comes out.
	EXPECT_EQ(dateString(kFriday.date(), format), "Friday,January 05,2024");
	EXPECT_EQ(format, DateFormat::cwmdy);
	format = DateFormat::cdmy;
	EXPECT_EQ(dateString(kFriday.date(), format), "05 January,2024");
	format = DateFormat::ymd;
	EXPECT_EQ(dateString(kFriday.date(), format), "24/01/05");
}

TEST(TimeFormats, ChineseTexts) {
	const auto clock = FakeClock();
	// Set before the element is built, because the default format is chosen from the interface at
	// that moment.
	const auto chinese = ScopedInterface(true);
	auto time = Time(QPointF());
	EXPECT_EQ(time.dateFormat(), DateFormat::yyyyMMddd);
	EXPECT_TRUE(time.text().startsWith(QString::fromUtf8("2024年01月05日"))) << time.text().toStdString();
	EXPECT_TRUE(time.text().endsWith(" 13:45:10"));
	EXPECT_EQ(time.serialization()["lang"], 1);
	auto format = DateFormat::cmdy;
	(void)dateString(kFriday.date(), format);
	EXPECT_EQ(format, DateFormat::yyyyMMddd);
}

TEST(TimeFormats, CodesUnderBothInterfaces) {
	const auto friday = Millis(kFriday);
	{
		const auto english = ScopedInterface(false);
		auto time = Read(TimeRecord(3, 1, friday));
		ASSERT_NE(time, nullptr);
		EXPECT_EQ(time->dateFormat(), DateFormat::cmdy);
		EXPECT_EQ(time->text(), "January 05,2024 13:45:10");
		const auto written = time->serialization();
		EXPECT_EQ(written["formatter"], 3);
		EXPECT_EQ(written["formatterTime"], 1);
		EXPECT_EQ(written["lang"], 3);
		EXPECT_EQ(written["data"], friday.toStdString());

		// Written under Chinese as yyyyMMdd, "formatter" 2: here cwdmy.
		time = Read(TimeRecord(2, 0, friday));
		EXPECT_EQ(time->dateFormat(), DateFormat::cwdmy);
		EXPECT_EQ(time->timeFormat(), TimeFormat::Empty);
		EXPECT_EQ(time->text(), "Friday,05 January,2024");
	}
	{
		const auto chinese = ScopedInterface(true);
		// The record of the English block again: code 3 now reads as nyyyyMMdd and is still
		// written as 3, so a file passes through either interface with its code unchanged.
		auto time = Read(TimeRecord(3, 1, friday));
		EXPECT_EQ(time->dateFormat(), DateFormat::nyyyyMMdd);
		EXPECT_EQ(time->text(), "2024/01/05 13:45:10");
		EXPECT_EQ(time->serialization()["formatter"], 3);
		time = Read(TimeRecord(10, 1, friday));
		EXPECT_EQ(time->dateFormat(), DateFormat::yyyyMMddd);
	}
}

// The language texts of another interface while it lives.
class ScopedTexts final {
public:
	explicit ScopedTexts(const QString &file) {
		Lang::GetInstance().loadFromCustomFile(file);
	}
	// Loads the default texts, not those that were loaded before, so scopes of this class must not
	// be nested.
	~ScopedTexts() {
		Lang::GetInstance().loadFromCustomFile(":/langs/lang.strings");
	}
};

// The stored lines are the text of the language the label was written in:
// read in that language they are drawn as stored, read in another the
// element draws its own text, which its size is measured for.
TEST(TimeFormats, StoredLinesAfterALanguageSwitch) {
	const auto friday = Millis(kFriday);
	const auto english = QString("Friday,January 05,2024 13:45:10");
	struct Case {
		QString texts;
		QStringList stored;
		QString shown;
		bool kept;
	};
	const auto cases = std::vector<Case>{
		{ ":/langs/lang.strings", { english }, english, true },
		{
			":/langs/lang.strings",
			{ "Friday,January", "05,2024 13:45:10" },
			english,
			true,
		},
		{
			":/langs/lang_fr.strings",
			{ english },
			QString::fromUtf8("vendredi,janvier 05,2024 13:45:10"),
			false,
		},
		{
			":/langs/lang_fr.strings",
			{ "Friday,January", "05,2024 13:45:10" },
			QString::fromUtf8("vendredi,janvier 05,2024 13:45:10"),
			false,
		},
	};
	for (const auto &c : cases) {
		// The texts have to be loaded before Read, since the element decides while reading whether
		// the stored lines still match its own text.
		const auto texts = ScopedTexts(c.texts);
		auto record = TimeRecord(1, 1, friday);
		auto lines = nlohmann::json::array();
		for (const auto &line : c.stored) {
			lines.push_back(line.toStdString());
		}
		record["stringList"] = lines;
		const auto time = Read(record);
		ASSERT_NE(time, nullptr);
		const auto where = (c.texts + " " + c.stored.join('|')).toStdString();
		EXPECT_EQ(time->text().toStdString(), c.shown.toStdString()) << where;
		EXPECT_EQ(time->shouldKeepSharedTextList(), c.kept) << where;
		// Kept lines are joined with a bar so that the place of each break is compared too. Lines
		// the element wrapped itself are joined with nothing, because only their characters are
		// fixed here and not where they break.
		if (c.kept) {
			EXPECT_EQ(
				time->textList().join('|').toStdString(),
				c.stored.join('|').toStdString()) << where;
		} else {
			EXPECT_EQ(
				time->textList().join(QString()).toStdString(),
				c.shown.toStdString()) << where;
		}
	}
}

TEST(TimeFormats, DataInSecondsOrMilliseconds) {
	const auto seconds = QString::number(kFriday.toSecsSinceEpoch());
	// Guards the premise of the test: this moment has 10 digits in seconds and 13 in milliseconds,
	// and both must lead to the same timestamp.
	ASSERT_EQ(seconds.size(), 10);
	EXPECT_EQ(Read(TimeRecord(1, 1, seconds))->timestamp(), kFriday.toMSecsSinceEpoch());
	EXPECT_EQ(Read(TimeRecord(1, 1, Millis(kFriday)))->timestamp(), kFriday.toMSecsSinceEpoch());
	EXPECT_EQ(Read(TimeRecord(1, 1, "soon"))->timestamp(), 0);
	// A negative time keeps the text the record gave.
	const auto negative = Read(TimeRecord(1, 1, "-5"));
	// Read as seconds and scaled by 1000, so -5 becomes -5000.
	EXPECT_EQ(negative->timestamp(), -5000);
	EXPECT_EQ(negative->text(), "-5");
}

TEST(TimeFormats, RealTimeFollowsTheClock) {
	auto clock = FakeClock();
	auto time = Time(QPointF());
	auto refreshing = std::vector<bool>();
	auto lifetime = rpl::lifetime();
	// Notes at each change whether the element marks it as a clock refresh. The lifetime is
	// declared last and so ends first, before the vector and the element the lambda refers to.
	time.changes() | rpl::start_with_next([&](rpl::empty_value) {
		refreshing.push_back(time.isRefreshingRealTime());
	}, lifetime);

	const auto all = [&](bool value) {
		// all_of is true for an empty range, so the first condition makes the check fail when no
		// change was reported at all.
		return !refreshing.empty()
			&& std::all_of(refreshing.begin(), refreshing.end(), [&](bool v) {
				return v == value;
			});
	};
	clock.now += 60000;
	// Switching on takes the new time at once, 13:46:10 after the added minute, and counts as an
	// ordinary change rather than a refresh.
	time.setIsRealTime(true);
	EXPECT_EQ(time.text(), "Friday,January 05,2024 13:46:10");
	EXPECT_TRUE(all(false));

	// Within the same second nothing changes.
	refreshing.clear();
	clock.now += 500;
	time.refreshRealTime();
	EXPECT_TRUE(refreshing.empty());
	clock.now += 500;
	// Twice 500 ms make a full second, so this call is the first to have a new text to show.
	time.refreshRealTime();
	EXPECT_EQ(time.text(), "Friday,January 05,2024 13:46:11");
	// The scene leaves the saved state alone for these changes.
	EXPECT_TRUE(all(true));
	EXPECT_FALSE(time.isRefreshingRealTime());

	// The timer runs the same refresh.
	clock.now += 1000;
	// No refresh is called by hand here. The fake clock stands still while events are pumped, so
	// the result does not depend on how long the timer takes.
	EXPECT_TRUE(PumpUntil([&] { return time.text().endsWith("13:46:12"); }));

	// A locked element stops following.
	time.setLocked(true);
	// Following the clock would give 13:46:17 now.
	clock.now += 5000;
	time.refreshRealTime();
	EXPECT_TRUE(time.text().endsWith("13:46:12"));
	time.setIsRealTime(false);
}

TEST(TimeFormats, DoubleClickDoesNotEdit) {
	auto canvas = Canvas();
	const auto time = new Time(QPointF(100., 80.));
	canvas.scene()->addItem(time);
	time->setSelected(true);
	const auto point = canvas.at(time->sceneContentRect().center());
	QTest::mouseDClick(canvas.view()->viewport(), Qt::LeftButton, {}, point);
	QTest::mouseRelease(canvas.view()->viewport(), Qt::LeftButton, {}, point);
	canvas.settle();
	EXPECT_FALSE(time->isEditing());
	EXPECT_FALSE(time->isEditable());
}

} // namespace
