// Pointer and keyboard handling on the canvas.
#include "Graphics/widgets/graphics_scene.h"

#include "Graphics/Item/Command/command_placement.h"
#include "Graphics/Item/Command/command_size.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_mirror.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_top_button.h"
#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/graphics_view.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QVector2D>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>

#include <algorithm>
#include <utility>

namespace Graphics {
namespace {

using Type = Core::GraphicsType;

// A null element is of no kind, so callers may pass the result of a failed conversion straight in.
[[nodiscard]] bool IsKind(const Item::Base *element, Type type) {
	return element && element->ID() == int(type);
}

// A selection of one element and its mirror copy at most is no multiple
// selection, before the view's follow-up says so: pressed, a copy still
// marked would move alone, without its source.
void EndMultipleSelectionIfAlone(const QList<QGraphicsItem*> &selected) {
	// Only sources are counted, so an element selected together with its own copy counts as one.
	// Two or more sources leave all marks as they are.
	const auto sources = std::count_if(
		selected.begin(),
		selected.end(),
		[](QGraphicsItem *item) {
			const auto element = Item::CovertBaseItem(item);
			return element && !element->getIsMirrorSelected();
		});
	if (sources >= 2) {
		return;
	}
	for (const auto item : selected) {
		if (const auto element = Item::CovertBaseItem(item)) {
			element->setMultiSelection(false);
			// The partner is unmarked as well, because it need not be in the selected list itself.
			if (const auto partner = element->mirrorItem()) {
				partner->setMultiSelection(false);
			}
		}
	}
}

// The rectangle as it is without the element's turn about its centre.
[[nodiscard]] QRectF Unrotated(const QRectF &rect, double rotation) {
	// Each call on the transform applies before the ones written earlier, so a point is first
	// shifted to the centre, then turned back, then shifted out again. A box 20 wide and 40 high
	// at (40, 30), turned by 90 degrees, comes back as 40 by 20 at (30, 40), around the same
	// centre (50, 50).
	const auto centre = rect.center();
	return QTransform()
		.translate(centre.x(), centre.y())
		.rotate(-rotation)
		.translate(-centre.x(), -centre.y())
		.mapRect(rect);
}

// The keys that an edit in place must get first and that the cable editor swallows. Press and
// release share this test, so both halves of a key stroke take the same way.
[[nodiscard]] bool IsClipboardOrDeleteKey(QKeyEvent *e) {
	return e->matches(QKeySequence::Copy)
		|| e->matches(QKeySequence::Cut)
		|| e->matches(QKeySequence::Paste)
		|| e->key() == Qt::Key_Backspace
		|| e->key() == Qt::Key_Delete;
}

} // namespace

QCursor Scene::makeCursor() const {
	const auto name = [&]() -> const char* {
		// A type without a picture, or no choice at all, falls to the default and ends as the
		// arrow below.
		switch (Type(_impl->chosenType)) {
		case Type::Image: return ":/LeftBar/picture_drag.png";
		case Type::Sticker: return ":/LeftBar/sticker_drag.png";
		case Type::Time: return ":/LeftBar/time_drag.png";
		case Type::Text: return ":/LeftBar/text_drag.png";
		case Type::QrCode: return ":/LeftBar/code_drag.png";
		case Type::BarCode: return ":/LeftBar/barcode_drag.png";
		case Type::Line: return ":/LeftBar/line_drag.png";
		case Type::Shape: return ":/LeftBar/shape_drag.png";
		case Type::Table: return ":/LeftBar/table_drag.png";
		default: return nullptr;
		}
	}();
	// Without a choice the pointer is the plain arrow again.
	return name
		? QCursor(QPixmap(QString::fromLatin1(name)), -1, -1)
		: QCursor(Qt::ArrowCursor);
}

// A scene without a view is no cable editor.
bool Scene::isCableEditor() const {
	const auto shown = view();
	return shown && shown->editorKind == int(View::EditorKind::Cable);
}

bool Scene::isFocusTextEditing() const {
	const auto focus = Item::CovertBaseItem(focusItem());
	return focus && focus->isInFocus();
}

void Scene::contextMenuEvent(QGraphicsSceneContextMenuEvent *e) {
	// Accepted without passing it on, so that no element opens a menu of its own.
	if (isCableEditor()) {
		e->accept();
		return;
	}
	QGraphicsScene::contextMenuEvent(e);
}

void Scene::focusOutEvent(QFocusEvent *e) {
	QGraphicsScene::focusOutEvent(e);
	if (e->reason() == Qt::PopupFocusReason) {
		// The canvas menu takes the focus as it opens.
		return;
	}
	if (const auto menu = _impl->contextMenu.get()) {
		menu->close();
	}
}

// Deletion does not happen here but in keyReleaseEvent. The order of the tests matters: an edit in
// place gets its keys first, then the cable editor swallows them, then a table with a selected
// range handles them itself, and only after that do they act on elements.
void Scene::keyPressEvent(QKeyEvent *e) {
	auto &pointer = _impl->pointer;
	if (IsClipboardOrDeleteKey(e)) {
		if (isFocusTextEditing()) {
			QGraphicsScene::keyPressEvent(e);
			return;
		} else if (isCableEditor()) {
			e->accept();
			return;
		}
	}
	if (e->key() == Qt::Key_Control) {
		// A held key repeats its press. Only the first one records the selection, so the record
		// shows what was selected when Ctrl went down.
		if (!e->isAutoRepeat()) {
			pointer.ctrlHeld = true;
			pointer.ctrlSelected.clear();
			for (const auto item : selectedItemList(false)) {
				pointer.ctrlSelected.push_back(Item::CovertBaseItem(item));
			}
		}
	} else {
		// Another key ends the record but not the held state: Ctrl with C still counts as Ctrl
		// held for the next mouse press.
		pointer.ctrlSelected.clear();
	}
	if (isTableRangeSelected()) {
		QGraphicsScene::keyPressEvent(e);
		return;
	}
	if (e->matches(QKeySequence::Copy)) {
		copySelectedItem();
		e->accept();
	} else if (e->matches(QKeySequence::Cut)) {
		cutSelectedItem();
		e->accept();
	} else if (e->matches(QKeySequence::Paste)) {
		paste();
		e->accept();
	} else {
		// Selecting all does not end the event; it still goes on to the base handler.
		if (e->matches(QKeySequence::SelectAll)) {
			selectAll();
		}
		QGraphicsScene::keyPressEvent(e);
	}
}

// Carries the same two guards as the press. Without them the release of a Backspace typed into a
// text would reach removeElem and delete the element being edited.
void Scene::keyReleaseEvent(QKeyEvent *e) {
	auto &pointer = _impl->pointer;
	if (IsClipboardOrDeleteKey(e)) {
		if (isFocusTextEditing()) {
			QGraphicsScene::keyReleaseEvent(e);
			return;
		} else if (isCableEditor()) {
			e->accept();
			return;
		}
	}
	if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
		// With a range of cells selected, the key belongs to the table and must not remove the
		// table itself.
		if (!isTableRangeSelected()) {
			removeElem(true);
		}
	} else if (e->key() == Qt::Key_Control && !e->isAutoRepeat()) {
		pointer.ctrlHeld = false;
		pointer.ctrlSelected.clear();
	}
	QGraphicsScene::keyReleaseEvent(e);
}

