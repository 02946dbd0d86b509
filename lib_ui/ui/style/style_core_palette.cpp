#include "ui/style/style_core_palette.h"

#include "base/assertion.h"
#include "ui/style/style_core.h"
#include "ui/style/style_palette_colors.h"

#include <new>

namespace style {
namespace {

constexpr auto kStatusNone = 0;
constexpr auto kStatusBuilt = 1;
constexpr auto kStatusLoaded = 2;

struct PaletteRow {
	const char *name = nullptr;
	int copyOf = -1;
	palette::TempColorData value;
};

constexpr PaletteRow kRows[] = {
#define STYLE_PALETTE_ROW(index, name, copyOf, r, g, b, a) \
	{ #name, copyOf, { r, g, b, a } },
STYLE_PALETTE_COLORS(STYLE_PALETTE_ROW)
#undef STYLE_PALETTE_ROW
};
static_assert(std::size(kRows) == palette::kCount);

// Entries repaired after the finalisation: over, under.
constexpr auto kDialogsMenuIconFg = 89;
constexpr auto kDialogsBg = 91;
constexpr auto kWindowBoldFg = 8;
constexpr auto kWindowBg = 1;

palette MainPalette;

} // namespace

palette::palette() {
	for (auto i = 0; i != kCount; ++i) {
		_colors[i] = internal::Color(entry(i));
	}
}

palette::~palette() {
	clear();
}

internal::ColorData *palette::entry(int index) {
	return reinterpret_cast<internal::ColorData*>(_data[index]);
}

void palette::finalize() {
	if (_ready) {
		return;
	}
	_ready = true;
	palette_data::finalize(*this);
}

void palette::compute(int index, int copyOf, TempColorData value) {
	if (_status[index] != kStatusNone) {
		return;
	}
	if (copyOf >= 0 && _status[copyOf] == kStatusLoaded) {
		new (entry(index)) internal::ColorData(*entry(copyOf));
		_status[index] = kStatusLoaded;
		return;
	}
	new (entry(index)) internal::ColorData(
		value.r,
		value.g,
		value.b,
		value.a);
	_status[index] = kStatusBuilt;
}

void palette::clear() {
	for (auto i = 0; i != kCount; ++i) {
		if (_status[i] != kStatusNone) {
			entry(i)->~ColorData();
			_status[i] = kStatusNone;
		}
	}
	_ready = false;
}

int palette::indexOfColor(internal::Color color) const {
	for (auto i = 0; i != kCount; ++i) {
		if (_colors[i] == color) {
			return i;
		}
	}
	return -1;
}

internal::Color palette::colorAtIndex(int index) const {
	Assert(index >= 0 && index < kCount);
	Assert(_ready);

	return _colors[index];
}

namespace main_palette {

palette *get() {
	return &MainPalette;
}

} // namespace main_palette

namespace palette_data {

void finalize(palette &palette) {
	for (auto i = 0; i != palette::kCount; ++i) {
		palette.compute(i, kRows[i].copyOf, kRows[i].value);
	}
	internal::EnsureContrast(
		*palette.handle(kDialogsMenuIconFg).get(),
		*palette.handle(kDialogsBg).get());
	internal::EnsureContrast(
		*palette.handle(kWindowBoldFg).get(),
		*palette.handle(kWindowBg).get());
}

} // namespace palette_data

namespace internal {
namespace {

bool PaletteStarted = false;

class Module_palette final : public ModuleBase {
public:
	Module_palette() {
		registerEngineModule(this);
	}

	void start(int scale) override {
		init_palette(scale);
	}

};

Module_palette RegisterPalette;

} // namespace

int GetPaletteIndex(QLatin1String name) {
	// Entry 0 has no name in the lookup.
	for (auto i = 1; i != palette::kCount; ++i) {
		if (name == QLatin1String(kRows[i].name)) {
			return i;
		}
	}
	return -1;
}

void EnsureContrast(ColorData &over, const ColorData &under) {
	const auto good = EnsureContrast(over.c, under.c);
	if (good != over.c) {
		over.set(
			uchar(good.red()),
			uchar(good.green()),
			uchar(good.blue()),
			uchar(good.alpha()));
	}
}

void init_palette(int scale) {
	Q_UNUSED(scale);
	if (MarkModuleStarted(PaletteStarted)) {
		main_palette::get()->finalize();
	}
}

} // namespace internal
} // namespace style

namespace st {

#define STYLE_PALETTE_DEFINE(index, name, copyOf, r, g, b, a) \
	const style::internal::Color &name = style::MainPalette.handle(index);
STYLE_PALETTE_COLORS(STYLE_PALETTE_DEFINE)
#undef STYLE_PALETTE_DEFINE

} // namespace st
