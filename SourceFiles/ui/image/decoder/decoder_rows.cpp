/*
 * Turns PNG, bitmap and portable map bytes, or an image already decoded, into an image of a wanted
 * size at or below the picture's own. Bitmap and portable map headers are first parsed into a
 * layout checked against the length of the bytes. Rows then become 8-bit samples and go from top
 * to bottom into the area filter, which sums them and gives its image up only after the last
 * source row. One-bit PNG and portable maps wanted at their own size skip the filter and stay one
 * bit a pixel. A failed read gives a null image, and libpng's errors reach that result by a long
 * jump.
 */
#include "ui/image/decoder/decoder_rows.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace Images::details {
namespace {

// The pixel loops hold no branch a fuzzer could follow: left out of its
// coverage, whose tracing of every comparison would cost more than the
// loops themselves.
#if defined(__clang__)
#define KORVID_PIXEL_LOOP __attribute__((no_sanitize("coverage")))
#else
#define KORVID_PIXEL_LOOP
#endif

// Sums the source rows into the rows of the target: every source pixel
// falls into one target pixel, which takes the mean of its own.
class AreaFilter final {
public:
	// Rows of 8-bit samples: grey, grey and alpha, RGB or RGBA.
	AreaFilter(QSize source, QSize target, int channels, const Placement &place = {})
	: _source(source)
	, _target(target)
	, _channels(channels) {
		// Grey and alpha has no format of its own here, so two channels end up in the same
		// premultiplied format as four.
		const auto format = (channels == 1)
			? QImage::Format_Grayscale8
			: (channels == 3)
			? QImage::Format_RGB32
			: QImage::Format_ARGB32_Premultiplied;
		// The filter never enlarges: a target column or row without a source pixel would have a
		// count of zero to divide by in flush(). The image stays null and valid() tells the
		// caller.
		if (target.width() < 1
			|| target.height() < 1
			|| target.width() > source.width()
			|| target.height() > source.height()) {
			return;
		}
		if (place) {
			_image = place(target, format);
		}
		// A placement may give nothing or an image of another shape; the pixel loops rely on the
		// exact size and format, so the filter then makes its own image.
		if (_image.isNull() || _image.size() != target || _image.format() != format) {
			_image = QImage(target, format);
		}
		if (_image.isNull()) {
			return;
		}
		_whole = (target == source);
		if (!_whole) {
			// Four sums a column whatever the channels are, so that column x starts at x * 4 and
			// alpha is found in the last of them.
			_sums.assign(size_t(target.width()) * 4, 0);
			_columns.assign(size_t(target.width()), 0);
			for (auto x = 0; x != target.width(); ++x) {
				// How many source columns fall into each target column. For 5 columns into 2 the
				// boundaries are 0, 3 and 5, which gives counts of 3 and 2; they add up to the
				// source width, so sum() reads exactly one row.
				_columns[size_t(x)] = std::uint32_t(Boundary(x + 1) - Boundary(x));
			}
		}
	}

	// To be checked before the first add(), which writes into the image without looking whether
	// there is one.
	[[nodiscard]] bool valid() const {
		return !_image.isNull();
	}

	// Takes the next source row, from the top down; the bytes are read during the call and not
	// kept. Rows past the source height are ignored.
	void add(const uchar *row) {
		if (_row >= _source.height()) {
			return;
		} else if (_whole) {
			copy(row, _image.scanLine(_row++));
			return;
		}
		// The target row this source row falls into, the same split as for columns: of 5 rows into
		// 2, rows 0 to 2 go to row 0 and rows 3 and 4 to row 1. Multiplied in 64 bits, as the
		// product of two heights may not fit an int.
		const auto bin = int(std::int64_t(_row) * _target.height() / _source.height());
		if (bin != _bin) {
			// The sums still belong to the previous target row, so they are written out before
			// _bin moves on.
			flush();
			_bin = bin;
		}
		++_row;
		++_binRows;
		switch (_channels) {
		case 1: sum<1>(row); break;
		case 2: sum<2>(row); break;
		case 3: sum<3>(row); break;
		default: sum<4>(row); break;
		}
	}

