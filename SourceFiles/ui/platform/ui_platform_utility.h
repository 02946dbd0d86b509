#pragma once

#include <QtCore/QMargins>
#include <QtCore/QPoint>

#include <gsl/gsl>

class QWidget;

namespace Ui::Platform {

// Whether windows can be translucent: a Wayland session, or an X11
// session whose compositing manager holds "_NET_WM_CM_S0". Asks the X
// server on each call.
[[nodiscard]] bool TranslucentWindowsSupported();

// Whether a window may draw its shadow outside its visible frame.
[[nodiscard]] bool WindowExtentsSupported();

// Whether the window system draws a frame of its own (server side).
[[nodiscard]] bool NativeWindowFrameSupported();

// Hooks that have nothing to do on this platform.
void SetWindowExtents(gsl::not_null<QWidget*> window, const QMargins &extents);
void UnsetWindowExtents(gsl::not_null<QWidget*> window);
void ShowWindowMenu(gsl::not_null<QWidget*> window, const QPoint &point);

} // namespace Ui::Platform
