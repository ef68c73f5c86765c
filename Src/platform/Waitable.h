// The base of everything a thread can wait for (semaphores, events, a thread's end, input on a
// thread's queue), so that one wait can cover several of them at once.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

namespace tw {

// One waiting thread's wake-up slot; it registers with every object it waits for.
struct WaitNode {
    std::mutex mutex;
    std::condition_variable cv;
    bool woken = false;
};

class Waitable {
public:
    Waitable() = default;
    virtual ~Waitable() = default;
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;

    // True when the object is signalled; an object whose signal is consumed by a wait (a
    // semaphore's count, new input) takes it.
    bool TryTake();

    void AddWaiter(WaitNode* node);
    void RemoveWaiter(WaitNode* node);

protected:
    // Called with mutex_ held.
    virtual bool TryTakeLocked() = 0;
    // Wakes every registered waiter; call with mutex_ held after the state changed.
    void NotifyWaitersLocked();

    std::mutex mutex_;

private:
    std::vector<WaitNode*> waiters_;
};

}  // namespace tw
