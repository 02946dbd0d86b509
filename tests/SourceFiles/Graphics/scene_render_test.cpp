/*
 * Renders scenes with toImage and judges the result by its pixels. The elements are solid black on
 * white, so sampling a few points and counting the colours is enough: a third colour would mean
 * selection marks, guides or smoothed edges in the picture. With its second argument true, toImage
 * gives the whole label with its margins; with false, only the scene, in the size passed or on the
 * prepared image.
 */
#include "scene_fixture.h"

#include "Graphics/Item/item_mirror.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using Type = Core::GraphicsType;
using nlohmann::json;

// The colours of an image, counted.
std::map<QRgb, int> Colours(const QImage &image) {
	// The alpha is part of the key, so a transparent white and an opaque white count as two
	// colours.
	auto result = std::map<QRgb, int>();
	for (auto y = 0; y != image.height(); ++y) {
		for (auto x = 0; x != image.width(); ++x) {
			++result[image.pixel(x, y)];
		}
	}
	return result;
}

constexpr auto kBlack = QRgb(0xFF000000);
constexpr auto kWhite = QRgb(0xFFFFFFFF);

// A 20 x 10 mm label with margins top 1, bottom 2, left 3, right 4 mm.
[[nodiscard]] std::shared_ptr<Graphics::Template> MarginHeader(
		Graphics::Direction direction = Graphics::DirectionNormal) {
	// QMarginsF takes left, top, right, bottom, which is why the numbers stand in another order
	// than above.
	return MakeLabelHeader(QSizeF(20., 10.), QMarginsF(3., 1., 4., 2.), direction);
}

// At 8 pixels a millimetre the area starts at 3 * 8 = 24 and 1 * 8 = 8 and measures (20 - 3 - 4) *
// 8 = 104 by (10 - 1 - 2) * 8 = 56. Turned, the sides swap, and the corner comes from the bottom
// margin, 2 * 8 = 16, and the left one, 3 * 8 = 24.
TEST(SceneRender, PrintableAreaInTheImage) {
	for (const auto &[direction, area] : {
			std::pair{ Graphics::DirectionNormal, QRect(24, 8, 104, 56) },
			std::pair{ Graphics::DirectionTurned, QRect(16, 24, 56, 104) } }) {
		auto scene = Graphics::Scene(MarginHeader(direction));
		EXPECT_EQ(scene.printableImageRect(), area) << int(direction);
	}
}

TEST(SceneRender, WholeLabelPutsTheSceneIntoThePrintableArea) {
	// The test's kind has to be registered before init builds an element from its record.
	RegisterSceneTestKinds();
	auto scene = Graphics::Scene(MarginHeader());
	const auto area = scene.sceneRect();
	// The left half of the printable area is black.
	const auto half = QRectF(0., 0., area.width() / 2., area.height());
	const auto document = json::array({ TestRecord(half) });
	scene.init(document, 1.f, 1);
	const auto image = scene.toImage(1., true, QImage(), QSize());
	const auto whole = scene.sceneBackgroundRect();
	ASSERT_EQ(image.size(), QSize(qRound(whole.width()), qRound(whole.height())));
	const auto printable = scene.printableImageRect();
	EXPECT_EQ(image.pixel(printable.left() + 2, printable.center().y()), kBlack);
	EXPECT_EQ(image.pixel(printable.right() - 2, printable.center().y()), kWhite);
	EXPECT_EQ(image.pixel(printable.left() - 2, printable.center().y()), kWhite);
	// Column 75 - 30 = 45 runs through the black half, so white just above the area shows that the
	// top margin stays clear.
	EXPECT_EQ(image.pixel(printable.center().x() - 30, printable.top() - 2), kWhite);
	// Nothing but black and white: no selection chrome, no smoothing.
	EXPECT_EQ(Colours(image).size(), 2);
}

