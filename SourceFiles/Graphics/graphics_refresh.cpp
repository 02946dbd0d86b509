/*
 * Passes refresh events through one process-wide stream made on first use; a subscriber gets only
 * those fired after it subscribed.
 */
#include "Graphics/graphics_refresh.h"

#include "rpl/event_stream.h"

namespace Graphics {
namespace {

rpl::event_stream<bool> &RefreshStream() {
	static auto stream = rpl::event_stream<bool>();
	return stream;
}

} // namespace

void setRefreshDataEvent() {
	RefreshStream().fire(true);
}

rpl::producer<bool> refreshDataEvents() {
	return RefreshStream().events();
}

} // namespace Graphics
