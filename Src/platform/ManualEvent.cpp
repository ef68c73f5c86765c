/*
 * Sets, clears and reads a flag under the Waitable's mutex; only setting it wakes waiters, and a
 * wait never clears it.
 */
#include "platform/ManualEvent.h"

namespace tw {

void ManualEvent::Set() {
    const std::lock_guard lock(mutex_);
    set_ = true;
    NotifyWaitersLocked();
}

void ManualEvent::Reset() {
    const std::lock_guard lock(mutex_);
    set_ = false;
}

bool ManualEvent::IsSet() {
    const std::lock_guard lock(mutex_);
    return set_;
}

}  // namespace tw
