#include "page_fit.h"

#include <QtGui/QPainter>

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Ui::Platform {
namespace {

using uint32 = std::uint32_t;

constexpr auto kWhite = uint32(0xFFFFFFFFU);
constexpr auto kBlack = uint32(0xFF000000U);

// Bits of a byte in reverse order: the first pixel is the top bit.
constexpr auto kReversed = [] {
	auto result = std::array<uchar, 256>();
	for (auto i = 0; i != 256; ++i) {
		auto reversed = 0;
		for (auto bit = 0; bit != 8; ++bit) {
			if (i & (1 << bit)) {
				reversed |= 0x80 >> bit;
			}
		}
		result[i] = uchar(reversed);
	}
	return result;
}();

[[nodiscard]] int Shift(int mouldType, int extra) {
	switch (mouldType) {
	case 1: return extra / 2;
	case 2: return extra;
	}
	return 0;
}

// Packs count pixels into (count + 7) / 8 bytes, a set bit for black,
// the first pixel in the top bit. False when a pixel is neither opaque
// black nor opaque white.
[[nodiscard]] bool PackTwoLevel(const uint32 *from, int count, uchar *to) {
	const auto white = _mm_set1_epi32(-1);
	const auto black = _mm_set1_epi32(int(kBlack));
	auto x = 0;
	for (; x + 16 <= count; x += 16) {
		const auto p = reinterpret_cast<const __m128i*>(from + x);
		__m128i dark[4];
		auto known = white;
		for (auto k = 0; k != 4; ++k) {
			const auto v = _mm_loadu_si128(p + k);
			dark[k] = _mm_cmpeq_epi32(v, black);
			known = _mm_and_si128(
				known,
				_mm_or_si128(dark[k], _mm_cmpeq_epi32(v, white)));
		}
		if (_mm_movemask_epi8(known) != 0xFFFF) {
			return false;
		}
		const auto bits = _mm_movemask_epi8(_mm_packs_epi16(
			_mm_packs_epi32(dark[0], dark[1]),
			_mm_packs_epi32(dark[2], dark[3])));
		to[x / 8] = kReversed[bits & 0xFF];
		to[x / 8 + 1] = kReversed[(bits >> 8) & 0xFF];
	}
	for (; x < count; x += 8) {
		auto byte = 0;
		for (auto i = 0; i != 8 && x + i < count; ++i) {
			const auto pixel = from[x + i];
			if (pixel == kBlack) {
				byte |= (0x80 >> i);
			} else if (pixel != kWhite) {
				return false;
			}
		}
		to[x / 8] = uchar(byte);
	}
	return true;
}

// A page of only opaque black and white straight to one bit per dot:
// the platform's dithering of such a page is a plain threshold. A null
// image when the page holds any other pixel.
[[nodiscard]] QImage FitTwoLevel(const QImage &page, int headWidth, int mouldType) {
	const auto width = page.width();
	const auto height = page.height();
	const auto from = (width > headWidth) ? Shift(mouldType, width - headWidth) : 0;
	const auto to = (width < headWidth) ? Shift(mouldType, headWidth - width) : 0;
	const auto count = std::min(width, headWidth);

	auto result = QImage(headWidth, height, QImage::Format_Mono);
	if (result.isNull()) {
		return QImage();
	}
	result.setColorTable({ kWhite, kBlack });
	if (width == headWidth) {
		// The platform's conversion keeps the page's own description.
		result.setDotsPerMeterX(page.dotsPerMeterX());
		result.setDotsPerMeterY(page.dotsPerMeterY());
		result.setDevicePixelRatio(page.devicePixelRatio());
		result.setOffset(page.offset());
		for (const auto &key : page.textKeys()) {
			result.setText(key, page.text(key));
		}
	}
	const auto lineBytes = size_t(result.bytesPerLine());
	const auto source = page.constBits();
	const auto sourceBytes = size_t(page.bytesPerLine());
	const auto bits = result.bits();
	const auto skip = to % 8;
	auto packed = std::vector<uchar>(skip ? (size_t(count) + 7) / 8 : 0);
	for (auto y = 0; y != height; ++y) {
		const auto pixels = reinterpret_cast<const uint32*>(source + y * sourceBytes) + from;
		const auto line = bits + y * lineBytes;
		std::memset(line, 0, lineBytes);
		if (!skip) {
			if (!PackTwoLevel(pixels, count, line + to / 8)) {
				return QImage();
			}
			continue;
		} else if (!PackTwoLevel(pixels, count, packed.data())) {
			return QImage();
		}
		const auto at = line + to / 8;
		const auto room = lineBytes - size_t(to / 8);
		for (auto i = size_t(0); i != packed.size(); ++i) {
			at[i] |= uchar(packed[i] >> skip);
			if (i + 1 < room) {
				at[i + 1] |= uchar(packed[i] << (8 - skip));
			}
		}
	}
	return result;
}

} // namespace

QImage FitPageToHead(
		const QImage &page,
		int headWidth,
		int mouldType,
		bool oneBit) {
	auto result = QImage();
	if (headWidth < 1) {
		return result;
	}
	// A painter would draw a page of another pixel ratio scaled.
	const auto unscaled = (page.width() == headWidth)
		|| (page.devicePixelRatio() == 1.);
	if (oneBit && unscaled && !page.isNull()) {
		switch (page.format()) {
		case QImage::Format_RGB32:
		case QImage::Format_ARGB32:
		case QImage::Format_ARGB32_Premultiplied:
			result = FitTwoLevel(page, headWidth, mouldType);
			if (!result.isNull()) {
				return result;
			}
			break;
		default: break;
		}
	}
	if (page.width() == headWidth) {
		result = page;
	} else {
		// Keep the page's format where a painter can draw on it.
		const auto format = [&] {
			switch (page.format()) {
			case QImage::Format_Invalid:
			case QImage::Format_Mono:
			case QImage::Format_MonoLSB:
			case QImage::Format_Indexed8: return QImage::Format_RGB32;
			default: return page.format();
			}
		}();
		result = QImage(headWidth, page.height(), format);
		result.fill(Qt::white);
		auto p = QPainter(&result);
		p.setRenderHint(QPainter::Antialiasing, false);
		p.setRenderHint(QPainter::TextAntialiasing, false);
		if (page.width() > headWidth) {
			p.drawImage(0, 0, page, Shift(mouldType, page.width() - headWidth), 0, headWidth, page.height());
		} else {
			p.drawImage(Shift(mouldType, headWidth - page.width()), 0, page);
		}
	}
	return oneBit ? result.convertToFormat(QImage::Format_Mono) : result;
}

} // namespace Ui::Platform
