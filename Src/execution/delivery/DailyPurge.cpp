#include "execution/delivery/DailyPurge.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/program/ProgramGlobals.h"
#include "core/program/StoreLock.h"
#include "core/program/TaskTable.h"
#include "core/records/TaskType.h"
#include "core/store/TaskStore.h"
#include "core/text/DecimalText.h"
#include "execution/delivery/BackupExpiry.h"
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
    return WritesFiles(TaskTypeOf(task.Type)) && files.DataToNew == 0 && files.DeleteBackupFileByDays != 0;
}

std::vector<TTask> CopyTasks() {
    std::vector<TTask> tasks;
    const auto lock = LockTaskTable();
    for (const CTaskListItem& item : g_TaskList) tasks.push_back(item.Task);
    return tasks;
}

// The chains that ended `days` days before `today` or earlier, except the newest good one.
std::vector<int> ChainsExpiredByDays(const std::vector<TBackupHistoryEntry>& entries, int today, int days,
                                     const HistoryFilesOnDisk& files) {
    std::vector<int> positions;
    // The newest complete chain whose files are there is the last good backup: it stays whatever
    // its age, also when something closed it without a successor (a purged log, the user's new
    // settings). One whose files were deleted or moved by hand backs up nothing.
    bool goodKept = false;
    for (std::size_t index = entries.size(); index-- > 0;) {
        const TBackupHistoryEntry& entry = entries[index];
        if (!goodKept && files.IsGoodChain(entry)) {
            goodKept = true;
            continue;
        }
        if (MayExpire(entries, index) && today >= PurgeDayNumber(entry.LastDate) + days)
            positions.push_back(static_cast<int>(index));
    }
    return positions;
}

// The entries go under the store lock, so that a run of the same task that appends, extends or
// prunes the history waits and the positions removed are the positions read. The files go
// after, outside it: deleting many large files must not hold the other users of the data files.
void PurgeTaskHistory(const TTask& task, int today) {
    const std::wstring path = HistoryPathOf(task.HistoryFilePath);
    if (path.empty()) return;
    const int days = task.BackupFilesOptions.DeleteBuckupFileNumberByDays;
    const TExpiry expiry =
        ExpireHistoryEntries(path, [&](const std::vector<TBackupHistoryEntry>& entries, const HistoryFilesOnDisk& files) {
            return ChainsExpiredByDays(entries, today, days, files);
        });
    if (expiry.Status != ExpiryStatus::Done) return;
    // The same rule as the run's retention: only the task's own backup files.
    DeleteExpiredFiles(path, expiry.Files, TaskBackupFiles(task, false));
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
