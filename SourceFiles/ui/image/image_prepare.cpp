/*
 * Reads pictures into QImages and shapes them for display. Read takes bytes or a path, gets the
 * pixels from DecodePicture through ReadOther or ReadGzipSvg, and returns an image or a refusal.
 * Prepare runs a fixed chain over a decoded image: blur, scale, centre on a canvas, round, tint.
 * These steps take the image by move and work on 32-bit pixels, so an unshared buffer can be
 * reused. The masks for ellipses and for the two named radii are kept after their first use.
 */
#include "ui/image/image_prepare.h"

#include "ui/image/image_gate.h"

#include "base/assertion.h"
#include "base/flat_map.h"
#include "base/logs.h"
#include "ui/painter.h"
#include "ui/style/style_basic.h"
#include "ui/style/style_core.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtGui/QPainter>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Images {
namespace {

using uint32 = std::uint32_t;
using uint64 = std::uint64_t;

constexpr auto kImageIntsPerPixel = 1;

// Four 8-bit channels as 16-bit lanes: blue, red, green, alpha.
[[nodiscard]] inline uint64 Spread(uint32 pixel) {
	return (uint64(pixel) | (uint64(pixel) << 24))
		& uint64(0x00FF00FF00FF00FFULL);
}

// Undoes Spread. Each lane must be at most 255, or its upper bits spill into another channel.
// 0x80402010 spreads to 0x0080002000400010 and comes back the same.
[[nodiscard]] inline uint32 Shrink(uint64 lanes) {
	return uint32(lanes | (lanes >> 24));
}

// Keyed by size in pixels, touched only under EllipseMasksMutex.
base::flat_map<uint64, QImage> EllipseMasks;
QMutex EllipseMasksMutex;

[[nodiscard]] QImage CachedEllipseMask(QSize size) {
	const auto key = (uint64(uint32(size.width())) << 32)
		| uint64(uint32(size.height()));
	{
		QMutexLocker lock(&EllipseMasksMutex);
		const auto i = EllipseMasks.find(key);
		if (i != EllipseMasks.end()) {
			return i->second;
		}
	}
	// Painted without the lock, so other threads are not held up. Two may paint the same size at
	// once: the mask stored first stays and both get it.
	auto mask = EllipseMask(size, 1.);
	QMutexLocker lock(&EllipseMasksMutex);
	return EllipseMasks.emplace(key, std::move(mask)).first->second;
}

// The tent kernel 1 2 3 4 3 2 1 over 16, with a running sum and slope:
// each output costs the same whatever the kernel.
void BlurLine(const uint64 *from, int count, int step, uint64 *to, int toStep, std::vector<uint64> &extended) {
	constexpr auto kLeft = 4;
	constexpr auto kRight = 5;
	// The end pixels are repeated past the line so that the loop needs no edge cases: at x = count
	// - 1 it reads e[count + 4].
	extended.resize(count + kLeft + kRight);
	const auto first = from[0];
	const auto last = from[(count - 1) * step];
	for (auto i = 0; i != kLeft; ++i) {
		extended[i] = first;
	}
	for (auto i = 0; i != count; ++i) {
		extended[kLeft + i] = from[i * step];
	}
	for (auto i = 0; i != kRight; ++i) {
		extended[kLeft + count + i] = last;
	}
	const auto e = extended.data() + kLeft;
	auto sum = e[-3] + 2 * e[-2] + 3 * e[-1] + 4 * e[0]
		+ 3 * e[1] + 2 * e[2] + e[3];
	// What the sum gains when the window moves on by one: the four values ahead gain weight, the
	// other four lose it. A lane may go negative and borrow from the next, but the arithmetic is
	// modulo 2^64, so the sum's own lanes (at most 16 * 255) stay right.
	auto slope = (e[1] + e[2] + e[3] + e[4])
		- (e[-3] + e[-2] + e[-1] + e[0]);
	for (auto x = 0; x != count; ++x) {
		// The shift divides by 16 and drops low bits of one lane into the top of the lane below;
		// the mask clears them.
		to[x * toStep] = (sum >> 4) & uint64(0x00FF00FF00FF00FFULL);
		sum += slope;
		// e[x + 5] joins the four ahead, e[x + 1] moves from those ahead to those behind and so
		// counts twice, e[x - 3] leaves.
		slope += e[x + 5] - 2 * e[x + 1] + e[x - 3];
	}
}

[[nodiscard]] QImage Scaled(
		const QImage &image,
		int width,
		int height,
		Options options) {
	const auto mode = (options & Option::FastTransform)
		? Qt::FastTransformation
		: Qt::SmoothTransformation;
	if (height <= 0) {
		return image.scaledToWidth(width, mode);
	}
	return image.scaled(
		width,
		height,
		(options & Option::KeepAspectRatio)
			? Qt::KeepAspectRatio
			: Qt::IgnoreAspectRatio,
		mode);
}

} // namespace

