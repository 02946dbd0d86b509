// The RFID element: its data check, record, place on the label and its
// delete button.
#include "graphics_fixture.h"
#include "text_fixture.h"

#include "Graphics/Item/item_rfid.h"
#include "Graphics/Item/item_top_button.h"


#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

// One table covers both data types and a value that is neither. Ascii takes the range from space
// to tilde, so "~ !" passes while the line feed and the accented letter fail. Hex takes digits and
// letters of either case without asking for an even count, since "ABC" passes, but refuses the "x"
// of "0x12" and the space in "12 34". Empty text is an error for both types, yet not for type 2.
TEST(RfidElement, DataCheck) {
	struct Case {
		QString text;
		int type;
		bool invalid;
	};
	for (const auto &[text, type, invalid] : {
			Case{ "123456", Rfid::Ascii, false },
			Case{ "", Rfid::Ascii, true },
			Case{ "", Rfid::Hex, true },
			Case{ QString::fromUtf8("caf\xC3\xA9"), Rfid::Ascii, true },
			Case{ "a\nb", Rfid::Ascii, true },
			Case{ "~ !", Rfid::Ascii, false },
			Case{ "0A1b", Rfid::Hex, false },
			Case{ "ABC", Rfid::Hex, false },
			Case{ "0x12", Rfid::Hex, true },
			Case{ "12 34", Rfid::Hex, true },
			Case{ "", 2, false },
		}) {
		EXPECT_EQ(IsErrorRfidContent(text, type), invalid) << text.toStdString() << " " << type;
	}
	auto rfid = Rfid(false, false);
	EXPECT_EQ(rfid.text(), "123456");
	EXPECT_EQ(rfid.rfidStorageArea(), Rfid::Epc);
	EXPECT_EQ(rfid.rfidDataType(), Rfid::Ascii);
	EXPECT_FALSE(rfid.isErrorRfidContent());
	EXPECT_TRUE(rfid.isRfidItem());
	EXPECT_EQ(rfid.type(), 14);
	rfid.setCodeFormat(Rfid::Hex);
	EXPECT_EQ(rfid.codeFormat(), Rfid::Hex);
}

TEST(RfidElement, Record) {
	auto record = nlohmann::json::object();
	record["type"] = 14;
	record["x"] = 0.;
	record["y"] = 0.;
	record["width"] = 399.;
	record["height"] = 239.;
	// The stored 12 is not kept: the element reads back with a z value of 0.
	record["zIndex"] = 12.;
	auto built = BuildFromRecord(record, ReadContext());
	// built keeps ownership, so this pointer dangles once built is assigned again for the serial
	// record.
	const auto rfid = dynamic_cast<Rfid*>(built.get());
	ASSERT_NE(rfid, nullptr);
	// A record without rfidString gives empty text, not the "123456" of a newly constructed
	// element, so the content check fails straight away.
	EXPECT_EQ(rfid->text(), QString());
	EXPECT_TRUE(rfid->isErrorRfidContent());
	EXPECT_EQ(rfid->zValue(), 0.);
	EXPECT_EQ(rfid->paintRect(), QRectF(0., 0., 399., 239.));

	rfid->setText("E2003412");
	rfid->setRfidDataType(Rfid::Hex);
	const auto written = rfid->serialization();
	auto keys = std::vector<std::string>();
	for (const auto &[key, value] : written.items()) {
		keys.push_back(key);
	}
	// nlohmann::json iterates objects in key order, hence the alphabetical list. Comparing all of
	// it catches a surplus key as well as a lost one.
	EXPECT_EQ(keys, std::vector<std::string>({
		"excelTextColumn", "height", "isMatchExcel", "locked", "rfidDataType",
		"rfidStorageArea", "rfidString", "rotationAngle", "scale", "type",
		"width", "x", "y", "zIndex" }));
	EXPECT_EQ(written["width"], 399.);
	EXPECT_TRUE(written["rfidDataType"].is_number_integer());

	// A serial-number-bound one reads and writes its numbers.
	auto serial = written;
	serial["serialNoType"] = "14";
	serial["serialNoStart"] = 5;
	serial["serialNoIncrement"] = 2;
	serial["serialNoLength"] = 4;
	serial["serialNoIndex"] = 1;
	built = BuildFromRecord(serial, ReadContext());
	const auto bound = dynamic_cast<Rfid*>(built.get());
	EXPECT_TRUE(bound->isMatchSerialNumber());
	// 5 + 1 * 2 = 7, padded to four digits; it takes the place of the rfidString "E2003412" still
	// in the record.
	EXPECT_EQ(bound->text(), "0007");
	EXPECT_EQ(bound->serialization()["serialNoType"], "14");
}

TEST(RfidElement, OnTheCanvas) {
	auto canvas = Canvas(QSizeF(400., 240.));
	const auto rfid = new Rfid(false, false);
	canvas.scene()->addItem(rfid);
	rfid->setSelected(false);
	canvas.settle();
	EXPECT_EQ(rfid->paintRect(), QRectF(0., 0., 400., 240.));
	const auto tab = rfid->rfidButtonRect();
	// The tab hangs below the 240-high label, so the bounding rectangle has to reach past the
	// painted one.
	EXPECT_GT(tab.top(), 240.);
	EXPECT_TRUE(rfid->boundingRect().contains(tab));
	ASSERT_NE(rfid->deleteButton(), nullptr);
	EXPECT_EQ(rfid->deleteButton()->scene(), canvas.scene());
	EXPECT_FALSE(rfid->deleteButton()->isVisible());

	// Below the label, off the tab: not the element's.
	canvas.click(QPointF(100., 250.));
	EXPECT_FALSE(rfid->isSelected());
	// The tab picks it; dragging does not move it.
	canvas.click(tab.center());
	EXPECT_TRUE(rfid->isSelected());
	canvas.drag(QPointF(200., 120.), QPointF(260., 160.));
	EXPECT_EQ(rfid->pos(), QPointF());
	// The button may appear some time after the selection, so events are pumped until it does.
	EXPECT_TRUE(PumpUntil([&] { return rfid->deleteButton()->isVisible(); }));

	// Out of the scene, its button goes with it; back, the button too.
	canvas.scene()->removeItem(rfid);
	EXPECT_EQ(rfid->deleteButton()->scene(), nullptr);
	canvas.scene()->addItem(rfid);
	EXPECT_EQ(rfid->deleteButton()->scene(), canvas.scene());
	// After the second addItem() the scene owns the element again; deleting it here takes it out
	// of the scene before the canvas goes.
	delete rfid;
}

TEST(RfidElement, PaintsOnSmallAndLargeLabels) {
	for (const auto size : { QSizeF(60., 40.), QSizeF(400., 240.) }) {
		auto canvas = Canvas(size);
		const auto rfid = new Rfid(false, false);
		canvas.scene()->addItem(rfid);
		rfid->setText(QString(80, 'A'));
		EXPECT_GT(DarkPixels(PaintElement(rfid)), 0);
		// This text fails the Ascii check, and painting must still leave something visible.
		rfid->setText(QString::fromUtf8("\xC3\xA9"));
		EXPECT_GT(DarkPixels(PaintElement(rfid)), 0);
	}
}

} // namespace
