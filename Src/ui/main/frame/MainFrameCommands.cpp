/*
 * Carries out the main window's command table. Execute maps an id to the new-task wizard, an
 * options dialog, a web page or a host action, and returns false for ids it leaves alone. Each
 * options handler seeds a modal dialog from a copy of the current options and, on OK only, writes
 * the edited fields back through ChangeOptions. ChangeOptions replaces the program's options,
 * saves the options file and, when tasks do not run locally, tells the task manager. The host's
 * default methods forward to program-wide functions.
 */
#include "ui/main/frame/MainFrameCommands.h"
#include "ui/controls/texts/TaskTypeTexts.h"

#include <wx/utils.h>

#include "core/program/ProgramGlobals.h"
#include "execution/manager/TaskManager.h"
#include "stores/DataFolder.h"
#include "stores/OptionsFile.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/dialogs/connection/MysqlManagerDlg.h"
#include "ui/dialogs/connection/SettingsDialogs.h"
#include "ui/dialogs/pages/OptionDialogs.h"
#include "ui/dialogs/wizard/CreateTaskDlg.h"
#include "ui/main/dialogs/OpenUrl.h"
#include "ui/main/frame/FrameRules.h"
#include "ui/main/startup/RunAtLogon.h"

namespace {

enum : int {
    kNewTask = 40102,
    kGeneralOptions = 40132,
    kDataFolderOption = 40133,
    kTaskLogOptions = 40134,
    kWorkForOption = 40135,
    kMailOptions = 40136,
    kFtpOptions = 40137,
    kConnectionManager = 40138,
    kOnlineHelp = 40162,
    kMoreHelp = 40166,
    kQuestions = 40167,
    kHomePage = 40176,
    kContactPage = 40177,
    kAbout = 40178,
    kErrorReportBar = 40181,
    kTaskLogsBar = 40182,
    kShowFromTray = 40187,
};

}  // namespace

int IMainFrameCommandHost::SetRunAtLogon(int on) { return ::SetRunAtLogon(on); }

int IMainFrameCommandHost::RunsTasksLocally() { return g_TaskManager.RunsTasksLocally(); }

void IMainFrameCommandHost::SendOptionsChanged(int workForUser) { g_TaskManager.SendOptionsChanged(workForUser); }

// The returned folder comes from RelocateDataFolder; WorkForOption treats an empty result as a
// failed move.
std::wstring IMainFrameCommandHost::MoveDataFolder(int workForUser) {
    // Under the store guard of the copy's end: task threads write into the new folder from the
    // first entry after the copy on.
    return RelocateDataFolder(workForUser, [workForUser](const std::wstring& newRoot) {
        // The work-for file is written before the switch, so if it fails, g_DataFolder keeps the
        // old root.
        if (SaveWorkForFile(workForUser) != 1) return false;
        g_DataFolder = newRoot;
        return true;
    });
}

void IMainFrameCommandHost::OpenWebPage(const std::wstring& address) { OpenUrl(address); }

// Task-type ids are tried before the switch, so any id TaskTypeOfCommand maps never reaches it.
bool CMainFrameCommands::Execute(int id) {
    wxWindow* parent = host_.FrameWindow();
    if (const std::optional<TaskType> type = TaskTypeOfCommand(id)) {
        CreateNewTask(parent, type);
        return true;
    }
    switch (id) {
        case kNewTask:
            // The wizard gets no type.
            CreateNewTask(parent, std::nullopt);
            return true;
        case kGeneralOptions:
            GeneralOptions();
            return true;
        case kDataFolderOption:
            DataFolderOption();
            return true;
        case kTaskLogOptions:
            TaskLogOptions();
            return true;
        case kWorkForOption:
            WorkForOption();
            return true;
        case kMailOptions:
            MailOptions();
            return true;
        case kFtpOptions:
            FtpOptions();
            return true;
        // The manager writes each change at once; the whole list is written again whatever it
        // returned.
        case kConnectionManager:
            RunServerManager(parent);
            return true;
        case kOnlineHelp:
            host_.OpenWebPage(tw::WebAddress(tw::WebPage::Help));
            return true;
        case kMoreHelp:
            host_.OpenWebPage(tw::WebAddress(tw::WebPage::MoreHelp));
            return true;
        case kQuestions:
            host_.OpenWebPage(tw::WebAddress(tw::WebPage::Questions));
            return true;
        case kHomePage:
            host_.OpenWebPage(tw::WebAddress(tw::WebPage::Home));
            return true;
        case kContactPage:
            host_.OpenWebPage(tw::WebAddress(tw::WebPage::Contact));
            return true;
        case kAbout:
            host_.ShowAboutBox();
            return true;
        case kErrorReportBar:
            host_.ToggleErrorReportBar();
            return true;
        case kTaskLogsBar:
            host_.ToggleTaskLogsBar();
            return true;
        case kShowFromTray:
            host_.RestoreFromTray();
            return true;
        default:
            return false;
    }
}

// A failed save is shown, and the task manager is still told. It is told only when
// RunsTasksLocally returns 0, and it receives the work-for user just saved.
void CMainFrameCommands::SaveOptionsAfterChange(bool tellService) {
    const TOptions options = tw::CopyOptions();
    if (SaveOptions(g_DataFolder + L"options.dat", options) != 0)
        tw::ui::ShowMessage("Failed to save the system options file!", wxOK | wxICON_ERROR, host_.FrameWindow());
    if (tellService && host_.RunsTasksLocally() == 0) host_.SendOptionsChanged(options.WorkForUser);
}

