/*
 * Carries out the service program's work on its data: choosing the data folder, loading the
 * options and task list into the task manager, and executing each command from the connected
 * program. Tasks sent by the program arrive as XML text, pass through a short-lived file to be
 * parsed, are checked, and are then added or merged into the task manager's list. Each task's log
 * set lives in the shared g_TaskLogSets list and is tied to its list item by LogSetId. Here the
 * task table lock and g_TaskLogSetsLock are taken one at a time. Every known command ends with a
 * status signal.
 */
#include "service/ServiceTasks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "core/program/LogQueue.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskListFile.h"
#include "core/store/TaskStore.h"
#include "core/xml/EncryptedXmlDocument.h"
#include "execution/link/ServiceChannels.h"
#include "execution/manager/TaskManager.h"
#include "platform/TextCodec.h"
#include "platform/UniqueFd.h"
#include "platform/WriteAll.h"
#include "stores/DataFolder.h"
#include "stores/OptionsFile.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"
#include "stores/TaskFolderNames.h"

namespace {

// Gives the task a log set over its log folder (made when missing), dropping the set it had.
void AttachLogSet(int taskId) {
    // The task is copied under the table lock so that InitTaskLogSet runs without holding it.
    TTask task;
    int previousSet = 0;
    {
        const auto table = tw::LockTaskTable();
        CTaskListItem* item = GetTaskListItem(taskId);
        if (!item) return;
        // Only the task's own folder below Logs/ is used, whatever the record says.
        item->Task.LogPath = tw::TaskFolderNameForId(taskId) + L"\\";
        task = item->Task;
        previousSet = item->LogSetId;
    }
    TTaskLogSet set;
    TLogIndexEntry scratch;
    InitTaskLogSet(set, scratch, task);  // a task without runs reports -1 and is still set up
    if (set.LogPath.empty()) {
        std::fprintf(stderr, "tarnwell-service: the log folder of task %d cannot be made\n", taskId);
        return;
    }
    {
        const std::lock_guard lock(g_TaskLogSetsLock);
        // A LogSetId of 0 means the item had no set, so nothing is dropped.
        if (previousSet != 0) {
            std::erase_if(g_TaskLogSets, [previousSet](const TTaskLogSet& old) { return old.Id == previousSet; });
        }
        g_TaskLogSets.push_back(set);
    }
    // The item is looked up again because it may have gone while the lock was released.
    // LogFileName is written back from the copy given to InitTaskLogSet.
    const auto table = tw::LockTaskTable();
    if (CTaskListItem* item = GetTaskListItem(taskId)) {
        item->LogSetId = set.Id;
        item->Task.LogFileName = task.LogFileName;
    }
}

void ResetTaskLog(int taskId) {
    {
        const auto table = tw::LockTaskTable();
        CTaskListItem* item = GetTaskListItem(taskId);
        if (!item) return;
        // Both names are cleared so that the new log set is made without the old log file or
        // history.
        item->Task.LogFileName.clear();
        item->Task.HistoryFilePath.clear();
    }
    AttachLogSet(taskId);
}

void AddOrReplaceTask(TTask task) {
    // A task with a known ID replaces the stored one whole. Unlike ModifyTask below, it keeps none
    // of the run-produced fields.
    if (CTaskListItem* existing = GetTaskListItem(task.ID)) {
        g_TaskManager.ModifyTask(*existing, task);
        return;
    }
    CTaskListItem item;
    // A log set is attached only when AddTask accepted the task and it names a log path.
    // AttachLogSet then overwrites that path with the task's own folder.
    if (g_TaskManager.AddTask(item, task) && !task.LogPath.empty()) AttachLogSet(task.ID);
}

void ModifyTask(int taskId, TTask task) {
    CTaskListItem* item = GetTaskListItem(taskId);
    if (!item) return;
    task.ID = taskId;
    {
        // What runs here produced stays as it is here.
        const auto table = tw::LockTaskTable();
        task.LastRunTime = item->Task.LastRunTime;
        task.LogPath = item->Task.LogPath;
        task.LogFileName = item->Task.LogFileName;
        task.HistoryFilePath = item->Task.HistoryFilePath;
    }
    g_TaskManager.ModifyTask(*item, task);
}

// Removes the task and its log set: a long-running service does not keep what is gone.
void PurgeTask(int taskId) {
    int logSetId = 0;
    {
        const auto table = tw::LockTaskTable();
        if (const CTaskListItem* item = GetTaskListItem(taskId)) logSetId = item->LogSetId;
    }
    g_TaskManager.PurgeTask(taskId);
    // If the task manager kept the item, its log set stays too.
    if (GetTaskListItem(taskId)) return;
    const std::lock_guard lock(g_TaskLogSetsLock);
    std::erase_if(g_TaskLogSets, [logSetId](const TTaskLogSet& set) { return set.Id == logSetId; });
}

void ReloadOptions(int workForUser) {
    LoadOptions(tw::OptionsFilePath());
    // The value sent with the command is only compared with the reloaded options. The data folder
    // in use is not switched.
    if (workForUser != tw::CopyOptions().WorkForUser)
        std::fprintf(stderr, "tarnwell-service: the data folder choice changed; restart the service to follow it\n");
}

}  // namespace

