/*
 * Gives each thread a number from a process-wide counter and a lazily made ThreadQueue, which is
 * entered in a global map under that number so other threads can find it. The thread_local slot
 * removes the entry and closes the queue when the thread exits or calls CloseCurrentThreadQueue.
 */
#include "platform/ThreadRegistry.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/NoDestructor.h"

namespace tw {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uint32_t, std::shared_ptr<ThreadQueue>> queues;
};

Registry& TheRegistry() {
    // The map outlives static teardown, so threads still running at exit can look up queues.
    static NoDestructor<Registry> registry;
    return registry.get();
}

// Starts at 1, so no thread gets 0.
std::atomic<std::uint32_t> g_nextThreadId{1};

// Owns the calling thread's registration; closes and drops it when the thread ends.
struct ThreadSlot {
    std::shared_ptr<ThreadQueue> queue;
    bool closed = false;

    void Close() {
        if (!queue) return;
        queue->Close();
        Registry& registry = TheRegistry();
        const std::lock_guard lock(registry.mutex);
        registry.queues.erase(queue->OwnerId());
    }
    ~ThreadSlot() { Close(); }
};

thread_local const std::uint32_t t_threadId = g_nextThreadId.fetch_add(1);
thread_local ThreadSlot t_slot;

}  // namespace

std::uint32_t CurrentThreadId() { return t_threadId; }

std::shared_ptr<ThreadQueue> CurrentThreadQueue() {
    if (!t_slot.queue) {
        t_slot.queue = std::make_shared<ThreadQueue>(t_threadId);
        // When CloseCurrentThreadQueue ran before any queue was made, the thread gets a closed
        // queue that is never registered, so posts to it fail.
        if (t_slot.closed) {
            t_slot.queue->Close();
        } else {
            Registry& registry = TheRegistry();
            const std::lock_guard lock(registry.mutex);
            registry.queues[t_threadId] = t_slot.queue;
        }
    }
    return t_slot.queue;
}

std::shared_ptr<ThreadQueue> FindThreadQueue(std::uint32_t threadId) {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    const auto it = registry.queues.find(threadId);
    return it == registry.queues.end() ? nullptr : it->second;
}

void CloseCurrentThreadQueue() {
    t_slot.Close();
    t_slot.closed = true;
}

bool PostThreadMessage(std::uint32_t threadId, unsigned message, std::uint64_t wParam, std::int64_t lParam) {
    const auto queue = FindThreadQueue(threadId);
    // The queue is found under the registry lock but posted to after that lock is released; the
    // shared pointer keeps it alive meanwhile.
    return queue && queue->Post(ThreadMessage{message, wParam, lParam});
}

bool PeekThreadMessage(ThreadMessage& message, bool remove) { return CurrentThreadQueue()->Peek(message, remove); }

}  // namespace tw
