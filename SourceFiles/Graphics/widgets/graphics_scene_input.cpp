// Pointer and keyboard handling on the canvas.
#include "Graphics/widgets/graphics_scene.h"

#include "Graphics/Item/item_base.h"
#include "Graphics/widgets/graphics_scene_p.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>

namespace Graphics {

QCursor Scene::makeCursor() const {
	return QCursor(Qt::CustomCursor);
}

void Scene::contextMenuEvent(QGraphicsSceneContextMenuEvent *e) {
	QGraphicsScene::contextMenuEvent(e);
}

void Scene::focusOutEvent(QFocusEvent *e) {
	QGraphicsScene::focusOutEvent(e);
}

void Scene::keyPressEvent(QKeyEvent *e) {
	auto &pointer = _impl->pointer;
	if (e->key() == Qt::Key_Control && !e->isAutoRepeat()) {
		pointer.ctrlHeld = true;
		pointer.ctrlSelected.clear();
		for (const auto item : selectedItemList(false)) {
			pointer.ctrlSelected.push_back(Item::CovertBaseItem(item));
		}
	}
	QGraphicsScene::keyPressEvent(e);
}

void Scene::keyReleaseEvent(QKeyEvent *e) {
	auto &pointer = _impl->pointer;
	if (e->key() == Qt::Key_Control && !e->isAutoRepeat()) {
		pointer.ctrlHeld = false;
		pointer.ctrlSelected.clear();
	}
	QGraphicsScene::keyReleaseEvent(e);
}

void Scene::mousePressEvent(QGraphicsSceneMouseEvent *e) {
	const auto view = e->widget() ? e->widget()->parentWidget() : nullptr;
	const auto graphicsView = qobject_cast<QGraphicsView*>(view);
	const auto item = itemAt(
		e->scenePos(),
		graphicsView ? graphicsView->transform() : QTransform());
	_impl->pointer.pressed = Item::CovertBaseItem(item);
	_impl->pointer.mouseModifiers = e->modifiers();
	QGraphicsScene::mousePressEvent(e);
}

void Scene::mouseMoveEvent(QGraphicsSceneMouseEvent *e) {
	_impl->pointer.mouseModifiers = e->modifiers();
	QGraphicsScene::mouseMoveEvent(e);
}

void Scene::mouseReleaseEvent(QGraphicsSceneMouseEvent *e) {
	_impl->pointer.mouseModifiers = e->modifiers();
	QGraphicsScene::mouseReleaseEvent(e);
	_impl->pointer.pressed = nullptr;
	_impl->pointer.mouseModifiers = {};
}

void Scene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) {
	QGraphicsScene::mouseDoubleClickEvent(e);
}

void Scene::startResize() {
}

void Scene::startGroupMove() {
}

void Scene::leftPress(QGraphicsSceneMouseEvent *e) {
	(void)e;
}

void Scene::rightPress(QGraphicsSceneMouseEvent *e) {
	(void)e;
}

void Scene::leftRelease(QGraphicsSceneMouseEvent *e) {
	(void)e;
}

} // namespace Graphics
