/*
 * Holds Images::ConvertToGrayscale and ConvertToGrayscaleInto to the pixel-by-pixel reference,
 * demanding identical images. The inputs go from single colour values through fixed pages with
 * awkward sizes, formats and alpha to pages of random patches. Random pages come from fixed seeds,
 * so a failure comes back on the next run. The last test feeds each result in as the next output
 * buffer, and checks that unshared storage is reused and shared storage is left untouched.
 */
#include "label_pages.h"
#include "two_level_reference.h"
#include "ui/image/image_prepare.h"

#include <QtCore/QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

using uint32 = std::uint32_t;

// Equal sizes, formats, ratios and pixels; the first differing pixel
// otherwise.
[[nodiscard]] testing::AssertionResult SameImage(const QImage &a, const QImage &b) {
	// Two null images count as equal: their height is 0, so the loop below does not run.
	if (a.isNull() != b.isNull()
		|| a.size() != b.size()
		|| a.format() != b.format()
		|| a.devicePixelRatio() != b.devicePixelRatio()) {
		return testing::AssertionFailure() << "size, format or ratio differ";
	}
	for (auto y = 0; y != a.height(); ++y) {
		// Pixels are read as 32-bit words, so callers must pass images in a format of that width;
		// equal formats alone do not ensure it.
		const auto one = reinterpret_cast<const uint32*>(a.constScanLine(y));
		const auto two = reinterpret_cast<const uint32*>(b.constScanLine(y));
		for (auto x = 0; x != a.width(); ++x) {
			if (one[x] != two[x]) {
				return testing::AssertionFailure()
					<< "pixel " << x << ", " << y << " of "
					<< a.width() << " x " << a.height() << " differs";
			}
		}
	}
	return testing::AssertionSuccess();
}

[[nodiscard]] QImage Filled(int width, int height, QRgb color, QImage::Format format = QImage::Format_ARGB32) {
	auto result = QImage(width, height, format);
	result.fill(color);
	return result;
}

// Stores the word as it is, with no conversion to the image's format, so the format must have four
// bytes per pixel and x and y must be inside. scanLine() detaches, so another image sharing the
// storage keeps its pixels.
void Set(QImage &image, int x, int y, uint32 value) {
	reinterpret_cast<uint32*>(image.scanLine(y))[x] = value;
}

[[nodiscard]] QImage Gradient(int width, int height) {
	auto result = QImage(width, height, QImage::Format_ARGB32);
	for (auto y = 0; y != height; ++y) {
		for (auto x = 0; x != width; ++x) {
			// At width 1 the divisor would be 0; std::max makes it 1, and v is then 0.
			const auto v = (x * 255) / std::max(width - 1, 1);
			Set(result, x, y, qRgb(v, (v + y) % 256, 255 - v));
		}
	}
	return result;
}

// Bars of 1, 2 and 3 dots with gaps of the same widths, on white.
[[nodiscard]] QImage Bars(QRgb ink) {
	// The nine bars take 18 columns and their gaps another 18, so from 2 the position ends at 38,
	// well inside the width of 61.
	auto result = Filled(61, 9, 0xFFFFFFFFU);
	auto x = 2;
	for (auto width = 1; width != 4; ++width) {
		for (auto gap = 1; gap != 4; ++gap) {
			for (auto i = 0; i != width; ++i, ++x) {
				for (auto y = 1; y != 8; ++y) {
					Set(result, x, y, ink);
				}
			}
			x += gap;
		}
	}
	return result;
}

