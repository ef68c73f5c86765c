// The checks of a task's name when its page is left.
#pragma once

#include <functional>
#include <string>

enum class TTaskNameCheck { Accepted, Taken, Empty };

inline constexpr wchar_t kTaskNameTaken[] =
    L"The task name already exists!\n\nPlease enter a different task name.\n\nYou may view the existing task in the "
    L"category \n\"All Active Tasks\" or \"Deleted Tasks\".";

// `findTaskIdByName` answers the id of the task of that name (any letter case, deleted tasks
// too) or a negative value; `editedId` is the task being edited (-1 for a new one).
TTaskNameCheck CheckTaskName(const std::wstring& name, int editedId,
                             const std::function<int(const std::wstring&)>& findTaskIdByName);
