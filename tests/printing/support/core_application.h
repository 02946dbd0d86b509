#pragma once

#include <QtCore/QCoreApplication>

namespace Ui::Platform::Testing {

// The one application object of the printing tests, made on first use.
QCoreApplication &EnsureCoreApplication();

} // namespace Ui::Platform::Testing