// True only if the table is the single selected element; a table within a larger selection is
// treated like any other element.
bool Scene::isTableRangeSelected() const {
	const auto selected = selectedItemList(true);
	return (selected.size() == 1)
		&& IsKind(Item::CovertBaseItem(selected.front()), Type::Table)
		&& TableHasSelectedRange(Item::CovertBaseItem(selected.front()));
}

// Dispatches by button. The modifiers and the screen position are stored before anything else, so
// the handlers called from here already see those of this press.
void Scene::mousePressEvent(QGraphicsSceneMouseEvent *e) {
	_impl->lastScreenPos = e->screenPos();
	_impl->pointer.mouseModifiers = e->modifiers();
	switch (e->button()) {
	case Qt::LeftButton: {
		const auto under = itemList(e->scenePos(), QPointF(), Qt::DescendingOrder);
		// The topmost element under the pointer is noted before leftPress changes the selection.
		// Hits that are no elements, such as buttons, are passed over.
		_impl->pointer.pressed = nullptr;
		for (const auto item : under) {
			if (const auto element = Item::CovertBaseItem(item)) {
				_impl->pointer.pressed = element;
				break;
			}
		}
		leftPress(e);
		// An element whose handles showed only once the press selected it
		// alone, or turned its part of a multiple selection off, takes the
		// press on a handle and resizes itself: the release records the
		// resize of that element, whichever element the selection holds
		// first.
		const auto grabber = mouseGrabberItem();
		const auto element = grabber ? Item::CovertBaseItem(grabber) : nullptr;
		// Runs after leftPress, as the grabber is known only once the press has been delivered. If
		// leftPress already began a resize, the scaling flag keeps its start values from being
		// taken twice.
		if (element
			&& !_impl->scaling
			&& element->isPressedOnHandle()
			&& selectedItemList(true).contains(element)) {
			startResize(element);
		}
	} break;
	case Qt::RightButton: rightPress(e); break;
	case Qt::MiddleButton:
		_impl->panning = true;
		if (const auto shown = view()) {
			shown->viewport()->setCursor(Qt::PointingHandCursor);
		}
		// Anchor, timer and last report time start together; mouseMoveEvent measures the distance
		// and the pause between reports from them.
		_impl->panAnchor = e->screenPos();
		_impl->panTimer.start();
		_impl->lastPanTime = 0;
		e->accept();
		break;
	default: QGraphicsScene::mousePressEvent(e); break;
	}
}

