#pragma once

#include <cstdint>
#include <memory>

namespace Ui::Platform {

// The process-wide view of the Wayland compositor's features. It never
// listens to the compositor's registry, so no decoration manager is ever
// seen.
class WaylandIntegration final {
public:
	[[nodiscard]] static WaylandIntegration *Instance();

	~WaylandIntegration();

	// Whether Qt's platform plugin offers "setmargins"; asked every time.
	[[nodiscard]] bool windowExtentsSupported() const;
	[[nodiscard]] bool xdgDecorationSupported() const;

private:
	WaylandIntegration();

	struct Private;
	const std::unique_ptr<Private> _private;

};

} // namespace Ui::Platform