	// The picture, once every source row came.
	[[nodiscard]] QImage take() {
		// A picture cut short gives a null image, not one with its lower rows unwritten.
		if (_row != _source.height()) {
			return QImage();
		} else if (!_whole) {
			// No later row comes to push the last target row out of the sums.
			flush();
		}
		return std::move(_image);
	}

private:
	// The first source column of the target column.
	[[nodiscard]] std::int64_t Boundary(std::int64_t column) const {
		// The quotient rounded up. For 5 source and 2 target columns, column 1 starts at (5 + 1) /
		// 2 = 3, as source column 3 is the first for which x * 2 / 5 reaches 1.
		return (column * _source.width() + _target.width() - 1) / _target.width();
	}

	// The path for a target of the source's size: no sums, only the samples packed into the
	// image's format, with straight alpha premultiplied on the way.
	KORVID_PIXEL_LOOP void copy(const uchar *from, uchar *to) const {
		const auto width = _source.width();
		if (_channels == 1) {
			memcpy(to, from, size_t(width));
			return;
		}
		auto line = reinterpret_cast<QRgb*>(to);
		for (auto x = 0; x != width; ++x) {
			const auto p = from + x * _channels;
			switch (_channels) {
			case 2: line[x] = qPremultiply(qRgba(p[0], p[0], p[0], p[1])); break;
			case 3: line[x] = qRgb(p[0], p[1], p[2]); break;
			default: line[x] = qPremultiply(qRgba(p[0], p[1], p[2], p[3])); break;
			}
		}
	}

	// Column by column, so that a pixel costs one test of the loop.
	template <int Channels>
	KORVID_PIXEL_LOOP void sum(const uchar *row) {
		auto sums = _sums.data();
		auto p = row;
		const auto columns = _columns.data();
		const auto count = _columns.size();
		for (auto column = size_t(0); column != count; ++column) {
			for (auto left = columns[column]; left != 0; --left, p += Channels) {
				add<Channels>(sums, p);
			}
			sums += 4;
		}
	}

	template <int Channels>
	KORVID_PIXEL_LOOP static void add(std::uint64_t *sums, const uchar *p) {
		if constexpr (Channels == 1) {
			sums[0] += p[0];
		} else if constexpr (Channels == 2) {
			// Colour is weighted by its alpha, so a transparent pixel adds nothing of its hidden
			// colour to the mean. Alpha goes to the fourth sum, where flush() looks for it with
			// two channels and with four.
			sums[0] += std::uint32_t(p[0]) * p[1];
			sums[3] += p[1];
		} else if constexpr (Channels == 3) {
			sums[0] += p[0];
			sums[1] += p[1];
			sums[2] += p[2];
		} else {
			sums[0] += std::uint32_t(p[0]) * p[3];
			sums[1] += std::uint32_t(p[1]) * p[3];
			sums[2] += std::uint32_t(p[2]) * p[3];
			sums[3] += p[3];
		}
	}

	// Writes the means of the gathered rows into target row _bin and clears the sums for the next
	// one. Does nothing when no row was gathered.
	KORVID_PIXEL_LOOP void flush() {
		if (!_binRows) {
			return;
		}
		const auto line = _image.scanLine(_bin);
		const auto rgb = reinterpret_cast<QRgb*>(line);
		for (auto x = 0; x != _target.width(); ++x) {
			// The source pixels behind this target pixel. At least one, since the target is no
			// larger than the source and _binRows is not zero here.
			const auto count = std::uint64_t(_columns[size_t(x)]) * std::uint64_t(_binRows);
			const auto s = &_sums[size_t(x) * 4];
			const auto mean = [&](std::uint64_t value, std::uint64_t by) {
				// Adding half the divisor rounds to the nearest: a sum of 255 over 2 pixels gives
				// (255 + 1) / 2 = 128.
				return int((value + by / 2) / by);
			};
			switch (_channels) {
			case 1:
				line[x] = uchar(mean(s[0], count));
				break;
			case 3:
				rgb[x] = qRgb(mean(s[0], count), mean(s[1], count), mean(s[2], count));
				break;
			default: {
				const auto alpha = mean(s[3], count);
				// The colour sums already carry a factor of alpha up to 255, so dividing by it too
				// gives premultiplied colour. A pixel of 200 at alpha 255 beside a clear one sums
				// to 51000, and (51000 + 255) / 510 = 100, with alpha 128.
				const auto by = count * 255;
				const auto colour = [&](std::uint64_t value) {
					// Premultiplied pixels must not have a colour above their alpha.
					return std::min(mean(value, by), alpha);
				};
				rgb[x] = (_channels == 2)
					? qRgba(colour(s[0]), colour(s[0]), colour(s[0]), alpha)
					: qRgba(colour(s[0]), colour(s[1]), colour(s[2]), alpha);
			} break;
			}
			s[0] = s[1] = s[2] = s[3] = 0;
		}
		_binRows = 0;
	}

