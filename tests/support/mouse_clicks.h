#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QPoint>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

namespace test {

// A left click at a point of the widget, as the mouse gives it: a move
// there, a press and a release, each sent straight to the widget.
inline void ClickAt(QWidget *widget, QPoint local) {
	for (const auto type : {
			QEvent::MouseMove,
			QEvent::MouseButtonPress,
			QEvent::MouseButtonRelease }) {
		auto e = QMouseEvent(
			type,
			QPointF(local),
			widget->mapToGlobal(local),
			(type == QEvent::MouseMove) ? Qt::NoButton : Qt::LeftButton,
			(type == QEvent::MouseButtonPress) ? Qt::LeftButton : Qt::NoButton,
			Qt::NoModifier);
		QCoreApplication::sendEvent(widget, &e);
	}
}

// A left click at the widget's middle.
inline void ClickMiddle(QWidget *widget) {
	ClickAt(widget, QPoint(widget->width() / 2, widget->height() / 2));
}

} // namespace test
