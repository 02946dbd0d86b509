/*
 * Answers what the session's window system can do with windows. Translucency depends on the
 * session type and, under X11, on a running compositor; the extents and frame questions go to the
 * Wayland integration object.
 */
#include "ui/platform/ui_platform_utility.h"

#include "base/platform/linux/base_info_linux.h"
#include "base/platform/linux/base_linux_xcb_utilities.h"
#include "ui/platform/ui_linux_wayland_integration.h"
#include "ui/platform/ui_linux_xcb.h"

namespace Ui::Platform {

bool TranslucentWindowsSupported() {
	if (::Platform::IsWayland()) {
		return true;
	} else if (!::Platform::IsX11()) {
		return false;
	}
	const auto connection = base::Platform::XCB::GetConnectionFromQt();
	// Without a connection the answer is false, and CompositorRuns is not called with null.
	return connection && details::CompositorRuns(connection);
}

bool WindowExtentsSupported() {
	return WaylandIntegration::Instance()->windowExtentsSupported();
}

bool NativeWindowFrameSupported() {
	return WaylandIntegration::Instance()->xdgDecorationSupported();
}

void SetWindowExtents(gsl::not_null<QWidget*> window, const QMargins &extents) {
	Q_UNUSED(window);
	Q_UNUSED(extents);
}

void UnsetWindowExtents(gsl::not_null<QWidget*> window) {
	Q_UNUSED(window);
}

void ShowWindowMenu(gsl::not_null<QWidget*> window, const QPoint &point) {
	Q_UNUSED(window);
	Q_UNUSED(point);
}

} // namespace Ui::Platform