// Blocks of random greys, flat areas, edges, noise and translucency.
[[nodiscard]] QImage RandomPage(QRandomGenerator &random) {
	// One side in six is 1 to 3 long and one in six is 15 to 17; the rest spread over 1 to 90. The
	// tiny ones include pages with no interior pixel, where the reference skips its speck pass.
	const auto side = [&] {
		switch (random.bounded(6)) {
		case 0: return 1 + int(random.bounded(3));
		case 1: return 16 + int(random.bounded(3)) - 1;
		}
		return 1 + int(random.bounded(90));
	};
	const auto width = side();
	const auto height = side();
	auto result = QImage(width, height, QImage::Format_ARGB32);
	result.fill(0xFFFFFFFFU);
	const auto patches = 1 + random.bounded(6);
	for (auto i = 0; i != patches; ++i) {
		const auto left = int(random.bounded(width));
		const auto top = int(random.bounded(height));
		// The far sides lie at least one past the near ones and are cut to the page, so a patch is
		// neither empty nor outside.
		const auto right = std::min(width, left + 1 + int(random.bounded(width)));
		const auto bottom = std::min(height, top + 1 + int(random.bounded(height)));
		const auto kind = random.bounded(5);
		const auto base = int(random.bounded(256));
		const auto spread = int(random.bounded(64));
		for (auto y = top; y != bottom; ++y) {
			for (auto x = left; x != right; ++x) {
				auto pixel = uint32(0);
				switch (kind) {
				case 0: pixel = qRgb(base, base, base); break;
				case 1: {
					// With a spread of 0 the bound is 1 and the draw is 0, which gives a flat
					// patch. Otherwise the offset runs from -spread to +spread, and the clamp
					// keeps the sum a valid grey.
					const auto v = std::clamp(base + int(random.bounded(2 * spread + 1)) - spread, 0, 255);
					pixel = qRgb(v, v, v);
				} break;
				case 2: pixel = random.generate() | 0xFF000000U; break;
				case 3: pixel = random.generate(); break;
				case 4: pixel = (random.bounded(2) ? 0xFF000000U : 0xFFFFFFFFU); break;
				}
				Set(result, x, y, pixel);
			}
		}
	}
	return result;
}

TEST(TwoLevelFast, GrayOverWhiteMatchesForEveryAlpha) {
	// Each alpha meets 4096 colours. The odd factors take red and green through all 256 values in
	// every run of 256, and c / 256 shifts blue against them from one run to the next.
	for (auto a = 0U; a != 256U; ++a) {
		for (auto c = 0U; c != 4096U; ++c) {
			const auto r = (c * 37U) & 0xFFU;
			const auto g = (c * 101U + 7U) & 0xFFU;
			const auto b = (c * 13U + c / 256U) & 0xFFU;
			const auto pixel = (a << 24) | (r << 16) | (g << 8) | b;
			ASSERT_EQ(Images::grayOverWhite(pixel), test::ReferenceGrayOverWhite(pixel))
				<< std::hex << pixel;
		}
	}
}

