#include "ui/style/style_core.h"

#include "base/assertion.h"
#include "ui/style/style_basic.h"
#include "ui/style/style_core_font.h"
#include "ui/style/style_core_icon.h"

#include <QtGui/QPainter>

#include <cstdint>
#include <vector>

namespace style {
namespace internal {
namespace {

bool RightToLeftValue = false;
int PaletteVersionValue = 0;
int RunningShortAnimations = 0;

std::vector<ModuleBase*> &Modules() {
	static auto result = std::vector<ModuleBase*>();
	return result;
}

std::vector<ModuleBase*> &EngineModules() {
	static auto result = std::vector<ModuleBase*>();
	return result;
}

rpl::event_stream<> &PaletteChangedStream() {
	static auto result = rpl::event_stream<>();
	return result;
}

rpl::variable<bool> &ShortAnimationPlayingVariable() {
	static auto result = rpl::variable<bool>(false);
	return result;
}

} // namespace

void registerModule(ModuleBase *module) {
	Modules().push_back(module);
}

void registerEngineModule(ModuleBase *module) {
	EngineModules().push_back(module);
}

void StartShortAnimation() {
	if (++RunningShortAnimations == 1) {
		ShortAnimationPlayingVariable() = true;
	}
}

void StopShortAnimation() {
	if (--RunningShortAnimations == 0) {
		ShortAnimationPlayingVariable() = false;
	}
}

bool GoodForContrast(const QColor &a, const QColor &b) {
	constexpr auto kMinDistance = 16384;
	const auto r1 = a.red(), g1 = a.green(), b1 = a.blue();
	const auto r2 = b.red(), g2 = b.green(), b2 = b.blue();
	const auto rm = (r1 + r2) / 2;
	const auto dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
	const auto distance = (((512 + rm) * dr * dr) >> 8)
		+ 4 * dg * dg
		+ (((767 - rm) * db * db) >> 8);
	return distance > kMinDistance;
}

QColor EnsureContrast(const QColor &over, const QColor &under) {
	constexpr auto kMinAlpha = 64;
	constexpr auto kShift = 64;
	auto hue = 0, saturation = 0, lightness = 0, alpha = 0;
	over.getHsl(&hue, &saturation, &lightness, &alpha);
	const auto q = under.lightness();
	if (alpha >= kMinAlpha && GoodForContrast(over, under)) {
		return over;
	}
	alpha = std::max(alpha, kMinAlpha);
	const auto p = lightness;
	if (p <= 191 && p > q) {
		lightness = p + kShift;
	} else if (p > 63 && p < q) {
		lightness = p - kShift;
	} else {
		lightness = (q >= 129) ? (q - kShift) : (q + kShift);
	}
	return QColor::fromHsl(hue, saturation, lightness, alpha).toRgb();
}

QImage createCircleMask(int size, QColor bg, QColor fg) {
	const auto ratio = DevicePixelRatio();
	const auto side = size * ratio;
	auto result = QImage(side, side, QImage::Format_Grayscale8);
	result.fill(bg);
	{
		auto p = QPainter(&result);
		p.setRenderHint(QPainter::Antialiasing);
		p.setPen(Qt::NoPen);
		p.setBrush(fg);
		p.drawEllipse(0, 0, side, side);
	}
	result.setDevicePixelRatio(ratio);
	return result;
}

ComplexColor::ComplexColor(std::function<QColor()> generator)
: _owned(generator())
, _generator(std::move(generator)) {
}

void ComplexColor::subscribeToPaletteChanges() {
	PaletteChanged() | rpl::start_with_next([this](rpl::empty_value) {
		_owned.update(_generator());
	}, _lifetime);
}

} // namespace internal

void startManager(int scale) {
	const auto defaultFamily = internal::registerFontFamily(
		QStringLiteral("Open Sans"));
	Assert(defaultFamily == 0);
	for (const auto module : internal::Modules()) {
		module->start(scale);
	}
	for (const auto module : internal::EngineModules()) {
		module->start(scale);
	}
}

void stopManager() {
	internal::destroyFonts();
	internal::destroyIcons();
}

bool RightToLeft() {
	return internal::RightToLeftValue;
}

void SetRightToLeft(bool rtl) {
	internal::RightToLeftValue = rtl;
}

rpl::producer<> PaletteChanged() {
	return internal::PaletteChangedStream().events();
}

void NotifyPaletteChanged() {
	++internal::PaletteVersionValue;
	internal::PaletteChangedStream().fire({});
}

int PaletteVersion() {
	return internal::PaletteVersionValue;
}

rpl::producer<bool> ShortAnimationPlaying() {
	return internal::ShortAnimationPlayingVariable().value();
}

void colorizeImage(
		const QImage &src,
		const QColor &color,
		gsl::not_null<QImage*> outResult,
		QRect srcRect,
		QPoint dstPoint,
		bool fromAlpha) {
	if (srcRect.isNull()) {
		srcRect = src.rect();
	} else {
		Assert(src.rect().contains(srcRect));
	}
	const auto width = srcRect.width();
	const auto height = srcRect.height();
	Assert(outResult->rect().contains(QRect(dstPoint, srcRect.size())));

	using uint32 = std::uint32_t;
	using uint64 = std::uint64_t;
	constexpr auto resultIntsPerPixel = 1;
	const auto resultIntsPerLine = outResult->bytesPerLine() >> 2;
	const auto resultIntsAdded = resultIntsPerLine - width * resultIntsPerPixel;
	Assert(resultIntsAdded >= 0);
	Assert(outResult->depth() == static_cast<int>((resultIntsPerPixel * sizeof(uint32)) << 3));
	Assert(outResult->bytesPerLine() == (resultIntsPerLine << 2));

	const auto maskBytesPerPixel = (src.depth() >> 3);
	const auto maskBytesPerLine = src.bytesPerLine();
	const auto maskBytesAdded = maskBytesPerLine - width * maskBytesPerPixel;
	Assert(maskBytesAdded >= 0);
	Assert(src.depth() == (maskBytesPerPixel << 3));

	auto resultInts = reinterpret_cast<uint32*>(outResult->bits())
		+ dstPoint.y() * resultIntsPerLine
		+ dstPoint.x() * resultIntsPerPixel;
	auto maskBytes = src.constBits()
		+ srcRect.y() * maskBytesPerLine
		+ srcRect.x() * maskBytesPerPixel
		+ (fromAlpha ? 3 : 0);

	const auto alpha = uint64(color.alpha());
	const auto spread = (uint64(0xFF) << 48)
		| (uint64(color.red()) << 32)
		| (uint64(color.green()) << 16)
		| uint64(color.blue());
	const auto premultiplied = ((spread * (alpha + 1)) >> 8)
		& uint64(0x00FF00FF00FF00FFULL);
	for (auto y = 0; y != height; ++y) {
		for (auto x = 0; x != width; ++x) {
			const auto lanes = premultiplied * (uint64(*maskBytes) + 1);
			*resultInts = uint32((lanes >> 8) & 0x000000FFULL)
				| uint32((lanes >> 16) & 0x0000FF00ULL)
				| uint32((lanes >> 24) & 0x00FF0000ULL)
				| uint32((lanes >> 32) & 0xFF000000ULL);
			maskBytes += maskBytesPerPixel;
			resultInts += resultIntsPerPixel;
		}
		maskBytes += maskBytesAdded;
		resultInts += resultIntsAdded;
	}
	outResult->setDevicePixelRatio(src.devicePixelRatio());
}

QImage TransparentPlaceholder() {
	const auto ratio = DevicePixelRatio();
	const auto size = st::transparentPlaceholderSize * ratio;
	auto result = QImage(
		2 * size,
		2 * size,
		QImage::Format_ARGB32_Premultiplied);
	result.fill(st::mediaviewTransparentBg->c);
	{
		auto p = QPainter(&result);
		p.fillRect(0, size, size, size, st::mediaviewTransparentFg->b);
		p.fillRect(size, 0, size, size, st::mediaviewTransparentFg->b);
	}
	result.setDevicePixelRatio(ratio);
	return result;
}

} // namespace style
