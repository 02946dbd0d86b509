#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

namespace Util {

// SVG recolouring and rendering, label-size orientation, Base64 files.
class ImageUtil : public QObject {
	Q_OBJECT

public:
	// Scaled into the size times the interface's device pixel ratio,
	// keeping the aspect ratio, and stamped with that ratio.
	[[nodiscard]] static QImage rescaleImage(QImage image, QSize size);
	[[nodiscard]] static QPixmap rescaleImageToPixmap(QImage image, QSize size);

	// The size text with its two values exchanged when their orientation
	// differs from that of width and height (the image's when width is 0).
	[[nodiscard]] static QString getLabelSizeFromImage(
		QString sizeText,
		QString imagePath,
		int width,
		int height);

	// The SVG text recoloured black (fill or strokes) for the given size,
	// in the decoder process; null on failure or for an empty size.
	[[nodiscard]] static QByteArray svgRenderData(
		const QString &path,
		const QSize &size,
		bool fill,
		int strokeWidth);

	// The SVG (a file, or the text itself) rendered with supersampling in
	// the decoder process; null on failure. An empty size takes the SVG's own, enlarged to at
	// least 512 pixels and kept within kMaxAutoSide on both sides.
	[[nodiscard]] static QImage svgToQImage(
		const QString &source,
		const QSize &size,
		bool sourceIsFile,
		bool fill,
		int strokeWidth,
		bool keepColours);

	// A sticker's SVG file recoloured for the size (in device pixels, its
	// strokes' width too) and drawn over the whole of it, as the label
	// draws it; null on failure.
	[[nodiscard]] static QImage svgStickerImage(
		const QString &path,
		const QSize &size,
		bool fill,
		double strokeWidth);

	[[nodiscard]] static QString imageToBase64(const QString &path);
	static bool base64ToImage(const QString &base64, const QString &path);

	static constexpr auto kMaxAutoSide = 2048;

};

} // namespace Util
