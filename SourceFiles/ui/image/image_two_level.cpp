// The two-level conversion of print images.
//
// Only pixels of middle grey need their neighbourhood and only those in
// smooth areas carry error, so the work goes by blocks of 16 pixels: a
// block of pure white or pure black greys is written at once, the others
// get their 3 x 3 contrast in parallel, and only the smooth middle-grey
// pixels walk the serpentine error diffusion one by one. The lone specks
// can only be diffused black pixels of light grey: they are collected on
// the way and looked at once the whole result is known.
#include "ui/image/image_prepare.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <vector>

namespace Images {
namespace {

using uint32 = std::uint32_t;

constexpr auto kGrayWhite = 250;
constexpr auto kGrayBlack = 5;
constexpr auto kEdgeContrast = 96;
constexpr auto kSpeckGray = 180;
constexpr auto kOpaqueWhite = uint32(0xFFFFFFFFU);
constexpr auto kOpaqueBlack = uint32(0xFF000000U);

// Pixels per block; grey rows carry a pad pixel at each end and room
// for a whole block read past the last one.
constexpr auto kBlock = 16;
constexpr auto kRowSlack = 2 * kBlock + 2;

[[nodiscard]] inline int Gray(uint32 argb) {
	const auto a = int(argb >> 24);
	const auto gray = (int((argb >> 16) & 0xFF) * 11
		+ int((argb >> 8) & 0xFF) * 16
		+ int(argb & 0xFF) * 5) >> 5;
	if (a == 255) {
		return gray;
	} else if (!a) {
		return 255;
	}
	return (gray * a + 255 * (255 - a) + 127) / 255;
}

// Every pixel opaque: a premultiplied image then holds plain values.
[[nodiscard]] bool AllOpaque(const QImage &image) {
	const auto alpha = _mm_set1_epi32(int(kOpaqueBlack));
	const auto width = image.width();
	for (auto y = 0; y != image.height(); ++y) {
		const auto pixels = reinterpret_cast<const uint32*>(image.constScanLine(y));
		auto all = alpha;
		auto x = 0;
		for (; x + 4 <= width; x += 4) {
			all = _mm_and_si128(all, _mm_loadu_si128(
				reinterpret_cast<const __m128i*>(pixels + x)));
		}
		auto rest = kOpaqueBlack;
		for (; x != width; ++x) {
			rest &= pixels[x];
		}
		const auto opaque = _mm_cmpeq_epi32(_mm_and_si128(all, alpha), alpha);
		if (_mm_movemask_epi8(opaque) != 0xFFFF || rest != kOpaqueBlack) {
			return false;
		}
	}
	return true;
}

// Greys of 16 pixels; false when they are all opaque white.
[[nodiscard]] inline bool GrayBlock(const uint32 *from, bool opaqueSource, uchar *to) {
	const auto ones = _mm_set1_epi32(-1);
	const auto alpha = _mm_set1_epi32(int(kOpaqueBlack));
	const auto forced = opaqueSource ? alpha : _mm_setzero_si128();
	const auto p = reinterpret_cast<const __m128i*>(from);
	__m128i v[4];
	for (auto k = 0; k != 4; ++k) {
		v[k] = _mm_or_si128(_mm_loadu_si128(p + k), forced);
	}
	const auto all = _mm_and_si128(
		_mm_and_si128(v[0], v[1]),
		_mm_and_si128(v[2], v[3]));
	if (_mm_movemask_epi8(_mm_cmpeq_epi32(all, ones)) == 0xFFFF) {
		_mm_storeu_si128(reinterpret_cast<__m128i*>(to), ones);
		return false;
	}
	const auto opaque = _mm_cmpeq_epi32(_mm_and_si128(all, alpha), alpha);
	if (_mm_movemask_epi8(opaque) != 0xFFFF) {
		const auto forcedAlpha = opaqueSource ? kOpaqueBlack : uint32(0);
		for (auto i = 0; i != kBlock; ++i) {
			to[i] = uchar(Gray(from[i] | forcedAlpha));
		}
		return true;
	}
	const auto weights = _mm_setr_epi16(5, 16, 11, 0, 5, 16, 11, 0);
	const auto pairs = _mm_set1_epi16(1);
	const auto zero = _mm_setzero_si128();
	__m128i g[4];
	for (auto k = 0; k != 4; ++k) {
		const auto lo = _mm_madd_epi16(_mm_unpacklo_epi8(v[k], zero), weights);
		const auto hi = _mm_madd_epi16(_mm_unpackhi_epi8(v[k], zero), weights);
		g[k] = _mm_srli_epi32(_mm_madd_epi16(_mm_packs_epi32(lo, hi), pairs), 5);
	}
	_mm_storeu_si128(
		reinterpret_cast<__m128i*>(to),
		_mm_packus_epi16(
			_mm_packs_epi32(g[0], g[1]),
			_mm_packs_epi32(g[2], g[3])));
	return true;
}

// Greys of a row from to[1] on, with to[0] and to[width + 1] repeating
// the end pixels; false when the row is all opaque white. A source
// without alpha is read as opaque.
[[nodiscard]] bool GrayRow(const uint32 *from, int width, bool opaqueSource, uchar *to) {
	const auto out = to + 1;
	auto marked = false;
	auto x = 0;
	for (; x + kBlock <= width; x += kBlock) {
		marked |= GrayBlock(from + x, opaqueSource, out + x);
	}
	if (x < width) {
		uint32 pixels[kBlock];
		std::fill(std::begin(pixels), std::end(pixels), kOpaqueWhite);
		std::memcpy(pixels, from + x, size_t(width - x) * sizeof(uint32));
		marked |= GrayBlock(pixels, opaqueSource, out + x);
	}
	to[0] = to[1];
	to[width + 1] = to[width];
	return marked;
}

// Writes 16 pixels, black where the byte mask is set.
inline void StoreBlock(uint32 *to, __m128i black) {
	const auto ones = _mm_set1_epi32(-1);
	if (!_mm_movemask_epi8(black)) {
		for (auto k = 0; k != 4; ++k) {
			_mm_storeu_si128(reinterpret_cast<__m128i*>(to) + k, ones);
		}
		return;
	}
	const auto colour = _mm_set1_epi32(0x00FFFFFF);
	const auto lo = _mm_unpacklo_epi8(black, black);
	const auto hi = _mm_unpackhi_epi8(black, black);
	const __m128i spread[4] = {
		_mm_unpacklo_epi16(lo, lo),
		_mm_unpackhi_epi16(lo, lo),
		_mm_unpacklo_epi16(hi, hi),
		_mm_unpackhi_epi16(hi, hi),
	};
	for (auto k = 0; k != 4; ++k) {
		_mm_storeu_si128(
			reinterpret_cast<__m128i*>(to) + k,
			_mm_xor_si128(ones, _mm_and_si128(spread[k], colour)));
	}
}

// Bytes of value at most limit.
[[nodiscard]] inline __m128i AtMost(__m128i value, int limit) {
	return _mm_cmpeq_epi8(_mm_min_epu8(value, _mm_set1_epi8(char(limit))), value);
}

class Converter final {
public:
	Converter(const QImage &source, bool opaqueSource, QImage &result);

