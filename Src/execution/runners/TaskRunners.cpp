/*
 * Maps a task type to the function that runs it. One test replacement, kept in a process-wide pair
 * of atomics, can stand in for the runner of one stored type number. FindTaskRunner checks that
 * replacement first and otherwise picks the built-in runner by type.
 */
#include "execution/runners/TaskRunners.h"

#include <atomic>

#include "core/records/TaskType.h"
#include "execution/runners/BackupToFilesRunner.h"
#include "execution/runners/CopyRunners.h"
#include "execution/runners/RestoreFromFilesRunner.h"
#include "execution/runners/SqlScriptRunner.h"

namespace {

struct ReplacedRunner {
    // -1 means that no type is replaced.
    std::atomic<int> type{-1};
    std::atomic<TaskRunner> runner{nullptr};
};

ReplacedRunner& Replaced() {
    static ReplacedRunner replaced;
    return replaced;
}

}  // namespace

void ReplaceTaskRunnerForTests(TaskType type, TaskRunner runner) {
    Replaced().runner = nullptr;
    // Setting back with nullptr also sets the type to -1, so that no type matches afterwards.
    Replaced().type = runner ? StoredTaskType(type) : -1;
    Replaced().runner = runner;
}

TaskRunner FindTaskRunner(std::optional<TaskType> type) {
    if (!type) return nullptr;
    // The match uses stored type numbers, so a replacement applies to every run whose type stores
    // that number.
    if (const TaskRunner replaced = Replaced().runner; replaced && Replaced().type == StoredTaskType(*type))
        return replaced;
    switch (*type) {
        case TaskType::BackupToFiles:
            return &RunBackupToFilesTask;
        case TaskType::BackupToServer:
            return &RunBackupToServerTask;
        case TaskType::BackupToDatabase:
            return &RunBackupToDatabaseTask;
        case TaskType::RestoreFromFiles:
            return &RunRestoreFromFilesTask;
        case TaskType::RestoreFromServer:
            return &RunRestoreFromServerTask;
        case TaskType::RestoreFromDatabase:
            return &RunRestoreFromDatabaseTask;
        case TaskType::SqlScript:
            return &RunExecuteSqlTask;
    }
    // Reached only for a value outside the listed enumerators.
    return nullptr;
}
