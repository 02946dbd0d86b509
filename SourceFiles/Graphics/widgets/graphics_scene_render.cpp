// Painting the label and rendering it to images.
#include "Graphics/widgets/graphics_scene.h"

#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_mirror.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/graphics_view.h"
#include "styles/style_Graphics.h"
#include "ui/style/style_palette.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace Graphics {
namespace {

// Halves away from zero, as the printable area is measured.
[[nodiscard]] int RoundAway(double value) {
	// std::round sends 2.5 to 3 and -2.5 to -3, so mirrored offsets keep equal sizes.
	return int(std::round(value));
}

// The pen width of the guides: the style's width, thicker in scene units
// while the view is zoomed out.
[[nodiscard]] double GuidePenWidth(const View *view) {
	// With a style width of 1, a zoom of 50 gives 2 scene units and a zoom of 25 gives 4. A zoom
	// of 100 or more, a value below 1 or a missing view leaves the width as it is.
	const auto width = double(st::itemBorder.width);
	const auto zoom = view ? view->zoomValue() : 100;
	return (zoom >= 1 && zoom <= 99) ? (width / (zoom / 100.)) : width;
}

[[nodiscard]] QPen GuidePen(double width) {
	return QPen(
		st::themeDotLineColor->b,
		width,
		Qt::DashLine,
		Qt::SquareCap,
		Qt::BevelJoin);
}

void RenderWholeDots(
		QGraphicsScene &scene,
		QPainter &painter,
		const QRectF &area,
		double dotsPerUnit) {
	// A scene unit is a dot of the image (a printer dot on a print page):
	// fitting the fractional scene into the rounded area would spread the
	// difference over the page and move bars off whole dots. The scene
	// keeps its scale from the area's corner; the last fraction of a dot
	// is cut or left white.
	const auto source = scene.sceneRect();
	// The positive scale is a precondition of the division below.
	if (source.isEmpty() || area.isEmpty() || dotsPerUnit <= 0.) {
		return;
	}
	// The size is in target pixels. A scene 400 units wide at 1.5 dots per unit needs 600 pixels;
	// if the area has only 599, the source is cut to 599 / 1.5 units, so the scale stays at 1.5.
	const auto size = QSizeF(
		std::min(area.width(), source.width() * dotsPerUnit),
		std::min(area.height(), source.height() * dotsPerUnit));
	painter.save();
	painter.setClipRect(area);
	// Target and source are the same size up to dotsPerUnit, so ignoring the aspect ratio
	// stretches nothing.
	scene.render(
		&painter,
		QRectF(area.topLeft(), size),
		QRectF(source.topLeft(), size / dotsPerUnit),
		Qt::IgnoreAspectRatio);
	painter.restore();
}

} // namespace

// The label minus its edit margins, in image pixels. With a ratio of 1, a 50 by 20 label with
// margins of 1 gives x 8, y 8, width 384 and height 144. When the page is turned, the sides swap
// and the bottom margin becomes the left offset: 144 by 384.
QRect Scene::printableImageRect() const {
	const auto label = _impl->header->label();
	const auto k = 8. * double(_impl->ratio);
	if (_impl->header->getPageDirect() == DirectionTurned) {
		return QRect(
			RoundAway(label.editBottom * k),
			RoundAway(label.editLeft * k),
			RoundAway((label.height - label.editTop - label.editBottom) * k),
			RoundAway((label.width - label.editLeft - label.editRight) * k));
	}
	return QRect(
		RoundAway(label.editLeft * k),
		RoundAway(label.editTop * k),
		RoundAway((label.width - label.editLeft - label.editRight) * k),
		RoundAway((label.height - label.editTop - label.editBottom) * k));
}

