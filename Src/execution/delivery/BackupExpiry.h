// What the run's retention and the daily purge share: which files are a task's backups and may
// be deleted, whether a chain's files are still there, and the removal of expired history
// entries with their files. The entries go under the store lock; the files are looked at before
// it is taken and go after it is released, so that looking at or deleting many large files never
// holds the other users of the data files.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/records/OptionsRecords.h"
#include "execution/delivery/TaskBackupFiles.h"

namespace tw {

// The folders whose files are the task's backups: its backup folder, or the folder of its
// fixed-name file, with their links resolved (none when it does not exist).
std::vector<std::filesystem::path> TaskBackupFolders(const TBackupFilesOptions& files);

enum class BackupFileRemoval { Removed, Absent, Refused, Failed };

// Deletes `path` when it is one of the task's own backup files (see TaskBackupFiles.h). The
// history names files by path, and whoever can write the history could name any file of the user.
BackupFileRemoval RemoveBackupFile(const std::wstring& path, const TaskBackupFiles& owned);

// Which files of a history are there as regular files, looked at once when it is made. A file it
// did not look at then (one that a run recorded since) is looked at when it is first asked about.
class HistoryFilesOnDisk {
public:
    explicit HistoryFilesOnDisk(const std::vector<TBackupHistoryEntry>& entries);

    // The first of the entry's files that is not there as a regular file; empty when all are
    // (and for an entry that lists none, as when its files were deleted once they were uploaded).
    std::wstring FirstMissingFile(const TBackupHistoryEntry& entry) const;
    // A complete chain whose files are all there: a good backup.
    bool IsGoodChain(const TBackupHistoryEntry& entry) const;

private:
    bool IsThere(const std::wstring& file) const;

    mutable std::map<std::wstring, bool> there_;
};

// Whether the entry at `index` may be removed when it expires: a finished chain, or a run that
// went on after errors and is not the newest entry (only the newest entry is ever continued;
// the older ones stay open only until a whole backup follows them).
bool MayExpire(const std::vector<TBackupHistoryEntry>& entries, std::size_t index);

// The retention of the newest `keep` chains: the entries that may expire beyond the newest `keep`
// good chains, and the runs that went on after errors beyond the newest `keep` of them, which
// never count as good chains and never take a good chain's place.
std::vector<int> ChainsBeyondTheNewest(const std::vector<TBackupHistoryEntry>& entries, std::size_t keep,
                                       const HistoryFilesOnDisk& files);

// The positions (in any order) of the entries to remove from a history, read oldest first, with
// what was found of their files on disk.
using ExpiryRule =
    std::function<std::vector<int>(const std::vector<TBackupHistoryEntry>&, const HistoryFilesOnDisk&)>;

enum class ExpiryStatus { Done, LockBusy, Unreadable, WriteFailed };

struct TExpiry {
    ExpiryStatus Status = ExpiryStatus::Done;
    // The files now due for deletion: those of the removed entries and those an earlier removal
    // left behind, less every file that an entry still names.
    std::vector<std::wstring> Files;
};

// Looks at the history's files, then under the store lock: reads the history, notes the due
// files beside it and then removes the entries the rule chooses. Deletes nothing:
// DeleteExpiredFiles does, after the lock.
TExpiry ExpireHistoryEntries(const std::wstring& historyPath, const ExpiryRule& rule);

struct TDeletion {
    int Removed = 0;
    std::vector<std::wstring> Refused;  // not backup files in the folders: left as they are
};

// Deletes the due files that are the task's own backup files, then takes every file it dealt with
// off the due list; one that could not be deleted stays due.
TDeletion DeleteExpiredFiles(const std::wstring& historyPath, const std::vector<std::wstring>& files,
                             const TaskBackupFiles& owned);

}  // namespace tw
