#pragma once

#include <QtCore/QString>

#include <string>

// Plain-text reports of fatal signals in the working folder, and a run
// marker that tells the next start whether this run ended cleanly.
namespace Core::LocalCrashReports {

// Start installs the handlers in every process; only the process that
// goes on to run the program claims the run marker, and Finish removes
// the marker only when this process still owns it.
void Start();
void ClaimRunMarker();
void Finish();
// The run counts as unclean although it ends through Finish: the next
// start offers what this one left (unsaved labels at a SIGTERM).
void KeepRunMarker();

void SetAnnotation(const std::string &key, const QString &value);

[[nodiscard]] bool previousLaunchUnclean();
[[nodiscard]] QString dumpsPath();
[[nodiscard]] QString workingMarkerPath();

} // namespace Core::LocalCrashReports