	QSize _source;
	QSize _target;
	int _channels = 1;
	QImage _image;
	bool _whole = false;
	// Four running sums for each target column, only of the rows gathered since the last flush();
	// empty when the picture is copied whole.
	std::vector<std::uint64_t> _sums;
	std::vector<std::uint32_t> _columns;
	// The source rows taken so far, which is also the index of the next one.
	int _row = 0;
	// The target row that the sums belong to, and below it the number of source rows in them.
	int _bin = 0;
	int _binRows = 0;

};

// A read position in bytes owned by the caller, which must outlive the read. `at` never passes
// `size`, so the subtraction in PngRead cannot wrap.
struct PngSource {
	const uchar *data = nullptr;
	size_t size = 0;
	size_t at = 0;
};

void PngRead(png_structp png, png_bytep out, size_t count) {
	const auto source = static_cast<PngSource*>(png_get_io_ptr(png));
	if (count > source->size - source->at) {
		// Does not return: it ends in PngError, so the copy below is not reached with too few
		// bytes.
		png_error(png, "cut short");
	}
	memcpy(out, source->data + source->at, count);
	source->at += count;
}

[[noreturn]] void PngError(png_structp png, png_const_charp) {
	// Jumps to the setjmp in ReadPng, whose frame must still be active. libpng requires that its
	// error handler does not return.
	png_longjmp(png, 1);
}

// Given to libpng so that its default handler does not print warnings; the read goes on.
void PngWarning(png_structp, png_const_charp) {
}

// Everything a read holds, on the heap: a failure jumps back past the
// code that changed it.
struct PngState {
	PngSource source;
	png_structp png = nullptr;
	png_infop info = nullptr;
	std::vector<uchar> rows;
	std::unique_ptr<AreaFilter> filter;
	QImage image;

