// A task's backup history: <data>/History/<task folder name>/history.index (root
// "BackupHistory", "Count"/"Total", then one "BackupHistory" element per entry, oldest
// first). The folder and file paths given to these operations must lie inside
// <data>/History/; any other path is refused with -1.
#pragma once

#include <string>
#include <vector>

#include "core/files/ReplacingCommit.h"
#include "core/records/OptionsRecords.h"
#include "core/xml/EncryptedXmlDocument.h"

namespace tw {

// A history that a save found there but could not read: never overwritten, it is kept aside
// under a name that says so, and the save starts a new history.
struct HistoryKeptAside {
    std::wstring Path;    // where it is kept; empty when nothing was kept aside
    std::wstring Reason;  // why it cannot be read
};

}  // namespace tw

// Makes the task's history folder and gives its file relative to <data>/History/, as the
// task record stores it ("<name>\history.index"). 0, or the folder's failure code.
int MakeHistoryIndexPath(int taskId, std::wstring& relativePath);

// Appends a "BackupHistory" element to the root; the cursor ends at the root. 0, or -1.
int WriteHistoryEntry(CEncryptedXmlDocument& doc, const TBackupHistoryEntry& entry);

// Adds the entry as the newest (the file is made when there is none). 0; the folder's failure
// code; -1 (errno set when the system refused).
//
// These saves never write over a history that is there but cannot be read: it is renamed to
// "history.index.unreadable" (or "...-2" and on, when that is taken) and a new history begins
// with the entry; `aside` (when given) says where and why. When it cannot be renamed, nothing
// is saved: -1 with errno set.
int AppendHistoryEntry(const TBackupHistoryEntry& entry, const std::wstring& folder, const std::wstring& path,
                       tw::HistoryKeptAside* aside = nullptr);

// Adds the entry of a new chain as the newest and, in the same save, closes the chain it
// succeeds: a complete entry closes the newest entry and, before it, every entry back to and
// including the newest complete one; an incomplete entry closes nothing, so the last good chain
// stays open (and kept) until a whole backup follows it. A name holds the file of the last run
// that wrote it: the older entries stop naming the entry's files and the `gone` ones (files the
// run deletes once recorded), and an older entry left naming nothing goes with its backup. 0; the
// folder's failure code; -1.
int AppendSucceedingHistoryEntry(const TBackupHistoryEntry& entry, const std::wstring& folder, const std::wstring& path,
                                 const std::vector<std::wstring>& gone = {}, tw::HistoryKeptAside* aside = nullptr);

// Replaces the newest entry; on a file without entries the entry is appended. The older entries
// stop naming the entry's files, as AppendSucceedingHistoryEntry does. 0; the folder's failure
// code; -1.
int ReplaceLastHistoryEntry(const TBackupHistoryEntry& entry, const std::wstring& folder, const std::wstring& path,
                            tw::HistoryKeptAside* aside = nullptr);

// Reads entry `position` (0-based) into the record: keys the element lacks keep the
// record's values, except ServerDate, ServerLastDate and TimeZone, which older files lack
// and which then take Date, LastDate and the local offset, and ServerLastLogFile,
// ServerLastLogPos, ServerLastLogGtid, ServerLastLogMade and ServerLastLogSeen, which then are
// empty and 0. 0, or -1 when there is no such element.
int ReadHistoryEntry(TBackupHistoryEntry& entry, CEncryptedXmlDocument& doc, int position);

// Reads the newest entry. 0; -1 when the file cannot be loaded or "Count"/"Total" is missing.
int ReadLastHistoryEntry(const std::wstring& path, TBackupHistoryEntry& entry);

// Appends every entry, oldest first, to `entries` (not emptied first), each read from a default
// record. 0; -1 when the file cannot be loaded, "Count"/"Total" is missing or an entry it counts
// is not there.
int LoadHistoryEntries(const std::wstring& path, std::vector<TBackupHistoryEntry>& entries);

namespace tw {

constexpr wchar_t kHistoryFileName[] = L"history.index";

// The full path of a stored path below <data>/History/ (a task's HistoryFilePath), or empty
// when it would lead outside.
std::wstring HistoryPathOf(const std::wstring& relativePath);

// What the history at `path` tells a commit that a run left (see ReplacingCommit.h): the marks of
// the runs it records and every file its entries name; not Readable when it is there but cannot be
// read. No history yet records nothing.
CommitRecords HistoryCommitRecords(const std::wstring& path);

// Why the history at `path` cannot be read: the system's reason, or what is wrong with what it
// holds. Empty when it reads, or is not there.
std::wstring HistoryUnreadableReason(const std::wstring& path);

}  // namespace tw
