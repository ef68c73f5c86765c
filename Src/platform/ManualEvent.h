// An event that stays signalled until it is reset; a thread's end is one.
#pragma once

#include "platform/Waitable.h"

namespace tw {

class ManualEvent : public Waitable {
public:
    explicit ManualEvent(bool initiallySet = false) : set_(initiallySet) {}

    void Set();
    void Reset();
    bool IsSet();

protected:
    bool TryTakeLocked() override { return set_; }

private:
    bool set_;
};

}  // namespace tw
