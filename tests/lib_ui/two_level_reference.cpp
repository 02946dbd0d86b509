/*
 * Turns a picture into opaque black and white pixels in two passes. The first takes greys from a
 * bordered copy, settles near-white, near-black and edge pixels by threshold, and spreads the
 * rounding error of the rest, changing direction on each row. The second reads that finished
 * result but writes to a copy, so whitening one speck cannot affect the neighbour count of the
 * next.
 */
#include "two_level_reference.h"

#include <algorithm>
#include <vector>

namespace test {
namespace {

using uint32 = std::uint32_t;

constexpr auto kGrayWhite = 250;
constexpr auto kGrayBlack = 5;
constexpr auto kEdgeContrast = 96;
constexpr auto kSpeckGray = 180;
constexpr auto kOpaqueWhite = uint32(0xFFFFFFFFU);
constexpr auto kOpaqueBlack = uint32(0xFF000000U);

} // namespace

// The weights 11, 16 and 5 add up to 32, hence the shift by 5. Adding 127 rounds the blend over
// white: black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127.
int ReferenceGrayOverWhite(uint32 argb) {
	const auto a = int(argb >> 24);
	if (!a) {
		return 255;
	}
	const auto r = int((argb >> 16) & 0xFF);
	const auto g = int((argb >> 8) & 0xFF);
	const auto b = int(argb & 0xFF);
	const auto gray = (r * 11 + g * 16 + b * 5) >> 5;
	return (gray * a + 255 * (255 - a) + 127) / 255;
}

QImage ReferenceConvertToGrayscale(const QImage &image) {
	if (image.isNull()) {
		return QImage();
	}
	const auto source = image.convertToFormat(QImage::Format_ARGB32);
	const auto width = source.width();
	const auto height = source.height();
	auto result = QImage(source.size(), QImage::Format_ARGB32);
	result.fill(kOpaqueWhite);
	result.setDevicePixelRatio(image.devicePixelRatio());

	// Greys with a clamped border of one pixel.
	const auto stride = width + 2;
	// The border repeats the nearest picture pixel, so the 3 x 3 window below needs no range
	// checks and the picture's rim adds no contrast.
	auto grays = std::vector<uchar>(size_t(stride) * (height + 2));
	for (auto y = -1; y <= height; ++y) {
		const auto pixels = reinterpret_cast<const uint32*>(
			source.constScanLine(std::clamp(y, 0, height - 1)));
		auto line = grays.data() + size_t(y + 1) * stride;
		for (auto x = -1; x <= width; ++x) {
			line[x + 1] = uchar(ReferenceGrayOverWhite(
				pixels[std::clamp(x, 0, width - 1)]));
		}
	}
	const auto gray = [&](int x, int y) {
		return int(grays[size_t(y + 1) * stride + x + 1]);
	};

	// Errors are kept sixteen times their size, a guard cell at each end.
	std::vector<int> errors[2] = {
		std::vector<int>(width + 2),
		std::vector<int>(width + 2),
	};
	for (auto y = 0; y != height; ++y) {
		auto &current = errors[y % 2];
		auto &next = errors[1 - (y % 2)];
		// This row was the current one a step ago and still holds spent errors.
		std::fill(next.begin(), next.end(), 0);
		const auto forward = (y % 2) == 0;
		const auto step = forward ? 1 : -1;
		const auto out = reinterpret_cast<uint32*>(result.scanLine(y));
		for (auto i = 0; i != width; ++i) {
			const auto x = forward ? i : (width - 1 - i);
			const auto g = gray(x, y);
			// Pixels settled by these thresholds or by the edge test drop the error that reached
			// them and pass none on.
			if (g >= kGrayWhite) {
				out[x] = kOpaqueWhite;
				continue;
			} else if (g <= kGrayBlack) {
				out[x] = kOpaqueBlack;
				continue;
			}
			auto highest = g, lowest = g;
			for (auto dy = -1; dy <= 1; ++dy) {
				for (auto dx = -1; dx <= 1; ++dx) {
					const auto v = gray(x + dx, y + dy);
					highest = std::max(highest, v);
					lowest = std::min(lowest, v);
				}
			}
			if (highest - lowest >= kEdgeContrast) {
				out[x] = (g <= 127) ? kOpaqueBlack : kOpaqueWhite;
				continue;
			}
			const auto e = current[x + 1];
			// Divides by 16 with halves rounded away from zero, alike for both signs: 24 gives 2
			// and -24 gives -2.
			const auto correction = (e >= 0) ? ((e + 8) >> 4) : -((8 - e) / 16);
			const auto v = std::clamp(g + correction, 0, 255);
			const auto white = (v > 127);
			out[x] = white ? kOpaqueWhite : kOpaqueBlack;
			const auto err = v - (white ? 255 : 0);
			// The shares 7, 3, 5 and 1 make 16, the scale of the stored errors. A grey of 128 with
			// no error turns white and leaves -127; the next pixel gets -889, a correction of -56.
			current[x + 1 + step] += 7 * err;
			next[x + 1 - step] += 3 * err;
			next[x + 1] += 5 * err;
			next[x + 1 + step] += err;
		}
	}
	if (width <= 2 || height <= 2) {
		return result;
	}
	auto output = result.copy();
	const auto black = [&](int x, int y) {
		const auto pixel = reinterpret_cast<const uint32*>(
			result.constScanLine(y))[x];
		return !(pixel & 0x00800000U);
	};
	for (auto y = 1; y != height - 1; ++y) {
		const auto out = reinterpret_cast<uint32*>(output.scanLine(y));
		for (auto x = 1; x != width - 1; ++x) {
			// A black dot whose source grey is below the limit is real ink and stays.
			if (!black(x, y) || gray(x, y) < kSpeckGray) {
				continue;
			}
			auto neighbours = 0;
			for (auto dy = -1; dy <= 1; ++dy) {
				for (auto dx = -1; dx <= 1; ++dx) {
					if ((dx || dy) && black(x + dx, y + dy)) {
						++neighbours;
					}
				}
			}
			// Two touching dots in a light area have one neighbour each, so both are whitened.
			if (neighbours <= 1) {
				out[x] = kOpaqueWhite;
			}
		}
	}
	return output;
}

} // namespace test
