#include "panels/custom_list_view.h"

#include <QtGui/QHoverEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QScrollBar>

namespace RightBar {

CustomListView::CustomListView(QWidget *parent, bool remote)
: QListView(parent)
, _remote(remote) {
	[[maybe_unused]] static const auto registered
		= qRegisterMetaType<QListView*>();
}

void CustomListView::showEvent(QShowEvent *e) {
	installEventFilter(this);
	if (!_remote) {
		scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
	}
	QListView::showEvent(e);
}

void CustomListView::hideEvent(QHideEvent *e) {
	removeEventFilter(this);
	QListView::hideEvent(e);
}

void CustomListView::mouseDoubleClickEvent(QMouseEvent *e) {
	e->accept();
}

bool CustomListView::eventFilter(QObject *watched, QEvent *event) {
	if (const auto list = qobject_cast<QListView*>(watched)) {
		switch (event->type()) {
		case QEvent::HoverEnter:
			list->verticalScrollBar()->show();
			break;
		case QEvent::HoverLeave:
			list->verticalScrollBar()->hide();
			break;
		case QEvent::HoverMove: {
			const auto hover = static_cast<QHoverEvent*>(event);
			const auto index = list->indexAt(hover->posF().toPoint());
			if (index.isValid()) {
				Q_EMIT textHighlighted(list, index);
			}
		} break;
		default:
			break;
		}
	}
	return QListView::eventFilter(watched, event);
}

} // namespace RightBar
