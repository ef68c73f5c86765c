// The manager's side of the two modes: whether this process holds the role of running the
// tasks, the hand-over to the service program and the return from it.
#include "core/program/TaskTable.h"
#include "execution/manager/TaskManager.h"

int CTaskManager::AcquireRole(int& serviceOwns) {
    runsTasksLocally_ = 0;
    const int result = link_.AcquireRole(serviceOwns);
    if (link_.HoldsRole()) runsTasksLocally_ = 1;
    return result;
}

void CTaskManager::ReleaseRole() { link_.ReleaseRole(); }

void CTaskManager::SendOptionsChanged(int workForUser) { Operations().OptionsChanged(workForUser); }

void CTaskManager::SendTaskLogReset(int taskId) { Operations().TaskLogReset(taskId); }

void CTaskManager::HandTasksToService() {
    StopAllTasks();
    Stop(0);
    runsTasksLocally_ = 0;
    CallHost([](CTaskHost& host) { host.OnTaskListRefresh(); });
}

int CTaskManager::ResumeLocalMode() {
    // A second signal, or one left over, must not start a second set of threads.
    if (runsTasksLocally_) return 1;
    // Items mirrored as running would start a run of their own at once.
    {
        const auto table = tw::LockTaskTable();
        for (auto& item : g_TaskList) {
            item.State = 1;
            item.Progress = 0;
        }
    }
    if (Start(host_.Target(), 0) == 0) {
        // Someone holds the role again: the service is still the owner.
        if (!runsTasksLocally_) return 0;
    }
    StartAutomaticTasks();
    DisconnectFromService();
    CallHost([](CTaskHost& host) { host.OnTaskListRefresh(); });
    return 1;
}
