#include "ui/image/decoder/decoder_reader.h"

#include "ui/image/decoder/decoder_rows.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTextCodec>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QImageIOHandler>
#include <QtGui/QImageReader>

#include <zlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace Images::Decoding {
namespace {

constexpr auto kBytesPerPixel = 4;

// The checks of an SVG's text in UTF-8 (defined below).
[[nodiscard]] PictureRefusal SvgMarkupChecked(const QByteArray &svg);
[[nodiscard]] PictureProbe ProbeBytes(const QByteArray &bytes);
constexpr auto kJpegBlockBytes = std::int64_t(64) * 2;

// Products of sizes from outside: saturated, never past the type.
[[nodiscard]] std::int64_t Times(std::int64_t a, std::int64_t b) {
	auto result = std::int64_t();
	if (a < 0 || b < 0) {
		return 0;
	} else if (__builtin_mul_overflow(a, b, &result)) {
		return std::numeric_limits<std::int64_t>::max();
	}
	return result;
}

[[nodiscard]] std::int64_t Plus(std::int64_t a, std::int64_t b) {
	auto result = std::int64_t();
	if (__builtin_add_overflow(a, b, &result)) {
		return std::numeric_limits<std::int64_t>::max();
	}
	return result;
}

[[nodiscard]] std::int64_t Pixels(QSize size) {
	return Times(size.width(), size.height());
}

[[nodiscard]] std::int64_t Pixels(std::int64_t width, std::int64_t height) {
	return Times(width, height);
}

[[nodiscard]] std::int64_t CeilDiv(std::int64_t value, std::int64_t by) {
	return (value + by - 1) / by;
}

// Reads within the bytes only: a value past their end is zero.
class Bytes {
public:
	explicit Bytes(const QByteArray &bytes)
	: _data(reinterpret_cast<const uchar*>(bytes.constData()))
	, _size(bytes.size()) {
	}

