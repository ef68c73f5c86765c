// How worker threads reach the user interface without calling it. The task manager's host
// calls arrive here on its threads: a run start is sent to the user-interface thread and
// waited for, refreshes and log events are posted and coalesced. The user-interface thread's
// queue wakes the wx event loop, and every wait of that thread for another thread serves the
// queue, so a sender never deadlocks a waiting window.
#pragma once

#include <functional>
#include <memory>

#include "execution/link/TaskHost.h"

class CUiBridge : public CTaskHost {
public:
    // Made on the user-interface thread; `target` runs there and outlives the bridge.
    explicit CUiBridge(CTaskHost& target);
    ~CUiBridge() override;

    // Runs target.OnTaskRunStarted on the user-interface thread and returns once it ran.
    void OnTaskRunStarted(int taskId, int logSetId) override;
    // However many arrive before the user-interface thread looks, the target hears of each
    // kind once.
    void OnTaskListRefresh() override;
    void OnTaskLogEvents() override;

    // Runs `call` later on the user-interface thread (dialog worker threads report this way).
    void PostToUi(std::function<void()> call);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
