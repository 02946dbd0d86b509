/*
 * Builds small spreadsheet files and bindings for the scene tests and swaps the global scene
 * services for recording ones. While a SheetServices lives, a plan the scene asks for is queued
 * behind an unfinished future; the test runs it by index, which reports the result and turns the
 * event loop so that it is delivered. Dialog and tip requests are only recorded, with their
 * callbacks kept for the test to call. The services and the working directory are global state,
 * replaced in the constructor and put back in the destructor, so instances must nest.
 */
#include "scene_excel_fixture.h"

#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "support/memory_passcodes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace test::graphics {
SheetFile::SheetFile(const std::vector<std::vector<QString>> &rows)
: _path(QDir(_dir.path()).filePath("sheet.xlsx")) {
	auto sheet = Data::DataSheet();
	sheet.setSheetName("Sheet1");
	sheet.setSheetData(rows);
	auto writer = Data::DataExcelDocument(_path, true);
	EXPECT_TRUE(writer.createExcelFile({ &sheet }));
}

QString SheetFile::path() const {
	return _path;
}

std::shared_ptr<Data::DataExcelDocument> SheetFile::open() const {
	return std::make_shared<Data::DataExcelDocument>(_path);
}

// Binding(3, { 0, 2 }, ...) gives the column kinds Text, none, Text. Each picked column must be
// below sheetColumns, as it indexes that list.
std::shared_ptr<Data::DataExcelSelected> Binding(
		int sheetColumns,
		const std::vector<int> &columns,
		const std::set<int> &rows,
		bool header) {
	auto result = std::make_shared<Data::DataExcelSelected>();
	result->firstRowAsHeader = header;
	result->selectedSheet = 0;
	result->setRowSelected(rows);
	result->setColSelected(columns);
	for (auto i = 0; i != sheetColumns; ++i) {
		result->columnTypes.push_back({});
	}
	for (const auto column : columns) {
		result->columnTypes[column] = { Kind(Core::GraphicsType::Text) };
	}
	return result;
}

QMap<Core::GraphicsType, int> Kind(Core::GraphicsType type, int code) {
	auto result = QMap<Core::GraphicsType, int>();
	result.insert(type, code);
	return result;
}

SheetServices::SheetServices()
: _was(Graphics::InstalledSceneServices())
, _wasHome(gWorkingDir) {
	// The slash is needed because paths are made by appending to this string.
	gWorkingDir = _home.path() + '/';
	_settings = std::make_unique<Core::Settings>();
	// Storage is built on the settings, so it is created after them and released before them.
	_storage = std::make_unique<Storage::Storage>(
		*_settings,
		std::make_unique<MemoryPasscodes>());
	auto services = _was;
	services.runExcelPlan = [=, this](
			std::function<Graphics::Scene::ExcelTextApplyPlan()> task) {
		const auto entry = std::make_shared<Task>();
		entry->task = std::move(task);
		entry->promise.reportStarted();
		_tasks.push_back(entry);
		return entry->promise.future();
	};
	services.showTipBox = [=, this](
			const QString &,
			const QString &text,
			const QString &) {
		tips.push_back(text);
	};
	services.showSelectData = [=, this](
			Graphics::Scene*,
			std::shared_ptr<Data::DataExcelDocument>,
			std::shared_ptr<Data::DataExcelSelected>,
			Graphics::Scene::ExcelBindDone done,
			std::function<void()> cancel) {
		++selectDataShown;
		lastDone = std::move(done);
		lastCancel = std::move(cancel);
	};
	services.showSelectDataForFile = [=, this](
			Graphics::Scene*,
			bool,
			const QString &name,
			const QString &path,
			std::shared_ptr<Data::DataExcelSelected>,
			Graphics::Scene::ExcelBindDone done,
			std::function<void()> cancel) {
		++selectDataForFileShown;
		lastFileName = name;
		lastFilePath = path;
		lastDone = std::move(done);
		lastCancel = std::move(cancel);
	};
	Graphics::SetSceneServices(std::move(services));
}

SheetServices::~SheetServices() {
	// A scene waits for its plans when it goes: none may stay unfinished.
	runAll();
	Graphics::SetSceneServices(_was);
	_storage = nullptr;
	_settings = nullptr;
	gWorkingDir = _wasHome;
}

int SheetServices::pending() const {
	return int(_tasks.size());
}

// The entry leaves the queue before its task runs, so later indexes move down by one. A cancelled
// plan is not computed but is still finished, which releases whoever waits for it.
void SheetServices::run(int index) {
	ASSERT_LT(index, int(_tasks.size()));
	const auto entry = _tasks[index];
	_tasks.erase(_tasks.begin() + index);
	if (!entry->promise.isCanceled()) {
		entry->promise.reportResult(entry->task());
	}
	entry->promise.reportFinished();
	Turn();
}

// Looks at the queue again after each run, so a plan queued while a result is delivered is run
// too.
void SheetServices::runAll() {
	while (!_tasks.empty()) {
		run(0);
	}
}

void Turn() {
	QCoreApplication::sendPostedEvents();
	QCoreApplication::processEvents();
}

// With zero turns the condition is still checked once.
bool TurnUntil(const std::function<bool()> &condition, int turns) {
	for (auto i = 0; i != turns; ++i) {
		if (condition()) {
			return true;
		}
		Turn();
	}
	return condition();
}

} // namespace test::graphics
