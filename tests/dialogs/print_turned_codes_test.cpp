// Turned codes as the printer gets them: every kind of code at each edge
// and corner of the label, in each turn and with its mirror copy, laid
// out at one resolution and printed at the same or the other, the page
// rebuilt by the printer simulator, measured and read by two readers,
// and its place compared with the editor's rectangle and the preview.
#define ZX_USE_UTF8
#include "print_codes.h"
#include "print_scene_fixture.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_qrcode.h"
#include "support/read_with_tool.h"
#include "support/slowness.h"

#include <QtCore/QStandardPaths>
#include <QtGui/QPainter>

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>

namespace test::dialogs {
namespace {

using Dialog::PrintPreview;
using F = ZXing::BarcodeFormat;

constexpr auto kEditorDpi = 203.;
constexpr auto kWidthMm = 50.f;
constexpr auto kHeightMm = 40.f;
constexpr auto kPreviewPerMm = 8.;

using Kind = PrintedCode;

// The runs of dark and light dots along a row, first to last dark dot.
std::vector<int> BarRuns(const QImage &image, int y) {
	auto result = std::vector<int>();
	const auto line = image.constScanLine(y);
	auto from = 0;
	auto till = image.width();
	while (from < till && line[from] >= 128) {
		++from;
	}
	while (till > from && line[till - 1] >= 128) {
		--till;
	}
	for (auto x = from; x < till;) {
		const auto dark = line[x] < 128;
		auto end = x;
		while (end < till && (line[end] < 128) == dark) {
			++end;
		}
		result.push_back(end - x);
		x = end;
	}
	return result;
}

// The box of a bar code's bars in `box`, the ink of a symbol turned by
// `turn`: along its length from its first bar to its last on a line
// through the bars off the digits, across it the whole box.
QRect BarsBox(const QImage &image, const QRect &box, int turn) {
	if (box.isEmpty()) {
		return box;
	}
	const auto along = (turn % 180) == 0;
	// The digits lie under the bars as the code reads.
	const auto line = (turn == 0) ? (box.top() + 2)
		: (turn == 90) ? (box.right() - 2)
		: (turn == 180) ? (box.bottom() - 2)
		: (box.left() + 2);
	auto first = -1;
	auto last = -1;
	const auto from = along ? box.left() : box.top();
	const auto till = along ? box.right() : box.bottom();
	for (auto i = from; i <= till; ++i) {
		const auto x = along ? i : line;
		const auto y = along ? line : i;
		if (image.constScanLine(y)[x] < 128) {
			last = i;
			first = (first < 0) ? i : first;
		}
	}
	if (first < 0) {
		return QRect();
	}
	return along
		? QRect(first, box.top(), last - first + 1, box.height())
		: QRect(box.left(), first, box.width(), last - first + 1);
}

// A rectangle in millimetres of the label from one in dots of an image
// whose label starts at `left`.
QRectF Millimetres(const QRect &dots, int left, double perMm) {
	return QRectF(
		(dots.left() - left) / perMm,
		dots.top() / perMm,
		dots.width() / perMm,
		dots.height() / perMm);
}

enum class Place { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
const std::pair<Place, const char*> kPlaces[] = {
	{ Place::Left, "flush left" },
	{ Place::Right, "flush right" },
	{ Place::Top, "flush top" },
	{ Place::Bottom, "flush bottom" },
	{ Place::TopLeft, "top left" },
	{ Place::TopRight, "top right" },
	{ Place::BottomLeft, "bottom left" },
	{ Place::BottomRight, "bottom right" },
};

// One printed symbol of the sweep.
struct Symbol {
	QRectF editor; // mm of the label
	QRectF printed;
	QRectF previewed;
	// Bar codes: their bars; the others: as above.
	QRectF printedBars;
	QRectF previewedBars;
	int turn = 0;
	int module = 0;
	bool whole = false;
	bool zxing = false;
	bool other = false;
	bool inside = false; // within the editor's rectangle, within a dot
	bool onLabel = false;
	double previewOff = 0.; // mm
	double previewEnds = 0.; // mm, the ends of the bars too
};

// Per kind, turn and direction: the cases and how many held each way.
struct Row {
	int count = 0;
	int whole = 0;
	int zxing = 0;
	int other = 0;
	int insideOrNamed = 0;
	double previewOff = 0.;
	double previewEnds = 0.;
};

struct Direction {
	int layout = 203;
	int dpi = 203;
};

class PrintCodesFixture : public PrintCodesTest {
public:
	[[nodiscard]] Core::Label label() const override {
		auto result = Core::Label();
		result.labelName = "50x40";
		result.width = kWidthMm;
		result.height = kHeightMm;
		return result;
	}

