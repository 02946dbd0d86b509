#pragma once

#include "rpl/producer.h"

#include <QtCore/QDateTime>

#include <cstdint>

namespace base::unixtime {

// Seconds of a server's clock.
using TimeId = std::int32_t;

// The local time shifted to the server's clock.
[[nodiscard]] TimeId now();

// Sets the shift from a server time; only the first call or a forced one
// applies. A changed shift fires updates() on the GUI thread.
void update(TimeId now, bool force = false);

// Fires when the shift changed.
[[nodiscard]] rpl::producer<> updates();

// Server seconds to a local date time, null for 0 or less.
[[nodiscard]] QDateTime parse(TimeId value);

// A local date time to server seconds, 0 for a null one.
[[nodiscard]] TimeId serialize(const QDateTime &date);

// A second shift, taken from another time source, valid until invalidated.
void http_update(TimeId now);
[[nodiscard]] bool http_valid();
[[nodiscard]] TimeId http_now();
void http_invalidate();

} // namespace base::unixtime
