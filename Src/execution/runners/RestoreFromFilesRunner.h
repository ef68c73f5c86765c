// The runner of task type 3: the chosen backup files, completed and ordered into their chains
// (archives unpacked first), read and executed statement by statement on the destination.
#pragma once

#include <string>

#include "core/records/TaskRecord.h"

class CTaskManager;

// 0 done, -1 failed, 2 cancelled. Writes no backup history.
int RunRestoreFromFilesTask(std::wstring& errorText, CTaskManager& manager, CTaskListItem& item);