	[[nodiscard]] std::int64_t size() const {
		return _size;
	}
	[[nodiscard]] bool has(std::int64_t at, std::int64_t count) const {
		return at >= 0 && count >= 0 && at <= _size && count <= _size - at;
	}
	[[nodiscard]] std::uint32_t byte(std::int64_t at) const {
		return has(at, 1) ? _data[at] : 0;
	}
	[[nodiscard]] std::uint32_t little16(std::int64_t at) const {
		return byte(at) | (byte(at + 1) << 8);
	}
	[[nodiscard]] std::uint32_t little32(std::int64_t at) const {
		return little16(at) | (little16(at + 2) << 16);
	}
	[[nodiscard]] std::uint32_t big16(std::int64_t at) const {
		return (byte(at) << 8) | byte(at + 1);
	}
	[[nodiscard]] std::uint32_t big32(std::int64_t at) const {
		return (big16(at) << 16) | big16(at + 2);
	}
	[[nodiscard]] bool starts(std::int64_t at, const char *text, int length) const {
		return has(at, length) && !memcmp(_data + at, text, length);
	}

private:
	const uchar *_data = nullptr;
	std::int64_t _size = 0;

};

[[nodiscard]] QSize SizeOf(std::int64_t width, std::int64_t height) {
	if (width <= 0
		|| height <= 0
		|| width > std::numeric_limits<int>::max()
		|| height > std::numeric_limits<int>::max()) {
		return QSize();
	}
	return QSize(int(width), int(height));
}

[[nodiscard]] bool IsPng(const Bytes &data, std::int64_t at) {
	return data.starts(at, "\x89PNG\r\n\x1a\n", 8);
}

[[nodiscard]] PictureProbe Damaged() {
	return { .refusal = PictureRefusal::Damaged };
}

[[nodiscard]] bool PngDepthAllowed(std::uint32_t colourType, std::uint32_t depth) {
	switch (colourType) {
	case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
	case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
	case 2:
	case 4:
	case 6: return depth == 8 || depth == 16;
	}
	return false;
}

// The header, and the chunks for what the rows become: transparency, and
// the packed text that Qt's reader would unpack.
[[nodiscard]] PictureProbe ProbePng(const Bytes &data, std::int64_t at) {
	if (!data.has(at, 33) || !data.starts(at + 12, "IHDR", 4)) {
		return Damaged();
	}
	const auto depth = data.byte(at + 24);
	const auto colourType = data.byte(at + 25);
	const auto interlaced = (data.byte(at + 28) == 1);
	if (!PngDepthAllowed(colourType, depth) || data.byte(at + 28) > 1) {
		return Damaged();
	}
	auto result = PictureProbe{ .kind = PictureKind::Png, .format = "png" };
	result.size = SizeOf(data.big32(at + 16), data.big32(at + 20));
	auto transparency = false;
	auto packedText = std::int64_t();
	for (auto chunk = at + 8; data.has(chunk, 12);) {
		const auto length = std::int64_t(data.big32(chunk));
		if (!data.has(chunk + 8, length)) {
			break;
		} else if (data.starts(chunk + 4, "tRNS", 4)) {
			transparency = true;
		} else if (data.starts(chunk + 4, "zTXt", 4)) {
			packedText += length;
		} else if (data.starts(chunk + 4, "iTXt", 4)) {
			// The keyword, then whether the text is packed.
			auto nul = chunk + 8;
			while (nul < chunk + 8 + length && data.byte(nul)) {
				++nul;
			}
			if (data.byte(nul + 1) == 1) {
				packedText += length;
			}
		} else if (data.starts(chunk + 4, "IEND", 4)) {
			break;
		}
		chunk += 12 + length;
	}
	const auto stored = (colourType == 2) ? 3
		: (colourType == 4) ? 2
		: (colourType == 6) ? 4
		: 1;
	const auto expanded = (colourType == 0 || colourType == 4)
		? (stored + ((transparency && colourType == 0) ? 1 : 0))
		: (colourType == 3)
		? (transparency ? 4 : 3)
		: (stored + ((transparency && colourType == 2) ? 1 : 0));
	const auto width = std::int64_t(result.size.width());
	const auto storedRow = Plus(CeilDiv(Times(Times(width, stored), depth), 8), 1);
	const auto expandedRow = Times(width, expanded);
	result.rowBytes = interlaced
		? Plus(Times(expandedRow, result.size.height()), Times(storedRow, 2))
		: Plus(expandedRow, Times(storedRow, 2));
	result.oneBit = (depth == 1) && (colourType == 0 || colourType == 3);
	result.grey = (colourType == 0) && !transparency;
	// Sixteen bits a sample are read by Qt into 64-bit pixels.
	result.fullBytes = Times(Pixels(result.size), (depth == 16) ? 8 : kBytesPerPixel);
	result.fixedBytes = result.fullBytes;
	result.frames = 1;
	if (packedText > kPictureMaxPackedText) {
		// Only Qt's reader unpacks it: kept for a PNG inside an icon.
		result.fixedBytes = std::numeric_limits<std::int64_t>::max();
	}
	return result;
}

// A bitmap's info header, at its start; in an icon its height counts the
// mask below the picture too.
[[nodiscard]] QSize BitmapInfoSize(
		const Bytes &data,
		std::int64_t at,
		bool withMask) {
	const auto header = data.little32(at);
	auto width = std::int64_t();
	auto height = std::int64_t();
	if (header == 12 && data.has(at, 12)) {
		width = data.little16(at + 4);
		height = data.little16(at + 6);
	} else if (header >= 40 && data.has(at, 40)) {
		width = std::int32_t(data.little32(at + 4));
		// Negative for a picture stored from the top down.
		height = std::int32_t(data.little32(at + 8));
		height = (height < 0) ? -height : height;
	} else {
		return QSize();
	}
	if (withMask) {
		height /= 2;
	}
	return SizeOf(width, height);
}

// Uncompressed bitmaps and those of bit fields are read row by row by our
// own reader; packed ones by Qt's, whole.
[[nodiscard]] PictureProbe ProbeBmp(const Bytes &data, const QByteArray &bytes) {
	auto result = PictureProbe{ .kind = PictureKind::Bmp, .format = "bmp" };
	result.size = BitmapInfoSize(data, 14, false);
	result.fullBytes = result.fixedBytes = Times(Pixels(result.size), kBytesPerPixel);
	result.frames = 1;
	const auto layout = details::ReadBitmapLayout(bytes);
	if (layout.size.isValid()) {
		result.size = layout.size;
		result.streamed = true;
		result.rowBytes = Plus(layout.stride, Times(layout.size.width(), kBytesPerPixel));
		result.fullBytes = result.fixedBytes = result.rowBytes;
	}
	return result;
}

// Every entry of the directory is looked at, by what it holds: the sizes
// the directory states are not those the reader decodes.
[[nodiscard]] PictureProbe ProbeIcon(const Bytes &data) {
	constexpr auto kDirectory = 6;
	constexpr auto kEntry = 16;
	const auto count = std::int64_t(data.little16(4));
	if (count < 1 || !data.has(kDirectory, count * kEntry)) {
		return {};
	}
	auto result = PictureProbe{ .kind = PictureKind::Icon, .format = "ico" };
	for (auto i = std::int64_t(0); i != count; ++i) {
		const auto entry = kDirectory + i * kEntry;
		const auto length = std::int64_t(data.little32(entry + 8));
		const auto offset = std::int64_t(data.little32(entry + 12));
		// Qt's reader takes the stated length of the picture at once.
		if (!data.has(offset, length)) {
			return {};
		}
		auto size = QSize();
		auto bytes = std::int64_t();
		if (IsPng(data, offset)) {
			const auto inner = ProbePng(data, offset);
			size = inner.size;
			bytes = std::max(inner.fullBytes, inner.fixedBytes);
		} else {
			size = BitmapInfoSize(data, offset, true);
			bytes = Times(Pixels(size), kBytesPerPixel);
		}
		if (!size.isValid()) {
			return {};
		}
		if (i == 0) {
			result.size = size;
		}
		result.fullBytes = std::max(result.fullBytes, bytes);
	}
	result.fixedBytes = result.fullBytes;
	result.frames = int(count);
	return result;
}

// The entry of an icon that is read: the largest within the box (the
// largest of all without one), else the smallest; its index and size.
[[nodiscard]] std::pair<int, QSize> IconEntry(const Bytes &data, QSize box) {
	constexpr auto kDirectory = 6;
	constexpr auto kEntry = 16;
	const auto count = int(data.little16(4));
	auto fitting = std::pair<int, QSize>(-1, QSize());
	auto smallest = std::pair<int, QSize>(0, QSize());
	const auto boxed = box.isValid() && !box.isEmpty();
	for (auto i = 0; i != count; ++i) {
		const auto entry = kDirectory + std::int64_t(i) * kEntry;
		const auto offset = std::int64_t(data.little32(entry + 12));
		const auto size = IsPng(data, offset)
			? ProbePng(data, offset).size
			: BitmapInfoSize(data, offset, true);
		if (!size.isValid()) {
			continue;
		}
		const auto pixels = Pixels(size);
		if ((!boxed || (size.width() <= box.width() && size.height() <= box.height()))
			&& (fitting.first < 0 || pixels > Pixels(fitting.second))) {
			fitting = { i, size };
		}
		if (!smallest.second.isValid() || pixels < Pixels(smallest.second)) {
			smallest = { i, size };
		}
	}
	return (fitting.first >= 0) ? fitting : smallest;
}

// Skips the sub-blocks from the given one to their terminator; the end of
// the data when it is missing.
[[nodiscard]] std::int64_t SkipGifBlocks(const Bytes &data, std::int64_t at) {
	while (data.has(at, 1)) {
		const auto length = data.byte(at);
		++at;
		if (!length) {
			return at;
		}
		at += length;
	}
	return data.size();
}

// The reader paints every frame on a canvas of the logical screen (grown
// to the frames where it is smaller) and keeps a second one for frames
// that restore what was below them.
[[nodiscard]] PictureProbe ProbeGif(const Bytes &data) {
	if (!data.has(0, 13)) {
		return {};
	}
	auto width = std::int64_t(data.little16(6));
	auto height = std::int64_t(data.little16(8));
	auto at = std::int64_t(13);
	const auto flags = data.byte(10);
	if (flags & 0x80) {
		at += 3 * (std::int64_t(1) << ((flags & 7) + 1));
	}
	auto frames = 0;
	auto restores = false;
	auto largest = std::int64_t();
	while (data.has(at, 1)) {
		const auto kind = data.byte(at);
		if (kind == 0x2C) {
			if (!data.has(at, 10)) {
				break;
			}
			const auto left = std::int64_t(data.little16(at + 1));
			const auto top = std::int64_t(data.little16(at + 3));
			const auto frameWidth = std::int64_t(data.little16(at + 5));
			const auto frameHeight = std::int64_t(data.little16(at + 7));
			const auto local = data.byte(at + 9);
			width = std::max(width, left + frameWidth);
			height = std::max(height, top + frameHeight);
			largest = std::max(largest, Pixels(frameWidth, frameHeight));
			at += 10;
			if (local & 0x80) {
				at += 3 * (std::int64_t(1) << ((local & 7) + 1));
			}
			// The code size, then the picture's sub-blocks.
			at = SkipGifBlocks(data, at + 1);
			++frames;
		} else if (kind == 0x21) {
			const auto label = data.byte(at + 1);
			if (label == 0xF9 && data.byte(at + 2) >= 1) {
				const auto disposal = (data.byte(at + 3) >> 2) & 7;
				restores = restores || (disposal == 3);
			}
			at = SkipGifBlocks(data, at + 2);
		} else {
			break;
		}
	}
	if (!frames) {
		return {};
	}
	auto result = PictureProbe{ .kind = PictureKind::Gif, .format = "gif" };
	result.size = SizeOf(width, height);
	result.fullBytes = Plus(
		Times(Pixels(width, height), kBytesPerPixel),
		restores ? Times(std::max(largest, Pixels(width, height)), kBytesPerPixel) : 0);
	result.fixedBytes = result.fullBytes;
	result.frames = frames;
	return result;
}

[[nodiscard]] bool IsStartOfFrame(std::uint32_t marker) {
	return marker >= 0xC0
		&& marker <= 0xCF
		&& marker != 0xC4
		&& marker != 0xC8
		&& marker != 0xCC;
}

// A JPEG of one sequential scan is decoded a few rows at a time, and may
// be shrunk while it is. One of more scans (progressive, or components
// apart) holds the coefficients of the whole picture, two bytes for each
// sample of every component, padded to whole blocks.
[[nodiscard]] PictureProbe ProbeJpeg(const Bytes &data) {
	auto at = std::int64_t(2);
	auto width = std::int64_t();
	auto height = std::int64_t();
	auto coefficients = std::int64_t();
	auto rowBytes = std::int64_t();
	auto scans = 0;
	auto components = std::int64_t();
	auto progressive = false;
	// Scans of some of the components: libjpeg keeps the coefficients.
	auto apart = false;
	auto frame = false;
	while (data.has(at, 2)) {
		if (data.byte(at) != 0xFF) {
			return {};
		}
		auto marker = data.byte(at + 1);
		++at;
		while (marker == 0xFF && data.has(at, 2)) {
			++at;
			marker = data.byte(at);
		}
		++at;
		if (marker == 0xD9) {
			break;
		} else if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
			continue;
		}
		const auto length = std::int64_t(data.big16(at));
		if (length < 2 || !data.has(at, length)) {
			return {};
		}
		if (IsStartOfFrame(marker)) {
			// Sequential and progressive, Huffman or arithmetic coded;
			// the lossless and hierarchical processes are not read.
			const auto sequential = (marker == 0xC0 || marker == 0xC1 || marker == 0xC9);
			progressive = (marker == 0xC2 || marker == 0xCA);
			if (frame || (!sequential && !progressive) || length < 8) {
				return {};
			}
			frame = true;
			height = data.big16(at + 3);
			width = data.big16(at + 5);
			const auto count = std::int64_t(data.byte(at + 7));
			if (count < 1 || length < 8 + 3 * count) {
				return {};
			}
			components = count;
			auto horizontal = std::uint32_t(1);
			auto vertical = std::uint32_t(1);
			for (auto i = 0; i != count; ++i) {
				const auto factors = data.byte(at + 8 + 3 * i + 1);
				horizontal = std::max(horizontal, factors >> 4);
				vertical = std::max(vertical, factors & 0x0F);
			}
			for (auto i = 0; i != count; ++i) {
				const auto factors = data.byte(at + 8 + 3 * i + 1);
				const auto h = std::int64_t(factors >> 4);
				const auto v = std::int64_t(factors & 0x0F);
				if (!h || !v) {
					return {};
				}
				const auto blocksWide = CeilDiv(CeilDiv(width * h, horizontal), 8);
				const auto blocksHigh = CeilDiv(CeilDiv(height * v, vertical), 8);
				coefficients += CeilDiv(blocksWide, h) * h
					* CeilDiv(blocksHigh, v) * v
					* kJpegBlockBytes;
				rowBytes += blocksWide * 8 * v * 8 * 2;
			}
			at += length;
		} else if (marker == 0xDA) {
			if (++scans, !frame) {
				return {};
			} else if (std::int64_t(data.byte(at + 2)) < components) {
				apart = true;
			}
			at += length;
			// The coded data runs to the next marker but a restart.
			while (data.has(at, 2)) {
				if (data.byte(at) == 0xFF) {
					const auto next = data.byte(at + 1);
					if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7)) {
						break;
					}
					++at;
				}
				++at;
			}
		} else {
			at += length;
		}
	}
	if (!frame || !scans) {
		return {};
	}
	auto result = PictureProbe{ .kind = PictureKind::Jpeg, .format = "jpeg" };
	result.size = SizeOf(width, height);
	const auto whole = (scans > 1 || progressive || apart);
	result.fixedBytes = whole ? coefficients : rowBytes;
	result.fullBytes = Plus(
		result.fixedBytes,
		Times(Pixels(width, height), kBytesPerPixel));
	result.frames = 1;
	result.scalable = true;
	return result;
}

