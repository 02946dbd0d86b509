#include "graphics_fixture.h"
#include "paint_recorder.h"

#include "Graphics/Item/barcode_render.h"
#include "Graphics/Item/code_image.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_factory.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/info_custom_spin_box.h"
#include "Graphics/widgets/item_base_info.h"
#include "core/graphics_type.h"
#include "lang/lang_instance.h"

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include <ZXing/BitMatrix.h>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

double Handle() {
	return Base::stretchSize().width();
}

nlohmann::json Record(nlohmann::json codes, const QString &content, int level = 0) {
	return nlohmann::json{
		{ "type", 5 },
		{ "x", 30. },
		{ "y", 20. },
		{ "width", 120. },
		{ "height", 120. },
		{ "rotationAngle", 0 },
		{ "locked", false },
		{ "zIndex", 0 },
		{ "data", content.toStdString() },
		{ "codes", codes },
		{ "errorCorrectionLevel", level },
	};
}

// Where a record puts its element: x, y, width and height.
std::vector<double> Geometry(const nlohmann::json &record) {
	auto result = std::vector<double>();
	for (const auto key : { "x", "y", "width", "height" }) {
		result.push_back(record[key].get<double>());
	}
	return result;
}

std::unique_ptr<QrCode> Read(const nlohmann::json &record) {
	return std::make_unique<QrCode>(record, 1.f, false, false, false, nullptr);
}

TEST(QrCode, NewElement) {
	auto code = QrCode(QPointF(5., 6.), false, false, false, nullptr);
	EXPECT_EQ(code.text(), "123456789");
	EXPECT_EQ(code.format(), QrcodeFormat::QR);
	EXPECT_EQ(code.errLevel(), QrcodeErrLevel::Low);
	EXPECT_FALSE(code.isFreeZoom());
	// 21 modules of three dots: the most that fit 80.
	EXPECT_EQ(code.symbolModules(), QSizeF(21., 21.));
	EXPECT_EQ(code.paintRect().size(), QSizeF(63., 63.));
	EXPECT_EQ(code.imageSize(), QSizeF(63., 63.));
	EXPECT_EQ(code.pos(), QPointF(5., 6.));
}

TEST(QrCode, RecordKeys) {
	struct Case {
		nlohmann::json codes;
		QrcodeFormat drawn;
	};
	const Case cases[] = {
		{ 0, QrcodeFormat::QR }, { 1, QrcodeFormat::PDF417 }, { 2, QrcodeFormat::DataMatrix },
		{ 3, QrcodeFormat::QR }, { "1", QrcodeFormat::QR }, { 7, QrcodeFormat::QR },
	};
	for (const auto &c : cases) {
		const auto code = Read(Record(c.codes, "KORVID"));
		EXPECT_EQ(code->codeFormat(), int(c.drawn)) << c.codes.dump();
		EXPECT_TRUE(code->isFreeZoom());
	}
	// A stored format is written back as it stands.
	const auto odd = Read(Record(7, "KORVID"));
	EXPECT_EQ(odd->serialization()["codes"], 7);

	EXPECT_EQ(QrCode::ZintOption(QrcodeFormat::QR, QrcodeErrLevel::High), 4);
	EXPECT_EQ(QrCode::ZintOption(QrcodeFormat::PDF417, QrcodeErrLevel::High), 8);
	EXPECT_EQ(QrCode::ZintOption(QrcodeFormat::PDF417, QrcodeErrLevel::Low), 2);
	EXPECT_EQ(QrCode::ZintOption(QrcodeFormat::DataMatrix, QrcodeErrLevel::High), -1);

	// Round trip: the geometry of the paint rectangle, the keys as read;
	// 120 stored settles on 29 modules of four dots.
	auto record = Record(0, "https://korvid.example", 3);
	record["rotationAngle"] = 180;
	record["zIndex"] = 5;
	const auto code = Read(record);
	EXPECT_EQ(code->zValue(), 2006.);
	const auto written = code->serialization();
	EXPECT_EQ(written["errorCorrectionLevel"], 3);
	EXPECT_DOUBLE_EQ(written["x"].get<double>(), 30.);
	EXPECT_DOUBLE_EQ(written["y"].get<double>(), 20.);
	EXPECT_DOUBLE_EQ(written["width"].get<double>(), 116.);
	EXPECT_DOUBLE_EQ(written["height"].get<double>(), 116.);
	EXPECT_EQ(Json::Dump(Read(written)->serialization()), Json::Dump(written));

	auto broken = record;
	broken.erase("errorCorrectionLevel");
	EXPECT_THROW(Read(broken), RecordError);
}

TEST(QrCode, ContentThatCannotBeShown) {
	const auto accented = QString::fromUtf8("Caf\xc3\xa9");
	// Data Matrix takes printable ASCII only; QR Code renders the same text.
	const auto matrix = Read(Record(2, accented));
	EXPECT_FALSE(matrix->canShowContent());
	EXPECT_TRUE(matrix->image().isNull());
	const auto qr = Read(Record(0, accented));
	EXPECT_TRUE(qr->canShowContent());
	EXPECT_FALSE(qr->image().isNull());
	// 501 characters show the placeholder in every format; 500 do not.
	for (const auto format : { 0, 1, 2 }) {
		EXPECT_FALSE(Read(Record(format, QString(501, 'A')))->canShowContent()) << format;
		EXPECT_TRUE(Read(Record(format, QString(500, 'A')))->canShowContent()) << format;
		EXPECT_FALSE(Read(Record(format, QString()))->canShowContent()) << format;
	}
	// An empty PDF417 on a square paint rectangle gets a third of its
	// width as its height.
	auto code = QrCode(QPointF(), false, false, false, nullptr);
	code.setFormat(QrcodeFormat::PDF417);
	code.setText(QString());
	code.setRect(QRectF(0., 0., 90. + Handle(), 90. + Handle()), true);
	EXPECT_EQ(code.rect().height(), std::round((90. + Handle()) / 3.));
	EXPECT_EQ(code.rect().width(), 90. + Handle());
}

