/*
 * Carries a finished wizard's task from the task control through its log folder and the task-list
 * file to a row in the list. Each failed step shows its message through the prompts and ends with
 * -1.
 */
#include "ui/dialogs/wizard/NewTaskAdder.h"

#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "execution/manager/TaskControl.h"
#include "execution/manager/TaskManager.h"

std::wstring RunNowQuestion(const std::wstring& taskName) {
    return L"Do you want to run the task (" + taskName + L") immediately?";
}

int AddNewTask(CTaskControl& control, TTask& task, const std::wstring& taskListPath, const std::wstring& dataFolder,
               CNewTaskList* list, const TNewTaskPrompts& prompts) {
    if (list) list->ShowAllActiveTasks();
    CTaskListItem fresh;
    CTaskListItem* item = control.AddTask(fresh, task);
    if (!item) {
        prompts.Notify(kTaskNotCreated, false);
        return -1;
    }
    CreateTaskLogFolder(task.ID);
    TTask stored;
    // The table's copy of the record is what gets saved and asked about. When it cannot be copied,
    // the wizard's task is used as it stands.
    if (!tw::CopyTaskRecord(task.ID, stored)) stored = task;
    if (AppendTask(stored, dataFolder, taskListPath) != 0) {
        prompts.Notify(kTaskSaveFailed, false);
        return -1;
    }
    if (!list) {
        prompts.Notify(kTaskNotShown, true);
        return -1;
    }
    list->AddTaskRow(*item);
    // A scheduled task is started at once; an unscheduled one runs only when the user answers yes.
    if (stored.UseScheduler != 0) {
        list->StartTask(*item);
    } else if (prompts.Ask(RunNowQuestion(stored.Name))) {
        list->RunTaskNow(*item);
    }
    return 0;
}