[[nodiscard]] bool StartsLikeGzip(const QByteArray &bytes) {
	return bytes.size() >= 2
		&& uchar(bytes[0]) == 0x1F
		&& uchar(bytes[1]) == 0x8B;
}

// The numbers of an XPM's first string: width, height, colours and
// characters a pixel; empty when there are none.
[[nodiscard]] std::array<std::int64_t, 4> XpmValues(const QByteArray &bytes) {
	auto result = std::array<std::int64_t, 4>{ -1, -1, -1, -1 };
	const auto brace = bytes.indexOf('{');
	const auto quote = (brace < 0) ? -1 : bytes.indexOf('"', brace);
	if (quote < 0) {
		return result;
	}
	auto at = quote + 1;
	for (auto &value : result) {
		while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t')) {
			++at;
		}
		auto digits = 0;
		auto number = std::int64_t();
		while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && digits < 10) {
			number = number * 10 + (bytes[at++] - '0');
			++digits;
		}
		if (!digits) {
			break;
		}
		value = number;
	}
	return result;
}

[[nodiscard]] PictureProbe ProbePortable(const QByteArray &bytes) {
	const auto map = details::ReadPortableMap(bytes);
	if (!map.size.isValid()) {
		return Damaged();
	}
	const auto format = map.bits() ? "pbm" : map.colour() ? "ppm" : "pgm";
	auto result = PictureProbe{ .kind = PictureKind::Portable, .format = format };
	result.size = map.size;
	result.streamed = true;
	result.oneBit = map.bits();
	result.grey = !map.colour();
	// A row of samples, and of one byte a sample.
	result.rowBytes = Plus(
		map.rowBytes(),
		Times(map.size.width(), map.colour() ? 3 : 1));
	result.fullBytes = result.fixedBytes = result.rowBytes;
	result.frames = 1;
	return result;
}

