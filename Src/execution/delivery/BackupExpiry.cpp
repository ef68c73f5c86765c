/*
 * Decides which backup history entries expire and which of their files may then be deleted, and
 * deletes only files that belong to the task. ExpireHistoryEntries is the core: it checks the
 * files on disk through HistoryFilesOnDisk before taking the store lock. Under the lock it rereads
 * the history, asks the rule for positions, records the due files beside the history and removes
 * the entries. DeleteExpiredFiles then runs outside the lock and uses RemoveBackupFile on each due
 * file. It takes every file it dealt with off the due list.
 */
#include "execution/delivery/BackupExpiry.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "core/program/StoreLock.h"
#include "core/store/TaskStore.h"
#include "platform/PathText.h"
#include "stores/BackupHistory.h"
#include "stores/ExpiredFiles.h"

namespace tw {

namespace {

namespace fs = std::filesystem;

// The folder a path names, with every link in it resolved; empty when it cannot be had.
fs::path CanonicalFolder(const std::wstring& folder) {
    std::error_code error;
    fs::path resolved = fs::canonical(WideToPath(folder), error);
    return error ? fs::path() : resolved;
}

bool IsRegularFile(const std::wstring& path) {
    std::error_code error;
    // symlink_status looks at a link itself, so a link to a regular file does not count as
    // present; if the status cannot be read, the result is not a regular file and the answer is
    // false.
    return fs::is_regular_file(fs::symlink_status(WideToPath(path), error));
}

}  // namespace

std::vector<fs::path> TaskBackupFolders(const TBackupFilesOptions& files) {
    std::wstring own = files.DataToNewPath;
    // With one fixed-name file, the folder is its path up to and including the last "/":
    // "/b/x.bak" gives "/b/", and a path with no "/" gives no folder at all.
    if (files.DataToNew == 1) {
        const std::size_t slash = files.DataToSameFilePath.find_last_of(L'/');
        own = slash == std::wstring::npos ? std::wstring() : files.DataToSameFilePath.substr(0, slash + 1);
    }
    std::vector<fs::path> folders;
    if (!own.empty())
        if (fs::path resolved = CanonicalFolder(own); !resolved.empty()) folders.push_back(std::move(resolved));
    return folders;
}

BackupFileRemoval RemoveBackupFile(const std::wstring& path, const TaskBackupFiles& owned) {
    const fs::path file = WideToPath(path);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    // Not-found is tested before the error, so a file that is already gone is reported Absent
    // rather than Refused.
    if (status.type() == fs::file_type::not_found) return BackupFileRemoval::Absent;
    if (error || !owned.Holds(file)) return BackupFileRemoval::Refused;
    return fs::remove(file, error) && !error ? BackupFileRemoval::Removed : BackupFileRemoval::Failed;
}

HistoryFilesOnDisk::HistoryFilesOnDisk(const std::vector<TBackupHistoryEntry>& entries) {
    for (const TBackupHistoryEntry& entry : entries)
        for (const std::wstring& file : entry.FileList) IsThere(file);
}

bool HistoryFilesOnDisk::IsThere(const std::wstring& file) const {
    // Answers are cached in the mutable map, so each path is checked on disk at most once per
    // object, even from const callers.
    const auto known = there_.find(file);
    if (known != there_.end()) return known->second;
    return there_.emplace(file, IsRegularFile(file)).first->second;
}

std::wstring HistoryFilesOnDisk::FirstMissingFile(const TBackupHistoryEntry& entry) const {
    for (const std::wstring& file : entry.FileList)
        if (!IsThere(file)) return file;
    return std::wstring();
}

bool HistoryFilesOnDisk::IsGoodChain(const TBackupHistoryEntry& entry) const {
    return entry.Incomplete == 0 && FirstMissingFile(entry).empty();
}

bool MayExpire(const std::vector<TBackupHistoryEntry>& entries, std::size_t index) {
    const TBackupHistoryEntry& entry = entries[index];
    // Example with three entries: entry 1 with Incomplete set may expire because entry 2 follows
    // it, but entry 2 with Incomplete set may not, since it is the newest.
    return entry.IsFinish == 1 || (entry.Incomplete != 0 && index + 1 < entries.size());
}

std::vector<int> ChainsBeyondTheNewest(const std::vector<TBackupHistoryEntry>& entries, std::size_t keep,
                                       const HistoryFilesOnDisk& files) {
    std::size_t good = 0;
    std::size_t lacking = 0;
    std::vector<int> positions;
    // Walks from newest to oldest; the `index-- > 0` form also ends at once on an empty history.
    for (std::size_t index = entries.size(); index-- > 0;) {
        const TBackupHistoryEntry& entry = entries[index];
        // Whatever number the task holds, the newest good chain (the one this run made or
        // continued) always stays, and so does every chain newer than the last one kept.
        if (good < keep) {
            if (files.IsGoodChain(entry)) {
                ++good;
                continue;
            }
            // Within the first `keep` good chains, a complete entry whose files are missing is
            // kept without counting as good, and incomplete runs are kept until `keep` of them
            // have been seen. Trace with keep=2 and incomplete runs I3, I2, I1 (newest first)
            // before any good chain: I3 and I2 stay, and I1 goes on to MayExpire.
            if (entry.Incomplete == 0 || lacking++ < keep) continue;
        }
        if (MayExpire(entries, index)) positions.push_back(static_cast<int>(index));
    }
    return positions;
}

TExpiry ExpireHistoryEntries(const std::wstring& historyPath, const ExpiryRule& rule) {
    TExpiry expiry;
    // The history as it is now, read without the lock (its saves replace it whole), only to know
    // which files to look at before taking the lock.
    std::vector<TBackupHistoryEntry> seen;
    // The result is not checked: this read only picks the files to check, and the read under the
    // lock decides.
    LoadHistoryEntries(historyPath, seen);
    const HistoryFilesOnDisk onDisk(seen);
    const StoreFilesGuard guard;
    if (!guard.Held()) {
        expiry.Status = ExpiryStatus::LockBusy;
        return expiry;
    }
    std::vector<TBackupHistoryEntry> entries;
    if (LoadHistoryEntries(historyPath, entries) != 0) {
        expiry.Status = ExpiryStatus::Unreadable;
        return expiry;
    }
    std::vector<int> positions = rule(entries, onDisk);
    // Sorting first lets std::unique remove every duplicate; the positions end up highest first,
    // and any outside the history are dropped.
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::erase_if(positions,
                  [&](int position) { return position < 0 || static_cast<std::size_t>(position) >= entries.size(); });
    const std::vector<std::wstring> before = ReadExpiredFiles(historyPath);
    std::vector<std::wstring> due = before;
    std::set<std::wstring> named;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const std::vector<std::wstring>& files = entries[index].FileList;
        // An entry's files become due only when its position was chosen; the files of every other
        // entry are collected into `named`.
        const bool removed = std::find(positions.begin(), positions.end(), static_cast<int>(index)) != positions.end();
        if (removed)
            due.insert(due.end(), files.begin(), files.end());
        else
            named.insert(files.begin(), files.end());
    }
    // A file that a kept entry names is a backup still offered (a newer run may have taken an
    // older file's name); a removal that never happened left its files on the list too.
    std::vector<std::wstring> files;
    // Earlier due files come first and each path is kept once, in first-seen order, minus any path
    // that a kept entry names.
    for (const std::wstring& file : due)
        if (!named.contains(file) && std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    // The due list is written before the entries are removed; if that removal then fails, a later
    // call drops from the list every file still named by a remaining entry.
    if (files != before && WriteExpiredFiles(historyPath, files) != 0) {
        expiry.Status = ExpiryStatus::WriteFailed;
        return expiry;
    }
    if (!positions.empty() && DeleteEntriesByIndex(historyPath, L"BackupHistory", positions) != 0) {
        expiry.Status = ExpiryStatus::WriteFailed;
        return expiry;
    }
    expiry.Files = std::move(files);
    return expiry;
}

TDeletion DeleteExpiredFiles(const std::wstring& historyPath, const std::vector<std::wstring>& files,
                             const TaskBackupFiles& owned) {
    TDeletion deletion;
    std::vector<std::wstring> done;
    for (const std::wstring& file : files) {
        const BackupFileRemoval removal = RemoveBackupFile(file, owned);
        // A file that could not be deleted stays on the due list, to be tried again later.
        if (removal == BackupFileRemoval::Failed) continue;
        if (removal == BackupFileRemoval::Removed) ++deletion.Removed;
        if (removal == BackupFileRemoval::Refused) deletion.Refused.push_back(file);
        done.push_back(file);
    }
    // Absent and Refused files are taken off the list as well as deleted ones, so they are not
    // tried again.
    if (!done.empty()) ForgetExpiredFiles(historyPath, done);
    return deletion;
}

}  // namespace tw
