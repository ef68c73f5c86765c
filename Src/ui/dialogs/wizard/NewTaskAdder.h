// What happens to a task the wizard finished: it joins the task table, gets its log folder,
// is appended to the task-list file, gets its row in the task list and is started (scheduled)
// or offered to run once.
#pragma once

#include <functional>
#include <string>

#include "core/records/TaskRecord.h"

class CTaskControl;

// The task list as the creation sees it. The main window's task list implements it; without
// one the creation stops after saving, as it does when the program has no list to show.
class CNewTaskList {
public:
    virtual ~CNewTaskList() = default;
    // Shows the category of all active tasks, refilled.
    virtual void ShowAllActiveTasks() = 0;
    virtual void AddTaskRow(CTaskListItem& item) = 0;
    virtual void StartTask(CTaskListItem& item) = 0;
    virtual void RunTaskNow(CTaskListItem& item) = 0;
};

inline constexpr wchar_t kTaskSaveFailed[] = L"Failed to save the task list file!";
inline constexpr wchar_t kTaskNotShown[] = L"Faild to show the task!";
inline constexpr wchar_t kTaskNotCreated[] = L"Faild to create the task!";

struct TNewTaskPrompts {
    // Shows an error or warning text (`warning` true for a warning).
    std::function<void(const std::wstring& text, bool warning)> Notify;
    // Asks yes or no; true for yes.
    std::function<bool(const std::wstring& question)> Ask;
};

// "Do you want to run the task (%s) immediately?"
std::wstring RunNowQuestion(const std::wstring& taskName);

// Adds `task` (its ID is set) and follows it through to the list; `list` may be null. 0 when
// the task reached its row, -1 when a step failed (its message was shown).
int AddNewTask(CTaskControl& control, TTask& task, const std::wstring& taskListPath, const std::wstring& dataFolder,
               CNewTaskList* list, const TNewTaskPrompts& prompts);
