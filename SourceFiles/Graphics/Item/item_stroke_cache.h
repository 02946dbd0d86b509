#pragma once

// An element's outline stroked through a picture of its antialiased
// stroke. The picture is made once for each zoom and position within a
// pixel and copied onto the canvas after that: a copy writes the very
// pixels that stroking the path again would, at a small part of the cost,
// so a frame full of outlines paints fast while elements are dragged.

#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>

#include <array>
#include <optional>

class QPainter;

namespace Graphics::Item {

class StrokeCache final {
public:
	// Strokes the path with the painter's pen, as drawPath() does with
	// no brush.
	void stroke(QPainter *painter, const QPainterPath &path);

	// Off: every outline is stroked, for comparisons in tests and
	// benchmarks.
	static void SetEnabled(bool enabled);
	// Copies made in the process.
	[[nodiscard]] static int Copies();

private:
	// What a picture shows.
	struct Key {
		QPainterPath path;
		QPen pen;
		QPointF phase;
		QPointF scale;

		friend bool operator==(const Key &, const Key &) = default;
	};

	struct Picture {
		Key key;
		QPoint origin;
		QImage image;
	};

	[[nodiscard]] bool copy(QPainter *painter, const QPainterPath &path);
	[[nodiscard]] static std::optional<Picture> Render(const Key &key);

	// The two last pictures, the newer first: an outline nudged back and
	// forth shows two positions within a pixel in turn.
	std::array<std::optional<Picture>, 2> _pictures;
	// A stroke seen once is stroked: one that moves by parts of a pixel at
	// every step would make a new picture each time.
	std::optional<Key> _seen;

};

} // namespace Graphics::Item
