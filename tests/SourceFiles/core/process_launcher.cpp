/*
 * Static locals make the launcher first and then remember the integration its creation installed,
 * so later calls can set that one again.
 */
#include "process_launcher.h"

#include "base/integration.h"
#include "core/launcher.h"

namespace test {

Core::Launcher *ProcessLauncher() {
	static char program[] = "korvid";
	static char *argv[] = { program, nullptr };
	static const auto launcher = Core::Launcher::Create(1, argv).release();
	static const auto integration = &base::Integration::Instance();
	base::Integration::Set(integration);
	return launcher;
}

} // namespace test
