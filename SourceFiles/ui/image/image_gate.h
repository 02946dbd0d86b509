#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <cstdint>

namespace Images {

// The budget of one picture from outside. The largest picture a label
// prints is about 150 x 150 mm at 600 dpi, 3543 x 3543 dots: a decoded
// picture holds at most kPictureMaxPixels (a one-bit picture read at its
// own size up to kPictureMaxSourcePixels), at most kPictureMaxImageBytes,
// and a reader at most kPictureMaxDecodeBytes while it decodes: its rows,
// the coefficients of a JPEG that keeps them, its result and a turned copy.
inline constexpr auto kPictureMaxPixels = std::int64_t(12) * 1024 * 1024;
inline constexpr auto kPictureMaxImageBytes = std::int64_t(48) * 1024 * 1024;
inline constexpr auto kPictureMaxDecodeBytes = std::int64_t(128) * 1024 * 1024;
// What a picture's own size may be: larger ones are shrunk while they are
// decoded (a JPEG in steps of up to 1/8, the rows of a PNG, a bitmap or a
// portable map by an area filter).
inline constexpr auto kPictureMaxSourcePixels = std::int64_t(108'576'768);
// Scans of a JPEG that holds its coefficients, each a pass over them.
inline constexpr auto kPictureMaxScans = 100;
// Packed text of a PNG that Qt's reader unpacks (inside an icon).
inline constexpr auto kPictureMaxPackedText = std::int64_t(16) * 1024;
// XPM: a small format of icons, its colour table looked up by name.
inline constexpr auto kXpmMaxBytes = std::int64_t(8) * 1024 * 1024;
inline constexpr auto kXpmMaxColours = 4096;
// An SVG's elements carry at most this many attributes.
inline constexpr auto kSvgMaxAttributes = 256;
// An SVG holds at most this many elements (Qt's renderer keeps up to 1 KB
// for each, the drawing code more), and of them at most this many text
// spans (text, tspan, textPath, tref: each laid out as a text of its own,
// about 2 KB and 60 microseconds).
inline constexpr auto kSvgMaxElements = 32'768;
inline constexpr auto kSvgMaxTextSpans = 8'192;

// Why a picture was not read.
enum class PictureRefusal {
	None,
	// Nothing to read, or no picture of a kind that is read.
	Unknown,
	// Its headers are damaged, or it holds less than they state.
	Damaged,
	// Larger than a picture may be: its file or its pixels.
	TooLarge,
	// It would take more than the budget to decode.
	TooCostly,
	// Its reader stopped making progress, or took more processor time
	// than a picture may.
	TookTooLong,
};

enum class PictureKind {
	None,
	Png,
	Jpeg,
	Bmp,
	Gif,
	Icon,
	Svg,
	// The portable maps, read by our own reader.
	Portable,
	// Read by Qt with a size it takes from a header that is the frame's
	// own (XPM, XBM).
	Other,
};

// What a picture really holds, read from its own headers.
struct PictureProbe {
	PictureKind kind = PictureKind::None;
	// The reader's format name.
	QByteArray format;
	// The frame decoded, before any orientation from the metadata.
	QSize size;
	// What its reader holds to decode it at its own size, and at any size
	// (equal for readers that cannot shrink while they decode).
	std::int64_t fullBytes = 0;
	std::int64_t fixedBytes = 0;
	int frames = 0;
	// Shrunk while it is decoded (a JPEG, an SVG).
	bool scalable = false;
	// Decoded row by row by our own readers, shrunk as the rows come.
	bool streamed = false;
	// One bit a pixel, or grey without alpha: kept so when read.
	bool oneBit = false;
	bool grey = false;
	// Rows a streamed reader holds (all of them for an interlaced PNG).
	std::int64_t rowBytes = 0;
	// Why the probe found nothing to read (kind None).
	PictureRefusal refusal = PictureRefusal::None;
};

// Every call below that looks at outside bytes asks the decoder process
// (ui/image/image_process.h); none decodes in the program.

// The kind, format and size of the picture from its own headers, None for
// data not understood or damaged headers (the sizes of what a reader
// holds are not told).
[[nodiscard]] PictureProbe ProbePicture(const QByteArray &bytes);

// Whether the picture is read: its headers describe a picture within the
// limits of a picture.
[[nodiscard]] bool PictureFits(const PictureProbe &probe);
[[nodiscard]] bool PictureFits(const QByteArray &bytes);
// Why the picture would not be read (None when it would).
[[nodiscard]] PictureRefusal PictureRefused(const QByteArray &bytes);

struct GatedPicture {
	QImage image;
	// The picture's own size (upright); invalid when refused.
	QSize original;
	QByteArray format;
	bool animated = false;
	PictureRefusal refusal = PictureRefusal::None;
};

// Decodes a picture from outside in the decoder process, oriented by its
// metadata and shrunk to fit the box when one is given; null when refused.
[[nodiscard]] GatedPicture DecodePicture(
	const QByteArray &bytes,
	QSize box = QSize());

// The bytes of a regular file of at most the limit; empty for anything
// else (a folder, a FIFO or a device is never waited on).
[[nodiscard]] QByteArray ReadPictureFile(
	const QString &path,
	std::int64_t limit);

// Whether the path names a regular file larger than the limit.
[[nodiscard]] bool PictureFileTooLarge(const QString &path, std::int64_t limit);

// Whether the program's SVG renderer may take this text: the decoder
// process found it well-formed, without DTD, entity or processing
// instruction, referring to nothing but its own fragments ('#id') and
// inline pictures (data:) within the budget, within the counts of
// elements, text spans and attributes, and drew it at the size given (its
// own when none) within its limits.
[[nodiscard]] bool SvgAllowed(const QByteArray &svg, QSize drawn = QSize());

// A font file from outside: at most this size, and a TrueType or OpenType
// collection of at most this many faces (Qt's database reads each of them).
inline constexpr auto kFontMaxFileBytes = std::int64_t(64) * 1024 * 1024;
inline constexpr auto kFontMaxFaces = 64;

struct CheckedFont {
	PictureRefusal refusal = PictureRefusal::Unknown;
	// The families the decoder process drew.
	QStringList families;
};

// Whether the font is added: the decoder process counted its faces (of any
// container), added it and drew each of its families.
[[nodiscard]] CheckedFont CheckFont(const QByteArray &bytes);

// The bytes of a regular font file within the size bound that passed
// CheckFont; empty for anything else.
[[nodiscard]] QByteArray ReadFontFile(const QString &path);

// Adds a font from outside to the program once CheckFont passed it: the
// font database's id, -1 when refused.
[[nodiscard]] int AddCheckedFont(const QByteArray &bytes);

} // namespace Images
