// The "Error Reports" bar: every error report of every task, newest on top, with export and
// delete, and a double click that leads to the report's task.
#pragma once

#include <wx/imaglist.h>
#include <wx/panel.h>

#include <functional>

class CVexaGridCtrl;

class CErrorReportBarDlg : public wxPanel {
public:
    // Where a double click leads: the category to show (7 deleted, 0 active) and the task.
    using TJump = std::function<void(int category, int taskId)>;
    // The path to export to, empty when the user gave none.
    using TChooser = std::function<wxString(const wxString& defaultName)>;

    explicit CErrorReportBarDlg(wxWindow* parent);

    // Builds every row again from g_ErrorReports.
    void RefreshList();
    // One row on top for g_ErrorReports[0], which the caller has just put there.
    void AddEntry();

    void SetJump(TJump jump) { jump_ = std::move(jump); }
    void SetExportChooser(TChooser chooser) { chooser_ = std::move(chooser); }
    CVexaGridCtrl* Grid() const { return grid_; }

    void OnExport();
    void OnDelete();
    void OnRowActivated(int row);

private:
    wxImageList images_;
    CVexaGridCtrl* grid_ = nullptr;
    TJump jump_;
    TChooser chooser_;
};
