#pragma once

#include <gsl/gsl>
#include <QtCore/QByteArray>

#include <cstddef>

namespace bytes {

using type = std::byte;
using span = gsl::span<type>;
using const_span = gsl::span<const type>;

// Makes the array the sole owner of a writable buffer and spans all of it.
[[nodiscard]] span make_detached_span(QByteArray &container);

// Fills the span with random bytes; an empty span is left alone.
void set_random(span destination);

} // namespace bytes
