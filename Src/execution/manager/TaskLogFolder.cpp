#include <mutex>

#include "core/files/FolderHelpers.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "execution/manager/TaskManager.h"
#include "platform/FolderCreation.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"
#include "stores/TaskFolderNames.h"

int CreateTaskLogFolder(int taskId) {
    if (!GetTaskListItem(taskId)) return -1;
    // The name is made of the id alone (letters, digits and "="), so it stays inside Logs/.
    const std::wstring name = tw::TaskFolderNameForId(taskId);
    const std::wstring stored = name + L"\\";
    const std::wstring folder = tw::LogsFolder() + name + L"/";
    if (!tw::LiesInside(tw::LogsFolder(), folder)) return -1;
    DeleteFolderTree(folder, 1);
    const int code = tw::MakeFolder(folder);
    if (!tw::FolderCreationSucceeded(code)) return code;
    if (CreateRunLogIndex(folder + tw::kRunLogIndexName) != 0) return -1;

    TTaskLogSet set;
    set.Id = g_NextLogSetId++;
    set.IndexPath = stored + tw::kRunLogIndexName;
    set.LogPath = stored;
    {
        const std::lock_guard lock(g_TaskLogSetsLock);
        g_TaskLogSets.push_back(set);
    }
    {
        const auto table = tw::LockTaskTable();
        CTaskListItem* item = GetTaskListItem(taskId);
        if (!item) return -1;
        item->LogSetId = set.Id;
        item->Task.LogPath = stored;
        item->Task.LogFileName.clear();
        item->Task.HistoryFilePath.clear();
    }
    // Outside the table lock: the send may wait for a slow service.
    g_TaskManager.SendTaskLogReset(taskId);
    return 0;
}
