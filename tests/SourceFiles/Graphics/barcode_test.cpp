#include "graphics_fixture.h"
#include "paint_recorder.h"

#include "Graphics/Item/barcode_render.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/info_custom_spin_box.h"
#include "Graphics/widgets/item_base_info.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QStyleOptionGraphicsItem>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;
using Type = BarCodeType;

double Handle() {
	return Base::stretchSize().width();
}

nlohmann::json Record(const char *codes, const char *content, double width = 200.) {
	return nlohmann::json{
		{ "type", 9 },
		{ "x", 40. },
		{ "y", 30. },
		{ "width", width },
		{ "height", 90. },
		{ "rotationAngle", 0 },
		{ "locked", false },
		{ "zIndex", 1 },
		{ "data", content },
		{ "codes", codes },
		{ "layout", "0" },
		{ "textAttribution", { { "fontSize", 22 } } },
	};
}

std::unique_ptr<BarCode> Read(const nlohmann::json &record) {
	return std::make_unique<BarCode>(record, 1.f, false, false, false, nullptr);
}

Recording Painted(BarCode &code) {
	auto device = PaintRecorder();
	auto painter = QPainter(&device);
	auto option = QStyleOptionGraphicsItem();
	code.paint(&painter, &option, nullptr);
	painter.end();
	return device.recording;
}

TEST(BarCode, NewElementShowsTheDefaultCode) {
	auto code = BarCode(QPointF(10., 20.), false, false, false, nullptr);
	EXPECT_EQ(code.text(), "123456789");
	EXPECT_EQ(code.codeType(), Type::code128);
	EXPECT_EQ(code.textPos(), BarCodeTextPos::Below);
	EXPECT_EQ(code.pixelSize(), 22);
	EXPECT_EQ(code.barCodeAlignType(), Qt::AlignCenter);
	EXPECT_FALSE(code.isError());
	EXPECT_EQ(code.paintRect().size(), QSizeF(160., 80.));
	EXPECT_EQ(code.rect().size(), QSizeF(160. + Handle(), 80. + code.getItemOffsetHeight()));
	EXPECT_EQ(code.pos(), QPointF(10., 20.));
	// The bars fill the paint width; the digits take the bottom.
	EXPECT_EQ(code.image().width(), 160);
	EXPECT_LT(code.image().height(), 80);
	const auto painted = Painted(code);
	ASSERT_EQ(painted.texts.size(), 1u);
	EXPECT_EQ(painted.texts[0].text, "123456789");
	EXPECT_GT(painted.texts[0].baseline.y(), painted.images[0].target.bottom() - 2.);
}

TEST(BarCode, SettlingGivesTheSizeAndVerdictWithoutPaintingThenPaints) {
	// A print scene's element settling row after row as one that paints
	// each: the same rectangle, module and verdicts; once settling ends,
	// the same image.
	const auto contents = std::vector<QString>{
		"123456789",
		QString(30, 'K'),
		QString(90, 'k'),
		"12AB-not-digits",
		"400638133393",
	};
	auto errors = 0;
	auto outgrown = 0;
	auto past = 0;
	for (const auto codes : { "code128", "ean13" }) {
		SCOPED_TRACE(codes);
		auto scene = QGraphicsScene(QRectF(0., 0., 400., 200.));
		const auto record = Record(codes, "123456789");
		auto settling = new BarCode(record, 1.f, false, false, false, nullptr, true);
		auto painting = new BarCode(record, 1.f, false, false, false, nullptr, true);
		scene.addItem(settling);
		scene.addItem(painting);
		settling->setSettling(true);
		for (const auto &content : contents) {
			SCOPED_TRACE(content.toStdString());
			settling->setText(content);
			painting->setText(content);
			EXPECT_EQ(settling->rect(), painting->rect());
			EXPECT_EQ(settling->paintRect(), painting->paintRect());
			EXPECT_EQ(settling->minimumSize(), painting->minimumSize());
			EXPECT_EQ(settling->isError(), painting->isError());
			EXPECT_EQ(settling->fitsFrame(), painting->fitsFrame());
			EXPECT_EQ(settling->moduleDots(), painting->moduleDots());
			EXPECT_EQ(
				CodeRender::PastLabel(*settling),
				CodeRender::PastLabel(*painting));
			EXPECT_TRUE(settling->image().isNull());
			errors += painting->isError() ? 1 : 0;
			outgrown += painting->fitsFrame() ? 0 : 1;
			past += CodeRender::PastLabel(*painting) ? 1 : 0;
		}
		settling->setSettling(false);
		EXPECT_EQ(settling->rect(), painting->rect());
		EXPECT_FALSE(settling->image().isNull());
		EXPECT_EQ(settling->image(), painting->image());
	}
	EXPECT_GT(errors, 0);
	EXPECT_GT(outgrown, 0);
	EXPECT_GT(past, 0);
}