	void run();

private:
	void prepareRow(int y);
	// Writes the pixels that need no error and returns the smooth middle
	// greys of each block as bit masks.
	[[nodiscard]] bool classifyRow(int y);
	void diffuseRow(int y);
	void removeSpecks();

	const bool _opaqueSource = false;
	const int _width = 0;
	const int _height = 0;
	const int _blocks = 0;

	std::vector<uchar> _grays[3];
	bool _marked[3] = { false, false, false };
	std::vector<uint32> _smooth;
	int _firstSmooth = 0;
	int _lastSmooth = 0;

	// Errors sixteen times their size, a guard cell at each end; the
	// cells written since a row was last cleared.
	std::vector<int> _errors[2];
	int _dirtyFrom[2] = { 0, 0 };
	int _dirtyTill[2] = { -1, -1 };

	const uchar *_sourceBits = nullptr;
	size_t _sourceStride = 0;
	uchar *_resultBits = nullptr;
	size_t _resultStride = 0;

	std::vector<uint32> _specks;
	std::vector<uint32> _rowSpecks;

};

Converter::Converter(const QImage &source, bool opaqueSource, QImage &result)
: _opaqueSource(opaqueSource)
, _width(source.width())
, _height(source.height())
, _blocks((_width + kBlock - 1) / kBlock) {
	for (auto &row : _grays) {
		row.resize(size_t(_width) + kRowSlack);
	}
	_smooth.resize(size_t(_blocks));
	_rowSpecks.resize(size_t(_width) + 1);
	for (auto &row : _errors) {
		row.resize(size_t(_width) + 2);
	}
	_dirtyFrom[0] = _dirtyFrom[1] = _width + 2;
	_sourceBits = source.constBits();
	_sourceStride = size_t(source.bytesPerLine());
	_resultBits = result.bits();
	_resultStride = size_t(result.bytesPerLine());
}

void Converter::prepareRow(int y) {
	_marked[y % 3] = GrayRow(
		reinterpret_cast<const uint32*>(_sourceBits + size_t(y) * _sourceStride),
		_width,
		_opaqueSource,
		_grays[y % 3].data());
}

bool Converter::classifyRow(int y) {
	const auto out = reinterpret_cast<uint32*>(_resultBits + size_t(y) * _resultStride);
	if (!_marked[y % 3]) {
		std::memset(out, 0xFF, size_t(_width) * sizeof(uint32));
		return false;
	}
	const auto cur = _grays[y % 3].data();
	const auto up = _grays[((y > 0) ? (y - 1) : y) % 3].data();
	const auto down = _grays[((y + 1 < _height) ? (y + 1) : y) % 3].data();
	const auto six = _mm_set1_epi8(6);
	auto any = false;
	for (auto b = 0; b != _blocks; ++b) {
		const auto x = b * kBlock;
		const auto valid = (x + kBlock <= _width)
			? 0xFFFF
			: ((1 << (_width - x)) - 1);
		const auto at = [&](const uchar *row, int offset) {
			return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + offset));
		};
		const auto g = at(cur, 1);
		const auto shifted = _mm_sub_epi8(g, six);
		const auto middle = AtMost(shifted, kGrayWhite - 1 - 6);
		const auto dark = AtMost(g, kGrayBlack);
		auto black = dark;
		auto smooth = 0;
		if (_mm_movemask_epi8(middle) & valid) {
			auto highest = _mm_max_epu8(_mm_max_epu8(at(up, 0), at(cur, 0)), at(down, 0));
			auto lowest = _mm_min_epu8(_mm_min_epu8(at(up, 0), at(cur, 0)), at(down, 0));
			for (auto offset = 1; offset != 3; ++offset) {
				const auto u = at(up, offset);
				const auto c = at(cur, offset);
				const auto d = at(down, offset);
				highest = _mm_max_epu8(highest, _mm_max_epu8(_mm_max_epu8(u, c), d));
				lowest = _mm_min_epu8(lowest, _mm_min_epu8(_mm_min_epu8(u, c), d));
			}
			const auto flat = AtMost(_mm_subs_epu8(highest, lowest), kEdgeContrast - 1);
			const auto edge = _mm_andnot_si128(flat, middle);
			black = _mm_or_si128(black, _mm_and_si128(edge, AtMost(g, 127)));
			smooth = _mm_movemask_epi8(_mm_and_si128(flat, middle)) & valid;
		}
		_smooth[b] = uint32(smooth);
		if (smooth) {
			if (!any) {
				_firstSmooth = b;
				any = true;
			}
			_lastSmooth = b;
		}
		if (valid == 0xFFFF) {
			StoreBlock(out + x, black);
		} else {
			uint32 pixels[kBlock];
			StoreBlock(pixels, black);
			std::memcpy(out + x, pixels, size_t(_width - x) * sizeof(uint32));
		}
	}
	return any;
}

