/*
 * Cleans up the files and shared lists a task leaves behind, checks a task-list file before it is
 * loaded, and builds the names of exported task-list files. Every folder removal goes through
 * DeleteOwnTaskFolder, so each path that removes a task's history or log folder gets the same
 * name, link and containment checks. The shared lists (error reports, log sets, the task table)
 * are read or emptied under their own locks. The slower work of removing folders and reports is
 * done after each lock is released.
 */
#include "ui/main/tasklist/TaskListStores.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <mutex>
#include <set>

#include "core/files/FolderHelpers.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "platform/PathText.h"
#include "stores/BackupHistory.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"
#include "stores/TaskFolderNames.h"
#include "ui/main/logs/ErrorReportList.h"

namespace tw {

namespace {

constexpr wchar_t kTaskListRoot[] = L"TaskLists";

// Drops every trailing separator, so a stored "name\" or "name//" compares as "name" with the id's
// folder name.
std::wstring WithoutTrailingSeparators(std::wstring path) {
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

bool IsLink(const std::wstring& path) {
    std::error_code ignored;
    return std::filesystem::is_symlink(WideToPath(path), ignored);
}

}  // namespace

bool DeleteOwnTaskFolder(const std::wstring& base, int taskId, const std::wstring& stored) {
    const std::wstring name = WithoutTrailingSeparators(stored);
    // Only an exact match with the id's folder name passes, so a stored path naming any other
    // folder removes nothing.
    if (name.empty() || name != TaskFolderNameForId(taskId)) return false;
    const std::wstring folder = base + name;
    // The substring drops base's trailing separator, so the link check looks at the base folder
    // itself and not at a path inside it.
    if (IsLink(base.substr(0, base.size() - 1)) || IsLink(folder)) return false;
    if (!LiesInside(g_DataFolder, folder) || !LiesInside(base, folder)) return false;
    // The separator is added back for the tree removal; a zero result counts as nothing removed.
    return DeleteFolderTree(folder + L"/", 1) != 0;
}

std::wstring HistoryFolderOf(const std::wstring& historyFilePath) {
    const std::size_t fileName = std::char_traits<wchar_t>::length(kHistoryFileName);
    // A path no longer than the file name has no folder part and gives an empty result, which
    // DeleteOwnTaskFolder then refuses.
    if (historyFilePath.size() <= fileName) return {};
    return historyFilePath.substr(0, historyFilePath.size() - fileName);
}

int RemoveTaskErrorReports(const std::vector<int>& taskIds) {
    // The set removes repeated ids; the matching rows are gathered under the lock and deleted
    // after it is released.
    const std::set<int> tasks(taskIds.begin(), taskIds.end());
    std::vector<int> rows;
    {
        const std::lock_guard lock(g_ErrorReportsLock);
        for (std::size_t row = 0; row < g_ErrorReports.size(); ++row) {
            if (tasks.count(g_ErrorReports[row].CurrentTaskID) != 0) rows.push_back(static_cast<int>(row));
        }
    }
    // Only the user-interface thread puts reports at the front, so the rows still hold.
    return rows.empty() ? 0 : DeleteErrorReportRows(std::move(rows));
}

void RemoveTaskLogSet(int logSetId) {
    const std::lock_guard lock(g_TaskLogSetsLock);
    // Searching from the back removes the last set with this id; next(it).base() is the forward
    // iterator of that same element.
    for (auto it = g_TaskLogSets.rbegin(); it != g_TaskLogSets.rend(); ++it) {
        if (it->Id != logSetId) continue;
        g_TaskLogSets.erase(std::next(it).base());
        return;
    }
}

void PurgeTaskFolders(const TTask& task, int logSetId) {
    DeleteOwnTaskFolder(HistoryFolder(), task.ID, HistoryFolderOf(task.HistoryFilePath));
    DeleteOwnTaskFolder(LogsFolder(), task.ID, task.LogPath);
    RemoveTaskLogSet(logSetId);
}

bool ReadTaskListForLoading(const std::wstring& path, std::vector<TTask>& tasks) {
    // A count of zero or less refuses the file before any task is read.
    if (ReadCountValue(kTaskListRoot, L"Total", path) <= 0) return false;
    if (LoadTaskList(tasks, path) != 0 || tasks.empty()) return false;
    std::set<int> seen;
    for (const TTask& task : tasks) {
        // The reader marks an id out of range or repeated with -1.
        if (task.ID < kMinTaskId || task.ID > kMaxTaskId || task.ID < g_TaskIndexBase) return false;
        // A second insert of the same id fails, so a file with a repeated id is refused.
        if (!seen.insert(task.ID).second) return false;
    }
    return true;
}

void RemoveAllTaskStores() {
    std::vector<std::pair<int, std::wstring>> histories;
    {
        // The ids and paths are copied under the table lock, so folders are deleted without
        // holding it.
        const auto table = LockTaskTable();
        for (const CTaskListItem& item : g_TaskList) histories.emplace_back(item.Task.ID, item.Task.HistoryFilePath);
    }
    for (const auto& [id, history] : histories) DeleteOwnTaskFolder(HistoryFolder(), id, HistoryFolderOf(history));
    DeleteAllErrorReports();
    std::error_code ignored;
    // A missing reports file or a failed removal is ignored.
    std::filesystem::remove(WideToPath(ErrorReportsFilePath()), ignored);
    std::vector<TTaskLogSet> sets;
    {
        const std::lock_guard lock(g_TaskLogSetsLock);
        // The swap empties the shared list in one step, and the sets are handled outside the lock.
        sets.swap(g_TaskLogSets);
    }
    // A log set belongs to the task that points at it; its folder is that task's own.
    std::vector<std::pair<int, int>> owners;
    {
        const auto table = LockTaskTable();
        for (const CTaskListItem& item : g_TaskList) owners.emplace_back(item.LogSetId.load(), item.Task.ID);
    }
    // A set whose id no task holds is dropped from the list, but its folder stays.
    for (auto set = sets.rbegin(); set != sets.rend(); ++set) {
        for (const auto& [setId, taskId] : owners) {
            if (setId == set->Id) DeleteOwnTaskFolder(LogsFolder(), taskId, set->LogPath);
        }
    }
}

void ClearTaskStorePaths(TTask& task) {
    task.HistoryFilePath.clear();
    task.LogPath.clear();
    task.LogFileName.clear();
}

std::wstring DefaultTaskListFileName(int year, int month, int day) {
    return L"Task List " + std::to_wstring(year) + L"-" + std::to_wstring(month) + L"-" + std::to_wstring(day);
}

std::wstring WithTaskListExtension(const std::wstring& path) {
    if (path.empty()) return path;
    const std::size_t size = std::char_traits<wchar_t>::length(kTaskListExtension);
    // A path shorter than the extension gives an empty tail and gets the extension; "List.TSK"
    // keeps its name, since the tail is compared in lower case.
    std::wstring tail = path.size() >= size ? path.substr(path.size() - size) : std::wstring();
    std::transform(tail.begin(), tail.end(), tail.begin(), [](wchar_t c) { return std::towlower(c); });
    return tail == kTaskListExtension ? path : path + kTaskListExtension;
}

}  // namespace tw
