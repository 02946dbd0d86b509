#pragma once

#include "ui/rp_widget.h"

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <optional>
#include <utility>
#include <vector>

class QGraphicsView;
class QPainter;

namespace Graphics {

// One tick of a ruler: its pixel along the axis, its length from the edge
// that faces the canvas, and whether it carries a number.
struct RulerTick {
	int position = 0;
	int length = 0;
	bool labeled = false;
	double value = 0.;
};

// What the ticks are computed from.
struct RulerScale {
	double lower = 0.;
	double upper = 0.;
	double maxSize = 0.;
	// Pixels along and across the axis.
	int length = 0;
	int thickness = 0;
	// The height of a digit of the widget font.
	int digitHeight = 0;
	// The smallest distance between two drawn ticks.
	int minStep = 5;
	bool millimetres = true;
};

// The ticks of every drawn level, coarse levels last; nothing for an empty
// or a non-finite range.
[[nodiscard]] std::vector<RulerTick> ComputeRulerTicks(const RulerScale &scale);

// The number printed at a tick.
[[nodiscard]] QString RulerLabel(double value, bool millimetres);

// A ruler along the top or the left side of a canvas view: graduated ticks
// with numbers in the unit of length and the selection's extent as a band.
class RulerBar : public Ui::RpWidget {
public:
	RulerBar(Qt::Orientation orientation, QGraphicsView *view);

	void setRange(double lower, double upper, double maxSize);
	void updatePojection(double start, double end);

	[[nodiscard]] Qt::Orientation orientation() const;
	[[nodiscard]] double lower() const;
	[[nodiscard]] double upper() const;
	[[nodiscard]] double maxSize() const;
	[[nodiscard]] double projectionStart() const;
	[[nodiscard]] double projectionEnd() const;

	// The scale of the ticks as the ruler would paint them now.
	[[nodiscard]] RulerScale scale() const;
	// The numbers painted at the scale and the rectangles they take.
	[[nodiscard]] std::vector<std::pair<QString, QRect>> labels(
		const RulerScale &scale) const;

	// Off: every paint draws the ruler anew, for comparisons in tests and
	// benchmarks.
	static void SetCacheEnabled(bool enabled);
	// Paints made from pictures in the process.
	[[nodiscard]] static int Copies();

protected:
	void paintEvent(QPaintEvent *e) override;
	void changeEvent(QEvent *e) override;

private:
	// What the pictures of the ruler show.
	struct PictureKey {
		double lower = 0.;
		double upper = 0.;
		double maxSize = 0.;
		QSize size;
		qreal ratio = 1.;
		bool millimetres = true;
		QFont font;
		QFont tickFont;

		friend bool operator==(const PictureKey &, const PictureKey &) = default;
	};
	// The ruler without the band, and with the band along its whole length:
	// a paint copies the first and, over the band, the second. Each pixel
	// is the one painting the ruler again would give.
	struct Pictures {
		PictureKey key;
		QImage plain;
		QImage banded;
	};

	[[nodiscard]] QFont tickFont() const;
	[[nodiscard]] int thicknessNow() const;
	[[nodiscard]] std::optional<QRect> labelRect(
		const RulerTick &tick,
		const QString &text) const;
	[[nodiscard]] std::optional<QRect> projectionRect() const;
	[[nodiscard]] PictureKey pictureKey(qreal ratio) const;
	[[nodiscard]] QImage picture(
		const PictureKey &key,
		QImage::Format format,
		const std::optional<QRect> &band);
	void paintRuler(QPainter *p, const std::optional<QRect> &band);
	void drawTicker(QPainter *p);

	Qt::Orientation _orientation = Qt::Horizontal;
	QColor _background = Qt::white;
	double _lower = 0.;
	double _upper = 0.;
	double _maxSize = 0.;
	double _projectionStart = 0.;
	double _projectionEnd = 0.;
	std::optional<Pictures> _pictures;

};

} // namespace Graphics