	// Runs on each way out of ReadPng, the jump included, as the state belongs to that function's
	// frame.
	~PngState() {
		if (png) {
			png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
		}
	}
};

// The two colours of a one-bit picture.
[[nodiscard]] QVector<QRgb> OneBitTable(png_structp png, png_infop info, int colourType) {
	// Black and white serve a grey picture as they are, and fill in for palette entries the file
	// does not have.
	auto table = QVector<QRgb>{ qRgb(0, 0, 0), qRgb(255, 255, 255) };
	auto alpha = png_bytep();
	auto alphas = 0;
	auto grey = png_color_16p();
	png_get_tRNS(png, info, &alpha, &alphas, &grey);
	if (colourType == PNG_COLOR_TYPE_PALETTE) {
		auto palette = png_colorp();
		auto count = 0;
		png_get_PLTE(png, info, &palette, &count);
		for (auto i = 0; i != std::min(count, 2); ++i) {
			// The transparency list may be shorter than the palette; entries past its end are
			// opaque.
			const auto a = (alpha && i < alphas) ? alpha[i] : 255;
			table[i] = qRgba(palette[i].red, palette[i].green, palette[i].blue, a);
		}
	} else if (grey && png_get_valid(png, info, PNG_INFO_tRNS)) {
		// A grey picture names one transparent value, here 0 or 1. With 1, white becomes white
		// with alpha 0 and black stays opaque.
		const auto index = (grey->gray & 1);
		table[index] = qRgba(qRed(table[index]), qGreen(table[index]), qBlue(table[index]), 0);
	}
	return table;
}

// Reads the rows of a PNG into the state; false when damaged.
[[nodiscard]] bool ReadPngRows(PngState &state, QSize target, const Placement &place) {
	const auto png = state.png;
	const auto info = state.info;
	png_set_read_fn(png, &state.source, PngRead);
	// Chunks that the picture does not need are never kept nor unpacked:
	// text, profiles, palettes of suggestions and unknown ones.
	png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
	// Six names of four letters, each with its closing zero, as libpng expects the list; the count
	// passed below must follow it.
	static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0";
	png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 6);
	// Bounds on the number of extra chunks kept and on the memory one of them may take. Set before
	// png_read_info, which already reads the chunks ahead of the pixels.
	png_set_chunk_cache_max(png, 1000);
	png_set_chunk_malloc_max(png, 1024 * 1024);
	png_read_info(png, info);
	auto width = png_uint_32();
	auto height = png_uint_32();
	auto depth = 0;
	auto colourType = 0;
	auto interlace = 0;
	png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
	if (width > png_uint_32(std::numeric_limits<int>::max())
		|| height > png_uint_32(std::numeric_limits<int>::max())) {
		return false;
	}
	const auto own = QSize(int(width), int(height));
	// 1 for a plain picture, 7 for an interlaced one. Has to be asked before png_read_update_info,
	// since it also makes libpng spread each pass over full-width rows.
	const auto passes = png_set_interlace_handling(png);
	const auto bits = (depth == 1)
		&& (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_PALETTE);
	if (bits && target == own) {
		// One bit a pixel as it is stored.
		state.image = QImage(own, QImage::Format_Mono);
		if (state.image.isNull()) {
			return false;
		}
		// Nothing here may hold what a jump out of the reader would skip.
		state.image.setColorTable(OneBitTable(png, info, colourType));
		png_read_update_info(png, info);
		for (auto pass = 0; pass != passes; ++pass) {
			for (auto y = 0; y != own.height(); ++y) {
				// Later passes go over the same rows and fill in their own pixels, leaving those
				// of earlier passes in place.
				png_read_row(png, state.image.scanLine(y), nullptr);
			}
		}
		return true;
	}
	// Palettes become RGB, small grey depths 8 bits and transparency an alpha channel; with 16-bit
	// samples cut to 8 below, each sample is one byte, as the filter needs. The channels and row
	// length are right only after png_read_update_info applies this.
	png_set_expand(png);
	png_set_strip_16(png);
	png_read_update_info(png, info);
	const auto channels = int(png_get_channels(png, info));
	const auto rowBytes = size_t(png_get_rowbytes(png, info));
	if (channels < 1 || channels > 4 || rowBytes < size_t(own.width()) * channels) {
		return false;
	}
	state.filter = std::make_unique<AreaFilter>(own, target, channels, place);
	if (!state.filter->valid()) {
		return false;
	}
	if (passes == 1) {
		state.rows.resize(rowBytes);
		for (auto y = 0; y != own.height(); ++y) {
			png_read_row(png, state.rows.data(), nullptr);
			state.filter->add(state.rows.data());
		}
	} else {
		// The passes of an interlaced picture are put together whole.
		state.rows.resize(rowBytes * size_t(own.height()));
		for (auto pass = 0; pass != passes; ++pass) {
			for (auto y = 0; y != own.height(); ++y) {
				png_read_row(png, state.rows.data() + rowBytes * size_t(y), nullptr);
			}
		}
		for (auto y = 0; y != own.height(); ++y) {
			state.filter->add(state.rows.data() + rowBytes * size_t(y));
		}
	}
	state.image = state.filter->take();
	return !state.image.isNull();
}

// Reads a number of a portable map's text: digits after white space and
// comments; -1 for none.
[[nodiscard]] std::int64_t PortableNumber(const QByteArray &bytes, std::int64_t &at) {
	// Leaves `at` on the character after the last digit, so calls can follow one another through a
	// header or the samples.
	const auto size = std::int64_t(bytes.size());
	const auto data = bytes.constData();
	while (at < size) {
		const auto ch = data[at];
		if (ch == '#') {
			while (at < size && data[at] != '\n' && data[at] != '\r') {
				++at;
			}
		} else if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f') {
			++at;
		} else {
			break;
		}
	}
	auto result = std::int64_t(-1);
	while (at < size && data[at] >= '0' && data[at] <= '9') {
		result = std::max(result, std::int64_t(0)) * 10 + (data[at] - '0');
		++at;
		// Checked after every digit, so the 64-bit result cannot overflow however many digits
		// follow, and callers may cast it to int.
		if (result > std::numeric_limits<int>::max()) {
			return -1;
		}
	}
	return result;
}

