#include "ui/dialogs/wizard/CreateTaskDlg.h"

#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <algorithm>

#include "core/program/ProgramGlobals.h"
#include "core/records/TaskType.h"
#include "execution/manager/TaskManager.h"
#include "res/templates/WizardTemplates.h"
#include "stores/StorePaths.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/texts/TaskTypeTexts.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/dialogs/pages/WizardNavigator.h"
#include "ui/dialogs/pages/WizardPageTable.h"
#include "ui/dialogs/wizard/NewTaskAdder.h"
#include "ui/dialogs/wizard/WizardSheet.h"

namespace {

// Taller rows for the 48-pixel icons and the two lines beside them.
constexpr int kExtraRowHeight = 48;
constexpr int kIconRowHeight = 60;

CNewTaskList* g_NewTaskList = nullptr;

std::vector<std::wstring> TypeLines(TaskType type) {
    return TextLines(
        g_UiStringTable.GetGroup(L"RibbonBar").GetText(static_cast<std::uint32_t>(TaskTypeTexts(type).CommandId)));
}

}  // namespace

std::wstring TaskTypeCaption(TaskType type) {
    const auto lines = TypeLines(type);
    return lines.empty() ? std::wstring() : lines[0];
}

std::wstring TaskTypeDescription(TaskType type) {
    const auto lines = TypeLines(type);
    return lines.size() > 1 ? lines[1] : std::wstring();
}

void SetNewTaskList(CNewTaskList* list) { g_NewTaskList = list; }
CNewTaskList* GetNewTaskList() { return g_NewTaskList; }

CCreateTaskDlg::CCreateTaskDlg(wxWindow* parent) : CVexaCustomDialog(CreateTaskTemplate(), parent) {
    // The list has no Cancel button, and wx would then take Esc and the window's close for its
    // only button: closing the list would open a wizard. Both decline instead.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) {
            OnCancel();
        } else {
            event.Skip();
        }
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
}

void CCreateTaskDlg::OnInitDialog() {
    // Showing the dialog again initialises it again: the grid exists once.
    if (grid_) return;
    CVexaCustomDialog::OnInitDialog();
    wxWindow* place = FormView().Window(IDC_TASK_TYPES);
    grid_ = new CVexaGridCtrl(place, wxID_ANY);
    LoadBitmapImageList(icons_, kImageTaskTypes);
    grid_->SetImageList(&icons_);
    grid_->HideColLabels();
    grid_->HideRowLabels();
    grid_->SetExtraRowHeight(kExtraRowHeight);
    grid_->AddColumn(wxString(), FromDIP(560));
    for (const TaskType type : kTaskTypes) {
        const int image = StoredTaskType(type);
        const int row = grid_->AddRow(static_cast<wxUIntPtr>(image));
        grid_->SetCoolCell(row, 0, image, wxString(TaskTypeCaption(type)), wxString(TaskTypeDescription(type)));
    }
    const wxColour background = GetBackgroundColour();
    grid_->SetDefaultCellBackgroundColour(background);
    grid_->SetRowColours(background, background, GetForegroundColour());
    grid_->RecolorRows();
    grid_->EnableEditing(false);
    grid_->DisableDragRowSize();
    grid_->DisableDragColSize();
    grid_->SetSelectionMode(wxGrid::wxGridSelectRows);
    // Tab goes on to the button, and Return in the list creates the task of the highlighted row,
    // as in any list of choices.
    grid_->SetTabBehaviour(wxGrid::Tab_Leave);
    const auto returnCreates = [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
            OnOK();
            return;
        }
        event.Skip();
    };
    grid_->Bind(wxEVT_KEY_DOWN, returnCreates);
    grid_->GetGridWindow()->Bind(wxEVT_KEY_DOWN, returnCreates);
    // The rows stay where they are under the wheel.
    grid_->GetGridWindow()->Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
    grid_->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& event) {
        event.Skip();
        CallAfter([this] { OnSelectionChanged(); });
    });
    grid_->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent& event) {
        grid_->SetCurrentRow(event.GetRow());
        OnOK();
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND);
    place->SetSizer(sizer);
    const int rowHeight = std::max(grid_->GetDefaultRowSize(), kIconRowHeight);
    for (int row = 0; row < kTaskTypeCount; ++row) grid_->SetRowSize(row, rowHeight);
    grid_->SetColSize(0, FromDIP(560));
    grid_->SetMinSize(wxSize(FromDIP(560) + FromDIP(4), rowHeight * kTaskTypeCount + FromDIP(4)));
    grid_->SetCurrentRow(0);
    grid_->SelectRow(0);
    OnSelectionChanged();
    GetSizer()->SetSizeHints(this);
    // Where the dialog's least size already holds the list (large text makes it so), the size
    // hints change no size: nothing would lay the list out in its place, and it would stay at
    // its first height of one row.
    Layout();
    place->Layout();
    CentreOnParent();
}

void CCreateTaskDlg::OnSelectionChanged() {
    const int row = grid_->GetCurrentRow();
    // The keys move the grid's cursor only: the highlight follows it.
    if (row >= 0 && !grid_->IsInSelection(row, 0)) grid_->SelectRow(row);
    if (const std::optional<TaskType> type = TaskTypeOf(row); type && row != described_) {
        FormView().SetText(IDC_TASK_TYPE_DESCRIPTION, TaskTypeDescription(*type));
        described_ = row;
    }
    FormView().Enable(kIdOk, row >= 0);
}

void CCreateTaskDlg::OnOK() {
    const int row = grid_ ? grid_->GetCurrentRow() : -1;
    if (row < 0 || row >= kTaskTypeCount) return;
    chosen_ = row;
    CVexaCustomDialog::OnOK();
}

void CreateNewTask(wxWindow* parent, std::optional<TaskType> type, std::optional<TTask> prepared) {
    if (prepared) type = TaskTypeOf(prepared->Type);
    if (type) {
        RunTaskWizard(parent, *type, prepared);
        return;
    }
    std::optional<TaskType> chosen;
    {
        CCreateTaskDlg list(parent);
        if (list.ShowModal() != wxID_OK) return;
        chosen = list.ChosenType();
    }
    if (!chosen) return;
    // The wizard opens once the list's own events have all run.
    wxWeakRef<wxWindow> owner(parent);
    wxTheApp->CallAfter([owner, chosen = *chosen] { RunTaskWizard(owner.get(), chosen, std::nullopt); });
}

void RunTaskWizard(wxWindow* parent, TaskType type, const std::optional<TTask>& prepared) {
    TTask task;
    {
        CWizardSheet wizard(type, TaskTypeCaption(type), parent);
        if (prepared) wizard.Task = *prepared;
        if (wizard.ShowModal() != wxID_OK) return;
        task = wizard.Task;
    }
    if (!wxTheApp->GetTopWindow()) {
        tw::ui::ShowMessage(kTaskNotCreated, wxOK | wxICON_ERROR, parent);
        return;
    }
    TNewTaskPrompts prompts{
        .Notify =
            [parent](const std::wstring& text, bool warning) {
                tw::ui::ShowMessage(text, wxOK | (warning ? wxICON_WARNING : wxICON_ERROR), parent);
            },
        .Ask =
            [parent](const std::wstring& question) {
                return tw::ui::ShowMessage(question, wxYES_NO | wxICON_QUESTION, parent) == wxYES;
            },
    };
    AddNewTask(g_TaskManager, task, tw::TaskListFilePath(), g_DataFolder, GetNewTaskList(), prompts);
}
