// Crash records found at start: the names in the record folder and the
// documents they hold, opened as the recovery opens them.
#include "fuzz_support.h"
#include "label_support.h"

#include "Graphics/widgets/crash_records.h"
#include "core/settings_globals.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

enum Mode {
	// The content of a record of a well-formed name.
	kRecord,
	// A file name, a zero byte, the content.
	kNamed,
	kModes,
};

const auto kName = QStringLiteral("crash_1_Sample_{5e1f}.korvid");
// Longer names do not fit a file system's name.
constexpr auto kMaxName = 80;

void WriteSeeds(const QString &folder) {
	gWorkingDir = fuzz::FreshFolder();
	const auto path = Graphics::CrashRecordFolder()
		+ Graphics::CrashRecordFileName(1, "Sample", "{5e1f}");
	Graphics::WriteCrashRecord(path, fuzz::SampleDocument());
	Graphics::WaitForCrashRecordWrites();
	const auto record = fuzz::ReadFile(path);
	fuzz::Seed(folder, "record", kRecord, record);
	fuzz::Seed(folder, "named", kNamed, QFileInfo(path).fileName().toUtf8() + '\0' + record);
	gWorkingDir = QString();
}

// The name as the recovery reads it: "crash_<kind>_<name>_<id>".
QString TemplateName(const QString &path) {
	const auto base = QFileInfo(path).completeBaseName();
	const auto parts = base.split('_');
	auto ok = false;
	if (parts.size() == 4 && parts[0] == "crash") {
		(void)parts[1].toInt(&ok);
	}
	return ok ? parts[2] : base;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds, fuzz::PrepareEditor);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes);
	gWorkingDir = fuzz::FreshFolder();
	QDir().mkpath(Graphics::CrashRecordFolder());
	auto name = kName;
	auto content = input.data;
	if (input.mode == kNamed) {
		const auto zero = input.data.indexOf('\0');
		name = QString::fromUtf8(input.data.left(std::max(zero, 0)));
		content = (zero >= 0) ? input.data.mid(zero + 1) : QByteArray();
		name = QFileInfo(name).fileName().left(kMaxName);
		if (name.isEmpty() || name == "." || name == "..") {
			name = kName;
		}
	}
	auto file = QFile(Graphics::CrashRecordFolder() + name);
	if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
		// A name the file system refuses.
		gWorkingDir = QString();
		return 0;
	}
	file.close();
	const auto now = QDateTime::currentDateTime();
	for (const auto &path : Graphics::crashRecordFiles(now)) {
		(void)fuzz::OpenDocument(TemplateName(path), QString::fromUtf8(fuzz::ReadFile(path)));
	}
	Graphics::removeStaleCrashRecords(now);
	Graphics::clearCrashRecordFiles();
	Graphics::WaitForCrashRecordWrites();
	gWorkingDir = QString();
	return 0;
}