// The next pixel of a plain one-bit map: one digit, white space between
// them or not.
[[nodiscard]] int PortableBit(const QByteArray &bytes, std::int64_t &at) {
	// Takes one character for a pixel, so "101" is three pixels, where PortableNumber would read a
	// single number. Any other character, or the end of the bytes, gives -1.
	const auto size = std::int64_t(bytes.size());
	const auto data = bytes.constData();
	while (at < size) {
		const auto ch = data[at++];
		if (ch == '0' || ch == '1') {
			return ch - '0';
		} else if (ch == '#') {
			while (at < size && data[at] != '\n' && data[at] != '\r') {
				++at;
			}
		} else if (!(ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f')) {
			return -1;
		}
	}
	return -1;
}

// Reads up to four bytes, lowest first: 36 04 00 00 in hex is 0x436, or 1078. The caller makes
// sure that they lie inside the bytes.
[[nodiscard]] std::uint32_t Little(const QByteArray &bytes, std::int64_t at, int count) {
	auto result = std::uint32_t();
	for (auto i = count; i != 0; --i) {
		result = (result << 8) | uchar(bytes[int(at + i - 1)]);
	}
	return result;
}

// A value of a bit field brought to 8 bits.
[[nodiscard]] uchar Field(std::uint32_t value, std::uint32_t mask) {
	// Without a set bit the search for the lowest one below would not end.
	if (!mask) {
		return 0;
	}
	auto shift = 0;
	while (!((mask >> shift) & 1)) {
		++shift;
	}
	const auto bits = std::uint32_t(mask >> shift);
	const auto part = (value & mask) >> shift;
	// Scales to 0..255 with rounding: under mask 0x7C00 a part of 16 out of 31 gives (16 * 255 +
	// 15) / 31 = 132. The product is 64-bit because a mask may be up to 32 bits wide.
	return uchar((std::uint64_t(part) * 255 + bits / 2) / bits);
}

} // namespace

BitmapLayout ReadBitmapLayout(const QByteArray &bytes) {
	const auto size = std::int64_t(bytes.size());
	// 14 bytes of file header and 12 of the shortest picture header, the least that is read below.
	if (size < 26 || !bytes.startsWith("BM")) {
		return {};
	}
	auto result = BitmapLayout();
	const auto header = std::int64_t(Little(bytes, 14, 4));
	auto width = std::int64_t();
	auto height = std::int64_t();
	auto compression = std::uint32_t();
	if (header == 12) {
		width = Little(bytes, 18, 2);
		height = Little(bytes, 20, 2);
		result.depth = int(Little(bytes, 24, 2));
		result.paletteEntry = 3;
	} else if (header >= 40 && size >= 14 + header) {
		width = std::int32_t(Little(bytes, 18, 4));
		height = std::int32_t(Little(bytes, 22, 4));
		result.depth = int(Little(bytes, 28, 2));
		compression = Little(bytes, 30, 4);
		result.colours = int(std::min<std::uint32_t>(Little(bytes, 46, 4), 256));
	} else {
		return {};
	}
	result.topDown = (height < 0);
	// Negated in 64 bits, where the lowest 32-bit value has a positive counterpart; the limit
	// below then refuses it.
	height = (height < 0) ? -height : height;
	if (width < 1
		|| height < 1
		|| width > std::numeric_limits<int>::max()
		|| height > std::numeric_limits<int>::max()) {
		return {};
	}
	result.size = QSize(int(width), int(height));
	const auto fields = (compression == 3);
	if (compression == 0) {
		if (result.depth != 1
			&& result.depth != 4
			&& result.depth != 8
			&& result.depth != 16
			&& result.depth != 24
			&& result.depth != 32) {
			return {};
		} else if (result.depth == 16) {
			// Five bits for each of red, green and blue; the top bit is not used.
			result.masks[0] = 0x7C00;
			result.masks[1] = 0x03E0;
			result.masks[2] = 0x001F;
		} else if (result.depth == 32) {
			result.masks[0] = 0xFF0000;
			result.masks[1] = 0x00FF00;
			result.masks[2] = 0x0000FF;
		}
	} else if (fields && (result.depth == 16 || result.depth == 32) && size >= 66) {
		// The masks lie right after the first 40 bytes of the picture header. Alpha is taken only
		// when a longer header has a mask for it, so the fourth byte of plain 32-bit pixels is
		// ignored.
		result.masks[0] = Little(bytes, 54, 4);
		result.masks[1] = Little(bytes, 58, 4);
		result.masks[2] = Little(bytes, 62, 4);
		if (header >= 56 && size >= 70) {
			result.masks[3] = Little(bytes, 66, 4);
		}
		result.alpha = (result.masks[3] != 0);
	} else {
		return {};
	}
	if (result.depth > 8) {
		// A table beside true colours only suggests a few of them.
		result.colours = 0;
	} else {
		result.palette = 14 + header;
		if (!result.colours) {
			result.colours = 1 << result.depth;
		}
		// The whole table must be inside the bytes, as ReadBitmap reads the entries without
		// checking.
		if (result.palette + std::int64_t(result.colours) * result.paletteEntry > size) {
			return {};
		}
	}
	result.data = Little(bytes, 10, 4);
	// Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, which take 8 groups of 32
	// bits, or 32 bytes.
	result.stride = ((width * result.depth + 31) / 32) * 4;
	// Division instead of height * stride, a product that could overflow 64 bits with the largest
	// sizes. After this ReadBitmap may read each row without a check of its own.
	if (result.data < 14 + header
		|| result.data > size
		|| (size - result.data) / result.stride < height) {
		return {};
	}
	return result;
}

