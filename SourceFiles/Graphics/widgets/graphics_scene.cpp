#include "Graphics/widgets/graphics_scene.h"

#include "Graphics/Item/Command/command_base.h"
#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_factory.h"
#include "Graphics/Item/item_mirror.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "styles/style_Graphics.h"

#include <QtCore/QFileInfo>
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

std::shared_ptr<Data::DataExcelDocument> Scene::excelDoc() const {
	return _excelDocument;
}

void Scene::setExcelDoc(std::shared_ptr<Data::DataExcelDocument> document) {
	_excelDocument = std::move(document);
}

std::shared_ptr<Data::DataExcelSelected> Scene::excelSelected() const {
	return _excelSelected;
}

void Scene::setExcelSelected(std::shared_ptr<Data::DataExcelSelected> selection) {
	_excelSelected = std::move(selection);
}

int Scene::selectExcelRowIndex() const {
	return _excelRowIndex;
}

void Scene::setSelectExcelRowIndex(int row) {
	_excelRowIndex = row;
}

int Scene::lastExcelRowIndex() const {
	return _lastExcelRowIndex;
}

void Scene::setLastExcelRowIndex(int row) {
	_lastExcelRowIndex = row;
}

void Scene::addExcelTextItem(Item::Excel *item) {
	if (item && !item->getIsMirrorSelected() && !isContainsExcelTextItem(item)) {
		_excelTextItems.push_back(item);
	}
}

void Scene::removeExcelTextItem(Item::Excel *item) {
	_excelTextItems.erase(
		std::remove_if(
			_excelTextItems.begin(),
			_excelTextItems.end(),
			[&](const QPointer<Item::Excel> &bound) {
				return !bound || bound.data() == item;
			}),
		_excelTextItems.end());
}

bool Scene::isContainsExcelTextItem(Item::Excel *item) const {
	return item && std::any_of(
		_excelTextItems.begin(),
		_excelTextItems.end(),
		[&](const QPointer<Item::Excel> &bound) { return bound.data() == item; });
}

int Scene::excelTextItemsCount() const {
	return int(std::count_if(
		_excelTextItems.begin(),
		_excelTextItems.end(),
		[](const QPointer<Item::Excel> &bound) { return !bound.isNull(); }));
}

QList<Item::Excel*> Scene::findExcelItemByColumn(int column) const {
	auto result = QList<Item::Excel*>();
	if (column < 0) {
		return result;
	}
	for (const auto &bound : _excelTextItems) {
		if (bound && bound->excelTextColumn == column) {
			result.push_back(bound.data());
		}
	}
	return result;
}

void Scene::removeElem(const QList<QGraphicsItem*> &items) {
	takeOut(items, false);
}

void Scene::doDeleteNewItem(const QList<QGraphicsItem*> &items) {
	if (!items.isEmpty()) {
		takeOut(items, true);
	}
}

void Scene::takeOut(const QList<QGraphicsItem*> &items, bool evenLocked) {
	auto removed = false;
	for (const auto item : items) {
		const auto element = Item::CovertBaseItem(item);
		if (!element
			|| element->scene() != this
			|| (!evenLocked && element->isLocked())) {
			continue;
		}
		const auto bindable = dynamic_cast<Item::Excel*>(element);
		if (bindable) {
			removeExcelTextItem(bindable);
		}
		removeItem(element);
		removed = true;
		const auto column = bindable ? bindable->excelTextColumn : -1;
		if (column >= 0
			&& _excelSelected
			&& _excelSelected->selectedColumns.count(column)
			&& findExcelItemByColumn(column).isEmpty()) {
			// The selection may be shared with undo commands.
			_excelSelected = _excelSelected->copy();
			_excelSelected->removeColSelected(column);
		}
	}
	if (removed) {
		if (const auto shown = view()) {
			shown->setSaved(false);
		}
	}
}

void Scene::doAddOldItem(
		QList<QGraphicsItem*> items,
		const QString &excelPath,
		std::shared_ptr<Data::DataExcelSelected> selection,
		int rowIndex,
		bool restoreBinding) {
	if (restoreBinding) {
		if (!excelPath.isEmpty()
			&& QFileInfo(excelPath).isFile()
			&& !(_excelDocument && _excelDocument->path == excelPath)) {
			_excelDocument = std::make_shared<Data::DataExcelDocument>(
				excelPath);
		}
		const auto headerBefore = !_excelSelected
			|| _excelSelected->firstRowAsHeader;
		_excelSelected = selection ? selection->copy() : nullptr;
		const auto headerAfter = !_excelSelected
			|| _excelSelected->firstRowAsHeader;
		_lastExcelRowIndex = _excelRowIndex;
		_excelRowIndex = std::max(rowIndex, 0);
		if (items.isEmpty() && headerBefore != headerAfter) {
			for (const auto item : itemList(false)) {
				if (dynamic_cast<Item::Excel*>(item)) {
					items.push_back(item);
				}
			}
		}
	}
	for (const auto item : items) {
		const auto element = Item::CovertBaseItem(item);
		if (!element) {
			continue;
		}
		// Every element comes back, so none is lost; a bound one takes
		// the row's text only while a binding is there to give it.
		if (element->scene() != this) {
			addItem(element);
		}
		const auto bindable = dynamic_cast<Item::Excel*>(element);
		if (!bindable
			|| !bindable->isMatchExcel()
			|| bindable->getIsMirrorSelected()
			|| !_excelDocument
			|| !_excelSelected) {
			continue;
		}
		const auto column = bindable->excelTextColumn;
		if (const auto text = safeExcelDisplayText(
				_excelDocument,
				_excelSelected,
				_excelRowIndex,
				column,
				Core::GraphicsType(bindable->type()))) {
			bindable->setText(*text);
		}
		if (column >= 0 && !_excelSelected->selectedColumns.count(column)) {
			_excelSelected = _excelSelected->copy();
			_excelSelected->setColSelected(column);
		}
		addExcelTextItem(bindable);
	}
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

bool isCodeLikeGraphicsType(Core::GraphicsType type) {
	return (type == Core::GraphicsType::QrCode)
		|| (type == Core::GraphicsType::BarCode)
		|| (type == Core::GraphicsType::Rfid);
}

std::optional<QString> safeExcelDisplayText(
		const std::shared_ptr<Data::DataExcelDocument> &document,
		const std::shared_ptr<Data::DataExcelSelected> &selection,
		int position,
		int column,
		Core::GraphicsType type) {
	if (!document
		|| !selection
		|| document->sheetCount < 1
		|| selection->selectedSheet < 0
		|| selection->selectedSheet >= document->sheetCount
		|| selection->selectedRows.empty()) {
		return std::nullopt;
	}
	const auto &sheet = document->sheetData(selection->selectedSheet);
	if (sheet.rowCount < 1 || column < 0 || column >= sheet.colCount) {
		return std::nullopt;
	}
	const auto rows = selection->rowSelected();
	const auto clamped = std::clamp(position, 0, int(rows.size()) - 1);
	const auto row = rows[clamped];
	if (row < 0 || row >= sheet.rowCount || row >= int(sheet.rows.size())) {
		return std::nullopt;
	}
	const auto &cells = sheet.rows[row];
	if (column >= int(cells.size())) {
		return std::nullopt;
	}
	const auto &text = cells[column];
	if (isCodeLikeGraphicsType(type) || !selection->firstRowAsHeader) {
		return text;
	}
	if (sheet.rows.empty() || column >= int(sheet.rows.front().size())) {
		return std::nullopt;
	}
	return QString("%1:%2").arg(sheet.rows.front()[column], text);
}

} // namespace Graphics
