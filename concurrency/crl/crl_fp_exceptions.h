#pragma once

namespace crl {

// Switches floating-point exceptions of the calling thread; on Linux the
// default environment is kept and this does nothing.
inline void toggle_fp_exceptions(bool enabled) {
	(void)enabled;
}

} // namespace crl
