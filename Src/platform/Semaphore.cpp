/*
 * Keeps a count between 0 and maximum_ under the Waitable's mutex; each successful wait takes one
 * and each release adds.
 */
#include "platform/Semaphore.h"

#include <algorithm>

namespace tw {

// A maximum below 1 becomes 1 and the start count is clamped into range: (5, 0) gives maximum 1,
// count 1.
Semaphore::Semaphore(std::int64_t initialCount, std::int64_t maximumCount)
    : count_(std::clamp<std::int64_t>(initialCount, 0, std::max<std::int64_t>(maximumCount, 1))),
      maximum_(std::max<std::int64_t>(maximumCount, 1)) {}

bool Semaphore::Release(std::int64_t count, std::int64_t* previous) {
    const std::lock_guard lock(mutex_);
    if (previous) *previous = count_;
    // Written as a subtraction so the sum cannot overflow: a count of 2 with maximum 3 refuses a
    // release of 2, since 2 > 1.
    if (count < 1 || count > maximum_ - count_) return false;
    count_ += count;
    NotifyWaitersLocked();
    return true;
}

std::int64_t Semaphore::Count() {
    const std::lock_guard lock(mutex_);
    return count_;
}

bool Semaphore::TryTakeLocked() {
    if (count_ == 0) return false;
    --count_;
    return true;
}

}  // namespace tw
