// Whether backup files chosen for a restore are the ones their task's backup history recorded.
// A file the history names must hold the run and the window that the history's entry recorded:
// an older fragment of the same task copied over a newer one would otherwise restore as the
// recorded backup, without its newest changes. Files that no history names are not judged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/records/OptionsRecords.h"
#include "engine/files/BackupChainReader.h"

namespace tw {

class RecordedBackups {
public:
    // Every task's backup history in the data folder (those that cannot be read are passed over).
    static RecordedBackups Read();

    // The newest entry whose files include `path` (compared with links resolved), or null when no
    // history names it; `last` tells whether the path is the entry's last file. `writer`: the
    // task whose file it says it is; only that task's history is asked then, when it names the
    // path (two tasks that wrote one name both name it).
    const TBackupHistoryEntry* EntryNaming(const std::wstring& path, bool* last, const std::wstring& writer = {}) const;

private:
    std::vector<TBackupHistoryEntry> entries_;
    std::vector<std::wstring> owners_;                 // each entry's task identity (empty: none)
    std::vector<std::vector<std::wstring>> resolved_;  // each entry's files, links resolved
};

// Why a file chosen from a task's history (its item carries the task and the runs, see
// TBackupFileItem) is not that backup any more, as the header `writer` says; empty when it is, or
// when the item names no task or the file says nothing of whose it is (written before files said it).
std::wstring ChosenBackupDifference(const TBackupFileItem& item, const std::optional<BackupFileWriter>& writer);

// What tells that the backup files a file holds (itself, or the files inside an archive) are not
// those of the entry: empty when they agree. `lastOfEntry`: the file is the entry's last one, so
// it holds the entry's last run.
std::wstring RecordedBackupDifference(const TBackupHistoryEntry& entry,
                                      const std::vector<const TBackupChainEntry*>& held, bool lastOfEntry);

}  // namespace tw
