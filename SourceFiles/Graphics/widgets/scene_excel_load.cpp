// Spreadsheet text on bound elements: the factory of bound elements,
// applying a binding, the plan computed off the GUI thread and the
// element-by-element creation of a first binding.
#include "Graphics/widgets/graphics_scene.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Data/data_import.h"
#include "Graphics/Item/Command/command_exchange.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene_excel.h"
#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/scene_services.h"
#include "lang/lang_instance.h"
#include "base/logs.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <algorithm>
#include <set>

namespace Graphics {
namespace {

// Elements created between two layout passes of an incremental load.
constexpr auto kLoadBatch = 16;

using ExchangeItem = Item::Command::ExchangeItem;
using ColumnTypes = QList<QMap<Core::GraphicsType, int>>;

// The pointers are tested first, as the later conditions read through them. Unlike
// canLoadExcelTextAsync, this also checks the selected sheet's range but asks for no path.
[[nodiscard]] bool Showable(
		const std::shared_ptr<Data::DataExcelDocument> &document,
		const std::shared_ptr<Data::DataExcelSelected> &selection) {
	return document
		&& selection
		&& document->sheetCount > 0
		&& selection->selectedSheet >= 0
		&& selection->selectedSheet < document->sheetCount
		&& !selection->selectedRows.empty()
		&& !selection->columnOrder.empty();
}

// A two-dimensional code made for a column takes a frame that holds the
// column's largest symbol at the fewest dots a module, where the label has
// room for it; one the label cannot hold keeps its size, and the print
// check names it.
void FitBoundCode(Scene *scene, Item::Excel *element, const QStringList &contents) {
	// Other kinds of element fail the cast and are left alone, so callers need not test the type.
	const auto code = dynamic_cast<Item::QrCode*>(element);
	if (!code || contents.isEmpty()) {
		return;
	}
	const auto needed = code->frameHolding(contents);
	const auto asked = code->askedFrame();
	const auto area = scene->sceneRect();
	// A frame is only ever enlarged here. Asked 100 by 100 with 80 by 80 needed stays; 120 by 120
	// needed on an area 100 high stays too. An empty asked frame does not count as large enough.
	if (needed.isEmpty()
		|| (!asked.isEmpty()
			&& needed.width() <= asked.width()
			&& needed.height() <= asked.height())
		|| needed.width() > area.width()
		|| needed.height() > area.height()) {
		return;
	}
	code->restoreFrame(needed);
	scene->initRotateByDirection(code);
}

[[nodiscard]] QStringList WidestOfDocument(
		Data::DataExcelDocument &document,
		const Data::DataExcelSelected &selection,
		int column) {
	// The range is checked before the sheet is read; the empty list returned otherwise makes
	// FitBoundCode leave the frame as it is.
	if (selection.selectedSheet < 0
		|| selection.selectedSheet >= document.sheetCount) {
		return {};
	}
	return WidestColumnTexts(
		document.sheetData(selection.selectedSheet),
		selection.selectedRows,
		column);
}

[[nodiscard]] const Scene::ExcelTextLoadItem *PlanEntry(
		const Scene::ExcelTextApplyPlan *plan,
		int column,
		Core::GraphicsType type) {
	// No plan means the binding is applied directly, and callers then work out the value from the
	// document. The pointer returned refers into the plan and holds while the plan is alive and
	// unchanged.
	if (!plan) {
		return nullptr;
	}
	const auto i = std::find_if(
		plan->items.begin(),
		plan->items.end(),
		[&](const Scene::ExcelTextLoadItem &item) {
			return item.column == column && item.type == type;
		});
	return (i != plan->items.end()) ? &*i : nullptr;
}

[[nodiscard]] Core::GraphicsType TypeOf(const Item::Base *element) {
	return Core::GraphicsType(element->type());
}

// The panel position of a stored bar-code value (the inverse of the
// scene's position table).
[[nodiscard]] int BarCodePosition(int stored) {
	switch (stored) {
	case 1: return 0;
	case 2: return 1;
	case 0: return 2;
	default: return stored;
	}
}

// Elements deleted in the meantime have null guards and are skipped, so the result can be shorter
// than the list.
[[nodiscard]] QList<QGraphicsItem*> Items(const QList<QPointer<Item::Base>> &list) {
	auto result = QList<QGraphicsItem*>();
	for (const auto &element : list) {
		if (element) {
			result.push_back(element.data());
		}
	}
	return result;
}

[[nodiscard]] QList<ExchangeItem> Records(const QList<QPointer<Item::Base>> &list) {
	auto result = QList<ExchangeItem>();
	for (const auto &element : list) {
		if (element) {
			result.push_back({ element.data(), false });
		}
	}
	return result;
}

// Elements that left the scene and that no undo step holds.
void FreeOrphans(QList<QPointer<Item::Base>> &list) {
	// The list is emptied before anything is freed, so a second call finds nothing left to free.
	for (const auto &element : std::exchange(list, {})) {
		Item::Command::FreeOutOfScene(element);
	}
}

// Some column of the earlier binding is not among the binding's columns.
[[nodiscard]] bool DropsAColumn(
		const Data::DataExcelSelected &earlier,
		const Data::DataExcelSelected &selection) {
	const auto &kept = selection.columnOrder;
	// Order and additions do not count: from columns 0, 2 to 2, 0, 3 gives false, from 0, 2 to 2,
	// 3 gives true.
	return std::any_of(
		earlier.columnOrder.begin(),
		earlier.columnOrder.end(),
		[&](int column) {
			return std::find(kept.begin(), kept.end(), column) == kept.end();
		});
}

// Takes the selected columns the sheet has not out of the selection (a
// copy of it, as others may hold it); the numbers of those columns, from 1.
[[nodiscard]] QStringList DropColumnsBeyondSheet(
		Data::DataExcelDocument &document,
		std::shared_ptr<Data::DataExcelSelected> &selection) {
	const auto sheet = selection->selectedSheet;
	if (sheet < 0 || sheet >= document.sheetCount) {
		return {};
	}
	const auto &data = document.sheetData(sheet);
	if (!data.loaded) {
		// A sheet that could not be read tells nothing of its columns.
		return {};
	}
	const auto columns = data.colCount;
	auto beyond = std::vector<int>();
	for (const auto column : selection->columnOrder) {
		if (column < 0 || column >= columns) {
			beyond.push_back(column);
		}
	}
	if (beyond.empty()) {
		return {};
	}
	// The caller's pointer is switched to a copy, while the object it had stays unchanged. With 4
	// columns in the sheet and 1, 3, 5 selected, column 5 goes and is reported as "6".
	selection = selection->copy();
	auto result = QStringList();
	for (const auto column : beyond) {
		selection->removeColSelected(column);
		selection->updateColSelectedType(column, {});
		// A negative column is removed as well but has no number to show the user.
		if (column >= 0) {
			result.push_back(QString::number(column + 1));
		}
	}
	return result;
}

// Keeps the selected rows the sheet has (a selection made for another book
// may hold more), in a copy of the selection; with none of them left, every
// row of the sheet below its first, at most kMaxBoundRows.
constexpr auto kMaxBoundRows = 1000;

void KeepRowsOfSheet(
		Data::DataExcelDocument &document,
		std::shared_ptr<Data::DataExcelSelected> &selection) {
	const auto sheet = selection->selectedSheet;
	if (sheet < 0 || sheet >= document.sheetCount) {
		return;
	}
	const auto &data = document.sheetData(sheet);
	const auto rows = data.rowCount;
	if (!data.loaded || rows < 1) {
		return;
	}
	const auto &selected = selection->selectedRows;
	// The rows are kept sorted, so if the largest one fits they all do, and the selection is left
	// uncopied.
	if (!selected.empty() && *selected.rbegin() < rows) {
		return;
	}
	// The reference named selected points into the earlier object, which may be freed by this
	// assignment; it must not be read from here on.
	selection = selection->copy();
	auto &kept = selection->selectedRows;
	// With 10 rows in the sheet, a selection of 3, 9 and 12 keeps 3 and 9.
	kept.erase(kept.lower_bound(rows), kept.end());
	if (kept.empty()) {
		// Row 0 is left out: a sheet of 5 rows gets rows 1 to 4.
		for (auto row = 1; row <= std::min(kMaxBoundRows, rows - 1); ++row) {
			selection->setRowSelected(row);
		}
	}
}

} // namespace

// Makes an element of the given type and puts it on the scene with its depth, size limit, rotation
// and position set. It does not bind it: callers set the column and call addExcelTextItem
// themselves.
Item::Excel *Scene::addExcel(
		const QString &text,
		const QPointF &pos,
		Core::GraphicsType type,
		bool mirror,
		bool serial) {
	using Type = Core::GraphicsType;
	const auto quiet = isPreviewScene() || isPrintScene();
	auto element = static_cast<Item::Excel*>(nullptr);
	switch (type) {
	case Type::BarCode:
		element = new Item::BarCode(pos, !serial, serial, mirror, nullptr);
		element->setText(text);
		break;
	case Type::Rfid:
		element = new Item::Rfid(!serial, serial);
		element->setText(text);
		break;
	case Type::QrCode:
		element = new Item::QrCode(pos, !serial, serial, mirror, nullptr);
		element->setText(text);
		break;
	default: {
		const auto made = new Item::Text(
			pos,
			text,
			!serial,
			mirror,
			serial,
			isPreviewScene(),
			isPrintScene());
		if (mirror) {
			made->setIsMirrorSelected(true);
		}
		auto size = 0;
		const auto &items = _impl->excel.items;
		// A new text takes the pixel size of the most recently bound text that has one, so columns
		// added later look like those before; without such a text the initial size applies.
		for (auto i = items.size(); i != 0 && !size; --i) {
			if (const auto bound = qobject_cast<Item::Text*>(items[i - 1].data())) {
				size = bound->pixelSize();
			}
		}
		made->setPixelSize(size ? size : initialTextPixelSize());
		element = made;
	} break;
	}
	element->setZValue(generateNextZValue(type));
	addItem(element);
	applyInitialItemSizeLimit(element);
	initRotateByDirection(element);
	initPositionByDirection(element);
	// Preview and print elements stop here: they are not selected and get none of the connections
	// made below for editing.
	if (quiet) {
		element->setSelected(false);
		return element;
	}
	itemZValueChanged(element);
	connectElement(element);
	if (type == Type::Rfid) {
		element->notifyChanged();
	}
	connectEditRequests(element);
	return element;
}

// The row index of -1 leaves the shown row as it is.
void Scene::initExcelText(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection) {
	initExcelTextAsync(
		std::move(document),
		std::move(selection),
		nullptr,
		-1,
		ExcelTextAsyncLayoutMode::Editor);
}

// Chooses how a binding is carried out: directly when a worker could not load it, otherwise
// through a plan computed in the background.
void Scene::initExcelTextAsync(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection,
		std::function<void()> done,
		int rowIndex,
		ExcelTextAsyncLayoutMode mode) {
	if (rowIndex >= 0) {
		_impl->excel.rowIndex = rowIndex;
	}
	auto options = ExcelTextApplyOptions();
	options.applyKind = 0;
	options.recordUndo = true;
	options.clearOnFileChange = (mode != ExcelTextAsyncLayoutMode::PreviewKeep);
	// The direct path still reports completion, also when applyExcelText refuses the binding.
	if (!canLoadExcelTextAsync(document, selection)) {
		applyExcelText(document, selection, options, nullptr);
		if (done) {
			done();
		}
		return;
	}
	// For a first import or a preview the elements are created one at a time; otherwise the
	// finished plan is applied in a single pass.
	const auto incremental = isFirstImportFile() || isPreviewScene();
	startExcelTextItemLoad(
		std::move(document),
		std::move(selection),
		options,
		incremental,
		mode,
		std::move(done));
}

// The synchronous way to bind. A running load is cancelled first, as its plan could otherwise
// arrive later and replace this binding.
void Scene::bindExcelText(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection) {
	_impl->excel.rebindPending = false;
	cancelExcelTextItemLoad();
	// An open cell or text editor ends first, as a step of its own: the
	// binding may take its element away.
	finishInPlaceEdits();
	auto options = ExcelTextApplyOptions();
	options.applyKind = 0;
	options.recordUndo = true;
	// Standing elements survive a change of file here and are matched to the new book by column
	// and type.
	options.clearOnFileChange = false;
	applyExcelText(std::move(document), std::move(selection), options, nullptr);
}

// Brings the bound elements in line with a selection in one pass: records the state before,
// removes, updates and creates column by column, places the result, then pushes one undo step.
// Without a plan, the texts are read from the document on the calling thread.
void Scene::applyExcelText(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection,
		const ExcelTextApplyOptions &options,
		const ExcelTextApplyPlan *plan) {
	using Type = Core::GraphicsType;
	auto &excel = _impl->excel;

	// A binding that cannot be shown changes nothing: no element leaves
	// before it is known that others can take their place.
	if (!Showable(document, selection)) {
		// Positions waiting for the refused binding are dropped, or a later binding would receive
		// them.
		excel.pendingPreviewLayout.clear();
		DEBUG_LOG(("Scene: a spreadsheet binding that shows nothing was refused."));
		return;
	}

	// Columns the book has not are not kept: their elements go, and the
	// user is told which.
	const auto dropped = DropColumnsBeyondSheet(*document, selection);
	if (!dropped.isEmpty() && !isPreviewScene() && !isPrintScene()) {
		ShowToast(
			Lang::details::Current(lng_excel_columns_not_kept).arg(
				dropped.join(QStringLiteral(", "))),
			Ui::Toast::Warning,
			3000);
	}

	KeepRowsOfSheet(*document, selection);

	// The earlier state is read here because the row index, document and selection are overwritten
	// further down, and the undo step needs them as they were.
	const auto oldDocument = excel.document;
	const auto oldPath = excel.document ? excel.document->path : QString();
	const auto oldSelection = excel.selection ? excel.selection->copy() : nullptr;
	const auto rowIndex = excel.rowIndex;
	const auto oldRowCount = oldSelection ? int(oldSelection->selectedRows.size()) : 0;
	const auto rowCount = int(selection->selectedRows.size());
	// The row shown stays where the new rows have it.
	if (excel.rowIndex >= rowCount || excel.rowIndex < 0) {
		// The index counts within the selected rows, not the sheet's: with 3 rows selected, an
		// index of 5 becomes 0.
		excel.rowIndex = 0;
	}
	// With no earlier binding the header setting counts as on, so a first binding reports a change
	// just when it turns it off.
	const auto oldHeader = oldSelection ? oldSelection->firstRowAsHeader : true;
	const auto newPath = document->path;
	const auto newSelection = selection->copy();
	const auto headerChanged = (oldHeader != selection->firstRowAsHeader);
	const auto wantUndo = options.recordUndo && !isPreviewScene();

	// The bound elements standing before, with their copies: those that
	// stay have their texts and places given back by undo and redo.
	auto keptBefore = QList<QPointer<Item::Excel>>();
	for (const auto &bound : excel.items) {
		if (!bound || bound->scene() != this) {
			continue;
		}
		keptBefore.push_back(bound.data());
		const auto partner = dynamic_cast<Item::Excel*>(bound->mirrorItem());
		// A mirror partner that is itself bound has its own turn in this loop; adding it here too
		// would record it twice.
		if (partner && partner->scene() == this && !excel.items.contains(partner)) {
			keptBefore.push_back(partner);
		}
	}
	// These states run parallel to keptBefore, index by index; the pass that fills in the later
	// values relies on that.
	auto keptStates = QList<Item::Command::ImportExcel::Kept>();
	auto keptItems = QList<QGraphicsItem*>();
	for (const auto &element : keptBefore) {
		auto state = Item::Command::ImportExcel::Kept();
		state.item = element.data();
		state.textBefore = element->text();
		state.posBefore = element->pos();
		state.frameBefore = Item::Command::ImportExcel::CommittedFrame(element.data());
		state.dotsBefore = Item::Command::ImportExcel::CommittedDots(element.data());
		keptStates.push_back(state);
		keptItems.push_back(element.data());
	}
	auto geometry = Item::Command::TextGeometry();
	// This must come before the first text, format or position is changed.
	geometry.captureBefore(keptItems);

	auto removed = QList<QPointer<Item::Base>>();
	auto created = QList<Item::Excel*>();
	// Takes an element and its mirror partner off their scenes and out of the binding without
	// deleting them. They are gathered in removed, which ends either in the undo step or in
	// FreeOrphans.
	const auto remove = [&](Item::Excel *element) {
		if (!element) {
			return;
		}
		const auto partner = element->mirrorItem();
		if (!element->getIsMirrorSelected()
			&& !element->mirrorId().isEmpty()
			&& partner
			&& partner->scene()) {
			removed.push_back(partner);
			partner->scene()->removeItem(partner);
		}
		removed.push_back(element);
		if (element->scene() == this) {
			removeItem(element);
		}
		removeExcelTextItem(element);
	};

	if (!isFirstImportFile()
		&& !isCurrentExcelFile(newPath)
		&& options.clearOnFileChange) {
		// The loop runs over a copy, since remove takes elements out of the bound list.
		for (const auto &bound : QList(excel.items)) {
			remove(bound.data());
		}
		excel.items.clear();
	}
	// Set before the columns are handled: the layout and the ordering of elements read the binding
	// from here.
	excel.document = document;
	excel.selection = selection;

	// An RFID element standing on the label without being bound, or null. A bound RFID column
	// replaces it below.
	const auto rfid = [&]() -> Item::Base* {
		const auto element = getRfidItem();
		const auto bindable = dynamic_cast<Item::Excel*>(element);
		return (element && !(bindable && isContainsExcelTextItem(bindable)))
			? element
			: nullptr;
	}();
	const auto textFor = [&](int column, Type type) -> std::optional<QString> {
		// The plan's text is preferred. An empty optional means there is no text to show: a
		// standing element then keeps its text and a missing one is not created.
		if (const auto entry = PlanEntry(plan, column, type)) {
			return entry->text;
		}
		return ExcelDisplayText(
			*document,
			*selection,
			SelectedRows(excel, selection),
			excel.rowIndex,
			column,
			type);
	};
	// Counted after a change of file has cleared the elements, so such a binding starts as if
	// nothing had stood there.
	const auto hadItems = (excelTextItemsCount() > 0);
	auto rfidToast = false;
	auto kept = std::set<int>();
	const auto &newColumns = selection->sessionNewColumns;
	for (const auto column : std::vector<int>(selection->columnOrder)) {
		// A column without an entry in the type list is not marked as kept, so its elements are
		// removed after the loop.
		if (column < 0 || column >= selection->columnTypes.size()) {
			continue;
		}
		auto kinds = selection->columnTypes[column];
		// Testing the scene again stops a second RFID column from removing the same element twice.
		if (isContainsRfidColType(kinds)
			&& rfid
			&& rfid->scene() == this
			&& !isContainsExcelTextItem(dynamic_cast<Item::Excel*>(rfid))) {
			removed.push_back(rfid);
			removeItem(rfid);
		}
		kept.insert(column);
		auto elements = findExcelItemByColumn(column);
		const auto isNew = std::find(
			newColumns.begin(),
			newColumns.end(),
			column) != newColumns.end();
		if (isNew && !elements.isEmpty()) {
			// Elements of a column newly chosen in this session are made afresh, except RFID ones.
			// The copy is needed because the loop shortens the list.
			for (const auto element : QList(elements)) {
				if (!element) {
					elements.removeOne(element);
				} else if (TypeOf(element) != Type::Rfid) {
					remove(element);
					elements.removeOne(element);
				}
			}
		}
		for (const auto element : QList(elements)) {
			if (!element || TypeOf(element) == Type::Rfid) {
				continue;
			}
			// The same renewal, but limited to the kinds that were added again within a column.
			const auto readded = std::any_of(
				selection->reAddedItems.begin(),
				selection->reAddedItems.end(),
				[&](const auto &order) {
					return order.column == column && order.type == TypeOf(element);
				});
			if (readded) {
				remove(element);
				elements.removeOne(element);
			}
		}
		for (const auto element : removeNoMatchColSelTypeExcelItems(kinds, elements)) {
			remove(element);
			elements.removeOne(element);
		}
		// Asked after the removals above, so a kind whose element has just gone counts as missing
		// and is created again below.
		const auto missing = noMatchExcelItemColSelTypes(kinds, elements);

		// Update.
		auto changed = QList<QPair<Item::Excel*, int>>();
		if (!elements.isEmpty() && (missing.isEmpty() || headerChanged)) {
			for (const auto element : elements) {
				if (!element) {
					continue;
				}
				const auto type = TypeOf(element);
				// A mirror is not followed back to its source; updating the source carries the
				// text over to the mirror.
				const auto partner = element->getIsMirrorSelected()
					? nullptr
					: dynamic_cast<Item::Excel*>(element->mirrorItem());
				if (const auto text = textFor(column, type)) {
					element->setText(*text);
					if (partner) {
						partner->setText(*text);
					}
				}
				const auto wanted = [&] {
					if (const auto entry = PlanEntry(plan, column, type)) {
						return entry->codeFormat;
					}
					for (const auto &map : kinds) {
						if (map.contains(type)) {
							return map.value(type);
						}
					}
					return 0;
				}();
				// A format of 0 means none was chosen and leaves the element's own. The old value
				// is noted before it is overwritten, as the undo request needs it.
				if (wanted != 0 && wanted != element->codeFormat()) {
					changed.push_back({ element, element->codeFormat() });
					element->setCodeFormat(wanted);
					_impl->excelCodeTypeChanged.fire({ type, wanted });
				}
				if (wanted != 0
					&& partner
					&& (type == Type::BarCode || type == Type::QrCode)
					&& partner->codeFormat() != wanted) {
					changed.push_back({ partner, partner->codeFormat() });
					partner->setCodeFormat(wanted);
					_impl->excelCodeTypeChanged.fire({ type, wanted });
				}
			}
		}
		if (!changed.isEmpty() && wantUndo) {
			auto request = CodePropertyUndoRequest();
			const auto last = changed.back().first;
			request.type = TypeOf(last);
			request.newValue = last->codeFormat();
			// The earlier selection is rebuilt from a copy into which the loop below writes the
			// old formats.
			request.oldSelected = oldSelection
				? oldSelection->copy()
				: selection->copy();
			for (const auto &[element, old] : changed) {
				request.items.push_back(element);
				request.oldValues.push_back(old);
				const auto type = TypeOf(element);
				if (type != Type::Rfid) {
					// The selection holds bar-code values as panel positions, so a stored 2 goes
					// in as 1; for other kinds the value is used unchanged.
					const auto position = (type == Type::BarCode)
						? BarCodePosition(old)
						: old;
					updateExcelItemCodeTypeToDataSelected(
						element,
						position,
						request.oldSelected);
				}
			}
			request.newSelected = selection->copy();
			const auto first = std::find_if(
				changed.begin(),
				changed.end(),
				[](const auto &pair) { return TypeOf(pair.first) == Type::Rfid; });
			if (first != changed.end()) {
				const auto tag = static_cast<Item::Rfid*>(first->first);
				// Just the format changed, so the storage area and text are the same on both sides
				// of the request.
				request.oldStorageArea = request.newStorageArea
					= tag->rfidStorageArea();
				request.oldText = request.newText = tag->text();
			}
			_impl->codePropertyUndoRequested.fire(std::move(request));
		}

		// Create.
		for (const auto &map : missing) {
			// An empty entry stands for plain text with no code format.
			const auto type = map.isEmpty() ? Type::Text : map.lastKey();
			auto code = map.isEmpty() ? 0 : map.last();
			if (const auto entry = PlanEntry(plan, column, type)) {
				code = entry->codeFormat;
			}
			if (type == Type::Rfid && isContinueLabel()) {
				// A continuous label takes no RFID element. The flag is shown as one message at
				// the end, however many columns asked for it.
				rfidToast = true;
				continue;
			}
			const auto text = textFor(column, type);
			if (!text) {
				continue;
			}
			const auto element = addExcel(*text, QPointF(), type, false, false);
			if (!element) {
				continue;
			}
			// If elements stood before and the first one made here is a text, it gets the initial
			// size instead of copying theirs; texts made after it can then take over its size.
			if (hadItems && type == Type::Text && created.isEmpty()) {
				static_cast<Item::Text*>(element)->setPixelSize(
					initialTextPixelSize());
			}
			// The column is set before the element joins the bound list, where elements are looked
			// up by column.
			element->excelTextColumn = column;
			element->setCodeFormat(code);
			if (type == Type::QrCode) {
				const auto entry = PlanEntry(plan, column, type);
				// The frame is sized for the widest texts of all selected rows, so that moving to
				// another row does not need a larger one.
				FitBoundCode(this, element, entry
					? entry->widest
					: WidestOfDocument(*document, *selection, column));
			}
			addExcelTextItem(element);
			created.push_back(element);
		}
	}

	// Columns no longer checked.
	for (const auto &bound : QList(excel.items)) {
		// This also catches the columns skipped above for having no type entry.
		if (bound && !kept.count(bound->excelTextColumn)) {
			remove(bound.data());
		}
	}

	const auto left = (excelTextItemsCount() > 0);
	auto all = false;
	auto ordered = false;
	// A first binding with no element to show lays out everything. If elements stand and the
	// binding is new, adds elements, drops a column or has new columns, just the created ones are
	// placed; with none created, nothing moves. Otherwise a changed column order, such as 0, 1 to
	// 1, 0, places everything again.
	if (!left && !oldSelection) {
		all = true;
	} else if (left
		&& (!oldSelection
			|| !created.isEmpty()
			|| DropsAColumn(*oldSelection, *selection)
			|| !selection->sessionNewColumns.empty())) {
		ordered = true;
	} else {
		all = oldSelection && (oldSelection->columnOrder != selection->columnOrder);
	}
	initExcelTextLayout(created, all, ordered);
	// Runs after the layout, so positions handed over from a preview win over computed ones.
	applyPendingExcelPreviewLayout();

	auto createdList = QList<QPointer<Item::Base>>();
	for (const auto element : created) {
		createdList.push_back(element);
	}
	// What stays: its text and place now (one taken out keeps its own,
	// which its record gives back).
	auto keptChanged = false;
	auto keptAfter = keptStates;
	for (auto i = 0; i != keptAfter.size(); ++i) {
		const auto element = keptBefore[i].data();
		auto &state = keptAfter[i];
		// An element deleted in the meantime repeats its earlier values, which reads as no change.
		state.textAfter = element ? element->text() : state.textBefore;
		state.posAfter = element ? element->pos() : state.posBefore;
		state.frameAfter = element
			? Item::Command::ImportExcel::AskedFrame(element)
			: state.frameBefore;
		state.dotsAfter = element
			? Item::Command::ImportExcel::AskedDots(element)
			: state.dotsBefore;
		// Elements that left the scene do not count here; they are already among the removed ones.
		keptChanged = keptChanged
			|| (element
				&& element->scene() == this
				&& (state.textAfter != state.textBefore
					|| state.posAfter != state.posBefore));
	}
	auto keptNow = QList<QGraphicsItem*>();
	for (const auto &element : keptBefore) {
		keptNow.push_back(element.data());
	}
	geometry.captureAfter(keptNow);
	// Another book, not the same file read again.
	const auto switched = oldDocument
		&& (oldDocument != document)
		&& (oldDocument->path != document->path);
	// Created elements are new objects and cannot equal removed ones, so in effect this holds when
	// both lists are empty.
	const auto same = (Items(removed) == Items(createdList));
	if (wantUndo
		&& view()
		&& !(same && !headerChanged && !switched && !keptChanged)) {
		// Binding the same data again, with nothing moved or reworded, adds no undo step. The
		// earlier path, selection and row are the values captured at the top.
		const auto command = new Item::Command::ImportExcel(
			this,
			Records(removed),
			Records(createdList),
			oldPath,
			oldSelection,
			rowIndex,
			newPath,
			newSelection,
			selectedItemList(false),
			_impl->undoCallback);
		// The documents and the kept elements' states are attached only when a binding existed
		// before; a first binding has no earlier document to return to.
		if (oldDocument) {
			auto binding = Item::Command::ImportExcel::Binding();
			binding.documentBefore = oldDocument;
			binding.documentAfter = document;
			binding.rowIndexAfter = excel.rowIndex;
			binding.kept = keptAfter;
			binding.geometry = geometry;
			command->setBinding(std::move(binding));
		}
		view()->push(command);
		// The step now holds the removed elements. Without this clear, FreeOrphans below would
		// free what undo has to put back.
		removed.clear();
		if (!created.isEmpty()) {
			clearSelection();
			created.front()->setSelected(true);
		}
	}
	FreeOrphans(removed);

	const auto selected = selectedItemList(false);
	// An RFID element does not stay selected together with others.
	if (selected.size() > 1 && containsRfid(selected)) {
		for (const auto item : selected) {
			const auto element = Item::CovertBaseItem(item);
			if (element && element->isRfidItem()) {
				element->setSelected(false);
				break;
			}
		}
	}
	if (rfidToast) {
		ShowToast(
			Lang::details::Current(lng_rfid_add_error_msg2),
			Ui::Toast::Warning,
			3000);
	}
	// The pager, the preview and the print take the new rows.
	if (!isPreviewScene()
		&& !isPrintScene()
		&& (rowCount != oldRowCount || oldDocument != document)) {
		// A different document object is reported even with the same number of rows, because the
		// rows' contents may differ.
		_impl->selectExcelRowCountChanged.fire_copy(rowCount);
	}
}

// A path is required because the worker opens the book itself. The sheet index is not checked
// here; buildExcelTextApplyPlan returns an unready plan for a bad one, and applyExcelText then
// decides.
bool Scene::canLoadExcelTextAsync(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection) const {
	return document
		&& selection
		&& !document->path.isEmpty()
		&& document->sheetCount > 0
		&& !selection->selectedRows.empty()
		&& !selection->columnOrder.empty();
}

// Resets the load state, computes the plan on a worker and continues on the scene's thread when it
// is finished: an incremental load goes through reconcileExcelTextLoadItems and
// processExcelTextItemLoad, any other through applyExcelText.
void Scene::startExcelTextItemLoad(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection,
		ExcelTextApplyOptions options,
		bool incremental,
		ExcelTextAsyncLayoutMode mode,
		std::function<void()> done) {
	using Mode = ExcelTextAsyncLayoutMode;
	auto &excel = _impl->excel;
	// Raising the number retires an earlier load: its pending handlers and timers compare their
	// own number with this one and stop.
	const auto generation = ++excel.loadGeneration;
	const auto path = document->path;
	// The worker reads a copy, so changes made to the selection meanwhile do not reach it from
	// another thread.
	const auto copy = selection->copy();
	// The row shown stays where the new rows have it.
	const auto rowIndex = (excel.rowIndex >= 0
		&& excel.rowIndex < int(selection->selectedRows.size()))
		? excel.rowIndex
		: 0;
	const auto continuous = isContinueLabel();
	const auto previous = excel.selection ? excel.selection->copy() : nullptr;

	const auto switched = excel.document && (excel.document->path != path);
	const auto columnRemoved = previous && DropsAColumn(*previous, *selection);

	excel.loadItems.clear();
	excel.loadBatch.clear();
	excel.loadCreated.clear();
	excel.loadMade.clear();
	// What an earlier load had taken out without reaching its undo step is freed here.
	FreeOrphans(excel.loadRemoved);
	excel.hadItems = (excelTextItemsCount() > 0);
	excel.loadCursor = 0;
	excel.layoutPending = false;
	excel.loadMode = mode;
	excel.sheetSwitched = previous
		&& (previous->selectedSheet != selection->selectedSheet);
	// Keeping the layout means new elements are placed after the standing ones. Outside a preview
	// this applies when columns were dropped or added within the same file, not for a first
	// binding or a switch of file.
	excel.keepLayout = isPreviewScene()
		? true
		: (mode == Mode::PreviewKeep)
		? true
		: switched
		? false
		: !previous
		? false
		: (columnRemoved || !selection->sessionNewColumns.empty());
	// Exclusive with keepLayout. A first binding in the editor has no previous selection, so it
	// lays out everything.
	excel.relayoutAll = (mode == Mode::PreviewRelayout
		|| mode == Mode::PreviewKeep
		|| excel.keepLayout)
		? false
		: previous
		? (previous->columnOrder != selection->columnOrder)
		: true;
	// An incremental load records its own step at the end. The single-pass path leaves that to
	// applyExcelText, which would otherwise be doubled.
	excel.recordUndo = incremental && options.recordUndo && !isPreviewScene();
	excel.undoOldPath.clear();
	excel.undoOldSelection = nullptr;
	excel.undoOldRowIndex = -1;
	excel.undoOldSelectedItems.clear();
	if (excel.recordUndo) {
		excel.undoOldPath = excel.document ? excel.document->path : QString();
		excel.undoOldSelection = previous;
		excel.undoOldRowIndex = excel.rowIndex;
		for (const auto item : selectedItemList(false)) {
			excel.undoOldSelectedItems.push_back(Item::CovertBaseItem(item));
		}
	}
	excel.loadDone = std::move(done);

	using Watcher = QFutureWatcher<ExcelTextApplyPlan>;
	const auto watcher = new Watcher(this);
	excel.watchers.push_back(watcher);
	// Connected before the future is set, so a task that finishes at once is still noticed.
	connect(watcher, &Watcher::finished, this, [=, this] {
		auto &excel = _impl->excel;
		excel.watchers.erase(
			std::remove_if(
				excel.watchers.begin(),
				excel.watchers.end(),
				[&](const QPointer<Watcher> &entry) {
					return !entry || entry == watcher;
				}),
			excel.watchers.end());
		watcher->deleteLater();
		// A retired load leaves the shared state alone, including the completion callback, which
		// by now may belong to a newer load.
		if (generation != excel.loadGeneration) {
			return;
		}
		const auto future = watcher->future();
		// A cancelled future holds no result, and asking for one would be an error; the default
		// plan is not ready and leads to the direct path below.
		const auto plan = (future.isCanceled() || future.resultCount() < 1)
			? ExcelTextApplyPlan()
			: future.result();
		if (plan.ready && incremental) {
			excel.document = document;
			excel.selection = selection;
			excel.rowIndex = rowIndex;
			excel.loadItems = plan.items;
			reconcileExcelTextLoadItems();
			// Creation starts from the event loop, so the interface can react between elements.
			QTimer::singleShot(0, this, [=, this] {
				processExcelTextItemLoad(generation);
			});
			return;
		}
		// Without a ready plan the document is read on this thread instead.
		applyExcelText(document, selection, options, plan.ready ? &plan : nullptr);
		excel.relayoutAll = false;
		excel.keepLayout = false;
		excel.sheetSwitched = false;
		excel.loadMode = ExcelTextAsyncLayoutMode::Editor;
		excel.recordUndo = false;
		excel.undoOldPath.clear();
		excel.undoOldSelection = nullptr;
		excel.undoOldRowIndex = -1;
		excel.undoOldSelectedItems.clear();
		// The callback is taken out of the state before it runs, so it can start another load with
		// a callback of its own.
		if (const auto callback = std::exchange(excel.loadDone, nullptr)) {
			callback();
		}
	});
	auto task = [=] {
		// The worker is given the path rather than the document and opens its own, so no document
		// object is shared between threads.
		return buildExcelTextApplyPlan(path, copy, rowIndex, continuous);
	};
	// An installed runner replaces the global thread pool.
	const auto &run = InstalledSceneServices().runExcelPlan;
	watcher->setFuture(run
		? run(std::move(task))
		: QtConcurrent::run(QThreadPool::globalInstance(), std::move(task)));
}

// Reads one row of the book and turns it into the elements to show. Every early return leaves
// ready false, which sends the caller to the direct path.
Scene::ExcelTextApplyPlan Scene::buildExcelTextApplyPlan(
		const QString &path,
		std::shared_ptr<Data::DataExcelSelected> selection,
		int rowIndex,
		bool continuous) {
	auto result = ExcelTextApplyPlan();
	if (path.isEmpty() || !selection) {
		return result;
	}
	auto document = Data::DataExcelDocument(path);
	const auto sheetIndex = selection->selectedSheet;
	if (sheetIndex < 0 || sheetIndex >= document.sheetCount) {
		return result;
	}
	const auto &rows = selection->selectedRows;
	const auto &sheet = document.sheetData(sheetIndex);
	if (rows.empty() || sheet.rowCount < 1) {
		return result;
	}
	// The index picks among the sorted selected rows: with rows 2, 5 and 9, index 1 gives row 5,
	// and index 7 is clamped to the last, row 9.
	const auto position = std::clamp(rowIndex, 0, int(rows.size()) - 1);
	const auto row = *std::next(rows.begin(), position);
	if (row < 0 || row >= sheet.rowCount || row >= sheet.tableRows()) {
		return result;
	}
	const auto values = sheet.rowData(row);
	const auto names = selection->firstRowAsHeader
		? sheet.rowData(0)
		: std::vector<QString>();
	// The pointer refers to the local names and is good until this function returns; null says
	// that the first row is data.
	const auto header = selection->firstRowAsHeader ? &names : nullptr;
	result.ready = true;
	result.items = ExcelPlanItems(*selection, values, header, continuous);
	for (auto &item : result.items) {
		// Reading the whole column is done here, off the GUI thread, and for the kind whose frame
		// depends on it.
		if (item.type == Core::GraphicsType::QrCode) {
			item.widest = WidestColumnTexts(sheet, rows, item.column);
		}
	}
	return result;
}

// Matches the standing elements against the plan by column and type. A match is updated in place
// and its entry struck off, so what remains in loadItems is what processExcelTextItemLoad has to
// create.
void Scene::reconcileExcelTextLoadItems() {
	auto &excel = _impl->excel;
	const auto replace = (excel.loadMode == ExcelTextAsyncLayoutMode::PreviewKeep)
		&& excel.previewOriginSaved;
	// In these cases an element without an entry is hidden instead of taken out, so a later load
	// that has its column and type again can show it.
	const auto hide = (isPreviewScene() && excel.previewOriginSaved)
		|| excel.sheetSwitched;
	auto changed = false;
	const auto takeOutMirror = [&](Item::Excel *element) {
		const auto partner = element->mirrorItem();
		if (!element->getIsMirrorSelected()
			&& !element->mirrorId().isEmpty()
			&& partner
			&& partner->scene()) {
			partner->scene()->removeItem(partner);
			excel.loadRemoved.push_back(partner);
		}
	};
	// The element leaves the scene and the binding but is not deleted: loadRemoved holds it for
	// the undo step or for FreeOrphans.
	const auto takeOut = [&](Item::Excel *element) {
		excel.previewOriginItems.removeAll(element);
		takeOutMirror(element);
		removeExcelTextItem(element);
		if (element->scene() == this) {
			removeItem(element);
		}
		excel.loadRemoved.push_back(element);
		changed = true;
	};
	// Taking elements out changes the bound list, so both loops below use this copy, which also
	// keeps the earlier order.
	const auto copy = excel.items;
	for (const auto &bound : copy) {
		const auto element = bound.data();
		if (!element) {
			continue;
		}
		const auto type = TypeOf(element);
		const auto column = element->excelTextColumn;
		const auto earlier = excel.previewOriginItems.contains(bound);
		const auto readded = excel.selection
			&& earlier
			&& !excel.previewKeepOrigins
			&& std::any_of(
				excel.selection->reAddedItems.begin(),
				excel.selection->reAddedItems.end(),
				[&](const auto &order) {
					return order.column == column && order.type == type;
				});
		const auto match = std::find_if(
			excel.loadItems.begin(),
			excel.loadItems.end(),
			[&](const ExcelTextLoadItem &item) {
				return item.column == column && item.type == type;
			});
		if (replace && readded) {
			takeOut(element);
		} else if (match != excel.loadItems.end()) {
			element->setVisible(true);
			element->setMatchExcel(true);
			if (isPreviewScene() && earlier) {
				// emplace does not replace an existing entry, so the first text seen for an origin
				// element is the one remembered.
				excel.originTexts.emplace(
					std::make_pair(column, int(type)),
					element->text());
			}
			const auto partner = element->getIsMirrorSelected()
				? nullptr
				: dynamic_cast<Item::Excel*>(element->mirrorItem());
			if (element->text() != match->text) {
				element->setText(match->text);
				if (const auto text = qobject_cast<Item::Text*>(element)) {
					// The text's size is refreshed at once, since the layout that follows measures
					// it.
					text->refreshSize();
				}
				element->update();
				if (partner) {
					partner->setText(match->text);
					if (const auto text = qobject_cast<Item::Text*>(partner)) {
						text->refreshSize();
					}
				}
				changed = true;
			}
			if (element->codeFormat() != match->codeFormat) {
				element->setCodeFormat(match->codeFormat);
				if (partner) {
					partner->setCodeFormat(match->codeFormat);
				}
				changed = true;
			}
			// Striking off the entry means a second element of the same column and type finds none
			// and is hidden or taken out.
			excel.loadItems.erase(match);
		} else if (hide) {
			element->setSelected(false);
			element->setVisible(false);
			changed = true;
		} else {
			takeOut(element);
		}
	}
	if (hide || excel.keepLayout) {
		// Entries that correspond to earlier elements go first, in those elements' order, and the
		// rest follow. With entries A, B, C and earlier elements C, A the result is C, A, B.
		auto ordered = std::vector<ExcelTextLoadItem>();
		auto rest = excel.loadItems;
		for (const auto &bound : copy) {
			if (!bound || (replace && excel.previewOriginItems.contains(bound))) {
				continue;
			}
			const auto i = std::find_if(rest.begin(), rest.end(), [&](
					const ExcelTextLoadItem &item) {
				return item.column == bound->excelTextColumn
					&& item.type == TypeOf(bound.data());
			});
			if (i != rest.end()) {
				ordered.push_back(*i);
				rest.erase(i);
			}
		}
		ordered.insert(ordered.end(), rest.begin(), rest.end());
		excel.loadItems = std::move(ordered);
	}
	excel.loadCursor = 0;
	// A change to a standing element asks for a layout too, even when there is nothing to create;
	// finishExcelTextItemLoad then runs it.
	excel.layoutPending = changed || !excel.loadItems.empty();
}

// Creates one element per turn of the event loop and schedules itself again. Each run checks the
// generation first, so a cancelled or replaced load ends at its next turn.
void Scene::processExcelTextItemLoad(int generation) {
	using Type = Core::GraphicsType;
	auto &excel = _impl->excel;
	if (generation != excel.loadGeneration) {
		return;
	} else if (excel.loadCursor >= int(excel.loadItems.size())) {
		finishExcelTextItemLoad(generation);
		return;
	}
	// The entry is copied out and the cursor moved on before the element is made.
	const auto item = excel.loadItems[excel.loadCursor++];
	const auto element = addExcel(item.text, QPointF(), item.type, false, false);
	if (element) {
		if (excel.hadItems && excel.loadBatch.isEmpty() && item.type == Type::Text) {
			static_cast<Item::Text*>(element)->setPixelSize(initialTextPixelSize());
		}
		element->excelTextColumn = item.column;
		element->setCodeFormat(item.codeFormat);
		FitBoundCode(this, element, item.widest);
		// Hidden until its batch has been placed, so it is not seen at a temporary position.
		// cancelExcelTextItemLoad also recognises unfinished elements by this.
		element->setVisible(false);
		addExcelTextItem(element);
		excel.loadBatch.push_back(element);
		// loadMade serves cancelling and is filled in every load; loadCreated serves the undo step
		// and is filled when one is recorded.
		excel.loadMade.push_back(element);
		if (excel.recordUndo) {
			excel.loadCreated.push_back(element);
		}
	}
	const auto exhausted = (excel.loadCursor >= int(excel.loadItems.size()));
	// With 20 elements the layout runs after the 16th and again after the 20th.
	if (excel.loadCursor % kLoadBatch == 0 || exhausted) {
		const auto live = isPreviewScene();
		auto batch = QList<Item::Excel*>();
		for (const auto &made : excel.loadBatch) {
			if (made) {
				batch.push_back(made.data());
			}
		}
		if ((!live && excel.loadMode == ExcelTextAsyncLayoutMode::PreviewRelayout)
			|| excel.relayoutAll) {
			// The whole binding is placed again, including this batch, whose elements are bound
			// although still hidden.
			initExcelTextLayout({}, true, false);
		} else {
			initExcelTextLayout(batch, false, live || excel.keepLayout);
		}
		for (const auto made : batch) {
			made->setVisible(true);
		}
		// A preview keeps its batch, so each pass places again what this load has made so far, in
		// order.
		if (!live) {
			excel.loadBatch.clear();
		}
		if (exhausted) {
			// The last pass has placed everything, so the finishing step need not do it again.
			excel.layoutPending = false;
		}
	}
	QTimer::singleShot(0, this, [=, this] {
		processExcelTextItemLoad(generation);
	});
}

// Ends an incremental load: a layout still owed, the handed-over positions, the undo step, the
// reset of the load state and, last, the callback.
void Scene::finishExcelTextItemLoad(int generation) {
	auto &excel = _impl->excel;
	if (generation != excel.loadGeneration) {
		return;
	}
	excel.loadItems.clear();
	excel.loadBatch.clear();
	excel.loadCursor = 0;
	// Still set when standing elements changed but there was nothing to create.
	if (excel.layoutPending) {
		const auto relayout = (excel.loadMode == ExcelTextAsyncLayoutMode::PreviewRelayout)
			|| excel.relayoutAll;
		const auto ordered = isPreviewScene()
			? (excel.previewOriginSaved || excel.keepLayout)
			: excel.keepLayout;
		initExcelTextLayout({}, relayout, ordered);
		excel.layoutPending = false;
	}
	applyPendingExcelPreviewLayout();
	excel.loadMode = ExcelTextAsyncLayoutMode::Editor;
	excel.relayoutAll = false;
	excel.keepLayout = false;
	excel.hadItems = false;
	excel.sheetSwitched = false;

	auto created = QList<QPointer<Item::Base>>();
	for (const auto &element : excel.loadCreated) {
		if (element) {
			created.push_back(element.data());
		}
	}
	// A load that neither created nor removed an element leaves no step, even if texts changed.
	if (excel.recordUndo
		&& view()
		&& (!created.isEmpty() || !Items(excel.loadRemoved).isEmpty())) {
		view()->push(new Item::Command::ImportExcel(
			this,
			Records(excel.loadRemoved),
			Records(created),
			excel.undoOldPath,
			excel.undoOldSelection,
			excel.undoOldRowIndex,
			excel.document ? excel.document->path : QString(),
			excel.selection ? excel.selection->copy() : nullptr,
			Items(excel.undoOldSelectedItems),
			_impl->undoCallback));
		// The records in the step now own these elements; clearing the list keeps FreeOrphans from
		// freeing them.
		excel.loadRemoved.clear();
		if (!created.isEmpty()) {
			clearSelection();
			created.front()->setSelected(true);
		}
	}
	FreeOrphans(excel.loadRemoved);
	excel.loadCreated.clear();
	excel.loadMade.clear();
	excel.undoOldRowIndex = -1;
	excel.recordUndo = false;
	excel.undoOldPath.clear();
	excel.undoOldSelection = nullptr;
	excel.undoOldSelectedItems.clear();
	if (const auto shown = view()) {
		shown->updateContinuousLabelWidth(false);
	}
	// Called after the state is reset, so the callback may begin a new load.
	if (const auto callback = std::exchange(excel.loadDone, nullptr)) {
		callback();
	}
}

// Stops a load at any stage and returns the load state to its defaults. The completion callback is
// dropped without being called.
void Scene::cancelExcelTextItemLoad() {
	auto &excel = _impl->excel;
	// Cancelling a future does not stop a task already running in the pool; the raised number is
	// what makes its result be ignored.
	++excel.loadGeneration;
	for (const auto &watcher : excel.watchers) {
		if (watcher && !watcher->isFinished()) {
			watcher->cancel();
		}
	}
	// The hidden elements of the cancelled load go with it.
	for (const auto &element : std::exchange(excel.loadMade, {})) {
		// Elements already shown have been placed and stay; the hidden ones leave the bound list
		// and the scene before being deleted, so no list keeps them.
		if (element && !element->isVisible()) {
			removeExcelTextItem(element.data());
			excel.previewOriginItems.removeAll(element);
			if (element->scene() == this) {
				removeItem(element.data());
			}
			delete element.data();
		}
	}
	excel.loadItems.clear();
	excel.loadBatch.clear();
	excel.loadCreated.clear();
	// Elements this load had already taken out are freed, not put back.
	FreeOrphans(excel.loadRemoved);
	excel.undoOldRowIndex = -1;
	excel.layoutPending = false;
	excel.relayoutAll = false;
	excel.keepLayout = false;
	excel.hadItems = false;
	excel.sheetSwitched = false;
	excel.recordUndo = false;
	excel.loadCursor = 0;
	excel.undoOldPath.clear();
	excel.undoOldSelection = nullptr;
	excel.undoOldSelectedItems.clear();
	excel.loadMode = ExcelTextAsyncLayoutMode::Editor;
	excel.loadDone = nullptr;
}

// Unlike a plain cancel, this blocks until the workers have finished. The list is emptied first,
// so the finished handlers find nothing of it to edit.
void Scene::waitForExcelTextItemLoads() {
	cancelExcelTextItemLoad();
	for (const auto &watcher : std::exchange(_impl->excel.watchers, {})) {
		if (watcher) {
			watcher->cancel();
			watcher->waitForFinished();
		}
	}
}

// Which handler is returned is decided now, not when it is called.
Scene::ExcelBindDone Scene::excelImportHandler() {
	// The bind list is offered while the rebind is pending.
	if (_impl->excel.rebindPending) {
		return excelRebindHandler();
	}
	// The handler may be kept longer than the scene, so it holds a guarded pointer and does
	// nothing once the scene is gone.
	const auto weak = QPointer<Scene>(this);
	return [=](
			std::shared_ptr<Data::DataExcelDocument> document,
			std::shared_ptr<Data::DataExcelSelected> selection,
			bool synchronous) {
		if (!weak) {
			return;
		}
		if (document && selection) {
			// The name is written into the selection before binding, so the copies made from it
			// carry the name too.
			selection->fileName = DataImport().readExcelRealName(document->path);
		}
		if (synchronous) {
			weak->bindExcelText(document, selection);
		} else {
			weak->initExcelText(document, selection);
		}
		if (const auto shown = weak->view()) {
			shown->updateContinuousLabelWidth(false);
		}
	};
}

// For binding again to a chosen book: an unusable sheet is rejected before anything changes, and
// an empty row selection is filled in first.
Scene::ExcelBindDone Scene::excelRebindHandler() {
	const auto weak = QPointer<Scene>(this);
	return [=](
			std::shared_ptr<Data::DataExcelDocument> document,
			std::shared_ptr<Data::DataExcelSelected> selection,
			bool synchronous) {
		if (!weak
			|| !document
			|| !selection
			|| document->sheetCount < 1
			|| selection->selectedSheet < 0
			|| selection->selectedSheet >= document->sheetCount) {
			return;
		}
		if (selection->selectedRows.empty()) {
			const auto &sheet = document->sheetData(selection->selectedSheet);
			// The row below the first is where the selection starts: 5 rows give 1 to 4, and at
			// most row 1000 is reached.
			const auto last = std::min(1000, sheet.rowCount - 1);
			for (auto row = 1; row <= last; ++row) {
				selection->setRowSelected(row);
			}
		}
		if (synchronous) {
			weak->bindExcelText(document, selection);
		} else {
			weak->initExcelText(document, selection);
		}
		if (const auto shown = weak->view()) {
			shown->updateContinuousLabelWidth(false);
		}
		weak->_impl->importExcelNotify.fire(false);
		// The count is read back from the scene instead of being taken from the selection handed
		// in.
		weak->_impl->selectExcelRowCountChanged.fire_copy(
			weak->selectExcelRowCount());
	};
}

// Gives the text a saved element shows for a row, counted from 1. The text saved with the element
// is the fallback when there is no binding, the row is out of range or the column yields no text.
QString Scene::loadExcelText(const nlohmann::json &object, int row) {
	auto result = QString();
	if (const auto data = object.find("data");
		data != object.end() && data->is_string()) {
		result = QString::fromStdString(data->get<std::string>());
	}
	auto &excel = _impl->excel;
	const auto &document = excel.document;
	const auto &selection = excel.selection;
	if (!document || !selection || document->sheetCount < 1) {
		return result;
	}
	const auto number = [&](const char *key) {
		const auto i = object.find(key);
		// A missing or non-numeric entry reads as -1.
		return (i != object.end() && i->is_number())
			? i->get<int>()
			: -1;
	};
	const auto column = number("excelTextColumn");
	const auto type = Core::GraphicsType(number("type"));
	// With 3 selected rows, row 3 reads index 2, while rows 0 and 4 keep the saved text.
	if (selection->selectedSheet < document->sheetCount
		&& int(selection->selectedRows.size()) >= row
		&& !selection->columnOrder.empty()
		&& row >= 1) {
		if (const auto text = ExcelDisplayText(
				*document,
				*selection,
				SelectedRows(excel, selection),
				row - 1,
				column,
				type)) {
			result = *text;
		}
	}
	return result;
}

// The object handed in stays unchanged; the copy returned has its text replaced. A value that is
// not an object comes back as it was.
nlohmann::json Scene::reloadText(const nlohmann::json &object, int row) {
	auto result = object;
	if (result.is_object()) {
		result["data"] = loadExcelText(object, row).toStdString();
	}
	return result;
}

} // namespace Graphics