// Paints one rounded square three radii wide and cuts out its corners: radius 6 at ratio 2 gives r
// = 12, a side of 36, and right and bottom pieces starting at 24. Premultiplied white holds the
// coverage in all four bytes, so Round can read just the first.
CornerImages CornersMask(int radius) {
	const auto ratio = style::DevicePixelRatio();
	const auto r = radius * ratio;
	const auto side = qRound(3.0 * r);
	auto full = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
	full.fill(Qt::transparent);
	{
		auto p = QPainter(&full);
		PainterHighQualityEnabler hq(p);
		p.setPen(Qt::NoPen);
		p.setBrush(Qt::white);
		p.drawRoundedRect(0, 0, side, side, r, r, Qt::AbsoluteSize);
	}
	auto result = CornerImages();
	const QPoint corners[] = { { 0, 0 }, { 2 * r, 0 }, { 0, 2 * r }, { 2 * r, 2 * r } };
	for (auto i = 0; i != 4; ++i) {
		result[i] = full.copy(QRect(corners[i], QSize(r, r)));
		result[i].setDevicePixelRatio(ratio);
	}
	return result;
}

// Each set is made once, at the pixel ratio of its first use. Any radius but Large gets the small
// set, Ellipse included; Round sends ellipses to Circle before it comes here.
const CornerImages &CornersMask(ImageRoundRadius radius) {
	if (radius == ImageRoundRadius::Large) {
		static const auto large = CornersMask(st::roundRadiusLarge);
		return large;
	}
	static const auto small = CornersMask(st::roundRadiusSmall);
	return small;
}

namespace {

// Colours its own copies: the sets kept by CornersMask must stay white.
[[nodiscard]] CornerImages Colorized(
		CornerImages images,
		const style::internal::Color &color) {
	for (auto &image : images) {
		style::colorizeImage(image, color->c, &image);
	}
	return images;
}

} // namespace

CornerImages PrepareCorners(
		int radius,
		const style::internal::Color &color) {
	return Colorized(CornersMask(radius), color);
}

CornerImages PrepareCorners(
		ImageRoundRadius radius,
		const style::internal::Color &color) {
	return Colorized(CornersMask(radius), color);
}

QImage EllipseMask(QSize size, double ratio) {
	auto result = QImage(
		qRound(size.width() * ratio),
		qRound(size.height() * ratio),
		QImage::Format_ARGB32_Premultiplied);
	result.fill(Qt::transparent);
	{
		auto p = QPainter(&result);
		PainterHighQualityEnabler hq(p);
		p.setPen(Qt::NoPen);
		p.setBrush(Qt::white);
		p.drawEllipse(QRect(QPoint(), result.size()));
	}
	// Set after painting, as the painter would otherwise take the pixel rectangle above for
	// logical units.
	result.setDevicePixelRatio(ratio);
	return result;
}

