/*
 * Takes the memory figures from Linux's /proc on each call, uncached, and reports 0 when the file
 * or the field is missing.
 */
#include "support/memory_use.h"

#include <QtCore/QFile>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

namespace test {
namespace {

// A "Vm...:  1234 kB" line of the process status.
[[nodiscard]] qint64 StatusValue(const QByteArray &name) {
	auto file = QFile("/proc/self/status");
	if (!file.open(QIODevice::ReadOnly)) {
		return 0;
	}
	for (const auto &line : file.readAll().split('\n')) {
		// The colon makes the whole field name match, not just a prefix of it.
		if (line.startsWith(name + ':')) {
			const auto value = line.mid(name.size() + 1).trimmed();
			// "VmRSS:   1234 kB" leaves "1234", which gives 1263616 bytes.
			return value.split(' ').value(0).toLongLong() * 1024;
		}
	}
	return 0;
}

} // namespace

qint64 ResidentMemory() {
	return StatusValue("VmRSS");
}

qint64 PeakResidentMemory() {
	return StatusValue("VmHWM");
}

bool RunningUnderValgrind() {
	// Worked out once, since the answer cannot change while the process runs.
	static const auto result = [] {
#if defined(RUNNING_ON_VALGRIND)
		if (RUNNING_ON_VALGRIND) {
			return true;
		}
#endif
		// Without the header: valgrind preloads its own allocator.
		return qEnvironmentVariable("LD_PRELOAD").contains("vgpreload");
	}();
	return result;
}

void ResetPeakMemory() {
	auto file = QFile("/proc/self/clear_refs");
	// If this fails, the peak still counts from earlier.
	if (file.open(QIODevice::WriteOnly)) {
		file.write("5");
	}
}

} // namespace test
