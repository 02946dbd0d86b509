#pragma once

#include "ui/style/style_core_color.h"
#include "ui/style/style_core_scale.h"

#include "gsl/gsl"
#include "rpl/rpl.h"

#include <QtCore/QRect>
#include <QtGui/QImage>

#include <functional>

namespace style {
namespace internal {

// A style module: the palette, the basic module and the generated ones.
class ModuleBase {
public:
	virtual void start(int scale) = 0;
	virtual ~ModuleBase() = default;

};

// Generated modules register in their fixed order; the palette and the
// basic module register as engine modules, which always come after them.
void registerModule(ModuleBase *module);
void registerEngineModule(ModuleBase *module);

// The once-only guard of a module's init: true on the first call only.
[[nodiscard]] inline bool MarkModuleStarted(bool &started) {
	if (started) {
		return false;
	}
	started = true;
	return true;
}

void StartShortAnimation();
void StopShortAnimation();

[[nodiscard]] bool GoodForContrast(const QColor &a, const QColor &b);
[[nodiscard]] QColor EnsureContrast(const QColor &over, const QColor &under);

[[nodiscard]] QImage createCircleMask(int size, QColor bg, QColor fg);

// A colour computed by a function, recomputed on palette changes.
class ComplexColor {
public:
	explicit ComplexColor(std::function<QColor()> generator);

	[[nodiscard]] const Color &color() const {
		return _owned.color();
	}
	void subscribeToPaletteChanges();

private:
	OwnedColor _owned;
	std::function<QColor()> _generator;
	rpl::lifetime _lifetime;

};

} // namespace internal

void startManager(int scale);
void stopManager();

[[nodiscard]] bool RightToLeft();
void SetRightToLeft(bool rtl);

[[nodiscard]] rpl::producer<> PaletteChanged();
void NotifyPaletteChanged();
[[nodiscard]] int PaletteVersion();

[[nodiscard]] rpl::producer<bool> ShortAnimationPlaying();

// Paints the single-colour mask src (or its part srcRect) in color into
// outResult at dstPoint, as premultiplied ARGB.
void colorizeImage(
	const QImage &src,
	const QColor &color,
	gsl::not_null<QImage*> outResult,
	QRect srcRect = QRect(),
	QPoint dstPoint = QPoint(0, 0),
	bool fromAlpha = false);

[[nodiscard]] QImage TransparentPlaceholder();

} // namespace style