// Multiplies the target's corners by their masks. A corner whose mask is missing, null or larger
// than the target stays square; where masks overlap in a small target, both apply.
QImage Round(QImage &&image, CornersMaskRef corners, QRect target) {
	if (target.isNull()) {
		target = QRect(QPoint(), image.size());
	} else {
		Assert(QRect(QPoint(), image.size()).contains(target));
	}
	image.convertTo(QImage::Format_ARGB32_Premultiplied);
	Assert(!image.isNull());

	const auto imageIntsPerLine = (image.bytesPerLine() >> 2);
	Assert(image.depth() == ((kImageIntsPerPixel * sizeof(uint32)) << 3));
	Assert(image.bytesPerLine() == (imageIntsPerLine << 2));

	const auto ints = reinterpret_cast<uint32*>(image.bits());
	for (auto i = 0; i != 4; ++i) {
		const auto mask = corners.p[i];
		if (!mask
			|| mask->isNull()
			|| mask->width() > target.width()
			|| mask->height() > target.height()) {
			continue;
		}
		const auto maskWidth = mask->width();
		const auto maskHeight = mask->height();
		const auto maskBytesPerPixel = (mask->depth() >> 3);
		const auto maskBytesPerLine = mask->bytesPerLine();
		const auto maskBytesAdded = maskBytesPerLine
			- maskWidth * maskBytesPerPixel;
		Assert(maskBytesAdded >= 0);
		Assert(mask->depth() == (maskBytesPerPixel << 3));
		const auto imageIntsAdded = imageIntsPerLine - maskWidth;
		Assert(imageIntsAdded >= 0);

		const auto right = (i == 1 || i == 3);
		const auto bottom = (i == 2 || i == 3);
		const auto left = right
			? (target.x() + target.width() - maskWidth)
			: target.x();
		const auto top = bottom
			? (target.y() + target.height() - maskHeight)
			: target.y();
		auto maskBytes = mask->constBits();
		auto pixel = ints + top * imageIntsPerLine + left;
		for (auto y = 0; y != maskHeight; ++y) {
			for (auto x = 0; x != maskWidth; ++x) {
				// Coverage 0..255 becomes 1..256: full coverage keeps a channel exactly, none
				// clears it (255 * 1 >> 8 is 0), and 200 at coverage 127 gives 200 * 128 >> 8 =
				// 100. The product, at most 255 * 256, fits a 16-bit lane.
				const auto m = uint64(*maskBytes) + 1;
				*pixel = Shrink(((Spread(*pixel) * m) >> 8)
					& uint64(0x00FF00FF00FF00FFULL));
				maskBytes += maskBytesPerPixel;
				++pixel;
			}
			maskBytes += maskBytesAdded;
			pixel += imageIntsAdded;
		}
	}
	return std::move(image);
}

QImage Round(
		QImage &&image,
		gsl::span<const QImage, 4> corners,
		RectParts parts,
		QRect target) {
	constexpr RectPart kCorners[] = {
		RectPart::TopLeft,
		RectPart::TopRight,
		RectPart::BottomLeft,
		RectPart::BottomRight,
	};
	// Corners not asked for keep a null pointer, which Round skips. The pointers lead into the
	// caller's images.
	auto ref = CornersMaskRef();
	for (auto i = 0; i != 4; ++i) {
		if (parts & kCorners[i]) {
			ref.p[i] = &corners[i];
		}
	}
	return Round(std::move(image), ref, target);
}

QImage Round(
		QImage &&image,
		ImageRoundRadius radius,
		RectParts corners,
		QRect target) {
	if (!(corners & RectPart::AllCorners)) {
		return std::move(image);
	} else if (radius == ImageRoundRadius::Ellipse) {
		Assert((corners & RectPart::AllCorners) == RectPart::AllCorners);
		return Circle(std::move(image), target);
	}
	Assert(!image.isNull());

	const auto &masks = CornersMask(radius);
	return Round(std::move(image), gsl::span<const QImage, 4>(masks), corners, target);
}

QImage Round(QImage &&image, Options options, QRect target) {
	// The circle wins over both radii and ignores the skip flags; Large wins over Small.
	if (options & Option::RoundCircle) {
		return Circle(std::move(image), target);
	} else if (!(options & (Option::RoundLarge | Option::RoundSmall))) {
		return std::move(image);
	}
	const auto radius = (options & Option::RoundLarge)
		? ImageRoundRadius::Large
		: ImageRoundRadius::Small;
	auto corners = RectParts();
	if (!(options & Option::RoundSkipTopLeft)) {
		corners |= RectPart::TopLeft;
	}
	if (!(options & Option::RoundSkipTopRight)) {
		corners |= RectPart::TopRight;
	}
	if (!(options & Option::RoundSkipBottomLeft)) {
		corners |= RectPart::BottomLeft;
	}
	if (!(options & Option::RoundSkipBottomRight)) {
		corners |= RectPart::BottomRight;
	}
	return Round(std::move(image), radius, corners, target);
}

