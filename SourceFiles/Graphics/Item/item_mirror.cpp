#include "Graphics/Item/item_mirror.h"

#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_qrcode.h"
#include "styles/style_Graphics.h"

#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtWidgets/QGraphicsScene>

#include <cmath>

namespace Graphics::Item {
namespace {

[[nodiscard]] QPointF LabelCentre(const QGraphicsItem *item) {
	const auto scene = item->scene();
	return scene ? scene->sceneRect().center() : QPointF();
}

} // namespace

void Mirror::itemSelected(const QList<QGraphicsItem*> &items) {
	for (const auto item : items) {
		const auto element = CovertBaseItem(item);
		if (!element || element->mirrorId().isEmpty()) {
			continue;
		}
		const auto partner = element->mirrorItem();
		if (partner && partner->scene() && !partner->isSelected()) {
			partner->setSelected(true);
		}
	}
}

MultiSelectBorder::MultiSelectBorder() {
	auto pen = QPen(
		st::itemBorder.color->c,
		1,
		Qt::DashLine,
		Qt::SquareCap,
		Qt::BevelJoin);
	setPen(pen);
	setBrush(Qt::NoBrush);
	setZValue(kZValue);
	setAcceptHoverEvents(true);
}

void MultiSelectBorder::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	painter->save();
	Base::PrepareFrameStroke(painter);
	QGraphicsRectItem::paint(painter, option, widget);
	painter->restore();
}

void MultiSelectBorder::hoverEnterEvent(QGraphicsSceneHoverEvent *e) {
	setCursor(Qt::ClosedHandCursor);
	QGraphicsRectItem::hoverEnterEvent(e);
}

void MultiSelectBorder::hoverLeaveEvent(QGraphicsSceneHoverEvent *e) {
	setCursor(Qt::ArrowCursor);
	QGraphicsRectItem::hoverLeaveEvent(e);
}

void Base::moveMirrorItem() {
	const auto partner = mirrorItem();
	if (!partner) {
		return;
	}
	const auto a = mapToScene(paintRect().topLeft());
	const auto b = partner->mapToScene(partner->paintRect().topLeft());
	const auto c = LabelCentre(this);
	// A copy a file placed where it belongs stays there: its source's
	// place came through the file's shorter numbers.
	constexpr auto kSlack = 1e-3;
	const auto along = [&](double delta) {
		return (std::abs(delta) < kSlack) ? 0. : delta;
	};
	const auto dx = along(2 * c.x() - b.x() - a.x());
	const auto dy = along(2 * c.y() - b.y() - a.y());
	if (dx != 0. || dy != 0.) {
		moveBy(dx, dy);
	}
}

void Base::syncToMirrorObj() {
	const auto partner = mirrorItem();
	if (getIsMirrorSelected() || mirrorId().isEmpty() || !partner) {
		return;
	}
	// A line's copy draws the same segment, turned with it.
	const auto line = dynamic_cast<const Line*>(this);
	if (const auto copy = dynamic_cast<Line*>(partner); line && copy) {
		copy->setLine(line->line());
	}
	const auto frame = boundingRect();
	partner->setRect(frame, true);
	// A bound copy lays its painted part out in the rectangle given, with
	// the tab's room on top: it gets the rectangle that gives it the
	// source's frame (a pressed source has not laid its own out yet).
	const auto got = partner->boundingRect();
	if (!pressed
		&& partner->isMatchExcel()
		&& got.width() == frame.width()
		&& got.height() > frame.height()) {
		partner->setRect(
			QRectF(frame.topLeft(), frame.size() * 2. - got.size()),
			true);
	}
	// A copy's code keeps the frame its source was asked to fit, not the
	// one the source's symbol settled on.
	const auto code = dynamic_cast<const QrCode*>(this);
	if (const auto copy = dynamic_cast<QrCode*>(partner); code && copy) {
		copy->takeFrame(code->askedFrame(), code->stepAskedDots());
	}
	const auto bar = dynamic_cast<const BarCode*>(this);
	if (const auto copy = dynamic_cast<BarCode*>(partner); bar && copy) {
		copy->takeWidth(bar->askedWidth());
	}
	partner->moveMirrorItem();
}

void Base::followByMirror() {
	const auto partner = mirrorItem();
	if (mirrorId().isEmpty() || !partner) {
		return;
	}
	const auto follows = getIsMirrorSelected()
		? (pressed && !isMultiSelection())
		: (!partner->pressed || isMultiSelection());
	if (!follows) {
		return;
	}
	// By the same rule as every other placing of the pair: their frames
	// stay turned about the label's centre also when the two measure
	// their texts a fraction apart.
	partner->moveMirrorItem();
}

} // namespace Graphics::Item
