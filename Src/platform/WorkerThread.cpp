/*
 * Runs a body on a std::thread that first creates its message queue and records its id, then
 * reports through a promise, so Start returns only once the thread can take posts. The
 * WorkerThread and its thread share one WorkerState through shared_ptr copies. At its end the
 * thread stores the exit code, closes its queue, marks itself finished and only then sets the
 * ended event. Stop posts WM_STOP_THREAD and Joins on that event; a thread that misses the
 * time-out is detached and counted in g_abandonedRunning until its body finishes.
 */
#include "platform/WorkerThread.h"

#include <exception>
#include <future>
#include <stdexcept>

#include "platform/ThreadRegistry.h"
#include "platform/Wait.h"

namespace tw {
namespace {

// Abandoned threads whose body has not yet finished; raised by Abandon and lowered by
// NoteFinished, each under that thread's WorkerState lock.
std::atomic<int> g_abandonedRunning{0};

// The thread's last step before it signals its end.
void NoteFinished(WorkerState& state) {
    const std::lock_guard hold(state.lock);
    state.finished = true;
    // counted is set only by Abandon under this same lock, so each thread is added and removed at
    // most once, and one that finished before Abandon is never counted.
    if (state.counted) --g_abandonedRunning;
}

}  // namespace

int AbandonedThreadsRunning() { return g_abandonedRunning.load(); }

WorkerThread::~WorkerThread() {
    if (thread_.joinable()) Stop(kDefaultStopMs);
}

bool WorkerThread::Start(std::function<int()> body) {
    // Refused while the current thread still runs and has not been abandoned; an ended or
    // abandoned thread lets a new one start.
    if (state_ && !state_->ended.IsSet() && !state_->abandoned) return false;
    // An ended thread is joined before thread_ is reassigned, since assigning to a joinable
    // std::thread calls std::terminate; a detached one is no longer joinable.
    if (thread_.joinable()) thread_.join();
    // No failure of the start (no thread left, no memory) and nothing the body throws may end
    // the program: the start then reports false, the body's end -1.
    try {
        auto state = std::make_shared<WorkerState>();
        auto ready = std::make_shared<std::promise<void>>();
        std::future<void> isReady = ready->get_future();
        thread_ = std::thread([state, ready, body = std::move(body)]() noexcept {
            int code = -1;
            bool announced = false;
            try {
                CurrentThreadQueue();
                state->threadId = CurrentThreadId();
                ready->set_value();
                announced = true;
                code = body();
            } catch (...) {
                // The owner sees the failure as -1.
            }
            // When the queue or id could not be made, the owner gets an exception through the
            // promise, so isReady.get() throws instead of waiting forever.
            if (!announced) {
                try {
                    ready->set_exception(std::make_exception_ptr(std::runtime_error("no thread queue")));
                } catch (...) {}
            }
            // Exit code and the finished flag are written before ended is set, so anyone woken by
            // ended reads the final ExitCode and the abandoned count is already lowered.
            state->exitCode = code;
            CloseCurrentThreadQueue();
            NoteFinished(*state);
            state->ended.Set();
        });
        try {
            isReady.get();
        } catch (...) {
            // The thread could not make its queue: it has ended already.
            thread_.join();
            return false;
        }
        // state_ changes only on success; a failed Start leaves the previous state block in place.
        state_ = std::move(state);
        return true;
    } catch (...) {
        return false;
    }
}

bool WorkerThread::HasEnded() const { return state_ && state_->ended.IsSet(); }

std::uint32_t WorkerThread::ThreadId() const { return state_ ? state_->threadId.load() : 0; }

int WorkerThread::ExitCode() const { return state_ ? state_->exitCode.load() : 0; }

bool WorkerThread::Post(unsigned message, std::uint64_t wParam, std::int64_t lParam) const {
    return state_ && PostThreadMessage(state_->threadId, message, wParam, lParam);
}

Waitable* WorkerThread::EndSignal() const { return state_ ? &state_->ended : nullptr; }

int WorkerThread::Join(unsigned timeoutMs) {
    if (!state_) return kWaitFailed;
    const int result = WaitForOne(state_->ended, timeoutMs);
    // The thread returns right after setting ended, so this join waits only for that last step.
    if (result == 0 && thread_.joinable()) thread_.join();
    return result;
}

int WorkerThread::Stop(unsigned timeoutMs) {
    if (!state_) return kWaitFailed;
    Post(WM_STOP_THREAD);
    const int result = Join(timeoutMs);
    // Covers time-out and failure alike: the thread is left to run on with its state block.
    if (result != 0) Abandon();
    return result;
}

void WorkerThread::Abandon() {
    if (!state_) return;
    {
        const std::lock_guard hold(state_->lock);
        if (!state_->finished && !state_->counted) {
            state_->counted = true;
            ++g_abandonedRunning;
        }
    }
    state_->abandoned = true;
    // Detaching is safe for the state: the thread's lambda holds its own shared_ptr copy.
    if (thread_.joinable()) thread_.detach();
}

}  // namespace tw