TEST(BarCode, ReadingTables) {
	struct Codes {
		nlohmann::json value;
		Type type;
	};
	const Codes codes[] = {
		{ 0, Type::code128 }, { "code128", Type::code128 }, { 1, Type::code39 },
		{ "code39", Type::code39 }, { 2, Type::code93 }, { 4, Type::ean13 },
		{ 13, Type::itf25 }, { 14, Type::code128 }, { -1, Type::code128 },
		{ "CODE39", Type::code128 }, { true, Type::code128 }, { nullptr, Type::code128 },
		{ 4.7, Type::ean13 }, { "upce", Type::upce },
	};
	for (const auto &c : codes) {
		EXPECT_EQ(BarCode::ReadCodes(c.value), c.type) << c.value.dump();
	}
	struct Layout {
		nlohmann::json value;
		BarCodeTextPos pos;
	};
	const Layout layouts[] = {
		{ "1", BarCodeTextPos::Above }, { 1, BarCodeTextPos::Above },
		{ "1abc", BarCodeTextPos::Above }, { true, BarCodeTextPos::Below },
		{ "2", BarCodeTextPos::Hidden }, { nullptr, BarCodeTextPos::Below },
		{ "x", BarCodeTextPos::Below },
	};
	for (const auto &c : layouts) {
		EXPECT_EQ(BarCode::ReadLayout(c.value), c.pos) << c.value.dump();
	}
	struct Align {
		int value;
		Qt::Alignment alignment;
	};
	const Align aligns[] = {
		{ 0, Qt::AlignCenter }, { 1, Qt::AlignJustify }, { 2, Qt::AlignLeft },
		{ 3, Qt::AlignRight }, { 7, Qt::AlignJustify }, { -1, Qt::AlignJustify },
	};
	for (const auto &c : aligns) {
		EXPECT_EQ(BarCode::ReadAlignType(c.value), c.alignment) << c.value;
	}

	// Writing: the default centre is 0 and reads back as the centre; a
	// missing key keeps the default.
	auto record = Record("code128", "123456789");
	EXPECT_EQ(Read(record)->barCodeAlignType(), Qt::AlignCenter);
	EXPECT_EQ(Read(record)->serialization()["barCodeAlignType"], 0);
	record["barCodeAlignType"] = 1;
	EXPECT_EQ(Read(record)->barCodeAlignType(), Qt::AlignJustify);
	record["barCodeAlignType"] = 3;
	EXPECT_EQ(Read(record)->serialization()["barCodeAlignType"], 3);
}

TEST(BarCode, RecordRoundTrip) {
	auto record = Record("ean13", "400638133393", 240.);
	record["layout"] = 1;
	record["rotationAngle"] = 90;
	record["zIndex"] = 5;
	const auto code = Read(record);
	EXPECT_EQ(code->zValue(), 2006.);
	EXPECT_EQ(code->codeFormat(), 4);
	EXPECT_EQ(code->displayText(), "4006381333931");
	const auto written = code->serialization();
	EXPECT_EQ(written["codes"], "ean13");
	EXPECT_EQ(written["layout"], "1");
	EXPECT_EQ(written["type"], 9);
	EXPECT_EQ(written["rotationAngle"], 90.);
	EXPECT_DOUBLE_EQ(written["x"].get<double>(), 40.);
	EXPECT_DOUBLE_EQ(written["y"].get<double>(), 30.);
	EXPECT_DOUBLE_EQ(written["width"].get<double>(), 240.);
	EXPECT_DOUBLE_EQ(written["height"].get<double>(), 90.);
	// Read again, it writes the same record.
	EXPECT_EQ(Json::Dump(Read(written)->serialization()), Json::Dump(written));

	// The label file's number reads as the name does.
	auto numbered = written;
	numbered["codes"] = 4;
	EXPECT_EQ(Read(numbered)->codeType(), Type::ean13);

	// A record without a required key gives no element.
	auto broken = written;
	broken.erase("layout");
	EXPECT_THROW(Read(broken), RecordError);
}

TEST(BarCode, EanUpcDigitGroups) {
	struct Case {
		Type type;
		const char *display;
		std::vector<EanUpcHriChunk> chunks;
	};
	const auto C = Qt::AlignHCenter;
	const auto L = Qt::AlignLeft;
	const auto R = Qt::AlignRight;
	const Case cases[] = {
		{ Type::ean13, "1234567890128", {
			{ "1", 0, 11, R }, { "234567", 14, 56, C }, { "890128", 61, 103, C } } },
		{ Type::ean8, "12345670", { { "1234", 10, 38, C }, { "5670", 43, 71, C } } },
		{ Type::upca, "036000291452", {
			{ "0", 0, 9, R }, { "36000", 19, 54, C }, { "29145", 59, 94, C },
			{ "2", 104, 113, L } } },
		{ Type::upce, "01234565", {
			{ "0", 0, 9, R }, { "123456", 12, 54, C }, { "5", 60, 67, L } } },
		{ Type::ean13, "123456789012", {} },
		{ Type::code128, "1234567890128", {} },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(CodeRender::EanUpcChunks(c.type, c.display), c.chunks) << c.display;
	}
	EXPECT_EQ(CodeRender::EanUpcGeometry(Type::ean13).total(), 113);
	EXPECT_EQ(CodeRender::EanUpcGeometry(Type::upce).total(), 67);
	EXPECT_EQ(CodeRender::EanUpcGeometry(Type::code39).total(), 0);
}

