// Thread ids and the queue of every thread that has one, so that any thread can post to or
// send to another by id. A thread gets its queue on first use; it closes when the thread ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Messages.h"
#include "platform/ThreadQueue.h"

namespace tw {

// A small number, never 0 and never reused within the process.
std::uint32_t CurrentThreadId();

// The calling thread's queue, created on first use.
std::shared_ptr<ThreadQueue> CurrentThreadQueue();
// The queue of a live thread; null when the thread has none or has ended.
std::shared_ptr<ThreadQueue> FindThreadQueue(std::uint32_t threadId);
// Closes the calling thread's queue now (a worker about to report its end); a later use makes
// no new queue for it.
void CloseCurrentThreadQueue();

// False when the thread has no queue (ended, or never created one) or its queue is full.
bool PostThreadMessage(std::uint32_t threadId, unsigned message, std::uint64_t wParam = 0, std::int64_t lParam = 0);
// Looks at the calling thread's first message, removing it when `remove` is set.
bool PeekThreadMessage(ThreadMessage& message, bool remove);

}  // namespace tw
