// The run list of the task logs dialog apart from its window: the task's run logs by start
// time, the one shown, and the deletes that keep the index, the files and the task's log set
// in step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records/OptionsRecords.h"

// How a run ended, as its log tells: the list marks the runs that failed or that the user
// stopped. Open: the log has no end yet (the run goes on, or its process was lost).
enum class TRunOutcome { Open, Finished, Failed, Stopped };

class CTaskRunLogList {
public:
    // A run stopped by the user logged the cancel line; any error entry otherwise makes it
    // failed; "Finished." closes a run that went well.
    static TRunOutcome OutcomeOf(const std::vector<TLogEntry>& entries);

    explicit CTaskRunLogList(int taskId);

    int TaskId() const { return taskId_; }
    std::wstring TaskName() const;
    // Re-reads the index and each run's outcome; shows the newest run log when there is one,
    // else none.
    void Reload();
    int Count() const { return static_cast<int>(runs_.size()); }
    const TLogIndexEntry& Run(int index) const { return runs_[static_cast<std::size_t>(index)]; }
    std::int64_t RunTime(int index) const;
    // The text of the list item: the start time as the display options show it.
    std::wstring RunText(int index) const;
    // True for the task's last run when the user stopped it (as read at the last Reload): the
    // list marks it until a later run ends, as the task list does.
    bool StoppedRun(int index) const;
    // The run's outcome: the task's stop of its last run, else what the run's log says.
    TRunOutcome Outcome(int index) const;
    // The list item's text: the start time, and the outcome of a run that failed or was stopped.
    std::wstring ItemText(int index) const;

    // -1 when none is shown.
    int Shown() const { return shown_; }
    // Shows that run log: true when it changed (an index out of the list changes nothing).
    bool Show(int index);
    // The entries of the shown run log (empty when none is shown or it cannot be read).
    const std::vector<TLogEntry>& Entries() const { return entries_; }

    // "Log of <task>-<start>.txt", the task name made safe as a file name; empty with none shown.
    std::wstring DefaultExportName() const;
    // Writes the shown run log as text. 0, or -1.
    int ExportShown(const std::wstring& path) const;

    // Deletes the shown run log's file and index entry; the neighbour that takes its place is
    // shown. False when none is shown or the task has no log set.
    bool DeleteShown();
    // Deletes every run log of the task. False when the task has no log set.
    bool DeleteAll();

private:
    int LogSetId() const;
    void LoadEntries();
    void SetOldestRunTime(std::int64_t time) const;

    int taskId_;
    std::int64_t lastRunTime_ = 0;
    bool lastRunStopped_ = false;
    std::vector<TLogIndexEntry> runs_;
    std::vector<TRunOutcome> outcomes_;
    int shown_ = -1;
    std::vector<TLogEntry> entries_;
};
