/*
 * Pins down the rules behind the print dialog, such as page sizes in dots, margins, turns, cut
 * options, page ranges and record fields, by calling the free functions with plain values and
 * comparing results. Most tests walk a table of cases and stream the case's inputs into the
 * failure message, so a broken row can be told from its neighbours. The last test takes its
 * expected images from QPainter instead of a table, on pages drawn by StripedPage. The tests share
 * no state and may run in any order.
 */
#include "dialogs/print_record.h"
#include "dialogs/print_rules.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace test::dialogs {
namespace {

using namespace Dialog;

TEST(PrintRules, ResolutionTable) {
	const std::pair<int, int> cases[] = {
		{ 0, 203 }, { 1, 300 }, { 2, 600 }, { 3, 180 }, { 4, 288 },
		{ 5, 300 }, { 6, 300 }, { 7, 300 },
	};
	for (const auto &[index, dpi] : cases) {
		EXPECT_EQ(DpiForResolutionIndex(index), dpi) << index;
	}
}

TEST(PrintRules, CanvasSizes) {
	struct Case {
		const char *device;
		float width;
		float height;
		int dpi;
		QSize canvas;
	};
	// At 300 dpi a millimetre is 11.81 dots, so 50 mm is 590.55 and gives 590. The 50.8 mm label
	// gives 590 too, because the fraction of a millimetre goes first; otherwise it would be 600.
	// Both K57 names give a width of 288 dots where the label alone would need 399 or 639, while
	// the height still follows the label.
	const Case cases[] = {
		// Whole millimetres first, then dots, truncated.
		{ "V24-1", 50.f, 20.f, 300, { 590, 236 } },
		{ "V24-1", 50.8f, 20.5f, 300, { 590, 236 } },
		{ "V24-1", 50.f, 30.f, 203, { 399, 239 } },
		{ "K57-2", 50.f, 30.f, 203, { 288, 239 } },
		{ "HK57-2", 80.f, 12.f, 203, { 288, 95 } },
		{ "", 40.f, 30.f, 203, { 319, 239 } },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(
			PrinterCanvasSize(c.device, c.width, c.height, c.dpi / 25.4),
			c.canvas) << c.device << " " << c.width << "x" << c.height;
	}
}

TEST(PrintRules, K57Margins) {
	const auto dots = 203 / 25.4;
	struct Case {
		const char *device;
		const char *label;
		float height;
		int left;
	};
	// A left margin comes out only for a K57 device with a label name starting with G, in either
	// case. The 15 mm row works like the 12 mm one: (288 - 15 * 7.99) / 2 - 2.5 * 7.99 = 64.08.
	const Case cases[] = {
		// (288 - 10 * 7.99) / 2 - 3.0 * 7.99 = 80.06.
		{ "K57-1", "G10x40", 10.f, 80 },
		// (288 - 12 * 7.99) / 2 - 2.5 * 7.99 = 76.08.
		{ "K57-1", "g12x40", 12.f, 76 },
		{ "HK57-1", "G15", 15.f, 64 },
		{ "K57-1", "W10x40", 10.f, 0 },
		{ "V24-1", "G10x40", 10.f, 0 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(K57PageLeft(c.device, c.label, c.height, dots), c.left)
			<< c.device << " " << c.label;
	}
}

TEST(PrintRules, TurnsAndContentSize) {
	// Rows are the page argument, columns the direction. The second row is not simply the first
	// less 90: directions 3 and 4 give 0 there.
	const int turns[2][5] = {
		{ 0, 90, 180, -90, 0 },
		{ -90, 0, 90, 0, 0 },
	};
	for (auto page = 0; page != 2; ++page) {
		for (auto direction = 0; direction != 5; ++direction) {
			EXPECT_EQ(PageTurnDegrees(page, direction), turns[page][direction])
				<< page << " " << direction;
		}
	}
	// A label of whole millimetres is painted on the page the printer
	// takes, dot for dot, at either resolution.
	for (const auto dpi : { 203, 300 }) {
		for (const auto &[width, height] : { std::pair{ 50, 30 }, { 40, 30 }, { 100, 60 }, { 57, 25 }, { 15, 12 } }) {
			EXPECT_EQ(
				ContentSizeDots(width, height, 0, 0, 0, 0, dpi / 25.4, 0),
				PrinterCanvasSize("V24-1", float(width), float(height), dpi / 25.4))
				<< width << "x" << height << " at " << dpi;
		}
	}
	const auto dots = 203 / 25.4;
	EXPECT_EQ(ContentSizeDots(50, 30, 0, 0, 0, 0, dots, 0), QSize(399, 239));
	EXPECT_EQ(ContentSizeDots(50, 30, 0, 0, 0, 0, dots, 1), QSize(239, 399));
	// The first and third margins come off the width, the second and fourth off the height, before
	// the conversion to dots: 48 mm * 7.99 = 383.6 and 27.5 mm * 7.99 = 219.8, both truncated.
	EXPECT_EQ(ContentSizeDots(50, 30, 1, 2, 1, 0.5, dots, 0), QSize(383, 219));
}

TEST(PrintRules, LabelTypesAndCutOptions) {
	// With the flag false the index is ignored: 2 would otherwise mean LabelContinuous.
	EXPECT_EQ(LabelTypeFor(false, 2), Ui::Platform::LabelPrinterSetting);
	const std::pair<int, Ui::Platform::LabelType> types[] = {
		{ 0, Ui::Platform::LabelPrinterSetting },
		{ 1, Ui::Platform::LabelGap },
		{ 2, Ui::Platform::LabelContinuous },
		{ 3, Ui::Platform::LabelBlackMark },
	};
	for (const auto &[index, type] : types) {
		EXPECT_EQ(LabelTypeFor(true, index), type) << index;
	}
	struct Case {
		CutChoice choice;
		int option;
	};
	// -1 means no cut option. Manual cut matters at cutter index 0, where it turns -1 into 4; at
	// index 1 the result is 2 with or without it. An index outside the list, such as 7, also gives
	// -1.
	const Case cases[] = {
		{ { false, 0, false, false, 0 }, -1 },
		{ { true, 0, false, false, 0 }, -1 },
		{ { true, 0, true, false, 0 }, 4 },
		{ { true, 1, true, false, 0 }, 2 },
		{ { true, 2, false, false, 0 }, 3 },
		{ { true, 3, false, false, 0 }, 1 },
		{ { true, 7, false, false, 0 }, -1 },
		{ { false, 0, false, true, 0 }, 3 },
		{ { false, 0, false, true, 1 }, 4 },
		// The cutter box wins over the print mode box.
		{ { true, 1, false, true, 1 }, 2 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(CutOptionFor(c.choice), c.option)
			<< c.choice.cutterShown << c.choice.cutterIndex << c.choice.manualCut
			<< c.choice.printModeShown << c.choice.printModeIndex;
	}
}

// The page is scaled by the smaller of 280 / width and 180 / height, keeping its shape. For 400 x
// 240 that is min(0.7, 0.75), so 280 x 168. Small pages are enlarged: 100 x 100 becomes 180 x 180.
TEST(PrintRules, PreviewSizes) {
	// 50 x 30 mm at 8 units per millimetre, and 20 x 40 mm.
	EXPECT_EQ(PreviewFitSize(QSize(400, 240)), QSize(280, 168));
	EXPECT_EQ(PreviewFitSize(QSize(160, 320)), QSize(90, 180));
	EXPECT_EQ(PreviewFitSize(QSize(100, 100)), QSize(180, 180));
	EXPECT_EQ(PreviewDrawnSize(QSize(280, 168)), QSize(280, 168));
	EXPECT_EQ(PreviewDrawnSize(QSize(90, 180)), QSize(90, 180));
	EXPECT_EQ(PreviewDrawnSize(QSize(100, 100)), QSize(180, 180));
}

TEST(PrintRules, RangeRules) {
	// Typing.
	EXPECT_EQ(TypedTo(9, 999), 9);
	EXPECT_EQ(TypedTo(1200, 999), 999);
	EXPECT_EQ(TypedTo(0, 999), 1);
	EXPECT_EQ(TypedFrom(7, 3), 3);
	EXPECT_EQ(TypedFrom(0, 3), 1);
	// Leaving a field.
	struct Case {
		bool from;
		QString fromText;
		QString toText;
		PageRange range;
	};
	// Leaving a field differs from typing in it: a first page of 0 becomes the last page here, 5,
	// where typing turned it into 1. An empty last page takes the first page's number.
	const Case cases[] = {
		{ true, "7", "3", { 3, 3 } },
		{ true, "0", "5", { 5, 5 } },
		{ true, "2", "5", { 2, 5 } },
		{ false, "3", "", { 3, 3 } },
		{ false, "3", "6", { 3, 6 } },
		{ false, "3", "1200", { 3, 999 } },
		{ false, "3", "3", { 3, 3 } },
	};
	for (const auto &c : cases) {
		const auto range = c.from
			? FromLeft(c.fromText, c.toText)
			: ToLeft(c.fromText, c.toText, 999);
		// Just the field being left is compared; the other end of the returned range is not
		// checked.
		EXPECT_EQ(c.from ? range.from : range.to, c.from ? c.range.from : c.range.to)
			<< c.from << " " << c.fromText.toStdString() << "-" << c.toText.toStdString();
	}
}

TEST(PrintRules, BarcodeErrorRows) {
	// Column 2 with a header row and selected rows {4, 7}: page 2 is row 7.
	EXPECT_EQ(BarcodeErrorRow(2, { 4, 7 }, true), 7);
	// Without a header the zero-based row 4 is reported as 5.
	EXPECT_EQ(BarcodeErrorRow(1, { 4, 7 }, false), 5);
	// Page 3 lies past the two selected rows, so the page number itself comes back.
	EXPECT_EQ(BarcodeErrorRow(3, { 4, 7 }, true), 3);
	EXPECT_EQ(BarcodeErrorRow(1, { 0 }, true), 1);
}

TEST(PrintRecord, StockFields) {
	struct Case {
		RecordStock stock;
		int type;
		QString size;
		int width;
	};
	// The size text puts height before width and keeps the fraction, while labelWidth is cut to
	// whole millimetres: 50.5 is stored as 50. A true first flag makes the type 0 whatever the
	// stock says.
	const Case cases[] = {
		{ { false, 3, "A", 50.f, 20.f }, 3, "20mm*50mm", 50 },
		{ { false, 2, "B", 50.5f, 30.f }, 2, "30mm*50.5mm", 50 },
		{ { true, 2, "C", 40.f, 30.f }, 0, "30mm*40mm", 40 },
	};
	for (const auto &c : cases) {
		auto record = PrintRecordConect();
		FillRecordStock(record, c.stock);
		EXPECT_EQ(record.labelType, c.type);
		EXPECT_EQ(record.labelSize, c.size);
		EXPECT_EQ(record.labelWidth, c.width);
		EXPECT_EQ(record.labelName, c.stock.name);
	}
	// The shown size has width first, the reverse of the recorded labelSize.
	EXPECT_EQ(ShownLabelSize(50.f, 20.f), "50mm*20mm");
	// The accented letter takes two bytes in UTF-8, so the nine characters are ten bytes and the
	// Base64 ends in two padding signs.
	EXPECT_EQ(EncodeRecordJson(QString::fromUtf8("{\"a\":\"é\"}")), "eyJhIjoiw6kifQ==");
	const auto path = NewPreviewPicturePath("/u/");
	EXPECT_TRUE(QRegExp("/u/[0-9a-f]{32}\\.png").exactMatch(path)) << path.toStdString();
	EXPECT_NE(path, NewPreviewPicturePath("/u/"));
}

// A page of black and white stripes and a grey corner, with alpha.
QImage StripedPage(QSize size, QImage::Format format, int alpha) {
	auto result = QImage(size, format);
	for (auto y = 0; y != size.height(); ++y) {
		for (auto x = 0; x != size.width(); ++x) {
			// Cells are 3 dots wide and 2 high and alternate both ways, so a page shifted by a
			// single dot no longer matches.
			const auto dark = ((x / 3 + y / 2) % 2) != 0;
			const auto value = (x < 4 && y < 4) ? 128 : dark ? 0 : 255;
			result.setPixelColor(x, y, QColor(value, value, value, alpha));
		}
	}
	return result;
}

TEST(PrintRules, PagePlacedAsPainted) {
	struct Case {
		QSize canvas;
		QSize page;
		QPoint point;
		QRect part;
		QImage::Format format = QImage::Format_ARGB32;
		int alpha = 255;
	};
	const auto whole = [](QSize size) { return QRect(QPoint(), size); };
	// The points and parts cover a page cut at the left edge, one running over the right and
	// bottom, one wholly off the canvas, and a part that starts outside the page and runs past its
	// bottom.
	const Case cases[] = {
		{ { 40, 24 }, { 40, 24 }, { 0, 0 }, whole({ 40, 24 }) },
		{ { 40, 24 }, { 30, 20 }, { 5, 2 }, whole({ 30, 20 }) },
		{ { 40, 24 }, { 50, 30 }, { -7, 0 }, whole({ 50, 30 }) },
		{ { 40, 24 }, { 30, 20 }, { 25, 10 }, whole({ 30, 20 }) },
		{ { 40, 24 }, { 30, 20 }, { 60, 0 }, whole({ 30, 20 }) },
		{ { 40, 24 }, { 50, 30 }, { 0, 0 }, QRect(0, 0, 40, 24) },
		{ { 40, 24 }, { 30, 20 }, { 3, 3 }, QRect(-2, 5, 30, 30) },
		{ { 40, 24 }, { 30, 20 }, { 0, 0 }, whole({ 30, 20 }),
			QImage::Format_RGB32 },
		{ { 40, 24 }, { 30, 20 }, { 0, 0 }, whole({ 30, 20 }),
			QImage::Format_ARGB32_Premultiplied },
		// Not opaque: painted over white.
		{ { 40, 24 }, { 40, 24 }, { 0, 0 }, whole({ 40, 24 }),
			QImage::Format_ARGB32, 100 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message()
			<< c.point.x() << "," << c.point.y() << " "
			<< c.page.width() << "x" << c.page.height());
		const auto page = StripedPage(c.page, c.format, c.alpha);
		auto expected = QImage(c.canvas, QImage::Format_ARGB32);
		expected.fill(Qt::white);
		{
			// The painter lives in its own block so that it has finished with the image before the
			// comparison.
			auto p = QPainter(&expected);
			p.drawImage(c.point, page, c.part);
		}
		// The buffer of an earlier page: what the page leaves uncovered
		// turns white.
		auto canvas = QImage(c.canvas, QImage::Format_ARGB32);
		canvas.fill(Qt::red);
		PlacePageOnCanvas(canvas, c.point, page, c.part);
		EXPECT_TRUE(canvas == expected);
	}
}

} // namespace
} // namespace test::dialogs