	// Prints the label once, going on past the print check; the page the
	// printer rebuilt and the codes the check named.
	std::optional<QImage> print(Simulator &printer, QStringList &named) {
		return PrintCodesTest::print(printer, &named);
	}

	// A printer plugged in, the editor laying labels out at layoutDpi.
	Simulator &plugLaidOutAtLayoutDpi() {
		auto hooks = Graphics::InstalledEditorHooks();
		hooks.labelPrinterDpi = [this] { return layoutDpi; };
		Graphics::SetEditorHooks(std::move(hooks));
		return plug(203);
	}

	// The editor lays the label out again as at that printer.
	void layOutAt(int dpi) {
		layoutDpi = dpi;
		Graphics::NotifyLabelPrinterDpiChanged();
	}

	// A 62 x 30 mm label: 495.5 x 239.8 units at 203 dpi, no whole dots.
	void useLabel62x30() {
		auto stock = header->label();
		stock.labelName = "62x30";
		stock.width = 62.f;
		stock.height = 30.f;
		scene->setCurrentLabel(stock);
	}
};

class PrintTurnedCodesTest
	: public PrintCodesFixture
	, public ::testing::WithParamInterface<std::tuple<Direction, int, bool>> {
};

class PrintCodesOnTheOtherPrinterTest : public PrintCodesFixture {
};

// A label whose two turned codes at the floor of 300 dpi fill its height
// at 203.
class PrintCodesOnAShortLabelTest : public PrintCodesFixture {
public:
	[[nodiscard]] Core::Label label() const override {
		auto result = Core::Label();
		result.labelName = "50x30";
		result.width = 50.f;
		result.height = 30.f;
		return result;
	}
};

TEST_F(PrintCodesOnTheOtherPrinterTest, CodabarKeepsItsFloorAndCoversThePageFromItsStartOnALabelOfNoWholeDots) {
	// A 62 x 30 mm label is 495.5 x 239.8 units at 203 dpi, its page 495 x
	// 239 dots: a Codabar laid out at 300 and printed at 203, inside the
	// label and flush with its right edge, keeps its floor of two dots a
	// module in whole dots; the longer one, which then outgrows the page,
	// is named, covers the page from the end it starts at and is cut at
	// the edge it passes, never squeezed onto it; upright and turned half
	// round, where it starts at the right.
	useLabel62x30();
	auto &printer = plugLaidOutAtLayoutDpi();
	ASSERT_TRUE(setResolution(printer, 203));
	layOutAt(300);
	for (const auto turn : { 0, 180 })
	for (const auto content : { "A1234567890123456B", "A12345678901234567890123456B" })
	for (const auto flush : { false, true }) {
		clear();
		const auto c = Kind{ 9, "codabar", 0, content };
		const auto outgrows = (std::strlen(content) > 20);
		auto record = CodeRecord(c, QPointF(8., 8.), 1., 70., turn);
		record["textAttribution"]["fontSize"] = 10;
		const auto element = add(record);
		ASSERT_NE(element, nullptr);
		Flush();
		if (flush) {
			element->moveBy(scene->sceneRect().right() - element->sceneContentRect().right(), 0.);
		}
		const auto where = ::testing::Message() << content << " turned " << turn
			<< (flush ? " flush right" : " inside");
		ASSERT_TRUE(scene->sceneRect().contains(element->sceneContentRect())) << where;
		auto named = QStringList();
		const auto printed = print(printer, named);
		ASSERT_TRUE(printed.has_value()) << where;
		// Measured from the end it starts at.
		const auto page = printed->transformed(QTransform().rotate(turn));
		// It outgrows the frame the editor showed.
		EXPECT_EQ(named.size(), 1) << where;
		const auto box = InkBox(page, page.rect());
		ASSERT_FALSE(box.isEmpty()) << where;
		auto runs = BarRuns(page.copy(QRect(0, box.top() + 3, page.width(), 1)), 0);
		ASSERT_GT(runs.size(), 10u) << where;
		if (outgrows) {
			// The page covered from its first dot column, the code cut
			// at the other edge: its last bar may be cut.
			const auto labelDots = int(std::floor(62. * 203. / 25.4 + 1e-4));
			const auto centred = (page.width() - labelDots) / 2;
			const auto left = turn ? (page.width() - centred - labelDots) : centred;
			EXPECT_LE(box.left(), left + 4) << where;
			EXPECT_GE(box.right(), left + labelDots - 1 - 8) << where;
			runs.pop_back();
		}
		const auto module = *std::min_element(runs.begin(), runs.end());
		EXPECT_EQ(module, 2) << where << " " << ::testing::PrintToString(runs);
		for (auto i = 0; i != int(runs.size()); ++i) {
			EXPECT_EQ(runs[i] % module, 0) << where << ": run " << i << " of "
				<< runs[i] << " dots";
		}
	}
}

TEST_F(PrintCodesOnTheOtherPrinterTest, LabelLaidOutAtTheOtherPrinterPrintsInWholeDotsThroughThePreview) {
	// A 62 x 30 mm label laid out at 300 dpi, its long Codabar settled
	// there at its floor, printed through the preview at 203 dpi, whose
	// page of 495 x 239 dots is not the label's 495.5 x 239.8: the scene
	// is painted at one dot a unit, never fitted to the page. The code
	// keeps two whole dots a module; at 203 it is longer than the label,
	// so it is named, covers the page and is cut at its edge.
	useLabel62x30();
	auto &printer = plugLaidOutAtLayoutDpi();
	ASSERT_TRUE(setResolution(printer, 203));
	layOutAt(300);
	const auto content = "A0123456789012345678901234567B";
	const auto c = Kind{ 9, "codabar", 0, content };
	auto record = CodeRecord(c, QPointF(8., 8.), 1., 70.);
	record["textAttribution"]["fontSize"] = 10;
	const auto element = add(record);
	ASSERT_NE(element, nullptr);
	Flush();
	auto named = QStringList();
	const auto page = print(printer, named);
	ASSERT_TRUE(page.has_value());
	EXPECT_EQ(named.size(), 1);
	const auto labelDots = int(std::floor(62. * 203. / 25.4 + 1e-4));
	const auto left = (page->width() - labelDots) / 2;
	const auto box = InkBox(*page, page->rect());
	ASSERT_FALSE(box.isEmpty());
	EXPECT_LE(box.left(), left + 4);
	EXPECT_GE(box.right(), left + labelDots - 1 - 8);
	auto runs = BarRuns(page->copy(QRect(0, box.top() + 3, page->width(), 1)), 0);
	ASSERT_GT(runs.size(), 10u);
	// The last bar may be cut at the page's edge.
	runs.pop_back();
	const auto module = *std::min_element(runs.begin(), runs.end());
	auto whole = true;
	for (const auto run : runs) {
		whole = whole && (run % module == 0);
	}
	const auto crop = QuietCrop(*page, box, 20);
	const auto zxing = ReadWithZXing(crop, F::Codabar);
	std::cout << "62 x 30 mm laid out at 300, printed through the preview at 203: "
		<< module << " dots a module" << (whole ? " in whole dots" : ", not whole")
		<< ", " << named.size() << " named, ZXing read \"" << zxing << "\"" << std::endl;
	EXPECT_EQ(module, 2) << ::testing::PrintToString(runs);
	EXPECT_TRUE(whole) << ::testing::PrintToString(runs);
}

TEST_F(PrintCodesOnAShortLabelTest, TurnedCodeAndItsCopyNeverPrintIntoEachOther) {
	// A Code 128 C at its floor turned 90 or 270 degrees, flush with the
	// top or the bottom of a 50 x 30 mm label laid out at 300 dpi, its
	// mirror copy at the other edge: printed at 203 dpi each is half as
	// long again and would reach into the other. The copy keeps the
	// distance the editor showed from its source's far edge: the source
	// reads, and white as wide as that distance stands between the two.
	auto &printer = plugLaidOutAtLayoutDpi();
	ASSERT_TRUE(setResolution(printer, 203));
	layOutAt(300);
	const auto c = Kind{ 9, "code128c", 0, "12345678" };
	for (const auto turn : { 90, 270 })
	for (const auto top : { true, false }) {
		const auto where = ::testing::Message() << "turned " << turn
			<< (top ? " flush top" : " flush bottom");
		clear();
		const auto element = add(CodeRecord(c, QPointF(100., 40.), 1., 70., turn));
		ASSERT_NE(element, nullptr) << where;
		Flush();
		// As turned on the label.
		const auto shown = [](const Graphics::Item::Base *item) {
			return item->mapRectToScene(item->paintRect());
		};
		const auto label = scene->sceneRect();
		const auto content = shown(element);
		element->moveBy(
			label.center().x() - content.center().x(),
			top ? (label.top() - content.top()) : (label.bottom() - content.bottom()));
		const auto copy = scene->addMirrorItem(element);
		ASSERT_NE(copy, nullptr) << where;
		copy->setSelected(false);
		Flush();
		const auto a = shown(element);
		const auto b = shown(copy);
		const auto gap = std::max(b.top() - a.bottom(), a.top() - b.bottom());
		ASSERT_GT(gap, 0.) << where;
		const auto gapDots = int(std::floor(gap * 25.4 / kEditorDpi * 203. / 25.4));
		auto named = QStringList();
		const auto page = print(printer, named);
		ASSERT_TRUE(page.has_value()) << where;
		const auto box = InkBox(*page, page->rect());
		ASSERT_FALSE(box.isEmpty()) << where;
		// The widest white band across the codes' columns.
		auto widest = 0;
		auto bandTop = 0;
		auto run = 0;
		for (auto y = box.top(); y <= box.bottom(); ++y) {
			const auto line = page->constScanLine(y);
			auto ink = false;
			for (auto x = box.left(); x <= box.right() && !ink; ++x) {
				ink = (line[x] < 128);
			}
			run = ink ? 0 : (run + 1);
			if (run > widest) {
				widest = run;
				bandTop = y - run + 1;
			}
		}
		EXPECT_GE(widest, gapDots - 2) << where << ": " << gapDots
			<< " dots apart in the editor";
		// The source, read on its own side of the band.
		const auto source = top
			? QRect(box.left(), box.top(), box.width(), bandTop - box.top())
			: QRect(box.left(), bandTop + widest, box.width(), box.bottom() - bandTop - widest + 1);
		const auto upright = QuietCrop(*page, source, 20).transformed(QTransform().rotate(-turn));
		EXPECT_EQ(ReadWithZXing(upright, F::Code128), "12345678") << where;
	}
}

TEST_F(PrintCodesOnTheOtherPrinterTest, CheckNamesCodesTurnedOffTheQuartersThatDoNotHold) {
	// Bar codes at their floor turned 45 degrees (a file may turn them
	// so), printed at 203 dpi from either layout: a dot a module turned
	// off the printer's raster does not read, and the check names each;
	// laid out at 203 and turned a quarter, they are not named.
	const char *const kinds[][2] = {
		{ "code128", "KV-2026-0001" },
		{ "code39", "KORVID42" },
		{ "code93", "KORVID42" },
	};
	auto &printer = plugLaidOutAtLayoutDpi();
	ASSERT_TRUE(setResolution(printer, 203));
	for (const auto layout : { 203, 300 })
	for (const auto &kind : kinds)
	for (const auto turn : { 45, 90 }) {
		if (layout == 300 && turn == 90) {
			continue;
		}
		layOutAt(layout);
		const auto where = ::testing::Message() << kind[0] << " turned " << turn
			<< ", laid out at " << layout;
		clear();
		const auto c = Kind{ 9, kind[0], 0, kind[1] };
		const auto element = add(CodeRecord(c, QPointF(120., 110.), 1., 70., turn));
		ASSERT_NE(element, nullptr) << where;
		Flush();
		auto named = QStringList();
		const auto page = print(printer, named);
		ASSERT_TRUE(page.has_value()) << where;
		EXPECT_EQ(named.size(), (turn == 45) ? 1 : 0) << where << ": "
			<< named.join("; ").toStdString();
	}
}

TEST_F(PrintCodesOnTheOtherPrinterTest, ShortContentsPreviewWhereTheyPrint) {
	// Short contents of every bar code kind, whose digits may be wider
	// than their bars, at their narrowest width, upright and turned: the
	// preview shows the bars where the print puts them along the code's
	// length, in the four directions.
	struct Short {
		const char *codes;
		const char *content;
	};
	const Short shorts[] = {
		{ "codabar", "A1234B" }, { "code39", "CODE39" }, { "code93", "A1" },
		{ "code128", "A1" }, { "code128a", "A1" }, { "code128b", "a1" },
		{ "code128c", "12" }, { "itf25", "12" }, { "gs1128", "(10)1" },
		{ "ean8", "5512345" }, { "upce", "0123456" },
	};
	const auto table = !qEnvironmentVariableIsEmpty("KORVID_CODE_TABLE");
	auto &printer = plugLaidOutAtLayoutDpi();
	const Direction directions[] = { { 203, 203 }, { 203, 300 }, { 300, 203 }, { 300, 300 } };
	for (const auto direction : directions) {
		ASSERT_TRUE(setResolution(printer, direction.dpi));
		layOutAt(direction.layout);
		const auto perMm = direction.dpi / 25.4;
		const auto tolerance = 1. / kPreviewPerMm + 2. / perMm;
		for (const auto &s : shorts)
		for (const auto turn : { 0, 90 }) {
			const auto where = ::testing::Message() << s.codes << " " << s.content
				<< " turned " << turn << ", laid out at " << direction.layout
				<< ", printed at " << direction.dpi;
			clear();
			const auto c = Kind{ 9, s.codes, 0, s.content };
			const auto element = add(CodeRecord(c, QPointF(120., 80.), 1., 70., turn));
			ASSERT_NE(element, nullptr) << where;
			Flush();
			const auto editor = element->sceneContentRect();
			const auto area = [&](double per, int left) {
				const auto unit = 25.4 / kEditorDpi * per;
				return QRect(
					int(std::floor(editor.left() * unit)) + left - 40,
					int(std::floor(editor.top() * unit)) - 40,
					int(std::ceil(editor.width() * unit)) + 80,
					int(std::ceil(editor.height() * unit)) + 80);
			};
			openPreview();
			ASSERT_TRUE(preview) << where;
			const auto shown = preview->rePaintImage(1, false)
				.convertToFormat(QImage::Format_Grayscale8);
			delete preview.data();
			Flush();
			const auto previewBox = InkBox(shown, area(kPreviewPerMm, 0));
			const auto previewed = Millimetres(
				BarsBox(shown, previewBox, turn), 0, kPreviewPerMm);
			auto named = QStringList();
			const auto page = print(printer, named);
			ASSERT_TRUE(page.has_value()) << where;
			const auto labelDots = int(std::floor(kWidthMm * perMm + 1e-4));
			const auto labelLeft = (page->width() - labelDots) / 2;
			const auto printBox = InkBox(*page, area(perMm, labelLeft));
			const auto printed = Millimetres(
				BarsBox(*page, printBox, turn), labelLeft, perMm);
			ASSERT_FALSE(previewed.isEmpty()) << where;
			ASSERT_FALSE(printed.isEmpty()) << where;
			const auto off = (turn == 0)
				? std::abs(previewed.center().x() - printed.center().x())
				: std::abs(previewed.center().y() - printed.center().y());
			EXPECT_LE(off, tolerance) << where << ": bars printed "
				<< printed.x() << ", " << printed.y() << " " << printed.width()
				<< " x " << printed.height() << " mm, previewed " << previewed.x()
				<< ", " << previewed.y() << " " << previewed.width() << " x "
				<< previewed.height();
			if (table) {
				std::cout << direction.layout << "->" << direction.dpi << " "
					<< s.codes << " " << s.content << " turned " << turn
					<< ": preview off by " << off << " mm" << std::endl;
			}
		}
	}
}

TEST_P(PrintTurnedCodesTest, EveryKindAtEachEdgeAndCornerInEachTurn) {
	// Every kind of code, at its floor or larger, flush with each edge
	// and in each corner of a 50 x 40 mm label (no whole number of dots
	// at 203), with its mirror copy turned half round at the opposite
	// place: the source turned as the test asks, the copy half a turn
	// more. Each prints in equal whole dots a module, no fewer than its
	// kind needs, on the page, read by two readers (ZXing alone for a
	// PDF417); within its editor's rectangle or named by the print check;
	// and the preview shows it where it prints, within one of its pixels
	// and two dots.
	const auto [direction, turn, larger] = GetParam();
	const auto dpi = direction.dpi;
	const auto zbar = !QStandardPaths::findExecutable("zbarimg").isEmpty();
	const auto dmtx = !QStandardPaths::findExecutable("dmtxread").isEmpty();
	const auto table = !qEnvironmentVariableIsEmpty("KORVID_CODE_TABLE");
	// The sanitizer build takes the corners, each two edges at once; a
	// slow checker (valgrind) the bottom right one, whose copy stands at
	// the top left.
	const auto checker = (qEnvironmentVariableIntValue("KORVID_TEST_SLOWNESS") > 1);
	const auto lighter = test::kSanitizerBuild || checker;
	auto &printer = plugLaidOutAtLayoutDpi();
	ASSERT_TRUE(setResolution(printer, dpi));
	layOutAt(direction.layout);
	const auto perMm = dpi / 25.4;
	const auto unitMm = 25.4 / kEditorDpi;
	const auto dotMm = 1. / perMm;

	auto rows = std::map<std::pair<std::string, int>, Row>();
	for (const auto &c : kEveryCode) {
		const auto bar = (c.kind == 9);
		for (const auto &[place, placeName] : kPlaces) {
			if ((lighter
				&& (place == Place::Left || place == Place::Right
					|| place == Place::Top || place == Place::Bottom))
				|| (checker && place != Place::BottomRight)) {
				continue;
			}
			const auto where = ::testing::Message() << c.name
				<< (larger ? " larger" : "") << " turned " << turn << " "
				<< placeName << ", laid out at " << direction.layout
				<< ", printed at " << dpi;
			clear();
			// At the floor (a bar code asked less than it needs, a matrix
			// code two dots a module) and asked a size between two of
			// whole dots a module.
			const auto element = AddAtFloor(*this, c, larger, turn);
			ASSERT_NE(element, nullptr) << where;
			Flush();
			// Flush with the edges named; off the others by a little, so
			// that the copy stands across the label's centre from it.
			const auto label = scene->sceneRect();
			const auto content = element->sceneContentRect();
			const auto left = label.left() - content.left();
			const auto right = label.right() - content.right();
			const auto top = label.top() - content.top();
			const auto bottom = label.bottom() - content.bottom();
			constexpr auto kOff = 8.;
			switch (place) {
			case Place::Left: element->moveBy(left, top + kOff); break;
			case Place::Right: element->moveBy(right, bottom - kOff); break;
			case Place::Top: element->moveBy(right - kOff, top); break;
			case Place::Bottom: element->moveBy(left + kOff, bottom); break;
			case Place::TopLeft: element->moveBy(left, top); break;
			case Place::TopRight: element->moveBy(right, top); break;
			case Place::BottomLeft: element->moveBy(left, bottom); break;
			case Place::BottomRight: element->moveBy(right, bottom); break;
			}
			const auto copy = scene->addMirrorItem(element);
			ASSERT_NE(copy, nullptr) << where;
			copy->setSelected(false);
			Flush();
			const auto modules = [&] {
				if (const auto code = dynamic_cast<Graphics::Item::QrCode*>(element)) {
					return code->symbolModules();
				}
				const auto b = dynamic_cast<Graphics::Item::BarCode*>(element);
				const auto geometry = Graphics::Item::CodeRender::EanUpcGeometry(b->codeType());
				return (geometry.symbol > 0)
					? QSizeF(geometry.symbol, 1.)
					: b->symbolModules();
			}();
			ASSERT_FALSE(modules.isEmpty()) << where;
			const auto least = bar
				? Graphics::Item::CodeRender::MinModuleDots(
					Graphics::Item::barCodeTypeFromStr(c.codes))
				: 2;
			const auto mm = [&](const QRectF &units) {
				return QRectF(units.topLeft() * unitMm, units.size() * unitMm);
			};
			auto symbols = std::vector<Symbol>(2);
			symbols[0].editor = mm(element->sceneContentRect());
			symbols[0].turn = turn;
			symbols[1].editor = mm(copy->sceneContentRect());
			symbols[1].turn = (turn + 180) % 360;
			// The two stand apart across the code's length where they can.
			const auto &a = symbols[0].editor;
			const auto &b = symbols[1].editor;
			const auto apartX = std::max(b.left() - a.right(), a.left() - b.right());
			const auto apartY = std::max(b.top() - a.bottom(), a.top() - b.bottom());
			const auto lengthAlongY = (turn % 180) != 0;
			const auto splitX = (lengthAlongY || apartY <= 0.) && apartX > 0.;
			ASSERT_TRUE(apartX > 0. || apartY > 0.) << where;
			// The half of the label (mm) that holds a symbol.
			const auto half = [&](const QRectF &editor) {
				const auto mid = splitX
					? QPointF(kWidthMm / 2., 0.)
					: QPointF(0., kHeightMm / 2.);
				const auto first = splitX
					? (editor.center().x() < mid.x())
					: (editor.center().y() < mid.y());
				return splitX
					? (first ? QRectF(-100., -100., 100. + mid.x(), 300.)
						: QRectF(mid.x(), -100., 200., 300.))
					: (first ? QRectF(-100., -100., 300., 100. + mid.y())
						: QRectF(-100., mid.y(), 300., 200.));
			};
			const auto dots = [](const QRectF &area, int left, double perMm) {
				return QRect(
					int(std::floor(area.left() * perMm)) + left,
					int(std::floor(area.top() * perMm)),
					int(std::ceil(area.width() * perMm)),
					int(std::ceil(area.height() * perMm)));
			};

			// The preview, at 8 pixels a millimetre.
			openPreview();
			ASSERT_TRUE(preview) << where;
			const auto shown = preview->rePaintImage(1, false)
				.convertToFormat(QImage::Format_Grayscale8);
			delete preview.data();
			Flush();
			for (auto &s : symbols) {
				const auto box = InkBox(shown, dots(half(s.editor), 0, kPreviewPerMm));
				s.previewed = Millimetres(box, 0, kPreviewPerMm);
				s.previewedBars = Millimetres(
					bar ? BarsBox(shown, box, s.turn) : box,
					0,
					kPreviewPerMm);
			}

			auto named = QStringList();
			const auto page = print(printer, named);
			ASSERT_TRUE(page.has_value()) << where;
			// The page holds the label's whole dots; the head centres it.
			const auto labelDots = int(std::floor(kWidthMm * perMm + 1e-4));
			const auto labelLeft = (page->width() - labelDots) / 2;
			for (auto &s : symbols) {
				const auto box = InkBox(*page, dots(half(s.editor), labelLeft, perMm)
					.intersected(QRect(labelLeft, 0, labelDots, page->height())));
				if (box.isEmpty()) {
					continue;
				}
				s.printed = Millimetres(box, labelLeft, perMm);
				s.printedBars = Millimetres(
					bar ? BarsBox(*page, box, s.turn) : box,
					labelLeft,
					perMm);
				s.onLabel = (box.left() >= labelLeft)
					&& (box.right() < labelLeft + labelDots);
				s.inside = s.editor.adjusted(-dotMm, -dotMm, dotMm, dotMm)
					.contains(s.printed);
				// Turned back upright.
				const auto upright = page->copy(box)
					.transformed(QTransform().rotate(-s.turn));
				const auto symbol = InkBox(upright, upright.rect());
				if (bar) {
					const auto runs = BarRuns(upright, symbol.top() + 3);
					const auto span = std::accumulate(runs.begin(), runs.end(), 0);
					s.module = runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
					const auto codabar = (std::string(c.codes) == "codabar");
					const auto count = int(std::lround(modules.width())) - (codabar ? 1 : 0);
					s.whole = !runs.empty()
						&& span == s.module * count
						&& std::all_of(runs.begin(), runs.end(), [&](int run) {
							return run % s.module == 0;
						});
				} else {
					const auto module = EqualModuleDots(upright, symbol, modules);
					s.module = module.value_or(0);
					s.whole = module.has_value();
				}
				const auto crop = QuietCrop(upright, symbol, std::max(10 * s.module, 12));
				s.zxing = (ReadWithZXing(crop, c.reader) == c.expected);
				if (c.reader == F::DataMatrix) {
					s.other = dmtx && test::ReadWithTool("dmtxread", { "-n", "-m", "5000" }, crop).value_or("") == c.expected;
				} else if (c.zbar && zbar) {
					s.other = test::ReadWithTool("zbarimg", { "-q", "--raw" }, crop).value_or("") == c.zbar;
				} else {
					s.other = true;
				}
				// The preview's coarser pixels may drop a thin bar at either
				// end: a bar code is placed by the middle of its bars along
				// its length, by their edges across it.
				const auto &p = s.previewedBars;
				const auto &q = s.printedBars;
				if (!p.isEmpty() && !q.isEmpty()) {
					const auto along = bar ? ((s.turn % 180) == 0) : false;
					const auto across = bar ? !along : false;
					const auto x = along
						? std::abs(p.center().x() - q.center().x())
						: std::max(std::abs(p.left() - q.left()), std::abs(p.right() - q.right()));
					const auto y = across
						? std::abs(p.center().y() - q.center().y())
						: std::max(std::abs(p.top() - q.top()), std::abs(p.bottom() - q.bottom()));
					s.previewOff = std::max(x, y);
					s.previewEnds = std::max({
						std::abs(p.left() - q.left()),
						std::abs(p.top() - q.top()),
						std::abs(p.right() - q.right()),
						std::abs(p.bottom() - q.bottom()),
					});
				} else {
					s.previewOff = 100.;
				}
			}
			const auto tolerance = 1. / kPreviewPerMm + 2. * dotMm;
			for (auto i = 0; i != 2; ++i) {
				const auto &s = symbols[i];
				const auto which = ::testing::Message() << where
					<< (i ? ", the copy" : "") << ": editor " << s.editor.x() << ", "
					<< s.editor.y() << " " << s.editor.width() << " x " << s.editor.height()
					<< " mm, printed " << s.printed.x() << ", " << s.printed.y() << " "
					<< s.printed.width() << " x " << s.printed.height()
					<< " mm, previewed " << s.previewed.x() << ", " << s.previewed.y() << " "
					<< s.previewed.width() << " x " << s.previewed.height() << " mm, "
					<< s.module << " dots a module; bars printed " << s.printedBars.x()
					<< " to " << s.printedBars.right() << ", previewed "
					<< s.previewedBars.x() << " to " << s.previewedBars.right();
				ASSERT_FALSE(s.printed.isEmpty()) << which;
				EXPECT_TRUE(s.whole) << which;
				EXPECT_GE(s.module, least) << which;
				EXPECT_TRUE(s.onLabel) << which;
				EXPECT_TRUE(s.zxing) << which << ": ZXing does not read it";
				EXPECT_TRUE(s.other) << which << ": the other reader does not read it";
				EXPECT_TRUE(s.inside || !named.isEmpty()) << which
					<< ": outside its rectangle, not named";
				EXPECT_LE(s.previewOff, tolerance) << which;
				auto &row = rows[{ c.name, s.turn }];
				++row.count;
				row.whole += (s.whole && s.module >= least && s.onLabel) ? 1 : 0;
				row.zxing += s.zxing ? 1 : 0;
				row.other += s.other ? 1 : 0;
				row.insideOrNamed += (s.inside || !named.isEmpty()) ? 1 : 0;
				row.previewOff = std::max(row.previewOff, s.previewOff);
				row.previewEnds = std::max(row.previewEnds, s.previewEnds);
			}
		}
	}
	if (table) {
		for (const auto &[key, row] : rows) {
			std::cout << direction.layout << "->" << dpi << " " << key.first
				<< " turned " << key.second << ": " << row.count << " cases, "
				<< row.whole << " whole, " << row.zxing << " read by ZXing, "
				<< row.other << " by the other reader, " << row.insideOrNamed
				<< " inside or named, preview off by at most "
				<< row.previewOff << " mm (" << row.previewEnds
				<< " at the bars' ends)" << std::endl;
		}
	}
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Direction, int, bool>> &info) {
	const auto &[direction, turn, larger] = info.param;
	return "From" + std::to_string(direction.layout)
		+ "To" + std::to_string(direction.dpi)
		+ "Turned" + std::to_string(turn)
		+ (larger ? "Larger" : "AtTheFloor");
}

// The source turned 0 or 90 degrees, its copy takes 180 and 270; at the
// floor and asked a larger size.
INSTANTIATE_TEST_SUITE_P(
	Directions,
	PrintTurnedCodesTest,
	::testing::Combine(
		::testing::Values(
			Direction{ 203, 203 },
			Direction{ 203, 300 },
			Direction{ 300, 203 },
			Direction{ 300, 300 }),
		::testing::Values(0, 90),
		::testing::Bool()),
	CaseName);

} // namespace
} // namespace test::dialogs
