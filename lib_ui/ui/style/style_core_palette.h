#pragma once

#include "ui/style/style_core_color.h"

#include <QtCore/QLatin1String>

#include <array>
#include <cstddef>

namespace style {

// The named colours of the interface; entries are built on finalisation.
class palette {
public:
	static constexpr auto kCount = 229;

	struct TempColorData {
		uchar r = 0;
		uchar g = 0;
		uchar b = 0;
		uchar a = 0;
	};

	palette();
	palette(const palette &other) = delete;
	palette &operator=(const palette &other) = delete;
	~palette();

	void finalize();
	void compute(int index, int copyOf, TempColorData value);
	void clear();

	[[nodiscard]] bool ready() const {
		return _ready;
	}
	[[nodiscard]] const internal::Color &handle(int index) const {
		return _colors[index];
	}
	[[nodiscard]] int status(int index) const {
		return _status[index];
	}
	[[nodiscard]] int indexOfColor(internal::Color color) const;
	[[nodiscard]] internal::Color colorAtIndex(int index) const;

private:
	[[nodiscard]] internal::ColorData *entry(int index);

	alignas(internal::ColorData)
		std::byte _data[kCount][sizeof(internal::ColorData)];
	std::array<internal::Color, kCount> _colors;
	std::array<int, kCount> _status = {};
	bool _ready = false;

};

namespace main_palette {

[[nodiscard]] palette *get();

} // namespace main_palette

namespace palette_data {

// One compute call per entry in index order, then the contrast repairs.
void finalize(palette &palette);

} // namespace palette_data

namespace internal {

// Index 1..228 for an exact entry name, -1 for anything else.
[[nodiscard]] int GetPaletteIndex(QLatin1String name);

void EnsureContrast(ColorData &over, const ColorData &under);

void init_palette(int scale);

} // namespace internal
} // namespace style
