/*
 * Shows one task's run logs in a modal dialog: the runs on the left, and the entries of the shown
 * run in a grid with a wrapped detail box beneath it. CTaskRunLogList holds all the data. Each
 * command changes it first and then rebuilds the widgets from it: FillList redoes the list, and
 * through SelectShown and ShowEntries also the grid and the detail box. OnInitDialog creates
 * list_, grid_ and detail_, so it must run before any handler. RunTaskLogsDialog keeps a
 * file-level count of open dialogs, which TaskLogsDialogOpen reads.
 */
#include "ui/main/logs/TaskLogsDlg.h"

#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "res/templates/LogsTemplates.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/main/logs/LogsGrid.h"
#include "ui/main/look/HeaderBand.h"

namespace {

// The dialogs open now (the user interface runs one thread).
int g_OpenTaskLogsDialogs = 0;

// The ribbon's task-logs command: its title and description head the dialog.
constexpr int kTaskLogsCommandText = 40301;

}  // namespace

CTaskLogsDlg::CTaskLogsDlg(int taskId, wxWindow* parent)
    : CVexaCustomDialog(TaskLogsDialogTemplate(), parent), runs_(taskId) {
    // The default chooser is a save dialog seeded with the suggested name; cancelling returns an
    // empty path, which OnExport takes as no export.
    chooser_ = [this](const wxString& name) {
        wxFileDialog dialog(this, wxEmptyString, wxEmptyString, name, "Text Files (*.txt)|*.txt",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    };
    // Its commands act at once: the lists change under them, and closing loses nothing.
    CancelWithoutAsking();
}

void CTaskLogsDlg::OnInitDialog() {
    CVexaCustomDialog::OnInitDialog();
    tw::ui::LoadSmallImages(images_);

    tw::ui::MakeHeaderBand(FormView().Window(kTaskLogsHeaderBand), tw::ui::CommandHeaderTexts(kTaskLogsCommandText));

    wxWindow* holder = FormView().Window(kLogsGridHolder);
    grid_ = tw::ui::CreateLogsGrid(holder, kTaskLogsDialog, {50, 172, 245}, &images_);
    // The current entry whole, wrapped: a failure's cause is often longer than any column.
    detail_ = new wxTextCtrl(holder, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    // Four text lines plus a 12 DIP margin: with a 16 pixel character height that is 64 pixels
    // plus the scaled margin.
    detail_->SetMinSize(wxSize(-1, detail_->GetCharHeight() * 4 + FromDIP(12)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND);
    sizer->Add(detail_, 0, wxEXPAND | wxTOP, FromDIP(4));
    holder->SetSizer(sizer);
    holder->SetMinSize(FromDIP(wxSize(560, 300)));
    // Skipping lets the grid move its cursor as usual; the detail box then follows the newly
    // selected row.
    grid_->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& event) {
        event.Skip();
        ShowDetail(event.GetRow());
    });

    list_ = static_cast<wxListCtrl*>(FormView().Window(kTaskLogsRunList));
    list_->SetWindowStyleFlag(wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_THEME);
    list_->SetImageList(&images_, wxIMAGE_LIST_SMALL);
    list_->SetMinSize(FromDIP(wxSize(200, 300)));
    list_->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, FromDIP(180));
    // The single column fills the client width minus the vertical scroll bar, never below 20
    // pixels, so the list needs no horizontal scrolling.
    list_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list_);
        list_->SetColumnWidth(0, std::max(list_->GetClientSize().x - scrollBar, 20));
    });
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) { OnRunSelected(event.GetIndex()); });
    // Deferred, so the list finishes its own handling of the click, which may leave no item
    // selected, before OnListClick checks the selection.
    list_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        event.Skip();
        CallAfter([this] { OnListClick(); });
    });
    list_->Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& event) {
        event.Skip();
        CallAfter([this] { OnListClick(); });
    });

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnExport(); }, kTaskLogsExport);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); }, kTaskLogsDelete);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteAll(); }, kTaskLogsDeleteAll);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRefresh(); }, kTaskLogsRefresh);

    // Without a task the dialog stays as the template built it: no title, no runs, no size hints.
    if (runs_.TaskId() < 0) return;
    SetTitle(wxString(L"Task Logs - " + runs_.TaskName()));
    FillList();
    // Size hints are set after the list is filled, so the dialog's minimum size takes in the
    // filled controls.
    GetSizer()->SetSizeHints(this);
    Layout();
}

void CTaskLogsDlg::FillList() {
    list_->Freeze();
    list_->DeleteAllItems();
    // Items are inserted in run order, so a list position is the same index that runs_ uses.
    for (int i = 0; i < runs_.Count(); ++i) list_->InsertItem(i, wxString(runs_.ItemText(i)), RunImage(i));
    list_->Thaw();
    // If selecting the item raises wxEVT_LIST_ITEM_SELECTED, OnRunSelected ignores it because it
    // equals Shown(); ShowEntries alone fills the grid.
    SelectShown();
    ShowEntries();
}

