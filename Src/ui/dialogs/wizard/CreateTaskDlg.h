// "Create a task": the seven task types as large rows; the chosen one opens its wizard, and a
// finished wizard's task joins the task table, the task-list file and the task list.
#pragma once

#include <wx/imaglist.h>

#include <optional>
#include <string>

#include "core/records/TaskRecord.h"
#include "core/records/TaskType.h"
#include "ui/controls/forms/VexaCustomDialog.h"

class CVexaGridCtrl;
class CNewTaskList;

class CCreateTaskDlg : public CVexaCustomDialog {
public:
    explicit CCreateTaskDlg(wxWindow* parent);

    // The type of the row chosen with OK; none before.
    std::optional<TaskType> ChosenType() const { return TaskTypeOf(chosen_); }
    CVexaGridCtrl* Grid() const { return grid_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void OnSelectionChanged();

    CVexaGridCtrl* grid_ = nullptr;
    wxImageList icons_;
    int described_ = -1;
    int chosen_ = -1;
};

// The type's caption and its description (the ribbon's texts of its new-task command).
std::wstring TaskTypeCaption(TaskType type);
std::wstring TaskTypeDescription(TaskType type);

// The task list that receives created tasks; the main window sets it while it has one.
void SetNewTaskList(CNewTaskList* list);
CNewTaskList* GetNewTaskList();

// The one road to a new task. Without a type and without a prepared task the list of types is
// shown first; its wizard opens once the list has closed. A prepared task (a restore from the
// backup history) opens the wizard of its own type with its values.
void CreateNewTask(wxWindow* parent, std::optional<TaskType> type, std::optional<TTask> prepared = std::nullopt);
// The wizard of one type, then the adding of its task; what CreateNewTask runs.
void RunTaskWizard(wxWindow* parent, TaskType type, const std::optional<TTask>& prepared);
