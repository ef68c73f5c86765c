// Where an operation on a task takes effect once the task table holds the change: in this
// process, whose threads run the tasks, or in the service program, which owns the tasks while it
// runs and hears of every change. The task manager hands each operation to the one that owns
// the tasks at that moment.
#pragma once

#include "core/records/TaskRecord.h"

namespace tw {

class TaskOperations {
public:
    // The task is in the table with its id.
    virtual void Added(const TTask& task) = 0;
    virtual void Modified(const TTask& task) = 0;
    // 1 when a thread was started here.
    virtual int Start(CTaskListItem& item, int runOnce) = 0;
    // 1 when a thread was stopped here.
    virtual int Stop(CTaskListItem& item) = 0;
    // 1 when the run was requested here.
    virtual int RunNow(CTaskListItem& item) = 0;
    // Before the task is marked deleted.
    virtual void Delete(CTaskListItem& item) = 0;
    virtual void Restore(int id) = 0;
    // Before the task leaves the table for good.
    virtual void Purge(CTaskListItem& item) = 0;
    // Before every task leaves the table.
    virtual void ClearAll() = 0;
    virtual void OptionsChanged(int workForUser) = 0;
    virtual void TaskLogReset(int taskId) = 0;

protected:
    TaskOperations() = default;
    ~TaskOperations() = default;
    TaskOperations(const TaskOperations&) = delete;
    TaskOperations& operator=(const TaskOperations&) = delete;
};

}  // namespace tw
