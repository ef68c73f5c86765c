#include "ui/main/logs/TaskRunLogList.h"

#include <filesystem>
#include <system_error>

#include "core/program/StoreLock.h"
#include "core/program/TaskTable.h"
#include "core/text/DecimalText.h"
#include "core/text/TextHelpers.h"
#include "execution/runners/RunnerSupport.h"
#include "stores/RunLogs.h"

namespace {

void RemoveQuietly(const std::wstring& path) {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(path), ignored);
}

}  // namespace

CTaskRunLogList::CTaskRunLogList(int taskId) : taskId_(taskId) { Reload(); }

TRunOutcome CTaskRunLogList::OutcomeOf(const std::vector<TLogEntry>& entries) {
    // A stop may be followed by a note of what it left (a restore's partly restored databases).
    bool failed = false;
    for (const TLogEntry& entry : entries) {
        if (entry.LogType == 0 && (entry.LogInformation == tw::kUserCancelLine ||
                                    entry.LogInformation == tw::kUserCancelLineBefore))
            return TRunOutcome::Stopped;
        failed = failed || entry.LogType == 1;
    }
    if (failed) return TRunOutcome::Failed;
    return !entries.empty() && entries.back().LogInformation == L"Finished." ? TRunOutcome::Finished
                                                                           : TRunOutcome::Open;
}

std::wstring CTaskRunLogList::TaskName() const {
    TTask task;
    return tw::CopyTaskRecord(taskId_, task) ? task.Name : std::wstring();
}

void CTaskRunLogList::Reload() {
    runs_.clear();
    outcomes_.clear();
    shown_ = -1;
    entries_.clear();
    lastRunTime_ = 0;
    lastRunStopped_ = false;
    if (taskId_ < 0) return;
    {
        const auto table = tw::LockTaskTable();
        if (const CTaskListItem* item = GetTaskListItem(taskId_)) {
            lastRunTime_ = item->Task.LastRunTime;
            lastRunStopped_ = item->Task.LastRunStopped != 0 && item->State != 2;
        }
    }
    const int count = GetTaskRunLogCount(taskId_);
    for (int i = 0; i < count; ++i) {
        TLogIndexEntry run;
        if (ReadRunLogIndexEntry(taskId_, run, i) != 0) break;
        // A run log that cannot be read tells nothing of its run.
        std::vector<TLogEntry> entries;
        if (LoadRunLogEntries(entries, run.Tail_Path) != 0) entries.clear();
        outcomes_.push_back(OutcomeOf(entries));
        runs_.push_back(run);
    }
    // The newest run is the one the user comes to read: most often the one that just failed.
    Show(Count() - 1);
}

std::int64_t CTaskRunLogList::RunTime(int index) const { return tw::ReadDecimalInt64(Run(index).Run_Time); }

std::wstring CTaskRunLogList::RunText(int index) const {
    std::wstring text;
    FormatDisplayTime(text, RunTime(index));
    return text;
}

bool CTaskRunLogList::StoppedRun(int index) const {
    // A run's log begins once the run has taken its start time: only the last run's log starts
    // at or after it.
    return lastRunStopped_ && lastRunTime_ > 0 && index >= 0 && index < Count() && RunTime(index) >= lastRunTime_;
}

TRunOutcome CTaskRunLogList::Outcome(int index) const {
    if (index < 0 || index >= Count()) return TRunOutcome::Open;
    if (StoppedRun(index)) return TRunOutcome::Stopped;
    return outcomes_[static_cast<std::size_t>(index)];
}

std::wstring CTaskRunLogList::ItemText(int index) const {
    switch (Outcome(index)) {
        case TRunOutcome::Failed:
            return RunText(index) + L"  Failed";
        case TRunOutcome::Stopped:
            return RunText(index) + L"  Stopped";
        case TRunOutcome::Open:
        case TRunOutcome::Finished:
            break;
    }
    return RunText(index);
}

bool CTaskRunLogList::Show(int index) {
    if (index < 0 || index >= Count() || index == shown_) return false;
    shown_ = index;
    LoadEntries();
    return true;
}

void CTaskRunLogList::LoadEntries() {
    entries_.clear();
    if (shown_ < 0) return;
    // A run log that cannot be read shows no entries rather than the ones read so far.
    if (LoadRunLogEntries(entries_, Run(shown_).Tail_Path) != 0) entries_.clear();
}

std::wstring CTaskRunLogList::DefaultExportName() const {
    if (shown_ < 0) return {};
    std::wstring name = TaskName();
    SanitizeFileName(name);
    std::wstring start;
    FormatTime64(L"%Y-%m-%d_%H-%M-%S", start, RunTime(shown_));
    return L"Log of " + name + L"-" + start + L".txt";
}

int CTaskRunLogList::ExportShown(const std::wstring& path) const {
    if (shown_ < 0) return -1;
    return ExportRunLogToText(Run(shown_).Tail_Path, path);
}

int CTaskRunLogList::LogSetId() const {
    int id = 0;
    {
        const auto lock = tw::LockTaskTable();
        const CTaskListItem* item = GetTaskListItem(taskId_);
        if (item == nullptr) return -1;
        id = item->LogSetId;
    }
    return FindTaskLogSet(id) < 0 ? -1 : id;
}

void CTaskRunLogList::SetOldestRunTime(std::int64_t time) const {
    const int id = LogSetId();
    if (id >= 0) tw::WithTaskLogSet(id, [&](TTaskLogSet& set) { set.OldestRunTime = time; });
}

bool CTaskRunLogList::DeleteShown() {
    if (shown_ < 0 || LogSetId() < 0) return false;
    const int removed = shown_;
    {
        // The index read, the file delete and the index rewrite as one step against the log
        // writer, which may start a run log meanwhile. The task table's lock comes first, as
        // every holder of both takes them.
        const auto table = tw::LockTaskTable();
        const tw::StoreFilesGuard guard;
        if (!guard.Held()) return false;
        TLogIndexEntry run;
        if (ReadRunLogIndexEntry(taskId_, run, removed) == 0) RemoveQuietly(tw::LogsPathOf(run.Tail_Path));
        DeleteRunLogIndexEntry(taskId_, removed);
    }
    runs_.erase(runs_.begin() + removed);
    outcomes_.erase(outcomes_.begin() + removed);
    if (removed == 0) SetOldestRunTime(runs_.empty() ? 0 : RunTime(0));
    shown_ = -1;
    if (runs_.empty()) {
        entries_.clear();
        SetOldestRunTime(0);
        return true;
    }
    Show(removed == Count() ? Count() - 1 : removed);
    return true;
}

bool CTaskRunLogList::DeleteAll() {
    if (LogSetId() < 0) return false;
    {
        const auto table = tw::LockTaskTable();
        const tw::StoreFilesGuard guard;
        if (!guard.Held()) return false;
        const int count = GetTaskRunLogCount(taskId_);
        std::vector<int> positions;
        for (int i = 0; i < count; ++i) {
            TLogIndexEntry run;
            if (ReadRunLogIndexEntry(taskId_, run, i) == 0) RemoveQuietly(tw::LogsPathOf(run.Tail_Path));
        }
        for (int i = count - 1; i >= 0; --i) positions.push_back(i);
        if (!positions.empty()) DeleteRunLogIndexEntries(taskId_, positions);
    }
    runs_.clear();
    outcomes_.clear();
    shown_ = -1;
    entries_.clear();
    SetOldestRunTime(0);
    return true;
}