QImage ReadBitmap(const QByteArray &bytes, QSize target, const Placement &place) {
	const auto layout = ReadBitmapLayout(bytes);
	if (!layout.size.isValid()) {
		return QImage();
	}
	const auto width = layout.size.width();
	const auto height = layout.size.height();
	const auto channels = layout.alpha ? 4 : 3;
	auto filter = AreaFilter(layout.size, target, channels, place);
	if (!filter.valid()) {
		return QImage();
	}
	// Always 256 entries, black where the file gives none, so that any index of up to 8 bits stays
	// inside the table.
	auto palette = std::vector<uchar>(256 * 3, 0);
	for (auto i = 0; i < layout.colours; ++i) {
		const auto at = layout.palette + std::int64_t(i) * layout.paletteEntry;
		palette[size_t(i) * 3] = uchar(bytes[int(at + 2)]);
		palette[size_t(i) * 3 + 1] = uchar(bytes[int(at + 1)]);
		palette[size_t(i) * 3 + 2] = uchar(bytes[int(at)]);
	}
	const auto data = reinterpret_cast<const uchar*>(bytes.constData());
	auto row = std::vector<uchar>(size_t(width) * channels);
	const auto bytesPerPixel = layout.depth / 8;
	for (auto y = 0; y != height; ++y) {
		// Rows are stored from the bottom up unless the height was negative, while the filter
		// takes them from the top.
		const auto stored = layout.topDown ? y : (height - 1 - y);
		const auto from = data + layout.data + std::int64_t(stored) * layout.stride;
		auto to = row.data();
		for (auto x = 0; x != width; ++x, to += channels) {
			if (layout.depth <= 8) {
				const auto perByte = 8 / layout.depth;
				// The leftmost pixel is in the highest bits: at 4 bits a pixel, x = 0 is shifted
				// by 4 and x = 1 by 0.
				const auto shift = 8 - layout.depth * (1 + x % perByte);
				const auto index = (from[x / perByte] >> shift) & ((1 << layout.depth) - 1);
				const auto colour = &palette[size_t(index) * 3];
				to[0] = colour[0];
				to[1] = colour[1];
				to[2] = colour[2];
				continue;
			}
			const auto p = from + std::int64_t(x) * bytesPerPixel;
			if (layout.depth == 24) {
				to[0] = p[2];
				to[1] = p[1];
				to[2] = p[0];
				continue;
			}
			const auto value = (layout.depth == 16)
				? std::uint32_t(p[0] | (p[1] << 8))
				: (std::uint32_t(p[0])
					| (std::uint32_t(p[1]) << 8)
					| (std::uint32_t(p[2]) << 16)
					| (std::uint32_t(p[3]) << 24));
			to[0] = Field(value, layout.masks[0]);
			to[1] = Field(value, layout.masks[1]);
			to[2] = Field(value, layout.masks[2]);
			if (channels == 4) {
				to[3] = Field(value, layout.masks[3]);
			}
		}
		filter.add(row.data());
	}
	return filter.take();
}

// The bytes of one binary row. The text kinds, 1 to 3, have no fixed length and give 0, so it must
// not be a divisor for them.
std::int64_t PortableMap::rowBytes() const {
	const auto width = std::int64_t(size.width());
	const auto sample = (maximum > 255) ? 2 : 1;
	switch (kind) {
	case 4: return (width + 7) / 8;
	case 5: return width * sample;
	case 6: return width * 3 * sample;
	}
	return 0;
}

