// One thread's inbox: messages posted to it (taken with peek-and-remove semantics) and calls
// that other threads "send and wait" on, which the owner serves while it waits for something
// else, so that a thread blocked in a send to a waiting thread cannot deadlock it.
// As a Waitable it is signalled by input that arrived since the owner last looked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "platform/ManualEvent.h"
#include "platform/Messages.h"
#include "platform/Waitable.h"

namespace tw {

class ThreadQueue : public Waitable {
public:
    // As many posted messages as a thread queue holds before posting fails; a thread that
    // stopped reading must not grow memory without bound.
    static constexpr std::size_t kMaxMessages = 10000;

    explicit ThreadQueue(std::uint32_t ownerId) : ownerId_(ownerId) {}

    std::uint32_t OwnerId() const { return ownerId_; }

    // False when the queue is closed or full.
    bool Post(const ThreadMessage& message);
    // The first message, removed when `remove` is set; marks all input as seen.
    bool Peek(ThreadMessage& message, bool remove);
    std::size_t PendingMessages();

    // Runs `call` on the owner thread and waits until it ran: 0 when it ran, kWaitTimeout
    // when it was not started within the time-out (it is then withdrawn), kWaitFailed when the
    // queue is closed. A call from the owner itself runs at once. Once a call started, the
    // sender waits for its end whatever the time-out, since it may use the sender's data.
    // While it waits the sender serves the calls sent to it, so two threads sending to each
    // other do not deadlock.
    int Send(std::function<void()> call, unsigned timeoutMs = kInfinite);
    // Owner only: runs every waiting call; returns how many ran.
    std::size_t ServeCalls();

    // Called, outside any lock, after input arrived from another thread: lets an event loop
    // that is not in a wait (the user interface) learn that calls wait for it.
    void SetInputHook(std::function<void()> hook);

    // The owner ended: later posts fail, waiting and later sends fail with kWaitFailed.
    void Close();

protected:
    bool TryTakeLocked() override;

private:
    struct PendingCall {
        enum class State { Waiting, Running, Done, Failed };
        std::function<void()> call;
        State state = State::Waiting;  // guarded by the queue's mutex
        ManualEvent finished;          // set once the state is Done or Failed
    };

    // Ends a call with `state`; called with mutex_ held.
    static void FinishLocked(PendingCall& pending, PendingCall::State state);

    void NoteInputLocked();
    void RunHook();

    const std::uint32_t ownerId_;
    std::deque<ThreadMessage> messages_;
    std::deque<std::shared_ptr<PendingCall>> calls_;
    std::uint64_t inputSeq_ = 0;
    std::uint64_t seenSeq_ = 0;
    bool closed_ = false;
    std::function<void()> hook_;
};

}  // namespace tw