// The press is offered in a fixed order, and the first taker ends it: an open menu, buttons, edit
// icons, table overlays, table tools, resize handles, the empty canvas, a Ctrl press, and last the
// element under the pointer. What is decided here is kept in flags that mouseMoveEvent and
// leftRelease follow.
void Scene::leftPress(QGraphicsSceneMouseEvent *e) {
	auto &d = *_impl;
	// A press that closes the menu does nothing else, so it neither deselects nor starts a drag.
	if (d.contextMenu && d.contextMenu->isVisible()) {
		d.contextMenu->close();
		e->accept();
		return;
	}
	// Either source is enough: the modifier of the event itself or the key state kept by the key
	// handlers.
	const auto ctrl = (e->modifiers() & Qt::ControlModifier)
		|| d.pointer.ctrlHeld;
	if (ctrl) {
		e->setAccepted(false);
	}
	const auto pos = e->scenePos();
	const auto s1 = selectedItemList(true);
	const auto s2 = selectedItemList(false);
	auto under = itemList(pos, QPointF(), Qt::DescendingOrder);
	// The frame around the selection is no element. Left in, it would make the list non-empty and
	// a press in a gap of the group would no longer count as empty.
	under.removeAll(d.selectionBound);
	// Inside the selection's area one RFID element is left out of the hits, so that it does not
	// decide whether the press lands on the selection. The loop ends right after the erase, which
	// invalidates the iterator.
	if (selectedItemsBoundRect(true).intersected(sceneRect()).contains(pos)) {
		for (auto i = under.begin(); i != under.end(); ++i) {
			if ((*i)->type() == int(Type::Rfid)) {
				under.erase(i);
				break;
			}
		}
	}
	// An empty spot counts as a hit on the selection here. That lets a group be dragged by the gap
	// between its elements.
	const auto onSelectedOrEmpty = under.isEmpty()
		|| std::any_of(under.begin(), under.end(), [&](QGraphicsItem *item) {
			return s2.contains(item);
		});
	if (!under.isEmpty() && onSelectedOrEmpty) {
		for (const auto item : under) {
			if (!s2.contains(item) && Item::CovertBaseItem(item)) {
				item->setSelected(false);
			}
		}
	}
	const auto nodeHit = hitItemNodeTest(pos);
	const auto contentHit = hitItemContentTest(pos);
	const auto selectedHit = hitItemSelectedTest(pos);
	const auto selectionLocked = containsLocked(s1);
	// Asks the scene again instead of reusing the list above, so an RFID element left out there is
	// still present in this one.
	const auto ordered = orderItemsWithTransparentArea(
		itemList(pos, QPointF(), Qt::DescendingOrder),
		pos);

	for (const auto item : ordered) {
		const auto button = dynamic_cast<Item::ItemTopButton*>(item);
		if (button && button->isVisible()) {
			// Straight to the button, in its own coordinates.
			e->setPos(button->mapFromScene(e->scenePos()));
			e->setButtonDownPos(
				e->button(),
				button->mapFromScene(e->buttonDownScenePos(e->button())));
			e->accept();
			sendEvent(button, e);
			// Accepted once more, as the button's handler may have ignored the event on its way.
			e->accept();
			return;
		}
	}
	for (const auto item : ordered) {
		const auto bound = dynamic_cast<Item::Excel*>(item);
		if (bound && bound->isEditIconHit(bound->mapFromScene(pos))) {
			QGraphicsScene::mousePressEvent(e);
			return;
		}
	}
	// The item hit may be a child of a table, so the search starts at the item and climbs through
	// its parents.
	const auto nearestTable = [](QGraphicsItem *item) -> Item::Table* {
		for (; item; item = item->parentItem()) {
			if (const auto table = dynamic_cast<Item::Table*>(item)) {
				return table;
			}
		}
		return nullptr;
	};
	// All overlays are asked before any tool view: the overlay of a lower table wins over the
	// tools of a higher one. The table and the kind of dispatch are remembered, so that the
	// release goes the same way as the press.
	for (const auto item : ordered) {
		const auto table = nearestTable(item);
		if (table && table->dispatchOverlayMouseEvent(e, true)) {
			d.pressedTable = table;
			d.pressedTableOverlay = true;
			e->accept();
			return;
		}
	}
	for (const auto item : ordered) {
		const auto table = nearestTable(item);
		if (table && table->dispatchToolViewMouseEvent(e, true)) {
			d.pressedTable = table;
			d.pressedTableOverlay = false;
			e->accept();
			return;
		}
	}

	d.pressPos = d.currentPos = pos;
	// leftRelease compares these positions with the final ones to learn what moved. A press taken
	// by a table returned earlier, so it records none.
	d.pressPositions.clear();
	for (const auto item : itemList(true)) {
		d.pressPositions.insert(item, item->pos());
	}
	// The start values are read before the base handler runs, since the element may react to the
	// press there.
	if (nodeHit) {
		startResize();
		QGraphicsScene::mousePressEvent(e);
		return;
	}
	if (!contentHit && !selectedHit) {
		// The selection stays with Ctrl held. The press position is already stored, so a selection
		// band can still begin in mouseMoveEvent.
		if (ctrl) {
			updateCtrlPressedAndSelectedItems(ordered);
			return;
		}
		for (const auto item : s1) {
			const auto element = Item::CovertBaseItem(item);
			// A table is not deselected in this loop; only the base handler's press below can
			// still act on it.
			if (IsKind(element, Type::Table)) {
				continue;
			}
			element->setSelected(false);
			element->setMultiSelection(false);
			if (const auto partner = element->mirrorItem()) {
				partner->setSelected(false);
				partner->setMultiSelection(false);
			}
		}
		// A band may start here: the elements ask for it while it runs.
		d.pointer.rubberBand = QRectF(pos, pos);
		QGraphicsScene::mousePressEvent(e);
		return;
	}
	if (ctrl) {
		auto elements = QList<Item::Base*>();
		for (const auto item : ordered) {
			if (const auto element = Item::CovertBaseItem(item)) {
				elements.push_back(element);
			}
		}
		const auto table = [&]() -> Item::Base* {
			for (const auto element : elements) {
				if (IsKind(element, Type::Table)) {
					return element;
				}
			}
			return nullptr;
		}();
		// With a single selected table, a Ctrl press outside its move area is meant for its cells,
		// so it goes to the table and does not change which elements are selected.
		if (s2.size() == 1
			&& table
			&& table->isSelected()
			&& !table->hitMoveAreaTest(pos)) {
			bringForward(s2.front());
			QGraphicsScene::mousePressEvent(e);
			return;
		}
		const auto target = [&]() -> Item::Base* {
			for (const auto element : elements) {
				// The topmost element whose move area holds the point, which need not be the
				// topmost element there.
				if (element->hitMoveAreaTest(pos)) {
					return element;
				}
			}
			return nullptr;
		}();
		if (!target) {
			QGraphicsScene::mousePressEvent(e);
			return;
		} else if (IsKind(target, Type::Table)
			&& TableHasSelectedRange(target)
			&& s2.size() == 1) {
			bringForward(s2.front());
			QGraphicsScene::mousePressEvent(e);
			return;
		}
		const auto targetList = QList<QGraphicsItem*>{ target };
		// RFID elements do not mix with others in one selection, nor locked elements with unlocked
		// ones. A press that would mix them shows a message and changes nothing. The RFID test
		// comes first, so only one message appears.
		if (!s1.isEmpty() && containsRfid(targetList) != containsRfid(s1)) {
			showRfidSelectedWarning();
		} else if (!s1.isEmpty() && target->isLocked() != selectionLocked) {
			itemErrorHandle(Item::ItemError::NotSupportMultiSelection);
		} else {
			updateCtrlPressedAndSelectedItems(targetList);
		}
		return;
	}
	const auto multi = (s1.size() > 1) && onSelectedOrEmpty;
	// Here the point lies in the selection but on no content. A group can be dragged from there;
	// for a single element the press is passed on with dragging turned off.
	if (!contentHit) {
		if (multi) {
			startGroupMove(e);
		} else {
			d.noDrag = true;
			QGraphicsScene::mousePressEvent(e);
		}
		return;
	}
	// Assumed for now: the cases below take it back for edited, locked, RFID and otherwise fixed
	// elements.
	d.moving = true;
	if (!selectedHit) {
		// One selected element that also lies under the point keeps its selection, while the
		// others lose theirs.
		const auto kept = [&]() -> QGraphicsItem* {
			for (const auto item : s2) {
				if (ordered.contains(item)) {
					return item;
				}
			}
			return nullptr;
		}();
		for (const auto item : s2) {
			if (item != kept) {
				item->setSelected(false);
			}
		}
		EndMultipleSelectionIfAlone(selectedItemList(false));
	}
	const auto top = [&]() -> Item::Base* {
		for (const auto item : ordered) {
			if (const auto element = Item::CovertBaseItem(item)) {
				return element;
			}
		}
		return nullptr;
	}();
	// In a text being edited, a drag selects characters. Neither a move nor a selection band may
	// start, yet the event still reaches the editor through the base handler further down.
	if (top && IsKind(top, Type::Text) && top->isInFocus()) {
		d.moving = false;
		d.noDrag = true;
		e->setAccepted(false);
	} else if (top
		&& IsKind(top, Type::Table)
		&& TableIsEditing(top)
		&& !top->hitMoveAreaTest(pos)) {
		// Unlike the text case this one returns at once, so the base handler does not see the
		// press.
		d.moving = false;
		d.noDrag = true;
		e->accept();
		return;
	} else if (top && top->isLocked()) {
		d.moving = false;
		// Makes mouseMoveEvent tell the view of the attempt instead of moving the element.
		d.lockedDrag = true;
	} else if (top && top->isRfidItem()) {
		d.moving = false;
		d.pressedRfidSelectable = (top->flags() & QGraphicsItem::ItemIsSelectable);
		// A selectable RFID element is not selected yet. If the pointer stays put, leftRelease
		// selects it; if it travels far enough, the press turns into a selection band.
		if (!multi && d.pressedRfidSelectable) {
			d.pressedRfid = top;
			top->setCursor(Qt::ArrowCursor);
			e->setAccepted(false);
			return;
		}
	} else if (top && !top->allowsSceneDragMove()) {
		d.moving = false;
		d.noDrag = true;
		e->setAccepted(false);
	}
	if (selectedHit && multi) {
		startGroupMove(e);
	} else {
		QGraphicsScene::mousePressEvent(e);
		// The press selected the element under it, alone.
		if (!selectedHit) {
			EndMultipleSelectionIfAlone(selectedItemList(false));
		}
	}
}

