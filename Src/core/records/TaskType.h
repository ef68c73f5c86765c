// The kinds of task. A task record keeps its kind as the number of the enumerator (TTask::Type;
// -1 while none is chosen), so the numbers are those of stored task lists and never change. Code
// that branches on a record's kind reads the number into the enumeration first (TaskTypeOf).
#pragma once

#include <iterator>
#include <optional>

enum class TaskType : int {
    BackupToFiles = 0,
    BackupToServer = 1,
    BackupToDatabase = 2,
    RestoreFromFiles = 3,
    RestoreFromServer = 4,
    RestoreFromDatabase = 5,
    SqlScript = 6,
};

// Every kind, in the order of their numbers (from 0, without a gap).
inline constexpr TaskType kTaskTypes[] = {
    TaskType::BackupToFiles,     TaskType::BackupToServer,      TaskType::BackupToDatabase, TaskType::RestoreFromFiles,
    TaskType::RestoreFromServer, TaskType::RestoreFromDatabase, TaskType::SqlScript,
};

// The number of kinds.
inline constexpr int kTaskTypeCount = static_cast<int>(std::size(kTaskTypes));

// The stored number of a kind.
constexpr int StoredTaskType(TaskType type) { return static_cast<int>(type); }

// The kind a stored number names; none for -1 (none chosen yet) or a number of no kind.
constexpr std::optional<TaskType> TaskTypeOf(int stored) {
    if (stored < 0 || stored >= kTaskTypeCount) return std::nullopt;
    return kTaskTypes[stored];
}

// What a kind of task does, one row per kind: a kind added to the enumeration is a row here,
// which the build asks for.
enum class TaskGroup { Backup, Restore, Script };
struct TaskTypeTraits {
    TaskGroup Group;
    // Its runs read the binary log: the incremental and differential backups of a chain, which
    // only backups to files and to another server keep.
    bool ReadsBinaryLog;
    // Its runs write backup files (which may be compressed, uploaded and purged).
    bool WritesFiles;
    // It writes into one database of its destination instead of databases of their own names.
    bool IntoOneDatabase;
};

constexpr TaskTypeTraits TraitsOf(TaskType type) {
    switch (type) {
        case TaskType::BackupToFiles:
            return {TaskGroup::Backup, true, true, false};
        case TaskType::BackupToServer:
            return {TaskGroup::Backup, true, false, false};
        case TaskType::BackupToDatabase:
            return {TaskGroup::Backup, false, false, true};
        case TaskType::RestoreFromFiles:
            return {TaskGroup::Restore, false, false, false};
        case TaskType::RestoreFromServer:
            return {TaskGroup::Restore, false, false, false};
        case TaskType::RestoreFromDatabase:
            return {TaskGroup::Restore, false, false, true};
        case TaskType::SqlScript:
            return {TaskGroup::Script, false, false, false};
    }
    return {TaskGroup::Script, false, false, false};
}

// The questions below hold for no kind when there is none.
// The three backups: to files, to another server, to another database.
constexpr bool IsBackupTask(std::optional<TaskType> type) { return type && TraitsOf(*type).Group == TaskGroup::Backup; }
// The three restores: from backup files, from another server, from another database.
constexpr bool IsRestoreTask(std::optional<TaskType> type) {
    return type && TraitsOf(*type).Group == TaskGroup::Restore;
}
constexpr bool IsScriptTask(std::optional<TaskType> type) { return type && TraitsOf(*type).Group == TaskGroup::Script; }
constexpr bool ReadsBinaryLog(std::optional<TaskType> type) { return type && TraitsOf(*type).ReadsBinaryLog; }
constexpr bool WritesFiles(std::optional<TaskType> type) { return type && TraitsOf(*type).WritesFiles; }
constexpr bool IntoOneDatabase(std::optional<TaskType> type) { return type && TraitsOf(*type).IntoOneDatabase; }
