/*
 * Draws two synthetic test pictures, a printed label and a noisy colour image, from fixed seeds,
 * so equal arguments give equal pixels. The label starts as a white page, and its text, bars and
 * matrix cells reach it through one pixel writer that can only darken. One generator is passed by
 * reference through those steps, so adding, removing or reordering a draw changes what follows it.
 * The colour image bypasses that writer and stores whole pixels through scan line pointers.
 */
#include "label_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace test {
namespace {

using uint32 = std::uint32_t;

// A small fixed generator, so that every run sees the same page.
class Random final {
public:
	// A zero state would stay zero through the shifts and xors, so a zero seed is replaced with 1.
	explicit Random(uint32 seed) : _state(seed ? seed : 1) {
	}
	[[nodiscard]] uint32 next() {
		_state ^= _state << 13;
		_state ^= _state >> 17;
		_state ^= _state << 5;
		return _state;
	}
	// The limit must be above zero, as it is a divisor; results run from 0 to limit - 1.
	[[nodiscard]] int below(int limit) {
		return int(next() % uint32(limit));
	}

private:
	uint32 _state = 1;

};

struct Segment {
	double x1 = 0., y1 = 0., x2 = 0., y2 = 0.;
};

// Projects the point on the segment's line and clamps the position t to 0..1, so past an end the
// distance is to that end. A zero-length segment takes t = 0, which avoids dividing by zero. For
// (5, 3) and a segment from (0, 0) to (4, 0), t is 20 / 16 clamped to 1.
[[nodiscard]] double Distance(double x, double y, const Segment &s) {
	const auto dx = s.x2 - s.x1;
	const auto dy = s.y2 - s.y1;
	const auto length = dx * dx + dy * dy;
	const auto t = (length > 0.)
		? std::clamp(((x - s.x1) * dx + (y - s.y1) * dy) / length, 0., 1.)
		: 0.;
	const auto px = s.x1 + t * dx - x;
	const auto py = s.y1 + t * dy - y;
	return std::sqrt(px * px + py * py);
}

// Darkens a pixel towards a grey, never lightens it.
void Ink(QImage &image, int x, int y, int gray) {
	auto &pixel = reinterpret_cast<uint32*>(image.scanLine(y))[x];
	if (gray < int(pixel & 0xFF)) {
		pixel = 0xFF000000U | (uint32(gray) * 0x010101U);
	}
}

void FillBlack(QImage &image, int left, int top, int width, int height) {
	for (auto y = std::max(top, 0); y < std::min(top + height, image.height()); ++y) {
		for (auto x = std::max(left, 0); x < std::min(left + width, image.width()); ++x) {
			Ink(image, x, y, 0);
		}
	}
}

// Glyph-like strokes of a cell, antialiased with 4 x 4 samples per dot.
void Text(QImage &image, Random &random, int left, int top, int cellWidth, int cellHeight, int count) {
	const auto half = std::max(0.6, cellHeight * 0.07);
	for (auto i = 0; i != count; ++i) {
		const auto x0 = left + i * (cellWidth + cellWidth / 5) + 0.3;
		const auto y0 = top + 0.2;
		const auto gx = [&](int v) { return x0 + v * (cellWidth - 1) / 8.; };
		const auto gy = [&](int v) { return y0 + v * (cellHeight - 1) / 12.; };
		auto strokes = std::vector<Segment>();
		const auto strokeCount = 2 + random.below(3);
		for (auto k = 0; k != strokeCount; ++k) {
			switch (random.below(5)) {
			case 0: {
				const auto x = gx(1 + 3 * random.below(3));
				strokes.push_back({ x, gy(0), x, gy(12) });
			} break;
			case 1: {
				const auto y = gy(1 + 5 * random.below(3));
				strokes.push_back({ gx(0), y, gx(8), y });
			} break;
			case 2: strokes.push_back({ gx(0), gy(12), gx(8), gy(0) }); break;
			case 3: strokes.push_back({ gx(0), gy(0), gx(8), gy(12) }); break;
			case 4: {
				// A bowl of short chords.
				for (auto a = 0; a != 12; ++a) {
					const auto angle1 = a * 3.14159265358979 / 6.;
					const auto angle2 = (a + 1) * 3.14159265358979 / 6.;
					strokes.push_back({
						gx(4) + std::cos(angle1) * (cellWidth - 1) * 0.45,
						gy(8) + std::sin(angle1) * (cellHeight - 1) * 0.3,
						gx(4) + std::cos(angle2) * (cellWidth - 1) * 0.45,
						gy(8) + std::sin(angle2) * (cellHeight - 1) * 0.3,
					});
				}
			} break;
			}
		}
		// The painted box goes two pixels past the cell for the stroke width; anything further out
		// is cut off.
		const auto right = int(x0) + cellWidth + 2;
		const auto bottom = top + cellHeight + 2;
		for (auto y = std::max(top - 2, 0); y < std::min(bottom, image.height()); ++y) {
			for (auto x = std::max(int(x0) - 2, 0); x < std::min(right, image.width()); ++x) {
				auto covered = 0;
				for (auto sy = 0; sy != 4; ++sy) {
					for (auto sx = 0; sx != 4; ++sx) {
						const auto px = x + (sx + 0.5) / 4.;
						const auto py = y + (sy + 0.5) / 4.;
						for (const auto &stroke : strokes) {
							if (Distance(px, py, stroke) <= half) {
								++covered;
								break;
							}
						}
					}
				}
				if (covered) {
					// Rounds 16ths of coverage to a grey: 16 samples give 0, 8 give 127 and 1
					// gives 239.
					Ink(image, x, y, 255 - (covered * 255 + 8) / 16);
				}
			}
		}
	}
}

// Alternates bars and gaps of 1 to 4 modules, starting with a bar, and cuts the last bar at right.
// The module must be positive, or x would never advance.
void BarCode(QImage &image, Random &random, int left, int top, int module, int height, int right) {
	auto x = left;
	auto bar = true;
	while (x < right) {
		const auto width = module * (1 + random.below(4));
		if (bar) {
			FillBlack(image, x, top, std::min(width, right - x), height);
		}
		x += width;
		bar = !bar;
	}
}

void Matrix(QImage &image, Random &random, int left, int top, int module) {
	constexpr auto kSide = 25;
	const auto finder = [](int mx, int my) {
		const auto inside = [&](int ox, int oy) {
			const auto dx = mx - ox;
			const auto dy = my - oy;
			if (dx < 0 || dy < 0 || dx > 6 || dy > 6) {
				return -1;
			}
			// The ring index is 0 at the border and 3 in the centre; ring 1 is the white band
			// between the black frame and the black 3 x 3 core.
			const auto ring = std::min({ dx, dy, 6 - dx, 6 - dy });
			return (ring == 1) ? 0 : 1;
		};
		for (const auto &[ox, oy] : { std::pair{ 0, 0 }, { kSide - 7, 0 }, { 0, kSide - 7 } }) {
			const auto value = inside(ox, oy);
			if (value >= 0) {
				return value;
			}
		}
		return -1;
	};
	for (auto my = 0; my != kSide; ++my) {
		for (auto mx = 0; mx != kSide; ++mx) {
			const auto fixed = finder(mx, my);
			// The generator is asked only outside the three corner squares, so their cells use up
			// no random values.
			const auto black = (fixed >= 0) ? (fixed == 1) : (random.below(2) == 0);
			if (black) {
				FillBlack(image, left + mx * module, top + my * module, module, module);
			}
		}
	}
}

} // namespace

