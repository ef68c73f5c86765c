// The backup history dialog apart from its window: the chains of one task as rows, what
// "Show Files" shows for a chain, and the restore task that "Create Recovery Task" prepares.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/records/BackupKinds.h"
#include "core/records/OptionsRecords.h"
#include "core/records/TaskRecord.h"

class CBackupHistoryList {
public:
    static constexpr int kColumns = 5;

    explicit CBackupHistoryList(int taskId);

    int TaskId() const { return taskId_; }
    // Empty when no task has the id.
    std::wstring TaskName() const;
    // Re-reads the task's history file; a task without one has no entries.
    void Reload();
    const std::vector<TBackupHistoryEntry>& Entries() const { return entries_; }
    // Last backup, kind, number of files, folder, first backup.
    std::vector<std::wstring> RowTexts(int row) const;

private:
    int taskId_;
    std::vector<TBackupHistoryEntry> entries_;
};

// "Full", "Incremental", "Differential".
std::wstring BackupKindText(BackupType backupType);

// The backup path up to and including its last separator ("/" or "\"); empty without one.
std::wstring BackupFolderOf(const std::wstring& backupPath);

// True when the path names a regular file that opens for reading.
bool CanReadFile(const std::wstring& path);

// What "Show Files" shows for one chain: its first readable file selected, else its folder,
// else nothing (the folder is gone: Path names it for the warning).
struct TShowFilesTarget {
    enum class Kind { File, Folder, Missing };
    Kind What = Kind::Missing;
    std::wstring Path;
};
TShowFilesTarget ShowFilesTarget(const TBackupHistoryEntry& entry);

// The backup files of the chosen chains, each path once (paths compare exactly: two names
// that differ in letter case are two files), in the chains' order; files of no backup kind
// are left out. AnyMissing is set when a file of any chosen chain cannot be read. Each file
// carries `owner`, the identity of the task whose history it is, and the runs of its chain, so
// that the restore takes it only while it is still that backup (see stores/TaskOwner.h).
struct TRecoveryFiles {
    std::vector<TBackupFileItem> Files;
    bool AnyMissing = false;
};
TRecoveryFiles CollectRecoveryFiles(const std::vector<TBackupHistoryEntry>& entries, const std::vector<int>& rows,
                                    const std::wstring& owner = {});

// "Recovery of <name>", else "Recovery of <name>(1)", "(2)", ... : the first that no task has.
std::wstring RecoveryTaskName(const std::wstring& taskName, const std::function<bool(const std::wstring&)>& taken);

// A new restore-from-files task with that name and those files, restoring to the server that
// `source` backs up.
TTask PrepareRecoveryTask(const TTask& source, const std::wstring& name, std::vector<TBackupFileItem> files);
