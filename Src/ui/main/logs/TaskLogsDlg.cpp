#include "ui/main/logs/TaskLogsDlg.h"

#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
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
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND);
    holder->SetSizer(sizer);
    holder->SetMinSize(FromDIP(wxSize(560, 300)));

    list_ = static_cast<wxListCtrl*>(FormView().Window(kTaskLogsRunList));
    list_->SetWindowStyleFlag(wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_THEME);
    list_->SetImageList(&images_, wxIMAGE_LIST_SMALL);
    list_->SetMinSize(FromDIP(wxSize(200, 300)));
    list_->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, FromDIP(180));
    list_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list_);
        list_->SetColumnWidth(0, std::max(list_->GetClientSize().x - scrollBar, 20));
    });
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) { OnRunSelected(event.GetIndex()); });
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

    if (runs_.TaskId() < 0) return;
    SetTitle(wxString(L"Task Logs - " + runs_.TaskName()));
    FillList();
    GetSizer()->SetSizeHints(this);
    Layout();
}

void CTaskLogsDlg::FillList() {
    list_->Freeze();
    list_->DeleteAllItems();
    for (int i = 0; i < runs_.Count(); ++i)
        list_->InsertItem(i, wxString(runs_.RunText(i)),
                          runs_.StoppedRun(i) ? tw::ui::kStoppedImage : tw::ui::kRunLogImage);
    list_->Thaw();
    SelectShown();
    ShowEntries();
}

void CTaskLogsDlg::SelectShown() {
    const int shown = runs_.Shown();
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
        tw::ui::AddEntryRow(*grid_, static_cast<wxUIntPtr>(number), wxString::Format("%d", number + 1), entry);
        ++number;
    }
    tw::ui::KeepUserSort(*grid_);
    grid_->EndBatch();
    grid_->ForceRefresh();
}

void CTaskLogsDlg::OnRunSelected(long item) {
    if (item < 0 || item == runs_.Shown()) return;
    const wxBusyCursor busy;
    if (runs_.Show(static_cast<int>(item))) ShowEntries();
}

void CTaskLogsDlg::OnListClick() {
    if (list_->GetSelectedItemCount() == 0) SelectShown();
}

void CTaskLogsDlg::OnExport() {
    if (runs_.Shown() < 0) return;
    wxString path = chooser_ ? chooser_(wxString(runs_.DefaultExportName())) : wxString();
    if (path.empty()) return;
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
    const int removed = runs_.Shown();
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
    if (!runs_.DeleteAll()) return;
    FillList();
}

void CTaskLogsDlg::OnRefresh() {
    const wxBusyCursor busy;
    runs_.Reload();
    FillList();
}

namespace tw::ui {

int RunTaskLogsDialog(int taskId, wxWindow* parent) {
    CTaskLogsDlg dialog(taskId, parent);
    ++g_OpenTaskLogsDialogs;
    const int result = dialog.ShowModal();
    --g_OpenTaskLogsDialogs;
    return result;
}

bool TaskLogsDialogOpen() { return g_OpenTaskLogsDialogs > 0; }

}  // namespace tw::ui
