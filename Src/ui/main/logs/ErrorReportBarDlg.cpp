/*
 * A panel that lists every error report in a grid and lets the user export, delete or jump from
 * one. Each row's data is the report's position counted from the oldest, which stays the report's
 * own while newer reports are added and whatever order a sort shows. RefreshList rebuilds all rows
 * from a copy of the list, and AddEntry puts a single new row on top. Delete and double click read
 * those positions back from the selected or clicked rows and hand them to the list's functions.
 * The export chooser asks with a save dialog unless SetExportChooser replaces it.
 */
#include "ui/main/logs/ErrorReportBarDlg.h"

#include <wx/filedlg.h>
#include <wx/utils.h>

#include "res/templates/LogsTemplates.h"
#include "stores/ErrorReports.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/controls/widgets/VexaPngButton.h"
#include "ui/main/logs/ErrorReportList.h"
#include "ui/main/logs/LogsGrid.h"

namespace {

// Empty when the user cancels; an existing file is replaced only after the dialog asks.
wxString AskExportPath(wxWindow* parent, const wxString& defaultName) {
    wxFileDialog dialog(parent, wxEmptyString, wxEmptyString, defaultName, "Text Files (*.txt)|*.txt",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

// Case-insensitive: "errors" becomes "errors.txt", "LOG.TXT" stays as it is. An empty path stays
// empty, so a cancelled dialog exports nothing.
wxString WithTextExtension(wxString path) {
    if (!path.empty() && !path.Lower().EndsWith(".txt")) path += ".txt";
    return path;
}

}  // namespace

CErrorReportBarDlg::CErrorReportBarDlg(wxWindow* parent) : wxPanel(parent, kErrorReportBarDialog) {
    tw::ui::LoadSmallImages(images_);
    grid_ = tw::ui::CreateLogsGrid(this, kErrorReportBarDialog, {160, 200, 600}, &images_);
    tw::ui::LayOutBar(this, ErrorReportBarTemplate(), {kImageErrorReportsButton, kImageDeleteButton}, grid_);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnExport(); }, kErrorExportButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); }, kErrorDeleteButton);
    grid_->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent& event) { OnRowActivated(event.GetRow()); });
    chooser_ = [this](const wxString& name) { return AskExportPath(this, name); };
    RefreshList();
}

// Each row keeps its report's position from the oldest, which newer reports do not change.
void CErrorReportBarDlg::RefreshList() {
    const wxBusyCursor busy;
    grid_->BeginBatch();
    grid_->DeleteAllRows();
    const std::vector<TLogEntry> reports = tw::CopyErrorReports();
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const TLogEntry& entry = reports[i];
        // The copy's front is the newest, so keys run backwards. With 3 reports, the newest gets 2
        // and the oldest 0.
        tw::ui::AddEntryRow(*grid_, reports.size() - 1 - i, wxString(tw::TaskNameOf(entry.CurrentTaskID)), entry);
    }
    tw::ui::KeepUserSort(*grid_);
    grid_->EndBatch();
    grid_->ForceRefresh();
}

void CErrorReportBarDlg::AddEntry() {
    const std::vector<TLogEntry> reports = tw::CopyErrorReports();
    if (reports.empty()) return;
    const TLogEntry& newest = reports.front();
    // The newest report's position from the oldest is the list's last, size - 1.
    tw::ui::AddEntryRow(*grid_, reports.size() - 1, wxString(tw::TaskNameOf(newest.CurrentTaskID)), newest, true);
    tw::ui::KeepUserSort(*grid_);
    grid_->ForceRefresh();
}

void CErrorReportBarDlg::OnExport() {
    const wxString path = WithTextExtension(chooser_ ? chooser_("Errors") : wxString());
    if (!path.empty()) ExportErrorReportsToText(path.ToStdWstring());
}

void CErrorReportBarDlg::OnDelete() {
    std::vector<int> positions;
    // Each row's data is a position, not a row index, so rows that the user has sorted still name
    // their reports.
    for (const int row : grid_->GetSelectedRowList()) positions.push_back(static_cast<int>(grid_->GetRowData(row)));
    if (tw::CopyErrorReports().empty() || positions.empty()) return;
    const wxString question = wxString::FromUTF8(
        "Do you want to delete the selected error report(s)?\n\nThe deleted error report(s) can not be restored.");
    if (tw::ui::ShowMessage(question, wxYES_NO | wxICON_QUESTION, this) != wxYES) return;
    // The remaining reports' positions shift down past each deleted one, so every row's key is
    // rebuilt.
    tw::DeleteErrorReportsAt(positions);
    RefreshList();
}

void CErrorReportBarDlg::OnRowActivated(int row) {
    if (row < 0 || row >= grid_->GetNumberRows()) return;
    // Category is -1 when the report has gone meanwhile, and then nothing happens.
    const tw::TErrorReportJump jump = tw::ErrorReportJumpAt(static_cast<int>(grid_->GetRowData(row)));
    if (jump.Category >= 0 && jump_) jump_(jump.Category, jump.TaskId);
}
