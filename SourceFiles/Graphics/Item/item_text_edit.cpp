// The text element's in-place editing: event routing to the text control
// or to the element frame, the edit phases and the placeholder.
#include "Graphics/Item/item_text.h"

#include "Graphics/Item/item_text_p.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "lang/lang_instance.h"
#include "ui/style/style_basic.h"
#include "util/text_util.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QGraphicsSceneHoverEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

namespace Graphics::Item {
namespace {

constexpr auto kEditorFlags = Qt::TextSelectableByMouse
	| Qt::TextSelectableByKeyboard
	| Qt::TextEditable;

} // namespace

// The control works in document coordinates, so the event carries the shift from the element to
// the document. The control is created if there is none yet.
void Text::Impl::sendControlEvent(QEvent *e, QWidget *widget) {
	const auto offset = controlOffset();
	ensureControl()->processEvent(
		e,
		QTransform::fromTranslate(offset.x(), offset.y()),
		widget);
}

void Text::setEditStart(bool inPlace) {
	d->ensureControl()->startEdit(inPlace);
}

// A fit postponed during the edit runs now. The timer is stopped first, or the same fit would run
// a second time.
void Text::setEditFinish() {
	d->ensureControl()->finishEdit();
	if (_boundLayout && _fitPending) {
		if (_fitTimer) {
			_fitTimer->stop();
		}
		_fitPending = false;
		fitPixelSizeToRect();
	}
}

// Adapts the frame's height as an edit phase opens or closes; the width stays. The control must
// exist by then.
void Text::onEditStatus(bool editing) {
	const auto control = d->control;
	const auto content = paintRect();
	if (editing) {
		const auto lines = int(_textList.size());
		const auto spacing = rowSpacing();
		const auto documentHeight = control->document()->size().height();
		auto height = 0.;
		if (lines <= 0 || spacing <= 0.) {
			// No stored lines yet: start at one line of the font.
			height = QFontMetricsF(d->font.font()).height();
		} else {
			// The document's height counts the row spacing for each line, but the last line needs
			// none below it. With 3 lines, a spacing of 1.5 and a document height of 90, one line
			// is 20 and the frame gets 20 + 2 * 20 * 1.5 = 80.
			const auto one = documentHeight / lines / spacing;
			height = one + (lines - 1) * one * spacing;
		}
		d->updateBoundingRect(QSizeF(content.width(), height));
	} else {
		// An emptied text counts as unedited again, and its former lines must not be measured
		// below.
		if (text().isEmpty()) {
			setIsEdited(false);
			_textList.clear();
		}
		const auto height = Util::TextUtil::paintMeasureTextSize(
			_textList,
			d->font).height();
		d->checkDocumentSizeChanged();
		d->updateBoundingRect(QSizeF(content.width(), height));
	}
	update();
}

// The text is marked as unedited, so the next double click clears the placeholder instead of
// editing it. The partner gets the same, as the two show one text.
void Text::placeholderOnLeave() {
	if (!text().isEmpty()) {
		return;
	}
	const auto placeholder = Lang::details::Current(lng_draw_default_text);
	setPlainText(placeholder, true);
	setIsEdited(false);
	if (const auto partner = partnerText()) {
		partner->setPlainText(placeholder, true);
		partner->setIsEdited(false);
	}
	d->checkDocumentSizeChanged();
	d->updateBoundingRect(QSizeF());
}

int Text::updateCursor(QPointF point) {
	// A bound text has no handles to resize or move it, so no part is ever reported.
	if (_boundLayout) {
		currentPart = DirectPart::None;
		setCursor(isEditing()
			? Qt::IBeamCursor
			: isEditable()
			? Qt::PointingHandCursor
			: Qt::ArrowCursor);
		return DirectPart::None;
	}
	const auto part = Excel::updateCursor(point);
	// The inside of the frame belongs to the caret during an edit; reporting the move area would
	// offer a drag of the element instead.
	if (isEditing() && part == DirectPart::MoveArea) {
		setCursor(Qt::IBeamCursor);
		return DirectPart::None;
	}
	return part;
}

// Decides who gets the whole gesture, the frame or the text control, and keeps it in `framePress`
// for the move, release and double click that follow. A bound text has no frame gestures: its
// press selects the element and goes on to the control.
void Text::mousePressEvent(QGraphicsSceneMouseEvent *e) {
	if (_boundLayout) {
		d->framePress = false;
		if (!isEditable()) {
			e->ignore();
			return;
		}
		QGraphicsItem::mousePressEvent(e);
		d->sendControlEvent(e, e->widget());
		applyBoundInteractionFlags();
		e->accept();
		return;
	}
	const auto flags = textInteractionFlags();
	const auto bounds = boundingRect();
	const auto margin = document()->documentMargin();
	// The band is the document's margin along the border. With a margin of 4 and a box of 100 by
	// 30, a press at (2, 15) is on it and one at (50, 15) is in the text.
	const auto band = bounds.contains(e->pos())
		&& !bounds.adjusted(margin, margin, -margin, -margin).contains(e->pos());
	// The frame takes a press on the edit icon, a left press on the band of an element that can be
	// moved or selected, and a press with a single button while the text isn't open for
	// interaction.
	d->framePress = isEditIconHit(e->pos())
		|| (((this->flags() & (ItemIsMovable | ItemIsSelectable)) != 0)
			&& (e->buttons() & Qt::LeftButton)
			&& band)
		|| ((e->buttons() == e->button()) && flags == Qt::NoTextInteraction);
	if (d->framePress) {
		Excel::mousePressEvent(e);
		// A refused press brings no release that would reset the flag.
		if (!e->isAccepted()) {
			d->framePress = false;
		}
		return;
	}
	d->sendControlEvent(e, e->widget());
	e->accept();
}

void Text::mouseMoveEvent(QGraphicsSceneMouseEvent *e) {
	if (_boundLayout) {
		if (!isEditable()) {
			e->ignore();
			return;
		}
		d->sendControlEvent(e, e->widget());
		return;
	}
	if (d->framePress) {
		Excel::mouseMoveEvent(e);
		return;
	}
	Base::mouseMoveEvent(e);
	d->sendControlEvent(e, e->widget());
}

void Text::mouseReleaseEvent(QGraphicsSceneMouseEvent *e) {
	if (_boundLayout) {
		d->sendControlEvent(e, e->widget());
		applyBoundInteractionFlags();
		return;
	}
	if (d->framePress) {
		Excel::mouseReleaseEvent(e);
		const auto flags = textInteractionFlags();
		// The frame keeps the gesture until the left button is up, so releasing the right one in
		// the middle of a drag doesn't end it.
		if ((e->buttons() == Qt::NoButton && flags == Qt::NoTextInteraction)
			|| !(e->buttons() & Qt::LeftButton)) {
			d->framePress = false;
		}
		return;
	}
	const auto widget = e->widget();
	if (widget
		&& (textInteractionFlags() & Qt::TextEditable)
		&& boundingRect().contains(e->pos())
		&& e->button() == Qt::LeftButton
		&& qApp->autoSipEnabled()) {
		const auto style = widget->style();
		const auto onClick = style
			&& (QStyle::RequestSoftwareInputPanel(style->styleHint(
				QStyle::SH_RequestSoftwareInputPanel)) == QStyle::RSIP_OnMouseClick);
		// The click that brought the focus opens the on-screen keyboard only if the style asks for
		// it on the first click; otherwise the next click does.
		if (!d->clickCausedFocus || onClick) {
			QGuiApplication::inputMethod()->show();
		}
	}
	d->clickCausedFocus = false;
	d->sendControlEvent(e, widget);
}

void Text::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) {
	// A mirror copy shows its source's text and is never typed into: a
	// double click its source let through opened the copy's editor, and
	// the edit changed the pair with no step to undo.
	if (isLocked() || !isEditable() || getIsMirrorSelected()) {
		e->ignore();
		return;
	}
	if (d->framePress || isMatchExcel()) {
		Excel::mouseDoubleClickEvent(e);
		return;
	}
	// focusOutEvent switches the interaction off, so it has to be back before the focus and the
	// event arrive, or the control would ignore them.
	if (!(textInteractionFlags() & kEditorFlags)) {
		setTextInteractionFlags(Qt::TextEditorInteraction);
	}
	if (!hasFocus()) {
		setFocus(Qt::OtherFocusReason);
	}
	if (!isSelected()) {
		setSelected(true);
	}
	d->sendControlEvent(e, e->widget());
}

