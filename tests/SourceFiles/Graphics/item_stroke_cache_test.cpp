#include "graphics_fixture.h"

#include "Graphics/Item/item_shape.h"
#include "Graphics/Item/item_stroke_cache.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

using Graphics::Item::Shape;
using Graphics::Item::StrokeCache;

// Turns the copies off for one scope.
class CopiesOff final {
public:
	CopiesOff() {
		StrokeCache::SetEnabled(false);
	}
	~CopiesOff() {
		StrokeCache::SetEnabled(true);
	}

};

// A background of many colours, so that every blend shows.
void FillBackground(QPainter &p, QSize size) {
	p.fillRect(QRect(QPoint(), size), QColor(250, 248, 240));
	for (auto i = 0; i != 9; ++i) {
		p.fillRect(
			QRect(i * 17, (i * 23) % size.height(), 40, 30),
			QColor(30 * i, 255 - 25 * i, (90 * i) % 256, 120 + 15 * i));
	}
}

// Strokes the path on a fresh image over that background, through the
// cache, or with drawPath() when there is none; the painter is set up by
// `setup` after the pen. Returns the image and whether a copy was made.
std::pair<QImage, bool> Draw(
		StrokeCache *cache,
		QImage::Format format,
		QSize size,
		const QPainterPath &path,
		const QPen &pen,
		const std::function<void(QPainter&)> &setup) {
	auto image = QImage(size, format);
	auto p = QPainter(&image);
	FillBackground(p, size);
	p.setRenderHint(QPainter::Antialiasing, true);
	p.setPen(pen);
	p.setBrush(Qt::NoBrush);
	setup(p);
	const auto before = StrokeCache::Copies();
	if (cache) {
		cache->stroke(&p, path);
	} else {
		p.drawPath(path);
	}
	p.end();
	return { image, StrokeCache::Copies() != before };
}

QPainterPath Curved() {
	auto result = QPainterPath(QPointF(4., 30.));
	result.cubicTo(QPointF(20., -6.), QPointF(40., 60.), QPointF(62., 12.));
	result.lineTo(QPointF(40., 44.5));
	return result;
}

// The canvas of a scene with every kind of outline in several pens.
void AddShapes(test::graphics::Canvas &canvas) {
	const auto scene = canvas.scene();
	const int patterns[] = { 0, 1, 2, 3 };
	auto i = 0;
	for (auto kind = 0; kind != 9; ++kind) {
		scene->clearSelection(nullptr);
		const auto shape = dynamic_cast<Shape*>(scene->addShape(
			QPointF(8.25 + (i % 5) * 74.5, 6.5 + (i / 5) * 88.75)));
		ASSERT_NE(shape, nullptr);
		shape->setShapeType(kind, false);
		shape->setLineWidth(1. + (i % 4) * 1.5);
		shape->setLinePattern(patterns[i % 4]);
		++i;
	}
	scene->clearSelection(nullptr);
	canvas.settle();
}

} // namespace