// Records the state before the resize, which leftRelease sets against the final one to build the
// undo step. Without an argument the first selected element is meant. With nothing selected, the
// scaling flag stays off.
void Scene::startResize(Item::Base *resized) {
	auto &d = *_impl;
	const auto selected = selectedItemList(true);
	if (selected.isEmpty()) {
		return;
	}
	d.scaling = true;
	const auto element = resized
		? resized
		: Item::CovertBaseItem(selected.front());
	d.resized = element;
	d.startRect = element->sceneBoundingRect();
	d.startSize = element->boundingRect().size();
	d.startPos = element->pos();
	d.startOrigin = element->transformOriginPoint();
	d.startCorner = element->rect().topLeft();
	d.startFixedWidth = element->isFixedWidth();
	d.startOutline = QPolygonF();
	if (const auto bound = dynamic_cast<Item::Excel*>(element)) {
		d.startTextWidth = TextWidthOf(bound);
		if (bound->isMatchExcel()) {
			// Taken relative to the corner of the bounding rectangle. leftRelease does the same
			// with the new outline, so the two can be compared wherever the element stands.
			d.startOutline = bound->outline().translated(
				-element->boundingRect().topLeft());
		}
	}
	if (const auto line = dynamic_cast<Item::Line*>(element)) {
		d.startLine = line->line();
		d.startRotation = line->rotation();
	}
	// Cleared for every kind of element, so that the values of an earlier table do not linger.
	d.startTableColumns.clear();
	d.startTableRows.clear();
	d.startTableCells.clear();
	if (const auto table = dynamic_cast<Item::Table*>(element)) {
		d.startTableRect = table->rect();
		d.startTableCells = Item::Command::CaptureCellInitDraw(table);
		for (auto c = 0, count = table->columnCount(); c != count; ++c) {
			d.startTableColumns.push_back(table->columnWidth(c));
		}
		for (auto r = 0, count = table->rowCount(); r != count; ++r) {
			d.startTableRows.push_back(table->rowHeight(r));
		}
	}
}

