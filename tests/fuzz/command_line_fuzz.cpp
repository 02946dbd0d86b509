// The command line (arguments separated by zero bytes) and the runtime
// feature file of the working folder.
#include "fuzz_support.h"

#include "core/launcher.h"
#include "core/runtime_config.h"
#include "core/settings_globals.h"

#include <QtCore/QStringList>

namespace {

// Sends the input down one of two paths: as zero-separated arguments to ParseCommandLine and
// LoggableArguments, or as a feature file written to a fresh folder and loaded from there. No
// result is compared, so a run fails only by crashing or by a sanitizer's report.
enum Mode {
	kArguments,
	kRuntimeConfig,
	kModes,
};

// The last argument is closed by a zero byte too, so "korvid" and "-quit" split back into three
// parts, the third empty.
QByteArray Arguments(const QStringList &list) {
	auto result = QByteArray();
	for (const auto &argument : list) {
		result += argument.toUtf8() + '\0';
	}
	return result;
}

void WriteSeeds(const QString &folder) {
	fuzz::Seed(folder, "start", kArguments, Arguments({
		"korvid", "-workdir", "/tmp/w", "-scale", "150", "-debug",
		"-key", "secret", "a.korvid", QString::fromUtf8("caf\xc3\xa9.korvid") }));
	fuzz::Seed(folder, "quit", kArguments, Arguments({ "korvid", "-quit" }));
	fuzz::Seed(folder, "url", kArguments, Arguments({ "korvid", "--", "korvid://open" }));
	fuzz::Seed(folder, "features", kRuntimeConfig,
		"# features\nshow_api_environment_menu = on\n;x\nshow_api_environment_menu=off\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes);
	switch (input.mode) {
	case kArguments: {
		auto arguments = QStringList();
		// An empty input still splits into one empty part, so the list has at least one entry.
		for (const auto &part : input.data.split('\0')) {
			arguments.push_back(Core::FromUtf8Safe(part.constData(), int(part.size())));
		}
		(void)Core::ParseCommandLine(arguments);
		(void)Core::LoggableArguments(arguments);
	} break;
	case kRuntimeConfig: {
		// Set before the path is asked for, as the file belongs to the working folder.
		gWorkingDir = fuzz::FreshFolder();
		fuzz::WriteFile(cRuntimeFeatureConfigPath(), input.data);
		LoadRuntimeFeatureConfig();
		gWorkingDir = QString();
	} break;
	}
	return 0;
}