::testing::AssertionResult EqualModules(
	const QImage &image,
	QSizeF modules,
	int module);

TEST(QrCode, SizeFollowsTheSymbol) {
	auto code = QrCode(QPointF(), false, false, false, nullptr);
	// A paint rectangle of 200 x 120 becomes the square of 21 modules of
	// nine dots.
	code.setRect(QRectF(0., 0., 200. + Handle(), 120. + Handle()), true);
	EXPECT_EQ(code.paintRect().size(), QSizeF(189., 189.));
	EXPECT_EQ(code.image().size(), QSize(189, 189));
	// Bound to a column, the paint rectangle below the tab is square too.
	auto bound = QrCode(QPointF(), true, false, false, nullptr);
	bound.setRect(QRectF(0., 0., 200. + Handle(), 120. + Handle()), true);
	EXPECT_EQ(bound.paintRect().size(), QSizeF(189., 189.));
	// A PDF417 is its symbol, in the most whole dots a module that fit
	// the width, at least two.
	code.setText("Korvid PDF417");
	code.setFormat(QrcodeFormat::PDF417);
	const auto modules = code.symbolModules();
	ASSERT_FALSE(modules.isEmpty());
	const auto module = std::max(int(200. / modules.width()), 2);
	EXPECT_TRUE(EqualModules(code.image(), modules, module));
	EXPECT_EQ(code.paintRect().size(), modules * module);

	// The same format again renders and notifies; a locked element keeps
	// its content.
	auto changes = 0;
	auto lifetime = rpl::lifetime();
	code.changes() | rpl::start_with_next([&](rpl::empty_value) { ++changes; }, lifetime);
	code.setFormat(QrcodeFormat::PDF417);
	EXPECT_EQ(changes, 1);
	code.setLocked(true);
	code.setText("other");
	EXPECT_EQ(code.text(), "Korvid PDF417");
}

// The bounding box of the pixels darker than mid-grey (or, without a
// background, not transparent).
QRect InkBox(const QImage &image) {
	auto result = QRect();
	for (auto y = 0; y != image.height(); ++y) {
		for (auto x = 0; x != image.width(); ++x) {
			const auto pixel = image.pixel(x, y);
			if (qAlpha(pixel) > 127 && qGray(pixel) < 128) {
				result |= QRect(x, y, 1, 1);
			}
		}
	}
	return result;
}

// Whether a symbol's image is its modules and nothing more, each the same
// `module` dots: every pixel opaque or transparent, the image the modules'
// size, ink reaching every edge, and every change of colour along a row
// or a column on a module's edge.
::testing::AssertionResult EqualModules(
		const QImage &image,
		QSizeF modules,
		int module) {
	const auto size = QSize(
		int(std::lround(modules.width())) * module,
		int(std::lround(modules.height())) * module);
	if (image.size() != size) {
		return ::testing::AssertionFailure() << "image of " << image.width()
			<< " x " << image.height() << " for " << size.width() << " x "
			<< size.height();
	} else if (InkBox(image) != image.rect()) {
		return ::testing::AssertionFailure() << "ink short of the edges";
	}
	const auto ink = [&](int x, int y) {
		const auto alpha = qAlpha(image.pixel(x, y));
		return (alpha == 255) ? 1 : (alpha == 0) ? 0 : -1;
	};
	for (auto y = 0; y != size.height(); ++y) {
		for (auto x = 0; x != size.width(); ++x) {
			const auto here = ink(x, y);
			if (here < 0) {
				return ::testing::AssertionFailure() << "grey at " << x << ", " << y;
			} else if ((x % module && here != ink(x - 1, y))
				|| (y % module && here != ink(x, y - 1))) {
				return ::testing::AssertionFailure() << "module edge at "
					<< x << ", " << y << ", modules of " << module;
			}
		}
	}
	return ::testing::AssertionSuccess();
}

