/*
 * Records what a QPainter draws instead of rasterising it. The painter takes the engine from
 * paintEngine(), reports pen, transform and hint changes through updateState(), and its draw calls
 * then append entries to the device's public recording. Lines, rectangles and polygons are turned
 * into paths and go through drawPath(). Nothing here clears the recording, so a second painter on
 * the same device adds to it.
 */
#include "paint_recorder.h"

#include <QtGui/QTextItem>

namespace test::graphics {

class PaintRecorder::Engine final : public QPaintEngine {
public:
	explicit Engine(PaintRecorder *device)
	: QPaintEngine(QPaintEngine::AllFeatures)
	, _device(device) {
	}

	bool begin(QPaintDevice *device) override {
		(void)device;
		return true;
	}
	bool end() override {
		return true;
	}
	void updateState(const QPaintEngineState &state) override {
		// Only the flagged parts are read; the others keep their last value for later draw calls.
		if (state.state() & QPaintEngine::DirtyTransform) {
			_transform = state.transform();
		}
		if (state.state() & QPaintEngine::DirtyPen) {
			_pen = state.pen();
		}
		if (state.state() & QPaintEngine::DirtyHints) {
			_antialiased = state.renderHints() & QPainter::Antialiasing;
		}
	}
	void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override {
		// mapRect() gives a bounding box, so a 10 x 10 target turned by 45 degrees is recorded
		// about 14.1 wide. The source rectangle stays unmapped.
		_device->recording.images.push_back({ _transform.mapRect(r), sr, pm.toImage() });
	}
	void drawImage(
			const QRectF &r,
			const QImage &image,
			const QRectF &sr,
			Qt::ImageConversionFlags flags) override {
		(void)flags;
		_device->recording.images.push_back({ _transform.mapRect(r), sr, image });
	}
	void drawTextItem(const QPointF &p, const QTextItem &textItem) override {
		_device->recording.texts.push_back({
			textItem.text(),
			_transform.map(p),
			textItem.font(),
		});
	}
	void drawPath(const QPainterPath &path) override {
		_device->recording.paths.push_back({ _transform.map(path), _pen, _antialiased });
	}
	void drawPolygon(
			const QPointF *points,
			int pointCount,
			PolygonDrawMode mode) override {
		(void)mode;
		auto path = QPainterPath();
		auto polygon = QPolygonF();
		for (auto i = 0; i != pointCount; ++i) {
			polygon.push_back(points[i]);
		}
		path.addPolygon(polygon);
		drawPath(path);
	}
	void drawLines(const QLineF *lines, int lineCount) override {
		for (auto i = 0; i != lineCount; ++i) {
			auto path = QPainterPath(lines[i].p1());
			path.lineTo(lines[i].p2());
			drawPath(path);
		}
	}
	void drawRects(const QRectF *rects, int rectCount) override {
		for (auto i = 0; i != rectCount; ++i) {
			auto path = QPainterPath();
			path.addRect(rects[i]);
			drawPath(path);
		}
	}
	Type type() const override {
		return QPaintEngine::User;
	}

private:
	PaintRecorder *_device = nullptr;
	QTransform _transform;
	QPen _pen;
	bool _antialiased = false;

};

PaintRecorder::PaintRecorder(QSize size)
: _size(size)
, _engine(std::make_unique<Engine>(this)) {
}

// Defined here because unique_ptr needs the complete Engine type to delete it.
PaintRecorder::~PaintRecorder() = default;

QPaintEngine *PaintRecorder::paintEngine() const {
	return _engine.get();
}

int PaintRecorder::metric(PaintDeviceMetric metric) const {
	switch (metric) {
	case PdmWidth: return _size.width();
	case PdmHeight: return _size.height();
	// 25.4 mm an inch at 96 dpi, in integers: 1000 dots give 254000 / 960 = 264. Multiplying comes
	// first, as 254 / 960 alone is 0.
	case PdmWidthMM: return _size.width() * 254 / 960;
	case PdmHeightMM: return _size.height() * 254 / 960;
	case PdmNumColors: return 0x7fffffff;
	case PdmDepth: return 32;
	case PdmDpiX:
	case PdmDpiY:
	case PdmPhysicalDpiX:
	case PdmPhysicalDpiY: return 96;
	case PdmDevicePixelRatio: return 1;
	case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
	}
	return 0;
}

} // namespace test::graphics
