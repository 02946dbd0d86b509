#include "graphics_fixture.h"

#include "Graphics/Item/code_image.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_qrcode.h"
#include "core/graphics_type.h"

#include <ZXing/BitMatrix.h>

#include <gtest/gtest.h>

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

std::unique_ptr<QrCode> Read(const nlohmann::json &record) {
	return std::make_unique<QrCode>(record, 1.f, false, false, false, nullptr);
}

TEST(QrCode, NewElement) {
	auto code = QrCode(QPointF(5., 6.), false, false, false, nullptr);
	EXPECT_EQ(code.text(), "123456789");
	EXPECT_EQ(code.format(), QrcodeFormat::QR);
	EXPECT_EQ(code.errLevel(), QrcodeErrLevel::Low);
	EXPECT_FALSE(code.isFreeZoom());
	EXPECT_EQ(code.paintRect().size(), QSizeF(80., 80.));
	EXPECT_EQ(code.imageSize(), QSizeF(80., 80.));
	EXPECT_EQ(code.symbolModules(), QSizeF(21., 21.));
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

	// Round trip: the geometry of the paint rectangle, the keys as read.
	auto record = Record(0, "https://korvid.example", 3);
	record["rotationAngle"] = 180;
	record["zIndex"] = 5;
	const auto code = Read(record);
	EXPECT_EQ(code->zValue(), 2006.);
	const auto written = code->serialization();
	EXPECT_EQ(written["errorCorrectionLevel"], 3);
	EXPECT_DOUBLE_EQ(written["x"].get<double>(), 30.);
	EXPECT_DOUBLE_EQ(written["y"].get<double>(), 20.);
	EXPECT_DOUBLE_EQ(written["width"].get<double>(), 120.);
	EXPECT_DOUBLE_EQ(written["height"].get<double>(), 120.);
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

TEST(QrCode, SizeFollowsTheSymbol) {
	auto code = QrCode(QPointF(), false, false, false, nullptr);
	// A paint rectangle of 200 x 120 becomes 200 x 200.
	code.setRect(QRectF(0., 0., 200. + Handle(), 120. + Handle()), true);
	EXPECT_EQ(code.paintRect().size(), QSizeF(200., 200.));
	EXPECT_EQ(code.image().size(), QSize(200, 200));
	// Bound to a column, the paint rectangle below the tab is square too.
	auto bound = QrCode(QPointF(), true, false, false, nullptr);
	bound.setRect(QRectF(0., 0., 200. + Handle(), 120. + Handle()), true);
	EXPECT_EQ(bound.paintRect().size(), QSizeF(200., 200.));
	// A PDF417 takes the height its proportions give.
	code.setText("Korvid PDF417");
	code.setFormat(QrcodeFormat::PDF417);
	const auto modules = code.symbolModules();
	ASSERT_FALSE(modules.isEmpty());
	EXPECT_NEAR(code.paintRect().height(), 200. * modules.height() / modules.width(), 1.);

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

TEST(QrCode, SymbolFillsItsFrameInWholeDots) {
	struct Case {
		double side;
		int dpi;
	};
	// The new element, the smallest one, one between two module sizes,
	// and the same for a printer of 300 dpi.
	const Case cases[] = {
		{ 80., 203 }, { 40., 203 }, { 90., 203 }, { 200., 203 },
		{ 80., 300 }, { 40., 300 },
	};
	for (const auto &c : cases) {
		auto hooks = Graphics::EditorHooks();
		hooks.labelPrinterDpi = [=] { return c.dpi; };
		const auto guard = HooksGuard(hooks);
		auto code = QrCode(QPointF(), false, false, false, nullptr);
		code.setRect(QRectF(0., 0., c.side + Handle(), c.side + Handle()), true);
		const auto where = ::testing::Message() << c.side << " at " << c.dpi;
		EXPECT_EQ(code.paintRect().size(), QSizeF(c.side, c.side)) << where;
		const auto image = code.image();
		const auto dots = int(std::lround(c.side * c.dpi / 203.));
		ASSERT_EQ(image.size(), QSize(dots, dots)) << where;
		// Finder patterns stand in three corners: the ink reaches every
		// edge of the frame.
		EXPECT_EQ(InkBox(image), image.rect()) << where;
		// Every pixel is a module or nothing, and the modules of the top
		// row (the finder's 7, then the rest) take whole dots, one more
		// for some.
		const auto module = double(dots) / code.symbolModules().width();
		for (auto y = 0; y != image.height(); ++y) {
			for (auto x = 0; x != image.width(); ++x) {
				const auto alpha = qAlpha(image.pixel(x, y));
				ASSERT_TRUE(alpha == 0 || alpha == 255) << where;
			}
		}
		auto finder = 0;
		while (finder < dots && qAlpha(image.pixel(finder, 0)) == 255) {
			++finder;
		}
		EXPECT_NEAR(finder, 7 * module, 1.) << where;
	}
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
	// A quarter of the label's shorter side: 5 mm.
	const auto frame = code->sceneContentRect();
	ASSERT_EQ(frame.size(), QSizeF(40., 40.));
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

TEST(QrCode, TopCornerDragKeepsTheBottom) {
	auto canvas = Canvas(QSizeF(400., 300.));
	const auto code = canvas.add(
		std::make_unique<QrCode>(QPointF(), false, false, false, nullptr),
		QRectF(100., 100., 80., 80.));
	const auto before = code->sceneContentRect();
	canvas.click(before.center());
	ASSERT_TRUE(code->isSelected());
	canvas.drag(before.topLeft(), before.topLeft() - QPointF(40., 40.));
	const auto after = code->sceneContentRect();
	EXPECT_GT(after.width(), before.width());
	EXPECT_EQ(after.width(), after.height());
	EXPECT_DOUBLE_EQ(after.bottom(), before.bottom());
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
