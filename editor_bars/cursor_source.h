#pragma once

#include <QtCore/QPoint>

#include <functional>

namespace ToolBar {

// The pointer's global position as the chrome's popups and indicators read
// it: QCursor::pos() unless a source was installed (tests).
[[nodiscard]] QPoint CursorPosition();

// Null restores QCursor::pos().
void SetCursorSource(std::function<QPoint()> source);

} // namespace ToolBar