bool ChooseServiceDataFolder() {
    std::wstring programFolder;
    return ChooseDataFolder(programFolder);
}

int LoadServiceTasks() {
    LoadOptions(tw::OptionsFilePath());
    std::vector<TTask> tasks;
    // A list that fails to load counts as no tasks loaded.
    if (LoadTaskList(tasks, tw::TaskListFilePath()) != 0) return 0;
    int loaded = 0;
    for (TTask& task : tasks) {
        CTaskListItem item;
        // Tasks the manager refuses are skipped and not counted.
        if (!g_TaskManager.AddTask(item, task)) continue;
        AttachLogSet(task.ID);
        ++loaded;
    }
    return loaded;
}

bool TaskFromPayloadXml(const std::wstring& xml, TTask& task) {
    // The document reader takes files: the text passes through a file of the private link
    // folder that is gone again at once (the task carries passwords).
    const auto folder = tw::LinkFolder();
    if (folder.empty()) return false;
    // mkstemp replaces the XXXXXX with a unique suffix and opens the file.
    std::string path = (folder / "payload.XXXXXX").string();
    tw::UniqueFd fd(::mkstemp(path.data()));
    if (!fd) return false;
    const std::string bytes = tw::WideToUtf8(xml);
    const bool written = tw::WriteAllBytes(fd.get(), bytes);
    // The descriptor is closed before Load reads the file by path. The file is unlinked whether or
    // not the load succeeded.
    fd.Reset();
    CEncryptedXmlDocument doc;
    const bool loaded = written && doc.Load(tw::Utf8ToWide(path), L"", L"Task") == 0;
    ::unlink(path.c_str());
    if (!loaded) return false;
    // The task is reset so that keys missing from the document take defaults instead of the
    // caller's values.
    task = TTask();
    ReadTask(doc, task);
    // The program's task editor never sends such numbers: a task that holds one is refused.
    if (!tw::TaskNumbersAccepted(task)) {
        std::fprintf(stderr, "tarnwell-service: refused the task \"%s\": its count of backups to keep is below 1.\n",
                     tw::WideToUtf8(task.Name).c_str());
        return false;
    }
    return true;
}

void ExecuteServiceCommand(const tw::ServiceCommand& command) {
    CTaskListItem* item = GetTaskListItem(command.TaskId);
    TTask task;
    switch (command.Code) {
        case PIPE_CMD_START_TASK:
            // Any nonzero Value is passed as 1.
            if (item) g_TaskManager.StartTask(*item, command.Value != 0 ? 1 : 0);
            break;
        case PIPE_CMD_RUN_TASK_NOW:
            if (item) g_TaskManager.RunTaskNow(*item);
            break;
        case PIPE_CMD_STOP_TASK:
            if (item) g_TaskManager.StopTask(*item);
            break;
        case PIPE_CMD_DELETE_TASK:
            // Delete, restore, purge and clear work by ID and do not need a list item.
            g_TaskManager.DeleteTask(command.TaskId);
            break;
        case PIPE_CMD_RESTORE_TASK:
            g_TaskManager.RestoreTask(command.TaskId);
            break;
        case PIPE_CMD_PURGE_TASK:
            PurgeTask(command.TaskId);
            break;
        case PIPE_CMD_CLEAR_TASKS:
            g_TaskManager.ClearAllTasks();
            break;
        case PIPE_CMD_ADD_TASK:
            if (TaskFromPayloadXml(command.Text, task)) AddOrReplaceTask(task);
            break;
        case PIPE_CMD_MODIFY_TASK:
            if (TaskFromPayloadXml(command.Text, task)) ModifyTask(command.TaskId, task);
            break;
        case PIPE_CMD_OPTIONS_CHANGED:
            ReloadOptions(command.Value);
            break;
        case PIPE_CMD_TASK_LOG_RESET:
            ResetTaskLog(command.TaskId);
            break;
        default:
            // An unknown code returns without signalling a status change.
            return;
    }
    // The program sees the result at once.
    SignalTaskStatusChanged();
}
