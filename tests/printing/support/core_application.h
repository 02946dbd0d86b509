#pragma once

#include <QtCore/QCoreApplication>

#include <functional>

namespace Ui::Platform::Testing {

// The one application object of the printing tests, made on first use.
QCoreApplication &EnsureCoreApplication();

// Runs the event loop until the condition holds.
bool WaitFor(const std::function<bool()> &condition);

} // namespace Ui::Platform::Testing
