// A worker thread of a window whose state lives in shared memory: the window polls it, and when
// the worker does not end in time after a stop the window lets it run on alone and goes on;
// the late worker then only touches what it shares, never the window.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

// The platform's worker; its header's message numbers share names with the windows' events.
namespace tw {
class WorkerThread;
}

class CDetachableWorker {
public:
    CDetachableWorker();
    // A worker still running is left to end alone.
    ~CDetachableWorker();
    CDetachableWorker(const CDetachableWorker&) = delete;
    CDetachableWorker& operator=(const CDetachableWorker&) = delete;

    // `job` must hold (by shared ownership) everything it touches. False when no thread could
    // be started; the window then ends as if the job had failed.
    bool Start(std::function<int()> job);
    bool Started() const;
    bool Finished() const;
    // The job's result; -1 when it threw.
    int Result() const;
    // Waits up to `limit` for the end, letting the window's queued calls run meanwhile; a
    // worker still running then is left alone. True when it ended.
    bool WaitOrDetach(std::chrono::milliseconds limit);

private:
    std::unique_ptr<tw::WorkerThread> worker_;
};

// How long a window waits for its worker after a stop or an end.
inline constexpr std::chrono::milliseconds kWorkerEndWait{3000};
