// The parameter block of a task thread, and how a runner lets a stop reach the server
// connections it waits on.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/ScheduleRecord.h"
#include "core/TaskRecord.h"
#include "engine/connection/ConnectionStopper.h"

class CTaskManager;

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

}  // namespace tw

// Shared by the thread and its item; it outlives a thread that had to be abandoned.
struct TTaskThreadParam {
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

namespace tw {

// What a waiting task thread learns at one wake: the next run at or after `earliest` whose
// due window (CTaskManager::kDueWindowSeconds from the run on) has not passed at `now`
// (CTaskManager::kNoFurtherRun when the schedule has none), and whether `now` lies in it.
struct TaskWake {
    std::int64_t next = 0;
    bool due = false;
};
TaskWake ComputeTaskWake(std::int64_t now, std::int64_t earliest, const TSchedulerData& schedule);

}  // namespace tw