[[nodiscard]] PictureProbe ProbeByReader(const QByteArray &bytes) {
	auto copy = bytes;
	auto buffer = QBuffer(&copy);
	buffer.open(QIODevice::ReadOnly);
	const auto format = QImageReader::imageFormat(&buffer).toLower();
	auto result = PictureProbe();
	if (format == "svg") {
		if (const auto refusal = SvgMarkupChecked(bytes); refusal != PictureRefusal::None) {
			return { .refusal = refusal };
		}
		result.kind = PictureKind::Svg;
		result.scalable = true;
	} else if (format == "xbm") {
		result.kind = PictureKind::Other;
	} else if (format == "xpm") {
		// Its colours are looked up by name for every pixel.
		const auto values = XpmValues(bytes);
		if (values[2] < 1 || values[3] < 1) {
			return Damaged();
		}
		result.kind = PictureKind::Other;
	} else {
		return { .refusal = PictureRefusal::Unknown };
	}
	buffer.seek(0);
	auto reader = QImageReader(&buffer, format);
	reader.setAutoDetectImageFormat(false);
	result.format = format;
	result.size = reader.size();
	if (!result.size.isValid() || result.size.isEmpty()) {
		return Damaged();
	}
	result.fullBytes = Times(Pixels(result.size), kBytesPerPixel);
	result.fixedBytes = (result.kind == PictureKind::Svg) ? 0 : result.fullBytes;
	result.frames = 1;
	return result;
}

// The plan of one decode: the size asked of the reader (invalid for the
// picture's own) or a refusal.
struct Plan {
	PictureRefusal refusal = PictureRefusal::None;
	QSize read;
	// A JPEG's step: read at 1/step.
	int step = 1;

	[[nodiscard]] bool ok() const {
		return refusal == PictureRefusal::None;
	}
};

// The largest step 1/d with d in 1, 2, 4, 8 that keeps the picture at
// least the given scale.
[[nodiscard]] int StepFor(double scale) {
	auto result = 1;
	while (result < 8 && scale * result * 2 <= 1.) {
		result *= 2;
	}
	return result;
}

[[nodiscard]] QSize Shrunk(QSize size, std::int64_t pixels) {
	if (Pixels(size) <= pixels) {
		return size;
	}
	const auto scale = std::sqrt(double(pixels) / double(Pixels(size)));
	return QSize(
		std::clamp(int(size.width() * scale), 1, size.width()),
		std::clamp(int(size.height() * scale), 1, size.height()));
}

[[nodiscard]] double BoxScale(QSize size, QSize box) {
	const auto w = double(size.width());
	const auto h = double(size.height());
	return std::max(
		std::min(box.width() / w, box.height() / h),
		std::min(box.width() / h, box.height() / w));
}

// Rows read one by one and shrunk as they come: a one-bit picture read
// whole stays one bit a pixel up to the largest source, any other is
// shrunk to the box and to the largest picture held.
[[nodiscard]] Plan PlanStreamed(const PictureProbe &probe, QSize box) {
	const auto own = probe.size;
	auto target = own;
	if (box.isValid() && !box.isEmpty()) {
		const auto scale = std::min(
			box.width() / double(own.width()),
			box.height() / double(own.height()));
		if (scale < 1.) {
			target = QSize(
				std::clamp(int(std::lround(own.width() * scale)), 1, own.width()),
				std::clamp(int(std::lround(own.height() * scale)), 1, own.height()));
		}
	}
	if (!(probe.oneBit && target == own)) {
		target = Shrunk(target, kPictureMaxPixels);
	}
	return { .read = target };
}

// What is refused before reading: only what passes the limits of a
// picture or what its headers do not describe. What a reader really holds
// is bounded by the limits of the process it runs in.
[[nodiscard]] Plan PlanDecode(const PictureProbe &probe, QSize box) {
	const auto size = probe.size;
	if (probe.kind == PictureKind::None) {
		return {
			.refusal = (probe.refusal == PictureRefusal::None)
				? PictureRefusal::Unknown
				: probe.refusal,
		};
	} else if (!size.isValid() || size.isEmpty()) {
		return { .refusal = PictureRefusal::Damaged };
	}
	const auto boxed = box.isValid() && !box.isEmpty();
	if (probe.kind == PictureKind::Svg) {
		auto target = Shrunk(size, kPictureMaxPixels);
		if (boxed && BoxScale(target, box) < 1.) {
			target = target.scaled(box, Qt::KeepAspectRatio).expandedTo({ 1, 1 });
		}
		return { .read = target };
	} else if (Pixels(size) > kPictureMaxSourcePixels) {
		return { .refusal = PictureRefusal::TooLarge };
	} else if (probe.streamed) {
		return PlanStreamed(probe, box);
	} else if (!probe.scalable) {
		// Read at its own size and shrunk after.
		return {};
	}
	// A JPEG: shrunk while it is decoded to the box, and to the largest
	// picture held.
	auto step = 1;
	while (step < 8
		&& Pixels(CeilDiv(size.width(), step), CeilDiv(size.height(), step))
			> kPictureMaxPixels) {
		step *= 2;
	}
	if (boxed) {
		step = std::max(step, StepFor(BoxScale(size, box)));
	}
	if (step == 1) {
		return {};
	}
	return {
		.read = QSize(
			std::max(size.width() / step, 1),
			std::max(size.height() / step, 1)),
		.step = step,
	};
}

