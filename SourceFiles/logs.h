#pragma once

#include <gsl/gsl>

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace Core {
class Launcher;
} // namespace Core

namespace Logs {

// Chooses the working folder, opens one of the ten start logs and writes
// the lines that arrived before it.
void start(gsl::not_null<Core::Launcher*> launcher);
void finish();

[[nodiscard]] bool started();
[[nodiscard]] bool DebugEnabled();

void writeMain(const QString &text);
void writeDebug(const QString &text);

// "[yyyy.MM.dd hh:mm:ss] text\n".
[[nodiscard]] QString MainLine(const QDateTime &time, const QString &text);

// The index (0 to 9) of the start log to use in the folder: the first
// missing one, else the least recently modified.
[[nodiscard]] int ChooseStartIndex(const QString &folder);

} // namespace Logs