TEST(QrCode, ModulesTakeTheSameWholeDots) {
	struct Case {
		QrcodeFormat format;
		QrcodeErrLevel level;
		int length;
		double side;
		int dpi;
		int module; // Dots a module gets.
	};
	// The new element, the smallest, one just short of the next module
	// size, one that fits four dots exactly (37 modules in 148 dots), at
	// 203 and 300 dpi, and a symbol larger than its frame at the fewest
	// dots a module, two (77 modules in 40).
	const Case cases[] = {
		{ QrcodeFormat::QR, QrcodeErrLevel::Low, 9, 80., 203, 3 },
		{ QrcodeFormat::QR, QrcodeErrLevel::Low, 9, 40., 203, 2 },
		{ QrcodeFormat::QR, QrcodeErrLevel::Low, 9, 83., 203, 3 },
		{ QrcodeFormat::QR, QrcodeErrLevel::Low, 9, 80., 300, 5 },
		{ QrcodeFormat::QR, QrcodeErrLevel::High, 38, 100., 300, 4 },
		{ QrcodeFormat::QR, QrcodeErrLevel::High, 200, 40., 203, 2 },
		{ QrcodeFormat::QR, QrcodeErrLevel::High, 200, 251., 203, 3 },
		{ QrcodeFormat::DataMatrix, QrcodeErrLevel::Low, 38, 90., 203, 4 },
		{ QrcodeFormat::DataMatrix, QrcodeErrLevel::Low, 200, 240., 300, 8 },
	};
	for (const auto &c : cases) {
		auto hooks = Graphics::EditorHooks();
		hooks.labelPrinterDpi = [=] { return c.dpi; };
		const auto guard = HooksGuard(hooks);
		auto code = QrCode(QPointF(), false, false, false, nullptr);
		code.setFormat(c.format);
		code.setErrLevel(c.level);
		code.setText(QString(c.length, 'k'));
		code.setRect(QRectF(0., 0., c.side + Handle(), c.side + Handle()), true);
		const auto where = ::testing::Message() << int(c.format) << "/"
			<< int(c.level) << ", " << c.length << " characters, " << c.side
			<< " at " << c.dpi;
		const auto modules = code.symbolModules();
		ASSERT_FALSE(modules.isEmpty()) << where;
		EXPECT_TRUE(EqualModules(code.image(), modules, c.module)) << where;
		// The element is the symbol: its dots in scene units.
		const auto units = modules * c.module * 203. / c.dpi;
		EXPECT_NEAR(code.paintRect().width(), units.width(), 1e-9) << where;
		EXPECT_NEAR(code.paintRect().height(), units.height(), 1e-9) << where;
		EXPECT_EQ(code.imageSize(), code.paintRect().size()) << where;
	}
}

// Hooks that give the canvas's scene and a printer of `dpi`.
Graphics::EditorHooks PrinterHooks(const int &dpi) {
	auto result = Graphics::InstalledEditorHooks();
	result.labelPrinterDpi = [&dpi] { return dpi; };
	return result;
}

TEST(QrCode, SizeHoldsThroughRendersOfTheSettledSize) {
	// 80 asked: 21 modules take three dots, and so do 25; the way back
	// gives the first size again, as does a printer of 300 dpi and back.
	auto canvas = Canvas();
	auto dpi = 203;
	Graphics::SetEditorHooks(PrinterHooks(dpi));
	const auto code = canvas.add(
		std::make_unique<QrCode>(QPointF(), false, false, false, nullptr),
		QRectF(20., 20., 80., 80.));
	ASSERT_EQ(code->paintRect().size(), QSizeF(63., 63.));
	code->setText(QString(40, 'K'));
	ASSERT_EQ(code->symbolModules(), QSizeF(25., 25.));
	EXPECT_EQ(code->paintRect().size(), QSizeF(75., 75.));
	code->setText("123456789");
	EXPECT_EQ(code->paintRect().size(), QSizeF(63., 63.));
	dpi = 300;
	Graphics::NotifyLabelPrinterDpiChanged();
	ASSERT_DOUBLE_EQ(code->dotsPerUnit(), 300. / 203.);
	EXPECT_EQ(code->image().size(), QSize(105, 105));
	dpi = 203;
	Graphics::NotifyLabelPrinterDpiChanged();
	EXPECT_EQ(code->paintRect().size(), QSizeF(63., 63.));
}

TEST(QrCode, PrintSettlesWithinTheRectangleShown) {
	// 29 modules. Laid out at 203 dpi in 100 units: three dots a module,
	// 87 shown. A 300 dpi print scene would fit five dots in the 148 dots
	// asked for, but the 128 dots shown take four. Laid out at 300 dpi at
	// two dots a module (58 dots, 39.25 units), a 203 dpi print has 39
	// dots: the symbol takes two dots a module all the same, 58, and says
	// it does not fit.
	const auto content = QString("https://korvid.example/l?id=1300&lot=7");
	struct Case {
		double asked = 0.;
		double shown = 0.;
		int dpi = 0;
		int module = 0;
		bool fits = true;
	};
	const Case cases[] = {
		{ 100., 87., 300, 4, true },
		{ 100., 87., 203, 3, true },
		{ 40., 58. * 203. / 300., 203, 2, false },
		{ 40., 58. * 203. / 300., 300, 2, true },
	};
	for (const auto &c : cases) {
		const auto where = ::testing::Message() << c.asked << " asked, "
			<< c.shown << " shown, printed at " << c.dpi;
		auto record = Record(0, content);
		record["width"] = record["height"] = c.shown;
		record["askedWidth"] = record["askedHeight"] = c.asked;
		const auto ratio = float(c.dpi / 203.);
		const auto code = QrCode(record, ratio, false, false, false, nullptr, true);
		ASSERT_EQ(code.symbolModules(), QSizeF(29., 29.)) << where;
		EXPECT_EQ(code.moduleDots(), c.module) << where;
		EXPECT_EQ(code.image().size(), QSize(29 * c.module, 29 * c.module)) << where;
		EXPECT_EQ(code.fitsFrame(), c.fits) << where;
		if (c.fits) {
			EXPECT_LE(code.image().width(), c.shown * ratio + 1e-3) << where;
		}
	}
}