// Gzip-packed data (an SVGZ) unpacked up to a bound; what would not fit is
// refused rather than handed to a reader that unpacks it without one.
[[nodiscard]] QByteArray UnpackGzip(const QByteArray &bytes) {
	z_stream stream = {};
	stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
	stream.avail_in = uInt(bytes.size());
	if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
		return {};
	}
	auto result = QByteArray(kUnpackedGzipBytes + 1, char(0));
	stream.next_out = reinterpret_cast<Bytef*>(result.data());
	stream.avail_out = uInt(result.size());
	const auto status = inflate(&stream, Z_NO_FLUSH);
	const auto produced = int(stream.total_out);
	inflateEnd(&stream);
	if ((status != Z_OK && status != Z_STREAM_END) || stream.avail_out == 0) {
		return {};
	}
	result.resize(produced);
	return result;
}

[[nodiscard]] QByteArray Unpacked(const QByteArray &bytes) {
	if (!StartsLikeGzip(bytes)) {
		return bytes;
	}
	const auto result = UnpackGzip(bytes);
	return StartsLikeGzip(result) ? QByteArray() : result;
}

// Unpacked, and an SVG of UTF-16 text in UTF-8.
[[nodiscard]] QByteArray Readable(const QByteArray &bytes) {
	const auto unpacked = Unpacked(bytes);
	return unpacked.isEmpty() ? unpacked : SvgAsUtf8(unpacked);
}

// A CSS text that names anything but a fragment of the document: an
// url() to a file or an address, or an imported sheet.
[[nodiscard]] bool NamesOutside(QStringView text) {
	if (text.contains(QLatin1String("@import"), Qt::CaseInsensitive)) {
		return true;
	}
	auto from = qsizetype(0);
	while (true) {
		const auto found = text.indexOf(QLatin1String("url("), from, Qt::CaseInsensitive);
		if (found < 0) {
			return false;
		}
		auto at = found + 4;
		while (at < text.size()
			&& (text[at].isSpace() || text[at] == '"' || text[at] == '\'')) {
			++at;
		}
		if (at >= text.size() || text[at] != '#') {
			return true;
		}
		from = at;
	}
}

[[nodiscard]] QStringView LocalName(QStringView name) {
	const auto colon = name.lastIndexOf(':');
	return (colon >= 0) ? name.mid(colon + 1) : name;
}

// The reference of an element: for a picture only an inline one, for any
// other element a fragment. The renderer decodes every inline picture at
// its own size as it reads the document and keeps them all; while it reads
// one it holds the frame decoded and, for a frame of 32 bits a pixel, the
// premultiplied copy it turns it into (one of 64 bits it keeps as read).
// `held` is what the pictures before this one keep.
[[nodiscard]] bool ReferenceAllowed(
		QStringView element,
		QStringView value,
		std::int64_t &held) {
	if (value.trimmed().isEmpty()) {
		return true;
	} else if (LocalName(element) != QLatin1String("image")) {
		return value.startsWith('#');
	} else if (!value.startsWith(QLatin1String("data:"))) {
		return false;
	}
	const auto marker = value.lastIndexOf(QLatin1String("base64,"));
	if (marker < 0) {
		// The renderer takes no other inline form.
		return true;
	}
	const auto bytes = QByteArray::fromBase64(
		value.mid(marker + 7).toLatin1());
	const auto probe = ProbeBytes(bytes);
	if (probe.kind == PictureKind::None
		|| probe.kind == PictureKind::Svg
		|| !probe.size.isValid()
		|| Pixels(probe.size) > kPictureMaxPixels) {
		return false;
	}
	const auto frame = probe.fullBytes;
	const auto copy = (frame > Times(Pixels(probe.size), kBytesPerPixel))
		? std::int64_t(0)
		: frame;
	if (Plus(Plus(held, frame), copy) > kPictureMaxDecodeBytes) {
		return false;
	}
	held += frame;
	return true;
}

[[nodiscard]] bool IsTextSpan(std::string_view name) {
	const auto colon = name.rfind(':');
	const auto local = (colon != std::string_view::npos)
		? name.substr(colon + 1)
		: name;
	return (local == "text")
		|| (local == "tspan")
		|| (local == "textPath")
		|| (local == "tref")
		|| (local == "textArea");
}

// The encoding named by the XML declaration at the start, empty for none.
[[nodiscard]] QByteArray DeclaredEncoding(const QByteArray &svg) {
	auto from = svg.startsWith("\xEF\xBB\xBF") ? 3 : 0;
	if (svg.mid(from, 5) != "<?xml") {
		return {};
	}
	const auto end = svg.indexOf("?>", from);
	if (end < 0) {
		return {};
	}
	const auto declaration = svg.mid(from, end - from);
	const auto key = declaration.indexOf("encoding");
	if (key < 0) {
		return {};
	}
	auto at = key + 8;
	while (at < declaration.size()
		&& (declaration[at] == '=' || QChar::isSpace(uchar(declaration[at])))) {
		++at;
	}
	if (at >= declaration.size()
		|| (declaration[at] != '"' && declaration[at] != '\'')) {
		return {};
	}
	const auto close = declaration.indexOf(declaration[at], at + 1);
	return (close < 0) ? QByteArray() : declaration.mid(at + 1, close - at - 1);
}

// The text as Qt's XML reader decodes it, in UTF-8: the bytes themselves
// when no encoding or UTF-8 is declared; empty for an encoding Qt does not
// know. The markup is counted in it, not in bytes of another encoding
// (where '<' and '=' may be other bytes).
[[nodiscard]] QByteArray AsTheReaderDecodes(const QByteArray &svg) {
	const auto name = DeclaredEncoding(svg);
	if (name.isEmpty()) {
		return svg;
	}
	const auto codec = QTextCodec::codecForName(name);
	if (!codec) {
		return {};
	} else if (codec->mibEnum() == 106) {
		return svg;
	}
	return codec->toUnicode(svg).toUtf8();
}

