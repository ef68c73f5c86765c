/*
 * Implements the locked side of Waitable. TryTake asks the subclass whether the object is
 * signalled while holding the object's mutex. Waiters add or drop their WaitNode under that same
 * mutex, so registration never races with a wake-up.
 */
#include "platform/Waitable.h"

#include <algorithm>

namespace tw {

bool Waitable::TryTake() {
    const std::lock_guard lock(mutex_);
    return TryTakeLocked();
}

void Waitable::AddWaiter(WaitNode* node) {
    const std::lock_guard lock(mutex_);
    waiters_.push_back(node);
}

void Waitable::RemoveWaiter(WaitNode* node) {
    const std::lock_guard lock(mutex_);
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), node), waiters_.end());
}

void Waitable::NotifyWaitersLocked() {
    for (WaitNode* node : waiters_) {
        // The node's own mutex is held while woken is set, so a waiter that tests woken under that
        // mutex before sleeping on cv cannot miss this wake.
        const std::lock_guard nodeLock(node->mutex);
        node->woken = true;
        node->cv.notify_one();
    }
}

}  // namespace tw
