// The close of the main window, the end of the session (asked by the session manager, or a
// SIGTERM or SIGHUP), and the run-at-logon question.
#include <wx/app.h>
#include <wx/msgdlg.h>

#include <csignal>
#include <cstdio>

#include "core/program/ProgramGlobals.h"
#include "execution/manager/TaskManager.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/main/frame/FrameSaves.h"
#include "ui/main/frame/MainFrame.h"
#include "ui/main/frame/ModalDialogs.h"
#include "ui/main/startup/RunAtLogon.h"
#include "ui/main/startup/RunAtLogonAnswer.h"
#include "ui/main/startup/ShowHotKey.h"
#include "ui/main/startup/StartupPrompt.h"

namespace {

// The frame the end signals reach (there is one main window).
CMainFrame* g_signalFrame = nullptr;

void OnEndSignal(int) {
    if (g_signalFrame) g_signalFrame->EndSession();
}

bool Asked(const wchar_t* question, wxWindow* parent) {
    return tw::ui::ShowMessage(question, wxYES_NO | wxICON_QUESTION, parent) == wxYES;
}

}  // namespace

void CMainFrame::InstallEndSignals() {
    g_signalFrame = this;
    if (!wxTheApp) return;
    // wx runs the handler from its event loop, on this thread, not inside the signal.
    wxTheApp->SetSignalHandler(SIGTERM, OnEndSignal);
    wxTheApp->SetSignalHandler(SIGHUP, OnEndSignal);
}

void CMainFrame::UninstallEndSignals() {
    if (g_signalFrame != this) return;
    g_signalFrame = nullptr;
    if (!wxTheApp) return;
    wxTheApp->SetSignalHandler(SIGTERM, SIG_DFL);
    wxTheApp->SetSignalHandler(SIGHUP, SIG_DFL);
    // wx keeps its own catcher in place; without a window the signals end the program again.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    if (ending_) return;
    if (!built_) {
        if (event.CanVeto()) event.Veto();
        return;
    }
    const bool local = g_TaskManager.RunsTasksLocally() != 0;
    const bool active = tw::frame::AnyTaskRunningOrWaiting();
    if (event.CanVeto() && !Asked(tw::frame::CloseQuestion(local, active), this)) {
        event.Veto();
        return;
    }
    ending_ = true;
    if (local && active) g_TaskManager.StopAllTasks();
    StopForExit();
    SaveFiles(true);
    if (tray_) tray_->Remove();
    g_TaskManager.Stop(1);
    Destroy();
}

void CMainFrame::StopForExit() {
    notices_.Stop();
    clockTimer_.Stop();
    if (auto* app = dynamic_cast<IShowHotKeyOwner*>(wxTheApp)) app->UnregisterShowHotKey();
}

void CMainFrame::SaveFiles(bool boxes) {
    tw::frame::SaveFilesAtClose([this, boxes](const wchar_t* message) {
        if (boxes) {
            tw::ui::ShowMessage(message, wxOK | wxICON_ERROR, this);
        } else {
            // Nobody is left to read a box while the session ends.
            std::fprintf(stderr, "tarnwell: %ls\n", message);
        }
    });
}

bool CMainFrame::QueryEndSession() {
    if (ending_) return true;
    const wchar_t* question =
        tw::frame::SessionEndQuestion(tw::CopyOptions().ShutdownWithRunning, tw::frame::AnyTaskRunning());
    return !question || Asked(question, this);
}

void CMainFrame::EndSession() {
    if (ending_) return;
    ending_ = true;
    StopForExit();
    g_TaskManager.StopAllTasks();
    // What a run changed lives in memory until these saves: the session end keeps it too.
    SaveFiles(false);
    if (tray_) tray_->Remove();
    g_TaskManager.Stop(1);
    // This may run inside the loop of a dialog (a signal is served by whichever loop runs);
    // the dialogs live on their callers' stacks, so the window goes once all have returned.
    modals_->EndAllThen([this] { Destroy(); });
}

void CMainFrame::AskRunAtLogon() {
    TOptions options = tw::CopyOptions();
    CStartup prompt(this, options.ShowStartup == 0 ? 1 : 0);
    const bool yes = prompt.ShowModal() == wxID_OK;
    const TRunAtLogonChange change = ApplyRunAtLogonAnswer(options, yes, prompt.DontAsk());
    if (change.TurnOn) SetRunAtLogon(1);
    if (!change.SaveOptions) return;
    tw::ReplaceOptions(options);
    tw::frame::SaveOptionsReporting(
        [this](const wchar_t* message) { tw::ui::ShowMessage(message, wxOK | wxICON_ERROR, this); });
}