// What the XML reader will be given: no DTD or declaration, no processing
// instruction but the XML declaration, few attributes an element and few
// elements. The markup is found by '<', which text and values never hold
// as it is.
[[nodiscard]] PictureRefusal SvgMarkupAllowed(const QByteArray &svg) {
	const auto size = svg.size();
	const auto data = svg.constData();
	auto at = 0;
	auto elements = 0;
	auto spans = 0;
	while (true) {
		at = svg.indexOf('<', at);
		if (at < 0) {
			return PictureRefusal::None;
		}
		const auto rest = QByteArray::fromRawData(data + at, size - at);
		if (rest.startsWith("<!--")) {
			const auto end = svg.indexOf("-->", at + 4);
			if (end < 0) {
				return PictureRefusal::Damaged;
			}
			at = end + 3;
		} else if (rest.startsWith("<![CDATA[")) {
			const auto end = svg.indexOf("]]>", at + 9);
			if (end < 0) {
				return PictureRefusal::Damaged;
			}
			at = end + 3;
		} else if (rest.startsWith("<!")) {
			return PictureRefusal::Damaged;
		} else if (rest.startsWith("<?")) {
			const auto end = svg.indexOf("?>", at + 2);
			if (end < 0) {
				return PictureRefusal::Damaged;
			}
			auto name = at + 2;
			while (name < end && !QChar::isSpace(uchar(data[name]))) {
				++name;
			}
			if (QByteArray::fromRawData(data + at + 2, name - at - 2) != "xml") {
				return PictureRefusal::Damaged;
			}
			at = end + 2;
		} else {
			auto quote = char(0);
			auto attributes = 0;
			++at;
			if (at != size && data[at] != '/') {
				auto name = at;
				while (name != size
					&& !QChar::isSpace(uchar(data[name]))
					&& data[name] != '/'
					&& data[name] != '>') {
					++name;
				}
				if (++elements > kSvgMaxElements
					|| (IsTextSpan(std::string_view(data + at, std::size_t(name - at)))
						&& ++spans > kSvgMaxTextSpans)) {
					// Well formed, perhaps, but more than a picture may cost.
					return PictureRefusal::TooCostly;
				}
			}
			for (; at != size; ++at) {
				const auto ch = data[at];
				if (quote) {
					if (ch == quote) {
						quote = 0;
					}
				} else if (ch == '"' || ch == '\'') {
					quote = ch;
				} else if (ch == '=') {
					if (++attributes > kSvgMaxAttributes) {
						return PictureRefusal::TooCostly;
					}
				} else if (ch == '>') {
					break;
				}
			}
		}
	}
}

[[nodiscard]] PictureRefusal SvgMarkupChecked(const QByteArray &svg) {
	if (svg.isEmpty() || svg.contains('\0')) {
		return PictureRefusal::Damaged;
	}
	const auto decoded = AsTheReaderDecodes(svg);
	if (decoded.isEmpty()) {
		return PictureRefusal::Damaged;
	} else if (const auto markup = SvgMarkupAllowed(decoded); markup != PictureRefusal::None) {
		return markup;
	}
	auto xml = QXmlStreamReader(svg);
	// As the renderer reads it: prefixes are part of the names.
	xml.setNamespaceProcessing(false);
	auto held = std::int64_t(0);
	auto styles = 0;
	while (!xml.atEnd()) {
		switch (xml.readNext()) {
		case QXmlStreamReader::DTD:
		case QXmlStreamReader::EntityReference:
		case QXmlStreamReader::ProcessingInstruction:
			return PictureRefusal::Damaged;
		case QXmlStreamReader::StartElement: {
			const auto element = xml.qualifiedName();
			if (LocalName(element) == QLatin1String("style")) {
				++styles;
			}
			for (const auto &attribute : xml.attributes()) {
				const auto name = LocalName(attribute.qualifiedName());
				const auto value = attribute.value();
				if (name == QLatin1String("href")) {
					if (!ReferenceAllowed(element, value, held)) {
						return PictureRefusal::Damaged;
					}
				} else if (NamesOutside(value)) {
					return PictureRefusal::Damaged;
				}
			}
		} break;
		case QXmlStreamReader::EndElement:
			if (LocalName(xml.qualifiedName()) == QLatin1String("style")) {
				styles = std::max(styles - 1, 0);
			}
			break;
		case QXmlStreamReader::Characters:
			if (styles && NamesOutside(xml.text())) {
				return PictureRefusal::Damaged;
			}
			break;
		default:
			break;
		}
	}
	return xml.hasError() ? PictureRefusal::Damaged : PictureRefusal::None;
}

// The probe of bytes as they are (neither unpacked nor re-encoded).
[[nodiscard]] PictureProbe ProbeBytes(const QByteArray &bytes) {
	const auto data = Bytes(bytes);
	auto result = PictureProbe();
	if (IsPng(data, 0)) {
		result = ProbePng(data, 0);
		// Read by our own reader, which never unpacks its text.
		result.streamed = true;
		result.fixedBytes = result.rowBytes;
	} else if (data.starts(0, "\xFF\xD8\xFF", 3)) {
		result = ProbeJpeg(data);
	} else if (data.starts(0, "BM", 2)) {
		result = ProbeBmp(data, bytes);
	} else if (data.starts(0, "GIF87a", 6) || data.starts(0, "GIF89a", 6)) {
		result = ProbeGif(data);
	} else if (data.starts(0, "\0\0\1\0", 4) || data.starts(0, "\0\0\2\0", 4)) {
		result = ProbeIcon(data);
	} else if (data.byte(0) == 'P'
		&& data.byte(1) >= '1'
		&& data.byte(1) <= '6'
		&& QChar::isSpace(data.byte(2))) {
		result = ProbePortable(bytes);
	} else if (StartsLikeGzip(bytes)) {
		return { .refusal = PictureRefusal::TooLarge };
	} else {
		return ProbeByReader(bytes);
	}
	if (result.kind == PictureKind::None && result.refusal == PictureRefusal::None) {
		// Its signature is known, its headers are not.
		result.refusal = PictureRefusal::Damaged;
	}
	return result;
}

} // namespace

PictureProbe ProbePicture(const QByteArray &bytes) {
	const auto data = Readable(bytes);
	if (data.isEmpty()) {
		return {
			.refusal = bytes.isEmpty()
				? PictureRefusal::Unknown
				: PictureRefusal::TooLarge,
		};
	}
	return ProbeBytes(data);
}

PictureRefusal PictureRefused(const QByteArray &bytes) {
	if (bytes.isEmpty()) {
		return PictureRefusal::Unknown;
	}
	const auto data = Readable(bytes);
	if (data.isEmpty()) {
		return PictureRefusal::TooLarge;
	}
	return PlanDecode(ProbeBytes(data), QSize()).refusal;
}