// A copy of the picture writes the pixels the stroke itself writes, for
// every pen, outline, pixel format and position within a pixel, also when
// one cache follows its outline from place to place.
TEST(StrokeCache, CopiesWriteTheStrokesOwnPixels) {
	auto dashed = QPen(QColor(20, 20, 20), 4., Qt::CustomDashLine, Qt::FlatCap, Qt::BevelJoin);
	dashed.setDashPattern({ 3., 1.5, 0.5, 1.5 });
	const QPen pens[] = {
		QPen(QBrush(Qt::black), 3., Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
		QPen(QColor(230, 60, 40, 140), 2.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
		dashed,
		QPen(QColor(0, 90, 200), 6., Qt::DotLine, Qt::RoundCap, Qt::MiterJoin),
		QPen(QColor(0, 160, 150), 5., Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin),
	};
	auto rounded = QPainterPath();
	rounded.addRoundedRect(QRectF(3.5, 4.25, 52., 31.5), 6., 6.);
	auto ellipse = QPainterPath();
	ellipse.addEllipse(QRectF(2.75, 3., 47.5, 36.));
	auto rect = QPainterPath();
	rect.addRect(QRectF(4.5, 4.5, 60., 33.));
	auto triangle = QPainterPath();
	triangle.addPolygon(QPolygonF({ { 5., 40. }, { 30.5, 3. }, { 58., 40. }, { 5., 40. } }));
	triangle.closeSubpath();
	const QPainterPath paths[] = { rect, rounded, ellipse, triangle, Curved() };
	// From place to place, some in the same position within a pixel.
	const QPointF places[] = {
		{ 0., 0. }, { 0.5, 0.25 }, { 7.31, 3.77 }, { 8.31, 4.77 }, { 61., 47. }, { 33.875, 12.125 },
	};
	const auto size = QSize(140, 100);
	for (const auto format : { QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied }) {
		for (const auto &pen : pens) {
			for (const auto &path : paths) {
				for (const auto zoom : { 1., 0.5, 0.75, 1.5, 2.33 }) {
				auto cache = StrokeCache();
				for (const auto place : places) {
					const auto setup = [&](QPainter &p) {
						p.translate(place);
						p.scale(zoom, zoom);
					};
					const auto draw = [&](StrokeCache *with) {
						return Draw(with, format, size, path, pen, setup);
					};
					const auto stroked = draw(nullptr).first;
					// Seen once, a stroke is stroked; seen again, copied.
					EXPECT_EQ(draw(&cache).first, stroked);
					const auto [copied, made] = draw(&cache);
					// Thin strokes are stroked again.
					EXPECT_EQ(made, pen.widthF() * zoom > 1.5);
					EXPECT_EQ(copied, stroked)
						<< "format " << int(format)
						<< " pen " << pen.widthF() << " " << int(pen.style())
						<< " at " << place.x() << "," << place.y()
						<< " zoom " << zoom;
				}
				}
			}
		}
	}
}

// A stroke seen once is stroked, and copied from its second time on: an
// outline moved by parts of a pixel at every step makes no pictures.
TEST(StrokeCache, CopiesAStrokeSeenTwice) {
	auto rect = QPainterPath();
	rect.addRect(QRectF(4.5, 4.5, 60., 33.));
	auto cache = StrokeCache();
	auto image = QImage(QSize(120, 90), QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::white);
	auto p = QPainter(&image);
	p.setRenderHint(QPainter::Antialiasing, true);
	p.setPen(QPen(QBrush(Qt::black), 3.));
	const auto at = [&](QPointF place) {
		const auto before = StrokeCache::Copies();
		p.save();
		p.translate(place);
		cache.stroke(&p, rect);
		p.restore();
		return StrokeCache::Copies() != before;
	};
	EXPECT_FALSE(at({ 0.25, 0. }));
	EXPECT_TRUE(at({ 0.25, 0. }));
	// A whole pixel away the picture still serves.
	EXPECT_TRUE(at({ 3.25, 2. }));
	// Steps by parts of a pixel never settle on one picture.
	EXPECT_FALSE(at({ 0.5, 0. }));
	EXPECT_FALSE(at({ 0.75, 0. }));
	EXPECT_FALSE(at({ 0.5, 0. }));
	// Back and forth between two positions: both are kept, the second
	// once it is seen again.
	EXPECT_TRUE(at({ 0.25, 0. }));
	EXPECT_TRUE(at({ 0.5, 0. }));
	EXPECT_TRUE(at({ 0.25, 0. }));
	EXPECT_TRUE(at({ 1.5, 1. }));
	EXPECT_TRUE(at({ 0.25, 0. }));
	p.end();
}

// Where a copy would blend other pixels, the outline is stroked.
TEST(StrokeCache, StrokesWhereACopyWouldDiffer) {
	auto rect = QPainterPath();
	rect.addRect(QRectF(4.5, 4.5, 60., 33.));
	const auto pen = QPen(QBrush(Qt::black), 3.);
	struct Case {
		const char *name;
		std::function<void(QPainter&)> setup;
	};
	const Case cases[] = {
		{ "turned", [](QPainter &p) { p.rotate(10.); } },
		{ "thin pen", [](QPainter &p) { p.setPen(QPen(QBrush(Qt::black), 1.)); } },
		{ "thin when zoomed out", [](QPainter &p) { p.scale(0.4, 0.4); } },
		{ "mirrored", [](QPainter &p) { p.scale(-1., 1.); } },
		{ "clipped", [](QPainter &p) { p.setClipRect(QRectF(0., 0., 40., 30.)); } },
		{ "translucent painter", [](QPainter &p) { p.setOpacity(0.5); } },
		{ "other blending", [](QPainter &p) {
			p.setCompositionMode(QPainter::CompositionMode_Multiply);
		} },
		{ "no antialiasing", [](QPainter &p) {
			p.setRenderHint(QPainter::Antialiasing, false);
		} },
		{ "gradient pen", [](QPainter &p) {
			auto gradient = QLinearGradient(0., 0., 60., 0.);
			gradient.setColorAt(0., Qt::red);
			gradient.setColorAt(1., Qt::blue);
			p.setPen(QPen(QBrush(gradient), 3.));
		} },
	};
	for (const auto &entry : cases) {
		auto cache = StrokeCache();
		const auto draw = [&](StrokeCache *with) {
			return Draw(
				with,
				QImage::Format_ARGB32_Premultiplied,
				QSize(120, 90),
				rect,
				pen,
				[&](QPainter &p) {
					p.translate(3.25, 2.5);
					entry.setup(p);
				});
		};
		const auto stroked = draw(nullptr).first;
		for (auto i = 0; i != 2; ++i) {
			const auto [image, made] = draw(&cache);
			EXPECT_EQ(image, stroked) << entry.name;
			EXPECT_FALSE(made) << entry.name;
		}
	}

	// A grayscale image blends its own way.
	auto cache = StrokeCache();
	auto image = QImage(QSize(90, 60), QImage::Format_Grayscale8);
	image.fill(Qt::white);
	auto p = QPainter(&image);
	p.setRenderHint(QPainter::Antialiasing, true);
	p.setPen(pen);
	const auto before = StrokeCache::Copies();
	cache.stroke(&p, rect);
	cache.stroke(&p, rect);
	p.end();
	EXPECT_EQ(StrokeCache::Copies(), before);
}

// The canvas shows the same frames with the copied outlines, at rest, after
// moves by parts of a pixel and in a window's pixmap, and zoomed.
TEST(StrokeCache, CanvasFramesAreTheSameWithCopiedOutlines) {
	auto canvas = test::graphics::Canvas(QSizeF(400., 200.));
	AddShapes(canvas);
	const auto view = canvas.view();
	const auto frames = [&] {
		auto result = std::vector<QImage>();
		auto image = QImage(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
		image.fill(Qt::transparent);
		view->viewport()->render(&image);
		result.push_back(image);
		result.push_back(view->viewport()->grab().toImage());
		return result;
	};
	const auto compare = [&](const char *step, bool everyOutline = true) {
		// The first frame sees each outline first.
		const auto first = frames();
		const auto before = StrokeCache::Copies();
		const auto copied = frames();
		// Nine outlines in each of the two frames, fewer where a zoom
		// leaves some out of the view.
		const auto copies = StrokeCache::Copies() - before;
		if (everyOutline) {
			EXPECT_EQ(copies, 18) << step;
		} else {
			EXPECT_GT(copies, 0) << step;
		}
		auto stroked = std::vector<QImage>();
		{
			const auto off = CopiesOff();
			stroked = frames();
		}
		ASSERT_EQ(copied.size(), stroked.size());
		for (auto i = size_t(); i != copied.size(); ++i) {
			EXPECT_EQ(first[i], stroked[i]) << step << " frame " << i;
			EXPECT_EQ(copied[i], stroked[i]) << step << " frame " << i;
		}
	};
	compare("at rest");
	for (const auto item : canvas.scene()->itemList(false)) {
		item->moveBy(3.375, 1.25);
	}
	canvas.settle();
	compare("moved by parts of a pixel");
	const auto scene = canvas.scene();
	const auto first = scene->itemList(false).front();
	first->setSelected(true);
	canvas.settle();
	compare("one selected", false);
	scene->mirror();
	canvas.settle();
	compare("a mirror copy", false);
	scene->clearSelection(nullptr);
	scene->addByType(Core::GraphicsType::Text, QPointF(300.5, 150.25));
	scene->addByType(Core::GraphicsType::BarCode, QPointF(20.75, 150.5));
	scene->selectAll();
	canvas.settle();
	compare("all selected", false);
	scene->clearSelection(nullptr);
	auto elements = scene->itemList(false);
	Graphics::Item::CovertBaseItem(elements[1])->setHighLight(true);
	Graphics::Item::CovertBaseItem(elements[2])->setLocked(true);
	elements[2]->setSelected(true);
	canvas.settle();
	compare("highlighted and locked", false);
	for (const auto zoom : { 50, 75, 150, 233 }) {
		view->setZoomValue(zoom);
		canvas.settle();
		compare("zoomed", false);
	}
}
