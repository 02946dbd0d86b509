/*
 * Keeps a font list in step with its chooser: fontChanged looks the name up through
 * findTextInListView() and moves the current row, or clears it when no row matches. While visible
 * the list is its own event filter, installed by showEvent() and taken off by hideEvent(). Hover
 * events passing through that filter toggle the scroll bar and announce the row under the pointer,
 * and clicks leave as textClicked with the remote flag.
 */
#include "panels/custom_list_view.h"

#include "panels/font_property.h"
#include "panels/panel_services.h"

#include <QtGui/QHoverEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QScrollBar>

namespace RightBar {

CustomListView::CustomListView(QWidget *parent, bool remote)
: CustomListView(parent, nullptr, remote) {
}

CustomListView::CustomListView(
	QWidget *parent,
	FontProperty *chooser,
	bool remote)
: QListView(parent)
, _remote(remote)
, _chooser(chooser) {
	// textHighlighted carries a QListView*, which a queued connection can deliver only once the
	// type is registered; the static makes this happen once.
	[[maybe_unused]] static const auto registered
		= qRegisterMetaType<QListView*>();
	connect(this, &QAbstractItemView::clicked, this, [=, this](QModelIndex index) {
		if (index.isValid()) {
			Q_EMIT textClicked(index, _remote);
		}
	});
	if (chooser) {
		connect(chooser, &FontProperty::fontChanged, this, [=, this](QString name) {
			setCurrentIndexByText(name);
		});
	}
}

CustomListView::~CustomListView() = default;

QModelIndex CustomListView::findTextInListView(const QString &name) const {
	const auto list = model();
	if (!list) {
		return QModelIndex();
	}
	for (auto row = 0, count = list->rowCount(); row != count; ++row) {
		const auto index = list->index(row, 0);
		auto text = index.data(Qt::DisplayRole).toString();
		// Rows without display text may keep a FontData pointer under the user role; a null record
		// leaves the text empty.
		if (text.isEmpty()) {
			const auto data = index.data(Qt::UserRole);
			if (data.canConvert<FontData*>()) {
				if (const auto record = data.value<FontData*>()) {
					text = record->fontName;
				}
			}
		}
		if (text == name) {
			return index;
		}
	}
	return QModelIndex();
}

void CustomListView::setCurrentIndexByText(const QString &name) {
	const auto index = findTextInListView(name);
	if (index.isValid()) {
		setCurrentIndex(index);
	} else if (const auto selection = selectionModel()) {
		selection->clearSelection();
		// Clearing the selection leaves the current index in place, so it is reset separately.
		selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
	}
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
	// The base handler is skipped, so a double click emits no doubleClicked.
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
