// The backup history dialog: the chains of one task, newest last; their files shown in the
// file manager, or turned into a restore task.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/records/TaskRecord.h"
#include "ui/controls/forms/VexaCustomDialog.h"
#include "ui/main/history/BackupHistoryList.h"

class CVexaGridCtrl;

class CBackupHistoryDlg : public CVexaCustomDialog {
public:
    // What the dialog hands on: a file or folder to the file manager (true when shown), the
    // prepared task to the task creation.
    struct TActions {
        std::function<bool(const std::wstring& file)> ShowFile;
        std::function<bool(const std::wstring& folder)> ShowFolder;
        std::function<void(wxWindow* parent, const TTask& prepared)> CreateTask;
    };

    CBackupHistoryDlg(int taskId, wxWindow* parent);

    void SetActions(TActions actions) { actions_ = std::move(actions); }
    CBackupHistoryList& History() { return history_; }
    CVexaGridCtrl* Grid() const { return grid_; }

    void OnShowFiles();
    void OnCreateRecoveryTask();
    void OnRefresh();

protected:
    void OnInitDialog() override;

private:
    void FillGrid();
    // The entries of the selected rows, in row order.
    std::vector<int> SelectedEntries() const;

    CBackupHistoryList history_;
    CVexaGridCtrl* grid_ = nullptr;
    TActions actions_;
};

namespace tw::ui {

// Runs the dialog for the task. While it is open BackupHistoryDialogOpen() holds, and the
// daily purge leaves backup files and histories alone.
int RunBackupHistoryDialog(int taskId, wxWindow* parent);
bool BackupHistoryDialogOpen();

}  // namespace tw::ui
