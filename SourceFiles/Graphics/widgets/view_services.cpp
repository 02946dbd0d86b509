/*
 * Holds the one set of services, empty until SetViewServices replaces it as a whole.
 */
#include "Graphics/widgets/view_services.h"

namespace Graphics {
namespace {

[[nodiscard]] ViewServices &Installed() {
	static auto result = ViewServices();
	return result;
}

} // namespace

bool ViewServices::homePageShown() const {
	// Without the callback the answer is false.
	return isHomePageShown && isHomePageShown();
}

void SetViewServices(ViewServices services) {
	Installed() = std::move(services);
}

const ViewServices &InstalledViewServices() {
	return Installed();
}

} // namespace Graphics