// Sets up the drag of the whole selection. mouseMoveEvent moves the elements itself from the lists
// filled here instead of leaving it to the base handler.
void Scene::startGroupMove(QGraphicsSceneMouseEvent *e) {
	auto &d = *_impl;
	// Override cursors are stacked. The flag makes sure that one is set per drag, and
	// mouseReleaseEvent takes off exactly that one.
	if (!d.groupCursorSet) {
		QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
		d.groupCursorSet = true;
	}
	d.movingItems = selectedItemList(false);
	if (const auto shown = view()) {
		// Keeps the view from drawing its own rubber band during the group drag.
		shown->setDragMode(QGraphicsView::NoDrag);
	}
	d.startPositions.clear();
	d.pointer.dragging.clear();
	for (const auto item : d.movingItems) {
		d.pointer.dragging.push_back(Item::CovertBaseItem(item));
	}
	for (const auto item : selectedItemList(true)) {
		d.startPositions.insert(item, item->pos());
	}
	// One locked element holds the whole group in place.
	if (containsLocked(d.movingItems)) {
		d.moving = false;
		d.lockedDrag = true;
	} else {
		// One movable element is enough to start; mouseMoveEvent then skips those that do not
		// allow it.
		d.moving = std::any_of(
			d.movingItems.begin(),
			d.movingItems.end(),
			[](QGraphicsItem *item) {
				return Item::CovertBaseItem(item)->allowsSceneDragMove();
			});
		d.noDrag = !d.moving;
	}
	d.mirrorPressed = false;
	// Off every element the press would go to the scene, which clears
	// its list of selected elements while the dragged ones refuse to be
	// deselected: they would stay marked selected, out of the list.
	const auto onElement = [&] {
		for (const auto item : itemList(e->scenePos(), QPointF(), Qt::DescendingOrder)) {
			if (item != d.selectionBound && Item::CovertBaseItem(item)) {
				return true;
			}
		}
		return false;
	}();
	if (onElement) {
		QGraphicsScene::mousePressEvent(e);
	} else {
		// The base handler would take the focus off an edit in place, as
		// a press on the empty canvas does: a text's editor stayed open.
		if (focusItem()) {
			setFocusItem(nullptr, Qt::MouseFocusReason);
		}
		e->accept();
	}
}

void Scene::rightPress(QGraphicsSceneMouseEvent *e) {
	auto &d = *_impl;
	if (isCableEditor()) {
		e->accept();
		return;
	}
	const auto menu = d.contextMenu.get();
	// An open menu is closed first, so that it can come up again at the new place with the action
	// states of the present selection.
	if (menu && (menu->isVisible() || menu->isActiveWindow())) {
		menu->close();
	}
	if (isFocusTextEditing()) {
		// The canvas menu would take the focus and end the editing; the
		// text's own editor menu opens from the context-menu event.
		e->accept();
		return;
	}
	const auto s1 = selectedItemList(true);
	if (s1.size() == 1) {
		const auto element = Item::CovertBaseItem(s1.front());
		// On a table with a selected range the canvas menu stays shut, but only for a press inside
		// the table's shape; beside it the menu opens as usual.
		if (IsKind(element, Type::Table)
			&& element->shape().contains(element->mapFromScene(e->scenePos()))
			&& TableHasSelectedRange(element)) {
			return;
		}
	}
	if (!menu) {
		QGraphicsScene::mousePressEvent(e);
		return;
	}
	// The states are set anew before each opening, as the same menu object serves all selections.
	// With an RFID element selected, the clipboard actions are hidden and only deleting is
	// offered.
	if (!containsRfid(s1)) {
		setActionVisible(ActionType::Copy, true);
		setActionVisible(ActionType::Cut, true);
		setActionVisible(ActionType::Paste, true);
		setActionEnable(ActionType::Paste, hasGraphicsMimeData());
		if (s1.isEmpty()) {
			setActionEnable(ActionType::Delete, false);
			setActionEnable(ActionType::Copy, false);
			setActionEnable(ActionType::Cut, false);
		} else if (const auto shown = view()) {
			setActionEnable(ActionType::Delete, !shown->allSelectedIsLocked());
			setActionEnable(ActionType::Copy, shown->copyable());
			setActionEnable(ActionType::Cut, shown->cuttable());
		}
	} else {
		setActionVisible(ActionType::Copy, false);
		setActionVisible(ActionType::Cut, false);
		setActionVisible(ActionType::Paste, false);
		setActionEnable(ActionType::Delete, !s1.isEmpty());
	}
	if (const auto shown = view()) {
		// The window flags are passed along because setParent without them would turn the popup
		// window into a plain child widget.
		menu->setParent(shown, menu->windowFlags());
	}
	menu->setAttribute(Qt::WA_TranslucentBackground);
	// Shown without a nested event loop; the actions run the commands.
	menu->popup(e->screenPos());
	e->accept();
}

