/*
 * Answers feature questions about the Wayland session from one lazily built object, asking Qt's
 * native interface anew for window margins and reading a stored flag for decorations.
 */
#include "ui/platform/ui_linux_wayland_integration.h"

#include "rpl/lifetime.h"

#include <QtGui/QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

namespace Ui::Platform {

struct WaylandIntegration::Private {
	bool xdgDecoration = false;
	std::uint32_t xdgDecorationName = 0;
	rpl::lifetime lifetime;
};

WaylandIntegration::WaylandIntegration()
: _private(std::make_unique<Private>()) {
	if (const auto native = QGuiApplication::platformNativeInterface()) {
		// The display is asked for but not kept: the registry is never read.
		[[maybe_unused]] const auto display
			= native->nativeResourceForIntegration("wl_display");
	}
}

WaylandIntegration::~WaylandIntegration() = default;

WaylandIntegration *WaylandIntegration::Instance() {
	// The constructor is private, so make_unique cannot reach it; the static is built once, on the
	// first call.
	static const auto result = std::unique_ptr<WaylandIntegration>(
		new WaylandIntegration());
	return result.get();
}

bool WaylandIntegration::windowExtentsSupported() const {
	const auto native = QGuiApplication::platformNativeInterface();
	// A null interface and an unknown function name both read as not supported.
	return native
		&& native->nativeResourceFunctionForWindow("setmargins") != nullptr;
}

bool WaylandIntegration::xdgDecorationSupported() const {
	return _private->xdgDecoration;
}

} // namespace Ui::Platform
