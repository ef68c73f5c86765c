/*
 * Manages each task's run-log index: an encrypted document with root "Index", whose first child
 * "Count" holds Total, followed by "Log_File" children that each hold Run_Time and Tail_Path.
 * Entry n therefore sits at child position n + 1. Every index path is resolved inside the logs
 * folder by LogsPathOf and is empty when it leads outside. Readers hold the store lock only for
 * the load. Writers hold it across both the load and the save.
 */
#include <algorithm>

#include "core/program/ProgramGlobals.h"
#include "core/program/StoreLock.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "core/text/DecimalText.h"
#include "platform/PathText.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"

namespace {

constexpr wchar_t kIndexRoot[] = L"Index";
constexpr wchar_t kRunLogRoot[] = L"Log_File";

// The task's index, or empty when the task is gone or its stored folder leads outside.
std::wstring TaskIndexPath(int taskId) {
    TTask task;
    if (!tw::CopyTaskRecord(taskId, task)) return {};
    // The index name is appended to the task's stored folder before it is resolved, so a folder
    // leading outside gives an empty path.
    return tw::LogsPathOf(task.LogPath + tw::kRunLogIndexName);
}

// `position` counts from 0 among the entries and is checked against Total, not against the number
// of children.
int ReadIndexEntryAt(const std::wstring& indexFullPath, int position, TLogIndexEntry& out) {
    if (indexFullPath.empty()) return -1;
    CEncryptedXmlDocument doc;
    {
        const tw::StoreFilesGuard guard;
        if (doc.Load(indexFullPath, tw::StorePassword(), kIndexRoot) != 0) return -1;
    }
    doc.MoveTo(L"Count");
    const int total = tw::ReadDecimalInt32(doc.GetChildContent(L"Total"));
    if (position >= total) return -1;
    doc.MoveToRoot(1);
    // Position -1 is "Count" itself, which holds neither text.
    if (doc.MoveToChild(position + 1) != 0) return -1;
    doc.ReadChildContent(L"Run_Time", out.Run_Time);
    doc.ReadChildContent(L"Tail_Path", out.Tail_Path);
    return 0;
}

}  // namespace

namespace tw {

// Empty when ResolveInside finds no path for `relativePath` within LogsFolder(). Callers treat an
// empty result as a refusal.
std::wstring LogsPathOf(const std::wstring& relativePath) {
    const auto full = ResolveInside(LogsFolder(), relativePath);
    return full ? PathToWide(*full) : std::wstring();
}

}  // namespace tw

namespace tw {

std::set<std::wstring> ListedRunLogs(const std::wstring& indexFullPath) {
    std::set<std::wstring> tails;
    CEncryptedXmlDocument doc;
    {
        const StoreFilesGuard guard;
        if (indexFullPath.empty() || doc.Load(indexFullPath, StorePassword(), kIndexRoot) != 0) return tails;
    }
    const int count = doc.GetChildCount();
    // Starts at 1 to skip "Count". Uses the real child count rather than Total, so every entry
    // present is listed even when Total is wrong.
    for (int position = 1; position < count; ++position) {
        doc.MoveToRoot(1);
        if (doc.MoveToChild(position) == 0) tails.insert(doc.GetChildContent(L"Tail_Path"));
    }
    return tails;
}

}  // namespace tw

// A new index with Total 0. The guard is taken only for the save.
int CreateRunLogIndex(const std::wstring& indexFullPath) {
    CEncryptedXmlDocument doc;
    doc.NewDocument(kIndexRoot);
    doc.AddChildAndEnter(L"Count");
    doc.AddChild(L"Total", L"0");
    const tw::StoreFilesGuard guard;
    return doc.Save(indexFullPath, tw::StorePassword());
}

