#include "execution/DailyPurge.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/DecimalText.h"
#include "core/ProgramGlobals.h"
#include "core/StoreLock.h"
#include "core/TaskStore.h"
#include "core/TaskTable.h"
#include "core/TaskType.h"
#include "stores/BackupHistory.h"
#include "stores/RunLogs.h"

namespace tw {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

void RemoveQuietly(const std::wstring& path) {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(path), ignored);
}

std::int64_t ParseRunTime(const std::wstring& text) { return ReadDecimalInt64(text); }

// Oldest first, until a run log young enough is met. The caller holds the set's lock, and the
// store guard covers the index read, the file delete and the index rewrite together, so the
// log writer cannot add or start a run log between them.
void PurgeLogSet(TTaskLogSet& set, std::int64_t now, int days) {
    const int today = PurgeDayNumber(now);
    if (today < PurgeDayNumber(set.OldestRunTime) + days) return;
    const StoreFilesGuard guard;
    if (!guard.Held()) return;
    for (;;) {
        TLogIndexEntry oldest;
        if (ReadOldestRunLogIndexEntry(set, oldest) != 0) return;
        const std::int64_t runTime = ParseRunTime(oldest.Run_Time);
        if (now - runTime <= static_cast<std::int64_t>(days) * kSecondsPerDay) {
            set.OldestRunTime = runTime;
            return;
        }
        RemoveQuietly(LogsPathOf(oldest.Tail_Path));
        if (RemoveOldestRunLogIndexEntry(set) != 0) return;
        if (GetLogSetRunLogCount(set) < 1) {
            set.LogFileName.clear();
            set.Entries.clear();
            set.OldestRunTime = 0;
        }
    }
}

bool TakesPart(const TTask& task) {
    const TBackupFilesOptions& files = task.BackupFilesOptions;
    return WritesFiles(task.Type) && files.DataToNew == 0 && files.DeleteBackupFileByDays != 0;
}

std::vector<TTask> CopyTasks() {
    std::vector<TTask> tasks;
    const auto lock = LockTaskTable();
    for (const CTaskListItem& item : g_TaskList) tasks.push_back(item.Task);
    return tasks;
}

// The history is read and its expired chains' entries removed under one guard: a run of the
// same task that appends, extends or prunes the history waits, so the positions removed are
// the positions read. The chains' files go after, outside the guard: deleting many large files
// must not hold the other users of the data files (a file left behind by a failed delete is
// only space, never a chain that the history still offers).
void PurgeTaskHistory(const TTask& task, int today) {
    const std::wstring path = HistoryPathOf(task.HistoryFilePath);
    if (path.empty()) return;
    std::vector<std::wstring> expiredFiles;
    {
        const StoreFilesGuard guard;
        if (!guard.Held()) return;
        const int total = ReadCountValue(L"BackupHistory", L"Total", path);
        std::vector<TBackupHistoryEntry> entries;
        LoadHistoryEntries(path, entries);
        const int days = task.BackupFilesOptions.DeleteBuckupFileNumberByDays;
        std::vector<int> positions;
        std::vector<std::wstring> files;
        // The newest complete chain is the last good backup: it stays whatever its age, also when
        // something closed it without a successor (a purged log, the user's new settings).
        bool goodKept = false;
        for (int position = total - 1; position >= 0; --position) {
            if (static_cast<std::size_t>(position) >= entries.size()) continue;
            const TBackupHistoryEntry& entry = entries[static_cast<std::size_t>(position)];
            const bool lastGood = !goodKept && entry.Incomplete == 0;
            goodKept = goodKept || lastGood;
            if (lastGood || entry.IsFinish == 0 || today < PurgeDayNumber(entry.LastDate) + days) continue;
            positions.push_back(position);
            files.insert(files.end(), entry.FileList.begin(), entry.FileList.end());
        }
        if (positions.empty() || DeleteEntriesByIndex(path, L"BackupHistory", positions) != 0) return;
        expiredFiles = std::move(files);
    }
    for (const std::wstring& file : expiredFiles) RemoveQuietly(file);
}

}  // namespace

int PurgeDayNumber(std::int64_t time) { return static_cast<int>(time / kSecondsPerDay); }

void PurgeRunLogs(std::int64_t now) {
    const TOptions options = CopyOptions();
    if (options.DeleteLogMethod != 1) return;
    std::vector<int> ids;
    {
        const std::lock_guard lock(g_TaskLogSetsLock);
        for (const TTaskLogSet& set : g_TaskLogSets) ids.push_back(set.Id);
    }
    // The set's lock before the store guard: the order every other user of both keeps.
    for (const int id : ids)
        WithTaskLogSet(id, [&](TTaskLogSet& set) { PurgeLogSet(set, now, options.DeleteLogNumberByDays); });
}

void PurgeBackupFiles(std::int64_t now) {
    const int today = PurgeDayNumber(now);
    for (const TTask& task : CopyTasks()) {
        if (TakesPart(task)) PurgeTaskHistory(task, today);
    }
}

bool DailyPurge(std::int64_t now, const TPurgeMarkers& markers, int& lastPurgeDay) {
    if (!markers.TaskLogsDialogOpen) PurgeRunLogs(now);
    if (!markers.BackupHistoryDialogOpen) PurgeBackupFiles(now);
    if (markers.TaskLogsDialogOpen || markers.BackupHistoryDialogOpen) return false;
    lastPurgeDay = PurgeDayNumber(now);
    return true;
}

}  // namespace tw