void Converter::diffuseRow(int y) {
	auto &current = _errors[y % 2];
	auto &next = _errors[1 - (y % 2)];
	const auto gray = _grays[y % 3].data() + 1;
	const auto out = reinterpret_cast<uint32*>(_resultBits + size_t(y) * _resultStride);
	const auto forward = (y % 2) == 0;
	const auto step = forward ? 1 : -1;
	// Specks are looked for on inner pixels: x - 1 below this, unsigned.
	const auto inner = ((_width > 2) && (y > 0) && (y < _height - 1))
		? uint32(_width - 2)
		: uint32(0);
	const auto rowStart = uint32(y) * uint32(_width);
	auto found = 0;

	// The error carried to the next pixel in walking direction is read
	// by that pixel alone, so it stays in a register: it applies only
	// when that pixel is the next one diffused.
	auto carried = 0;
	auto carriedTo = -2;
	const auto diffuse = [&](int x) {
		const auto g = int(gray[x]);
		const auto e = current[x + 1] + ((x == carriedTo) ? carried : 0);
		// Sixteenths rounded half away from zero: (e + 8) / 16 rounded
		// down for e >= 0, (e + 7) / 16 rounded down below.
		const auto correction = (e + 8 + (e >> 31)) >> 4;
		const auto v = std::clamp(g + correction, 0, 255);
		const auto white = (v > 127);
		out[x] = white ? kOpaqueWhite : kOpaqueBlack;
		const auto err = v - (white ? 255 : 0);
		carried = 7 * err;
		carriedTo = x + step;
		next[x + 1 - step] += 3 * err;
		next[x + 1] += 5 * err;
		next[x + 1 + step] += err;
		_rowSpecks[found] = rowStart + uint32(x);
		found += int(!white)
			& int(g >= kSpeckGray)
			& int(uint32(x - 1) < inner);
	};
	if (forward) {
		for (auto b = _firstSmooth; b <= _lastSmooth; ++b) {
			for (auto bits = _smooth[b]; bits; bits &= bits - 1) {
				diffuse(b * kBlock + std::countr_zero(bits));
			}
		}
	} else {
		for (auto b = _lastSmooth; b >= _firstSmooth; --b) {
			for (auto bits = _smooth[b]; bits;) {
				const auto i = 31 - std::countl_zero(bits);
				bits &= ~(uint32(1) << i);
				diffuse(b * kBlock + i);
			}
		}
	}
	_specks.insert(_specks.end(), _rowSpecks.begin(), _rowSpecks.begin() + found);

	// Cells x to x + 2 around every pixel walked.
	const auto from = _firstSmooth * kBlock;
	const auto till = std::min(_lastSmooth * kBlock + kBlock - 1, _width - 1) + 2;
	for (const auto parity : { y % 2, 1 - (y % 2) }) {
		_dirtyFrom[parity] = std::min(_dirtyFrom[parity], from);
		_dirtyTill[parity] = std::max(_dirtyTill[parity], till);
	}
}