// Returns the new Total on success, which is at least 1. Otherwise it returns -1, or the code of
// the failed create or save.
int AddRunLogIndexEntry(const std::wstring& tailPath, const std::wstring& runTime, const std::wstring& indexFullPath) {
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    // An index that does not load is replaced by a new empty one and loaded again, so entries it
    // held before are no longer listed.
    if (doc.Load(indexFullPath, tw::StorePassword(), kIndexRoot) != 0) {
        if (const int created = CreateRunLogIndex(indexFullPath); created != 0) return created;
        if (doc.Load(indexFullPath, tw::StorePassword(), kIndexRoot) != 0) return -1;
    }
    // MoveToOrCreate gives a file that lacks "Count" one before the Total is read.
    doc.MoveToOrCreate(L"Count");
    // A negative Total counts as 0. With Total 3, the new entry is appended, Total becomes 4, and
    // 4 is returned.
    const int total = std::max(tw::ReadDecimalInt32(doc.GetChildContent(L"Total")), 0);
    doc.MoveToRoot(1);
    if (doc.AddChildAndEnter(L"Log_File") != 0) return -1;
    doc.AddChild(L"Run_Time", runTime);
    doc.AddChild(L"Tail_Path", tailPath);
    doc.MoveToRoot(1);
    doc.MoveTo(L"Count");
    doc.SetChildContent(L"Total", std::to_wstring(total + 1));
    if (const int saved = doc.Save(indexFullPath, tw::StorePassword()); saved != 0) return saved;
    return total + 1;
}

int ReadRunLogIndexEntry(int taskId, TLogIndexEntry& out, int position) {
    return ReadIndexEntryAt(TaskIndexPath(taskId), position, out);
}

// Reads the first and the last entry and returns Total. With Total 0 both outputs are left
// untouched; with Total 1 both receive the same entry.
int ReadRunLogIndexEnds(const std::wstring& indexFullPath, TLogIndexEntry& oldest, TLogIndexEntry& newest) {
    if (indexFullPath.empty()) return -1;
    CEncryptedXmlDocument doc;
    {
        const tw::StoreFilesGuard guard;
        if (doc.Load(indexFullPath, tw::StorePassword(), kIndexRoot) != 0) return -1;
    }
    doc.MoveTo(L"Count");
    const int total = std::max(tw::ReadDecimalInt32(doc.GetChildContent(L"Total")), 0);
    for (const auto& [position, out] : {std::pair<int, TLogIndexEntry*>{0, &oldest}, {total - 1, &newest}}) {
        doc.MoveToRoot(1);
        if (total <= 0 || doc.MoveToChild(position + 1) != 0) continue;
        doc.ReadChildContent(L"Run_Time", out->Run_Time);
        doc.ReadChildContent(L"Tail_Path", out->Tail_Path);
    }
    return total;
}

// The oldest entry is the one at position 0.
int ReadOldestRunLogIndexEntry(const TTaskLogSet& set, TLogIndexEntry& out) {
    return ReadIndexEntryAt(tw::LogsPathOf(set.IndexPath), 0, out);
}

int ReadLogFileTotal(const std::wstring& fullPath, const std::wstring& rootTag) {
    // An empty path, as from a task that is gone or a folder leading outside, counts as 0.
    if (fullPath.empty()) return 0;
    // A count is never negative, whatever a damaged file says.
    return std::max(ReadCountValue(rootTag, L"Total", fullPath), 0);
}

// These three counts differ only in the path resolved and in the root tag they expect.
int GetTaskRunLogCount(int taskId) { return ReadLogFileTotal(TaskIndexPath(taskId), kIndexRoot); }

int GetLogSetRunLogCount(const TTaskLogSet& set) { return ReadLogFileTotal(tw::LogsPathOf(set.IndexPath), kIndexRoot); }

int GetRunLogEntryCount(const std::wstring& relativePath) {
    return ReadLogFileTotal(tw::LogsPathOf(relativePath), kRunLogRoot);
}

// The guard is held across the whole deletion. A task whose index path is empty returns -1 before
// the lock is taken.
int DeleteRunLogIndexEntries(int taskId, const std::vector<int>& positions) {
    const std::wstring index = TaskIndexPath(taskId);
    if (index.empty()) return -1;
    const tw::StoreFilesGuard guard;
    return DeleteEntriesByIndex(index, kIndexRoot, positions);
}

int DeleteRunLogIndexEntry(int taskId, int position) { return DeleteRunLogIndexEntries(taskId, {position}); }

// Position 0 is the oldest entry, which is the same one that ReadOldestRunLogIndexEntry reads.
int RemoveOldestRunLogIndexEntry(const TTaskLogSet& set) {
    const std::wstring index = tw::LogsPathOf(set.IndexPath);
    if (index.empty()) return -1;
    const tw::StoreFilesGuard guard;
    return DeleteEntryAt(index, kIndexRoot, 0);
}