TEST(QrCode, MarkedWhenItOutgrowsItsFrameOrTheLabel) {
	// 200 characters take 45 modules: two dots a module outgrow the 80
	// units asked for. Moved past the label's edge, a code that fits is
	// marked too.
	auto canvas = Canvas(QSizeF(400., 240.));
	const auto code = canvas.add(
		std::make_unique<QrCode>(QPointF(), false, false, false, nullptr),
		QRectF(20., 20., 80., 80.));
	const auto marked = [&] {
		auto device = PaintRecorder();
		auto painter = QPainter(&device);
		auto option = QStyleOptionGraphicsItem();
		code->paint(&painter, &option, nullptr);
		painter.end();
		const auto &paths = device.recording.paths;
		return std::any_of(paths.begin(), paths.end(), [](const auto &path) {
			return path.pen.style() == Qt::DashLine
				&& path.pen.color() == QColor(0xD4, 0x30, 0x30);
		});
	};
	EXPECT_TRUE(code->fitsFrame());
	EXPECT_FALSE(marked());
	code->setText(QString(200, 'K'));
	ASSERT_EQ(code->symbolModules(), QSizeF(45., 45.));
	EXPECT_FALSE(code->fitsFrame());
	EXPECT_EQ(code->paintRect().size(), QSizeF(90., 90.));
	EXPECT_TRUE(marked());
	code->setText("123456789");
	EXPECT_TRUE(code->fitsFrame());
	EXPECT_FALSE(marked());
	code->setPos(code->pos() + QPointF(350., 0.));
	EXPECT_TRUE(CodeRender::PastLabel(*code));
	EXPECT_TRUE(marked());
}

TEST(QrCode, SettlingGivesTheSizeAndPlaceOfTheSymbolWithoutDrawingIt) {
	// A print scene's element settling row after row as one that draws
	// each: the same rectangle, module and verdict; blank meanwhile, and
	// the symbol of the content it holds once settling ends.
	const auto contents = std::vector<QString>{
		"https://korvid.example/item?sku=100001",
		QString(200, 'K'),
		"123456789",
		QString(60, 'k'),
	};
	auto record = Record(0, "123456789");
	record["width"] = record["height"] = 80.;
	auto settling = QrCode(record, 1.f, false, false, false, nullptr, true);
	auto drawing = QrCode(record, 1.f, false, false, false, nullptr, true);
	settling.setSettling(true);
	auto outgrown = 0;
	for (const auto &content : contents) {
		SCOPED_TRACE(content.toStdString());
		settling.setText(content);
		drawing.setText(content);
		EXPECT_EQ(settling.rect(), drawing.rect());
		EXPECT_EQ(settling.paintRect(), drawing.paintRect());
		EXPECT_EQ(settling.moduleDots(), drawing.moduleDots());
		EXPECT_EQ(settling.fitsFrame(), drawing.fitsFrame());
		EXPECT_EQ(settling.image().size(), drawing.image().size());
		const auto blank = [](const QImage &image) {
			for (auto y = 0; y != image.height(); ++y) {
				for (auto x = 0; x != image.width(); ++x) {
					if (qAlpha(image.pixel(x, y)) != 0) {
						return false;
					}
				}
			}
			return true;
		};
		EXPECT_TRUE(blank(settling.image()));
		EXPECT_FALSE(blank(drawing.image()));
		outgrown += drawing.fitsFrame() ? 0 : 1;
	}
	EXPECT_EQ(outgrown, 1);
	settling.setSettling(false);
	EXPECT_EQ(settling.rect(), drawing.rect());
	EXPECT_EQ(settling.image(), drawing.image());
}

TEST(QrCode, PositionBarShowsTheSizeSettledAndWhyItStops) {
	// A Data Matrix typed smaller than two dots a module allow: the bar
	// shows the size the code took, in both fields, and its tip says why.
	auto canvas = Canvas();
	const auto view = canvas.view();
	const auto bar = new Graphics::ItemBaseInfo(nullptr);
	view->setTopBar(object_ptr<Graphics::ViewTopBar>(bar));
	view->activateWindow();
	ASSERT_TRUE(QTest::qWaitForWindowActive(view));
	const auto code = canvas.add(
		std::make_unique<QrCode>(QPointF(), false, false, false, nullptr),
		QRectF(40., 40., 80., 80.));
	code->setFormat(QrcodeFormat::DataMatrix);
	code->setText("https://k.example/1");
	code->setSelected(true);
	canvas.settle();
	using Field = Graphics::ItemBaseInfo::Field;
	const auto width = bar->field(Field::Width);
	const auto height = bar->field(Field::Height);
	ASSERT_TRUE(width->isEnabled());
	EXPECT_GT(code->moduleDots(), 2);
	EXPECT_TRUE(width->toolTip().isEmpty());
	const auto side = code->symbolModules().width() * 2.;
	const auto shown = QString::number(
		Graphics::ItemBaseInfo::PixelsToMM(side, true),
		'f',
		1);
	width->setFocus();
	width->selectAll();
	QTest::keyClicks(width, "1.0");
	QTest::keyClick(width, Qt::Key_Return);
	canvas.settle();
	EXPECT_EQ(code->paintRect().size(), QSizeF(side, side));
	EXPECT_EQ(width->text().toStdString(), shown.toStdString());
	EXPECT_EQ(height->text().toStdString(), shown.toStdString());
	const auto tip = Lang::details::Current(lng_code_size_floor_2d);
	EXPECT_FALSE(tip.isEmpty());
	EXPECT_EQ(width->toolTip(), tip);
	EXPECT_EQ(height->toolTip(), tip);
	// Selected again, the bar shows the same.
	canvas.scene()->clearSelection();
	code->setSelected(true);
	canvas.settle();
	EXPECT_EQ(width->text().toStdString(), shown.toStdString());
	EXPECT_EQ(width->toolTip(), tip);
}

