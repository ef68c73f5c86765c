// How a long kit operation learns that its caller wants it to stop: asked between blocks of
// an archive and from the progress callback of every transfer.
#pragma once

#include <functional>

namespace tw {

// True when the operation should stop now. An empty function never stops.
using StopCheck = std::function<bool()>;

inline bool StopRequested(const StopCheck& stop) { return stop && stop(); }

}  // namespace tw
