// The main window's commands 40100-40199 that are not the task list's: new tasks, the option
// dialogs with what follows each, the connection manager, web pages, About, the two bottom
// bars and the tray's "show". The task commands (edit, remove, copy, history, logs, start,
// stop, ...) are carried out by the task list.
#pragma once

#include <functional>
#include <string>

class wxWindow;
struct TOptions;

// What the commands act on. The main window implements it; the defaults reach the program's
// own services.
class IMainFrameCommandHost {
public:
    virtual ~IMainFrameCommandHost() = default;

    // The parent of the dialogs and message boxes.
    virtual wxWindow* FrameWindow() = 0;
    // The task list refills its grid for the current category; the error-report bar its list.
    virtual void RefillTaskList() = 0;
    virtual void RefreshErrorList() = 0;
    // The show-window hot key grabbed again: the hot-key control's modifier bits and key code.
    virtual void RegisterShowHotKey(int bits, int key) = 0;
    // Shows the bar when hidden, hides it when shown.
    virtual void ToggleErrorReportBar() = 0;
    virtual void ToggleTaskLogsBar() = 0;
    // Back from the notification area, through the login check.
    virtual void RestoreFromTray() = 0;
    virtual void ShowAboutBox() = 0;

    // 1 written or removed, 0 failed.
    virtual int SetRunAtLogon(int on);
    // 0 while the service program owns the tasks.
    virtual int RunsTasksLocally();
    virtual void SendOptionsChanged(int workForUser);
    // The data copied into the other root, WorkFor.dat written and the data folder switched to
    // it; the new data folder, or an empty text when a step failed (nothing then changed).
    virtual std::wstring MoveDataFolder(int workForUser);
    virtual void OpenWebPage(const std::wstring& address);
};

class CMainFrameCommands {
public:
    explicit CMainFrameCommands(IMainFrameCommandHost& host) : host_(host) {}

    // Carries the command out; false for an id that has no action here (nothing happened).
    bool Execute(int id);

private:
    void GeneralOptions();
    void DataFolderOption();
    void TaskLogOptions();
    void WorkForOption();
    void MailOptions();
    void FtpOptions();
    // Saves the options; with `tellService`, in client mode the service rereads them.
    void SaveOptionsAfterChange(bool tellService);
    // Applies `change` to the program's options, then saves them as above.
    void ChangeOptions(const std::function<void(TOptions&)>& change, bool tellService = true);

    IMainFrameCommandHost& host_;
};
