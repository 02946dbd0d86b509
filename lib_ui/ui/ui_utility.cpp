#include "ui/ui_utility.h"

#include "crl/crl.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include <cmath>

namespace Ui {
namespace {

// QWidget::create is protected; a pointer to it taken through a subclass
// is the standard way to reach it.
struct CreateAccess final : QWidget {
	static void Create(QWidget *widget) {
		(widget->*(&CreateAccess::create))(0, true, true);
	}
};

void CreateNativeState(gsl::not_null<QWidget*> target) {
	if (target->testAttribute(Qt::WA_WState_Created) || target->isWindow()) {
		return;
	}
	CreateNativeState(gsl::not_null<QWidget*>(target->parentWidget()));
	CreateAccess::Create(target);
}

void SendPendingEventsRecursive(QWidget *target, bool parentHiddenFlag) {
	const auto wasVisible = target->testAttribute(Qt::WA_WState_Visible);
	if (!wasVisible) {
		target->setAttribute(Qt::WA_WState_Visible, true);
	}
	if (target->testAttribute(Qt::WA_PendingMoveEvent)) {
		target->setAttribute(Qt::WA_PendingMoveEvent, false);
		QMoveEvent e(target->pos(), QPoint());
		QCoreApplication::sendEvent(target, &e);
	}
	if (target->testAttribute(Qt::WA_PendingResizeEvent)) {
		target->setAttribute(Qt::WA_PendingResizeEvent, false);
		QResizeEvent e(target->size(), QSize(-1, -1));
		QCoreApplication::sendEvent(target, &e);
	}
	const auto hidden = parentHiddenFlag
		|| target->testAttribute(Qt::WA_WState_Hidden);
	for (const auto child : target->children()) {
		const auto widget = qobject_cast<QWidget*>(child);
		if (!widget || widget->isWindow()) {
			continue;
		}
		if (!widget->testAttribute(Qt::WA_WState_Created)) {
			CreateNativeState(widget);
		}
		SendPendingEventsRecursive(widget, hidden);
	}
	if (hidden) {
		target->setAttribute(Qt::WA_WState_Visible, false);
	}
}

template <typename Target>
void GrabInto(
		Target &result,
		gsl::not_null<QWidget*> target,
		QRect rect,
		QColor bg) {
	if (!target->testAttribute(Qt::WA_OpaquePaintEvent)) {
		result.fill(bg);
	}
	auto p = QPainter(&result);
	RenderWidget(p, target, QPoint(), QRegion(rect));
}

[[nodiscard]] QSize GrabSize(QRect rect) {
	const auto ratio = style::DevicePixelRatio();
	return QSize(
		qRound(rect.width() * double(ratio)),
		qRound(rect.height() * double(ratio)));
}

} // namespace

void SendPendingMoveResizeEvents(gsl::not_null<QWidget*> target) {
	CreateNativeState(target);
	SendPendingEventsRecursive(
		target,
		!target->testAttribute(Qt::WA_WState_Visible));
}

void ForceFullRepaint(gsl::not_null<QWidget*> widget) {
	const auto cover = new QWidget(widget);
	cover->setGeometry(0, 0, widget->width(), widget->height());
	cover->show();
	delete cover;
}

void SendSynteticMouseEvent(
		QWidget *widget,
		QEvent::Type type,
		Qt::MouseButton button,
		const QPoint &globalPoint) {
	const auto window = widget ? widget->window()->windowHandle() : nullptr;
	if (!window) {
		return;
	}
	const auto local = window->mapFromGlobal(globalPoint);
	auto e = QMouseEvent(
		type,
		local,
		local,
		globalPoint,
		button,
		QGuiApplication::mouseButtons() | button,
		QGuiApplication::keyboardModifiers(),
		Qt::MouseEventSynthesizedByApplication);
	e.setTimestamp(ulong(crl::now()));
	QGuiApplication::sendEvent(window, &e);
}

QPixmap PixmapFromImage(QImage &&image) {
	return QPixmap::fromImage(std::move(image), Qt::ColorOnly);
}

bool AppInFocus() {
	return QApplication::focusWidget() != nullptr;
}

void PostponeCall(base::unique_function<void()> &&callable) {
	crl::on_main(std::move(callable));
}

int WheelDirection(gsl::not_null<QWheelEvent*> e) {
	constexpr auto kNotch = 120;
	const auto delta = e->angleDelta().y();
	return (std::abs(delta) != kNotch) ? 0 : (delta > 0) ? 1 : -1;
}

QPoint MapFrom(
		gsl::not_null<QWidget*> to,
		gsl::not_null<QWidget*> from,
		QPoint point) {
	if (to->window() == from->window()) {
		const auto window = to->window();
		return to->mapFrom(window, from->mapTo(window, point));
	}
	return to->mapFromGlobal(from->mapToGlobal(point));
}

QRect MapFrom(
		gsl::not_null<QWidget*> to,
		gsl::not_null<QWidget*> from,
		QRect rect) {
	return QRect(MapFrom(to, from, rect.topLeft()), rect.size());
}

void RenderWidget(
		QPainter &painter,
		gsl::not_null<QWidget*> source,
		const QPoint &targetOffset,
		const QRegion &sourceRegion,
		QWidget::RenderFlags flags) {
	const auto visible = source->testAttribute(Qt::WA_WState_Visible);
	source->render(&painter, targetOffset, sourceRegion, flags);
	if (!visible) {
		MarkDirtyOpaqueChildrenRecursive(source);
	}
}

void MarkDirtyOpaqueChildrenRecursive(gsl::not_null<QWidget*> widget) {
	widget->resize(widget->size());
	for (const auto child : widget->children()) {
		if (const auto childWidget = qobject_cast<QWidget*>(child)) {
			MarkDirtyOpaqueChildrenRecursive(childWidget);
		}
	}
}

QPixmap GrabWidget(gsl::not_null<QWidget*> target, QRect rect, QColor bg) {
	SendPendingMoveResizeEvents(target);
	if (rect.isNull()) {
		rect = QRect(0, 0, target->width(), target->height());
	}
	auto result = QPixmap(GrabSize(rect));
	result.setDevicePixelRatio(style::DevicePixelRatio());
	GrabInto(result, target, rect, bg);
	return result;
}

QImage GrabWidgetToImage(
		gsl::not_null<QWidget*> target,
		QRect rect,
		QColor bg) {
	SendPendingMoveResizeEvents(target);
	if (rect.isNull()) {
		rect = QRect(0, 0, target->width(), target->height());
	}
	auto result = QImage(GrabSize(rect), QImage::Format_ARGB32_Premultiplied);
	result.setDevicePixelRatio(style::DevicePixelRatio());
	if (rect.width() < 1 || rect.height() < 1) {
		if (!target->testAttribute(Qt::WA_OpaquePaintEvent)) {
			result.fill(bg);
		}
		return result;
	}
	GrabInto(result, target, rect, bg);
	return result;
}

} // namespace Ui