// Renders the live scene, so whatever is hidden, deselected or taken out for the picture has to be
// put back before returning. A null image asks for a new white canvas, and a given one is painted
// over.
QImage Scene::toImage(
		double scale,
		bool wholeLabel,
		QImage image,
		QSize size,
		bool imageWhite) {
	const auto frame = _impl->selectionBound;
	const auto frameShown = frame && frame->isVisible();
	if (frameShown) {
		frame->hide();
	}
	auto target = QImage();
	auto white = false;
	if (image.isNull()) {
		const auto whole = sceneBackgroundRect();
		const auto targetSize = wholeLabel
			? QSize(qRound(scale * whole.width()), qRound(scale * whole.height()))
			: size;
		// An empty size leaves the target null, which ends the call below.
		if (!targetSize.isEmpty()) {
			target = QImage(targetSize, QImage::Format_ARGB32);
			target.fill(Qt::white);
			white = true;
		}
	} else if (scale == 1.) {
		target = std::move(image);
		white = imageWhite;
	} else {
		// Scaling resamples the pixels, so the white flag stays false here and drawBackground does
		// its fill.
		target = image.scaled(
			QSize(qRound(image.width() * scale), qRound(image.height() * scale)),
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation);
	}
	// Only the selection frame has been touched by now, so it is all that needs restoring.
	if (target.isNull()) {
		if (frameShown) {
			frame->show();
		}
		return target;
	}

	// Guarded pointers, because an item deleted before the selection is restored must be skipped.
	auto selected = QList<QPointer<Item::Base>>();
	for (const auto item : selectedItemList(false)) {
		const auto element = Item::CovertBaseItem(item);
		selected.push_back(element);
		element->setSelected(false);
	}
	const auto rfid = wholeLabel ? nullptr : getRfidItem();
	if (rfid) {
		removeItem(rfid);
	}
	// drawBackground and drawForeground read these flags during the render call below, so they
	// must be set before it and dropped right after, or the on-screen view would lose its guides.
	_impl->renderingImage = true;
	_impl->renderingOnWhite = white;
	{
		// The inner scope ends the painter before the image is returned.
		auto painter = QPainter(&target);
		painter.setRenderHint(QPainter::Antialiasing, false);
		painter.setRenderHint(QPainter::TextAntialiasing, false);
		painter.setPen(Qt::black);
		const auto area = wholeLabel
			? QRectF(printableImageRect())
			: QRectF(target.rect());
		RenderWholeDots(*this, painter, area, (scale == 1.) ? 1. : scale);
	}
	_impl->renderingImage = false;
	_impl->renderingOnWhite = false;
	if (rfid) {
		addItem(rfid);
	}
	for (const auto &element : selected) {
		if (element) {
			element->setSelected(true);
		}
	}
	if (frameShown) {
		frame->show();
	}
	return target;
}

// Tells drawBackground when its fill can be skipped. A background brush rules that out, since the
// base class has then already painted over the white.
bool Scene::paintsOnlyWhiteOnWhite(QPainter *painter) const {
	// An opaque white fill over the white image leaves every pixel as it is.
	const auto &color = st::scene.bg->c;
	return _impl->renderingImage
		&& _impl->renderingOnWhite
		&& color.rgba() == 0xFFFFFFFFU
		&& backgroundBrush().style() == Qt::NoBrush
		&& painter->compositionMode() == QPainter::CompositionMode_SourceOver
		&& painter->opacity() == 1.;
}

void Scene::drawBackground(QPainter *painter, const QRectF &rect) {
	QGraphicsScene::drawBackground(painter, rect);
	painter->save();
	const auto area = sceneRect();
	// Print mode fills just the scene rectangle and never draws the background picture.
	const auto label = _impl->printMode ? area : sceneBackgroundRect();
	if (!_impl->previewMode || _impl->previewBackground) {
		const auto &background = _impl->background;
		if (background && !background->isNull() && !_impl->printMode) {
			painter->drawPixmap(label, *background, QRectF(background->rect()));
		} else if (!paintsOnlyWhiteOnWhite(painter)) {
			painter->fillRect(label, st::scene.bg->c);
		}
	}
	if (isRenderOnly() || _impl->renderingImage) {
		// Guides are editing chrome: no image shows them.
		painter->restore();
		return;
	}
	const auto width = GuidePenWidth(view());
	if (isEditAreaBoundShown()) {
		auto pen = QPen(QColor(212, 48, 48));
		// The width is cut to a whole number: 3.33 at a zoom of 30 and a style width of 1 becomes
		// 3.
		pen.setWidth(int(width));
		pen.setStyle(Qt::DashLine);
		painter->setPen(pen);
		painter->setBrush(Qt::NoBrush);
		painter->drawRect(area);
	}
	if (isLabelHorCenterLineShown() || isLabelVerCenterLineShown()) {
		auto pen = QPen(st::themeDotLineColor->c);
		pen.setStyle(Qt::DashLine);
		painter->setPen(pen);
		// The horizontal centre is marked by a vertical line at the middle x, the vertical centre
		// by a horizontal line at the middle y.
		if (isLabelHorCenterLineShown()) {
			const auto x = area.center().x();
			painter->drawLine(QLineF(x, area.top(), x, area.bottom()));
		}
		if (isLabelVerCenterLineShown()) {
			const auto y = area.center().y();
			painter->drawLine(QLineF(area.left(), y, area.right(), y));
		}
	}
	const auto &lines = beyondEdgeGuideLines();
	if (!lines.isEmpty()) {
		painter->setPen(GuidePen(width));
		painter->drawLines(lines.toVector());
	}
	painter->restore();
}

// Qt calls this after the items are painted, so these guides lie on top of them, unlike those of
// drawBackground.
void Scene::drawForeground(QPainter *painter, const QRectF &rect) {
	QGraphicsScene::drawForeground(painter, rect);
	const auto &lines = movingItemGuideLines();
	if (lines.isEmpty() || isRenderOnly() || _impl->renderingImage) {
		return;
	}
	painter->save();
	painter->setPen(GuidePen(GuidePenWidth(view())));
	painter->drawLines(lines.toVector());
	painter->restore();
}

} // namespace Graphics
