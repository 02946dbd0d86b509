#pragma once

#include "graphics_fixture.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Graphics/widgets/scene_services.h"
#include "support/memory_book.h"

#include <QtCore/QFutureInterface>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace Core {
class Settings;
} // namespace Core

namespace Storage {
class Storage;
} // namespace Storage

namespace test::graphics {

// A spreadsheet file of one sheet written into a folder of its own.
class SheetFile final {
public:
	explicit SheetFile(const std::vector<std::vector<QString>> &rows);

	[[nodiscard]] QString path() const;
	// The file opened as the scene opens it.
	[[nodiscard]] std::shared_ptr<Data::DataExcelDocument> open() const;

private:
	QTemporaryDir _dir;
	QString _path;

};

using test::MemoryBook;

// A binding of sheet 0: the rows, the columns in order and, per sheet
// column, its kinds (kind to code).
[[nodiscard]] std::shared_ptr<Data::DataExcelSelected> Binding(
	int sheetColumns,
	const std::vector<int> &columns,
	const std::set<int> &rows,
	bool header = true);
// A single kind map.
[[nodiscard]] QMap<Core::GraphicsType, int> Kind(
	Core::GraphicsType type,
	int code = 0);

// The scene services of a test: plans run when the test says so, and the
// dialogs and tip boxes it asked for are recorded.
class SheetServices final {
public:
	SheetServices();
	~SheetServices();

	// The plans asked for and not yet run.
	[[nodiscard]] int pending() const;
	// Runs the plan at the index among the pending ones, then delivers
	// its result.
	void run(int index = 0);
	void runAll();

	QStringList tips;
	int selectDataShown = 0;
	int selectDataForFileShown = 0;
	// The display name and the file the last file dialog was opened on.
	QString lastFileName;
	QString lastFilePath;
	Graphics::Scene::ExcelBindDone lastDone;
	std::function<void()> lastCancel;

private:
	struct Task {
		std::function<Graphics::Scene::ExcelTextApplyPlan()> task;
		QFutureInterface<Graphics::Scene::ExcelTextApplyPlan> promise;
	};
	std::vector<std::shared_ptr<Task>> _tasks;
	Graphics::SceneServices _was;
	// The import history the completions read lives in storage.
	QTemporaryDir _home;
	QString _wasHome;
	std::unique_ptr<Core::Settings> _settings;
	std::unique_ptr<Storage::Storage> _storage;

};

// Lets queued events and zero-delay timers run once.
void Turn();
// Turns until the condition holds, at most the number of turns.
bool TurnUntil(const std::function<bool()> &condition, int turns = 1000);

} // namespace test::graphics
