// A task thread's parameter block, what the thread asks of the manager that started it, and how
// a runner lets a stop reach the server connections it waits on. The runners reach their thread
// through this block only.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/records/TaskRecord.h"
#include "platform/ConnectionStopper.h"

class CTaskManager;
class CTaskHost;
struct TTaskThreadParam;

namespace tw {

// The connections of the current run. A stop request cannot reach a thread that is blocked in
// a server call through its queue alone, so the stopper ends those connections too.
class RunStoppers {
public:
    void Add(const std::shared_ptr<ConnectionStopper>& stopper);
    void Remove(const ConnectionStopper* stopper);
    // Stops every connection of the run, and any added later.
    void StopAll();

private:
    std::mutex lock_;
    std::vector<std::shared_ptr<ConnectionStopper>> stoppers_;
    bool stopped_ = false;
};

// What a task thread asks of the manager that started it.
class TaskThreadOwner {
public:
    // Runs `call` with the host when one listens (a run's start is reported this way); the
    // host is not taken away while the call runs.
    virtual void CallHost(const std::function<void(CTaskHost&)>& call) = 0;
    // Called by a task thread that ends: when the item still names it, the thread leaves the
    // item and the item's thread fields are cleared.
    virtual void ReleaseThreadOf(TTaskThreadParam& param) = 0;

protected:
    ~TaskThreadOwner() = default;
};

}  // namespace tw

// Shared by the thread and its item; it outlives a thread that had to be abandoned.
struct TTaskThreadParam {
    tw::TaskThreadOwner* Owner = nullptr;
    // Handed to the runners, which take the manager as their contract says.
    CTaskManager* Manager = nullptr;
    CTaskListItem* Item = nullptr;
    int RunOnce = 0;
    tw::RunStoppers Stoppers;
    // Set, under the task-table lock, once the item no longer names this thread; the item
    // may be gone from then on.
    bool LeftItem = false;
};

namespace tw {

// Held by a runner around the use of an engine (create it before Connect): a stop of the task
// then ends the engine's connection. Does nothing for an item without a thread.
class TaskStopScope {
public:
    TaskStopScope(CTaskListItem& item, std::shared_ptr<ConnectionStopper> stopper);
    ~TaskStopScope();
    TaskStopScope(const TaskStopScope&) = delete;
    TaskStopScope& operator=(const TaskStopScope&) = delete;

private:
    std::shared_ptr<TTaskThreadParam> param_;
    std::shared_ptr<ConnectionStopper> stopper_;
};

}  // namespace tw
