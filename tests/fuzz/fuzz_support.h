#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <functional>

// What every fuzz target shares: a quiet process with Qt's application
// object, the split of an input into a mode and its data, and the writing
// of the seed corpus.
namespace fuzz {

// Writes the seed corpus of a target into a folder, through the program's
// own writers.
using SeedWriter = std::function<void(const QString &folder)>;

// Called from LLVMFuzzerInitialize: the log and Qt's messages go nowhere
// (KORVID_FUZZ_VERBOSE keeps Qt's), Qt runs on its offscreen platform.
// `prepare` runs once the application object exists. When
// KORVID_FUZZ_SEEDS names a folder, the seeds are written there and the
// process ends.
void Initialize(
	const SeedWriter &seeds,
	const std::function<void()> &prepare = nullptr);

// An input: its first byte picks one of `modes` ways to read the rest.
struct Input {
	int mode = 0;
	QByteArray data;
};
[[nodiscard]] Input Split(const std::uint8_t *data, std::size_t size, int modes);

// A seed for the given mode.
void Seed(const QString &folder, const QString &name, int mode, const QByteArray &data);

// A folder of this process, emptied before every input.
[[nodiscard]] QString FreshFolder();

void WriteFile(const QString &path, const QByteArray &bytes);
[[nodiscard]] QByteArray ReadFile(const QString &path);

} // namespace fuzz