TEST(BarCode, EanDigitsAndGuardsAreDrawnBelowTheBars) {
	// EAN-13: the digits under their groups, the guards at the top of the
	// text band, even with the line asked above.
	auto record = Record("ean13", "123456789012", 226.);
	record["layout"] = "1";
	const auto code = Read(record);
	EXPECT_EQ(code->displayText(), "1234567890128");
	const auto painted = Painted(*code);
	auto texts = QStringList();
	for (const auto &text : painted.texts) {
		texts.push_back(text.text);
	}
	EXPECT_EQ(texts, QStringList({ "1", "234567", "890128" }));
	ASSERT_EQ(painted.images.size(), 2u);
	const auto &bars = painted.images[0].target;
	const auto &guards = painted.images[1].target;
	const auto paint = code->paintRect();
	// 226 dots over 113 modules: two dots a module.
	EXPECT_EQ(code->image().width(), 226);
	EXPECT_EQ(bars.top(), paint.top());
	EXPECT_EQ(guards.top(), bars.bottom());
	EXPECT_EQ(guards.height(), 10.);
	for (const auto &text : painted.texts) {
		EXPECT_GT(text.baseline.y(), bars.bottom());
	}
	// The first digit stands in the left quiet zone, the groups under
	// their halves.
	EXPECT_LT(painted.texts[0].baseline.x(), paint.left() + 22.);
	EXPECT_GT(painted.texts[1].baseline.x(), paint.left() + 22.);
	EXPECT_LT(painted.texts[1].baseline.x(), paint.left() + 2. * 56.);
	EXPECT_GT(painted.texts[2].baseline.x(), paint.left() + 2. * 61.);

	// UPC-A: the last digit right of the bars.
	const auto upca = Read(Record("upca", "03600029145", 226.));
	const auto digits = Painted(*upca).texts;
	ASSERT_EQ(digits.size(), 4u);
	EXPECT_EQ(digits[3].text, "2");
	EXPECT_GE(digits[3].baseline.x(), upca->paintRect().left() + 2. * 104.);

	// EAN-8 with a check digit completed.
	const auto ean8 = Read(Record("ean8", "1234567", 162.));
	EXPECT_EQ(ean8->displayText(), "12345670");
	const auto groups = Painted(*ean8).texts;
	ASSERT_EQ(groups.size(), 2u);
	EXPECT_EQ(groups[0].text, "1234");
	EXPECT_EQ(groups[1].text, "5670");
}

TEST(BarCode, OrdinaryLineAboveBelowOrHidden) {
	auto record = Record("code128", "ABC123", 200.);
	record["layout"] = "1";
	const auto above = Read(record);
	auto painted = Painted(*above);
	// The fall-back fonts may split the line into runs.
	ASSERT_EQ(painted.images.size(), 1u);
	ASSERT_FALSE(painted.texts.empty());
	auto line = QString();
	for (const auto &text : painted.texts) {
		line += text.text;
		EXPECT_LT(text.baseline.y(), painted.images[0].target.top() + 1.);
	}
	EXPECT_EQ(line, "ABC123");

	record["layout"] = "2";
	const auto hidden = Read(record);
	painted = Painted(*hidden);
	EXPECT_TRUE(painted.texts.empty());
	ASSERT_EQ(painted.images.size(), 1u);
	EXPECT_EQ(painted.images[0].target.height(), hidden->paintRect().height());
	EXPECT_EQ(hidden->image().height(), 90);
}

TEST(BarCode, JustifiedLineSpreadsItsCharacters) {
	auto record = Record("code39", "ABC", 300.);
	record["barCodeAlignType"] = 1;
	const auto code = Read(record);
	const auto painted = Painted(*code);
	ASSERT_EQ(painted.texts.size(), 3u);
	const auto start = Handle() / 2.;
	EXPECT_DOUBLE_EQ(painted.texts[0].baseline.x(), start);
	const auto metrics = QFontMetrics(code->font().font());
	const auto lastRight = painted.texts[2].baseline.x() + metrics.horizontalAdvance('C');
	EXPECT_NEAR(lastRight, start + int(code->paintRect().width()), 0.01);

	// One character is centred.
	const auto single = CodeRender::JustifiedPositions({ 10 }, 4., 100);
	EXPECT_TRUE(single.isEmpty());
	EXPECT_EQ(CodeRender::JustifiedPositions({ 10, 10, 10 }, 4., 100), (QVector<double>{ 4., 49., 94. }));
}