namespace {

// Where the pixels of a band go in a picture turned by the orientation
// of its metadata: mirrored and flipped as it asks, then turned a quarter
// clockwise (all three together are the turn the other way).
template <typename Pixel>
void PlaceTurned(
		const QImage &band,
		int top,
		QSize size,
		QImageIOHandler::Transformations transformation,
		QImage &turned) {
	const auto mirror = (transformation & QImageIOHandler::TransformationMirror);
	const auto flip = (transformation & QImageIOHandler::TransformationFlip);
	const auto w = size.width();
	const auto h = size.height();
	const auto to = reinterpret_cast<Pixel*>(turned.bits());
	const auto stride = turned.bytesPerLine() / qsizetype(sizeof(Pixel));
	for (auto row = 0; row != band.height(); ++row) {
		const auto from = reinterpret_cast<const Pixel*>(band.constScanLine(row));
		const auto y = flip ? (h - 1 - (top + row)) : (top + row);
		const auto column = h - 1 - y;
		for (auto x = 0; x != w; ++x) {
			const auto line = mirror ? (w - 1 - x) : x;
			to[line * stride + column] = from[x];
		}
	}
}

// A JPEG turned a quarter by its orientation, read in bands that are
// turned into the result as they come: the result and one band are held,
// never two copies of the picture.
[[nodiscard]] QImage ReadTurned(
		QByteArray &data,
		const PictureProbe &probe,
		int step,
		QImageIOHandler::Transformations transformation) {
	constexpr auto kBands = 4;
	const auto size = QSize(probe.size.width() / step, probe.size.height() / step);
	if (size.isEmpty()) {
		return QImage();
	}
	auto result = QImage();
	for (auto band = 0; band != kBands; ++band) {
		const auto top = size.height() * band / kBands;
		const auto bottom = size.height() * (band + 1) / kBands;
		if (bottom <= top) {
			continue;
		}
		auto buffer = QBuffer(&data);
		buffer.open(QIODevice::ReadOnly);
		auto reader = QImageReader(&buffer, probe.format);
		reader.setAutoDetectImageFormat(false);
		reader.setAutoTransform(false);
		// Whole steps of the source, so that the reader shrinks it as it
		// decodes and drops the rows outside.
		reader.setClipRect(QRect(0, top * step, size.width() * step, (bottom - top) * step));
		if (step > 1) {
			reader.setScaledSize(QSize(size.width(), bottom - top));
		}
		auto part = QImage();
		if (!reader.read(&part) || part.size() != QSize(size.width(), bottom - top)) {
			return QImage();
		}
		const auto format = (part.format() == QImage::Format_Grayscale8)
			? QImage::Format_Grayscale8
			: QImage::Format_RGB32;
		if (result.isNull()) {
			result = QImage(size.transposed(), format);
			if (result.isNull()) {
				return result;
			}
		}
		if (part.format() != result.format()) {
			part = std::move(part).convertToFormat(result.format());
		}
		if (format == QImage::Format_Grayscale8) {
			PlaceTurned<uchar>(part, top, size, transformation, result);
		} else {
			PlaceTurned<QRgb>(part, top, size, transformation, result);
		}
	}
	return result;
}

// The size a picture read larger than the box is shrunk to (its own when
// it fits).
[[nodiscard]] QSize FittedTo(QSize size, QSize box) {
	if (!box.isValid()
		|| box.isEmpty()
		|| (size.width() <= box.width() && size.height() <= box.height())) {
		return size;
	}
	return size.scaled(box, Qt::KeepAspectRatio).expandedTo({ 1, 1 });
}

// A JPEG is read into a picture given of the size and format it takes,
// which its reader fills whole. One read larger than the box is given
// the picture of the box first, which the read is shrunk into after.
void PlaceJpeg(
		QImageReader &reader,
		const PictureProbe &probe,
		const Plan &plan,
		QSize box,
		const details::Placement &place,
		QImage &image,
		QImage &boxed) {
	if (!place || probe.kind != PictureKind::Jpeg) {
		return;
	}
	const auto format = reader.imageFormat();
	const auto size = plan.read.isValid() ? plan.read : probe.size;
	if (format != QImage::Format_RGB32 && format != QImage::Format_Grayscale8) {
		return;
	}
	if (const auto fitted = FittedTo(size, box); fitted != size) {
		boxed = place(fitted, format);
		if (boxed.isNull()) {
			return;
		}
	}
	image = place(size, format);
}

} // namespace

GatedPicture DecodePicture(const QByteArray &bytes, QSize box, const details::Placement &place) {
	if (bytes.isEmpty()) {
		return { .refusal = PictureRefusal::Unknown };
	}
	auto data = Readable(bytes);
	if (data.isEmpty()) {
		return { .refusal = PictureRefusal::TooLarge };
	}
	const auto probe = ProbeBytes(data);
	const auto plan = PlanDecode(probe, box);
	if (!plan.ok()) {
		return { .refusal = plan.refusal };
	}
	auto result = GatedPicture();
	if (probe.streamed) {
		result.image = (probe.kind == PictureKind::Png)
			? details::ReadPng(data, plan.read, place)
			: (probe.kind == PictureKind::Bmp)
			? details::ReadBitmap(data, plan.read, place)
			: details::ReadPortable(data, plan.read, place);
		if (result.image.isNull()) {
			return { .refusal = PictureRefusal::Damaged };
		}
		details::ClearRowEnds(result.image);
		result.original = probe.size;
		result.format = probe.format;
		return result;
	}
	auto buffer = QBuffer(&data);
	buffer.open(QIODevice::ReadOnly);
	auto reader = QImageReader(&buffer, probe.format);
	reader.setAutoDetectImageFormat(false);
	reader.setAutoTransform(false);
	if (plan.read.isValid()) {
		reader.setScaledSize(plan.read);
	}
	auto own = probe.size;
	if (probe.kind == PictureKind::Icon && probe.frames > 1) {
		const auto [index, size] = IconEntry(Bytes(data), box);
		if (index > 0 && reader.jumpToImage(index)) {
			own = size;
		}
	}
	const auto transformation = reader.transformation();
	if ((transformation & QImageIOHandler::TransformationRotate90)
		&& probe.kind == PictureKind::Jpeg) {
		result.image = ReadTurned(data, probe, plan.step, transformation);
	} else {
		auto boxed = QImage();
		PlaceJpeg(reader, probe, plan, box, place, result.image, boxed);
		if (reader.read(&result.image)) {
			// Mirrored or flipped in place.
			result.image = std::move(result.image).mirrored(
				(transformation & QImageIOHandler::TransformationMirror),
				(transformation & QImageIOHandler::TransformationFlip));
		}
		// A JPEG read at the step above the box is shrunk to it here, into
		// the picture placed for it when there is one.
		const auto fitted = FittedTo(result.image.size(), box);
		if (probe.kind == PictureKind::Jpeg && !result.image.isNull() && fitted != result.image.size()) {
			const auto into = (boxed.size() == fitted && boxed.format() == result.image.format())
				? details::Placement([&](QSize, QImage::Format) { return std::move(boxed); })
				: details::Placement();
			result.image = details::Shrink(result.image, fitted, into);
		}
	}
	if (result.image.isNull()) {
		return { .refusal = PictureRefusal::Damaged };
	} else if (Pixels(result.image.size()) > kPictureMaxPixels) {
		// Read at its own size by a reader that cannot shrink it.
		const auto target = Shrunk(result.image.size(), kPictureMaxPixels);
		result.image = details::Shrink(result.image, target);
		if (result.image.isNull()) {
			return { .refusal = PictureRefusal::TooCostly };
		}
	}
	details::ClearRowEnds(result.image);
	const auto turned = (transformation & QImageIOHandler::TransformationRotate90);
	result.original = turned ? own.transposed() : own;
	result.format = probe.format;
	result.animated = (probe.kind == PictureKind::Gif) && (probe.frames > 1);
	return result;
}