TEST(TwoLevelFast, FixturesMatchTheReference) {
	// The dot has grey 0, below the reference's speck limit of 180, so it stays black. Its eight
	// neighbours see a contrast of 215, count as edge pixels and turn white.
	auto speck = Filled(9, 9, qRgb(215, 215, 215));
	Set(speck, 4, 4, 0xFF000000U);
	auto pair = Filled(9, 9, qRgb(215, 215, 215));
	Set(pair, 4, 4, 0xFF000000U);
	Set(pair, 5, 5, 0xFF000000U);
	// RGB32 pixels are opaque whatever their top byte holds. Clearing that byte in every third
	// pixel of row 2 must not make them read as transparent, which would turn them white.
	auto garbageAlpha = Gradient(37, 5).convertToFormat(QImage::Format_RGB32);
	for (auto x = 0; x < 37; x += 3) {
		Set(garbageAlpha, x, 2, reinterpret_cast<const uint32*>(garbageAlpha.constScanLine(2))[x] & 0x00FFFFFFU);
	}
	// The ratio has to be carried over to the result, which SameImage compares along with the
	// pixels.
	auto ratio = test::LabelPage(203);
	ratio.setDevicePixelRatio(2.);
	const struct {
		const char *name;
		QImage image;
	} cases[] = {
		{ "white page", Filled(400, 240, 0xFFFFFFFFU) },
		{ "black page", Filled(400, 240, 0xFF000000U) },
		{ "grey page", Filled(33, 20, qRgb(128, 128, 128)) },
		{ "light page", Filled(50, 50, qRgb(215, 215, 215)) },
		{ "transparent page", Filled(20, 20, 0x00000000U) },
		{ "photo-like gradient", test::PhotoPage(203, 157) },
		{ "label page at 203 dpi", test::LabelPage(203) },
		{ "label page at 300 dpi", test::LabelPage(300) },
		{ "label page with a ratio", ratio },
		{ "bars of 1 to 3 dots", Bars(0xFF000000U) },
		{ "grey bars", Bars(qRgb(90, 90, 90)) },
		{ "lone speck", speck },
		{ "speck pair", pair },
		{ "one pixel", Gradient(1, 1) },
		{ "one pixel wide", Gradient(1, 40) },
		{ "one pixel high", Gradient(40, 1) },
		{ "two by two", Gradient(2, 2) },
		{ "odd width", Gradient(17, 9) },
		{ "width just under a block", Gradient(31, 7) },
		{ "no alpha, stray alpha bytes", garbageAlpha },
		{ "premultiplied opaque", test::PhotoPage(45, 30).convertToFormat(QImage::Format_ARGB32_Premultiplied) },
		{ "premultiplied translucent", Gradient(45, 30).convertToFormat(QImage::Format_ARGB32_Premultiplied) },
		{ "translucent", Filled(23, 11, qRgba(40, 40, 40, 128)) },
		{ "grey scale", test::PhotoPage(40, 30).convertToFormat(QImage::Format_Grayscale8) },
		{ "one bit", test::LabelPage(203).convertToFormat(QImage::Format_Mono) },
	};
	// EXPECT lets the remaining cases run after a mismatch, and the name tells which one failed.
	for (const auto &c : cases) {
		EXPECT_TRUE(SameImage(
			Images::ConvertToGrayscale(c.image),
			test::ReferenceConvertToGrayscale(c.image))) << c.name;
	}
}

TEST(TwoLevelFast, RandomPagesMatchTheReference) {
	// The seed makes the sequence repeatable, so the page number in the message is enough to find
	// a failing page again.
	auto random = QRandomGenerator(1806);
	for (auto i = 0; i != 400; ++i) {
		const auto page = RandomPage(random);
		ASSERT_TRUE(SameImage(
			Images::ConvertToGrayscale(page),
			test::ReferenceConvertToGrayscale(page))) << "page " << i;
	}
}

// Pages made one after another into one buffer: every pixel is written
// again, and a buffer someone else still holds is left alone.
TEST(TwoLevelFast, ReusedBufferMatchesTheReference) {
	auto random = QRandomGenerator(2207);
	// The conversion writes black or white alone, so a pixel left over from this green fill would
	// show up on the first page.
	auto buffer = Filled(64, 48, qRgb(20, 200, 90));
	for (auto i = 0; i != 60; ++i) {
		// scaled() ignores the aspect ratio by default, so each page has exactly the size of the
		// buffer.
		auto page = RandomPage(random).scaled(64, 48);
		if (page.format() != QImage::Format_ARGB32) {
			page = page.convertToFormat(QImage::Format_ARGB32);
		}
		// The address is taken before the move. Moving the buffer in leaves no second holder here;
		// one would force a copy on write, and the address would change.
		const auto pixels = buffer.constBits();
		auto result = Images::ConvertToGrayscaleInto(page, std::move(buffer));
		ASSERT_EQ(result.constBits(), pixels) << "page " << i;
		ASSERT_TRUE(SameImage(result, test::ReferenceConvertToGrayscale(page)))
			<< "page " << i;
		buffer = std::move(result);
	}
	// held shares its storage with buffer, and the QImage made for the call shares it too, so the
	// result must go elsewhere. before is a deep copy, since a second shared handle would change
	// along with held and hide the damage.
	const auto held = buffer;
	const auto before = held.copy();
	const auto result = Images::ConvertToGrayscaleInto(
		test::LabelPage(203).scaled(64, 48),
		QImage(buffer));
	EXPECT_NE(result.constBits(), held.constBits());
	EXPECT_TRUE(SameImage(held, before));
}

} // namespace