TEST(QrCode, CornerResizeGivesTheSymbolsSizeKeptBySaving) {
	for (const auto dpi : { 203, 300 }) {
		auto canvas = Canvas(QSizeF(400., 300.));
		Graphics::SetEditorHooks(PrinterHooks(dpi));
		const auto code = canvas.add(
			std::make_unique<QrCode>(QPointF(), false, false, false, nullptr),
			QRectF(100., 100., 80., 80.));
		code->setText("https://korvid.example/l?id=1300&lot=7");
		code->setErrLevel(QrcodeErrLevel::High);
		const auto before = code->sceneContentRect();
		canvas.click(before.center());
		ASSERT_TRUE(code->isSelected());
		// 40 units larger: a frame between two module sizes.
		canvas.drag(before.bottomRight(), before.bottomRight() + QPointF(40., 40.));
		const auto where = ::testing::Message() << dpi << " dpi";
		const auto modules = code->symbolModules();
		ASSERT_FALSE(modules.isEmpty()) << where;
		const auto asked = std::lround((before.width() + 40.) * dpi / 203.);
		const auto module = int(asked / modules.width());
		ASSERT_GT(module, 1) << where;
		EXPECT_TRUE(EqualModules(code->image(), modules, module)) << where;
		const auto after = code->sceneContentRect();
		EXPECT_NEAR(after.width(), modules.width() * module * 203. / dpi, 1e-9) << where;
		EXPECT_EQ(after.size(), code->imageSize()) << where;
		EXPECT_EQ(after.topLeft(), before.topLeft()) << where;

		// Saved and opened again: the same rectangle and symbol.
		const auto record = code->serialization();
		canvas.scene()->clearSelection();
		auto element = std::make_unique<QrCode>(record, 1.f, false, false, false, nullptr);
		const auto opened = element.get();
		canvas.scene()->addItem(element.release());
		EXPECT_EQ(opened->sceneContentRect(), after) << where;
		EXPECT_TRUE(opened->image() == code->image()) << where;
		EXPECT_EQ(Geometry(opened->serialization()), Geometry(record)) << where;
	}
}

// The one two-dimensional code of a canvas.
QrCode *OnlyCode(Graphics::Scene *scene) {
	const auto items = scene->itemList(false);
	return (items.size() == 1)
		? dynamic_cast<QrCode*>(Graphics::Item::CovertBaseItem(items.front()))
		: nullptr;
}

TEST(QrCode, DesignedSizeHoldsThroughSavesAndPrinterChanges) {
	// Saved, opened for a printer of the other resolution, saved again,
	// three times over: the first resolution settles the symbol from the
	// size asked for, which the file keeps, the other takes the dots a
	// module nearest the size it settled on there.
	struct Case {
		QrcodeFormat format;
		const char *content;
		double asked; // Width asked, scene units.
		double askedHeight;
		int at203; // Dots a module at 203 and at 300 dpi.
		int at300;
	};
	const Case cases[] = {
		// 10 mm asked, 21 modules: 7.9 mm at 203, 7.1 at 300.
		{ QrcodeFormat::QR, "123456789", 79.92, 79.92, 3, 4 },
		// 29 modules.
		{ QrcodeFormat::QR, "https://korvid.example/l?id=1300&lot=7", 87., 87., 3, 4 },
		// 6 mm, 12 modules.
		{ QrcodeFormat::DataMatrix, "KV100042", 47.95, 47.95, 4, 6 },
		// A PDF417 follows the height it was given.
		{ QrcodeFormat::PDF417, "Korvid PDF417 0042", 200., 60., 2, 3 },
	};
	for (const auto &c : cases) {
		auto dpi = 203;
		auto record = Record(int(c.format), c.content);
		record["width"] = c.asked;
		record["height"] = c.askedHeight;
		auto file = nlohmann::json{ { "layers", nlohmann::json::array({ record }) } };
		auto first = QSizeF();
		for (auto round = 0; round != 6; ++round) {
			dpi = (round % 2) ? 300 : 203;
			const auto where = ::testing::Message() << c.content << ", round "
				<< round << " at " << dpi;
			auto canvas = Canvas(QSizeF(400., 300.));
			Graphics::SetEditorHooks(PrinterHooks(dpi));
			canvas.scene()->parseLayers(file, 1.f, 0, false, false);
			const auto code = OnlyCode(canvas.scene());
			ASSERT_NE(code, nullptr) << where;
			const auto modules = code->symbolModules();
			ASSERT_FALSE(modules.isEmpty()) << where;
			const auto module = (dpi == 203) ? c.at203 : c.at300;
			EXPECT_TRUE(EqualModules(code->image(), modules, module)) << where;
			const auto size = modules * module * 203. / dpi;
			EXPECT_NEAR(code->paintRect().width(), size.width(), 1e-9) << where;
			EXPECT_NEAR(code->paintRect().height(), size.height(), 1e-9) << where;
			if (round == 0) {
				first = code->paintRect().size();
			} else if (dpi == 203) {
				EXPECT_EQ(code->paintRect().size(), first) << where;
			}
			file = canvas.scene()->contentsJson(0, false);
			ASSERT_TRUE(file.contains("layers")) << where;
			ASSERT_EQ(file["layers"].size(), 1u) << where;
			const auto &saved = file["layers"][0];
			EXPECT_DOUBLE_EQ(saved.value("askedWidth", 0.), c.asked) << where;
			EXPECT_DOUBLE_EQ(saved.value("askedHeight", 0.), c.askedHeight) << where;
		}
	}
}

