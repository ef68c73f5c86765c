// The program's main window: the ribbon, the status bar with its link and clock, the task
// categories pane on the left and the error-report and task-logs bars tabbed at the bottom.
// Its client area holds the view (the task list). It hides in the notification area instead
// of minimising and comes back only through the login check; it carries out the close and the
// session end.
#pragma once

#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/main/frame/FrameClock.h"
#include "ui/main/frame/FrameRules.h"
#include "ui/main/frame/MainView.h"
#include "ui/main/frame/ServiceControl.h"
#include "ui/main/notices/NoticeFetcher.h"
#include "ui/main/tray/FrameTray.h"
#include "ui/main/tray/TrayLoginGate.h"

class wxAuiNotebook;
class wxAuiToolBar;
class wxComboBox;
class wxGenericHyperlinkCtrl;
class wxMenu;
class wxPanel;
class wxRibbonBar;
class wxRibbonButtonBar;
class wxStaticText;
class wxStatusBar;
class wxTextCtrl;
class CApplicationLook;
class CErrorReportBarDlg;
class CMainFrameCommands;
class CModalDialogs;
class IMainFrameCommandHost;
class CSessionManagerClient;
class CTaskCategoriesDlg;
class CTaskLogsBarDlg;

// Ids of the docking bars, their UI texts in group "ControlBar".
inline constexpr int kCategoriesBar = 40200;
inline constexpr int kErrorReportsBar = 40201;
inline constexpr int kTaskLogsBar = 40202;

class CMainFrame : public wxFrame, public IMainFrameHost {
public:
    CMainFrame();
    ~CMainFrame() override;

    // The client area that the view fills.
    wxPanel* GetClientPanel() const { return client_; }
    // The view's window is a child of the client panel; it fills it from here on.
    void SetView(IMainView* view);
    IMainView* View() const { return view_; }

    // --- IMainFrameHost ---
    wxWindow* FrameWindow() override { return this; }
    void SelectedTaskChanged(int taskId) override;
    void ErrorReportAdded() override;
    void ErrorReportsChanged() override;
    int CurrentCategory() const override;
    void SelectCategory(int category) override;

    // --- commands ---
    // Any command of the window: ribbon and menus (40100-40199), looks, exit, the status link.
    void RunCommand(int id);
    // The ribbon's commands: the view's first, then the window's command table; an id neither
    // has an action for does nothing.
    void OnRibbonCommand(int id);
    void OnSkinCommand(int look);
    // Where the look is kept (the application's settings file); without one the window keeps
    // it for itself.
    static void SetLookStore(CApplicationLook* store);
    int CurrentLook() const;
    // The state a command shows: the view's rule first, then the frame's.
    TCommandUiState CommandState(int id) const;
    // Brings every ribbon, tool-bar and menu element to its command's state.
    void RefreshCommandStates();
    // The state last given to the element of a command.
    TCommandUiState AppliedState(int id) const;
    // The caption the window gave an element (its UI text's first field).
    wxString ElementCaption(int id) const;
    // Opens the menu of every ribbon page (kKeyboardMenuAll, F10) or of one page (Alt and the
    // page's letter) and returns once it closed.
    void ShowKeyboardMenu(int id);
    bool KeyboardMenuOpen() const { return keyboardMenuOpen_; }

    // --- bars and panes ---
    bool IsBarShown(int bar) const;
    void ShowBar(int bar, bool show);
    CErrorReportBarDlg* ErrorReportBar() const { return errorBar_; }
    CTaskLogsBarDlg* TaskLogsBar() const { return logsBar_; }
    CTaskCategoriesDlg* Categories() const { return categories_; }
    wxRibbonBar* Ribbon() const { return ribbon_; }
    wxAuiNotebook* BarsNotebook() const { return notebook_; }
    wxTextCtrl* ServiceStateBox() const { return serviceState_; }
    CServiceControl& Service() { return service_; }

    // --- notification area ---
    // Tests put a tray of their own in place before the window is made.
    static void SetTrayFactory(TTrayFactory factory);
    // Hides the window (its bars with it) into the notification area; where there is none,
    // the window stays shown.
    void HideToTray();
    void OnTrayClick(TTrayClick click);
    // The tray's left click, posted: the path of the tray menu, the hot key and a second start.
    void PostRestore();
    bool CheckTrayLogin();
    bool WindowShown() const { return windowShown_; }
    bool TrayIconShown() const;
    // Replaces the login window of the tray (tests).
    void SetTrayLoginAsk(CTrayLoginGate::TAsk ask) { trayAsk_ = std::move(ask); }

