#include "execution/TaskRunners.h"

#include "execution/BackupToFilesRunner.h"
#include "execution/CopyRunners.h"
#include "execution/RestoreFromFilesRunner.h"
#include "execution/SqlScriptRunner.h"

TaskRunner FindTaskRunner(int type) {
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