TEST(SceneRender, SelectionIsLeftOutAndRestored) {
	RegisterSceneTestKinds();
	auto canvas = Canvas(QSizeF(160., 80.));
	const auto scene = canvas.scene();
	const auto a = AddSolid(canvas, QRectF(10., 10., 40., 20.));
	const auto b = AddSolid(canvas, QRectF(90., 40., 40., 20.));
	a->setSelected(true);
	b->setSelected(true);
	scene->updateSelectionBound();
	const auto frame = scene->ensureSelectionBound();
	ASSERT_TRUE(frame->isVisible());

	// The image has the size of the canvas, so scene points are pixels: (30, 20) lies in the first
	// element, and (70, 35) between the two, inside their common frame.
	const auto image = scene->toImage(1., false, QImage(), QSize(160, 80));
	ASSERT_EQ(image.size(), QSize(160, 80));
	EXPECT_EQ(Colours(image).size(), 2);
	EXPECT_EQ(image.pixel(30, 20), kBlack);
	EXPECT_EQ(image.pixel(70, 35), kWhite);
	// Rendering may not cost the user the selection or its frame.
	EXPECT_TRUE(a->isSelected());
	EXPECT_TRUE(b->isSelected());
	EXPECT_TRUE(frame->isVisible());

	// Guides shown in the editor never reach an image.
	scene->showEditAreaBound();
	EXPECT_EQ(Colours(scene->toImage(1., false, QImage(), QSize(160, 80))).size(), 2);
}

TEST(SceneRender, PrintPagesLeaveTheRfidMarkOut) {
	auto canvas = Canvas(QSizeF(160., 80.));
	const auto scene = canvas.scene();
	auto options = SolidElement::Options();
	options.kind = int(Type::Rfid);
	options.rfid = true;
	// The mark covers the whole label, so if it were painted at all, not one of the 12800 pixels
	// would stay white.
	const auto rfid = AddSolid(canvas, QRectF(0., 0., 160., 80.), options);
	rfid->setSelected(true);

	const auto page = scene->toImage(1., false, QImage(), QSize(160, 80));
	EXPECT_EQ(Colours(page), (std::map<QRgb, int>{ { kWhite, 160 * 80 } }));
	EXPECT_EQ(rfid->scene(), scene);
	EXPECT_TRUE(rfid->isSelected());

	// The picture of the whole label does show the mark.
	const auto whole = scene->toImage(1., true, QImage(), QSize());
	EXPECT_TRUE(Colours(whole).count(kBlack));
}

TEST(SceneRender, BackgroundsOfPreviewsAndPrints) {
	auto background = std::make_shared<QPixmap>(QSize(10, 10));
	background->fill(Qt::blue);
	const auto blue = QColor(Qt::blue).rgb();
	const auto red = QColor(Qt::red).rgb();
	struct Case {
		const char *name = "";
		bool preview = false;
		bool print = false;
		bool previewBackground = false;
		QRgb expected = 0;
	};
	for (const auto &entry : {
			Case{ "print: white over the preview", false, true, false, kWhite },
			Case{ "print preview: the image shows through", true, false, false, red },
			Case{ "selection preview: white without a stock picture", true, false, true, kWhite },
			Case{ "another render scene: its background", false, false, false, blue } }) {
		auto scene = Graphics::Scene(
			MarginHeader(),
			json::array(),
			1.f,
			1,
			background,
			entry.preview,
			entry.print);
		scene.setPreviewBackground(entry.previewBackground);
		// The red image supplies both the size and what lies beneath. The scenes hold no elements,
		// so the middle pixel is pure background: red if nothing was painted over it.
		auto prepared = QImage(QSize(40, 20), QImage::Format_ARGB32);
		prepared.fill(Qt::red);
		const auto image = scene.toImage(1., false, std::move(prepared), QSize());
		EXPECT_EQ(image.pixel(20, 10), entry.expected) << entry.name;
	}
}

// Neither a size nor a prepared image is given, so there is nothing to take the dimensions from.
TEST(SceneRender, AnEmptySizeGivesANullImage) {
	auto scene = Graphics::Scene(MarginHeader());
	EXPECT_TRUE(scene.toImage(1., false, QImage(), QSize()).isNull());
}

} // namespace
