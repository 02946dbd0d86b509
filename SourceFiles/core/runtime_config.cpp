/*
 * Turns the lines of an optional "key=value" file into global feature flags. Loading resets the
 * flag, finds the path and applies the file line by line, so a later line overrides an earlier
 * one.
 */
#include "core/runtime_config.h"

#include "core/settings_globals.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTextStream>

bool gShowApiEnvironmentMenu = false;

QString cRuntimeFeatureConfigPath() {
	auto folder = gWorkingDir;
	if (folder.isEmpty()) {
		const auto data = qEnvironmentVariable("XDG_DATA_HOME");
		const auto home = QDir::homePath();
		if (!data.isEmpty()) {
			folder = QDir::cleanPath(data + "/Editor") + '/';
		} else if (!home.isEmpty()) {
			folder = QDir::cleanPath(home + "/.local/share/Editor") + '/';
		} else {
			return QString();
		}
	}
	// No separator is added here: the folder must already end with "/", as cForceWorkingDir() and
	// both fallbacks above ensure.
	return folder + "korvid_connect_runtime.conf";
}

void ApplyRuntimeFeatureLine(const QString &line) {
	const auto text = line.trimmed();
	if (text.isEmpty() || text.startsWith('#') || text.startsWith(';')) {
		return;
	}
	const auto equals = text.indexOf('=');
	// Skips a line without "=" (-1) and one with an empty key (0).
	if (equals <= 0) {
		return;
	}
	const auto key = text.left(equals).trimmed().toLower();
	const auto value = text.mid(equals + 1).trimmed().toLower();
	if (key == "show_api_environment_menu") {
		if (value == "on") {
			gShowApiEnvironmentMenu = true;
		} else if (value == "off") {
			gShowApiEnvironmentMenu = false;
		}
	}
}

void LoadRuntimeFeatureConfig() {
	// Reset before the file is opened, so a reload after its removal turns the feature off.
	gShowApiEnvironmentMenu = false;
	const auto path = cRuntimeFeatureConfigPath();
	auto file = QFile(path);
	if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
		return;
	}
	auto stream = QTextStream(&file);
	stream.setCodec("UTF-8");
	while (!stream.atEnd()) {
		ApplyRuntimeFeatureLine(stream.readLine());
	}
}
