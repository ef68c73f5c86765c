/*
 * Implements a thread's inbox as two deques under the Waitable's mutex: posted messages, and
 * shared PendingCall records that senders block on. Each arrival bumps inputSeq_ and wakes
 * waiters. Peek and TryTakeLocked copy that counter to seenSeq_, so the queue signals only input
 * newer than the owner's last look. Send queues a call and waits on its finished event while
 * serving its own queue. The owner runs calls in ServeCalls, moving each from Waiting through
 * Running to Done, and Close fails the calls still waiting.
 */
#include "platform/ThreadQueue.h"

#include <algorithm>
#include <chrono>

#include "platform/ThreadRegistry.h"
#include "platform/Wait.h"

namespace tw {

void ThreadQueue::NoteInputLocked() {
    ++inputSeq_;
    NotifyWaitersLocked();
}

// The hook is copied under the lock and run after the lock is released, so it may post or send to
// this queue, and a concurrent SetInputHook or Close cannot destroy it mid-call.
void ThreadQueue::RunHook() {
    std::function<void()> hook;
    {
        const std::lock_guard lock(mutex_);
        hook = hook_;
    }
    if (hook) hook();
}

bool ThreadQueue::Post(const ThreadMessage& message) {
    {
        const std::lock_guard lock(mutex_);
        if (closed_ || messages_.size() >= kMaxMessages) return false;
        messages_.push_back(message);
        NoteInputLocked();
    }
    RunHook();
    return true;
}

bool ThreadQueue::Peek(ThreadMessage& message, bool remove) {
    const std::lock_guard lock(mutex_);
    // Even an empty look counts as seen, so a later wait that wakes on input sleeps until
    // something new arrives.
    seenSeq_ = inputSeq_;
    if (messages_.empty()) return false;
    message = messages_.front();
    if (remove) messages_.pop_front();
    return true;
}

std::size_t ThreadQueue::PendingMessages() {
    const std::lock_guard lock(mutex_);
    return messages_.size();
}

void ThreadQueue::FinishLocked(PendingCall& pending, PendingCall::State state) {
    pending.state = state;
    pending.finished.Set();
}

int ThreadQueue::Send(std::function<void()> call, unsigned timeoutMs) {
    // Running the call directly keeps the owner from waiting on a call that only it could serve.
    if (CurrentThreadId() == ownerId_) {
        call();
        return 0;
    }
    auto pending = std::make_shared<PendingCall>();
    pending->call = std::move(call);
    {
        const std::lock_guard lock(mutex_);
        if (closed_) return kWaitFailed;
        calls_.push_back(pending);
        NoteInputLocked();
    }
    RunHook();

    using Clock = std::chrono::steady_clock;
    const auto own = CurrentThreadQueue();
    const bool bounded = timeoutMs != kInfinite;
    // The deadline is fixed once, so wake-ups for input do not stretch the time-out; e.g. 250 ms
    // leaves a wait of 100 ms after 150 ms have passed.
    const auto deadline = Clock::now() + std::chrono::milliseconds(bounded ? timeoutMs : 0);
    for (;;) {
        own->ServeCalls();
        unsigned wait = kInfinite;
        if (bounded) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<unsigned>(left) : 0;
        }
        // Index 0 is the call's end; index 1 is new input on this thread, after which the loop
        // serves calls sent to the sender.
        const int result = WaitForAny({&pending->finished}, wait, true);
        if (result == 0) break;
        if (result == kWaitTimeout) {
            const std::lock_guard lock(mutex_);
            if (pending->state == PendingCall::State::Waiting) {
                calls_.erase(std::remove(calls_.begin(), calls_.end(), pending), calls_.end());
                return kWaitTimeout;
            }
            // A call already Done or Failed has its event set, so the next pass returns 0 at once.
            if (pending->state == PendingCall::State::Running) break;  // wait on for its end below
        }
    }
    while (WaitForAny({&pending->finished}, kInfinite, true) != 0) own->ServeCalls();
    const std::lock_guard lock(mutex_);
    return pending->state == PendingCall::State::Done ? 0 : kWaitFailed;
}

std::size_t ThreadQueue::ServeCalls() {
    std::size_t served = 0;
    std::unique_lock lock(mutex_);
    while (!calls_.empty()) {
        const std::shared_ptr<PendingCall> pending = calls_.front();
        calls_.pop_front();
        // The call is marked Running before the lock is released, so a sender whose time-out
        // passes now waits for the end instead of withdrawing the call.
        pending->state = PendingCall::State::Running;
        // The call runs without the lock, so it may post or send to this queue.
        lock.unlock();
        try {
            pending->call();
        } catch (...) {
            // The sender's call failed on our thread; it must not unwind the owner's wait.
        }
        lock.lock();
        // The call ends as Done even when it threw.
        FinishLocked(*pending, PendingCall::State::Done);
        ++served;
    }
    return served;
}

void ThreadQueue::SetInputHook(std::function<void()> hook) {
    const std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

void ThreadQueue::Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    // Setting each event releases its sender, which then returns kWaitFailed; calls already
    // running are no longer in calls_ and end as Done.
    for (const auto& pending : calls_) FinishLocked(*pending, PendingCall::State::Failed);
    calls_.clear();
    hook_ = nullptr;
}

bool ThreadQueue::TryTakeLocked() {
    if (inputSeq_ == seenSeq_) return false;
    seenSeq_ = inputSeq_;
    return true;
}

}  // namespace tw
