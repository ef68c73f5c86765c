/*
 * Loads one task's backup history and derives what the history dialog shows and uses: row texts,
 * the file or folder to show, the readable files of chosen entries, and a prepared restore task
 * with a free name. The task record is read again through CopyTaskRecord on each load, and files
 * are checked on disk at the time of each call.
 */
#include "ui/main/history/BackupHistoryList.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/program/TaskTable.h"
#include "core/records/TaskType.h"
#include "core/text/TextHelpers.h"
#include "platform/PathText.h"
#include "stores/BackupHistory.h"
#include "ui/dialogs/restore/BackupFileKinds.h"

CBackupHistoryList::CBackupHistoryList(int taskId) : taskId_(taskId) { Reload(); }

std::wstring CBackupHistoryList::TaskName() const {
    TTask task;
    return tw::CopyTaskRecord(taskId_, task) ? task.Name : std::wstring();
}

void CBackupHistoryList::Reload() {
    entries_.clear();
    TTask task;
    if (!tw::CopyTaskRecord(taskId_, task) || task.HistoryFilePath.empty()) return;
    const std::wstring path = tw::HistoryPathOf(task.HistoryFilePath);
    // A failed load keeps no partial entries; a missing task or an empty history path leaves the
    // list empty too.
    if (path.empty() || LoadHistoryEntries(path, entries_) != 0) entries_.clear();
}

std::vector<std::wstring> CBackupHistoryList::RowTexts(int row) const {
    // at throws for a row outside the entries.
    const TBackupHistoryEntry& entry = entries_.at(static_cast<std::size_t>(row));
    std::wstring last;
    std::wstring first;
    FormatDisplayTime(last, entry.LastDate);
    FormatDisplayTime(first, entry.Date);
    // Order matches the grid's columns: last time, kind, file count, backup path, first time.
    return {last, BackupKindText(BackupTypeOf(entry.BackupType)), std::to_wstring(entry.FileList.size()), entry.BackupPath, first};
}

std::wstring BackupKindText(BackupType backupType) {
    switch (backupType) {
        case BackupType::Full:
            break;
        case BackupType::Incremental:
            return L"Incremental";
        case BackupType::Differential:
            return L"Differential";
    }
    // Full and any value not listed above give "Full".
    return L"Full";
}

std::wstring BackupFolderOf(const std::wstring& backupPath) {
    const std::size_t slash = backupPath.find_last_of(L"/\\");
    // Example: "/b/set/x.tib" gives "/b/set/", keeping the trailing slash; "x.tib" gives an empty
    // string.
    return slash == std::wstring::npos ? std::wstring() : backupPath.substr(0, slash + 1);
}

bool CanReadFile(const std::wstring& path) {
    const std::filesystem::path file = tw::WideToPath(path);
    std::error_code ec;
    // The error_code form keeps filesystem errors from throwing; they count as unreadable.
    if (path.empty() || !std::filesystem::is_regular_file(file, ec)) return false;
    const std::ifstream stream(file, std::ios::binary);
    return stream.good();
}

TShowFilesTarget ShowFilesTarget(const TBackupHistoryEntry& entry) {
    for (const std::wstring& file : entry.FileList) {
        if (CanReadFile(file)) return {TShowFilesTarget::Kind::File, file};
    }
    // With no readable file, the folder of the backup path is shown if it exists.
    const std::wstring folder = BackupFolderOf(entry.BackupPath);
    std::error_code ec;
    if (!folder.empty() && std::filesystem::is_directory(tw::WideToPath(folder), ec))
        return {TShowFilesTarget::Kind::Folder, folder};
    return {TShowFilesTarget::Kind::Missing, folder};
}

TRecoveryFiles CollectRecoveryFiles(const std::vector<TBackupHistoryEntry>& entries, const std::vector<int>& rows,
                                    const std::wstring& owner) {
    TRecoveryFiles result;
    for (const int row : rows) {
        // Rows outside the entries are skipped without a mark.
        if (row < 0 || row >= static_cast<int>(entries.size())) continue;
        const TBackupHistoryEntry& entry = entries[static_cast<std::size_t>(row)];
        std::wstring runs;
        // Example: run ids {"a", "b"} give "a b".
        for (const std::wstring& run : entry.RunIds) runs += (runs.empty() ? L"" : L" ") + run;
        for (const std::wstring& path : entry.FileList) {
            if (!CanReadFile(path)) {
                result.AnyMissing = true;
                continue;
            }
            bool listed = false;
            // A file listed in several chosen entries is kept once, with the runs of the first
            // entry that lists it.
            for (const TBackupFileItem& item : result.Files) listed = listed || item.FullPath == path;
            if (listed) continue;
            TBackupFileItem item;
            FillBackupFileItem(item, path);
            item.Owner = owner;
            item.Runs = runs;
            // Only files whose type has a known backup file kind are kept.
            if (BackupFileKindOf(item.Type)) result.Files.push_back(std::move(item));
        }
    }
    return result;
}

std::wstring RecoveryTaskName(const std::wstring& taskName, const std::function<bool(const std::wstring&)>& taken) {
    std::wstring name = L"Recovery of " + taskName;
    // Example: if "Recovery of Docs" is taken, then "Recovery of Docs(1)", "Recovery of Docs(2)"
    // and so on are tried, with no space before the bracket.
    for (int n = 1; taken(name); ++n) name = L"Recovery of " + taskName + L"(" + std::to_wstring(n) + L")";
    return name;
}

TTask PrepareRecoveryTask(const TTask& source, const std::wstring& name, std::vector<TBackupFileItem> files) {
    TTask task;
    task.Name = name;
    task.Type = StoredTaskType(TaskType::RestoreFromFiles);
    task.SoureBackupList = std::move(files);
    // The restore goes to the source task's own server; other fields keep their defaults.
    task.DestinationServer = source.SourceServer;
    return task;
}
