/*
 * Draws the SVG pictures that stand in for a code. Renderers keeps one shared QSvgRenderer for
 * each CodeArt value, and CodeArtRenderer runs EnsureCodeArt before handing one out, so callers
 * need no loading step. DrawCodeArt paints through an off-screen image, and DrawErrorPicture uses
 * it twice to lay the mark over the placeholder.
 */
#include "Graphics/Item/code_art.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <array>
#include <cmath>
#include <mutex>

namespace Graphics::Item {
namespace {

// Must match the number of CodeArt values: their integers index the array without a range check.
constexpr auto kArtCount = 4;

[[nodiscard]] std::array<QSvgRenderer*, kArtCount> &Renderers() {
	// Live until the program ends.
	static auto result = std::array<QSvgRenderer*, kArtCount>{
		new QSvgRenderer(),
		new QSvgRenderer(),
		new QSvgRenderer(),
		new QSvgRenderer(),
	};
	return result;
}

// Position and size are rounded separately, not the edges: x 10.4 with width 20.4 gives 10 and 20,
// so the right edge is 30 although 30.8 would round to 31.
[[nodiscard]] QRect Rounded(const QRectF &area) {
	return QRect(
		int(std::lround(area.x())),
		int(std::lround(area.y())),
		int(std::lround(area.width())),
		int(std::lround(area.height())));
}

} // namespace

void EnsureCodeArt() {
	static auto once = std::once_flag();
	std::call_once(once, [] {
		auto &renderers = Renderers();
		renderers[int(CodeArt::ErrorMark)]->load(
			QStringLiteral(":/Graphics/barcode_error_icon.svg"));
		renderers[int(CodeArt::BarCodePlaceholder)]->load(
			QStringLiteral(":/Graphics/barcode_gray.svg"));
		renderers[int(CodeArt::QrCodePlaceholder)]->load(
			QStringLiteral(":/Graphics/qrcode_gray.svg"));
		renderers[int(CodeArt::Pdf417Placeholder)]->load(
			QStringLiteral(":/Graphics/pdf417_gray.svg"));
	});
}

QSvgRenderer &CodeArtRenderer(CodeArt art) {
	EnsureCodeArt();
	return *Renderers()[int(art)];
}

QSizeF ErrorMarkSize() {
	const auto size = CodeArtRenderer(CodeArt::ErrorMark).defaultSize();
	return size.isEmpty() ? QSizeF(24., 24.) : QSizeF(size);
}

void DrawCodeArt(QPainter &painter, CodeArt art, const QRectF &area) {
	const auto target = Rounded(area);
	auto &renderer = CodeArtRenderer(art);
	if (target.isEmpty() || !renderer.isValid()) {
		return;
	}
	auto picture = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
	picture.fill(Qt::transparent);
	{
		// The block ends this painter before the picture is drawn below.
		auto p = QPainter(&picture);
		p.setRenderHint(QPainter::Antialiasing, true);
		renderer.render(&p, QRectF(QPointF(), QSizeF(target.size())));
	}
	painter.drawImage(target, picture);
}

void DrawErrorPicture(
		QPainter &painter,
		CodeArt placeholder,
		const QRect &mark,
		const QRectF &area) {
	DrawCodeArt(painter, placeholder, area);
	DrawCodeArt(painter, CodeArt::ErrorMark, mark);
}

} // namespace Graphics::Item
