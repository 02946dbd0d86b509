#pragma once

#include <QtCore/QString>

// Shows the "API Environment" submenu of the title menu bar.
extern bool gShowApiEnvironmentMenu;

// The optional feature file of the working folder; empty when no folder
// is known.
[[nodiscard]] QString cRuntimeFeatureConfigPath();

// Resets the features and applies the file.
void LoadRuntimeFeatureConfig();

// Applies one line of the feature file.
void ApplyRuntimeFeatureLine(const QString &line);
