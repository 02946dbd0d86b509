#pragma once

#include "Graphics/widgets/graphics_scene.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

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
	std::vector<Scene::ExcelItemLayoutSnapshot> pendingPreviewLayout;

	// Incremental loading.
	int loadGeneration = 0;
	std::vector<QPointer<QFutureWatcher<Scene::ExcelTextApplyPlan>>> watchers;
	std::vector<Scene::ExcelTextLoadItem> loadItems;
	int loadCursor = 0;
	std::function<void()> loadDone;
};

} // namespace Graphics
