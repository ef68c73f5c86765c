// The runner of each task type. A runner runs on the task thread, appends one line per error
// entry to the error text, and returns 0 done, -1 failed or 2 cancelled (it found
// WM_STOP_THREAD in the thread's queue and wrote "Stopped by the user.").
#pragma once

#include <optional>
#include <string>

#include "core/records/TaskRecord.h"
#include "core/records/TaskType.h"

class CTaskManager;

using TaskRunner = int (*)(std::wstring& errorText, CTaskManager& manager, CTaskListItem& item);

// The runner of a task type, or nullptr without a type (a number of no kind: its runs do no work).
TaskRunner FindTaskRunner(std::optional<TaskType> type);

// For tests: runs of the type call `runner` in place of their own until it is set back with
// nullptr (a runner that throws, say).
void ReplaceTaskRunnerForTests(TaskType type, TaskRunner runner);
