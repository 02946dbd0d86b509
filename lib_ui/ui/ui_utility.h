#pragma once

#include "base/unique_function.h"
#include "gsl/gsl"

#include <QtCore/QEvent>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

class QPainter;
class QWheelEvent;

namespace Ui {

// Delivers the move and resize events that Qt postpones for hidden widgets.
void SendPendingMoveResizeEvents(gsl::not_null<QWidget*> target);

// Covers and uncovers the widget so that the window system repaints it.
void ForceFullRepaint(gsl::not_null<QWidget*> widget);

void SendSynteticMouseEvent(
	QWidget *widget,
	QEvent::Type type,
	Qt::MouseButton button,
	const QPoint &globalPoint);

[[nodiscard]] QPixmap PixmapFromImage(QImage &&image);

[[nodiscard]] bool AppInFocus();
void PostponeCall(base::unique_function<void()> &&callable);
[[nodiscard]] int WheelDirection(gsl::not_null<QWheelEvent*> e);

[[nodiscard]] QPoint MapFrom(
	gsl::not_null<QWidget*> to,
	gsl::not_null<QWidget*> from,
	QPoint point);
[[nodiscard]] QRect MapFrom(
	gsl::not_null<QWidget*> to,
	gsl::not_null<QWidget*> from,
	QRect rect);

void RenderWidget(
	QPainter &painter,
	gsl::not_null<QWidget*> source,
	const QPoint &targetOffset = QPoint(),
	const QRegion &sourceRegion = QRegion(),
	QWidget::RenderFlags flags = QWidget::DrawChildren | QWidget::IgnoreMask);
void MarkDirtyOpaqueChildrenRecursive(gsl::not_null<QWidget*> widget);

[[nodiscard]] QPixmap GrabWidget(
	gsl::not_null<QWidget*> target,
	QRect rect = QRect(),
	QColor bg = QColor(255, 255, 255, 0));
[[nodiscard]] QImage GrabWidgetToImage(
	gsl::not_null<QWidget*> target,
	QRect rect = QRect(),
	QColor bg = QColor(255, 255, 255, 0));

} // namespace Ui
