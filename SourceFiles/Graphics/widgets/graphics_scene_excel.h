#pragma once

#include "Graphics/widgets/graphics_scene.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <map>
#include <memory>
#include <set>
#include <optional>
#include <utility>
#include <vector>

namespace Data {
class DataSheet;
} // namespace Data

namespace Graphics {

// The scene's spreadsheet binding and its load state.
struct SceneExcelState {
	std::shared_ptr<Data::DataExcelDocument> document;
	std::shared_ptr<Data::DataExcelSelected> selection;
	// The bound elements that are no mirror copies, in binding order.
	QList<QPointer<Item::Excel>> items;
	// The position, within the selected rows, of the row shown.
	int rowIndex = 0;
	int lastRowIndex = -1;
	// The row pager's row while it is visible, else -1.
	int currentInt = -1;
	int selectedRowCount = 0;
	bool rebindPending = false;
	// Why the stored book was not bound though it is there; empty when it
	// was, or when it is simply missing.
	QString refusal;
	Scene::ExcelBindReason refused;
	// The bound file is being fetched from the user's cloud files; the
	// selection binds once it is here.
	bool fetching = false;
	std::shared_ptr<Data::DataExcelSelected> fetchSelection;
	std::vector<Scene::ExcelItemLayoutSnapshot> pendingPreviewLayout;

	// Incremental loading.
	int loadGeneration = 0;
	std::vector<QPointer<QFutureWatcher<Scene::ExcelTextApplyPlan>>> watchers;
	std::vector<Scene::ExcelTextLoadItem> loadItems;
	int loadCursor = 0;
	std::function<void()> loadDone;
	Scene::ExcelTextAsyncLayoutMode loadMode = Scene::ExcelTextAsyncLayoutMode::Editor;
	// Elements created since the last layout pass.
	QList<QPointer<Item::Excel>> loadBatch;
	// Every element the running load created (hidden ones go when it is
	// cancelled), and those its undo step records.
	QList<QPointer<Item::Excel>> loadMade;
	QList<QPointer<Item::Excel>> loadCreated;
	// Elements the reconcile took out of the scene, with their mirror
	// copies, for the undo step.
	QList<QPointer<Item::Base>> loadRemoved;
	bool layoutPending = false;
	bool relayoutAll = false;
	bool keepLayout = false;
	bool hadItems = false;
	bool sheetSwitched = false;
	bool recordUndo = false;
	QString undoOldPath;
	std::shared_ptr<Data::DataExcelSelected> undoOldSelection;
	int undoOldRowIndex = -1;
	QList<QPointer<Item::Base>> undoOldSelectedItems;

	// The selected rows in ascending order, read once per selection object
	// (a row change looks its row up without walking the row set).
	std::weak_ptr<const Data::DataExcelSelected> rowsOwner;
	std::vector<int> rows;

	// A preview scene of the selection dialog: the bound elements it had
	// before the dialog changed them, and their texts.
	QList<QPointer<Item::Excel>> previewOriginItems;
	bool previewOriginSaved = false;
	std::map<std::pair<int, int>, QString> originTexts;
	bool previewKeepOrigins = false;
};

// The binding's text rule on one row's cells: the cell, or for a text
// kind with a header row "header:cell"; nothing when the row (or the
// header) has no cell at the column.
[[nodiscard]] std::optional<QString> BoundCellText(
	const std::vector<QString> &values,
	const std::vector<QString> *header,
	int column,
	Core::GraphicsType type);

// The plan entries of one row: the dialog's pick order first, then every
// kind of every checked column; one entry per (column, kind); no RFID on a
// continuous label.
[[nodiscard]] std::vector<Scene::ExcelTextLoadItem> ExcelPlanItems(
	const Data::DataExcelSelected &selection,
	const std::vector<QString> &values,
	const std::vector<QString> *header,
	bool continuous);

// The contents of a column over the rows that may need the largest code:
// the longest few by their UTF-8 length (a symbol grows with its bytes,
// less so for digits, so a few are kept to be measured).
[[nodiscard]] QStringList WidestColumnTexts(
	const Data::DataSheet &sheet,
	const std::set<int> &rows,
	int column);

// The selected rows of a selection in ascending order, kept in the state
// while the same selection object is bound.
[[nodiscard]] const std::vector<int> &SelectedRows(
	SceneExcelState &state,
	const std::shared_ptr<Data::DataExcelSelected> &selection);

// The cell lookup of safeExcelDisplayText with the rows given.
[[nodiscard]] std::optional<QString> ExcelDisplayText(
	Data::DataExcelDocument &document,
	const Data::DataExcelSelected &selection,
	const std::vector<int> &rows,
	int position,
	int column,
	Core::GraphicsType type);

} // namespace Graphics
