#pragma once

#include <functional>

class QPainterPath;
class QWidget;

namespace Ui {

// Whether windows may have see-through pixels, that is a compositing
// manager runs. The window layer installs the check of the window system;
// without one windows may.
void SetTranslucentWindowsCheck(std::function<bool()> check);
[[nodiscard]] bool TranslucentWindows();

// A window that cannot be see-through gets the shape as its mask, so that
// no black shows around a rounded outline; one that can loses its mask.
// Child widgets are left alone.
void ApplyWindowShape(QWidget *widget, const QPainterPath &shape);

// The same for a popup drawn with rounded corners of the radius, kept on
// every show and resize.
void KeepPopupRounded(QWidget *popup, int radius);

} // namespace Ui
