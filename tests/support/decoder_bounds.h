#pragma once

#include "support/slowness.h"
#include "ui/image/image_process.h"

namespace test {

// The decoder's own settings with the wall clock a stopped process is
// given grown for this run. Its processor time is what it is on a busy
// machine too; the tests, all on the GUI thread, are given the workers'.
[[nodiscard]] inline Images::Outside::Settings ScaledDecoderSettings() {
	auto result = Images::Outside::DefaultSettings();
	result.stallMilliseconds = Scaled(result.stallMilliseconds);
	result.guiCpuMilliseconds = int(result.cpuSeconds * 1000);
	return result;
}

} // namespace test