TEST(BarCode, InvalidContentShowsThePlaceholderNeverBars) {
	const auto code = Read(Record("ean13", "12345abc", 300.));
	EXPECT_TRUE(code->isError());
	const auto painted = Painted(*code);
	ASSERT_EQ(painted.images.size(), 2u);
	const auto paint = code->paintRect();
	EXPECT_EQ(painted.images[0].target, QRectF(paint.toRect()));
	// The grey placeholder and the red mark, no black bar anywhere.
	const auto &mark = painted.images[1];
	EXPECT_EQ(mark.target.size(), QSizeF(36., 36.));
	const auto centre = mark.image.pixelColor(mark.image.width() / 4, mark.image.height() / 2);
	EXPECT_GT(centre.red(), 180);
	EXPECT_LT(centre.green(), 80);
	for (const auto &image : painted.images) {
		for (auto y = 0; y < image.image.height(); y += 3) {
			for (auto x = 0; x < image.image.width(); x += 3) {
				const auto color = image.image.pixelColor(x, y);
				EXPECT_FALSE(color.alpha() > 200 && color.lightness() < 60);
			}
		}
	}
	// Empty content is an error for every type.
	EXPECT_TRUE(Read(Record("code128", ""))->isError());
	// EAN-8 with its check digit, a wrong one, or seven digits.
	EXPECT_FALSE(Read(Record("ean8", "55123457"))->isError());
	EXPECT_EQ(Read(Record("ean8", "55123457"))->displayText(), "55123457");
	EXPECT_TRUE(Read(Record("ean8", "55123458"))->isError());
	EXPECT_EQ(Read(Record("ean8", "5512345"))->displayText(), "55123457");

	EXPECT_EQ(CodeRender::ErrorMarkRect(QRectF(0, 0, 300, 60), QSizeF(24, 24)), QRect(138, 18, 24, 24));
	EXPECT_EQ(CodeRender::ErrorMarkRect(QRectF(0, 0, 40, 100), QSizeF(24, 24)), QRect(12, 42, 16, 16));
}