QImage Circle(QImage &&image, QRect target) {
	Assert(!image.isNull());

	if (target.isNull()) {
		target = QRect(QPoint(), image.size());
	} else {
		Assert(QRect(QPoint(), image.size()).contains(target));
	}
	image.convertTo(QImage::Format_ARGB32_Premultiplied);
	Assert(!image.isNull());

	const auto mask = CachedEllipseMask(target.size());
	// The target is in pixels, but the painter counts in logical units: at ratio 2, a target 100
	// pixels wide is drawn 50 units wide.
	const auto ratio = image.devicePixelRatio();
	auto p = QPainter(&image);
	p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
	p.drawImage(
		QRect(
			qRound(target.x() / ratio),
			qRound(target.y() / ratio),
			qRound(target.width() / ratio),
			qRound(target.height() / ratio)),
		mask,
		mask.rect());
	p.end();
	return std::move(image);
}

QImage Colored(QImage &&image, QColor color) {
	if (image.format() != QImage::Format_RGB32
		&& image.format() != QImage::Format_ARGB32_Premultiplied) {
		image.convertTo(QImage::Format_ARGB32_Premultiplied);
	}
	if (image.isNull() || !image.bits()) {
		return std::move(image);
	}
	// The blend is scaled by 65536. For an opaque pixel with a = 127, byte 100 and colour 200 it
	// is (100 * 33024 + 25600 * 256) >> 16 = 150. The sum is at most 255 * 256 * 257, so the
	// result never passes 255.
	const auto a = uint32(color.alpha());
	const auto keep = (256 - a) * 256;
	const uint32 channels[] = {
		uint32(color.blue()) * (a + 1),
		uint32(color.green()) * (a + 1),
		uint32(color.red()) * (a + 1),
	};
	for (auto y = 0, height = image.height(); y != height; ++y) {
		auto bytes = image.scanLine(y);
		for (auto x = 0, width = image.width(); x != width; ++x) {
			// Premultiplied data needs the tint scaled by the pixel's alpha: at alpha 0 it adds
			// nothing. Alpha itself is not changed.
			const auto p = uint32(bytes[3]) + 1;
			for (auto k = 0; k != 3; ++k) {
				bytes[k] = uchar((uint32(bytes[k]) * keep + channels[k] * p) >> 16);
			}
			bytes += 4;
		}
	}
	return std::move(image);
}

QImage Colored(QImage &&image, style::internal::Color color) {
	return Colored(std::move(image), color->c);
}

// Lays the image over white. An image that had alpha stays in the premultiplied format with each
// alpha at 255, so hasAlphaChannel is still true for it.
QImage Opaque(QImage &&image) {
	if (!image.hasAlphaChannel()) {
		return std::move(image);
	}
	image.convertTo(QImage::Format_ARGB32_Premultiplied);
	for (auto y = 0, height = image.height(); y != height; ++y) {
		auto pixel = reinterpret_cast<uint32*>(image.scanLine(y));
		for (auto x = 0, width = image.width(); x != width; ++x) {
			// (c * 256 + 255 * (256 - A)) >> 8 for each colour byte; the
			// sums stay within a byte because c <= A in premultiplied data.
			const auto alpha = (*pixel >> 24);
			// The white that shows through, the same for three channels: at alpha 128 it is 127,
			// and a channel of 64 becomes 191.
			const auto add = (255 * (256 - alpha)) >> 8;
			*pixel = ((*pixel & 0x00FFFFFFU) + add * 0x00010101U)
				| 0xFF000000U;
			++pixel;
		}
	}
	return std::move(image);
}

