/*
 * Finds child processes through /proc by listing the children of each thread of this process and
 * comparing their command names.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <sys/types.h>

#include <vector>

namespace test {

// This process's children whose name starts so, ended or not (until they
// are reaped).
[[nodiscard]] inline std::vector<pid_t> ChildrenNamed(const QByteArray &prefix) {
	auto result = std::vector<pid_t>();
	const auto tasks = QDir(QStringLiteral("/proc/self/task")).entryList(
		QDir::Dirs | QDir::NoDotAndDotDot);
	// The kernel lists children per thread, so reading only the main thread would miss some.
	for (const auto &task : tasks) {
		auto children = QFile(QStringLiteral("/proc/self/task/%1/children").arg(task));
		if (!children.open(QIODevice::ReadOnly)) {
			continue;
		}
		const auto pids = QString::fromLatin1(children.readAll()).split(' ', Qt::SkipEmptyParts);
		for (const auto &pid : pids) {
			// Linux cuts this name to 15 characters, so a longer prefix never matches.
			auto name = QFile(QStringLiteral("/proc/%1/comm").arg(pid));
			if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith(prefix)) {
				result.push_back(pid_t(pid.toInt()));
			}
		}
	}
	return result;
}

} // namespace test
