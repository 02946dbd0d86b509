#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <optional>

namespace test {

// Sets (or, with nullopt, unsets) an environment variable for the scope.
class ScopedEnvironment final {
public:
	ScopedEnvironment(const char *name, std::optional<QByteArray> value);
	~ScopedEnvironment();

	ScopedEnvironment(const ScopedEnvironment &) = delete;
	ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
	QByteArray _name;
	std::optional<QByteArray> _previous;

};

// Platform::GetOsType reads this text instead of "/etc/os-release"; its
// cached code is cleared when the scope starts and when it ends.
class ScopedOsRelease final {
public:
	explicit ScopedOsRelease(const QByteArray &content);
	~ScopedOsRelease();

	ScopedOsRelease(const ScopedOsRelease &) = delete;
	ScopedOsRelease &operator=(const ScopedOsRelease &) = delete;

	// Rewrites the file; the cached code is kept.
	void rewrite(const QByteArray &content);
	// Removes the file, so that it can not be opened.
	void remove();

private:
	QTemporaryDir _folder;
	QString _path;

};

// Platform::GetCpuType sees this machine name instead of uname(2)'s.
class ScopedMachineName final {
public:
	explicit ScopedMachineName(const QString &name);
	~ScopedMachineName();

	ScopedMachineName(const ScopedMachineName &) = delete;
	ScopedMachineName &operator=(const ScopedMachineName &) = delete;

};

} // namespace test