void CTaskLogsDlg::SelectShown() {
    const int shown = runs_.Shown();
    // Shown() is -1 when there are no runs, and then nothing is selected.
    if (shown < 0 || shown >= list_->GetItemCount()) return;
    list_->SetItemState(shown, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list_->EnsureVisible(shown);
}

void CTaskLogsDlg::ShowEntries() {
    grid_->BeginBatch();
    grid_->DeleteAllRows();
    int number = 0;
    for (const TLogEntry& entry : runs_.Entries()) {
        // Each row's data is the entry's position, and its first column is the 1-based number: the
        // third entry gets data 2 and text "3".
        tw::ui::AddEntryRow(*grid_, static_cast<wxUIntPtr>(number), wxString::Format("%d", number + 1), entry);
        ++number;
    }
    tw::ui::KeepUserSort(*grid_);
    grid_->EndBatch();
    grid_->ForceRefresh();
    // A failed run opens on its first error, the cause the user looks for; another on its last
    // entry.
    int current = -1;
    // Scans in the grid's current order. Error images at rows 4 and 9 pick row 4; no error in 12
    // rows picks row 11; an empty grid leaves -1, which clears the detail box.
    for (int row = 0; row < grid_->GetNumberRows() && current < 0; ++row) {
        const TVexaGridCell* cell = grid_->Cell(row, 0);
        if (cell != nullptr && cell->Image == tw::ui::kErrorImage) current = row;
    }
    if (current < 0) current = grid_->GetNumberRows() - 1;
    if (current >= 0) {
        grid_->SetCurrentRow(current);
        grid_->MakeCellVisible(current, 0);
    }
    ShowDetail(current);
}

void CTaskLogsDlg::ShowDetail(int row) {
    if (row < 0 || row >= grid_->GetNumberRows()) {
        detail_->Clear();
        return;
    }
    // ChangeValue sets the text without raising a text-changed event. The box joins the cells of
    // columns 1 and 2 with two spaces.
    detail_->ChangeValue(grid_->GetCellValue(row, 1) + "  " + grid_->GetCellValue(row, 2));
}

int CTaskLogsDlg::RunImage(int run) const {
    // Open and Finished runs both fall through to the plain run-log image.
    switch (runs_.Outcome(run)) {
        case TRunOutcome::Failed:
            return tw::ui::kErrorImage;
        case TRunOutcome::Stopped:
            return tw::ui::kStoppedImage;
        case TRunOutcome::Open:
        case TRunOutcome::Finished:
            break;
    }
    return tw::ui::kRunLogImage;
}

void CTaskLogsDlg::OnRunSelected(long item) {
    // Ignores -1 and a re-selection of the run already shown, so its entries are not loaded again.
    if (item < 0 || item == runs_.Shown()) return;
    const wxBusyCursor busy;
    if (runs_.Show(static_cast<int>(item))) ShowEntries();
}

void CTaskLogsDlg::OnListClick() {
    if (list_->GetSelectedItemCount() == 0) SelectShown();
}

void CTaskLogsDlg::OnExport() {
    if (runs_.Shown() < 0) return;
    // With no chooser set the path stays empty and nothing is exported.
    wxString path = chooser_ ? chooser_(wxString(runs_.DefaultExportName())) : wxString();
    if (path.empty()) return;
    // The check ignores case: "Run.TXT" is kept as it is, and "run" becomes "run.txt".
    if (!path.Lower().EndsWith(".txt")) path += ".txt";
    const wxBusyCursor busy;
    runs_.ExportShown(path.ToStdWstring());
}

void CTaskLogsDlg::OnDelete() {
    if (runs_.Shown() < 0) return;
    const wxString question =
        wxString::FromUTF8("Do you want to delete the selected task log?\n\nThe deleted task log can not be restored.");
    if (tw::ui::ShowMessage(question, wxYES_NO | wxICON_QUESTION, this) != wxYES) return;
    const wxBusyCursor busy;
    // The index is taken before DeleteShown moves Shown() to a neighbour, so the matching list
    // item can be removed. Deleting the last of 5 runs (index 4) then shows index 3; deleting
    // index 1 shows the run that was at index 2.
    const int removed = runs_.Shown();
    // On failure the list and the grid keep showing the run.
    if (!runs_.DeleteShown()) return;
    list_->DeleteItem(removed);
    SelectShown();
    ShowEntries();
}

void CTaskLogsDlg::OnDeleteAll() {
    const wxString question =
        wxString::FromUTF8("Do you want to delete all the task logs?\n\nThe deleted task logs can not be restored.");
    if (tw::ui::ShowMessage(question, wxYES_NO | wxICON_QUESTION, this) != wxYES) return;
    const wxBusyCursor busy;
    // After a successful delete, FillList empties the list, the grid and the detail box.
    if (!runs_.DeleteAll()) return;
    FillList();
}

void CTaskLogsDlg::OnRefresh() {
    const wxBusyCursor busy;
    // Reload shows the newest run again, whatever run the user had selected.
    runs_.Reload();
    FillList();
}

namespace tw::ui {

int RunTaskLogsDialog(int taskId, wxWindow* parent) {
    CTaskLogsDlg dialog(taskId, parent);
    // The count covers only the modal loop; the constructor has already read the run logs before
    // it is raised.
    ++g_OpenTaskLogsDialogs;
    const int result = dialog.ShowModal();
    --g_OpenTaskLogsDialogs;
    return result;
}

bool TaskLogsDialogOpen() { return g_OpenTaskLogsDialogs > 0; }

}  // namespace tw::ui