QByteArray SvgAsUtf8(const QByteArray &svg) {
	const auto size = svg.size();
	const auto byte = [&](int at) { return (at < size) ? uchar(svg[at]) : uchar(0xFF); };
	auto little = false;
	auto skip = 0;
	if (byte(0) == 0xFF && byte(1) == 0xFE) {
		little = true;
		skip = 2;
	} else if (byte(0) == 0xFE && byte(1) == 0xFF) {
		skip = 2;
	} else if (byte(0) == '<' && byte(1) == 0) {
		little = true;
	} else if (byte(0) == 0 && byte(1) == '<') {
	} else {
		return svg;
	}
	if ((size - skip) % 2) {
		return {};
	}
	auto text = QString(qsizetype((size - skip) / 2), Qt::Uninitialized);
	const auto from = reinterpret_cast<const uchar*>(svg.constData()) + skip;
	for (auto i = 0; i != text.size(); ++i) {
		const auto first = ushort(from[2 * i]);
		const auto second = ushort(from[2 * i + 1]);
		text[i] = QChar(little ? ushort(first | (second << 8)) : ushort((first << 8) | second));
	}
	auto result = text.toUtf8();
	// Its declaration names UTF-16, which the text is no longer in.
	if (result.startsWith("<?xml")) {
		const auto end = result.indexOf("?>");
		if (end < 0) {
			return {};
		}
		result.remove(0, end + 2);
	}
	return result;
}

PictureRefusal SvgRefused(const QByteArray &svg) {
	const auto text = SvgAsUtf8(svg);
	return text.isEmpty() ? PictureRefusal::Damaged : SvgMarkupChecked(text);
}

bool SvgAllowed(const QByteArray &svg) {
	return SvgRefused(svg) == PictureRefusal::None;
}

FontCheck CheckFontFaces(const QByteArray &bytes) {
	if (bytes.isEmpty()) {
		return { .refusal = PictureRefusal::Unknown };
	} else if (bytes.size() > kFontMaxFileBytes) {
		return { .refusal = PictureRefusal::TooLarge };
	}
	auto library = FT_Library();
	if (FT_Init_FreeType(&library)) {
		return { .refusal = PictureRefusal::TooCostly };
	}
	// Face -1 opens the container only and tells how many faces it holds,
	// whatever kind it is (a collection, a resource fork, a single face).
	auto face = FT_Face();
	auto result = FontCheck();
	if (FT_New_Memory_Face(
			library,
			reinterpret_cast<const FT_Byte*>(bytes.constData()),
			FT_Long(bytes.size()),
			-1,
			&face)) {
		result.refusal = PictureRefusal::Damaged;
	} else {
		result.faces = std::int64_t(face->num_faces);
		if (result.faces < 1) {
			result.refusal = PictureRefusal::Damaged;
		} else if (result.faces > kFontMaxFaces) {
			result.refusal = PictureRefusal::TooLarge;
		}
		FT_Done_Face(face);
	}
	FT_Done_FreeType(library);
	return result;
}

PictureRefusal CheckFontGlyphs(const QByteArray &bytes, std::int64_t faces) {
	auto library = FT_Library();
	if (FT_Init_FreeType(&library)) {
		return PictureRefusal::TooCostly;
	}
	auto result = PictureRefusal::None;
	for (auto index = std::int64_t(0); index < faces; ++index) {
		auto face = FT_Face();
		if (FT_New_Memory_Face(
				library,
				reinterpret_cast<const FT_Byte*>(bytes.constData()),
				FT_Long(bytes.size()),
				FT_Long(index),
				&face)) {
			continue;
		}
		// Faces of bitmaps only are drawn from their own strikes. In colour
		// subpixels a glyph's rows are the widest Qt asks for: one that
		// renders so renders in grey too.
		if (FT_IS_SCALABLE(face)
			&& !FT_Set_Pixel_Sizes(face, 0, FT_UInt(kFontLargestCachedPixels))) {
			const std::int32_t loads[] = {
				FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP,
				FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP,
			};
			for (auto glyph = FT_Long(0);
					glyph < face->num_glyphs && result == PictureRefusal::None;
					++glyph) {
				for (const auto load : loads) {
					// A glyph that does not load is left out by Qt too.
					if (FT_Load_Glyph(face, FT_UInt(glyph), load)
						|| face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
						continue;
					} else if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LCD)) {
						result = PictureRefusal::Damaged;
						break;
					}
				}
			}
		}
		FT_Done_Face(face);
		if (result != PictureRefusal::None) {
			break;
		}
	}
	FT_Done_FreeType(library);
	return result;
}

} // namespace Images::Decoding
