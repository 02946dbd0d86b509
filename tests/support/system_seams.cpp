/*
 * Swaps process-wide inputs of the platform code for the length of a scope. An environment scope
 * gives back the value it found, so it nests. The os-release and machine name scopes end with an
 * empty path and a null reader, whatever an outer scope had set.
 */
#include "system_seams.h"

#include "base/platform/linux/base_info_linux.h"

#include <QtCore/QFile>

namespace test {

ScopedEnvironment::ScopedEnvironment(
	const char *name,
	std::optional<QByteArray> value)
: _name(name) {
	// qgetenv() gives an empty array for an unset variable too, so this check tells unset from
	// empty.
	if (qEnvironmentVariableIsSet(name)) {
		_previous = qgetenv(name);
	}
	if (value) {
		qputenv(name, *value);
	} else {
		qunsetenv(name);
	}
}

ScopedEnvironment::~ScopedEnvironment() {
	if (_previous) {
		qputenv(_name.constData(), *_previous);
	} else {
		qunsetenv(_name.constData());
	}
}

ScopedOsRelease::ScopedOsRelease(const QByteArray &content)
: _path(_folder.filePath("os-release")) {
	rewrite(content);
	Platform::details::SetOsReleasePath(_path);
}

ScopedOsRelease::~ScopedOsRelease() {
	Platform::details::SetOsReleasePath(QString());
}

void ScopedOsRelease::rewrite(const QByteArray &content) {
	auto file = QFile(_path);
	if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
		file.write(content);
	}
}

void ScopedOsRelease::remove() {
	QFile::remove(_path);
}

ScopedMachineName::ScopedMachineName(const QString &name) {
	Platform::details::SetMachineNameReader([=] { return name; });
}

ScopedMachineName::~ScopedMachineName() {
	Platform::details::SetMachineNameReader(nullptr);
}

} // namespace test
