// Waits on several objects at once, optionally waking for input on the calling thread's
// queue, and the pumping wait that serves "send and wait" calls while it waits.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>

#include "platform/Messages.h"
#include "platform/Waitable.h"

namespace tw {

// At most this many objects in one wait.
constexpr std::size_t kMaxWaitObjects = 64;

// Waits until one of `objects` is signalled (the lowest index wins and its signal is taken),
// or, with `wakeOnInput`, until input arrives on the calling thread's queue that it has not
// looked at yet. Returns the object's index, objects.size() for input, kWaitTimeout, or
// kWaitFailed (a null object, too many objects, or nothing to wait for and no time-out).
int WaitForAny(std::span<Waitable* const> objects, unsigned timeoutMs, bool wakeOnInput = false);
int WaitForAny(std::initializer_list<Waitable*> objects, unsigned timeoutMs, bool wakeOnInput = false);
int WaitForOne(Waitable& object, unsigned timeoutMs);

// Waits for `object` while serving the calls that other threads send to this thread; each
// arrival of input restarts the full time-out, and posted messages are left in the queue.
// 0 when the object was signalled, kWaitTimeout, or kWaitFailed.
int WaitPumping(Waitable& object, unsigned timeoutMs);

// Sleeps up to `ms`; returns 1 at once, or as soon as one arrives, when a message waits in the
// calling thread's queue (a stop request, say), else 0 after the full time.
int SleepInterruptible(unsigned ms);

}  // namespace tw