void Text::hoverEnterEvent(QGraphicsSceneHoverEvent *e) {
	Base::hoverEnterEvent(e);
	d->sendControlEvent(e, e->widget());
}

void Text::hoverMoveEvent(QGraphicsSceneHoverEvent *e) {
	Excel::hoverMoveEvent(e);
	d->sendControlEvent(e, e->widget());
}

void Text::hoverLeaveEvent(QGraphicsSceneHoverEvent *e) {
	Base::hoverLeaveEvent(e);
	d->sendControlEvent(e, e->widget());
}

void Text::keyPressEvent(QKeyEvent *e) {
	// Qt's base handler marks the key as ignored, so it must run before the control, which accepts
	// the keys it uses.
	QGraphicsItem::keyPressEvent(e);
	d->sendControlEvent(e);
	update();
}

void Text::keyReleaseEvent(QKeyEvent *e) {
	QGraphicsItem::keyReleaseEvent(e);
	d->sendControlEvent(e);
	update();
}

void Text::inputMethodEvent(QInputMethodEvent *e) {
	d->sendControlEvent(e);
	update();
}

// The control answers in document coordinates, and the input method expects those of the element,
// so geometry is shifted back, the reverse of sendControlEvent. With an offset of (-8, -32) a
// caret at (42, 28) in the document is at (50, 60) in the element.
QVariant Text::inputMethodQuery(Qt::InputMethodQuery query) const {
	if (query == Qt::ImHints) {
		return int(inputMethodHints());
	} else if (!d->control) {
		return QVariant();
	}
	auto result = d->control->inputMethodQuery(query, QVariant());
	const auto offset = -d->controlOffset();
	switch (result.type()) {
	case QVariant::RectF:
		result = result.toRectF().translated(offset);
		break;
	case QVariant::PointF:
		result = result.toPointF() + offset;
		break;
	case QVariant::Rect:
		result = result.toRect().translated(offset.toPoint());
		break;
	case QVariant::Point:
		result = result.toPoint() + offset.toPoint();
		break;
	default:
		break;
	}
	return result;
}

