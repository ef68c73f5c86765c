/*
 * Builds and keeps the in-memory log sets, one per task, that mirror each task's run-log folder.
 * At start-up, InitTaskLogSet or InitTaskLogSetWithNewest runs for each task. Either one takes a
 * new set id, makes the folder and index when missing, clears a LogFileName whose file is gone and
 * records the oldest run time. Later access to g_TaskLogSets goes through g_TaskLogSetsLock.
 * ReloadTaskLogEntries reads files outside that lock and only stores its results under it.
 */
#include <mutex>
#include <system_error>

#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/text/DecimalText.h"
#include "platform/FolderCreation.h"
#include "platform/PathText.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"

namespace {

bool FileExists(const std::wstring& path) {
    std::error_code error;
    // LogsPathOf gives empty for a path leading outside, so such a path counts as a missing file.
    return !path.empty() && std::filesystem::is_regular_file(tw::WideToPath(path), error);
}

}  // namespace

namespace tw {

bool WithTaskLogSet(int logSetId, const std::function<void(TTaskLogSet&)>& use) {
    const std::lock_guard lock(g_TaskLogSetsLock);
    for (auto& set : g_TaskLogSets) {
        if (set.Id == logSetId) {
            // `use` runs while the lock is held, so ClearTaskLogSets cannot remove the set while
            // it is in use.
            use(set);
            return true;
        }
    }
    return false;
}

}  // namespace tw

int InitTaskLogSet(TTaskLogSet& set, TLogIndexEntry& scratch, TTask& task) {
    // The id is taken before any failure return, so a set that fails still uses up its id.
    set.Id = g_NextLogSetId++;
    const std::wstring folder = tw::LogsPathOf(task.LogPath);
    if (folder.empty() || !tw::FolderCreationSucceeded(tw::MakeFolder(folder))) return -1;
    const std::wstring index = tw::LogsPathOf(task.LogPath + tw::kRunLogIndexName);
    if (!FileExists(index)) {
        if (const int created = CreateRunLogIndex(index); created != 0) return created;
    }
    // The task itself loses a LogFileName that leads outside or names no regular file.
    if (!FileExists(tw::LogsPathOf(task.LogFileName))) task.LogFileName.clear();
    set.IndexPath = task.LogPath + tw::kRunLogIndexName;
    set.LogFileName = task.LogFileName;
    set.LogPath = task.LogPath;
    // On an empty index this returns -1 and OldestRunTime keeps its earlier value.
    if (const int read = ReadOldestRunLogIndexEntry(set, scratch); read != 0) return read;
    set.OldestRunTime = tw::ReadDecimalInt64(scratch.Run_Time);
    return 0;
}

int InitTaskLogSetWithNewest(TTaskLogSet& set, TTask& task) {
    set.Id = g_NextLogSetId++;
    const std::wstring folder = tw::LogsPathOf(task.LogPath);
    if (folder.empty() || !tw::FolderCreationSucceeded(tw::MakeFolder(folder))) return -1;
    const std::wstring index = tw::LogsPathOf(task.LogPath + tw::kRunLogIndexName);
    TLogIndexEntry oldest;
    TLogIndexEntry newest;
    const int total = ReadRunLogIndexEnds(index, oldest, newest);
    // An index that exists but cannot be loaded is left in place, not overwritten by an empty one.
    if (total < 0 && !FileExists(index)) {
        if (const int created = CreateRunLogIndex(index); created != 0) return created;
    }
    // Entries come from the last index entry, the newest run.
    if (total > 0 && !newest.Tail_Path.empty()) LoadRunLogEntries(set.Entries, newest.Tail_Path);
    if (!FileExists(tw::LogsPathOf(task.LogFileName))) task.LogFileName.clear();
    set.IndexPath = task.LogPath + tw::kRunLogIndexName;
    set.LogFileName = task.LogFileName;
    set.LogPath = task.LogPath;
    // A task without runs has no oldest run time.
    if (total <= 0) return -1;
    set.OldestRunTime = tw::ReadDecimalInt64(oldest.Run_Time);
    return 0;
}

int FindTaskLogSet(int logSetId) {
    const std::lock_guard lock(g_TaskLogSetsLock);
    for (std::size_t i = 0; i < g_TaskLogSets.size(); ++i) {
        if (g_TaskLogSets[i].Id == logSetId) return static_cast<int>(i);
    }
    return -1;
}

TTaskLogSet GetTaskLogSet(int position) {
    const std::lock_guard lock(g_TaskLogSetsLock);
    if (position < 0 || static_cast<std::size_t>(position) >= g_TaskLogSets.size()) return {};
    return g_TaskLogSets[static_cast<std::size_t>(position)];
}

int ReloadTaskLogEntries(int taskId) {
    int logSetId = 0;
    {
        // The task table lock is released before FindTaskLogSet takes the log-set lock, so this
        // code never holds both at once.
        const auto lock = tw::LockTaskTable();
        const CTaskListItem* item = GetTaskListItem(taskId);
        if (!item) return 0;
        logSetId = item->LogSetId;
    }
    if (FindTaskLogSet(logSetId) < 0) return 0;
    TLogIndexEntry newest;
    // With no runs the position is -1, which gives empty texts, so the set ends with an empty
    // LogFileName.
    ReadRunLogIndexEntry(taskId, newest, GetTaskRunLogCount(taskId) - 1);
    std::vector<TLogEntry> entries;
    LoadRunLogEntries(entries, newest.Tail_Path);
    // When the set is gone by now, the loaded entries are dropped and 1 is still returned.
    tw::WithTaskLogSet(logSetId, [&](TTaskLogSet& set) {
        set.LogFileName = newest.Tail_Path;
        set.Entries = std::move(entries);
    });
    return 1;
}

void ClearTaskLogSets() {
    const std::lock_guard lock(g_TaskLogSetsLock);
    g_TaskLogSets.clear();
}
