// The settings file: the signed container as it lies on disk, and the
// blocks of settings inside its encrypted part.
#include "fuzz_support.h"
#include "storage_support.h"

#include "core/settings_globals.h"

namespace {

enum Mode {
	kFile,
	kBlocks,
	kModes,
};

QString SettingsPath() {
	return gWorkingDir + "Korvid/setting";
}

void WriteSeeds(const QString &folder) {
	fuzz::FreshWorkingFolder();
	{
		// The block ends the storage and then the settings, in reverse order of declaration,
		// before the file is read back as a seed.
		auto settings = Core::Settings();
		auto storage = fuzz::MakeStorage(settings);
		settings.setLastPrinterName("K57 printer");
		settings.setToken("token");
		settings.setUserId(77);
		settings.setRfidTipShown(true);
		storage->writeSettings();
	}
	fuzz::Seed(folder, "setting", kFile, fuzz::ReadFile(SettingsPath()));
	// The same file, decrypted: mutations of this seed change the blocks themselves.
	fuzz::Seed(folder, "blocks", kBlocks, fuzz::ReadContainer(SettingsPath()));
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
	if (input.mode == kFile) {
		fuzz::WriteFile(SettingsPath(), input.data);
	} else {
		// The input is encrypted and signed afresh, so changed bytes still reach the reader of the
		// blocks and are not turned away at the container.
		fuzz::WriteContainer(SettingsPath(), input.data);
	}
	{
		auto settings = Core::Settings();
		auto storage = fuzz::MakeStorage(settings);
		(void)settings.token();
	}
	// Cleared only after the storage is gone, since paths are built from it.
	gWorkingDir = QString();
	return 0;
}