bool Text::sceneEvent(QEvent *e) {
	// Lets the control claim its editing keys before they trigger shortcuts of the application.
	if (e->type() == QEvent::ShortcutOverride) {
		d->sendControlEvent(e);
		return true;
	}
	const auto alive = QPointer<Text>(this);
	const auto result = Excel::sceneEvent(e);
	if (!alive) {
		// Deleted while its context menu was open.
		return true;
	}
	switch (e->type()) {
	case QEvent::FocusIn:
	case QEvent::FocusOut:
		// A composition begun under the former focus must not carry over.
		QGuiApplication::inputMethod()->reset();
		break;
	case QEvent::GraphicsSceneContextMenu:
	case QEvent::KeyPress:
	case QEvent::KeyRelease:
	case QEvent::GraphicsSceneHoverEnter:
	case QEvent::GraphicsSceneHoverMove:
	case QEvent::GraphicsSceneHoverLeave:
	case QEvent::GraphicsSceneDragEnter:
	case QEvent::GraphicsSceneDragMove:
	case QEvent::GraphicsSceneDragLeave:
	case QEvent::GraphicsSceneDrop:
	case QEvent::GraphicsSceneMousePress:
	case QEvent::GraphicsSceneMouseMove:
	case QEvent::GraphicsSceneMouseRelease:
	case QEvent::GraphicsSceneMouseDoubleClick:
		// The event may have moved the caret or changed the text, which the input method has to
		// know to place its window.
		if (hasFocus()) {
			QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
		}
		break;
	default:
		break;
	}
	return result;
}

void Text::contextMenuEvent(QGraphicsSceneContextMenuEvent *e) {
	const auto control = d->ensureControl();
	const auto at = e->pos() + d->controlOffset();
	const auto menu = QPointer<QMenu>(
		control->createStandardContextMenu(at, e->widget()));
	if (!menu) {
		return;
	}
	// One menu is kept at a time; the former one is deleted later, when control is back in the
	// event loop.
	if (d->contextMenu && d->contextMenu != menu) {
		d->contextMenu->deleteLater();
	}
	d->contextMenu = menu;
	menu->setFont(st::normalFont);
	const auto alive = QPointer<Text>(this);
	// The menu takes the focus away, and focusOutEvent checks this flag to keep the edit open
	// meanwhile. The call below runs its own event loop, in which the element can be deleted, so
	// no member may be touched before the check after it.
	d->contextMenuShown = true;
	menu->exec(e->screenPos());
	if (!alive) {
		// The element went while the menu was open.
		if (menu) {
			menu->deleteLater();
		}
		return;
	}
	d->contextMenuShown = false;
	e->accept();
}

void Text::focusInEvent(QFocusEvent *e) {
	QGraphicsItem::focusInEvent(e);
	d->sendControlEvent(e);
	if (e->reason() == Qt::MouseFocusReason) {
		// Remembered for mouseReleaseEvent, which treats the click that brought the focus
		// differently from later ones.
		d->clickCausedFocus = true;
	}
	update();
}

void Text::focusOutEvent(QFocusEvent *e) {
	QGraphicsItem::focusOutEvent(e);
	if (isEditing() && d->contextMenuShown) {
		return;
	}
	// Comes first, as it creates a missing control and closes the edit phase; the lines below use
	// that control directly.
	d->sendControlEvent(e);
	auto cursor = d->control->textCursor();
	cursor.clearSelection();
	cursor.movePosition(QTextCursor::End);
	d->control->setTextCursor(cursor);
	// With the interaction off, the next single-button press belongs to the frame again and can
	// drag the element.
	setTextInteractionFlags(Qt::NoTextInteraction);
	placeholderOnLeave();
	update();
}

// The control handles all four drag events; dropped text ends in its insertFromMimeData and so
// arrives as plain text.
void Text::dragEvent(QGraphicsSceneDragDropEvent *e) {
	d->sendControlEvent(e, e->widget());
}

void Text::dragEnterEvent(QGraphicsSceneDragDropEvent *e) {
	dragEvent(e);
}

void Text::dragLeaveEvent(QGraphicsSceneDragDropEvent *e) {
	dragEvent(e);
}

void Text::dragMoveEvent(QGraphicsSceneDragDropEvent *e) {
	dragEvent(e);
}

void Text::dropEvent(QGraphicsSceneDragDropEvent *e) {
	dragEvent(e);
}

} // namespace Graphics::Item