TEST(BarCode, ContentChangesAndWidth) {
	auto code = BarCode(QPointF(), false, false, false, nullptr);
	auto changes = 0;
	auto lifetime = rpl::lifetime();
	code.changes() | rpl::start_with_next([&](rpl::empty_value) { ++changes; }, lifetime);

	code.setRect(QRectF(0., 0., 300. + Handle(), 88.), true);
	changes = 0;
	// The same content neither notifies nor resets the width.
	code.setText("123456789");
	EXPECT_EQ(changes, 0);
	EXPECT_EQ(code.paintRect().width(), 300.);
	// New content resets it to 160, or widens to what the content needs.
	code.setText("12");
	EXPECT_EQ(changes, 1);
	EXPECT_EQ(code.paintRect().width(), 160.);
	const auto longer = QString("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
	code.setText(longer);
	EXPECT_GT(code.paintRect().width(), 160.);
	EXPECT_GE(code.rect().width(), code.minimumSize().width());
	// With a fixed width the width stays unless the minimum is larger.
	code.setRect(QRectF(0., 0., 500. + Handle(), 88.), true);
	code.setIsFixedWidth(true);
	code.setText("12");
	EXPECT_EQ(code.paintRect().width(), 500.);

	// Resizing renders the bars at the new size.
	code.setIsFixedWidth(false);
	code.setText("123456789");
	code.setRect(QRectF(0., 0., 330. + Handle(), 88.), true);
	EXPECT_EQ(code.image().width(), 330);

	// A locked element still takes a text position, not a bold font.
	code.setLocked(true);
	code.setTextPos(BarCodeTextPos::Above);
	EXPECT_EQ(code.textPos(), BarCodeTextPos::Above);
	code.setBold(true);
	EXPECT_FALSE(code.bold());
}

TEST(BarCode, BoundElementKeepsItsFirstWidth) {
	auto canvas = Canvas(QSizeF(600., 300.));
	const auto code = canvas.add(
		std::make_unique<BarCode>(QPointF(), true, false, false, nullptr),
		QRectF(20., 40., 260., 80.));
	ASSERT_TRUE(code->isMatchExcel());
	const auto width = code->paintRect().width();
	code->setText("1");
	EXPECT_EQ(code->paintRect().width(), width);
	code->setText("22");
	EXPECT_EQ(code->paintRect().width(), width);
	// A bound element carries complete content: no zero filling.
	code->setCodeType(Type::ean13);
	code->setText("123");
	EXPECT_TRUE(code->isError());
	code->setError(false);
	EXPECT_TRUE(code->isError());
}

TEST(BarCode, WholeDotsFollowThePrinterResolution) {
	// The editor shows what a 300 dpi printer prints: 300 dots across a
	// 203-unit code of 101 modules give two dots a module and the symbol
	// centred.
	auto hooks = Graphics::EditorHooks();
	hooks.labelPrinterDpi = [] { return 300; };
	const auto guard = HooksGuard(hooks);
	const auto code = Read(Record("code128", "123456789", 203.));
	EXPECT_DOUBLE_EQ(code->dotsPerUnit(), 300. / 203.);
	const auto image = code->image();
	ASSERT_EQ(image.width(), 300);
	auto first = -1;
	auto last = -1;
	for (auto x = 0; x != image.width(); ++x) {
		if (qAlpha(image.pixel(x, 0)) > 0) {
			last = x;
			first = (first < 0) ? x : first;
		}
	}
	EXPECT_EQ(last - first + 1, 202);
	EXPECT_EQ(first, 49);
}

TEST(BarCode, NoBarNarrowerThanADot) {
	// A Code 128 B of 30 characters has 365 modules: at its text's width
	// (312 units) a 203 dpi printer would get fewer dots than modules.
	// The element takes a dot a module at least, at either resolution.
	const auto content = "Korvid lot 2026-0001, line 42.";
	for (const auto dpi : { 203, 300 }) {
		auto hooks = Graphics::EditorHooks();
		hooks.labelPrinterDpi = [=] { return dpi; };
		const auto guard = HooksGuard(hooks);
		const auto code = Read(Record("code128b", content, 100.));
		const auto where = ::testing::Message() << dpi << " dpi";
		ASSERT_EQ(code->symbolModules().width(), 365.) << where;
		const auto dots = code->paintRect().width() * dpi / 203.;
		EXPECT_GE(dots, 365. - 1e-6) << where;
		EXPECT_EQ(code->moduleDots(), 1) << where;
		EXPECT_GE(code->image().width(), 365) << where;
		// The narrower width asked for is kept with the element.
		EXPECT_DOUBLE_EQ(code->askedWidth(), 100.) << where;
		EXPECT_DOUBLE_EQ(code->serialization()["askedWidth"].get<double>(), 100.) << where;
	}
}

TEST(BarCode, WidthAskedForComesBackAfterAnotherPrinter) {
	// An EAN-13 at its smallest width needs more units at 300 dpi for
	// whole dots under its digits; back at 203 it takes its width again,
	// round after round. A wider code keeps its width at both.
	auto canvas = Canvas(QSizeF(600., 300.));
	auto dpi = 203;
	auto hooks = Graphics::InstalledEditorHooks();
	hooks.labelPrinterDpi = [&dpi] { return dpi; };
	Graphics::SetEditorHooks(hooks);
	const auto ean = canvas.add(
		std::make_unique<BarCode>(QPointF(), false, false, false, nullptr),
		QRectF(20., 20., 160., 90.));
	ean->setCodeType(Type::ean13);
	ean->setText("400638133393");
	ean->setRect(QRectF(ean->rect().topLeft(), QSizeF(1., 90.)), true);
	const auto wide = canvas.add(
		std::make_unique<BarCode>(QPointF(), false, false, false, nullptr),
		QRectF(20., 150., 420., 90.));
	const auto small = ean->paintRect().width();
	const auto asked = wide->paintRect().width();
	ASSERT_EQ(asked, 420.);
	auto grown = 0.;
	for (auto round = 0; round != 3; ++round) {
		dpi = 300;
		Graphics::NotifyLabelPrinterDpiChanged();
		if (!round) {
			grown = ean->paintRect().width();
			EXPECT_GT(grown, small);
		}
		EXPECT_EQ(ean->paintRect().width(), grown) << round;
		EXPECT_EQ(wide->paintRect().width(), asked) << round;
		dpi = 203;
		Graphics::NotifyLabelPrinterDpiChanged();
		EXPECT_EQ(ean->paintRect().width(), small) << round;
		EXPECT_EQ(wide->paintRect().width(), asked) << round;
	}
	// A record of an older version has no width asked for: its stored
	// width is; one saved at 300 dpi opens at 203 as it was asked.
	auto record = ean->serialization();
	record.erase("askedWidth");
	EXPECT_DOUBLE_EQ(Read(record)->askedWidth(), small);
	dpi = 300;
	Graphics::NotifyLabelPrinterDpiChanged();
	record = ean->serialization();
	EXPECT_DOUBLE_EQ(record["width"].get<double>(), grown);
	dpi = 203;
	EXPECT_EQ(Read(record)->paintRect().width(), small);
}

TEST(BarCode, ASavedCodeReopensAtTheSizeItWasSaved) {
	// A drag leaves a size a hair below half a unit past the whole one
	// the bars take (the position bar's millimetres do the same). The
	// document writes it at 6 digits, at the half: the code opened again
	// has the size saved, whether it was grown to its minimum, laid out
	// at 300 dpi or laid out again for another printer after the drag.
	struct Case {
		const char *codes;
		const char *content;
		int dpi;
		QSizeF size;
		int dpiAfter;
	};
	constexpr auto kHair = 0.5 - 1e-7;
	const Case cases[] = {
		{ "ean8", "111", 203, QSizeF(170. + kHair, 80.4), 203 },
		{ "code128", "123456789", 203, QSizeF(200. + kHair, 90. + kHair), 203 },
		{ "code128", "123456789", 300, QSizeF(250. + kHair, 70. + kHair), 300 },
		{ "ean13", "400638133393", 203, QSizeF(230. + kHair, 90. + kHair), 300 },
	};
	for (const auto &test : cases) {
		SCOPED_TRACE(::testing::Message() << test.codes << " at " << test.dpi);
		auto canvas = Canvas(QSizeF(600., 300.));
		auto dpi = test.dpi;
		auto hooks = Graphics::InstalledEditorHooks();
		hooks.labelPrinterDpi = [&dpi] { return dpi; };
		Graphics::SetEditorHooks(hooks);
		Graphics::NotifyLabelPrinterDpiChanged();
		auto record = Record(test.codes, test.content, 136.);
		const auto code = canvas.add(Read(record), QRectF(20., 20., 136., 67.));
		code->setRect(
			QRectF(
				code->rect().topLeft(),
				test.size + QSizeF(Handle(), code->getItemOffsetHeight())),
			true);
		if (test.dpiAfter != dpi) {
			dpi = test.dpiAfter;
			Graphics::NotifyLabelPrinterDpiChanged();
		}
		const auto text = Json::Dump(
			canvas.view()->contentsJson(nullptr, QString(), false, 0));
		const auto document = nlohmann::json::parse(text);
		ASSERT_EQ(document["layers"].size(), 1u) << text;
		const auto saved = document["layers"][0];
		auto reopened = std::string();
		{
			const auto tab = Canvas(QSizeF(600., 300.), document);
			const auto again = tab.view()->contentsJson(nullptr, QString(), false, 0);
			ASSERT_EQ(again["layers"].size(), 1u);
			reopened = Json::Dump(again["layers"][0]);
		}
		EXPECT_EQ(reopened, Json::Dump(saved));
	}
}

TEST(BarCode, AnUndoneResizeGivesTheWidthAskedBeforeBack) {
	// A Code 128 B of 30 characters is asked the default width and grows
	// to its minimum; a width typed for it, undone, gives back the width
	// it had and the narrower one it was asked, so that another printer
	// settles it from that again. Redo gives the typed one back.
	auto canvas = Canvas(QSizeF(700., 300.));
	auto hooks = Graphics::InstalledEditorHooks();
	hooks.labelPrinterDpi = [] { return 203; };
	const auto guard = HooksGuard(hooks);
	const auto code = canvas.add(
		std::make_unique<BarCode>(QPointF(), false, false, false, nullptr),
		QRectF(20., 20., 160., 90.));
	code->setCodeType(Type::code128b);
	code->setText("Korvid lot 2026-0001, line 42.");
	canvas.settle();
	ASSERT_FALSE(code->isError());
	const auto asked = code->askedWidth();
	const auto width = code->paintRect().width();
	ASSERT_LT(asked, width);
	const auto stack = canvas.view()->undoStack();
	{
		canvas.scene()->clearSelection(nullptr);
		code->setSelected(true);
		canvas.settle();
		const auto steps = stack->count();
		canvas.scene()->baseInfoChanged({ 3, code->boundingRect().width(), 520. });
		canvas.settle();
		ASSERT_EQ(stack->count(), steps + 1);
		const auto resized = code->askedWidth();
		ASSERT_GT(resized, width);
		canvas.view()->undo();
		canvas.settle();
		EXPECT_EQ(code->paintRect().width(), width);
		EXPECT_DOUBLE_EQ(code->askedWidth(), asked);
		EXPECT_DOUBLE_EQ(code->serialization()["askedWidth"].get<double>(), asked);
		canvas.view()->redo();
		canvas.settle();
		EXPECT_DOUBLE_EQ(code->askedWidth(), resized);
		canvas.view()->undo();
		canvas.settle();
		EXPECT_DOUBLE_EQ(code->askedWidth(), asked);
	}
}

TEST(BarCode, PositionBarTipNamesTheDotsABarTakes) {
	// Asked narrower than their bars allow, codes stop at their floor:
	// one dot a module for most kinds, two for Codabar and Code 128 C,
	// which readers miss at one. The tip of the width says which.
	struct Case {
		Type type;
		const char *content;
		int floor;
		ushort tip;
	};
	const Case cases[] = {
		{ Type::code128b, "Korvid lot 2026-0001, line 42.", 1, lng_code_size_floor_1d },
		{ Type::codabar, "A1234567890123456789B", 2, lng_code_size_floor_1d_two },
		{ Type::code128c, "12345678901234567890123456", 2, lng_code_size_floor_1d_two },
	};
	for (const auto &entry : cases) {
		const auto where = ::testing::Message() << entry.content;
		auto canvas = Canvas(QSizeF(700., 300.));
		auto hooks = Graphics::InstalledEditorHooks();
		hooks.labelPrinterDpi = [] { return 203; };
		const auto guard = HooksGuard(hooks);
		const auto view = canvas.view();
		const auto bar = new Graphics::ItemBaseInfo(nullptr);
		view->setTopBar(object_ptr<Graphics::ViewTopBar>(bar));
		const auto code = canvas.add(
			std::make_unique<BarCode>(QPointF(), false, false, false, nullptr),
			QRectF(20., 20., 40., 90.));
		code->setCodeType(entry.type);
		code->setText(entry.content);
		canvas.settle();
		ASSERT_FALSE(code->isError()) << where;
		EXPECT_EQ(CodeRender::MinModuleDots(entry.type), entry.floor) << where;
		EXPECT_EQ(code->moduleDots(), entry.floor) << where;
		code->setSelected(true);
		canvas.settle();
		const auto width = bar->field(Graphics::ItemBaseInfo::Field::Width);
		const auto tip = Lang::details::Current(entry.tip);
		ASSERT_FALSE(tip.isEmpty()) << where;
		EXPECT_EQ(width->toolTip().toStdString(), tip.toStdString()) << where;
	}
}

} // namespace

