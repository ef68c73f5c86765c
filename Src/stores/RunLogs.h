// Run logs: per task a log folder below <data>/Logs/ holding one run-log file per run
// (root "Log_File", entries "Log" + number) and an index of them, "logs.index" (root
// "Index", one "Log_File" per run, oldest first); in memory one log set per task in
// g_TaskLogSets. Relative paths are below <data>/Logs/ and use "\" as stored; a stored path
// that would lead out of <data>/Logs/ is treated as a file that cannot be loaded.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/records/OptionsRecords.h"
#include "core/records/TaskRecord.h"
#include "core/xml/EncryptedXmlDocument.h"

// Completes a log set for a task at start-up: next log-set id, the task's folder and index
// (made when missing), its current run-log file (emptied in `task` when the file is gone)
// and the oldest run time. 0; -1 (also for a task without runs); the index's creation failure.
int InitTaskLogSet(TTaskLogSet& set, TLogIndexEntry& scratch, TTask& task);

// InitTaskLogSet with the entries of the task's newest run log filled in, as start-up builds a
// task's set, reading the task's index once for both (start-up does this for every task).
int InitTaskLogSetWithNewest(TTaskLogSet& set, TTask& task);

// Starts a new run-log file for the set and lists it in the index. 0; the folder's failure
// code; -1 when there is no such set or task, or the file cannot be written.
int StartRunLog(int logSetId, int taskId);
// StartRunLog, then the keep-newest rule of the options. 1 when a run log was started.
int BeginRunLog(int logSetId, int taskId);

// Appends the entries of `taskId` (the others are left for a later call) to the current run
// log of the set named by the first entry's LogID, starting a new run log when the current
// one cannot be loaded. 0; -1; the folder's failure code; the failure of StartRunLog.
int AppendRunLogEntries(const std::vector<TLogEntry>& entries, int taskId);

// Reads "Time", "Type", "Info" (and "CurrentTaskID" when withTaskId is 1) at the cursor. 0.
int ReadRunLogEntry(CEncryptedXmlDocument& doc, TLogEntry& entry, int withTaskId);
// Replaces `entries` by the entries of the run-log file. 0; -1 when it cannot be loaded or
// an entry that Total counts is missing.
int LoadRunLogEntries(std::vector<TLogEntry>& entries, const std::wstring& relativePath);

// Lists a run log at the end of the index (made when it cannot be loaded). The new Total, or
// the index's creation failure.
int AddRunLogIndexEntry(const std::wstring& tailPath, const std::wstring& runTime, const std::wstring& indexFullPath);
// Writes a new empty index. 0, or -1 when it cannot be written.
int CreateRunLogIndex(const std::wstring& indexFullPath);
// Index entry `position` of the task's index; position -1 gives two empty texts. 0; -1 when
// the task does not exist, the index cannot be loaded or the position is Total or more.
int ReadRunLogIndexEntry(int taskId, TLogIndexEntry& out, int position);
// Index entry 0 of the set's index. 0; -1 when the index is empty or cannot be loaded.
int ReadOldestRunLogIndexEntry(const TTaskLogSet& set, TLogIndexEntry& out);
// The first and last entries of an index in one read: its Total (entries untouched when it is
// 0), or -1 when the index cannot be loaded.
int ReadRunLogIndexEnds(const std::wstring& indexFullPath, TLogIndexEntry& oldest, TLogIndexEntry& newest);

// "Count"/"Total" of a store file; 0 when it cannot be loaded.
int ReadLogFileTotal(const std::wstring& fullPath, const std::wstring& rootTag);
int GetTaskRunLogCount(int taskId);
int GetLogSetRunLogCount(const TTaskLogSet& set);
int GetRunLogEntryCount(const std::wstring& relativePath);

// Remove index entries (files untouched). Positions are taken one after another, highest
// first; a position that does not exist leaves the index unchanged and gives -1.
int DeleteRunLogIndexEntry(int taskId, int position);
int DeleteRunLogIndexEntries(int taskId, const std::vector<int>& positions);
int RemoveOldestRunLogIndexEntry(const TTaskLogSet& set);

// How the text of a run log is written: UTF-16LE without a byte-order mark (the export a user
// saves), or UTF-8 (a mail's attachment, which goes out as UTF-8 text).
enum class RunLogTextEncoding { Utf16Le, Utf8 };

// Writes the run log as text, one line per entry. 0, or -1 when the run log cannot be loaded or
// the output cannot be written.
int ExportRunLogToText(const std::wstring& relativePath, const std::wstring& outputPath,
                       RunLogTextEncoding encoding = RunLogTextEncoding::Utf16Le);

// The log sets are shared between the log writer, the service link and the user interface:
// these functions take g_TaskLogSetsLock, and GetTaskLogSet hands out a copy.
int FindTaskLogSet(int logSetId);
TTaskLogSet GetTaskLogSet(int position);
// Reloads the set's entries from the task's newest run log. 1, or 0 when the task names no
// existing log set.
int ReloadTaskLogEntries(int taskId);
void ClearTaskLogSets();

namespace tw {

constexpr wchar_t kRunLogIndexName[] = L"logs.index";

// The full path of a stored path below <data>/Logs/, or empty when it would lead outside.
std::wstring LogsPathOf(const std::wstring& relativePath);

// Every Tail_Path that the index lists (empty when it cannot be loaded).
std::set<std::wstring> ListedRunLogs(const std::wstring& indexFullPath);

// Runs `use` on the log set with that Id under g_TaskLogSetsLock; false when there is none.
bool WithTaskLogSet(int logSetId, const std::function<void(TTaskLogSet&)>& use);

}  // namespace tw
