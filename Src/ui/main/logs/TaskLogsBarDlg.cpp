/*
 * Shows the run log entries of the task selected in the main list and keeps them current. The
 * follow object decides which task is shown, returns its entries, and on each timer tick reports
 * whether entries were appended, rebuilt, or nothing changed. Each row's data is the entry's
 * number from 0, so the newest entry's key is always the row count minus one. Selecting a task
 * rebuilds the rows, and SyncTimer then starts or stops the panel's timer to match the follow
 * object.
 */
#include "ui/main/logs/TaskLogsBarDlg.h"

#include <wx/utils.h>

#include "res/templates/LogsTemplates.h"
#include "stores/RunLogs.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/controls/widgets/VexaPngButton.h"
#include "ui/main/logs/LogsGrid.h"
#include "ui/main/logs/TaskLogsDlg.h"

CTaskLogsBarDlg::CTaskLogsBarDlg(wxWindow* parent) : wxPanel(parent, kTaskLogsBarDialog), timer_(this, kUpdateTimerId) {
    tw::ui::LoadSmallImages(images_);
    grid_ = tw::ui::CreateLogsGrid(this, kTaskLogsBarDialog, {60, 200, 600}, &images_);
    tw::ui::LayOutBar(this, TaskLogsBarTemplate(), {kImageTaskLogsButton, kImageRefreshButton}, grid_);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOpenLogs(); }, kTaskLogsOpenButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRefresh(); }, kTaskLogsRefreshButton);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnUpdateTimer(); }, kUpdateTimerId);
    openLogs_ = [this](int taskId) { tw::ui::RunTaskLogsDialog(taskId, this); };
}

// Stopped so that no tick arrives while the panel is being destroyed.
CTaskLogsBarDlg::~CTaskLogsBarDlg() { timer_.Stop(); }

// Each row keeps its entry's number from 0, the key that follows it through a sort.
void CTaskLogsBarDlg::AddRows(const std::vector<TLogEntry>& entries, int firstNumber) {
    grid_->BeginBatch();
    int number = firstNumber;
    for (const TLogEntry& entry : entries) {
        // The first column shows the number plus one. With firstNumber 5, two entries get keys 5
        // and 6 and show "6" and "7".
        tw::ui::AddEntryRow(*grid_, static_cast<wxUIntPtr>(number), wxString::Format("%d", number + 1), entry);
        ++number;
    }
    tw::ui::KeepUserSort(*grid_);
    grid_->EndBatch();
}

void CTaskLogsBarDlg::MakeNewestCurrent() {
    const int rows = grid_->GetNumberRows();
    if (rows == 0) return;
    // Keys run from 0 to rows - 1, because rows are only rebuilt from 0 or appended after the last
    // key.
    const int row = tw::ui::RowOfKey(*grid_, static_cast<wxUIntPtr>(rows - 1));
    if (row < 0) return;
    grid_->SetCurrentRow(row);
    grid_->MakeCellVisible(row, 0);
}

void CTaskLogsBarDlg::SyncTimer() {
    // Started only when it is not already running, so a running interval is not restarted.
    if (follow_.TimerRunning() && !timer_.IsRunning()) timer_.Start(kUpdateMilliseconds);
    if (!follow_.TimerRunning()) timer_.Stop();
}

void CTaskLogsBarDlg::ShowTaskLogs() {
    // Stopped while the rows are rebuilt; SyncTimer starts it again only if the follow object
    // still wants it.
    timer_.Stop();
    grid_->DeleteAllRows();
    const std::vector<TLogEntry> entries = follow_.ShowTaskLogs();
    AddRows(entries, 0);
    MakeNewestCurrent();
    grid_->ForceRefresh();
    SyncTimer();
}

void CTaskLogsBarDlg::OnUpdateTimer() {
    const int rows = grid_->GetNumberRows();
    // Followed while the user stays on the newest entry, wherever a sort shows it.
    const int current = grid_->GetCurrentRow();
    // Decided before the tick adds rows. With 10 rows, following holds only while the current
    // row's key is 9.
    const bool follow = rows == 0 || (current >= 0 && grid_->GetRowData(current) == static_cast<wxUIntPtr>(rows - 1));
    std::vector<TLogEntry> added;
    switch (follow_.Tick(added)) {
        case CTaskLogsFollow::TTick::Stopped:
            timer_.Stop();
            return;
        case CTaskLogsFollow::TTick::Waiting:
            return;
        case CTaskLogsFollow::TTick::Rebuilt:
            grid_->DeleteAllRows();
            // A rebuild restarts the keys at 0 and always moves to the newest entry.
            AddRows(added, 0);
            MakeNewestCurrent();
            break;
        case CTaskLogsFollow::TTick::Appended:
            // Appended entries continue the keys from the old row count.
            AddRows(added, rows);
            if (follow) MakeNewestCurrent();
            break;
    }
    grid_->ForceRefresh();
    SyncTimer();
}

void CTaskLogsBarDlg::OnSelectionChanged(int taskId) {
    follow_.Select(taskId);
    if (taskId >= 0) {
        ShowTaskLogs();
        return;
    }
    // The timer stops at its next tick.
    grid_->DeleteAllRows();
    grid_->ForceRefresh();
}

void CTaskLogsBarDlg::OnOpenLogs() {
    const int taskId = follow_.CurrentTask();
    if (taskId < 0 || !openLogs_) return;
    openLogs_(taskId);
    // The dialog may have deleted the run logs the rows show.
    ReloadTaskLogEntries(taskId);
    ShowTaskLogs();
}

void CTaskLogsBarDlg::OnRefresh() {
    // With no task selected, both the follow object's timer state and the panel's timer stop.
    if (follow_.CurrentTask() < 0) {
        follow_.StopTimer();
        timer_.Stop();
        return;
    }
    const wxBusyCursor busy;
    ShowTaskLogs();
    grid_->SetFocus();
}