    // --- notices ---
    // Starts asking the notice server (nothing is asked without an address in the options); a
    // new notice opens at the next tick of the clock.
    void StartNotices();

    // --- clock ---
    void SetClockSource(CFrameClock::TTimeSource source);
    void OnClockTick();
    wxString ClockText() const;
    wxString StatusLinkTarget() const;

    // --- questions, close and session end ---
    // Runs the action once the window manager has shown and activated the window (or after a
    // short wait where nothing activates it), so a dialog it opens lands above the window and
    // not beneath it. Actions run one after another, each once the one before has returned and
    // every dialog it opened, directly or posted, has closed.
    void AfterShown(std::function<void()> action);
    void AskRunAtLogon();
    // The session manager asks whether the session may end: true to let it.
    bool QueryEndSession();
    // The session ends: tasks stopped, files saved, every open dialog ended and then the window
    // closed; no question.
    void EndSession();

private:
    void BuildStatusBar();
    void BuildRibbon();
    void BuildTopRow();
    void BuildKeyboardAccess();
    void FillPageMenu(wxMenu& menu, std::size_t pageIndex);
    void CreateDockingBars();
    void AddRibbonPage(const struct TRibbonPage& page);
    void ShowTopRowMenu(int toolId);
    void ForgetPointer(wxWindow* bar, bool taken);
    void ShowMenuBelow(wxMenu& menu, int toolId);
    wxMenu* MakeNewTaskMenu();
    void OnClose(wxCloseEvent& event);
    void OnIconize(wxIconizeEvent& event);
    // From the window manager's minimise: the window is minimised already.
    void HideToTray(bool minimisedByUser);
    void RestoreFromTray();
    // The layout of a window brought back, once it is on the screen and not minimised.
    void RelayoutIfBack();
    void StopForExit();
    void SaveFiles(bool boxes);
    void ApplyLookColours(int look);
    void BroadcastLookChanged(wxWindow* window, int look);
    void InstallEndSignals();
    void UninstallEndSignals();
    void OpenStatusLink();

    wxAuiManager aui_;
    wxPanel* client_ = nullptr;
    IMainView* view_ = nullptr;
    wxRibbonBar* ribbon_ = nullptr;
    wxAuiToolBar* topRow_ = nullptr;
    wxTextCtrl* serviceState_ = nullptr;
    wxComboBox* serviceStartType_ = nullptr;
    wxStaticText* serviceLabel_ = nullptr;
    wxGenericHyperlinkCtrl* statusLink_ = nullptr;
    wxAuiNotebook* notebook_ = nullptr;
    CTaskCategoriesDlg* categories_ = nullptr;
    CErrorReportBarDlg* errorBar_ = nullptr;
    CTaskLogsBarDlg* logsBar_ = nullptr;
    std::map<int, wxRibbonButtonBar*> buttonBars_;
    std::map<int, wxString> captions_;
    std::map<int, TCommandUiState> applied_;

    wxTimer clockTimer_;
    wxTimer shownTimer_;
    std::vector<std::function<void()>> afterShown_;
    void RunAfterShown();
    CFrameClock clock_;
    wxString clockText_;
    wxString clockTip_;
    bool purgePosted_ = false;
    int look_ = 32831;
    wxString linkTarget_;

    std::unique_ptr<IFrameTray> tray_;
    CTrayLoginGate trayGate_;
    CTrayLoginGate::TAsk trayAsk_;
    bool windowShown_ = true;
    bool hiddenIconised_ = false;
    bool iconisedSeen_ = false;
    bool relayoutPending_ = false;
    bool built_ = false;
    bool keyboardMenuOpen_ = false;
    bool ending_ = false;
    std::unique_ptr<CModalDialogs> modals_;
    std::unique_ptr<CSessionManagerClient> session_;
    std::unique_ptr<IMainFrameCommandHost> commandHost_;
    std::unique_ptr<CMainFrameCommands> commands_;
    CNoticeFetcher notices_;
    // Set by the notice thread, which may not touch the window; the clock's tick shows it.
    std::atomic<bool> noticeArrived_{false};
    // The service page's state and its start and stop.
    CServiceControl service_;
};
