// Placing new elements and drops onto the canvas.
#include "Graphics/widgets/graphics_scene.h"

#include "Graphics/Item/item_base.h"
#include "Graphics/widgets/graphics_scene_p.h"

#include <QtWidgets/QGraphicsSceneDragDropEvent>

namespace Graphics {

Item::Base *Scene::addRfid() {
	return nullptr;
}

Item::Base *Scene::addImage(const QPointF &pos) {
	(void)pos;
	return nullptr;
}

Item::Base *Scene::addSticker(
		const QPointF &pos,
		std::shared_ptr<Data::Image> image) {
	(void)pos;
	(void)image;
	return nullptr;
}

Item::Base *Scene::addStickerInCenter(std::shared_ptr<Data::Image> image) {
	(void)image;
	return nullptr;
}

void Scene::addLocalImage() {
}

void Scene::onGraphicsChoose(const Core::GraphicsType &kind) {
	_impl->chosenType = int(kind);
}

int Scene::chosenType() const {
	return _impl->chosenType;
}

Item::Base *Scene::addAddress(const QPointF &pos) {
	(void)pos;
	return nullptr;
}

Item::Base *Scene::addText(const QString &text, const QPointF &pos) {
	(void)text;
	(void)pos;
	return nullptr;
}

Item::Base *Scene::addSerialNo(const QPointF &pos) {
	(void)pos;
	return nullptr;
}

Item::Base *Scene::addTime(const QPointF &pos) {
	(void)pos;
	return nullptr;
}

Item::Base *Scene::addQrCode(const QPointF &pos) {
	(void)pos;
	return nullptr;
}

Item::Base *Scene::addTable(const QPointF &pos) {
	(void)pos;
	return nullptr;
}

Item::Base *Scene::addShape(const QPointF &pos) {
	(void)pos;
	return nullptr;
}

Item::Base *Scene::addLine(const QPointF &pos) {
	(void)pos;
	return nullptr;
}

Item::Base *Scene::addBarCode(const QPointF &pos) {
	(void)pos;
	return nullptr;
}

void Scene::onGraphicsApplies(
		const Core::GraphicsType &kind,
		const QString &text,
		bool edited) {
	(void)kind;
	(void)text;
	(void)edited;
}

void Scene::addByType(const Core::GraphicsType &kind, const QPointF &pos) {
	(void)kind;
	(void)pos;
}

void Scene::pushAddCommand(const QList<Item::Base*> &elements) {
	(void)elements;
}

void Scene::dragEnterEvent(QGraphicsSceneDragDropEvent *e) {
	// Drags stay as they come: only the drop reaches the scene's code.
	(void)e;
}

void Scene::dragMoveEvent(QGraphicsSceneDragDropEvent *e) {
	(void)e;
}

void Scene::dropEvent(QGraphicsSceneDragDropEvent *e) {
	(void)e;
}

} // namespace Graphics
