// Tool-bar commands, clipboard, guides, alignment, position edits and
// mirror copies.
#include "Graphics/widgets/graphics_scene.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/label_file.h"
#include "Graphics/widgets/graphics_scene_p.h"

#include <QtCore/QFileInfo>

namespace Graphics {
namespace {

bool AlignToSelection = true;

} // namespace

const char *Scene::graphicsDragPropertyName() {
	return LabelFile::kDragProperty;
}

void Scene::removeElem(const QList<QGraphicsItem*> &items) {
	takeOut(items, false);
}

void Scene::removeElem(std::initializer_list<QGraphicsItem*> items) {
	removeElem(QList<QGraphicsItem*>(items));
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
			&& _impl->excel.selection
			&& _impl->excel.selection->selectedColumns.count(column)
			&& findExcelItemByColumn(column).isEmpty()) {
			// The selection may be shared with undo commands.
			_impl->excel.selection = _impl->excel.selection->copy();
			_impl->excel.selection->removeColSelected(column);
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
			&& !(_impl->excel.document && _impl->excel.document->path == excelPath)) {
			_impl->excel.document = std::make_shared<Data::DataExcelDocument>(
				excelPath);
		}
		const auto headerBefore = !_impl->excel.selection
			|| _impl->excel.selection->firstRowAsHeader;
		_impl->excel.selection = selection ? selection->copy() : nullptr;
		const auto headerAfter = !_impl->excel.selection
			|| _impl->excel.selection->firstRowAsHeader;
		_impl->excel.lastRowIndex = _impl->excel.rowIndex;
		_impl->excel.rowIndex = std::max(rowIndex, 0);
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
			|| !_impl->excel.document
			|| !_impl->excel.selection) {
			continue;
		}
		const auto column = bindable->excelTextColumn;
		if (const auto text = safeExcelDisplayText(
				_impl->excel.document,
				_impl->excel.selection,
				_impl->excel.rowIndex,
				column,
				Core::GraphicsType(bindable->type()))) {
			bindable->setText(*text);
		}
		if (column >= 0 && !_impl->excel.selection->selectedColumns.count(column)) {
			_impl->excel.selection = _impl->excel.selection->copy();
			_impl->excel.selection->setColSelected(column);
		}
		addExcelTextItem(bindable);
	}
}

bool Scene::alignToSelection() {
	return AlignToSelection;
}

void Scene::setAlignToSelection(bool value) {
	AlignToSelection = value;
}

void Scene::onToolBarClicked(const ToolBar::Index &index) {
	(void)index;
}

void Scene::onToolBarAlignClicked(std::tuple<ToolBar::Index, int> choice) {
	(void)choice;
}

void Scene::bindMethods() {
}

void Scene::align() {
}

void Scene::viewData() {
}

bool Scene::hasGraphicsMimeData() const {
	return false;
}

void Scene::copySelectedItem() {
}

void Scene::cutSelectedItem() {
}

void Scene::paste() {
}

void Scene::remove() {
}

void Scene::removeElem(bool skipElementInTextEdit) {
	(void)skipElementInTextEdit;
}

void Scene::removeRfidItemByUndo() {
}

void Scene::removeRfidItem() {
}

int Scene::pasteCounter() const {
	return _impl->edit.pasteCounter;
}

void Scene::showEditAreaBound() {
}

void Scene::hideEditAreaBound() {
}

void Scene::delayHideEditAreaBound() {
}

void Scene::showLabelHorCenterLine() {
}

void Scene::showLabelVerCenterLine() {
}

void Scene::hideLabelHorCenterLine() {
}

void Scene::hideLabelVerCenterLine() {
}

void Scene::delayHideLabelCenterLine() {
}

void Scene::movingItemAuxiliaryLine() {
}

void Scene::clearMovingItemAuxiliaryLine() {
}

void Scene::delayClearMovingItemAuxiliaryLine() {
}

void Scene::moveItemsBeyondEdgeAuxiliaryLine() {
}

void Scene::clearItemsBeyondEdgeAuxiliaryLine() {
}

void Scene::delayClearItemsBeyondEdgeAuxiliaryLine() {
}

bool Scene::isEditAreaBoundShown() const {
	return _impl->edit.editAreaBoundShown;
}

bool Scene::isLabelHorCenterLineShown() const {
	return _impl->edit.horCenterLineShown;
}

bool Scene::isLabelVerCenterLineShown() const {
	return _impl->edit.verCenterLineShown;
}

const QList<QLineF> &Scene::movingItemGuideLines() const {
	return _impl->edit.movingItemLines;
}

const QList<QLineF> &Scene::beyondEdgeGuideLines() const {
	return _impl->edit.beyondEdgeLines;
}

void Scene::moveLeft() {
}

void Scene::moveHorCenter() {
}

void Scene::moveRight() {
}

void Scene::moveTop() {
}

void Scene::moveVerCenter() {
}

void Scene::moveBottom() {
}

void Scene::horizontalEquidistant() {
}

void Scene::verticalEquidistant() {
}

void Scene::arrangeEquidistant(bool horizontal) {
	(void)horizontal;
}

void Scene::clockwise() {
}

void Scene::anticlockwise() {
}

void Scene::lock() {
}

void Scene::unlock() {
}

Item::Base *Scene::findLeftUnLockItem() const {
	return nullptr;
}

Item::Base *Scene::findRightUnLockItem() const {
	return nullptr;
}

Item::Base *Scene::findTopUnLockItem() const {
	return nullptr;
}

Item::Base *Scene::findBottomUnLockItem() const {
	return nullptr;
}

Item::Base *Scene::findMatchUnLockItem(
		std::function<bool(const Item::Base*, const Item::Base*)> better) const {
	(void)better;
	return nullptr;
}

QRectF Scene::selectionUnLockArea() const {
	return QRectF();
}

void Scene::baseInfoChanged(std::tuple<int, double, double> edit) {
	(void)edit;
}

void Scene::mirror() {
}

void Scene::reCreateAllMirrorItem() {
}

void Scene::removeAllMirrorItem() {
}

bool Scene::isExistMirrorItem() const {
	return false;
}

} // namespace Graphics
