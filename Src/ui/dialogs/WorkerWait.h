// A worker thread of a progress window whose state lives in shared memory: the window polls
// it, and when the worker does not end in time after a stop the window detaches it and goes
// on; the late worker then only touches what it shares, never the window.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

class CDetachableWorker {
public:
    CDetachableWorker() = default;
    ~CDetachableWorker();
    CDetachableWorker(const CDetachableWorker&) = delete;
    CDetachableWorker& operator=(const CDetachableWorker&) = delete;

    // `job` must hold (by shared ownership) everything it touches.
    void Start(std::function<int()> job);
    bool Finished() const { return state_ && state_->done.load(); }
    int Result() const { return state_ ? state_->result.load() : 0; }
    // Waits up to `limit` for the end, letting the window's queued calls run meanwhile; a
    // worker still running then is detached. True when it ended.
    bool WaitOrDetach(std::chrono::milliseconds limit);

private:
    struct State {
        std::atomic<bool> done{false};
        std::atomic<int> result{0};
    };
    std::shared_ptr<State> state_;
    std::thread thread_;
};

// How long a window waits for its worker after a stop or an end.
inline constexpr std::chrono::milliseconds kWorkerEndWait{3000};
