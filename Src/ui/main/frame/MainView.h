// The meeting point of the main window and the view that fills its client area (the task
// list). The window owns the ribbon, menus, tray, panes and bars; the view owns the tasks.
#pragma once

class wxWindow;

// What a command looks like on the ribbon, in menus and in the tray.
struct TCommandUiState {
    bool Enabled = true;
    bool Checked = false;
};

// What the main window asks of its view.
class IMainView {
public:
    virtual ~IMainView() = default;
    // The window that fills the client area.
    virtual wxWindow* ViewWindow() = 0;
    // A command of 40100-40199 from the ribbon, a menu or the tray; true when the view carried
    // it out (the window then does nothing more with it).
    virtual bool OnViewCommand(int id) = 0;
    // The view's rule for a command's state; false when it has none for that id (the window's
    // own rule then applies).
    virtual bool UpdateViewCommand(int id, TCommandUiState& state) = 0;
    // The categories pane chose a category (0 all active tasks ... 7 deleted tasks).
    virtual void ShowCategory(int category) = 0;
    // Selects the task's row alone and brings it into view (the error-report bar's jump).
    virtual void SelectTask(int /*taskId*/) {}
    // The clock saw the day change: the once-a-day purge.
    virtual void OnDailyPurge() = 0;
};

// What the view asks of the main window.
class IMainFrameHost {
public:
    virtual ~IMainFrameHost() = default;
    // The parent of the view's dialogs and message boxes.
    virtual wxWindow* FrameWindow() = 0;
    // The selected task changed (-1: none or several); the task-logs bar follows it.
    virtual void SelectedTaskChanged(int taskId) = 0;
    // A report was put at the front of the error reports; the error-report bar shows it.
    virtual void ErrorReportAdded() = 0;
    // The error reports were removed or replaced (a task deleted for good, a task list
    // loaded); the error-report bar builds its rows again.
    virtual void ErrorReportsChanged() {}
    // The category the categories pane shows as current, and a change of it made by the view
    // (the error-report bar's jump to a task).
    virtual int CurrentCategory() const = 0;
    virtual void SelectCategory(int category) = 0;
};
