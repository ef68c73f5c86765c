// The way other threads reach an object that its owner may take away at any time (a window
// that closes, a host that is freed): every call goes through the gate, and CloseAndWait waits
// until no call is under way. Once it returned, the object is never called again and may go,
// even while a thread that was abandoned still holds the gate.
#pragma once

#include <mutex>

#include "platform/ManualEvent.h"
#include "platform/Messages.h"
#include "platform/Wait.h"

namespace tw {

template <typename T>
class CallGate {
public:
    CallGate() = default;
    CallGate(const CallGate&) = delete;
    CallGate& operator=(const CallGate&) = delete;

    // Lets calls reach `target` (nullptr closes the gate without waiting).
    void Open(T* target) {
        const std::lock_guard lock(mutex_);
        target_ = target;
    }

    // Runs call(target) when the gate is open; false when it is closed.
    template <typename Call>
    bool Run(Call&& call) {
        T* target = nullptr;
        {
            const std::lock_guard lock(mutex_);
            if (!target_) return false;
            target = target_;
            if (inFlight_++ == 0) idle_.Reset();
        }
        const Leave leave(*this);
        call(*target);
        return true;
    }

    // Closes the gate and waits for the calls under way, serving the calls that other threads
    // send to this one meanwhile (a call under way may be waiting for this very thread).
    // 0 when none runs any more. kWaitTimeout when one still does after the time-out: the gate
    // stays closed, but the object is still in use and must not go before a later Close
    // returned 0.
    int Close(unsigned timeoutMs) {
        {
            const std::lock_guard lock(mutex_);
            target_ = nullptr;
            if (inFlight_ == 0) return 0;
        }
        const int waited = WaitPumping(idle_, timeoutMs);
        return waited == 0 ? 0 : kWaitTimeout;
    }

    // Closes the gate and waits, however long it takes, until no call is under way, so that
    // the object may go once it returns. Each time `noteEveryMs` passed with a call still
    // running, `stillWaiting` is told (to say so where someone sees it).
    template <typename Note>
    void CloseAndWait(unsigned noteEveryMs, Note&& stillWaiting) {
        while (Close(noteEveryMs) != 0) stillWaiting();
    }

    // The target the gate lets calls reach now; only for handing it on, never to call it.
    T* Target() const {
        const std::lock_guard lock(mutex_);
        return target_;
    }

private:
    class Leave {
    public:
        explicit Leave(CallGate& gate) : gate_(gate) {}
        ~Leave() {
            const std::lock_guard lock(gate_.mutex_);
            if (--gate_.inFlight_ == 0) gate_.idle_.Set();
        }
        Leave(const Leave&) = delete;
        Leave& operator=(const Leave&) = delete;

    private:
        CallGate& gate_;
    };

    mutable std::mutex mutex_;
    T* target_ = nullptr;
    int inFlight_ = 0;
    ManualEvent idle_{true};
};

}  // namespace tw
