/*
 * Prepares the process environment at start, builds the single-instance socket path and finds an
 * older data folder.
 */
#include "platform/linux/specific_linux.h"

#include "base/logs.h"
#include "core/sandbox.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>

namespace Platform {
namespace {

// The same in every run; tells our channel from any other program's.
constexpr auto kServerIdentifier = "KorvidLabelDesign-5f2c0d8e";

} // namespace

void start() {
	LOG(("Launcher filename: %1").arg(QGuiApplication::desktopFileName()));

	// A token already set wins, even an empty one; the startup id only fills the gap.
	if (!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN")
		&& qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID")) {
		qputenv("XDG_ACTIVATION_TOKEN", qgetenv("DESKTOP_STARTUP_ID"));
	}
	qputenv("PULSE_PROP_application.name", "Editor");
}

void finish() {
}

QString SingleInstanceLocalServerName(const QString &hash) {
	const auto file = hash + '-' + kServerIdentifier;
	// Counted in encoded bytes, since socket paths are limited in bytes, not characters.
	return Core::SingleInstanceFolder(int(QFile::encodeName(file).size()))
		+ '/'
		+ file;
}

} // namespace Platform

QString psAppDataPath() {
	const auto home = QDir::homePath();
	if (home.isEmpty()) {
		return QString();
	}
	const auto candidate = home + "/.Korvid/";
	// One of settings0, settings1 or settingss is enough; the result keeps its trailing slash.
	for (const auto suffix : { '0', '1', 's' }) {
		if (QFile::exists(candidate + "tdata/settings" + suffix)) {
			return candidate;
		}
	}
	return QString();
}
