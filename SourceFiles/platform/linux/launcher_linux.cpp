/*
 * Enforces one live Launcher through a file-local pointer and turns off Qt's session management.
 */
#include "platform/linux/launcher_linux.h"

#include "base/assertion.h"

#include <QtCore/QCoreApplication>

namespace Platform {
namespace {

Launcher *LauncherInstance = nullptr;

} // namespace

Launcher::Launcher(int argc, char *argv[])
: Core::Launcher(argc, argv) {
	Assert(LauncherInstance == nullptr);
	LauncherInstance = this;
}

Launcher::~Launcher() {
	LauncherInstance = nullptr;
}

void Launcher::initHook() {
	// Qt needs this set before the application object is constructed.
	QCoreApplication::setAttribute(Qt::AA_DisableSessionManager, true);
}

} // namespace Platform
