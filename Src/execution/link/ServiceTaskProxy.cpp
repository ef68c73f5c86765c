/*
 * Sends every task operation to the service program as an encoded link command, and nothing runs
 * in this process. Added and Modified send only while the command channel is connected, carrying
 * the task's payload text and, for a change, its id; the others send unconditionally and carry
 * just the task id or value. Start, Stop and RunNow always return 0, because under the
 * TaskOperations contract 1 means a thread was started, stopped or woken here.
 */
#include "execution/link/ServiceTaskProxy.h"

#include "core/store/TaskListFile.h"
#include "execution/link/ServiceLink.h"
#include "execution/link/ServiceLinkMessages.h"

namespace tw {

// The service learns the task with the id it has here, so later commands by id agree.
void ServiceTaskProxy::Added(const TTask& task) {
    if (ServiceCommandsConnected()) SendServiceCommand(EncodeAddTask(TaskPayloadXml(task)));
}

void ServiceTaskProxy::Modified(const TTask& task) {
    if (ServiceCommandsConnected()) SendServiceCommand(EncodeModifyTask(task.ID, TaskPayloadXml(task)));
}

int ServiceTaskProxy::Start(CTaskListItem& item, int runOnce) {
    // The return value is 0 even though the service may start the task: it reports only what
    // happened in this process.
    SendServiceCommand(EncodeStartTask(TaskIdOf(item), runOnce));
    return 0;
}

int ServiceTaskProxy::Stop(CTaskListItem& item) {
    SendServiceCommand(EncodeTaskIdCommand(PIPE_CMD_STOP_TASK, TaskIdOf(item)));
    return 0;
}

int ServiceTaskProxy::RunNow(CTaskListItem& item) {
    SendServiceCommand(EncodeTaskIdCommand(PIPE_CMD_RUN_TASK_NOW, TaskIdOf(item)));
    return 0;
}

void ServiceTaskProxy::Delete(CTaskListItem& item) {
    SendServiceCommand(EncodeTaskIdCommand(PIPE_CMD_DELETE_TASK, TaskIdOf(item)));
}

// Restore receives a bare id rather than an item, so the id is forwarded exactly as given.
void ServiceTaskProxy::Restore(int id) { SendServiceCommand(EncodeTaskIdCommand(PIPE_CMD_RESTORE_TASK, id)); }

void ServiceTaskProxy::Purge(CTaskListItem& item) {
    SendServiceCommand(EncodeTaskIdCommand(PIPE_CMD_PURGE_TASK, TaskIdOf(item)));
}

void ServiceTaskProxy::ClearAll() { SendServiceCommand(EncodeClearTasks()); }

void ServiceTaskProxy::OptionsChanged(int workForUser) { SendServiceCommand(EncodeOptionsChanged(workForUser)); }

void ServiceTaskProxy::TaskLogReset(int taskId) {
    SendServiceCommand(EncodeTaskIdCommand(PIPE_CMD_TASK_LOG_RESET, taskId));
}

}  // namespace tw
