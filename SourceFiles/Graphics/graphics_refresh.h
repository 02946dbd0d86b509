#pragma once

#include "rpl/producer.h"

namespace Graphics {

// The application-wide refresh of the home page's lists: fired with true
// after a template was stored locally or in the cloud, or after the user's
// local data was cleared. GUI thread.
void setRefreshDataEvent();
[[nodiscard]] rpl::producer<bool> refreshDataEvents();

} // namespace Graphics
