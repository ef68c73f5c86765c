// A counting semaphore with a maximum count, as the log and status signals need: a release
// that would pass the maximum fails and changes nothing.
#pragma once

#include <cstdint>

#include "platform/Waitable.h"

namespace tw {

class Semaphore : public Waitable {
public:
    Semaphore(std::int64_t initialCount, std::int64_t maximumCount);

    // Adds `count` (at least 1); false, with the count unchanged, when the result would pass
    // the maximum. The count before the release goes to *previous when given.
    bool Release(std::int64_t count = 1, std::int64_t* previous = nullptr);
    std::int64_t Count();
    std::int64_t Maximum() const { return maximum_; }

protected:
    bool TryTakeLocked() override;

private:
    std::int64_t count_;
    const std::int64_t maximum_;
};

}  // namespace tw
