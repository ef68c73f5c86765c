// The task logs dialog: the runs of one task by start time on the left, the entries of the
// selected run on the right; export, delete one or all, refresh.
#pragma once

#include <wx/imaglist.h>

#include <functional>

#include "ui/controls/forms/VexaCustomDialog.h"
#include "ui/main/logs/TaskRunLogList.h"

class CVexaGridCtrl;
class wxListCtrl;
class wxTextCtrl;

class CTaskLogsDlg : public CVexaCustomDialog {
public:
    // The path to export to, empty when the user gave none.
    using TChooser = std::function<wxString(const wxString& defaultName)>;

    CTaskLogsDlg(int taskId, wxWindow* parent);

    void SetExportChooser(TChooser chooser) { chooser_ = std::move(chooser); }
    CTaskRunLogList& Runs() { return runs_; }
    wxListCtrl* RunList() const { return list_; }
    CVexaGridCtrl* Grid() const { return grid_; }
    // The current entry's time and whole message.
    wxTextCtrl* Detail() const { return detail_; }

    void OnExport();
    void OnDelete();
    void OnDeleteAll();
    void OnRefresh();
    // The list reported an item selected.
    void OnRunSelected(long item);
    // A click of any kind on the list: with no item under it, the shown one is selected again.
    void OnListClick();

protected:
    void OnInitDialog() override;

private:
    void FillList();
    void ShowEntries();
    void SelectShown();
    void ShowDetail(int row);
    // The list's image of the run: its outcome.
    int RunImage(int run) const;

    CTaskRunLogList runs_;
    wxImageList images_;
    wxListCtrl* list_ = nullptr;
    CVexaGridCtrl* grid_ = nullptr;
    wxTextCtrl* detail_ = nullptr;
    TChooser chooser_;
};

namespace tw::ui {

// Runs the dialog for the task. While it is open TaskLogsDialogOpen() holds, and the daily
// purge leaves the run logs alone.
int RunTaskLogsDialog(int taskId, wxWindow* parent);
bool TaskLogsDialogOpen();

}  // namespace tw::ui