namespace {

// The digits under a code, shaped once, measure as the font metrics
// measure them shaping twice.
TEST(BarCodeText, ShapedOnceMeasuresAsTheMetrics) {
	auto plain = QFont("DejaVu Sans");
	plain.setPixelSize(20);
	auto print = plain;
	print.setPixelSize(31);
	print.setStyleStrategy(QFont::NoAntialias);
	auto spaced = plain;
	spaced.setBold(true);
	spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2.);
	const auto u = [](const char16_t *text) { return QString::fromUtf16(text); };
	const QString texts[] = {
		"KV100001",
		"(01)09501101530003(17)250101",
		"0123456789",
		"AVAWAY To. ffi",
		" x ",
		u(u"\u00C5\u00E9\u00EF \u4E2D\u6587 \u0645\u0631\u062D\u0628\u0627"),
	};
	for (const auto &font : { plain, print, spaced }) {
		const auto metrics = QFontMetrics(font);
		const auto exact = QFontMetricsF(font);
		for (const auto &text : texts) {
			const auto shaped = ShapeTextOnce(text, font);
			ASSERT_TRUE(shaped.has_value()) << text.toStdString();
			EXPECT_EQ(shaped->tightHeight, exact.tightBoundingRect(text).height())
				<< text.toStdString();
			EXPECT_EQ(shaped->advance, metrics.horizontalAdvance(text))
				<< text.toStdString();
		}
	}
	EXPECT_FALSE(ShapeTextOnce(QString(), plain).has_value());
	EXPECT_FALSE(ShapeTextOnce(u(u"cut\u009Chere"), plain).has_value());
}

