#pragma once

#include "base/timer.h"
#include "base/unique_function.h"
#include "crl/crl_time.h"

namespace base {

// Calls the callback once on the GUI thread after the delay. Dropped once
// the application is about to quit; pending calls are destroyed uncalled
// with the application object. Wrap the callback with crl::guard() to tie
// it to an object.
void call_delayed(crl::time delay, unique_function<void()> &&callback);

} // namespace base
