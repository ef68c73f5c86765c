// A task as the user defined it (TTask) and a task at run time (CTaskListItem).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records/BackupFileRecords.h"
#include "core/records/ConnectionRecords.h"
#include "core/records/CopyableAtomic.h"
#include "core/records/ScheduleRecord.h"
#include "core/records/SelectionRecords.h"

// Type: -1 not chosen, 0 back up to SQL files, 1 to another server, 2 to another database,
// 3 restore from backup files, 4 from another server, 5 from another database, 6 SQL script.
struct TTask {
    int ID = -1;
    std::wstring Name;
    int Type = -1;
    std::wstring Comments;
    std::vector<TBackupFileItem> SoureBackupList;
    int NotUseAllSoureFile = 0;
    TConnection SourceServer;
    TConnection DestinationServer;
    int ToDestinationNewDB = 0;
    std::wstring DestCurDBName;
    std::wstring DestNewDBName = L"%DATABASE%_%DATE%_%TIME%";
    TBackupOptions BackupOptions;
    TBackupFilesOptions BackupFilesOptions;
    int UseScheduler = 0;
    TSchedulerData SchedulerData;
    std::int64_t LastRunTime = 0;
    // 1 when the last run that ended (not stopped by the user) failed; it stays until a run
    // succeeds, whatever process ran it. Files written before it existed read 0.
    int LastRunFailed = 0;
    // 1 when the last run that ended was stopped by the user (or by the program's quit): it
    // made nothing, and stays so until a later run ends. Files written before it read 0.
    int LastRunStopped = 0;
    int Enable = 1;
    int Deleted = 0;
    int UseSQLCmd = 0;
    int UseSQLCmdBegin = 1;
    std::wstring SQLCmdBegin;
    std::wstring SQLCmdMid;
    int UseSQLCmdEnd = 1;
    std::wstring SQLCmdEnd;
    std::vector<std::wstring> SQLStatements;
    std::wstring LogPath;
    std::wstring LogFileName;
    std::wstring HistoryFilePath;

    bool operator==(const TTask&) const = default;
};

// Takes a run's facts reported from elsewhere (the service, an edited copy) unless the task
// already knows a later run: the last run shown never goes back.
inline void TakeNewerRunFacts(TTask& task, std::int64_t lastRunTime, int lastRunFailed, int lastRunStopped) {
    if (lastRunTime < task.LastRunTime) return;
    task.LastRunTime = lastRunTime;
    task.LastRunFailed = lastRunFailed;
    task.LastRunStopped = lastRunStopped;
}

// The task manager's parameter block of a worker thread; defined by the task manager.
struct TTaskThreadParam;

// State: 0 waiting, 1 stopped (new items), 2 running or run requested.
//
// Task threads change State, StepCount, Progress, ThreadId and NextRunTime in place while the
// user interface reads them, so those are atomics. Task, Thread and ThreadParam are read and
// written only under the task-table lock (TaskTable.h). Copying an item is a snapshot: the
// copy shares the thread block and the parameter block and never ends or frees them.
class CTaskListItem {
public:
    tw::CopyableAtomic<int> State{1};
    tw::CopyableAtomic<int> StepCount{100};
    tw::CopyableAtomic<int> Progress{0};
    tw::CopyableAtomic<std::uint32_t> ThreadId{0};
    std::shared_ptr<void> Thread;  // the task manager's own thread block; none when no thread
    std::shared_ptr<TTaskThreadParam> ThreadParam;
    tw::CopyableAtomic<std::int64_t> NextRunTime{0};  // 999999999: no further run; 0: not computed
    TTask Task;
    tw::CopyableAtomic<int> LogSetId{0};
};