PortableMap ReadPortableMap(const QByteArray &bytes) {
	if (bytes.size() < 3 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6') {
		return {};
	}
	auto result = PortableMap{ .kind = bytes[1] - '0' };
	auto at = std::int64_t(2);
	const auto width = PortableNumber(bytes, at);
	const auto height = PortableNumber(bytes, at);
	if (width < 1 || height < 1) {
		return {};
	}
	if (!result.bits()) {
		const auto maximum = PortableNumber(bytes, at);
		if (maximum < 1 || maximum > 65535) {
			return {};
		}
		result.maximum = int(maximum);
	}
	result.size = QSize(int(width), int(height));
	const auto size = std::int64_t(bytes.size());
	if (result.plain()) {
		// Every sample takes one character at least, and one between;
		// counted by division, as width and height may each be 2^31 - 1.
		const auto perSample = result.bits() ? 1 : 2;
		// A separator is counted after each sample, and perSample - 1 below makes up for the last
		// one, which needs none. A grey 2 x 2 map needs at least 7 characters: (7 + 1) / 4 = 2
		// rows. This is only a lower bound, so ReadPortable still checks every sample it reads.
		const auto perRow = width * (result.colour() ? 3 : 1) * perSample;
		if (at >= size || (size - at + perSample - 1) / perRow < height) {
			return {};
		}
		result.data = at;
		return result;
	}
	// One white space character, then the rows.
	if (at >= size || !QChar::isSpace(uchar(bytes[int(at)]))) {
		return {};
	}
	// Just one character is skipped: a further byte that looks like white space is already a
	// pixel.
	result.data = at + 1;
	if ((size - result.data) / result.rowBytes() < height) {
		return {};
	}
	return result;
}

QImage ReadPng(const QByteArray &bytes, QSize target, const Placement &place) {
	auto state = std::make_unique<PngState>();
	state->source = {
		.data = reinterpret_cast<const uchar*>(bytes.constData()),
		.size = size_t(bytes.size()),
	};
	state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
	if (!state->png) {
		return QImage();
	}
	state->info = png_create_info_struct(state->png);
	if (!state->info) {
		return QImage();
	}
	// Errors in ReadPngRows come back here as a second, nonzero return. The state pointer is set
	// before and not changed after, so it still holds its value then.
	if (setjmp(png_jmpbuf(state->png))) {
		return QImage();
	}
	if (!ReadPngRows(*state, target, place)) {
		return QImage();
	}
	return std::move(state->image);
}

// Zeroes what lies in each row after its last pixel, which readers may leave unwritten. With 10
// one-bit pixels, two bytes are used and two bits of the second: it is masked with 0xC0, or with
// 0x03 when the lowest bit comes first, and the rest of the row is cleared.
void ClearRowEnds(QImage &image) {
	if (image.isNull()) {
		return;
	}
	const auto bits = std::int64_t(image.width()) * image.depth();
	const auto used = size_t((bits + 7) / 8);
	const auto stride = size_t(image.bytesPerLine());
	const auto left = int(bits % 8);
	if (used == stride && !left) {
		return;
	}
	const auto lsb = (image.format() == QImage::Format_MonoLSB);
	const auto mask = !left
		? uchar(0xFF)
		: lsb
		? uchar((1 << left) - 1)
		: uchar(0xFF << (8 - left));
	for (auto y = 0; y != image.height(); ++y) {
		const auto line = image.scanLine(y);
		line[used - 1] &= mask;
		memset(line + used, 0, stride - used);
	}
}

QImage Shrink(const QImage &image, QSize target, const Placement &place) {
	if (image.isNull()) {
		return QImage();
	}
	const auto grey = (image.format() == QImage::Format_Grayscale8);
	const auto opaque = !image.hasAlphaChannel();
	const auto channels = grey ? 1 : opaque ? 3 : 4;
	// Straight alpha, not premultiplied, because the filter multiplies colour by alpha itself;
	// premultiplied rows would be darkened twice.
	const auto rows = grey
		? QImage::Format_Grayscale8
		: opaque
		? QImage::Format_RGB888
		: QImage::Format_RGBA8888;
	auto filter = AreaFilter(image.size(), target, channels, place);
	if (!filter.valid()) {
		return QImage();
	}
	for (auto y = 0; y != image.height(); ++y) {
		if (grey) {
			filter.add(image.constScanLine(y));
			continue;
		}
		// Converted row by row, so that a second full-size copy of the picture is never held.
		const auto row = image.copy(0, y, image.width(), 1).convertToFormat(rows);
		if (row.isNull()) {
			return QImage();
		}
		filter.add(row.constBits());
	}
	return filter.take();
}

