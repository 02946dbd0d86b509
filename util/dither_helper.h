#pragma once

#include <QtCore/QObject>
#include <QtGui/QImage>

namespace Util {

// Grey-scale and black-and-white filters of image elements. Results are
// 8-bit grey images of the input's pixel size and device pixel ratio.
class DitherHelper : public QObject {
	Q_OBJECT

public:
	// Grey scale after the contrast curve; null for a contrast outside
	// 0..255 or a null picture.
	[[nodiscard]] static QImage grayscaleWithContrast(QImage image, int contrast);

	// Pixels of grey above 127 white, others black; the input unchanged
	// when it cannot be filtered.
	[[nodiscard]] static QImage printThresholdImage(
		const QImage &image,
		int contrast,
		bool applyContrast);

	// The picture drawn over white into a 32-bit RGB image.
	[[nodiscard]] static QImage flattenOnWhite(const QImage &image);

};

} // namespace Util
