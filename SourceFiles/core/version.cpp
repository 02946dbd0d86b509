/*
 * Stops the build when the version constants and the project's version macros disagree, in number
 * or in text.
 */
#include "core/version.h"

#include <string_view>

namespace Core {

static_assert(kAppVersion == KORVID_VERSION_NUMBER,
	"the application version differs from the project version");
static_assert(std::string_view(kAppVersionStr) == KORVID_VERSION,
	"the application version text differs from the project version");

} // namespace Core
