#pragma once

#include <QtCore/QString>

#include <functional>

class QWidget;

namespace Dialog::Guide {

// Installs the usage policy, the agreement view, the guide steps and the
// update dialog into the seams of the lower layers and the main widget's
// services. Run once, after the main widget's services are set.
void Install();

// For the home page: the welcome box over the page pointing at its
// printer indicator (when no guide overlay is shown), and whether a guide
// overlay is shown.
void StartWelcomeGuide(QWidget *homePage, QWidget *printerIndicator);
[[nodiscard]] bool IsShowingGuide();

// The usage-policy box of a kind (0 consent, 1 withdrawal) over the main
// window; `destroyed` runs once it is gone.
void ShowUsagePolicy(int kind, std::function<void()> destroyed);

} // namespace Dialog::Guide
