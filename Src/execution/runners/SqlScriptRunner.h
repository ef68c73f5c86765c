// The runner of task type 6: the task's statements, one by one, on its source server.
#pragma once

#include <string>

#include "core/records/TaskRecord.h"

class CTaskManager;

// Stops at the first statement that fails. 0 when the list was worked through (also after a
// failed statement), -1 when the connection failed, 2 when cancelled.
int RunExecuteSqlTask(std::wstring& errorText, CTaskManager& manager, CTaskListItem& item);