QImage Blur(QImage &&image, bool ignoreAlpha) {
	if (image.isNull()) {
		return std::move(image);
	}
	const auto ratio = image.devicePixelRatio();
	if (image.format() != QImage::Format_RGB32
		&& image.format() != QImage::Format_ARGB32_Premultiplied) {
		image.convertTo(QImage::Format_ARGB32_Premultiplied);
		image.setDevicePixelRatio(ratio);
	}
	if (!image.bits() || image.width() <= 7 || image.height() <= 7) {
		return std::move(image);
	}
	const auto width = image.width();
	const auto height = image.height();
	// The blur reaches 3 pixels to each side. A transparent border of that width lets it fade out
	// inside the image instead of being cut off.
	if (!ignoreAlpha && image.hasAlphaChannel()) {
		auto smaller = QImage(image.size(), image.format());
		smaller.fill(Qt::transparent);
		{
			auto p = QPainter(&smaller);
			PainterHighQualityEnabler hq(p);
			p.setCompositionMode(QPainter::CompositionMode_Source);
			p.drawImage(QRect(3, 3, width - 6, height - 6), image);
		}
		// Not before painting, which places the image in pixels.
		smaller.setDevicePixelRatio(ratio);
		image = std::move(smaller);
		Assert(!image.isNull());
	}
	// Holds the whole result of the row pass, so the column pass can write into the image without
	// reading pixels it has already changed.
	auto lanes = std::vector<uint64>(size_t(width) * height);
	auto line = std::vector<uint64>(std::max(width, height));
	auto extended = std::vector<uint64>();
	for (auto y = 0; y != height; ++y) {
		const auto pixels = reinterpret_cast<const uint32*>(image.constScanLine(y));
		for (auto x = 0; x != width; ++x) {
			line[x] = Spread(pixels[x]);
		}
		BlurLine(line.data(), width, 1, lanes.data() + size_t(y) * width, 1, extended);
	}
	for (auto x = 0; x != width; ++x) {
		BlurLine(lanes.data() + x, height, width, line.data(), 1, extended);
		for (auto y = 0; y != height; ++y) {
			reinterpret_cast<uint32*>(image.scanLine(y))[x] = Shrink(line[y]);
		}
	}
	return std::move(image);
}

// Returns the input itself when it is not gzip, is damaged or unpacks to more than
// kUnpackedGzipLimit.
QByteArray UnpackGzip(const QByteArray &bytes) {
	z_stream stream = {};
	stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
	stream.avail_in = uInt(bytes.size());
	if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
		return bytes;
	}
	// One byte more than allowed: a full buffer means too much, while exactly kUnpackedGzipLimit
	// bytes leave one free.
	auto result = QByteArray(kUnpackedGzipLimit + 1, char(0));
	stream.next_out = reinterpret_cast<Bytef*>(result.data());
	stream.avail_out = uInt(result.size());
	const auto status = inflate(&stream, Z_NO_FLUSH);
	const auto produced = int(stream.total_out);
	inflateEnd(&stream);
	if ((status != Z_OK && status != Z_STREAM_END)
		|| stream.avail_out == 0) {
		return bytes;
	}
	result.resize(produced);
	return result;
}

ReadResult ReadGzipSvg(const ReadArgs &args) {
	// Unpacked within its bound by the decoder process, like any picture.
	if (args.content.isEmpty()) {
		LOG(("Svg Error: Couldn't unpack gzip-ed content."));
		return { .refusal = PictureRefusal::Damaged };
	}
	auto result = ReadOther(args);
	if (result.image.isNull()) {
		LOG(("Svg Error: Invalid data."));
		if (result.refusal == PictureRefusal::None) {
			result.refusal = PictureRefusal::Damaged;
		}
	}
	return result;
}

ReadResult ReadOther(const ReadArgs &args) {
	// Decoded in the decoder process and handed back shrunk to the size
	// asked.
	auto decoded = DecodePicture(args.content, args.maxSize);
	if (decoded.image.isNull()) {
		return { .refusal = decoded.refusal };
	}
	return {
		std::move(decoded.image),
		QByteArray(),
		std::move(decoded.format),
		decoded.animated,
	};
}