TEST(QrCode, EveryKindKeepsItsSizeAtTheOtherPrinter) {
	// A label laid out at one printer opens for the other: every code
	// keeps the size it had, a matrix code at the dots a module nearest it
	// and no fewer than two, a bar code its width; opened back at the
	// first, it writes the bytes it was opened from, its mirror copy's
	// place too.
	Graphics::Item::RegisterStandardKinds();
	const auto table = !qEnvironmentVariableIsEmpty("KORVID_CODE_TABLE");
	struct Kind {
		const char *name;
		nlohmann::json record;
	};
	const auto bar = [](const char *codes, const char *content, double width) {
		return nlohmann::json{
			{ "type", 9 }, { "x", 30. }, { "y", 20. }, { "width", width },
			{ "height", 60. }, { "rotationAngle", 0 }, { "locked", false },
			{ "zIndex", 0 }, { "data", content }, { "codes", codes },
			{ "layout", "0" },
			{ "textAttribution", { { "fontSize", 22 }, { "alignment", 1 } } },
		};
	};
	const auto matrix = [](QrcodeFormat format, const char *content, double w, double h) {
		auto result = Record(int(format), content);
		result["width"] = w;
		result["height"] = h;
		return result;
	};
	const Kind kinds[] = {
		{ "QR Code 5.25 mm", matrix(QrcodeFormat::QR, "123456789", 42., 42.) },
		{ "QR Code asked 10 mm", matrix(QrcodeFormat::QR, "123456789", 80., 80.) },
		{ "QR Code at its floor", matrix(QrcodeFormat::QR, "123456789", 20., 20.) },
		{ "Data Matrix", matrix(QrcodeFormat::DataMatrix, "KV100042", 47.95, 47.95) },
		{ "PDF417", matrix(QrcodeFormat::PDF417, "Korvid 0042", 200., 60.) },
		{ "Code 128", bar("code128", "KV-2026-0001", 220.) },
		{ "EAN-13", bar("ean13", "400638133393", 1.) },
	};
	const auto mm = [](double units) { return units * 25.4 / 203.; };
	for (const auto first : { 203, 300 }) {
		const auto other = (first == 203) ? 300 : 203;
		for (const auto &kind : kinds) {
			const auto where = ::testing::Message() << kind.name
				<< ", laid out at " << first;
			auto dpi = first;
			Graphics::SetEditorHooks(PrinterHooks(dpi));
			auto laid = nlohmann::json();
			auto sizeThere = QSizeF();
			auto moduleThere = 0;
			const auto size = QSizeF(496., 240.);
			{
				auto canvas = Canvas(
					size,
					nlohmann::json{ { "layers", nlohmann::json::array({ kind.record }) } });
				auto items = canvas.scene()->itemList(false);
				ASSERT_EQ(items.size(), 1u) << where;
				const auto source = Graphics::Item::CovertBaseItem(items.front());
				const auto copy = canvas.scene()->addMirrorItem(source);
				ASSERT_NE(copy, nullptr) << where;
				canvas.settle();
				// The copy at x 0.
				source->moveBy(copy->x(), 0.);
				canvas.settle();
				ASSERT_NEAR(copy->x(), 0., 1e-9) << where;
				sizeThere = source->paintRect().size();
				if (const auto code = dynamic_cast<QrCode*>(source)) {
					moduleThere = code->moduleDots();
				}
				laid = canvas.scene()->contentsJson(0, false);
			}
			{
				// As the program wrote and read it back.
				auto canvas = Canvas(size, laid);
				laid = canvas.scene()->contentsJson(0, false);
			}
			dpi = other;
			auto reopened = nlohmann::json();
			{
				auto canvas = Canvas(size, laid);
				const auto items = canvas.scene()->itemList(false);
				ASSERT_EQ(items.size(), 2u) << where;
				for (const auto item : items) {
					const auto element = Graphics::Item::CovertBaseItem(item);
					const auto here = element->paintRect().size();
					if (const auto code = dynamic_cast<QrCode*>(element)) {
						const auto modules = code->symbolModules();
						ASSERT_FALSE(modules.isEmpty()) << where;
						EXPECT_GE(code->moduleDots(), QrCode::MinModuleDots()) << where;
						// The dots a module nearest the size it had, no fewer
						// than two.
						const auto nearest = std::max(
							int(std::lround(moduleThere * double(other) / first)),
							QrCode::MinModuleDots());
						EXPECT_EQ(code->moduleDots(), nearest) << where << ": "
							<< mm(sizeThere.width()) << " mm there, "
							<< mm(here.width()) << " mm here";
						if (table && !element->getIsMirrorSelected()) {
							std::cout << kind.name << " laid out at " << first << ": "
								<< mm(sizeThere.width()) << " x " << mm(sizeThere.height())
								<< " mm, " << moduleThere << " dots a module; at " << other
								<< ": " << mm(here.width()) << " x " << mm(here.height())
								<< " mm, " << code->moduleDots() << " dots a module" << std::endl;
						}
					} else if (kind.record["width"].get<double>() > 1.) {
						// Asked more than its least width.
						EXPECT_NEAR(here.width(), sizeThere.width(), 203. / other) << where;
					}
					if (!dynamic_cast<QrCode*>(element)) {
						if (table && !element->getIsMirrorSelected()) {
							std::cout << kind.name << " laid out at " << first << ": "
								<< mm(sizeThere.width()) << " mm wide; at " << other << ": "
								<< mm(here.width()) << " mm wide" << std::endl;
						}
					}
				}
				reopened = canvas.scene()->contentsJson(0, false);
			}
			dpi = first;
			{
				auto canvas = Canvas(size, reopened);
				// A document read takes new mirror ids.
				const auto bytes = [](nlohmann::json file) {
					for (auto &layer : file["layers"]) {
						layer.erase("mirrorId");
						layer.erase("zIndex");
					}
					return file.dump();
				};
				EXPECT_EQ(bytes(canvas.scene()->contentsJson(0, false)), bytes(laid)) << where;
			}
		}
	}
}

