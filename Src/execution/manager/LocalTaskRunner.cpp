/*
 * Carries out task operations in this process by handing them to the manager's thread functions;
 * Stop also resets the item's progress, state and next run time and signals the status change.
 */
#include "execution/manager/LocalTaskRunner.h"

#include "core/program/LogQueue.h"
#include "core/program/TaskTable.h"
#include "execution/manager/TaskManager.h"

namespace tw {

int LocalTaskRunner::Start(CTaskListItem& item, int runOnce) { return manager_.StartTaskThread(item, runOnce, false); }

int LocalTaskRunner::Stop(CTaskListItem& item) {
    {
        const auto table = LockTaskTable();
        // The check is made under the table lock, which is released before StopTaskThread takes it
        // again. A deleted or disabled task, or one already in state 1, is left alone and the call
        // returns 0, so stopping twice does nothing.
        if (item.Task.Deleted != 0 || item.Task.Enable != 1 || item.State == 1) return 0;
    }
    manager_.StopTaskThread(item);
    item.Progress = 0;
    item.State = 1;
    manager_.UpdateNextRunTime(item);
    SignalTaskStatusChanged();
    return 1;
}

int LocalTaskRunner::RunNow(CTaskListItem& item) {
    // When no new thread could start, for example because one is already running, an item in state
    // 0 is switched atomically to 2 and 1 is returned. In state 1 or 2 the item is left unchanged
    // and 0 is returned.
    if (manager_.StartTaskThread(item, 1, true) == 1) return 1;
    int waiting = 0;
    return item.State.compare_exchange(waiting, 2) ? 1 : 0;
}

void LocalTaskRunner::ClearAll() { manager_.StopAllTasks(); }

}  // namespace tw