// Three cases share this handler: a group drag that moves the elements here, a single move or
// resize done by the base handler, and a band or pan that moves no element. The snapping follows
// the move, as it works on the new positions.
void Scene::mouseMoveEvent(QGraphicsSceneMouseEvent *e) {
	const auto batch = SelectionBatch(this);
	auto &d = *_impl;
	d.pointer.mouseModifiers = e->modifiers();
	d.currentPos = e->scenePos();
	if (d.moving && !d.movingItems.isEmpty()) {
		const auto delta = e->scenePos() - e->lastScenePos();
		for (const auto item : d.movingItems) {
			const auto element = Item::CovertBaseItem(item);
			// A mirror copy is not moved here but follows its source.
			if (element->getIsMirrorSelected() || !element->allowsSceneDragMove()) {
				continue;
			}
			// The step since the last event is added to the stored position, which is then
			// replaced by the new one. Starting at x = 10, the steps 3 and 2 give 13 and then 15.
			element->setPos(d.startPositions.value(item, item->pos()) + delta);
			d.startPositions.insert(item, element->pos());
		}
		e->accept();
	} else {
		QGraphicsScene::mouseMoveEvent(e);
	}
	if (d.moving) {
		d.snapping.calculateMovingSnapPosition(d.currentPos);
		d.snapping.calculateMovingBeyondEdge(d.currentPos);
	}
	if (d.scaling) {
		d.snapping.calculateScalingSnapPosition();
		d.snapping.calculateScalingBeyondEdge();
	}
	if (d.moving || d.scaling) {
		d.itemsGeometryChanging.fire_copy(selectedItemList(false));
		d.itemsMoving.fire({});
		showEditAreaBound();
	} else {
		// Reached only when nothing moves or resizes. The band waits for a minimum distance, so a
		// shaky click stays a click: with a start distance of 10, a move by (6, 8) is just enough.
		// Once started, the band stays active even if the pointer comes back.
		if (!d.areaDragStarted
			&& (e->buttons() & Qt::LeftButton)
			&& !d.noDrag
			&& !d.lockedDrag) {
			d.errorToastShown = false;
			const auto distance = QLineF(d.pressPos, d.currentPos).length();
			if (distance >= QApplication::startDragDistance()) {
				d.areaDragStarted = true;
				if (d.pressedRfid) {
					d.pressedRfid->setSelected(false);
				}
			}
		}
		if (d.areaDragStarted) {
			d.pointer.rubberBand = QRectF(d.pressPos, d.currentPos).normalized();
		}
		if (d.lockedDrag) {
			if (const auto shown = view()) {
				shown->notifyLockedDrag();
			}
		}
	}
	if (d.panning) {
		// At most one report in 50 ms, and the first comes no sooner than that after the press. An
		// invalid timer counts as 0, which sends none.
		const auto elapsed = d.panTimer.isValid() ? d.panTimer.elapsed() : 0;
		if (elapsed - d.lastPanTime > 50) {
			d.lastPanTime = elapsed;
			// The whole way since the last report, not only the last step.
			d.pressedMouseMoved.fire_copy(e->screenPos() - d.panAnchor);
			d.panAnchor = e->screenPos();
		}
	}
	d.lastScreenPos = e->screenPos();
}

void Scene::mouseReleaseEvent(QGraphicsSceneMouseEvent *e) {
	auto &d = *_impl;
	d.pointer.mouseModifiers = e->modifiers();
	// The table may have been deleted since the press. Then the pointer is null and the release
	// takes the normal way through the base handler.
	if (const auto table = dynamic_cast<Item::Table*>(d.pressedTable.data())) {
		const auto overlay = d.pressedTableOverlay;
		// Forgotten before the dispatch, so that code called from there does not find a pressed
		// table any more.
		d.pressedTable = nullptr;
		d.pressedTableOverlay = false;
		if (overlay) {
			table->dispatchOverlayMouseEvent(e, false);
		} else {
			table->dispatchToolViewMouseEvent(e, false);
		}
	} else {
		d.pressedTable = nullptr;
		d.pressedTableOverlay = false;
		QGraphicsScene::mouseReleaseEvent(e);
	}
	// Done whichever button was released, so the closed hand cannot stay behind.
	if (d.groupCursorSet) {
		d.groupCursorSet = false;
		QGuiApplication::restoreOverrideCursor();
	}
	if (e->button() == Qt::MiddleButton) {
		d.panning = false;
		if (const auto shown = view()) {
			shown->viewport()->setCursor(Qt::ArrowCursor);
		}
		d.panTimer.invalidate();
		d.lastPanTime = 0;
	} else if (e->button() == Qt::LeftButton) {
		leftRelease(e);
	}
	// Cleared only after leftRelease, and before listeners hear of the release.
	d.pointer.pressed = nullptr;
	d.pointer.mouseModifiers = {};
	d.mouseReleased.fire({});
}

