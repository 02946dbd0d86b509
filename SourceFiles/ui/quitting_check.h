#pragma once

#include <functional>

namespace Ui {

// Whether the application is quitting: widgets skip focus-out work then.
// The application core installs the check; without one it says false.
void SetQuittingCheck(std::function<bool()> check);
[[nodiscard]] bool IsQuitting();

} // namespace Ui
