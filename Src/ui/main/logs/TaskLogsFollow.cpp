/*
 * Tracks how many entries of the selected task's log set the bar already shows, so each timer tick
 * copies only the new ones. Select resets that count, ShowTaskLogs copies every entry and starts
 * following, and Tick appends or rebuilds. The free functions find the set under the task table's
 * lock and copy its entries under the set's own lock.
 */
#include "ui/main/logs/TaskLogsFollow.h"

#include "core/program/TaskTable.h"
#include "stores/RunLogs.h"

namespace tw {

int LogSetIdOfTask(int taskId) {
    int id = 0;
    {
        const auto lock = LockTaskTable();
        const CTaskListItem* item = GetTaskListItem(taskId);
        if (item == nullptr) return -1;
        id = item->LogSetId;
    }
    // The set's existence is checked after the task table's lock is released.
    return FindTaskLogSet(id) < 0 ? -1 : id;
}

bool CopyLogSetEntries(int logSetId, int from, std::vector<TLogEntry>& out, int& total) {
    out.clear();
    total = 0;
    return WithTaskLogSet(logSetId, [&](TTaskLogSet& set) {
        total = static_cast<int>(set.Entries.size());
        // When from is past the end, out stays empty but total is still set, so Tick can see that
        // the set shrank.
        if (from < total) out.assign(set.Entries.begin() + from, set.Entries.end());
    });
}

}  // namespace tw

void CTaskLogsFollow::Select(int taskId) {
    taskId_ = taskId < 0 ? -1 : taskId;
    rows_ = 0;
}

std::vector<TLogEntry> CTaskLogsFollow::ShowTaskLogs() {
    timer_ = false;
    rows_ = 0;
    std::vector<TLogEntry> entries;
    const int set = tw::LogSetIdOfTask(taskId_);
    if (set < 0) return entries;
    int total = 0;
    tw::CopyLogSetEntries(set, 0, entries, total);
    rows_ = static_cast<int>(entries.size());
    timer_ = true;
    return entries;
}

CTaskLogsFollow::TTick CTaskLogsFollow::Tick(std::vector<TLogEntry>& added) {
    added.clear();
    timer_ = false;
    if (taskId_ < 0) return TTick::Stopped;
    timer_ = true;
    const int set = tw::LogSetIdOfTask(taskId_);
    if (set < 0) return TTick::Waiting;
    int total = 0;
    tw::CopyLogSetEntries(set, rows_, added, total);
    // Example: 40 rows are shown and a new run left 3 entries; total 3 is below 40, so all 3 are
    // returned and rows_ becomes 3.
    if (total < rows_) {
        added = ShowTaskLogs();
        return TTick::Rebuilt;
    }
    rows_ += static_cast<int>(added.size());
    return added.empty() ? TTick::Waiting : TTick::Appended;
}