TEST(BarCodeText, KeptSizesFollowTheFontAndTheText) {
	// One element taken through texts and fonts back and forth, past the
	// texts it keeps, measures each step as an element made for it: no
	// size of another font or text is given back.
	struct Step {
		QString text;
		int pixelSize = 22;
		bool bold = false;
		const char *codes = "code128";
	};
	auto steps = std::vector<Step>{
		{ "KV100001" },
		{ "KV1" },
		{ "WWWWWWWW" },
		{ "KV100001", 40 },
		{ "KV100002", 40 },
		{ "KV100001", 40, true },
		{ "KV100001" },
		{ QString::fromUtf8("\xce\xa9mega") },
		{ "400638133393", 22, false, "ean13" },
		{ "400638133393", 30, false, "ean13" },
		{ "KV100002" },
	};
	// More texts than are kept, then the first ones again.
	for (auto i = 0; i != 140; ++i) {
		steps.push_back({ QString("KV%1").arg(i), (i % 3) ? 22 : 26 });
	}
	steps.push_back({ "KV100001" });
	steps.push_back({ "KV139", 26 });
	const auto setFont = [](BarCode &code, const Step &step) {
		code.setPixelSize(step.pixelSize);
		code.setBold(step.bold);
	};
	auto kept = Read(Record("code128", "KV100001"));
	for (const auto &step : steps) {
		SCOPED_TRACE((step.text + ' ' + QString::number(step.pixelSize)
			+ (step.bold ? " bold " : " ") + step.codes).toStdString());
		kept->setCodeType(barCodeTypeFromStr(step.codes));
		setFont(*kept, step);
		kept->setText(step.text);
		auto fresh = Read(Record(step.codes, "123456789"));
		setFont(*fresh, step);
		fresh->setText(step.text);
		EXPECT_EQ(kept->minimumSize(), fresh->minimumSize());
		EXPECT_EQ(kept->imageSize(QSize(300, 100)), fresh->imageSize(QSize(300, 100)));
	}
}

} // namespace

