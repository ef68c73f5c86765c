/*
 * Shows the run log entries of the selected task in a grid and keeps them current with a timer
 * while follow_ says it should run. Selecting a task rebuilds the grid through ShowTaskLogs. Each
 * tick asks follow_ for changes and either appends rows or rebuilds the whole grid. SyncTimer then
 * matches the timer to follow_.
 */
#include "ui/main/TaskLogsBarDlg.h"

#include <wx/utils.h>

#include "res/templates/LogsTemplates.h"
#include "stores/RunLogs.h"
#include "ui/controls/ImageResources.h"
#include "ui/controls/VexaGridCtrl.h"
#include "ui/controls/VexaPngButton.h"
#include "ui/main/LogsGrid.h"
#include "ui/main/TaskLogsDlg.h"

CTaskLogsBarDlg::CTaskLogsBarDlg(wxWindow* parent) : wxPanel(parent, kTaskLogsBarDialog), timer_(this, kUpdateTimerId) {
    tw::ui::LoadSmallImages(images_);
    // The images are loaded first, because the grid is handed the address of images_.
    grid_ = tw::ui::CreateLogsGrid(this, kTaskLogsBarDialog, {60, 200, 600}, &images_);
    tw::ui::LayOutBar(this, TaskLogsBarTemplate(), {kImageTaskLogsButton, kImageRefreshButton}, grid_);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOpenLogs(); }, kTaskLogsOpenButton);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRefresh(); }, kTaskLogsRefreshButton);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnUpdateTimer(); }, kUpdateTimerId);
    // OnOpenLogs calls whatever is stored here, by default the task logs dialog for the task.
    openLogs_ = [this](int taskId) { tw::ui::RunTaskLogsDialog(taskId, this); };
}

CTaskLogsBarDlg::~CTaskLogsBarDlg() { timer_.Stop(); }

void CTaskLogsBarDlg::AddRows(const std::vector<TLogEntry>& entries, int firstNumber) {
    grid_->BeginBatch();
    int number = firstNumber;
    // The pre-increment numbers rows from firstNumber + 1: three entries after 5 rows get 6, 7 and
    // 8.
    for (const TLogEntry& entry : entries) tw::ui::AddEntryRow(*grid_, wxString::Format("%d", ++number), entry);
    grid_->EndBatch();
}

void CTaskLogsBarDlg::SyncTimer() {
    // Starts the timer only if it is not running already, so a running period is not restarted.
    if (follow_.TimerRunning() && !timer_.IsRunning()) timer_.Start(kUpdateMilliseconds);
    if (!follow_.TimerRunning()) timer_.Stop();
}

void CTaskLogsBarDlg::ShowTaskLogs() {
    // Restarted by SyncTimer only if follow_ still runs, so the next tick comes a full period
    // after the rebuild.
    timer_.Stop();
    grid_->DeleteAllRows();
    const std::vector<TLogEntry> entries = follow_.ShowTaskLogs();
    AddRows(entries, 0);
    // Landing on the last row makes later ticks follow new entries.
    if (grid_->GetNumberRows() > 0) grid_->SetCurrentRow(grid_->GetNumberRows() - 1);
    grid_->ForceRefresh();
    SyncTimer();
}

void CTaskLogsBarDlg::OnUpdateTimer() {
    const int rows = grid_->GetNumberRows();
    // Read before the rows change: with 10 rows and row 9 current the view follows new rows, while
    // with row 4 current it keeps its place.
    const bool follow = rows == 0 || grid_->GetCurrentRow() == rows - 1;
    std::vector<TLogEntry> added;
    switch (follow_.Tick(added)) {
        // Returns before SyncTimer, leaving the timer stopped.
        case CTaskLogsFollow::TTick::Stopped: timer_.Stop(); return;
        case CTaskLogsFollow::TTick::Waiting: return;
        case CTaskLogsFollow::TTick::Rebuilt:
            grid_->DeleteAllRows();
            AddRows(added, 0);
            if (grid_->GetNumberRows() > 0) grid_->SetCurrentRow(grid_->GetNumberRows() - 1);
            break;
        case CTaskLogsFollow::TTick::Appended:
            // Appended rows carry on the numbering after the existing rows.
            AddRows(added, rows);
            if (follow) grid_->SetCurrentRow(grid_->GetNumberRows() - 1);
            break;
    }
    grid_->ForceRefresh();
    SyncTimer();
}

void CTaskLogsBarDlg::OnSelectionChanged(int taskId) {
    // A negative id clears the task; the grid is then emptied without reading logs.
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
    // Does nothing without a current task or without an opener.
    if (taskId < 0 || !openLogs_) return;
    openLogs_(taskId);
    // The dialog may have deleted the run logs the rows show.
    ReloadTaskLogEntries(taskId);
    ShowTaskLogs();
}

void CTaskLogsBarDlg::OnRefresh() {
    if (follow_.CurrentTask() < 0) {
        // With no task, both follow_ and the timer are stopped instead of reloading.
        follow_.StopTimer();
        timer_.Stop();
        return;
    }
    const wxBusyCursor busy;
    ShowTaskLogs();
    grid_->SetFocus();
}
