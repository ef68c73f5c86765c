// Where a backup run reads the current time. The program's runs read the system clock; a test
// gives a clock of its own, so that its next run begins in a later second without waiting for
// one (a run's folder and file names are made from the time in whole seconds).
#pragma once

#include <cstdint>
#include <functional>

#include "core/text/TextHelpers.h"

namespace tw {

// The current time in whole seconds since 1970, as CurrentLocalTime64 gives it.
using TimeSource = std::function<std::int64_t()>;

inline TimeSource SystemClock() {
    return [] { return CurrentLocalTime64(); };
}

}  // namespace tw
