#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct xcb_connection_t;
struct xcb_extension_t;

namespace base::Platform::XCB {

// libxcb is bound lazily: each function is looked up on its first call,
// and a query answers its neutral value when the library is missing.

struct ReplyDeleter {
	void operator()(void *reply) const {
		std::free(reply);
	}
};

template <typename Reply>
using EventReply = std::unique_ptr<Reply, ReplyDeleter>;

// The connection of Qt's xcb platform plugin, or null.
[[nodiscard]] xcb_connection_t *GetConnectionFromQt();

[[nodiscard]] std::optional<std::uint32_t> GetRootWindow(
	xcb_connection_t *connection);

[[nodiscard]] std::optional<std::uint32_t> GetAtom(
	xcb_connection_t *connection,
	const QString &name);

// The atoms listed in the root window's "_NET_SUPPORTED", read in pages.
[[nodiscard]] std::vector<std::uint32_t> GetWMSupported(
	xcb_connection_t *connection,
	std::uint32_t root);

[[nodiscard]] bool IsSupportedByWM(
	xcb_connection_t *connection,
	const QString &atomName);

[[nodiscard]] bool IsExtensionPresent(
	xcb_connection_t *connection,
	xcb_extension_t *extension);

// The window that the root's "_NET_SUPPORTING_WM_CHECK" names.
[[nodiscard]] std::optional<std::uint32_t> GetSupportingWMCheck(
	xcb_connection_t *connection,
	std::uint32_t root);

// The window manager's "_NET_WM_NAME", read on a connection of its own to
// the default display.
[[nodiscard]] QString GetWindowManagerName();

// A current X server time on Qt's connection, from the notification of a
// change to a temporary root window property. Returns at once; done gets
// the time from the event loop once the notification came, or nothing
// when the time cannot be asked for, the connection fails or no
// notification comes within the bound.
inline constexpr auto kTimestampTimeoutMs = 2000;
void GetTimestamp(
	std::function<void(std::optional<std::uint32_t>)> done,
	int timeoutMs = kTimestampTimeoutMs);

} // namespace base::Platform::XCB
