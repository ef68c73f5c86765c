// The kinds of task. A task record keeps its kind as the number of the enumerator (TTask::Type;
// -1 while none is chosen), so the numbers are those of stored task lists and never change.
#pragma once

enum class TaskType : int {
    BackupToFiles = 0,
    BackupToServer = 1,
    BackupToDatabase = 2,
    RestoreFromFiles = 3,
    RestoreFromServer = 4,
    RestoreFromDatabase = 5,
    SqlScript = 6,
};

// The number of kinds; the kinds are numbered from 0 without a gap.
inline constexpr int kTaskTypeCount = 7;

// The stored number of a kind.
constexpr int StoredTaskType(TaskType type) { return static_cast<int>(type); }

// Whether a stored number names a kind.
constexpr bool IsTaskType(int type) { return type >= 0 && type < kTaskTypeCount; }

// The three backups: to files, to another server, to another database.
constexpr bool IsBackupTask(int type) {
    return type >= StoredTaskType(TaskType::BackupToFiles) && type <= StoredTaskType(TaskType::BackupToDatabase);
}

// The three restores: from backup files, from another server, from another database.
constexpr bool IsRestoreTask(int type) {
    return type >= StoredTaskType(TaskType::RestoreFromFiles) && type <= StoredTaskType(TaskType::RestoreFromDatabase);
}

constexpr bool IsScriptTask(int type) { return type == StoredTaskType(TaskType::SqlScript); }

// Whether its runs read the binary log: the incremental and differential backups of a chain,
// which only backups to files and to another server keep.
constexpr bool ReadsBinaryLog(int type) {
    return type == StoredTaskType(TaskType::BackupToFiles) || type == StoredTaskType(TaskType::BackupToServer);
}

// Whether its runs write backup files (which may be compressed, uploaded and purged).
constexpr bool WritesFiles(int type) { return type == StoredTaskType(TaskType::BackupToFiles); }

// Whether it writes into one database of its destination instead of databases of their own names.
constexpr bool IntoOneDatabase(int type) {
    return type == StoredTaskType(TaskType::BackupToDatabase) || type == StoredTaskType(TaskType::RestoreFromDatabase);
}