QImage LabelPage(int dpi) {
	// Integer arithmetic rounds the size down: 203 dpi gives 399 x 239 pixels.
	const auto width = 50 * dpi * 10 / 254;
	const auto height = 30 * dpi * 10 / 254;
	const auto mm = [&](double value) { return int(value * dpi / 25.4); };
	auto result = QImage(width, height, QImage::Format_ARGB32);
	// The fill must come first, since the drawing below darkens pixels and cannot lighten them.
	result.fill(0xFFFFFFFFU);
	auto random = Random(20240611U);

	Text(result, random, mm(2.), mm(1.5), mm(2.6), mm(4.), 14);
	Text(result, random, mm(2.), mm(6.5), mm(1.6), mm(2.5), 22);

	const auto module = std::max(1, dpi / 101);
	BarCode(result, random, mm(2.), mm(11.), module, mm(11.), mm(29.));
	Text(result, random, mm(5.), mm(23.), mm(1.4), mm(2.2), 12);

	Matrix(result, random, mm(33.), mm(11.), std::max(2, dpi / 50));
	return result;
}

// Both sizes must be above zero, since they serve as divisors and generator limits.
QImage PhotoPage(int width, int height) {
	auto result = QImage(width, height, QImage::Format_ARGB32);
	auto random = Random(7U);
	for (auto y = 0; y != height; ++y) {
		auto line = reinterpret_cast<uint32*>(result.scanLine(y));
		for (auto x = 0; x != width; ++x) {
			const auto noise = random.below(13) - 6;
			// v runs from 30 at the top left to at most 238, and the three channels of a pixel
			// share one noise value from -6 to 6.
			const auto v = 30 + (x * 150) / width + (y * 60) / height;
			const auto channel = [&](int value) {
				return uint32(std::clamp(value + noise, 0, 255));
			};
			line[x] = 0xFF000000U
				| (channel(v) << 16)
				| (channel(v * 3 / 4 + 40) << 8)
				| channel(255 - v);
		}
	}
	// Darker shapes with hard edges.
	for (auto k = 0; k != 6; ++k) {
		const auto cx = random.below(width);
		const auto cy = random.below(height);
		// The inner maximum keeps the limit positive when a side is under 6 pixels, where the
		// division gives 0.
		const auto r = 5 + random.below(std::max(1, std::min(width, height) / 6));
		const auto shade = uint32(20 + random.below(60));
		for (auto y = std::max(cy - r, 0); y < std::min(cy + r, height); ++y) {
			auto line = reinterpret_cast<uint32*>(result.scanLine(y));
			for (auto x = std::max(cx - r, 0); x < std::min(cx + r, width); ++x) {
				if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
					line[x] = 0xFF000000U | (shade * 0x010101U);
				}
			}
		}
	}
	return result;
}

} // namespace test
