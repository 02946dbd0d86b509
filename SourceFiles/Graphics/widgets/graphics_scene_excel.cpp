// The spreadsheet binding of the scene.
#include "Graphics/widgets/graphics_scene.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/widgets/graphics_scene_excel.h"
#include "Graphics/widgets/graphics_scene_p.h"

namespace Graphics {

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

std::shared_ptr<Data::DataExcelDocument> Scene::excelDoc() const {
	return _impl->excel.document;
}

void Scene::setExcelDoc(std::shared_ptr<Data::DataExcelDocument> document) {
	_impl->excel.document = std::move(document);
}

std::shared_ptr<Data::DataExcelSelected> Scene::excelSelected() const {
	return _impl->excel.selection;
}

void Scene::setExcelSelected(std::shared_ptr<Data::DataExcelSelected> selection) {
	_impl->excel.selection = std::move(selection);
}

int Scene::selectExcelRowIndex() const {
	return _impl->excel.rowIndex;
}

void Scene::setSelectExcelRowIndex(int row) {
	_impl->excel.rowIndex = row;
}

int Scene::lastExcelRowIndex() const {
	return _impl->excel.lastRowIndex;
}

void Scene::setLastExcelRowIndex(int row) {
	_impl->excel.lastRowIndex = row;
}

void Scene::addExcelTextItem(Item::Excel *item) {
	if (item && !item->getIsMirrorSelected() && !isContainsExcelTextItem(item)) {
		_impl->excel.items.push_back(item);
	}
}

void Scene::removeExcelTextItem(Item::Excel *item) {
	_impl->excel.items.erase(
		std::remove_if(
			_impl->excel.items.begin(),
			_impl->excel.items.end(),
			[&](const QPointer<Item::Excel> &bound) {
				return !bound || bound.data() == item;
			}),
		_impl->excel.items.end());
}

bool Scene::isContainsExcelTextItem(Item::Excel *item) const {
	return item && std::any_of(
		_impl->excel.items.begin(),
		_impl->excel.items.end(),
		[&](const QPointer<Item::Excel> &bound) { return bound.data() == item; });
}

int Scene::excelTextItemsCount() const {
	return int(std::count_if(
		_impl->excel.items.begin(),
		_impl->excel.items.end(),
		[](const QPointer<Item::Excel> &bound) { return !bound.isNull(); }));
}

QList<Item::Excel*> Scene::findExcelItemByColumn(int column) const {
	auto result = QList<Item::Excel*>();
	if (column < 0) {
		return result;
	}
	for (const auto &bound : _impl->excel.items) {
		if (bound && bound->excelTextColumn == column) {
			result.push_back(bound.data());
		}
	}
	return result;
}

void syncTextWidthAfterExcelConversion(Item::Excel *element) {
	(void)element;
}

void Scene::importExcel(
		QString name,
		QString path,
		std::shared_ptr<Data::DataExcelSelected> selection,
		std::function<void()> cancel,
		ExcelBindDone done) {
	(void)name;
	(void)path;
	(void)selection;
	(void)cancel;
	(void)done;
}

void Scene::removeExcel() {
}

bool Scene::checkExcelFileMimeType(const QString &path) {
	(void)path;
	return false;
}

bool Scene::isCurrentExcelFile(const QString &path) const {
	(void)path;
	return false;
}

bool Scene::isFirstImportFile() const {
	return true;
}

void Scene::addExcelItemColSelTypes(Item::Excel *element) {
	(void)element;
}

void Scene::removeExcelItemColSelTypes(int column) {
	(void)column;
}

bool Scene::isContainsRfidColType(QList<QMap<Core::GraphicsType, int>> &kinds) {
	(void)kinds;
	return false;
}

QList<QMap<Core::GraphicsType, int>> Scene::noMatchExcelItemColSelTypes(
		QList<QMap<Core::GraphicsType, int>> &kinds,
		QList<Item::Excel*> &items) {
	(void)kinds;
	(void)items;
	return QList<QMap<Core::GraphicsType, int>>();
}

QList<Item::Excel*> Scene::removeNoMatchColSelTypeExcelItems(
		QList<QMap<Core::GraphicsType, int>> &kinds,
		QList<Item::Excel*> &items) {
	(void)kinds;
	(void)items;
	return QList<Item::Excel*>();
}

void Scene::changeItemsCodeFormat(
		int column,
		Core::GraphicsType type,
		int code) {
	(void)column;
	(void)type;
	(void)code;
}

void Scene::updateExcelItemCodeTypeToDataSelected(
		QGraphicsItem *item,
		int value,
		std::shared_ptr<Data::DataExcelSelected> &selection) {
	(void)item;
	(void)value;
	(void)selection;
}

int Scene::selectExcelRowCount() const {
	return _impl->excel.selectedRowCount;
}

int Scene::getExcelCurrentInt() const {
	return _impl->excel.currentInt;
}

void Scene::setExcelCurrentInt(int row) {
	_impl->excel.currentInt = row;
}

void Scene::setSelectExcelRowCount(int count) {
	if (_impl->excel.selectedRowCount != count) {
		_impl->excel.selectedRowCount = count;
		_impl->selectExcelRowCountChanged.fire_copy(count);
	}
}

bool Scene::isExcelRebindPending() const {
	return _impl->excel.rebindPending;
}

void Scene::initExcelTextLayout(
		QList<Item::Excel*> items,
		bool relayoutAll,
		bool ordered) {
	(void)items;
	(void)relayoutAll;
	(void)ordered;
}

void Scene::initExcelTextHorizontalLayout(QList<Item::Excel*> items) {
	(void)items;
}

void Scene::initExcelTextVerticalLayout(QList<Item::Excel*> items) {
	(void)items;
}

void Scene::excelTextHorizonLayout(QList<Item::Excel*> items) {
	(void)items;
}

void Scene::excelTextHorizonLayoutWithVer(QList<Item::Excel*> items) {
	(void)items;
}

void Scene::excelTextVerticalLayout(QList<Item::Excel*> items) {
	(void)items;
}

void Scene::excelTextVerticalLayoutWithVer(QList<Item::Excel*> items) {
	(void)items;
}

double Scene::excelImportVerticalStep(const Item::Excel *element) const {
	(void)element;
	return 0.;
}

double Scene::excelImportHorizontalStep(const Item::Excel *element) const {
	(void)element;
	return 0.;
}

Item::Excel *Scene::displayedExcelImportAnchor(const QList<Item::Excel*> &items) const {
	(void)items;
	return nullptr;
}

QList<Item::Excel*> Scene::buildOrderedExcelLayoutItems() const {
	return QList<Item::Excel*>();
}

std::vector<Scene::ExcelItemLayoutSnapshot> Scene::captureExcelItemLayoutSnapshot() const {
	return {};
}

void Scene::setPendingExcelPreviewLayout(
		std::vector<ExcelItemLayoutSnapshot> snapshots) {
	_impl->excel.pendingPreviewLayout = std::move(snapshots);
}

bool Scene::applyPendingExcelPreviewLayout() {
	return false;
}

void Scene::excelItemAlign(AlignDirection direction, int vertical) {
	(void)direction;
	(void)vertical;
}

Item::Excel *Scene::addExcel(
		const QString &text,
		const QPointF &pos,
		Core::GraphicsType type,
		bool mirror,
		bool serial) {
	(void)text;
	(void)pos;
	(void)type;
	(void)mirror;
	(void)serial;
	return nullptr;
}

void Scene::initExcelText(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection) {
	(void)document;
	(void)selection;
}

void Scene::initExcelTextAsync(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection,
		std::function<void()> done,
		int rowIndex,
		ExcelTextAsyncLayoutMode mode) {
	(void)document;
	(void)selection;
	(void)rowIndex;
	(void)mode;
	if (done) {
		done();
	}
}

void Scene::bindExcelText(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection) {
	(void)document;
	(void)selection;
}

void Scene::applyExcelText(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection,
		const ExcelTextApplyOptions &options,
		const ExcelTextApplyPlan *plan) {
	(void)document;
	(void)selection;
	(void)options;
	(void)plan;
}

void Scene::processExcelTextItemLoad(int generation) {
	(void)generation;
}

bool Scene::canLoadExcelTextAsync(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection) const {
	(void)document;
	(void)selection;
	return false;
}

void Scene::startExcelTextItemLoad(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection,
		ExcelTextApplyOptions options,
		bool incremental,
		ExcelTextAsyncLayoutMode mode,
		std::function<void()> done) {
	(void)document;
	(void)selection;
	(void)options;
	(void)incremental;
	(void)mode;
	(void)done;
}

Scene::ExcelTextApplyPlan Scene::buildExcelTextApplyPlan(
		const QString &path,
		std::shared_ptr<Data::DataExcelSelected> selection,
		int rowIndex,
		bool continuous) {
	(void)path;
	(void)selection;
	(void)rowIndex;
	(void)continuous;
	return ExcelTextApplyPlan();
}

void Scene::reconcileExcelTextLoadItems() {
}

void Scene::finishExcelTextItemLoad(int generation) {
	(void)generation;
}

void Scene::cancelExcelTextItemLoad() {
}

void Scene::waitForExcelTextItemLoads() {
}

Scene::ExcelBindDone Scene::excelImportHandler() {
	return ExcelBindDone();
}

QString Scene::loadExcelText(const nlohmann::json &object, int row) {
	(void)object;
	(void)row;
	return QString();
}

nlohmann::json Scene::reloadText(const nlohmann::json &object, int row) {
	(void)row;
	return object;
}

void Scene::previewExcelText(int row) {
	(void)row;
}

void Scene::setExcelPreviewSourceData(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection,
		bool keep,
		bool keepOrigins) {
	(void)document;
	(void)selection;
	(void)keep;
	(void)keepOrigins;
}

void Scene::hideExcelPreviewItems() {
}

void Scene::clearExcelPreviewItems() {
}

void Scene::removeHiddenExcelPreviewItems(bool restoreKept) {
	(void)restoreKept;
}

void Scene::applyBoundTextLayout(int layout) {
	(void)layout;
}

void Scene::relayoutBoundTexts() {
}

void Scene::connectTextEditCommit(Item::Base *text) {
	(void)text;
}

void Scene::connectTableEditCommit(Item::Base *table) {
	(void)table;
}

Item::Base *Scene::editExcel(QGraphicsItem *item, Core::GraphicsType type) {
	(void)item;
	(void)type;
	return nullptr;
}

Item::Base *Scene::editSerialNumber(
		QGraphicsItem *item,
		Core::GraphicsType type) {
	(void)item;
	(void)type;
	return nullptr;
}

void Scene::changeItemsType(Core::GraphicsType kind) {
	(void)kind;
}

void Scene::changeSerialNumberItemsType(Core::GraphicsType kind) {
	(void)kind;
}

} // namespace Graphics
