#pragma once

#include "support/slowness.h"
#include "ui/image/image_process.h"

namespace test {

// The decoder's own settings with what the program waits for an answer
// grown for this run: under a slow checker the program's side of a large
// picture alone can outlast the wait an idle machine's run is given.
[[nodiscard]] inline Images::Outside::Settings ScaledDecoderSettings() {
	auto result = Images::Outside::DefaultSettings();
	result.wallMilliseconds = Scaled(result.wallMilliseconds);
	result.guiWallMilliseconds = Scaled(result.guiWallMilliseconds);
	return result;
}

} // namespace test
