/*
 * Talks to the X server through libxcb functions looked up at run time. Each wrapper looks its
 * function up on first use and keeps the answer, null included; both public functions check the
 * pointers before use and give up quietly when one is null. Questions to the server are
 * synchronous: the reply is waited for before going on.
 */
#include "ui/platform/ui_linux_xcb.h"

#include "base/platform/linux/base_linux_xcb_utilities.h"

#include <QtGui/QWindow>
#include <qpa/qplatformwindow.h>

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <cstring>

namespace Ui::Platform::details {
namespace {

// libxcb is bound on first use, like the rest of the X11 code.
void *XcbLibrary() {
	static const auto result = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
	return result;
}

template <typename Function>
Function XcbSymbol(const char *name) {
	const auto library = XcbLibrary();
	return library
		? reinterpret_cast<Function>(dlsym(library, name))
		: nullptr;
}

// decltype takes the signature from the xcb header without using the function, so no link-time
// reference to libxcb arises; UI_XCB_FUNCTION(xcb_flush) yields Function_xcb_flush().
#define UI_XCB_FUNCTION(name) \
	decltype(&::name) Function_##name() { \
		static const auto result = XcbSymbol<decltype(&::name)>(#name); \
		return result; \
	}

UI_XCB_FUNCTION(xcb_get_selection_owner)
UI_XCB_FUNCTION(xcb_get_selection_owner_reply)
UI_XCB_FUNCTION(xcb_translate_coordinates)
UI_XCB_FUNCTION(xcb_translate_coordinates_reply)
UI_XCB_FUNCTION(xcb_send_event)
UI_XCB_FUNCTION(xcb_flush)

#undef UI_XCB_FUNCTION

template <typename Type>
using Reply = base::Platform::XCB::EventReply<Type>;

} // namespace

bool CompositorRuns(xcb_connection_t *connection) {
	const auto getOwner = Function_xcb_get_selection_owner();
	const auto getOwnerReply = Function_xcb_get_selection_owner_reply();
	if (!connection || !getOwner || !getOwnerReply) {
		return false;
	}
	const auto atom = base::Platform::XCB::GetAtom(
		connection,
		"_NET_WM_CM_S0");
	if (!atom) {
		return false;
	}
	const auto reply = Reply<xcb_get_selection_owner_reply_t>(getOwnerReply(
		connection,
		getOwner(connection, *atom),
		nullptr));
	// The server reports XCB_NONE when no client owns the selection, which means no compositor.
	return reply && (reply->owner != XCB_NONE);
}

void SyncWindowPosition(gsl::not_null<QWindow*> window) {
	const auto connection = base::Platform::XCB::GetConnectionFromQt();
	const auto platform = window->handle();
	const auto translate = Function_xcb_translate_coordinates();
	const auto translateReply = Function_xcb_translate_coordinates_reply();
	const auto send = Function_xcb_send_event();
	const auto flush = Function_xcb_flush();
	if (!connection
		|| !platform
		|| !window->isTopLevel()
		|| !translate
		|| !translateReply
		|| !send
		|| !flush) {
		return;
	}
	const auto root = base::Platform::XCB::GetRootWindow(connection);
	if (!root) {
		return;
	}
	const auto id = xcb_window_t(window->winId());
	// Translating the window's own (0, 0) into root coordinates gives its present place on the
	// screen.
	const auto reply = Reply<xcb_translate_coordinates_reply_t>(translateReply(
		connection,
		translate(connection, id, *root, 0, 0),
		nullptr));
	// The platform window's geometry is in native pixels like the reply, while QWindow's own may
	// be scaled.
	const auto known = platform->geometry();
	if (!reply
		|| (reply->dst_x == known.x() && reply->dst_y == known.y())) {
		return;
	}
	auto event = xcb_configure_notify_event_t();
	event.response_type = XCB_CONFIGURE_NOTIFY;
	event.event = id;
	event.window = id;
	event.above_sibling = XCB_NONE;
	// If Qt holds (0, 0) and the server says (100, 80), the event carries (100, 80) with the size
	// unchanged.
	event.x = reply->dst_x;
	event.y = reply->dst_y;
	event.width = std::uint16_t(known.width());
	event.height = std::uint16_t(known.height());
	event.border_width = 0;
	event.override_redirect = 0;
	// The call sends 32 bytes, more than the event's own: the rest zeros.
	char buffer[32] = {};
	static_assert(sizeof(event) <= sizeof(buffer));
	std::memcpy(buffer, &event, sizeof(event));
	// No event mask: the event goes to the client that made the window.
	send(connection, 0, id, XCB_EVENT_MASK_NO_EVENT, buffer);
	// libxcb buffers requests, so without a flush the event could wait unsent.
	flush(connection);
}

} // namespace Ui::Platform::details
