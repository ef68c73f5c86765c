// What the task-logs bar shows of the selected task's log set and when its update timer runs,
// apart from its window: the rows grow with the set's entries and are rebuilt only when the
// entries shrank (a new run emptied them, or they were reloaded).
#pragma once

#include <vector>

#include "core/records/OptionsRecords.h"

class CTaskLogsFollow {
public:
    enum class TTick {
        Stopped,   // no task: the timer stays stopped
        Waiting,   // no log set yet, or no new entries: the timer goes on
        Appended,  // `added` holds the new entries, after the rows shown
        Rebuilt,   // `added` holds every entry: the rows are built again
    };

    int CurrentTask() const { return taskId_; }
    int Rows() const { return rows_; }
    bool TimerRunning() const { return timer_; }

    // The task list's current row changed; -1 when it has none (the rows go, the timer stops
    // at its next tick).
    void Select(int taskId);
    // Every entry of the current task's set; the timer runs afterwards only when there is one.
    std::vector<TLogEntry> ShowTaskLogs();
    // One tick of the timer.
    TTick Tick(std::vector<TLogEntry>& added);
    // The refresh button without a task, and the window's end.
    void StopTimer() { timer_ = false; }

private:
    int taskId_ = -1;
    int rows_ = 0;
    bool timer_ = false;
};

namespace tw {

// The log set of the task, or -1 when the task is gone or names no existing set.
int LogSetIdOfTask(int taskId);
// The set's entries from `from` on, read under the set's lock; false when there is no such set.
bool CopyLogSetEntries(int logSetId, int from, std::vector<TLogEntry>& out, int& total);

}  // namespace tw
