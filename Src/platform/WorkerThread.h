// A stoppable worker thread: std::thread with its own message queue from the first instant,
// and a state block shared with the thread that outlives this object when the thread has to
// be abandoned (it did not end within its stop time-out and cannot be killed safely).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ManualEvent.h"
#include "platform/Messages.h"

namespace tw {

struct WorkerState {
    ManualEvent ended;
    std::atomic<std::uint32_t> threadId{0};
    std::atomic<int> exitCode{0};
    std::atomic<bool> abandoned{false};
    // Whether the body returned, and whether the thread counts among the abandoned ones that
    // still run; both under the lock, so that the count never misses an end.
    std::mutex lock;
    bool finished = false;
    bool counted = false;
};

// How many abandoned threads still run in the process. What they may still use (a library's
// global state, say) must not be torn down at exit while this is not 0.
int AbandonedThreadsRunning();

class WorkerThread {
public:
    // How long the destructor waits for a thread that is still running.
    static constexpr unsigned kDefaultStopMs = 3000;

    WorkerThread() = default;
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts `body` (its result is the exit code; an escaping exception gives -1). The thread's
    // queue exists when Start returns, so a message posted at once is not lost. False when a
    // thread is already running or none could be created (nothing then throws).
    bool Start(std::function<int()> body);

    bool IsStarted() const { return state_ != nullptr; }
    bool HasEnded() const;
    std::uint32_t ThreadId() const;
    int ExitCode() const;
    bool Post(unsigned message, std::uint64_t wParam = 0, std::int64_t lParam = 0) const;

    // Signalled when the body has returned; null before Start.
    Waitable* EndSignal() const;
    std::shared_ptr<WorkerState> State() const { return state_; }

    // Waits without serving calls; 0 when the thread ended (it is then joined), kWaitTimeout,
    // or kWaitFailed when none was started.
    int Join(unsigned timeoutMs);
    // Posts WM_STOP_THREAD and waits; a thread that does not end in time is abandoned.
    int Stop(unsigned timeoutMs);
    // Lets a thread that will not end run on alone; its state block stays valid.
    void Abandon();

private:
    std::thread thread_;
    std::shared_ptr<WorkerState> state_;
};

}  // namespace tw
