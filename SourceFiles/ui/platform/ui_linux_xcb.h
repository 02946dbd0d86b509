#pragma once

#include <gsl/gsl>

#include <cstdint>

class QWindow;
struct xcb_connection_t;

namespace Ui::Platform::details {

// Whether a compositing manager holds "_NET_WM_CM_S0" on the connection.
[[nodiscard]] bool CompositorRuns(xcb_connection_t *connection);

// Qt asks the X server where its window is when the first configure event
// arrives; a window manager that reparents the window into a frame it has
// not placed yet answers with the frame's old place, and Qt keeps it. Once
// the window is on screen its real place is asked again and, when it
// differs, handed to Qt the way a window manager does: as a synthetic
// configure event.
void SyncWindowPosition(gsl::not_null<QWindow*> window);

} // namespace Ui::Platform::details