void Converter::removeSpecks() {
	if (_width <= 2 || _height <= 2 || _specks.empty()) {
		return;
	}
	const auto bits = _resultBits;
	const auto stride = _resultStride;
	const auto black = [&](uint32 x, uint32 y) {
		const auto pixel = reinterpret_cast<const uint32*>(bits + y * stride)[x];
		return !(pixel & 0x00800000U);
	};
	// Every speck is judged on the result before any is removed.
	auto removed = size_t(0);
	for (const auto index : _specks) {
		const auto x = index % uint32(_width);
		const auto y = index / uint32(_width);
		auto neighbours = 0;
		for (auto dy = 0U; dy != 3U; ++dy) {
			for (auto dx = 0U; dx != 3U; ++dx) {
				if ((dx != 1U || dy != 1U) && black(x + dx - 1U, y + dy - 1U)) {
					++neighbours;
				}
			}
		}
		if (neighbours <= 1) {
			_specks[removed++] = index;
		}
	}
	for (auto i = size_t(0); i != removed; ++i) {
		const auto x = _specks[i] % uint32(_width);
		const auto y = _specks[i] / uint32(_width);
		reinterpret_cast<uint32*>(bits + y * stride)[x] = kOpaqueWhite;
	}
}

void Converter::run() {
	prepareRow(0);
	for (auto y = 0; y != _height; ++y) {
		if (y + 1 < _height) {
			prepareRow(y + 1);
		}
		const auto next = 1 - (y % 2);
		if (_dirtyFrom[next] <= _dirtyTill[next]) {
			std::fill(
				_errors[next].begin() + _dirtyFrom[next],
				_errors[next].begin() + _dirtyTill[next] + 1,
				0);
			_dirtyFrom[next] = _width + 2;
			_dirtyTill[next] = -1;
		}
		if (classifyRow(y)) {
			diffuseRow(y);
		}
	}
	removeSpecks();
}

} // namespace

int grayOverWhite(uint32 argb) {
	return Gray(argb);
}

QImage ConvertToGrayscale(const QImage &image) {
	return ConvertToGrayscaleInto(image, QImage());
}

QImage ConvertToGrayscaleInto(const QImage &image, QImage &&buffer) {
	if (image.isNull()) {
		return QImage();
	}
	// Plain ARGB values are read straight from the formats that hold
	// them: no alpha, plain alpha, or premultiplied but opaque.
	auto source = QImage();
	auto opaqueSource = false;
	switch (image.format()) {
	case QImage::Format_ARGB32:
		source = image;
		break;
	case QImage::Format_RGB32:
		source = image;
		opaqueSource = true;
		break;
	case QImage::Format_ARGB32_Premultiplied:
		source = AllOpaque(image)
			? image
			: image.convertToFormat(QImage::Format_ARGB32);
		break;
	default:
		source = image.convertToFormat(QImage::Format_ARGB32);
		break;
	}
	auto result = (buffer.size() == image.size()
		&& buffer.format() == QImage::Format_ARGB32
		&& buffer.isDetached())
		? std::move(buffer)
		: QImage(image.size(), QImage::Format_ARGB32);
	if (source.isNull() || result.isNull()) {
		return QImage();
	}
	result.setDevicePixelRatio(image.devicePixelRatio());
	Converter(source, opaqueSource, result).run();
	return result;
}

} // namespace Images
