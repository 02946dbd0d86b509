#include "widgets_extra/time_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

namespace Ui {

TimeWidget::TimeWidget(QWidget *parent) : QWidget(parent) {
}

bool TimeWidget::eventFilter(QObject *watched, QEvent *event) {
	if (const auto list = qobject_cast<QListView*>(watched)) {
		if (event->type() == QEvent::HoverEnter) {
			list->verticalScrollBar()->show();
		} else if (event->type() == QEvent::HoverLeave) {
			list->verticalScrollBar()->hide();
		}
	}
	return QWidget::eventFilter(watched, event);
}

} // namespace Ui