QImage ReadPortable(const QByteArray &bytes, QSize target, const Placement &place) {
	const auto map = ReadPortableMap(bytes);
	if (!map.size.isValid()
		|| target.width() < 1
		|| target.height() < 1
		|| target.width() > map.size.width()
		|| target.height() > map.size.height()) {
		return QImage();
	}
	const auto width = map.size.width();
	const auto height = map.size.height();
	const auto data = reinterpret_cast<const uchar*>(bytes.constData());
	auto at = map.data;
	if (map.bits() && target == map.size) {
		// One bit a pixel, 1 for black.
		auto result = QImage(map.size, QImage::Format_Mono);
		if (result.isNull()) {
			return result;
		}
		result.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
		const auto rowBytes = (width + 7) / 8;
		for (auto y = 0; y != height; ++y) {
			const auto line = result.scanLine(y);
			if (map.kind == 4) {
				// The file packs bits as Format_Mono does, the leftmost pixel in the highest bit,
				// so rows are copied as they are.
				memcpy(line, data + at, size_t(rowBytes));
				at += rowBytes;
				continue;
			}
			// A new QImage has unset memory, and the loop below only sets bits. Pixel 10 sets 0x80
			// >> 2 = 0x20 in byte 1.
			memset(line, 0, size_t(rowBytes));
			for (auto x = 0; x != width; ++x) {
				const auto bit = PortableBit(bytes, at);
				if (bit < 0) {
					return QImage();
				} else if (bit) {
					line[x >> 3] |= uchar(0x80 >> (x & 7));
				}
			}
		}
		return result;
	}
	const auto channels = map.colour() ? 3 : 1;
	auto filter = AreaFilter(map.size, target, channels, place);
	if (!filter.valid()) {
		return QImage();
	}
	auto row = std::vector<uchar>(size_t(width) * channels);
	const auto samples = width * channels;
	const auto maximum = std::uint32_t(map.maximum);
	const auto scaled = [&](std::uint32_t value) {
		// Values above the maximum are held to it, so the result fits a byte. With a maximum of
		// 15, a sample of 7 becomes (7 * 255 + 7) / 15 = 119.
		return uchar((std::min(value, maximum) * 255 + maximum / 2) / maximum);
	};
	for (auto y = 0; y != height; ++y) {
		switch (map.kind) {
		case 1:
			for (auto x = 0; x != width; ++x) {
				const auto bit = PortableBit(bytes, at);
				if (bit < 0) {
					return QImage();
				}
				// Grey samples for the filter, where a set bit is black, matching the colour table
				// of the one-bit path.
				row[size_t(x)] = bit ? 0 : 255;
			}
			break;
		case 2:
		case 3:
			for (auto i = 0; i != samples; ++i) {
				const auto value = PortableNumber(bytes, at);
				if (value < 0) {
					return QImage();
				}
				row[size_t(i)] = scaled(std::uint32_t(std::min<std::int64_t>(value, maximum)));
			}
			break;
		case 4:
			for (auto x = 0; x != width; ++x) {
				const auto bit = (data[at + (x >> 3)] >> (7 - (x & 7))) & 1;
				row[size_t(x)] = bit ? 0 : 255;
			}
			at += (width + 7) / 8;
			break;
		default:
			if (maximum > 255) {
				for (auto i = 0; i != samples; ++i) {
					// Two-byte samples have the high byte first. The binary kinds are read without
					// length checks, since ReadPortableMap has already counted their rows.
					row[size_t(i)] = scaled((std::uint32_t(data[at]) << 8) | data[at + 1]);
					at += 2;
				}
			} else if (maximum == 255) {
				memcpy(row.data(), data + at, size_t(samples));
				at += samples;
			} else {
				for (auto i = 0; i != samples; ++i) {
					row[size_t(i)] = scaled(data[at++]);
				}
			}
			break;
		}
		filter.add(row.data());
	}
	return filter.take();
}

} // namespace Images::details