// Copies the state of the press into locals, resets the fields, and only then acts. The steps
// below select, add and record elements, and whatever they call must find the scene at rest.
void Scene::leftRelease(QGraphicsSceneMouseEvent *e) {
	auto &d = *_impl;
	const auto scaling = d.scaling;
	const auto resized = std::exchange(d.resized, nullptr);
	const auto pressPos = d.pressPos;
	const auto pressedRfid = d.pressedRfid;
	const auto moving = d.moving;
	const auto currentPos = d.currentPos;
	const auto areaDragStarted = d.areaDragStarted;
	const auto rfidSelectable = d.pressedRfidSelectable;
	const auto pressPositions = std::exchange(d.pressPositions, {});
	d.movingItems.clear();
	d.startPositions.clear();
	d.pointer.dragging.clear();
	d.pointer.rubberBand = std::nullopt;
	d.pressedRfidSelectable = false;
	d.mirrorPressed = false;
	d.noDrag = false;
	d.lockedDrag = false;
	d.areaDragStarted = false;
	d.moving = false;
	d.scaling = false;
	d.pressedRfid = nullptr;
	d.pressPos = d.currentPos = QPointF();
	delayHideEditAreaBound();
	hideLabelHorCenterLine();
	hideLabelVerCenterLine();
	clearMovingItemAuxiliaryLine();
	clearItemsBeyondEdgeAuxiliaryLine();

	// The delayed selection of a pressed RFID element: it happens only if no band was started in
	// between.
	if (pressedRfid && rfidSelectable && !areaDragStarted) {
		clearSelection(pressedRfid);
		pressedRfid->setSelected(true);
	}
	// With a type chosen, the new element is placed where the button is released, not where it was
	// pressed.
	if (d.chosenType != kNoChosenType) {
		addByType(Type(d.chosenType), e->scenePos());
	}
	if (areaDragStarted) {
		const auto band = itemList(pressPos, currentPos, Qt::DescendingOrder);
		const auto selected = selectedItemList(false);
		auto bandElements = QList<QGraphicsItem*>();
		for (const auto item : band) {
			if (Item::CovertBaseItem(item)) {
				bandElements.push_back(item);
			}
		}
		// True if band and earlier selection disagree about RFID, or if the band holds an RFID
		// element next to others. It is shown only for a band drawn with Ctrl.
		const auto rfidError = ((containsRfid(band) != containsRfid(selected))
				&& !selected.isEmpty())
			|| (containsRfid(band) && bandElements.size() > 1);
		auto lockedShown = false;
		if ((containsLocked(band) != containsLocked(selected))
			&& !selected.isEmpty()
			&& !containsRfid(selected)
			&& containsUnlockedNonRfid(band)) {
			itemErrorHandle(Item::ItemError::NotSupportMultiSelection);
			lockedShown = true;
		} else if (containsLocked(band) && containsUnlockedNonRfid(band)) {
			itemErrorHandle(Item::ItemError::NotSupportMultiSelection);
			lockedShown = true;
		}
		if (isCtrlKeyPressed()) {
			auto picked = QList<QGraphicsItem*>();
			for (const auto item : bandElements) {
				if (item->isSelected()) {
					picked.push_back(item);
				}
			}
			updateCtrlPressedAndSelectedItems(picked);
			if (rfidError) {
				// After the message about locked elements, the RFID warning waits a second, so
				// that one does not cover the other. With the scene as context, the call is
				// dropped if the scene is destroyed before.
				QTimer::singleShot(lockedShown ? 1000 : 0, this, [=, this] {
					showRfidSelectedWarning();
				});
			}
		}
	}
	const auto shown = view();
	const auto s1 = [&] {
		// A pressed copy moves its source, which may not be selected yet.
		auto result = selectedItemList(true);
		for (const auto item : selectedItemList(false)) {
			const auto copy = Item::CovertBaseItem(item);
			const auto source = copy->getIsMirrorSelected()
				? copy->mirrorItem()
				: nullptr;
			if (source && source->scene() == this && !result.contains(source)) {
				result.push_back(source);
			}
		}
		return result;
	}();
	if (!scaling) {
		// Each element is recorded with the distance it really moved, by
		// whatever part of the press moved it (a dragged mirror copy moves
		// its source): a press that moved nothing records nothing.
		auto state = Item::Command::MoveState();
		auto movedAny = false;
		auto items = s1;
		// An element that moved without being selected is added, so the undo step does not miss
		// it.
		for (const auto item : itemList(true)) {
			const auto i = pressPositions.constFind(item);
			if (i != pressPositions.cend()
				&& item->pos() != i.value()
				&& !items.contains(item)) {
				items.push_back(item);
			}
		}
		for (const auto item : items) {
			const auto i = pressPositions.constFind(item);
			// An element without a recorded position gets a zero offset. Selected elements that
			// stayed in place are kept in the step as well, but they alone do not cause one.
			const auto moved = (i != pressPositions.cend())
				? QVector2D(item->pos() - i.value())
				: QVector2D();
			movedAny = movedAny || !moved.isNull();
			state.items.push_back(item);
			state.offsets.push_back(moved);
		}
		if (movedAny && shown) {
			state.skipFirstAlign = true;
			shown->push(new Item::Command::DragMove(
				state,
				this,
				_impl->undoCallback));
		}
		// Every source the drag moved has its copy laid on it again: with
		// copies of other elements in the selection, a press on a copy
		// could move the source and leave its own copy behind.
		for (const auto item : items) {
			const auto source = Item::CovertBaseItem(item);
			const auto copy = source ? source->mirrorItem() : nullptr;
			if (source
				&& !source->getIsMirrorSelected()
				&& !source->mirrorId().isEmpty()
				&& copy
				&& copy->scene() == this) {
				copy->moveMirrorItem();
			}
		}
	}
	// An element the drag's step does not hold (nothing moved, or a handle
	// drag, whose step keeps the alignments) keeps the alignments the press
	// found. Every press's flags are taken here: one left behind would be
	// given back by a later release, over what was set since.
	for (const auto item : itemList(false)) {
		const auto bindable = dynamic_cast<Item::Excel*>(Item::CovertBaseItem(item));
		if (const auto atPress = bindable ? bindable->takeAlignAtPress() : std::nullopt) {
			bindable->horizontalAlign = atPress->horizontal;
			bindable->verticalAlign = atPress->vertical;
		}
	}
	if (scaling && !s1.isEmpty()) {
		// The element noted by startResize comes first, since the selection may hold another one
		// in front. The first selected one stands in if it was deleted meanwhile.
		const auto element = resized
			? resized.data()
			: Item::CovertBaseItem(s1.front());
		// An element being edited in place gets no resize step.
		if (element->isInFocus()) {
			return;
		}
		const auto line = dynamic_cast<Item::Line*>(element);
		if (shown && line) {
			// A line records its segment and rotation: its ends may have
			// turned it.
			if (line->line() != d.startLine
				|| line->rotation() != d.startRotation) {
				auto info = Item::Command::DragLineScale::LineInfo();
				info.item = line;
				info.oldLine = d.startLine;
				info.oldRotation = d.startRotation;
				info.newLine = line->line();
				info.newRotation = line->rotation();
				info.placed = true;
				info.oldPos = d.startPos;
				info.oldOrigin = d.startOrigin;
				info.newPos = line->pos();
				info.newOrigin = line->transformOriginPoint();
				shown->push(new Item::Command::DragLineScale(
					info,
					this,
					_impl->undoCallback));
			}
		} else if (const auto table = dynamic_cast<Item::Table*>(element); shown && table) {
			// An unchanged rectangle records nothing. Otherwise the column widths, row heights and
			// cell values from the start of the drag go along, as the rectangle alone does not
			// tell how the old table was divided.
			if (table->rect() != d.startTableRect) {
				auto info = Item::Command::DragTableScale::ScaleInfo();
				info.item = table;
				info.oldRect = d.startTableRect;
				info.newRect = table->rect();
				info.cellInitDraw = d.startTableCells;
				info.oldColumns = d.startTableColumns;
				info.oldRows = d.startTableRows;
				shown->push(new Item::Command::DragTableScale(
					info,
					this,
					_impl->undoCallback));
			}
		} else if (shown) {
			const auto rotation = element->rotation();
			// Both boxes are turned back by the same angle, so the two corner positions refer to
			// the same unrotated frame.
			const auto before = Unrotated(d.startRect, rotation);
			const auto after = Unrotated(element->sceneBoundingRect(), rotation);
			auto info = Item::Command::DragScale::ScaleInfo();
			info.item = element;
			// The sizes are the element's own: turned back from the scene,
			// 75 comes back as 74.99999999999997, and a bar code takes
			// whole units of its height.
			info.oldRect = QRectF(QPointF(), d.startSize);
			info.newRect = QRectF(QPointF(), element->boundingRect().size());
			info.oldFixedWidth = d.startFixedWidth;
			info.oldPos = before.topLeft();
			info.newPos = after.topLeft();
			info.placed = true;
			// Position, transform origin and rectangle corner are kept together: for a rotated
			// element the position alone does not determine where it shows in the scene.
			info.oldPlace = { d.startPos, d.startOrigin, d.startCorner };
			info.newPlace = {
				element->pos(),
				element->transformOriginPoint(),
				element->rect().topLeft(),
			};
			if (const auto bound = dynamic_cast<Item::Excel*>(element)) {
				info.oldTextWidth = d.startTextWidth;
				info.newTextWidth = TextWidthOf(bound);
				info.oldOutline = d.startOutline;
				if (bound->isMatchExcel()) {
					info.newOutline = bound->outline().translated(
						-element->boundingRect().topLeft());
				}
			}
			shown->push(new Item::Command::DragScale(
				info,
				this,
				_impl->undoCallback));
		}
	}
	// These are the copies taken at the start, as the fields themselves are already reset.
	if (moving || scaling) {
		d.itemsMoveFinished.fire({});
	}
}

void Scene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) {
	// Two quick Ctrl clicks arrive as a double click. It is swallowed here so that it does not act
	// on the element, such as by opening it for editing.
	if (e->button() == Qt::LeftButton
		&& ((e->modifiers() & Qt::ControlModifier) || _impl->pointer.ctrlHeld)) {
		e->accept();
		return;
	}
	QGraphicsScene::mouseDoubleClickEvent(e);
}

} // namespace Graphics