TEST(QrCode, NoSymbolBelowTwoDotsAModule) {
	// Asked far smaller than its modules: every format takes two dots a
	// module, in the editor at either resolution and in a print scene's
	// dots; a PDF417 asked for its width as well as for its height.
	struct Case {
		QrcodeFormat format;
		int length;
		double width;
		double height;
	};
	const Case cases[] = {
		{ QrcodeFormat::QR, 9, 10., 10. },
		{ QrcodeFormat::QR, 200, 40., 40. },
		{ QrcodeFormat::DataMatrix, 38, 20., 20. },
		{ QrcodeFormat::DataMatrix, 60, 40., 40. },
		{ QrcodeFormat::PDF417, 200, 45., 45. },
		{ QrcodeFormat::PDF417, 200, 45., 10. },
	};
	for (const auto &c : cases) {
		for (const auto dpi : { 203, 300, 0 }) {
			const auto where = ::testing::Message() << int(c.format) << ", "
				<< c.length << " characters, " << c.width << " x " << c.height
				<< " at " << (dpi ? dpi : 1);
			auto hooks = Graphics::EditorHooks();
			hooks.labelPrinterDpi = [=] { return dpi ? dpi : 203; };
			const auto guard = HooksGuard(hooks);
			auto record = Record(int(c.format), QString(c.length, 'k'));
			record["width"] = c.width;
			record["height"] = c.height;
			// A print scene's element takes a dot a unit.
			const auto code = std::make_unique<QrCode>(
				record,
				1.f,
				false,
				false,
				false,
				nullptr,
				dpi == 0);
			const auto modules = code->symbolModules();
			ASSERT_FALSE(modules.isEmpty()) << where;
			EXPECT_TRUE(EqualModules(code->image(), modules, 2)) << where;
			EXPECT_EQ(code->imageSize(), code->paintRect().size()) << where;
			EXPECT_NEAR(
				code->paintRect().width(),
				modules.width() * 2. / code->dotsPerUnit(),
				1e-9) << where;
		}
	}
}

TEST(QrCode, Pdf417ColumnsTakeWholeDotsAndItsRectangleIsTheSymbol) {
	// Every width from the smallest up: the most whole dots a module that
	// fit the width, and the element the symbol, no blank inside.
	for (const auto dpi : { 203, 300 }) {
		auto hooks = Graphics::EditorHooks();
		hooks.labelPrinterDpi = [=] { return dpi; };
		const auto guard = HooksGuard(hooks);
		auto code = QrCode(QPointF(), false, false, false, nullptr);
		code.setText("Korvid PDF417 0042");
		code.setFormat(QrcodeFormat::PDF417);
		for (auto width = 100; width <= 400; width += 7) {
			const auto where = ::testing::Message() << width << " at " << dpi;
			code.setRect(QRectF(0., 0., width + Handle(), 40. + Handle()), true);
			const auto modules = code.symbolModules();
			ASSERT_FALSE(modules.isEmpty()) << where;
			const auto frame = std::lround(width * dpi / 203.);
			const auto module = std::max(int(frame / std::lround(modules.width())), 2);
			EXPECT_TRUE(EqualModules(code.image(), modules, module)) << where;
			EXPECT_EQ(code.imageSize(), code.paintRect().size()) << where;
			EXPECT_NEAR(
				code.paintRect().width(),
				modules.width() * module * 203. / dpi,
				1e-9) << where;
		}
	}
}

TEST(QrCode, CornerResizeSnapsNoModuleAway) {
	// An edge of another element just inside the symbol's: snapping the
	// right edge onto it would take a module off every one.
	auto canvas = Canvas(QSizeF(400., 300.));
	const auto code = canvas.add(
		std::make_unique<QrCode>(QPointF(), false, false, false, nullptr),
		QRectF(100., 100., 80., 80.));
	const auto before = code->sceneContentRect();
	ASSERT_EQ(before.width(), 63.);
	canvas.add(std::make_unique<PlainElement>(), QRectF(before.right() - 2., 200., 40., 40.));
	canvas.click(before.center());
	ASSERT_TRUE(code->isSelected());
	canvas.drag(before.bottomRight(), before.bottomRight() + QPointF(6., 6.));
	EXPECT_EQ(code->sceneContentRect(), before);
}

