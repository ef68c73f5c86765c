// Runs a call on another thread through its message queue and waits for it, as the tests drive
// a thread that serves its queue while it waits.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Messages.h"
#include "platform/ThreadQueue.h"
#include "platform/ThreadRegistry.h"

namespace tw::test {

// ThreadQueue::Send on the queue of `threadId`; kWaitFailed when it has no queue.
inline int SendToThread(std::uint32_t threadId, std::function<void()> call, unsigned timeoutMs = kInfinite) {
    const auto queue = FindThreadQueue(threadId);
    return queue ? queue->Send(std::move(call), timeoutMs) : kWaitFailed;
}

}  // namespace tw::test
