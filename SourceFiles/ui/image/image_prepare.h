/*
 * Declares the steps between picture bytes and a pixmap: Read decodes, Prepare shapes for the
 * screen, PixmapFast hands over. The image operations consume their argument and return the
 * result, so a caller goes on with the returned image only. Failed reads come back as a null image
 * with a refusal.
 */
#pragma once

#include "base/flags.h"
#include "gsl/gsl"
#include "ui/rect_part.h"
#include "ui/style/style_core_color.h"

#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <array>
#include <cstdint>

enum class ImageRoundRadius {
	Large = 1,
	Small = 2,
	Ellipse = 3,
};

namespace Images {

inline constexpr auto kReadMaxFileSize = std::int64_t(64) * 1024 * 1024;
inline constexpr auto kReadMaxPixels = std::int64_t(108'576'768);
// In bytes. UnpackGzip allocates this much and one byte more on each call, whatever the input's
// size.
inline constexpr auto kUnpackedGzipLimit = 5 * 1024 * 1024;

enum class Option {
	None = 0,
	FastTransform = 0x001,
	Blur = 0x002,
	RoundCircle = 0x004,
	RoundLarge = 0x008,
	RoundSmall = 0x010,
	RoundSkipTopLeft = 0x020,
	RoundSkipTopRight = 0x040,
	RoundSkipBottomLeft = 0x080,
	RoundSkipBottomRight = 0x100,
	TransparentBackground = 0x400,
	KeepAspectRatio = 0x800,
};
inline constexpr bool is_flag_type(Option) {
	return true;
}
using Options = base::flags<Option>;

// Top-left, top-right, bottom-left, bottom-right.
using CornerImages = std::array<QImage, 4>;

// Owns nothing: the masks must live until Round returns. A null entry leaves that corner as it is.
struct CornersMaskRef {
	std::array<const QImage*, 4> p = {};
};

[[nodiscard]] CornerImages CornersMask(int radius);
[[nodiscard]] const CornerImages &CornersMask(ImageRoundRadius radius);
[[nodiscard]] CornerImages PrepareCorners(
	int radius,
	const style::internal::Color &color);
[[nodiscard]] CornerImages PrepareCorners(
	ImageRoundRadius radius,
	const style::internal::Color &color);
[[nodiscard]] QImage EllipseMask(QSize size, double ratio);

// The target is in pixels, not logical units, and must lie within the image; a null one means the
// whole image.
[[nodiscard]] QImage Round(
	QImage &&image,
	CornersMaskRef corners,
	QRect target = QRect());
[[nodiscard]] QImage Round(
	QImage &&image,
	gsl::span<const QImage, 4> corners,
	RectParts parts = RectPart::AllCorners,
	QRect target = QRect());
[[nodiscard]] QImage Round(
	QImage &&image,
	ImageRoundRadius radius,
	RectParts corners = RectPart::AllCorners,
	QRect target = QRect());
[[nodiscard]] QImage Round(
	QImage &&image,
	Options options,
	QRect target = QRect());
[[nodiscard]] QImage Circle(QImage &&image, QRect target = QRect());
[[nodiscard]] QImage Colored(QImage &&image, QColor color);
[[nodiscard]] QImage Colored(QImage &&image, style::internal::Color color);
[[nodiscard]] QImage Opaque(QImage &&image);
[[nodiscard]] QImage Blur(QImage &&image, bool ignoreAlpha = false);

// Pure black and white for printing: error diffusion in smooth areas,
// threshold on edges, isolated specks in light areas removed.
[[nodiscard]] QImage ConvertToGrayscale(const QImage &image);
// The same, written into the buffer's pixels when it is an unshared ARGB32
// image of the same size (pages made one after another reuse one buffer).
[[nodiscard]] QImage ConvertToGrayscaleInto(const QImage &image, QImage &&buffer);
[[nodiscard]] int grayOverWhite(std::uint32_t argb);

struct ReadArgs {
	QString path;
	QByteArray content;
	// In pixels. The picture is shrunk to fit, keeping its proportions; the default sets no bound.
	QSize maxSize = QSize(-1, -1);
	bool gzipSvg = false;
	bool forceOpaque = false;
	bool returnContent = false;
};

// Declared without its values, which image_gate.h holds; a scoped enum is complete with int
// beneath it, so the field below can be initialised with 0, its None.
enum class PictureRefusal;

struct ReadResult {
	QImage image;
	// The packed bytes as they were read, filled only when returnContent was set.
	QByteArray content;
	QByteArray format;
	bool animated = false;
	// Why the image is null; None when it is not, or nothing was given.
	PictureRefusal refusal = PictureRefusal(0);
};

[[nodiscard]] ReadResult Read(ReadArgs &&args);
[[nodiscard]] ReadResult ReadGzipSvg(const ReadArgs &args);
[[nodiscard]] ReadResult ReadOther(const ReadArgs &args);
[[nodiscard]] QByteArray UnpackGzip(const QByteArray &bytes);

struct PrepareArgs {
	// Not owned; null means no tint.
	const style::internal::Color *colored = nullptr;
	Options options;
	// Logical size of the canvas; empty means none is made.
	QSize outer;
};

// A null image comes back null, so a failed read can be passed on unchecked.
[[nodiscard]] QImage Prepare(
	QImage image,
	int width,
	int height,
	const PrepareArgs &args);
[[nodiscard]] QImage Prepare(
	QImage image,
	QSize size,
	const PrepareArgs &args);

[[nodiscard]] QPixmap PixmapFast(QImage &&image);

} // namespace Images
