#pragma once

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>

#include <vector>

namespace test::graphics {

// What was drawn on a recorder: texts with their baseline points, images
// with their target and source rectangles, and paths with the pen they
// were stroked with (device coordinates).
struct Recording {
	struct Text {
		QString text;
		QPointF baseline;
		QFont font;
	};
	struct Image {
		QRectF target;
		QRectF source;
		QImage image;
	};
	struct Path {
		QPainterPath path;
		QPen pen;
		bool antialiased = false;
	};

	std::vector<Text> texts;
	std::vector<Image> images;
	std::vector<Path> paths;
};

// A paint device that keeps what is drawn on it.
class PaintRecorder final : public QPaintDevice {
public:
	explicit PaintRecorder(QSize size = QSize(1000, 1000));
	~PaintRecorder();

	[[nodiscard]] QPaintEngine *paintEngine() const override;

	Recording recording;

protected:
	[[nodiscard]] int metric(PaintDeviceMetric metric) const override;

private:
	class Engine;

	QSize _size;
	std::unique_ptr<Engine> _engine;

};

} // namespace test::graphics
