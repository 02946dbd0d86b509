#include "ui/image/image_gate.h"

#include "ui/image/image_prepare.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTextCodec>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QImageIOHandler>
#include <QtGui/QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace Images {
namespace {

constexpr auto kBytesPerPixel = 4;
constexpr auto kJpegBlockBytes = std::int64_t(64) * 2;

[[nodiscard]] std::int64_t Pixels(QSize size) {
	return std::int64_t(size.width()) * size.height();
}

[[nodiscard]] std::int64_t Pixels(std::int64_t width, std::int64_t height) {
	return width * height;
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

[[nodiscard]] PictureProbe ProbePng(const Bytes &data, std::int64_t at) {
	if (!data.has(at, 26) || !data.starts(at + 12, "IHDR", 4)) {
		return {};
	}
	auto result = PictureProbe{ .kind = PictureKind::Png, .format = "png" };
	result.size = SizeOf(data.big32(at + 16), data.big32(at + 20));
	// Sixteen bits a sample are read into 64-bit pixels.
	const auto depth = data.byte(at + 24);
	result.fullBytes = Pixels(result.size) * (depth == 16 ? 8 : kBytesPerPixel);
	result.fixedBytes = result.fullBytes;
	result.frames = 1;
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

[[nodiscard]] PictureProbe ProbeBmp(const Bytes &data) {
	auto result = PictureProbe{ .kind = PictureKind::Bmp, .format = "bmp" };
	result.size = BitmapInfoSize(data, 14, false);
	result.fullBytes = result.fixedBytes = Pixels(result.size) * kBytesPerPixel;
	result.frames = 1;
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
		const auto offset = std::int64_t(data.little32(entry + 12));
		auto size = QSize();
		auto bytes = std::int64_t();
		if (IsPng(data, offset)) {
			const auto inner = ProbePng(data, offset);
			size = inner.size;
			bytes = inner.fullBytes;
		} else {
			size = BitmapInfoSize(data, offset, true);
			bytes = Pixels(size) * kBytesPerPixel;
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
	result.fullBytes = Pixels(width, height) * kBytesPerPixel
		+ (restores ? std::max(largest, Pixels(width, height)) * kBytesPerPixel : 0);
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
	auto progressive = false;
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
			if (++scans > kPictureMaxScans) {
				return {};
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
	const auto whole = (scans > 1 || progressive);
	result.fixedBytes = whole ? coefficients : rowBytes;
	result.fullBytes = result.fixedBytes + Pixels(width, height) * kBytesPerPixel;
	result.frames = 1;
	result.scalable = true;
	return result;
}

[[nodiscard]] bool StartsLikeGzip(const QByteArray &bytes) {
	return bytes.size() >= 2
		&& uchar(bytes[0]) == 0x1F
		&& uchar(bytes[1]) == 0x8B;
}

[[nodiscard]] PictureProbe ProbeByReader(const QByteArray &bytes) {
	auto copy = bytes;
	auto buffer = QBuffer(&copy);
	buffer.open(QIODevice::ReadOnly);
	const auto format = QImageReader::imageFormat(&buffer).toLower();
	auto result = PictureProbe();
	if (format == "svg") {
		if (!SvgAllowed(bytes)) {
			return {};
		}
		result.kind = PictureKind::Svg;
		result.scalable = true;
	} else if (format == "pbm"
		|| format == "pgm"
		|| format == "ppm"
		|| format == "xbm"
		|| format == "xpm") {
		result.kind = PictureKind::Other;
	} else {
		return {};
	}
	buffer.seek(0);
	auto reader = QImageReader(&buffer, format);
	reader.setAutoDetectImageFormat(false);
	result.format = format;
	result.size = reader.size();
	if (!result.size.isValid() || result.size.isEmpty()) {
		return {};
	}
	result.fullBytes = Pixels(result.size) * kBytesPerPixel;
	result.fixedBytes = (result.kind == PictureKind::Svg) ? 0 : result.fullBytes;
	result.frames = 1;
	return result;
}

// The plan of one decode: the size asked of the reader (invalid for the
// picture's own) or a refusal.
struct Plan {
	bool ok = false;
	QSize read;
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
		std::max(int(size.width() * scale), 1),
		std::max(int(size.height() * scale), 1));
}

[[nodiscard]] double BoxScale(QSize size, QSize box) {
	const auto w = double(size.width());
	const auto h = double(size.height());
	return std::max(
		std::min(box.width() / w, box.height() / h),
		std::min(box.width() / h, box.height() / w));
}

[[nodiscard]] Plan PlanDecode(const PictureProbe &probe, QSize box) {
	const auto size = probe.size;
	if (probe.kind == PictureKind::None
		|| !size.isValid()
		|| size.isEmpty()
		|| probe.fixedBytes > kPictureMaxDecodeBytes) {
		return {};
	}
	const auto boxed = box.isValid() && !box.isEmpty();
	if (probe.kind == PictureKind::Svg) {
		auto target = Shrunk(size, kPictureMaxPixels);
		if (boxed && BoxScale(target, box) < 1.) {
			target = target.scaled(box, Qt::KeepAspectRatio).expandedTo({ 1, 1 });
		}
		return { .ok = true, .read = target };
	} else if (!probe.scalable) {
		const auto fits = probe.fullBytes <= kPictureMaxDecodeBytes
			&& Pixels(size) <= kPictureMaxPixels;
		return { .ok = fits };
	} else if (Pixels(size) > kPictureMaxSourcePixels) {
		return {};
	}
	const auto budget = std::min(
		kPictureMaxPixels,
		(kPictureMaxDecodeBytes - probe.fixedBytes) / kBytesPerPixel);
	auto step = 1;
	while (Pixels(CeilDiv(size.width(), step), CeilDiv(size.height(), step))
		> budget) {
		if (step == 8) {
			return {};
		}
		step *= 2;
	}
	if (boxed) {
		step = std::max(step, StepFor(BoxScale(size, box)));
	}
	if (step == 1) {
		return { .ok = true };
	}
	return {
		.ok = true,
		.read = QSize(
			std::max(size.width() / step, 1),
			std::max(size.height() / step, 1)),
	};
}

[[nodiscard]] QByteArray Unpacked(const QByteArray &bytes) {
	if (!StartsLikeGzip(bytes)) {
		return bytes;
	}
	const auto result = UnpackGzip(bytes);
	// Data that could not be unpacked within the limit comes back as it
	// was: never handed to a reader that would unpack it without one.
	return StartsLikeGzip(result) ? QByteArray() : result;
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

// The reference of an element: for a picture only an inline one (which
// the renderer decodes at its own size, so it is counted whole), for any
// other element a fragment.
[[nodiscard]] bool ReferenceAllowed(
		QStringView element,
		QStringView value,
		std::int64_t &budget) {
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
	const auto probe = ProbePicture(bytes);
	if (probe.kind == PictureKind::None
		|| probe.kind == PictureKind::Svg
		|| !probe.size.isValid()
		|| Pixels(probe.size) > kPictureMaxPixels
		|| probe.fullBytes > budget) {
		return false;
	}
	budget -= probe.fullBytes;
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
		|| (local == "tref");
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
[[nodiscard]] bool SvgMarkupAllowed(const QByteArray &svg) {
	const auto size = svg.size();
	const auto data = svg.constData();
	auto at = 0;
	auto elements = 0;
	auto spans = 0;
	while (true) {
		at = svg.indexOf('<', at);
		if (at < 0) {
			return true;
		}
		const auto rest = QByteArray::fromRawData(data + at, size - at);
		if (rest.startsWith("<!--")) {
			const auto end = svg.indexOf("-->", at + 4);
			if (end < 0) {
				return false;
			}
			at = end + 3;
		} else if (rest.startsWith("<![CDATA[")) {
			const auto end = svg.indexOf("]]>", at + 9);
			if (end < 0) {
				return false;
			}
			at = end + 3;
		} else if (rest.startsWith("<!")) {
			return false;
		} else if (rest.startsWith("<?")) {
			const auto end = svg.indexOf("?>", at + 2);
			if (end < 0) {
				return false;
			}
			auto name = at + 2;
			while (name < end && !QChar::isSpace(uchar(data[name]))) {
				++name;
			}
			if (QByteArray::fromRawData(data + at + 2, name - at - 2) != "xml") {
				return false;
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
					return false;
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
						return false;
					}
				} else if (ch == '>') {
					break;
				}
			}
		}
	}
}

} // namespace

PictureProbe ProbePicture(const QByteArray &bytes) {
	const auto data = Bytes(bytes);
	if (IsPng(data, 0)) {
		return ProbePng(data, 0);
	} else if (data.starts(0, "\xFF\xD8\xFF", 3)) {
		return ProbeJpeg(data);
	} else if (data.starts(0, "BM", 2)) {
		return ProbeBmp(data);
	} else if (data.starts(0, "GIF87a", 6) || data.starts(0, "GIF89a", 6)) {
		return ProbeGif(data);
	} else if (data.starts(0, "\0\0\1\0", 4) || data.starts(0, "\0\0\2\0", 4)) {
		return ProbeIcon(data);
	} else if (StartsLikeGzip(bytes)) {
		return {};
	}
	return ProbeByReader(bytes);
}

bool PictureFits(const PictureProbe &probe) {
	return PlanDecode(probe, QSize()).ok;
}

bool PictureFits(const QByteArray &bytes) {
	return PictureFits(ProbePicture(Unpacked(bytes)));
}

GatedPicture DecodePicture(const QByteArray &bytes, QSize box) {
	auto data = Unpacked(bytes);
	const auto probe = ProbePicture(data);
	const auto plan = PlanDecode(probe, box);
	if (!plan.ok) {
		return {};
	}
	auto buffer = QBuffer(&data);
	buffer.open(QIODevice::ReadOnly);
	auto reader = QImageReader(&buffer, probe.format);
	reader.setAutoDetectImageFormat(false);
	reader.setAutoTransform(true);
	if (plan.read.isValid()) {
		reader.setScaledSize(plan.read);
	}
	auto result = GatedPicture();
	if (!reader.read(&result.image)
		|| result.image.isNull()
		|| Pixels(result.image.size()) > kPictureMaxPixels) {
		return {};
	}
	const auto turned = (reader.transformation()
		& QImageIOHandler::TransformationRotate90);
	result.original = turned ? probe.size.transposed() : probe.size;
	result.format = probe.format;
	result.animated = (probe.kind == PictureKind::Gif) && (probe.frames > 1);
	return result;
}

QByteArray ReadPictureFile(const QString &path, std::int64_t limit) {
	if (path.isEmpty()) {
		return {};
	} else if (path.startsWith(QLatin1String(":/"))) {
		// The program's own resources.
		auto file = QFile(path);
		if (file.size() > limit || !file.open(QIODevice::ReadOnly)) {
			return {};
		}
		return file.read(limit);
	}
	const auto name = QFile::encodeName(path);
	const auto fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0) {
		return {};
	}
	auto result = QByteArray();
	struct stat info = {};
	if (::fstat(fd, &info) == 0
		&& S_ISREG(info.st_mode)
		&& info.st_size > 0
		&& info.st_size <= limit) {
		result.resize(qsizetype(info.st_size));
		auto done = qsizetype(0);
		while (done < result.size()) {
			const auto read = ::read(fd, result.data() + done, result.size() - done);
			if (read < 0 && errno == EINTR) {
				continue;
			} else if (read <= 0) {
				break;
			}
			done += read;
		}
		// A file cut while it was read is taken as far as it went.
		result.resize(done);
	}
	::close(fd);
	return result;
}

bool SvgAllowed(const QByteArray &svg) {
	if (svg.isEmpty() || svg.contains('\0')) {
		return false;
	} else if (const auto decoded = AsTheReaderDecodes(svg);
			decoded.isEmpty() || !SvgMarkupAllowed(decoded)) {
		return false;
	}
	auto xml = QXmlStreamReader(svg);
	// As the renderer reads it: prefixes are part of the names.
	xml.setNamespaceProcessing(false);
	auto budget = kPictureMaxDecodeBytes;
	auto styles = 0;
	while (!xml.atEnd()) {
		switch (xml.readNext()) {
		case QXmlStreamReader::DTD:
		case QXmlStreamReader::EntityReference:
		case QXmlStreamReader::ProcessingInstruction:
			return false;
		case QXmlStreamReader::StartElement: {
			const auto element = xml.qualifiedName();
			if (LocalName(element) == QLatin1String("style")) {
				++styles;
			}
			for (const auto &attribute : xml.attributes()) {
				const auto name = LocalName(attribute.qualifiedName());
				const auto value = attribute.value();
				if (name == QLatin1String("href")) {
					if (!ReferenceAllowed(element, value, budget)) {
						return false;
					}
				} else if (NamesOutside(value)) {
					return false;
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
				return false;
			}
			break;
		default:
			break;
		}
	}
	return !xml.hasError();
}

} // namespace Images
