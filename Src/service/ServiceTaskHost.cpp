/*
 * Passes task events from the task manager to the connected client as encoded messages over the
 * link. The task list is copied while the task-table lock is held, and the messages are sent after
 * the lock is released. A history path is sent only when it differs from the last one sent for
 * that task. When a client connects, that record is cleared and the statuses and paths are sent
 * again.
 */
#include "service/ServiceTaskHost.h"

#include <utility>
#include <vector>

#include "core/program/LogQueue.h"
#include "core/program/TaskTable.h"
#include "stores/RunLogs.h"

void CServiceTaskHost::OnTaskRunStarted(int taskId, int logSetId) {
    BeginRunLog(logSetId, taskId);
    link_.Send(tw::EncodeTaskLogChanged(taskId));
}

void CServiceTaskHost::OnTaskListRefresh() {
    if (!link_.HasClient()) return;
    std::vector<TServiceTaskStatus> statuses;
    std::vector<std::pair<int, std::wstring>> histories;
    {
        const auto table = tw::LockTaskTable();
        statuses.reserve(g_TaskList.size());
        for (const auto& item : g_TaskList) {
            TServiceTaskStatus status;
            status.TaskID = item.Task.ID;
            status.NextRunTime = item.NextRunTime;
            status.LastRunTime = item.Task.LastRunTime;
            status.LastRunFailed = item.Task.LastRunFailed;
            status.LastRunStopped = item.Task.LastRunStopped;
            status.State = item.State;
            status.Progress = item.Progress;
            status.StepCount = item.StepCount;
            statuses.push_back(status);
            histories.emplace_back(item.Task.ID, item.Task.HistoryFilePath);
        }
    }
    link_.Send(tw::EncodeTaskStatusMessage(statuses));
    const std::lock_guard guard(historyLock_);
    for (const auto& [id, path] : histories) {
        // operator[] adds an empty string for a task seen for the first time, so an empty path for
        // that task is never sent.
        std::wstring& sent = sentHistory_[id];
        if (sent == path) continue;
        // The path is recorded only when the send succeeds, so a path that fails to send is tried
        // again on the next refresh.
        if (link_.Send(tw::EncodeTaskHistoryPath(id, path))) sent = path;
    }
}

void CServiceTaskHost::OnTaskLogEvents() {
    const std::vector<TLogEntry> entries = g_LogEventQueue.TakeSnapshot();
    if (!entries.empty()) link_.Send(tw::EncodeLogEntriesMessage(entries));
}

void CServiceTaskHost::OnClientConnected() {
    {
        const std::lock_guard guard(historyLock_);
        // A new client has received no paths, so clearing the record makes the refresh below send
        // every one.
        sentHistory_.clear();
    }
    OnTaskListRefresh();
}