TEST(QrCode, StoredSizeBetweenModuleSizesSettlesOnce) {
	// 90 stored, 21 modules: four dots each, the element 84 at its stored
	// corner, and 84 from then on.
	auto record = Record(0, "123456789");
	record["width"] = 90.;
	record["height"] = 90.;
	const auto code = Read(record);
	EXPECT_EQ(code->paintRect().size(), QSizeF(84., 84.));
	const auto written = code->serialization();
	EXPECT_DOUBLE_EQ(written["x"].get<double>(), 30.);
	EXPECT_DOUBLE_EQ(written["y"].get<double>(), 20.);
	EXPECT_DOUBLE_EQ(written["width"].get<double>(), 84.);
	EXPECT_DOUBLE_EQ(written["height"].get<double>(), 84.);
	EXPECT_EQ(Geometry(Read(written)->serialization()), Geometry(written));
}

TEST(QrCode, NewCodeFillsItsFrameOnTheCanvas) {
	// A new element on a 50 x 20 mm label, as the canvas shows it at 100
	// and 200 %.
	auto canvas = Canvas(QSizeF(400., 160.));
	canvas.scene()->onGraphicsApplies(Core::GraphicsType::QrCode, QString(), false);
	const auto items = canvas.scene()->itemList(false);
	ASSERT_EQ(items.size(), 1);
	const auto code = dynamic_cast<QrCode*>(Graphics::Item::CovertBaseItem(items.front()));
	ASSERT_NE(code, nullptr);
	code->setSelected(false);
	// A quarter of the label's shorter side, 5 mm, asked: 21 modules of
	// one dot would fit, they take the fewest a reader needs, two.
	const auto frame = code->sceneContentRect();
	ASSERT_EQ(frame.size(), QSizeF(42., 42.));
	for (const auto zoom : { 100, 200 }) {
		canvas.view()->setZoomValue(zoom);
		canvas.view()->centerOn(frame.center());
		canvas.settle();
		const auto shown = canvas.view()->viewport()->grab().toImage();
		const auto expected = QRect(
			canvas.at(frame.topLeft()),
			canvas.at(frame.bottomRight()) - QPoint(1, 1));
		const auto ink = InkBox(shown);
		EXPECT_NEAR(ink.left(), expected.left(), 1.) << zoom;
		EXPECT_NEAR(ink.top(), expected.top(), 1.) << zoom;
		EXPECT_NEAR(ink.right(), expected.right(), 1.) << zoom;
		EXPECT_NEAR(ink.bottom(), expected.bottom(), 1.) << zoom;
	}
}

TEST(QrCode, TopCornerDragKeepsTheOppositeCorner) {
	auto canvas = Canvas(QSizeF(400., 300.));
	const auto code = canvas.add(
		std::make_unique<QrCode>(QPointF(), false, false, false, nullptr),
		QRectF(100., 100., 80., 80.));
	const auto before = code->sceneContentRect();
	canvas.click(before.center());
	ASSERT_TRUE(code->isSelected());
	canvas.drag(before.topLeft(), before.topLeft() - QPointF(40., 40.));
	// 103 asked: 21 modules of four dots, the bottom-right corner where
	// it was.
	const auto after = code->sceneContentRect();
	EXPECT_EQ(after.size(), QSizeF(84., 84.));
	EXPECT_DOUBLE_EQ(after.bottom(), before.bottom());
	EXPECT_DOUBLE_EQ(after.right(), before.right());
}

TEST(CodeImage, ZXingWriterPictures) {
	auto image = QImage();
	ASSERT_TRUE(generateCode("KORVID", QSize(200, 50), ZXing::BarcodeFormat::QRCode, 0, image));
	EXPECT_EQ(image.size(), QSize(200, 200));
	EXPECT_EQ(qAlpha(image.pixel(199, 199)), 0);
	EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));

	// Modules of whole pixels where the width allows.
	auto matrix = ZXing::BitMatrix(25);
	matrix.set(0, 0);
	matrix.set(24, 24);
	const auto wide = bitMatrixToQImage(matrix, QSize(100, 1));
	ASSERT_EQ(wide.size(), QSize(100, 100));
	EXPECT_EQ(qAlpha(wide.pixel(3, 3)), 255);
	EXPECT_EQ(qAlpha(wide.pixel(4, 4)), 0);
	EXPECT_EQ(qAlpha(wide.pixel(96, 96)), 255);
	const auto narrow = bitMatrixToQImage(matrix, QSize(90, 90));
	ASSERT_EQ(narrow.size(), QSize(90, 90));
	auto run = 0;
	while (run < 90 && qAlpha(narrow.pixel(run, 0)) == 255) {
		++run;
	}
	EXPECT_TRUE(run == 3 || run == 4) << run;

	auto grey = QImage(2, 1, QImage::Format_RGB32);
	grey.setPixelColor(0, 0, QColor(200, 200, 200));
	grey.setPixelColor(1, 0, QColor(201, 201, 201));
	const auto light = transparentBackground(grey);
	EXPECT_EQ(light.pixelColor(0, 0).alpha(), 255);
	EXPECT_EQ(light.pixelColor(1, 0).alpha(), 0);

	// A text the format cannot carry leaves the image as it was.
	const auto kept = image;
	EXPECT_FALSE(generateCode("not digits", QSize(100, 100), ZXing::BarcodeFormat::EAN13, 0, image));
	EXPECT_EQ(image, kept);
}

} // namespace