namespace {

// Columns of the image's last row that hold a bar: the guards reaching
// below the others.
std::vector<int> GuardColumns(const QImage &image) {
	auto result = std::vector<int>();
	for (auto x = 0; x != image.width(); ++x) {
		if (qAlpha(image.pixel(x, image.height() - 1)) > 0) {
			result.push_back(x);
		}
	}
	return result;
}

// An EAN/UPC code made as the property page makes it, at every text size
// the page offers and for printers of 203 and 300 dpi: the bars are
// rendered for the box the element keeps, and each digit group stands
// whole between the guards, clear of the others, inside the box.
TEST(BarCode, EanUpcDigitsFitAtEveryOfferedSize) {
	struct Case {
		Type type;
		const char *content;
		QStringList groups;
	};
	const Case cases[] = {
		{ Type::ean13, "4006381333931", { "4", "006381", "333931" } },
		{ Type::ean8, "96385074", { "9638", "5074" } },
		{ Type::upca, "036000291452", { "0", "36000", "29145", "2" } },
		{ Type::upce, "01234565", { "0", "123456", "5" } },
	};
	for (const auto dpi : { 203, 300 }) {
		auto hooks = Graphics::EditorHooks();
		hooks.labelPrinterDpi = [=] { return dpi; };
		const auto guard = HooksGuard(hooks);
		for (const auto &c : cases) {
			for (auto size = 5; size <= 34; ++size) {
				const auto trace = QString("%1 at %2, %3 dpi"
					).arg(c.content).arg(size).arg(dpi);
				SCOPED_TRACE(trace.toStdString());
				auto code = BarCode(QPointF(), false, false, false, nullptr);
				code.setPixelSize(size);
				code.setCodeType(c.type);
				code.setText(c.content);
				const auto paint = code.paintRect();
				const auto image = code.image();
				const auto dots = code.dotsPerUnit();
				ASSERT_EQ(image.width(), std::lround(paint.width() * dots));
				const auto painted = Painted(code);
				ASSERT_EQ(painted.texts.size(), std::size_t(c.groups.size()));
				ASSERT_EQ(painted.images.size(), 2u);
				const auto &bars = painted.images[0].target;
				EXPECT_NEAR(bars.width(), paint.width(), 1.);

				const auto guards = GuardColumns(image);
				ASSERT_FALSE(guards.empty());
				auto previousRight = paint.left();
				for (auto i = 0; i != c.groups.size(); ++i) {
					const auto &text = painted.texts[i];
					EXPECT_EQ(text.text, c.groups[i]);
					const auto metrics = QFontMetricsF(text.font);
					const auto left = text.baseline.x();
					const auto right = left + metrics.horizontalAdvance(text.text);
					EXPECT_GE(left, previousRight - 1e-6) << "overlaps " << i;
					EXPECT_LE(right, paint.right() + 1e-6);
					for (const auto column : guards) {
						const auto x = bars.left() + column / dots;
						EXPECT_FALSE(x + 1. / dots > left + 0.5 && x < right - 0.5)
							<< text.text.toStdString() << " over the guard at " << x;
					}
					// Below the bars that stop above the guards.
					const auto ink = metrics.tightBoundingRect(text.text);
					EXPECT_GE(text.baseline.y() + ink.top(), bars.bottom() - 0.5);
					previousRight = right;
				}
			}
		}
	}
}

TEST(BarCode, DigitsShrinkWhereTheirGroupCannotHoldThem) {
	auto font = QFont("DejaVu Sans");
	font.setPixelSize(22);
	const auto wide = QFontMetricsF(font).horizontalAdvance("006381");
	// Room enough: the font as it is.
	EXPECT_EQ(CodeRender::FontFittingSpans(font, { { "006381", wide + 2. } }), font);
	// Half the room: a smaller font in which the digits fit.
	const auto spans = std::vector<std::pair<QString, double>>{
		{ "4", 30. },
		{ "006381", wide / 2. },
	};
	const auto fitted = CodeRender::FontFittingSpans(font, spans);
	EXPECT_LT(fitted.pixelSize(), 22);
	EXPECT_GE(fitted.pixelSize(), 1);
	EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance("006381") + 2., wide / 2.);
}

} // namespace
