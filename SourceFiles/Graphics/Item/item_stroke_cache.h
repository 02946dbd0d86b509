#pragma once

// An element's outline stroked through a picture of its antialiased
// stroke. The picture is made once for each zoom and position within a
// pixel and copied onto the canvas after that: a copy writes the very pixels that
// stroking the path again would, at a small part of the cost, so a frame
// full of outlines paints fast while elements are dragged.

#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>

class QPainter;

namespace Graphics::Item {

class StrokeCache final {
public:
	// Strokes the path with the painter's pen, as drawPath() does with
	// no brush.
	void stroke(QPainter *painter, const QPainterPath &path);
	// Copies the stroke drawRect() makes with the painter's pen; false
	// when a copy would not write the same pixels, and nothing is drawn.
	[[nodiscard]] bool copyRect(QPainter *painter, const QRectF &rect);

	// Whether the last stroke was a copy of the picture.
	[[nodiscard]] bool copied() const;

	// Off: every outline is stroked, for comparisons in tests and
	// benchmarks.
	static void SetEnabled(bool enabled);
	// Copies made in the process.
	[[nodiscard]] static int Copies();

private:
	// A path, or a rectangle when the path is empty.
	struct Outline {
		QPainterPath path;
		QRectF rect;

		friend bool operator==(const Outline &, const Outline &) = default;
	};

	[[nodiscard]] bool copy(QPainter *painter, const Outline &outline);
	[[nodiscard]] bool render(
		const Outline &outline,
		const QPen &pen,
		QPointF phase,
		QPointF scale);

	Outline _outline;
	QPen _pen;
	QPointF _phase;
	QPointF _scale;
	QPoint _origin;
	QImage _image;
	bool _valid = false;
	bool _copied = false;

};

} // namespace Graphics::Item