// Clears args on failure, and on success drops the packed bytes before any scaling unless
// returnContent asks for them.
ReadResult Read(ReadArgs &&args) {
	if (args.content.isEmpty()) {
		if (args.path.isEmpty()) {
			return {};
		}
		args.content = ReadPictureFile(args.path, kReadMaxFileSize);
		// An empty read does not say why, so the size is asked separately. With gzipSvg the empty
		// content goes on to ReadGzipSvg, which refuses it as Damaged.
		if (args.content.isEmpty() && !args.gzipSvg) {
			const auto large = PictureFileTooLarge(args.path, kReadMaxFileSize);
			args = ReadArgs();
			return {
				.refusal = large ? PictureRefusal::TooLarge : PictureRefusal::Unknown,
			};
		}
	}
	auto result = args.gzipSvg ? ReadGzipSvg(args) : ReadOther(args);
	if (result.image.isNull()) {
		const auto refusal = (result.refusal == PictureRefusal::None && args.gzipSvg)
			? PictureRefusal::Damaged
			: result.refusal;
		args = ReadArgs();
		return { .refusal = refusal };
	}
	if (args.returnContent) {
		result.content = args.content;
	} else {
		args.content = QByteArray();
	}
	// Checks again the box that DecodePicture was given; a side of 0 or less sets no bound here.
	if (args.maxSize.width() > 0
		&& args.maxSize.height() > 0
		&& (result.image.width() > args.maxSize.width()
			|| result.image.height() > args.maxSize.height())) {
		result.image = result.image.scaled(
			args.maxSize,
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation);
	}
	if (args.forceOpaque && result.format != "jpeg") {
		result.image = Opaque(std::move(result.image));
	}
	return result;
}

// Sizes are logical and multiplied by the pixel ratio. The canvas must come before rounding, so
// that the corners of the outer box are cut, and before tinting, so that its fill is tinted too.
QImage Prepare(QImage image, int width, int height, const PrepareArgs &args) {
	// A failed download arrives as a null image and stays one.
	if (image.isNull()) {
		return image;
	}
	const auto ratio = style::DevicePixelRatio();
	if (args.options & Option::Blur) {
		image = Blur(std::move(image), false);
		Assert(!image.isNull());
	}
	const auto w = width * ratio;
	const auto h = height * ratio;
	// A width of 0 or less keeps the image's size; a height of 0 or less follows from the width.
	if (w > 0
		&& (w != image.width() || (h > 0 && h != image.height()))) {
		image = Scaled(image, w, h, args.options);
		Assert(!image.isNull());
	}
	if (args.outer.width() > 0 && args.outer.height() > 0) {
		const auto outer = args.outer * ratio;
		if (outer != QSize(w, h)) {
			image.setDevicePixelRatio(ratio);
			auto canvas = QImage(outer, QImage::Format_ARGB32_Premultiplied);
			canvas.setDevicePixelRatio(ratio);
			const auto transparent = (args.options & Option::TransparentBackground);
			if (transparent) {
				canvas.fill(Qt::transparent);
			}
			{
				auto p = QPainter(&canvas);
				if (!transparent
					&& (w < outer.width() || h < outer.height())) {
					p.fillRect(
						QRect(
							0,
							0,
							qRound(canvas.width() / double(ratio)),
							qRound(canvas.height() / double(ratio))),
						Qt::black);
				}
				// Centres in logical units: a canvas of 200 pixels and an image of 100 at ratio 2
				// give 100 / 4 = 25 units, which is 50 pixels.
				p.drawImage(
					(canvas.width() - image.width()) / (2 * ratio),
					(canvas.height() - image.height()) / (2 * ratio),
					image);
			}
			image = std::move(canvas);
			Assert(!image.isNull());
		}
	}
	if (args.options & (Option::RoundCircle | Option::RoundLarge | Option::RoundSmall)) {
		image = Round(std::move(image), args.options);
		Assert(!image.isNull());
	}
	if (args.colored) {
		image = Colored(std::move(image), *args.colored);
	}
	image.setDevicePixelRatio(ratio);
	return image;
}

QImage Prepare(QImage image, QSize size, const PrepareArgs &args) {
	return Prepare(std::move(image), size.width(), size.height(), args);
}

QPixmap PixmapFast(QImage &&image) {
	// Conversion is turned off below, so the format must fit already. A null image has neither
	// format and fails here.
	Assert(image.format() == QImage::Format_ARGB32_Premultiplied
		|| image.format() == QImage::Format_RGB32);

	return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
}

} // namespace Images
