// Store operations: each is one load, change and save of one file under the store password,
// returning 0 on success and -1 (or a folder-creation code) on failure; a failed operation
// leaves the file unchanged. Each operation holds a StoreFilesGuard (StoreLock.h) for its cycle.
#pragma once

#include <string>
#include <vector>

#include "core/records/TaskRecord.h"

int ReadCountValue(const std::wstring& rootTag, const std::wstring& childTag, const std::wstring& path);
int SaveTaskList(const std::wstring& path, const std::wstring& folder);
int AppendTask(const TTask& task, const std::wstring& folder, const std::wstring& path);
int AppendTasks(const std::vector<TTask>& tasks, const std::wstring& folder, const std::wstring& path);
int LoadTaskList(std::vector<TTask>& tasks, const std::wstring& path);
// The same load, also giving what ReadCountValue would read of the file's Total (0 when the file
// does not load, -1 without Count): one read of the file where both are needed.
int LoadTaskList(std::vector<TTask>& tasks, const std::wstring& path, int& total);
int SetTasksDeletedFlag(const std::wstring& value, const std::wstring& path, const std::vector<int>& ids);
int UpdateTask(const std::wstring& path, const TTask& task);
// Writes only the task's run facts (LastRunTime, LastRunFailed, LastRunStopped) into its
// element, so that a process that ends without its closing save still shows them at the next
// start, and the service, which owns no other field, can keep them. An older time on file than the one
// there is never written: a run's facts move forward only. -1 when the file or the task's
// element cannot be loaded.
int RecordTaskRunFacts(const std::wstring& path, const TTask& task);
int DeleteTasks(const std::wstring& path, const std::vector<int>& ids);
int DeleteNamedEntry(const std::wstring& rootTag, const std::wstring& prefix, int number, const std::wstring& path);
int DeleteEntriesByIndex(const std::wstring& path, const std::wstring& rootTag, const std::vector<int>& positions);
int DeleteEntryAt(const std::wstring& path, const std::wstring& rootTag, int position);
