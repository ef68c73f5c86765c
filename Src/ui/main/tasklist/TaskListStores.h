// What the task list's commands do to the files, apart from its window: a permanently deleted
// task's reports, log set and folders; the checks and clean-up of loading a task-list file;
// the names of exported task-list files.
#pragma once

#include <string>
#include <vector>

#include "core/records/TaskRecord.h"

namespace tw {

inline constexpr wchar_t kTaskListExtension[] = L".tsk";

// The folder a stored path names below `base` (LogsFolder or HistoryFolder), removed with its
// contents, but only when it is the task's own folder (named from its id), lies inside the
// data folder and is not reached through a link: an empty or foreign path removes nothing.
// `stored` is the folder ("name\") as the files keep it. True when a folder was removed.
bool DeleteOwnTaskFolder(const std::wstring& base, int taskId, const std::wstring& stored);

// The history folder of a HistoryFilePath ("name\history.index"): the path without the file
// name; empty when the path is no longer than the file name.
std::wstring HistoryFolderOf(const std::wstring& historyFilePath);

// Removes the tasks' error reports from the list and from "errors.rpt", which is written once.
// The number removed. On the user-interface thread: only it puts reports at the front.
int RemoveTaskErrorReports(const std::vector<int>& taskIds);

// Removes the log set of that id (the last one when, against the rule, two share it).
void RemoveTaskLogSet(int logSetId);

// What stays of a permanently deleted task once the task manager has let it go, but its error
// reports: its history and log folders, its log set. Any thread.
void PurgeTaskFolders(const TTask& task, int logSetId);

// Reads a task-list file for loading. Refuses (false, `tasks` unspecified) a file that cannot
// be read, that counts no task, or whose ids the table cannot take as they are (out of
// range, below the table's base, or repeated): such a file would lose or renumber tasks.
bool ReadTaskListForLoading(const std::wstring& path, std::vector<TTask>& tasks);

// Removes the stores of every task in the table before a loaded list replaces it: the
// history folders, every error report (list and file) and every log set's folder and set.
void RemoveAllTaskStores();

// A loaded task as it joins the table: no history yet and no log folder until one is made.
void ClearTaskStorePaths(TTask& task);

// "Task List y-m-d" (no leading zeros) of the time.
std::wstring DefaultTaskListFileName(int year, int month, int day);
// The path with ".tsk" added when it does not end with it (any case).
std::wstring WithTaskListExtension(const std::wstring& path);

}  // namespace tw
