/*
 * Maps a task's type number to the function that runs it: types 0 to 6 go to the backup, restore
 * and SQL-script runners, and any other number gives nullptr. One replacement runner, registered
 * for a single type, takes precedence over the switch for that type.
 */
#include "execution/TaskRunners.h"

#include <atomic>

#include "execution/BackupToFilesRunner.h"
#include "execution/CopyRunners.h"
#include "execution/RestoreFromFilesRunner.h"
#include "execution/SqlScriptRunner.h"

namespace {

struct ReplacedRunner {
    std::atomic<int> type{-1};
    std::atomic<TaskRunner> runner{nullptr};
};

ReplacedRunner& Replaced() {
    static ReplacedRunner replaced;
    return replaced;
}

}  // namespace

void ReplaceTaskRunnerForTests(int type, TaskRunner runner) {
    // The runner is cleared before the type changes, so a lookup that reads the cleared runner
    // falls through to the switch; a null runner sets the type to -1, which no task type matches.
    Replaced().runner = nullptr;
    Replaced().type = runner ? type : -1;
    Replaced().runner = runner;
}

TaskRunner FindTaskRunner(int type) {
    if (const TaskRunner replaced = Replaced().runner; replaced && Replaced().type == type) return replaced;
    switch (type) {
        case 0:
            return &RunBackupToFilesTask;
        case 1:
            return &RunBackupToServerTask;
        case 2:
            return &RunBackupToDatabaseTask;
        case 3:
            return &RunRestoreFromFilesTask;
        case 4:
            return &RunRestoreFromServerTask;
        case 5:
            return &RunRestoreFromDatabaseTask;
        case 6:
            return &RunExecuteSqlTask;
        default:
            return nullptr;
    }
}