// The change edits a copy, so nothing shows in the program's options until ReplaceOptions takes
// the whole result.
void CMainFrameCommands::ChangeOptions(const std::function<void(TOptions&)>& change, bool tellService) {
    TOptions options = tw::CopyOptions();
    change(options);
    tw::ReplaceOptions(options);
    SaveOptionsAfterChange(tellService);
}

// A cancel changes nothing. On OK the dialog's entire options object replaces the current one.
void CMainFrameCommands::GeneralOptions() {
    const TOptions before = tw::CopyOptions();
    COptionGeneralDlg dialog(host_.FrameWindow());
    dialog.Logic.Options = before;
    if (dialog.ShowModal() != wxID_OK) return;
    const TOptions after = dialog.Logic.Options;
    tw::ReplaceOptions(after);
    // If only the time format changes, the task list and the error list are both refilled so their
    // shown times follow it.
    if (after.DataFormat != before.DataFormat || after.TimeFormat != before.TimeFormat) {
        host_.RefillTaskList();
        host_.RefreshErrorList();
    }
    // The hot key and run-at-logon are applied again on every OK, even when unchanged.
    host_.RegisterShowHotKey(after.CombinationKey, after.Key);
    host_.SetRunAtLogon(after.AutoStartup);
    SaveOptionsAfterChange(true);
}

void CMainFrameCommands::DataFolderOption() {
    COptionDataFolderDlg dialog(host_.FrameWindow());
    dialog.Logic.Folder = tw::CopyOptions().DataPath;
    if (dialog.ShowModal() != wxID_OK) return;
    // The lambda captures the dialog by reference, which holds because ChangeOptions calls it
    // before returning while the dialog is still alive.
    ChangeOptions([&](TOptions& options) { options.DataPath = dialog.Logic.Folder; });
}

void CMainFrameCommands::TaskLogOptions() {
    const TOptions current = tw::CopyOptions();
    COptionTaskLogsDlg dialog(host_.FrameWindow());
    dialog.Logic.DeleteLogMethod = current.DeleteLogMethod;
    dialog.Logic.DeleteLogNumberByTimes = current.DeleteLogNumberByTimes;
    dialog.Logic.DeleteLogNumberByDays = current.DeleteLogNumberByDays;
    if (dialog.ShowModal() != wxID_OK) return;
    // Only the three log-deletion fields are taken from the dialog; every other option stays as it
    // is.
    ChangeOptions([&](TOptions& options) {
        options.DeleteLogMethod = dialog.Logic.DeleteLogMethod;
        options.DeleteLogNumberByTimes = dialog.Logic.DeleteLogNumberByTimes;
        options.DeleteLogNumberByDays = dialog.Logic.DeleteLogNumberByDays;
    });
}

void CMainFrameCommands::WorkForOption() {
    const int current = tw::CopyOptions().WorkForUser;
    COptionWorkForDlg dialog(host_.FrameWindow());
    dialog.Logic.WorkForUser = current;
    if (dialog.ShowModal() != wxID_OK) return;
    const int chosen = dialog.Logic.WorkForUser;
    // Choosing the current user skips the move and still saves the options.
    if (chosen != current) {
        // A run writes its run log, history and files of the data folder from start to end:
        // begun in one folder it must not end in the other. (A waiting task cannot begin one
        // meanwhile: its start waits for this window, busy with the move.)
        if (tw::frame::AnyTaskRunning()) {
            tw::ui::ShowMessage(
                "Tasks are running. Let them finish, or stop them, before the data moves to the "
                "other folder.",
                wxOK | wxICON_WARNING, host_.FrameWindow());
            return;
        }
        std::wstring folder;
        {
            // The busy cursor ends with its block, before any message box opens.
            const wxBusyCursor busy;
            folder = host_.MoveDataFolder(chosen);
        }
        // An empty folder means the move failed. WorkForUser keeps its old value, because the
        // return comes before ChangeOptions.
        if (folder.empty()) {
            tw::ui::ShowMessage("Failed to move the data files to the other folder!", wxOK | wxICON_ERROR,
                                host_.FrameWindow());
            return;
        }
    }
    // The service learns of the other data folder only when it starts again.
    ChangeOptions([&](TOptions& options) { options.WorkForUser = chosen; }, false);
}

void CMainFrameCommands::MailOptions() {
    const TOptions current = tw::CopyOptions();
    COptionSmtpDlg dialog(host_.FrameWindow());
    // The dialog gets the SMTP flag, error-report mailing, server settings and address, and
    // exactly these four fields are written back.
    dialog.Logic.UseSMTP = current.UseSMTP;
    dialog.Logic.EmailErrorReport = current.EmailErrorReport;
    dialog.Logic.SMTP = current.SMTPOptions;
    dialog.Logic.Email = current.EMail;
    if (dialog.ShowModal() != wxID_OK) return;
    ChangeOptions([&](TOptions& options) {
        options.UseSMTP = dialog.Logic.UseSMTP;
        options.EmailErrorReport = dialog.Logic.EmailErrorReport;
        options.SMTPOptions = dialog.Logic.SMTP;
        options.EMail = dialog.Logic.Email;
    });
}

void CMainFrameCommands::FtpOptions() {
    TFTPConnect ftp = tw::CopyOptions().FTPConnect;
    // The FTP settings are edited in a local copy, so a false result leaves the options untouched.
    if (!EditFtpSettings(host_.FrameWindow(), ftp)) return;
    ChangeOptions([&](TOptions& options) { options.FTPConnect = ftp; });
}
