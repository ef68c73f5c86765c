/*
 * Waits on a set of Waitables by hanging one WaitNode on each for the length of the wait. It then
 * alternates between trying every object in order and sleeping on the node's condition variable
 * until some object wakes it or the deadline passes. With wakeOnInput, the caller's own
 * ThreadQueue is added last, so its index equals the number of objects given. WaitPumping and
 * SleepInterruptible build on this to serve sent calls or to end early on messages.
 */
#include "platform/Wait.h"

#include <chrono>
#include <optional>
#include <vector>

#include "platform/ThreadRegistry.h"

namespace tw {
namespace {

using Clock = std::chrono::steady_clock;

// Registers one wake-up slot with every object for the length of a wait.
class Registration {
public:
    Registration(const std::vector<Waitable*>& objects, WaitNode& node) : objects_(objects), node_(node) {
        for (Waitable* object : objects_) object->AddWaiter(&node_);
    }
    ~Registration() {
        for (Waitable* object : objects_) object->RemoveWaiter(&node_);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    const std::vector<Waitable*>& objects_;
    WaitNode& node_;
};

// Earlier objects win when several are signalled; TryTake may consume the signal, as a semaphore
// count does.
int FirstSignalled(const std::vector<Waitable*>& objects) {
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->TryTake()) return static_cast<int>(i);
    return -1;
}

}  // namespace

int WaitForAny(std::span<Waitable* const> objects, unsigned timeoutMs, bool wakeOnInput) {
    if (objects.size() > kMaxWaitObjects) return kWaitFailed;
    std::vector<Waitable*> all(objects.begin(), objects.end());
    for (const Waitable* object : all)
        if (!object) return kWaitFailed;
    std::shared_ptr<ThreadQueue> input;
    if (wakeOnInput) {
        input = CurrentThreadQueue();
        all.push_back(input.get());
    }
    // With nothing to wait on and no time-out, nothing could ever end the wait.
    if (all.empty() && timeoutMs == kInfinite) return kWaitFailed;

    std::optional<Clock::time_point> deadline;
    if (timeoutMs != kInfinite) deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);

    WaitNode node;
    const Registration registration(all, node);
    for (;;) {
        // Objects are tried after registration, so a signal given between this check and the sleep
        // still sets node.woken and is not missed.
        if (const int index = FirstSignalled(all); index >= 0) return index;
        std::unique_lock lock(node.mutex);
        if (deadline) {
            if (!node.cv.wait_until(lock, *deadline, [&] { return node.woken; })) {
                lock.unlock();
                // One last look, so a signal that came with the deadline is reported rather than a
                // time-out.
                const int last = FirstSignalled(all);
                return last >= 0 ? last : kWaitTimeout;
            }
        } else {
            node.cv.wait(lock, [&] { return node.woken; });
        }
        // The flag is cleared before trying again; a wake whose object another waiter took first
        // just leads to sleeping again.
        node.woken = false;
    }
}

int WaitForAny(std::initializer_list<Waitable*> objects, unsigned timeoutMs, bool wakeOnInput) {
    return WaitForAny(std::span<Waitable* const>(objects.begin(), objects.size()), timeoutMs, wakeOnInput);
}

int WaitForOne(Waitable& object, unsigned timeoutMs) { return WaitForAny({&object}, timeoutMs); }

int WaitPumping(Waitable& object, unsigned timeoutMs) {
    const auto queue = CurrentThreadQueue();
    for (;;) {
        queue->ServeCalls();
        const int result = WaitForAny({&object}, timeoutMs, true);
        // Result 1 is the added input queue: calls sent to this thread are served and the wait
        // resumes.
        if (result != 1) return result;
    }
}

int SleepInterruptible(unsigned ms) {
    const auto queue = CurrentThreadQueue();
    // A message already waiting ends the sleep at once with 1; 0 means the full time passed.
    if (queue->PendingMessages() > 0) return 1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return 0;
        if (WaitForAny({}, static_cast<unsigned>(left.count()), true) == kWaitTimeout) return 0;
        // Input may be a call sent to us rather than a message; only a message ends the sleep.
        if (queue->PendingMessages() > 0) return 1;
    }
}

}  // namespace tw
