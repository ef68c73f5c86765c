// The "Task Logs" bar: the current run log of the task selected in the task list, live, errors
// in red, the newest at the bottom and followed while the last row is current.
#pragma once

#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>

#include "ui/main/logs/TaskLogsFollow.h"

class CVexaGridCtrl;

class CTaskLogsBarDlg : public wxPanel {
public:
    static constexpr int kUpdateTimerId = 71;
    static constexpr int kUpdateMilliseconds = 500;
    // Runs the task logs dialog for the task (the frame marks it open meanwhile).
    using TOpenLogs = std::function<void(int taskId)>;

    explicit CTaskLogsBarDlg(wxWindow* parent);
    ~CTaskLogsBarDlg() override;

    // The task list's current row changed: its task id, -1 when it has none.
    void OnSelectionChanged(int taskId);
    // Rows from the current task's log set, and the timer (re)started when it has one.
    void ShowTaskLogs();
    // One tick of the update timer.
    void OnUpdateTimer();

    void SetOpenLogs(TOpenLogs open) { openLogs_ = std::move(open); }
    void OnOpenLogs();
    void OnRefresh();

    CVexaGridCtrl* Grid() const { return grid_; }
    const CTaskLogsFollow& Follow() const { return follow_; }
    bool TimerRunning() const { return timer_.IsRunning(); }

private:
    void AddRows(const std::vector<TLogEntry>& entries, int firstNumber);
    void SyncTimer();
    void MakeNewestCurrent();

    wxImageList images_;
    CVexaGridCtrl* grid_ = nullptr;
    wxTimer timer_;
    CTaskLogsFollow follow_;
    TOpenLogs openLogs_;
};
