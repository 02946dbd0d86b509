#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSize>
#include <QtCore/QString>

#include "support/memory_use.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>

namespace test {

// Pictures that claim little and hold much, made small where they are
// built (nothing large is kept on disk).

// A number as four bytes, the highest first.
void Big32(QByteArray &to, quint32 value);
// A PNG chunk: its length, type, data and check sum.
void PngChunk(QByteArray &to, const char *type, const QByteArray &data);

// The data of a PNG's IHDR chunk.
[[nodiscard]] QByteArray PngHeader(
	int width,
	int height,
	int depth,
	int colourType,
	bool interlaced);

// A PNG of these chunks' data: the header, what goes before the picture
// data, and the packed picture data.
[[nodiscard]] QByteArray PngOf(
	const QByteArray &header,
	const QByteArray &packed,
	const QByteArray &before = QByteArray());

// The sizes of an interlaced (Adam7) picture's passes, the empty ones
// left out.
[[nodiscard]] std::vector<QSize> InterlacedPasses(int width, int height);

// Deflates data fast as it comes, so that no large picture is whole
// before it is packed.
class Deflater final {
public:
	Deflater();
	~Deflater();
	Deflater(const Deflater &) = delete;
	Deflater &operator=(const Deflater &) = delete;

	void add(const std::vector<unsigned char> &data);
	[[nodiscard]] QByteArray finish();

private:
	struct State;

	void drain(int flush);

	const std::unique_ptr<State> _state;

};

// A gray PNG of zeros, deflated row by row.
[[nodiscard]] QByteArray LargePng(int width, int height);
// An icon of one entry whose directory claims 16 x 16 around the data.
[[nodiscard]] QByteArray IconAround(const QByteArray &picture);
// A 118-byte bitmap of 24 bits stored from the top down (a negative
// height): its header, a table of 16 colours and no pixels.
[[nodiscard]] QByteArray TopDownBmp(int width, int height);
// A 35-byte GIF: a logical screen of this size, one pixel painted.
[[nodiscard]] QByteArray ScreenGif(int width, int height);
// A small JPEG whose frame header claims this size.
[[nodiscard]] QByteArray ClaimingJpeg(QSize size, bool progressive);

struct Cost {
	// Over the resident memory before.
	qint64 peak = 0;
	double seconds = 0.;
};

template <typename Callback>
[[nodiscard]] Cost Measure(Callback &&callback) {
	// Memory freed before is given back, so that it is not counted again.
	malloc_trim(0);
	ResetPeakMemory();
	const auto before = ResidentMemory();
	auto timer = QElapsedTimer();
	timer.start();
	callback();
	const auto seconds = timer.nsecsElapsed() / 1e9;
	return { PeakResidentMemory() - before, seconds };
}

inline constexpr auto kCostBound = qint64(64) * 1024 * 1024;

// Prints what the work cost and expects it within the bound where the
// build's memory figures show one.
inline void ExpectBounded(const Cost &cost, const std::string &what) {
	std::printf(
		"[ cost     ] %s: %.3f s, %lld KiB peak\n",
		what.c_str(),
		cost.seconds,
		static_cast<long long>(cost.peak / 1024));
	if (PeakMemoryShowsBounds()) {
		EXPECT_LT(cost.peak, kCostBound) << what;
	}
}

} // namespace test
