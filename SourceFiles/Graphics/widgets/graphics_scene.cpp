#include "Graphics/widgets/graphics_scene.h"

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_factory.h"
#include "Graphics/Item/item_mirror.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "styles/style_Graphics.h"

#include <QtCore/QUuid>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>

#include <cmath>

namespace Graphics {
namespace {

constexpr auto kEditorDpi = 203;
constexpr auto kTemplateNameLimit = 30;

} // namespace

Scene::Scene(
	std::shared_ptr<Graphics::Template> header,
	QObject *parent,
	bool renderOnly,
	bool printRendering)
: QGraphicsScene(parent)
, _header(std::move(header))
, _label(_header->label())
, _renderOnly(renderOnly || printRendering)
, _printRendering(printRendering)
, _selectColor(st::itemBorder.color->c) {
	setSceneRect(_header->rect(kEditorDpi));
	setProperty("direct", int(_header->direction()));
}

Scene::~Scene() {
	// The elements go while the scene is whole.
	_selectionBound = nullptr;
	clear();
}

std::shared_ptr<Graphics::Template> Scene::Template() const {
	return _header;
}

Core::Label Scene::currentLabel() const {
	return _label;
}

void Scene::setCurrentLabel(Core::Label label) {
	label.templateName = label.templateName.left(kTemplateNameLimit);
	_label = label;
	_header->bindLabel(_label);
}

QRectF Scene::sceneBackgroundRect() const {
	return sceneRect();
}

bool Scene::isNeededAdaptiveContinousLabel() const {
	return _adaptiveLength;
}

void Scene::setNeededAdaptiveContinousLabel(bool adaptive) {
	_adaptiveLength = adaptive;
}

bool Scene::isRenderOnly() const {
	return _renderOnly;
}

bool Scene::isPrintRendering() const {
	return _printRendering;
}

View *Scene::view() const {
	for (const auto view : views()) {
		if (const auto result = qobject_cast<View*>(view)) {
			return result;
		}
	}
	return nullptr;
}

QList<QGraphicsItem*> Scene::itemList(bool withoutMirrors) const {
	auto result = QList<QGraphicsItem*>();
	for (const auto item : items(Qt::DescendingOrder)) {
		const auto element = Item::CovertBaseItem(item);
		if (element && !(withoutMirrors && element->getIsMirrorSelected())) {
			result.push_back(item);
		}
	}
	return result;
}

QList<QGraphicsItem*> Scene::selectedItemList(bool withoutMirrors) const {
	auto result = itemList(withoutMirrors);
	result.erase(
		std::remove_if(result.begin(), result.end(), [](QGraphicsItem *item) {
			return !item->isSelected();
		}),
		result.end());
	return result;
}

bool Scene::containsRfid(const QList<QGraphicsItem*> &items) {
	return std::any_of(items.begin(), items.end(), [](QGraphicsItem *item) {
		const auto element = Item::CovertBaseItem(item);
		return element && element->isRfidItem();
	});
}

void Scene::bringForward(QGraphicsItem *item) {
	const auto element = Item::CovertBaseItem(item);
	auto top = item->zValue();
	auto raise = false;
	for (const auto other : itemList(false)) {
		if (other == item
			|| (element && other == element->mirrorItem())
			|| other->zValue() < item->zValue()) {
			continue;
		}
		top = std::max(top, other->zValue());
		raise = true;
	}
	if (raise) {
		item->setZValue(std::floor(top) + 1.);
	}
}

Item::Base *Scene::addMirrorItem(Item::Base *item) {
	if (!item || item->isRfidItem()) {
		return nullptr;
	}
	auto context = Item::ReadContext();
	context.mirror = true;
	context.header = _header;
	auto copy = Item::BuildFromRecord(item->serialization(), context);
	if (!copy) {
		return nullptr;
	}
	const auto result = copy.release();
	const auto id = QUuid::createUuid().toString(QUuid::WithoutBraces);
	item->setMirrorId(id);
	result->setMirrorId(id);
	result->setMirrorItem(item);
	result->setIsMirrorSelected(true);
	result->setTransformOriginPoint(result->boundingRect().center());
	result->setRotation(std::fmod(item->rotation() + 180., 360.));
	addItem(result);
	result->moveMirrorItem();
	result->setSelected(true);
	result->setZValue(item->zValue());
	result->setFlag(QGraphicsItem::ItemIsMovable, false);
	return result;
}

void Scene::onUndoCommandCallback(int id, Item::Command::Action action) {
	updateSelectionBound();
	if (const auto shown = view()) {
		shown->setSaved(false);
	}
	_undoCommandChanged.fire({ id, action });
}

std::function<void(int, Item::Command::Action)> Scene::undoCallback() {
	return [this](int id, Item::Command::Action action) {
		onUndoCommandCallback(id, action);
	};
}

auto Scene::undoCommandChanged() const
-> rpl::producer<std::tuple<int, Item::Command::Action>> {
	return _undoCommandChanged.events();
}

void Scene::updateSelectionBound() {
	const auto selected = selectedItemList(false);
	const auto pair = (selected.size() == 2)
		&& (Item::CovertBaseItem(selected[0])->mirrorItem()
			== Item::CovertBaseItem(selected[1]));
	if (selected.size() < 2 || pair) {
		hideSelectionBound();
		return;
	}
	auto bounds = QRectF();
	for (const auto item : selected) {
		bounds |= item->sceneBoundingRect();
	}
	const auto frame = ensureSelectionBound();
	frame->setRect(bounds);
	frame->show();
}

void Scene::hideSelectionBound() {
	if (_selectionBound) {
		_selectionBound->hide();
	}
}

Item::MultiSelectBorder *Scene::ensureSelectionBound() {
	if (!_selectionBound) {
		_selectionBound = new Item::MultiSelectBorder();
		_selectionBound->hide();
		addItem(_selectionBound);
	}
	return _selectionBound;
}

void Scene::setElementSelectColor(const QColor &color) {
	_selectColor = color;
	update();
}

QColor Scene::elementSelectColor() const {
	return _selectColor;
}

Scene::PointerState &Scene::pointerState() {
	return _pointer;
}

const Scene::PointerState &Scene::pointerState() const {
	return _pointer;
}

bool Scene::isCtrlKeyPressed() const {
	return _pointer.ctrlHeld
		|| (_pointer.mouseModifiers & Qt::ControlModifier);
}

QList<QGraphicsItem*> Scene::ctrlSelectedItemList() const {
	auto result = QList<QGraphicsItem*>();
	for (const auto &item : _pointer.ctrlSelected) {
		if (item) {
			result.push_back(item.data());
		}
	}
	return result;
}

QList<QGraphicsItem*> Scene::getDragAreaItems() const {
	auto result = QList<QGraphicsItem*>();
	if (!_pointer.rubberBand) {
		return result;
	}
	for (const auto item : itemList(false)) {
		const auto element = Item::CovertBaseItem(item);
		if (element->sceneContentRect().intersects(*_pointer.rubberBand)) {
			result.push_back(item);
		}
	}
	return result;
}

void Scene::keyPressEvent(QKeyEvent *e) {
	if (e->key() == Qt::Key_Control && !e->isAutoRepeat()) {
		_pointer.ctrlHeld = true;
		_pointer.ctrlSelected.clear();
		for (const auto item : selectedItemList(false)) {
			_pointer.ctrlSelected.push_back(Item::CovertBaseItem(item));
		}
	}
	QGraphicsScene::keyPressEvent(e);
}

void Scene::keyReleaseEvent(QKeyEvent *e) {
	if (e->key() == Qt::Key_Control && !e->isAutoRepeat()) {
		_pointer.ctrlHeld = false;
		_pointer.ctrlSelected.clear();
	}
	QGraphicsScene::keyReleaseEvent(e);
}

void Scene::mousePressEvent(QGraphicsSceneMouseEvent *e) {
	const auto view = e->widget() ? e->widget()->parentWidget() : nullptr;
	const auto graphicsView = qobject_cast<QGraphicsView*>(view);
	const auto item = itemAt(
		e->scenePos(),
		graphicsView ? graphicsView->transform() : QTransform());
	_pointer.pressed = Item::CovertBaseItem(item);
	_pointer.mouseModifiers = e->modifiers();
	QGraphicsScene::mousePressEvent(e);
}

void Scene::mouseMoveEvent(QGraphicsSceneMouseEvent *e) {
	_pointer.mouseModifiers = e->modifiers();
	QGraphicsScene::mouseMoveEvent(e);
}

void Scene::mouseReleaseEvent(QGraphicsSceneMouseEvent *e) {
	_pointer.mouseModifiers = e->modifiers();
	QGraphicsScene::mouseReleaseEvent(e);
	_pointer.pressed = nullptr;
	_pointer.mouseModifiers = {};
}

} // namespace Graphics
