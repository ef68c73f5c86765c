// What the windows ask of the tasks. One object answers whether the tasks run in this process
// or in the service program: while the service owns them, every operation is forwarded to it
// and the task table only mirrors what it reports. g_TaskManager is that object.
#pragma once

#include <cstdint>
#include <string>

#include "core/records/TaskRecord.h"

class CTaskHost;

class CTaskControl {
public:
    // 1 when the tasks run in this process and the manager's threads exist, else 0. The host
    // must outlive Stop.
    virtual int Start(CTaskHost* host, int withLink) = 0;
    // Returns 1.
    virtual int Stop(int full) = 0;
    virtual int RunsTasksLocally() const = 0;

    // Gives the task its id (the caller's record receives it), initialises `item` from it and
    // adds it to the task table. The item in the table, or nullptr when it could not be added.
    virtual CTaskListItem* AddTask(CTaskListItem& item, TTask& task) = 0;
    virtual void ModifyTask(CTaskListItem& item, TTask& task) = 0;
    // A copy of task `sourceId` named "Copy of ..." with a new id; nullptr when there is no
    // such task. The caller creates its log folder.
    virtual CTaskListItem* CopyTask(CTaskListItem& newItem, int sourceId) = 0;
    virtual int FindTaskIdByName(const std::wstring& name) const = 0;
    virtual bool HasAutomaticTask() const = 0;
    virtual void StartAutomaticTasks() = 0;
    virtual void StopAllTasks() = 0;
    // 1 when a thread was started here.
    virtual int StartTask(CTaskListItem& item, int runOnce) = 0;
    // 1 when a thread was stopped here.
    virtual int StopTask(CTaskListItem& item) = 0;
    // 1 when the run was requested here.
    virtual int RunTaskNow(CTaskListItem& item) = 0;
    virtual int DeleteTask(int id) = 0;
    virtual int RestoreTask(int id) = 0;
    virtual int PurgeTask(int id) = 0;
    virtual int ClearAllTasks() = 0;
    virtual void SendOptionsChanged(int workForUser) = 0;
    virtual void SendTaskLogReset(int taskId) = 0;

protected:
    CTaskControl() = default;
    ~CTaskControl() = default;
    CTaskControl(const CTaskControl&) = delete;
    CTaskControl& operator=(const CTaskControl&) = delete;
};
