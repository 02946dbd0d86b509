// The spreadsheet binding of the scene: the bound state, importing a file,
// removing the binding and the element kinds per column.
#include "Graphics/widgets/graphics_scene.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Data/data_import.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/widgets/graphics_scene_excel.h"
#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/scene_services.h"
#include "base/logs.h"
#include "lang/lang_instance.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QUndoStack>

#include <algorithm>
#include <set>

namespace Graphics {
namespace {

// A file of 5 MiB or more is not imported.
constexpr auto kMaxImportSize = qint64(5) * 1024 * 1024;

// The stored bar-code value for each position of the panel's list.
constexpr int kBarCodeStoredValue[] = {
	1, 2, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
};

using ColumnTypes = QList<QMap<Core::GraphicsType, int>>;

// With no tip box installed this stays silent; importExcel still calls the caller's cancel after
// it, so a refusal without a box is not lost.
void ShowImportTip(ushort key) {
	if (const auto &show = InstalledSceneServices().showTipBox) {
		show(
			Lang::details::Current(lng_default_title),
			Lang::details::Current(key),
			Lang::details::Current(lng_sure));
	}
}

// A file that cannot be opened gives false, and so does one shorter than the magic, as read() then
// returns fewer bytes and the comparison fails.
[[nodiscard]] bool StartsWith(const QString &path, const QByteArray &magic) {
	auto file = QFile(path);
	return file.open(QIODevice::ReadOnly) && (file.read(magic.size()) == magic);
}

} // namespace

// The kinds listed here matter twice: BoundCellText gives them the bare cell without the header,
// and addExcelItemColSelTypes stores their code format where other kinds store 0.
bool isCodeLikeGraphicsType(Core::GraphicsType type) {
	return (type == Core::GraphicsType::QrCode)
		|| (type == Core::GraphicsType::BarCode)
		|| (type == Core::GraphicsType::Rfid);
}

std::optional<QString> BoundCellText(
		const std::vector<QString> &values,
		const std::vector<QString> *header,
		int column,
		Core::GraphicsType type) {
	// The sign is tested before the index is used, so the column -1 of an unbound element ends
	// here.
	if (column < 0 || column >= int(values.size())) {
		return std::nullopt;
	}
	const auto &text = values[column];
	// With the header {"Name", "Qty"} and the cells {"Bolt", "7"}, column 1 gives "Qty:7" for a
	// text and "7" for a QR code. A code never looks at the header, so a header row that is too
	// short does not cost it its text.
	if (isCodeLikeGraphicsType(type) || !header) {
		return text;
	} else if (column >= int(header->size())) {
		return std::nullopt;
	}
	// Both arguments go in with one arg() call. Chained calls would replace a "%2" that happens to
	// stand inside the header text.
	return QString("%1:%2").arg((*header)[column], text);
}

// Two passes feed one add(). With the pick order (2, QrCode), the column order {0, 2} and the
// kinds 0: Text, 2: Text and QrCode, the result is 2/QrCode, 0/Text, 2/Text: the first pass places
// the picked entry, the second fills in the rest.
std::vector<Scene::ExcelTextLoadItem> ExcelPlanItems(
		const Data::DataExcelSelected &selection,
		const std::vector<QString> &values,
		const std::vector<QString> *header,
		bool continuous) {
	auto result = std::vector<Scene::ExcelTextLoadItem>();
	auto taken = std::set<std::pair<int, int>>();
	const auto &kinds = selection.columnTypes;
	const auto add = [&](int column, Core::GraphicsType type, int code) {
		// The emplace is part of the condition, so a pair is marked as taken on its first try,
		// even if it then yields no text. A second try with the same row would end the same way.
		if (column < 0 || column >= int(values.size())
			|| !taken.emplace(column, int(type)).second
			|| (continuous && type == Core::GraphicsType::Rfid)) {
			return;
		}
		if (const auto text = BoundCellText(values, header, column, type)) {
			result.push_back({ column, type, code, *text });
		}
	};
	for (const auto &order : selection.itemOrder) {
		if (order.column < 0 || order.column >= kinds.size()) {
			continue;
		}
		// The code comes from the column's kind maps and not from the pick order. A picked kind
		// that the column no longer holds adds nothing.
		for (const auto &map : kinds[order.column]) {
			if (map.contains(order.type)) {
				add(order.column, order.type, map.value(order.type));
				break;
			}
		}
	}
	for (const auto column : selection.columnOrder) {
		if (column < 0
			|| column >= int(values.size())
			|| column >= kinds.size()) {
			continue;
		}
		for (const auto &map : kinds[column]) {
			// A kind map without a kind shows the column as a text, as the
			// synchronous application does.
			if (map.isEmpty()) {
				add(column, Core::GraphicsType::Text, 0);
			}
			for (auto i = map.begin(); i != map.end(); ++i) {
				add(column, i.key(), i.value());
			}
		}
	}
	return result;
}

// Keeps at most eight different texts, sorted by falling byte count, while it walks the rows once.
// Empty cells are skipped, and a column without text gives an empty list.
QStringList WidestColumnTexts(
		const Data::DataSheet &sheet,
		const std::set<int> &rows,
		int column) {
	constexpr auto kKept = 8;
	auto widest = std::vector<std::pair<int, QString>>();
	auto seen = std::set<QString>();
	for (const auto row : rows) {
		const auto &text = sheet.cell(row, column);
		if (text.isEmpty()) {
			continue;
		}
		const auto bytes = int(text.toUtf8().size());
		// Tested before the text enters the set of seen texts, so that set holds just the texts
		// that are kept. Of equally long texts the one from the earlier row stays.
		if (int(widest.size()) == kKept && bytes <= widest.back().first) {
			continue;
		} else if (!seen.insert(text).second) {
			continue;
		}
		// The new text goes before the first strictly shorter one, so equal lengths keep their row
		// order: a 6 put into 9, 6, 3 lands between the 6 and the 3.
		const auto at = std::find_if(
			widest.begin(),
			widest.end(),
			[&](const auto &entry) { return entry.first < bytes; });
		widest.insert(at, { bytes, text });
		if (int(widest.size()) > kKept) {
			seen.erase(widest.back().second);
			widest.pop_back();
		}
	}
	auto result = QStringList();
	for (const auto &[bytes, text] : widest) {
		result.push_back(text);
	}
	return result;
}

// The returned reference points into the state (or to a shared empty list without a selection).
// The next call with another selection overwrites what it shows, so copy it if it has to outlive
// that.
const std::vector<int> &SelectedRows(
		SceneExcelState &state,
		const std::shared_ptr<Data::DataExcelSelected> &selection) {
	static const auto kEmpty = std::vector<int>();
	if (!selection) {
		return kEmpty;
	}
	const auto &rows = selection->selectedRows;
	// The owner is held weakly, so the cache does not keep a replaced selection alive. Once that
	// one is gone, lock() gives null, which cannot equal the selection checked above, even if a
	// new object takes the old address. The empty test guards front() and back().
	const auto same = (state.rowsOwner.lock() == selection)
		&& (state.rows.size() == rows.size())
		&& (rows.empty()
			|| (state.rows.front() == *rows.begin()
				&& state.rows.back() == *rows.rbegin()));
	if (!same) {
		state.rows.assign(rows.begin(), rows.end());
		state.rowsOwner = selection;
	}
	return state.rows;
}

// The position counts within the selected rows, not within the sheet. With the rows {1, 4, 6},
// position 1 reads sheet row 4, and position 9 is clamped to the last entry, row 6.
std::optional<QString> ExcelDisplayText(
		Data::DataExcelDocument &document,
		const Data::DataExcelSelected &selection,
		const std::vector<int> &rows,
		int position,
		int column,
		Core::GraphicsType type) {
	// Empty rows must be turned away here: the clamp below would get the upper bound -1 under its
	// lower bound 0, and there would be no entry to read.
	if (document.sheetCount < 1
		|| selection.selectedSheet < 0
		|| selection.selectedSheet >= document.sheetCount
		|| rows.empty()) {
		return std::nullopt;
	}
	const auto &sheet = document.sheetData(selection.selectedSheet);
	if (sheet.rowCount < 1 || column < 0 || column >= sheet.colCount) {
		return std::nullopt;
	}
	const auto row = rows[std::clamp(position, 0, int(rows.size()) - 1)];
	if (row < 0 || row >= sheet.rowCount || row >= sheet.tableRows()) {
		return std::nullopt;
	}
	// The header row is kept in a local of its own, because the pointer made from it next has to
	// stay valid until BoundCellText returns.
	const auto names = (selection.firstRowAsHeader && sheet.tableRows() > 0)
		? sheet.rowData(0)
		: std::vector<QString>();
	const auto header = (selection.firstRowAsHeader && sheet.tableRows() > 0)
		? &names
		: nullptr;
	return BoundCellText(sheet.rowData(row), header, column, type);
}

// Accepts null pointers and builds the row list anew on each call. Code that looks up many cells
// of one selection is cheaper with SelectedRows and ExcelDisplayText.
std::optional<QString> safeExcelDisplayText(
		const std::shared_ptr<Data::DataExcelDocument> &document,
		const std::shared_ptr<Data::DataExcelSelected> &selection,
		int position,
		int column,
		Core::GraphicsType type) {
	if (!document || !selection) {
		return std::nullopt;
	}
	const auto &set = selection->selectedRows;
	return ExcelDisplayText(
		*document,
		*selection,
		std::vector<int>(set.begin(), set.end()),
		position,
		column,
		type);
}

// An element that is no text, or a null one, fails the cast and is left alone. A text of fixed
// width keeps the width it was given.
void syncTextWidthAfterExcelConversion(Item::Excel *element) {
	const auto text = dynamic_cast<Item::Text*>(element);
	if (text && !text->isFixedWidth()) {
		text->refreshSize();
	}
}

std::shared_ptr<Data::DataExcelDocument> Scene::excelDoc() const {
	return _impl->excel.document;
}

// Stores the document alone: no event fires, and the selection and the elements stay as they are.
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

// Removing first keeps an element in the list once, and a repeated add moves it to the end. A
// mirror copy is taken out if it was listed and is not put back. Listeners get the event of the
// removal before the one fired here.
void Scene::addExcelTextItem(Item::Excel *item) {
	removeExcelTextItem(item);
	if (item && !item->getIsMirrorSelected()) {
		_impl->excel.items.push_back(item);
		_impl->importExcelNotify.fire(true);
	}
}

void Scene::removeExcelTextItem(Item::Excel *item) {
	if (!item) {
		return;
	}
	auto &items = _impl->excel.items;
	// Pointers to deleted elements go first, so the emptiness reported at the end speaks of living
	// elements only.
	items.erase(
		std::remove_if(items.begin(), items.end(), [](const auto &bound) {
			return bound.isNull();
		}),
		items.end());
	const auto i = std::find(items.begin(), items.end(), item);
	if (i != items.end()) {
		items.erase(i);
	}
	_impl->importExcelNotify.fire(!items.isEmpty());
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

QList<Item::Excel*> Scene::excelTextItems() const {
	auto result = QList<Item::Excel*>();
	for (const auto &bound : _impl->excel.items) {
		if (bound) {
			result.push_back(bound.data());
		}
	}
	return result;
}

// Negative columns are refused because removeExcel gives unbound elements the column -1, and they
// must not be found as if they shared one. A preview scene leaves its hidden elements out.
QList<Item::Excel*> Scene::findExcelItemByColumn(int column) const {
	auto result = QList<Item::Excel*>();
	if (column < 0) {
		return result;
	}
	const auto preview = isPreviewScene();
	for (const auto &bound : _impl->excel.items) {
		if (bound
			&& bound->excelTextColumn == column
			&& (!preview || bound->isVisible())) {
			result.push_back(bound.data());
		}
	}
	return result;
}

// Checks the file, settles what happens on acceptance and hands over to the data dialog. Nothing
// is bound here: the binding happens in the done callback, which may run after this method has
// returned.
void Scene::importExcel(
		QString name,
		QString path,
		std::shared_ptr<Data::DataExcelSelected> selection,
		std::function<void()> cancel,
		ExcelBindDone done) {
	auto &excel = _impl->excel;
	// An empty path stands for the file already bound.
	if (path.isEmpty() && excel.document) {
		path = excel.document->path;
	}
	const auto refuse = [&](ushort key) {
		ShowImportTip(key);
		if (cancel) {
			cancel();
		}
	};
	// The checks run from existence over format to size, and the first that fails shows its own
	// tip. The limit itself is refused: 5242880 bytes are too many, 5242879 pass.
	if (!QFileInfo(path).isFile()) {
		refuse(lng_table_data_desc3);
		return;
	} else if (!checkExcelFileMimeType(path)) {
		refuse(lng_import_data_desc3);
		return;
	} else if (QFileInfo(path).size() >= kMaxImportSize) {
		refuse(lng_import_data_desc2);
		return;
	}
	auto document = excel.document;
	const auto working = selection ? selection->copy() : excel.selection;
	// While a rebind is pending the dialog gets a new document for the path. The scene's own
	// document is not replaced at this point.
	if (excel.rebindPending) {
		document = std::make_shared<Data::DataExcelDocument>(path);
	}
	const auto weak = QPointer<Scene>(this);
	// Read now and captured by value: once the callback has bound the new file, the same question
	// would be answered with yes, and the row reset and the events for a new file would be
	// skipped.
	const auto sameFile = isCurrentExcelFile(path);
	if (!done) {
		done = [=](
				std::shared_ptr<Data::DataExcelDocument> document,
				std::shared_ptr<Data::DataExcelSelected> selection,
				bool switched) {
			if (!weak || !document || !selection) {
				return;
			}
			if (!sameFile) {
				weak->_impl->excel.rowIndex = 0;
			}
			selection->fileName = DataImport().readExcelRealName(document->path);
			if (switched) {
				weak->bindExcelText(document, selection);
			} else {
				weak->initExcelText(document, selection);
			}
			if (const auto shown = weak->view()) {
				shown->updateContinuousLabelWidth(false);
			}
			if (!sameFile) {
				weak->_impl->importExcelNotify.fire(false);
				weak->_impl->selectExcelRowCountChanged.fire_copy(
					weak->selectExcelRowCount());
			}
		};
	}
	const auto &services = InstalledSceneServices();
	if (sameFile) {
		if (services.showSelectData) {
			services.showSelectData(this, document, working, done, nullptr);
		}
	} else if (services.showSelectDataForFile) {
		services.showSelectDataForFile(
			this,
			isFirstImportFile(),
			name,
			path,
			working,
			done,
			cancel);
	} else {
		LOG(("Scene: no data selection dialog for %1, nothing bound."
			).arg(name));
	}
}

// Unbinds the elements first, then resets the state, then fires the events, so a listener that
// asks the scene finds it already unbound. Any running load is cancelled before the elements are
// touched.
void Scene::removeExcel() {
	auto &excel = _impl->excel;
	excel.rebindPending = false;
	cancelExcelTextItemLoad();
	// Taken before the reset below, which would make it false in every case.
	const auto changed = excel.document
		|| excel.selection
		|| (excelTextItemsCount() > 0);
	const auto selected = selectedItemList(false);
	auto unbound = false;
	// Mirror copies first: a source switched while its copy is still bound
	// gives the copy its frame with the tab's room, which the copy's own
	// switch then takes off once more, and the copy ends off its source.
	auto elements = itemList(false);
	std::stable_partition(elements.begin(), elements.end(), [](QGraphicsItem *item) {
		const auto element = Item::CovertBaseItem(item);
		return element && element->getIsMirrorSelected();
	});
	// The loop walks the scene's elements and not the bound list, because that list holds no
	// mirror copies and they have to be unbound too.
	for (const auto item : elements) {
		const auto bindable = dynamic_cast<Item::Excel*>(item);
		if (bindable && bindable->isMatchExcel()) {
			bindable->setMatchExcel(false);
			// Unbound, it has no column: none is written, and none read.
			bindable->excelTextColumn = -1;
			syncTextWidthAfterExcelConversion(bindable);
			bindable->update();
			unbound = true;
		}
	}
	excel.items.clear();
	excel.document = nullptr;
	excel.selection = nullptr;
	excel.rowIndex = 0;
	excel.lastRowIndex = -1;
	_impl->importExcelNotify.fire(false);
	_impl->selectExcelColumnCountChanged.fire(0);
	_impl->selectExcelRowCountChanged.fire(0);
	_impl->rowIndexEvents.fire(0);
	if (!selected.isEmpty()) {
		clearSelection();
		// An element that has left the scene in the meantime is not selected again.
		for (const auto item : selected) {
			if (item->scene() == this) {
				item->setSelected(true);
			}
		}
	}
	updateSelectionBound();
	update();
	// The undo history goes together with the binding, so removing it cannot be undone. If nothing
	// was bound, the history and the saved mark stay untouched.
	if ((unbound || changed) && view()) {
		const auto shown = view();
		shown->setSaved(false);
		shown->updateContinuousLabelWidth(false);
		shown->undoStack()->clear();
	}
}

// The suffix is compared in lower case, so "Book.XLSX" is tested as xlsx. Any other suffix is
// refused without opening the file.
bool Scene::checkExcelFileMimeType(const QString &path) {
	// The suffix names the format; the first bytes must agree with it: a
	// zip archive for .xlsx, a compound file for .xls.
	static const auto kZip = QByteArray("PK\x03\x04", 4);
	static const auto kCompound = QByteArray(
		"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1",
		8);
	const auto suffix = QFileInfo(path).suffix().toLower();
	if (suffix == QLatin1String("xlsx")) {
		return StartsWith(path, kZip);
	} else if (suffix == QLatin1String("xls")) {
		return StartsWith(path, kCompound);
	}
	return false;
}

// The paths are compared as they are written. A document without a selection does not count as
// current.
bool Scene::isCurrentExcelFile(const QString &path) const {
	const auto &excel = _impl->excel;
	return excel.document && excel.selection && (excel.document->path == path);
}

bool Scene::isFirstImportFile() const {
	const auto &excel = _impl->excel;
	return !excel.document && !excel.selection && !excelTextItemsCount();
}

bool Scene::isContainsRfidColType(ColumnTypes &kinds) {
	return std::any_of(kinds.begin(), kinds.end(), [](const auto &map) {
		return map.contains(Core::GraphicsType::Rfid);
	});
}

// Gives the kind maps that none of the elements shows, and changes neither argument. An empty map
// matches no element, so it is always among the results.
ColumnTypes Scene::noMatchExcelItemColSelTypes(
		ColumnTypes &kinds,
		QList<Item::Excel*> &items) {
	auto result = ColumnTypes();
	for (const auto &map : kinds) {
		const auto shown = std::any_of(items.begin(), items.end(), [&](
				Item::Excel *element) {
			return element && map.contains(Core::GraphicsType(element->type()));
		});
		if (!shown) {
			result.push_back(map);
		}
	}
	return result;
}

// The reverse of noMatchExcelItemColSelTypes: it gives the elements whose kind no map holds. It
// only collects them; taking them out of the scene is up to the caller.
QList<Item::Excel*> Scene::removeNoMatchColSelTypeExcelItems(
		ColumnTypes &kinds,
		QList<Item::Excel*> &items) {
	auto result = QList<Item::Excel*>();
	for (const auto element : items) {
		if (!element) {
			continue;
		}
		const auto type = Core::GraphicsType(element->type());
		const auto kept = std::any_of(kinds.begin(), kinds.end(), [&](
				const auto &map) {
			return map.contains(type);
		});
		if (!kept) {
			result.push_back(element);
		}
	}
	return result;
}

void Scene::addExcelItemColSelTypes(Item::Excel *element) {
	const auto &selection = _impl->excel.selection;
	if (!selection || !element) {
		return;
	}
	const auto column = element->excelTextColumn;
	if (column < 0 || column >= selection->columnTypes.size()) {
		return;
	}
	const auto type = Core::GraphicsType(element->type());
	auto list = selection->columnTypes[column];
	const auto present = std::any_of(list.begin(), list.end(), [&](
			const auto &map) {
		// firstKey() must not be called on an empty map, hence the order of the two tests.
		return !map.isEmpty() && map.firstKey() == type;
	});
	if (!present) {
		auto map = QMap<Core::GraphicsType, int>();
		map.insert(type, isCodeLikeGraphicsType(type) ? element->codeFormat() : 0);
		list.push_back(map);
	}
	selection->updateColSelectedType(column, list);
}

// The elements still bound to the column decide what stays, so the one being removed must have
// left the bound list before. With the kinds Text and QrCode and only a text left, the QrCode map
// goes.
void Scene::removeExcelItemColSelTypes(int column) {
	const auto &selection = _impl->excel.selection;
	if (!selection) {
		return;
	}
	auto bound = findExcelItemByColumn(column);
	if (!bound.isEmpty()) {
		auto list = selection->columnTypes.value(column);
		for (const auto &map : noMatchExcelItemColSelTypes(list, bound)) {
			const auto i = std::find(list.begin(), list.end(), map);
			if (i != list.end()) {
				list.erase(i);
			}
		}
		selection->updateColSelectedType(column, list);
	} else if (column >= 0 && column < selection->columnTypes.size()) {
		// Only the content is cleared. The slot itself stays, as the list is indexed by column and
		// the later columns would otherwise shift.
		selection->columnTypes[column].clear();
	}
}

// Changes the first map that holds the kind and stores the code as given, without the translation
// of list positions that updateExcelItemCodeTypeToDataSelected does.
void Scene::changeItemsCodeFormat(
		int column,
		Core::GraphicsType type,
		int code) {
	const auto &selection = _impl->excel.selection;
	if (!selection || column < 0 || column >= selection->columnTypes.size()) {
		return;
	}
	auto list = selection->columnTypes[column];
	for (auto &map : list) {
		if (map.contains(type)) {
			map[type] = code;
			break;
		}
	}
	selection->updateColSelectedType(column, list);
}

void Scene::updateExcelItemCodeTypeToDataSelected(
		QGraphicsItem *item,
		int value,
		std::shared_ptr<Data::DataExcelSelected> &selection) {
	const auto element = dynamic_cast<Item::Excel*>(item);
	if (!element || !element->isMatchExcel() || !selection) {
		return;
	}
	const auto column = element->excelTextColumn;
	if (column < 0 || column >= selection->columnTypes.size()) {
		return;
	}
	const auto type = Core::GraphicsType(element->type());
	auto list = selection->columnTypes[column];
	if (type == Core::GraphicsType::BarCode || type == Core::GraphicsType::QrCode) {
		for (auto &map : list) {
			if (!map.contains(type)) {
				continue;
			} else if (type == Core::GraphicsType::BarCode) {
				// The value is a position in the panel's list: position 0 stores 1, position 2
				// stores 0, and position 3 stores 3. A position outside the list stores 0.
				map[type] = (value >= 0 && value < int(std::size(kBarCodeStoredValue)))
					? kBarCodeStoredValue[value]
					: 0;
			} else {
				map[type] = (value == 1 || value == 2) ? value : 0;
			}
			break;
		}
	}
	selection->updateColSelectedType(column, list);
}

// Counted from the selection on each call, independent of the number that setSelectExcelRowCount
// keeps to tell whether its event is due.
int Scene::selectExcelRowCount() const {
	const auto &selection = _impl->excel.selection;
	return selection ? int(selection->selectedRows.size()) : 0;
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

QString Scene::excelRefusal() const {
	return _impl->excel.refusal;
}

} // namespace Graphics
