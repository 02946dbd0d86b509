// The serial-number element: its text, reading and the row pager.
#include "graphics_fixture.h"
#include "text_fixture.h"

#include "Graphics/Item/item_serial_number.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

constexpr auto kMax = std::numeric_limits<int>::max();
constexpr auto kMin = std::numeric_limits<int>::min();

nlohmann::json SerialRecord() {
	// The current number 4 lies below the start of 10, which the reading test relies on.
	auto result = TextRecord("1");
	result["type"] = 13;
	result["serialNoType"] = "13";
	result["serialNoStart"] = 10;
	result["serialNoIncrement"] = 1;
	result["serialNoPrefix"] = "";
	result["serialNoSuffix"] = "";
	result["serialNoLength"] = 1;
	result["serialNoCurrent"] = 4;
	result["serialNoIndex"] = 0;
	return result;
}

std::unique_ptr<SerialNumber> Read(const nlohmann::json &record) {
	auto built = BuildFromRecord(record, ReadContext());
	return std::unique_ptr<SerialNumber>(dynamic_cast<SerialNumber*>(built.release()));
}

TEST(SerialNumberElement, Texts) {
	struct Case {
		QString prefix;
		int start;
		int increment;
		int index;
		int length;
		QString suffix;
		QString text;
	};
	auto element = SerialNumber(QPointF());
	EXPECT_EQ(element.text(), "1");
	EXPECT_TRUE(element.isMatchSerialNumber());
	// The number is start + index * increment, so 1 + 3 * -2 gives -5. Length is a least width
	// that counts the sign, hence "-05" for 3, and a longer number such as 12345 is not cut.
	// Results outside the int range stop at its ends: kMax + 1 stays kMax, and kMin - 6 stays
	// kMin.
	for (const auto &[prefix, start, increment, index, length, suffix, text] : {
			Case{ "A-", 7, 1, 0, 3, "-B", "A-007-B" },
			Case{ "A-", 7, 1, 0, 0, "-B", "A-7-B" },
			Case{ "", 12345, 1, 0, 3, "", "12345" },
			Case{ "A", 1, 1, 4, 3, "B", "A005B" },
			Case{ "", 1, -2, 3, 1, "", "-5" },
			Case{ "", 1, -2, 3, 3, "", "-05" },
			Case{ "", kMax, 1, 1, 1, "", QString::number(kMax) },
			Case{ "", kMin, 3, -2, 1, "", QString::number(kMin) },
			// The pattern is filled in one pass.
			Case{ "%2", 3, 1, 0, 1, "%1", "%23%1" },
		}) {
		// One element runs through all the rows, so each row sets all six values and nothing is
		// left from the row before.
		element.serialNoPrefix = prefix;
		element.serialNoSuffix = suffix;
		element.serialNoIncrement = increment;
		element.serialNoLength = length;
		element.setStart(start);
		element.setIndex(index);
		EXPECT_EQ(element.text(), text) << text.toStdString();
	}
	// Prefix "%2", suffix "%1" and length 1 remain from the last row.
	element.setStart(1);
	element.setIncrement(5);
	element.setIndex(0);
	// One step on gives 1 + 5 = 6.
	element.next();
	EXPECT_EQ(element.text(), "%26%1");
	// last() goes back one step rather than to the end: 6, then 1, then -4, with the index passing
	// below zero.
	element.last();
	element.last();
	EXPECT_EQ(element.text(), "%2-4%1");
}

TEST(SerialNumberElement, Reading) {
	auto record = SerialRecord();
	auto element = Read(record);
	ASSERT_NE(element, nullptr);
	// The stored 4 is behind the start and reads as 10; the 17 further down is ahead of it and is
	// kept.
	EXPECT_EQ(element->serialNoCurrent, 10);
	EXPECT_EQ(element->serialNoIndex, 0);
	EXPECT_EQ(element->text(), "10");

	record["serialNoCurrent"] = 17;
	record["serialNoPrefix"] = "N";
	EXPECT_EQ(Read(record)->text(), "N17");

	// Missing keys read as defaults: start 0, length 1, current start.
	struct Missing {
		const char *key;
		int start;
		int current;
		int length;
	};
	for (const auto &[key, start, current, length] : {
			Missing{ "serialNoCurrent", 10, 10, 3 },
			Missing{ "serialNoLength", 10, 10, 1 },
			Missing{ "serialNoStart", 0, 4, 3 },
		}) {
		// erase() changes the record, so each row begins with a fresh one. The length is 3
		// beforehand, so a result of 1 can come only from the default. Without a start, 4 is no
		// longer behind it and stays.
		record = SerialRecord();
		record["serialNoLength"] = 3;
		record.erase(key);
		element = Read(record);
		ASSERT_NE(element, nullptr) << key;
		EXPECT_EQ(element->serialNoStart, start) << key;
		EXPECT_EQ(element->serialNoCurrent, current) << key;
		EXPECT_EQ(element->serialNoLength, length) << key;
	}

	// Written back with its keys once.
	const auto written = Read(SerialRecord())->serialization();
	EXPECT_EQ(written["type"], 13);
	EXPECT_EQ(written["serialNoType"], "13");
	EXPECT_EQ(written["serialNoStart"], 10);
	// The corrected number is written, not the 4 that was read.
	EXPECT_EQ(written["serialNoCurrent"], 10);
}

TEST(SerialNumberElement, FollowsTheRowPager) {
	auto canvas = Canvas();
	// The pager is set before the element is constructed, because the constructor takes its row:
	// index 4 gives 1 + 4 = 5.
	canvas.scene()->setExcelCurrentInt(4);
	canvas.scene()->setSelectExcelRowCount(8);
	auto created = SerialNumber(QPointF());
	EXPECT_EQ(created.serialNoIndex, 4);
	EXPECT_EQ(created.text(), "5");
	const auto read = Read(SerialRecord());
	// Index and number are set to agree: 10 + 2 * 1 = 12.
	read->serialNoIndex = 2;
	read->serialNoCurrent = 12;

	// With no rows left, the created element returns to its first number, while the one read from
	// a record keeps its own. Neither was added to the scene.
	canvas.scene()->setSelectExcelRowCount(0);
	EXPECT_EQ(created.text(), "1");
	EXPECT_EQ(read->serialNoCurrent, 12);
}

TEST(SerialNumberElement, DoubleClickDoesNothing) {
	auto canvas = Canvas();
	const auto element = new SerialNumber(QPointF(100., 80.));
	canvas.scene()->addItem(element);
	element->setSelected(true);
	const auto point = canvas.at(element->sceneContentRect().center());
	// The events go to the viewport, which is where a QGraphicsView receives its mouse input, so
	// the point has to be in viewport coordinates.
	QTest::mouseDClick(canvas.view()->viewport(), Qt::LeftButton, {}, point);
	QTest::mouseRelease(canvas.view()->viewport(), Qt::LeftButton, {}, point);
	canvas.settle();
	EXPECT_FALSE(element->isEditing());
	EXPECT_TRUE(element->isSelected());
	EXPECT_EQ(element->text(), "1");
}

} // namespace
