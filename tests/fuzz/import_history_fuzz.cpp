// The history of imported spreadsheets as it lies on disk, read by the
// import history and changed by it.
#include "fuzz_support.h"
#include "storage_support.h"

#include "Data/data_import.h"
#include "Storage/storage.h"
#include "core/settings_globals.h"

#include <QtCore/QDir>

namespace {

enum Mode {
	// The file as it lies on disk.
	kFile,
	// The JSON text, stored by the storage's writer.
	kText,
	kModes,
};

QString HistoryPath() {
	// Joined without a separator, so gWorkingDir has to end with a slash.
	return gWorkingDir + "Korvid/DataHistory";
}

QString ExcelFolder() {
	return gWorkingDir + "Korvid/File/Excel";
}

void WriteSeeds(const QString &folder) {
	fuzz::FreshWorkingFolder();
	{
		auto settings = Core::Settings();
		auto storage = fuzz::MakeStorage(settings);
		QDir().mkpath(ExcelFolder());
		// The repeated name makes two entries collide, and the last one has a dot and a space
		// before its extension.
		for (const auto &name : { "report.xlsx", "report.xlsx", "sales-2024.xlsx", "v1.2 prices.xls" }) {
			DataImport().addHistoryFile(
				QString("/somewhere/") + name,
				ExcelFolder() + "/copy.xlsx",
				nullptr,
				true);
		}
		// One history gives both seeds: the raw bytes of the file, and the text that the storage
		// reads back from it.
		fuzz::Seed(folder, "history", kFile, fuzz::ReadFile(HistoryPath()));
		fuzz::Seed(folder, "text", kText, Storage::instance().readTemplate(HistoryPath()).toUtf8());
	}
	// Cleared only after the block, so the storage and the settings are destroyed while the folder
	// is still set.
	gWorkingDir = QString();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes);
	fuzz::FreshWorkingFolder();
	{
		auto settings = Core::Settings();
		auto storage = fuzz::MakeStorage(settings);
		QDir().mkpath(ExcelFolder());
		if (input.mode == kFile) {
			fuzz::WriteFile(HistoryPath(), input.data);
		} else {
			// Going through the writer lets a changed text reach the history in the form the
			// storage itself writes.
			Storage::instance().writeTemplate(HistoryPath(), QString::fromUtf8(input.data));
		}
		auto history = DataImport();
		(void)history.initHistoryFileList();
		(void)history.getLastHistoryFileName();
		(void)history.readExcelRealName(ExcelFolder() + "/copy.xlsx");
		// The third name holds %1 and %2, which QString::arg would take for placeholders; the last
		// has no extension.
		for (const auto &name : { "report.xlsx", "x.xlsx", "a%1b%2.xls", "noext" }) {
			(void)history.renameHistoryFileName(QString("/somewhere/") + name);
		}
		auto added = QString();
		history.addHistoryFile(
			"/somewhere/report.xlsx",
			ExcelFolder() + "/new.xlsx",
			[&](const QString &name) { added = name; },
			true);
		// A new DataImport does not share the state that the object above has built up. Of the
		// indices, -1 is outside any list and 100 is past the end of a short one.
		DataImport().deleteHistoryFileList({ 0, 2, 100, -1 }, nullptr);
		DataImport().deleteLastHistoryFile(nullptr);
	}
	gWorkingDir = QString();
	return 0;
}
