/*
 * Gathers every window the shot tool can render into one name-to-factory table and builds the
 * windows that table names. AllWindows adds the main frames, the controls gallery, a few wizard
 * pages, the restore, task list and edit sheet shots, then one "dialog-<id>" entry per dialog
 * template; ShotWindows builds that table once, on the first call. A template entry goes through
 * CreateTemplateDialog, which asks the option and task page factories first, then its own list of
 * ids, and falls back to the generic custom dialog. CreateWizardShot serves wizard pages by name
 * without a table entry.
 */
#include "ShotWindows.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdio>
#include <optional>
#include <utility>

#include "ControlsGallery.h"
#include "EditSheetShots.h"
#include "LogsShots.h"
#include "RestoreShots.h"
#include "TaskListShots.h"
#include "core/program/ProgramGlobals.h"
#include "core/records/TaskType.h"
#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/DialogTemplates.h"
#include "res/templates/EditSheetTemplate.h"
#include "res/templates/LogsTemplates.h"
#include "res/templates/MainTemplates.h"
#include "res/templates/NoticeTemplate.h"
#include "res/templates/SampleTemplate.h"
#include "res/templates/StartupTemplates.h"
#include "res/templates/TaskListTemplate.h"
#include "res/templates/WizardTemplates.h"
#include "ui/controls/forms/VexaCustomDialog.h"
#include "ui/dialogs/connection/MyErrorMsBox.h"
#include "ui/dialogs/connection/MysqlConfigDlg.h"
#include "ui/dialogs/connection/MysqlManagerDlg.h"
#include "ui/dialogs/connection/SettingsDialogs.h"
#include "ui/dialogs/pages/WizardPageTable.h"
#include "ui/dialogs/wizard/CreateTaskDlg.h"
#include "ui/dialogs/wizard/WizardSheet.h"
#include "ui/main/dialogs/AboutDlg.h"
#include "ui/main/dialogs/SampleDialog.h"
#include "ui/main/frame/MainFrame.h"
#include "ui/main/look/ApplicationLook.h"
#include "ui/main/startup/SplashDlg.h"
#include "ui/main/startup/StartupPrompt.h"
#include "ui/main/startup/UserLogin.h"

namespace {

wxTopLevelWindow* CreateMainFrame(const wxString& label, int look) {
    auto* frame = new CMainFrame();  // owned by wx as a top-level window
    frame->OnSkinCommand(look);
    // As maximised on a 1280 x 800 screen; the shot's display has no window manager to do it.
    frame->SetSize(wxSize(1280, 800));
    // An empty label leaves the client panel with no sizer or text; otherwise the label sits at
    // its top with a 12 px border.
    if (!label.empty()) {
        wxPanel* client = frame->GetClientPanel();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(client, wxID_ANY, label), 0, wxALL, 12);
        client->SetSizer(sizer);
    }
    return frame;
}

// The splash as it is while the tasks load: 4 of 10 steps done.
wxTopLevelWindow* CreateSplash() {
    TSplashSettings settings;
    settings.RunLoader = false;
    auto* splash = new CSplashDlg(nullptr, std::move(settings));
    // After the window opened, which shows the first status.
    splash->CallAfter([splash] {
        // The range is set before ShowProgress so step 4 is read against 10.
        splash->SetProgressRange(10);
        splash->ShowProgress(wxString(CStartupLoader::ProgressText(L"Loading the tasks...", 4, 10)), 4);
    });
    return splash;
}

// Two saved connections in memory only (nothing is written): a plain one and one over TLS.
wxTopLevelWindow* CreateServerManager() {
    TConnectionEntry local;
    // Each call takes the next two ids from the global counter, so building this window twice
    // gives new ids each time.
    local.ID = g_NextConnectionId++;
    local.Name = L"Local server";
    local.Comment = L"Backups of the shop";
    TConnectionEntry remote;
    remote.ID = g_NextConnectionId++;
    remote.Name = L"Office";
    remote.Host = L"db.office.example";
    remote.Username = L"backup";
    remote.Password = L"secret";
    remote.UseSSL = 1;
    {
        const std::lock_guard lock(g_ConnectionsLock);
        // The list is replaced, not appended to, under its lock and before the manager dialog is
        // built.
        g_Connections = {local, remote};
    }
    return new CMysqlManagerDlg(nullptr);
}

wxTopLevelWindow* CreateErrorBox() {
    return new CMyErrorMsBox(
        L"Failed to connect to the MySQL server!\n\nError NO. 1045\nAccess denied for user "
        L"'root'@'localhost' (using password: YES)",
        nullptr);
}

// A wizard of the type at one of its pages, with a task a user might have filled in.
wxTopLevelWindow* CreateWizardAt(TaskType type, int page) {
    auto* sheet = new CWizardSheet(type, TaskTypeCaption(type), nullptr);
    // The task is filled from the numeric stored type before InitDialog, and its name is then
    // overridden, so each wizard shot shows the same name.
    sheet->Task = SampleWizardTask(StoredTaskType(type));
    sheet->Task.Name = L"Nightly purge";
    sheet->InitDialog();
    // page indexes the type's wizard pages; CreateWizardShot bounds it by WizardPageIds before
    // calling here.
    sheet->ShowPage(page);
    return sheet;
}

// A dialog that binds values shows them; every other template opens on the base alone.
wxTopLevelWindow* CreateTemplateDialog(const TDialogTemplate& dialog) {
    // Option dialogs come first, then task pages; both give nullptr for ids they do not handle, so
    // an id either one knows never reaches the switch.
    if (wxTopLevelWindow* option = CreateOptionDialogForShot(dialog.Id)) return option;
    if (wxTopLevelWindow* page = CreateTaskPageForShot(dialog.Id)) return page;
    switch (dialog.Id) {
        case kSampleDialog:
            return new CSampleDialog(TSampleRecord{}, nullptr);
        case kSplashDialog:
            return CreateSplash();
        case kLoginDialog:
            return new CUserLogin(nullptr);
        case kStartupDialog:
            return new CStartup(nullptr, 0);
        case IDD_MYSQL_MANAGER:
            return CreateServerManager();
        case IDD_MYSQL_CONFIG:
            return new CMysqlConfigDlg(nullptr, TConnection{}, {});
        case IDD_OPTION_SSL:
            return new COptionSslDlg(nullptr);
        case IDD_OPTION_SSH:
            return new COptionSshDlg(nullptr);
        case IDD_OPTION_PROXY:
            return new COptionProxyServerDlg(nullptr);
        case IDD_OPTION_FTP:
            return new COptionFtpDlg(nullptr);
        case IDD_ERROR_BOX:
            return CreateErrorBox();
        case kErrorReportBarDialog:
            // 1 shows the Error Reports tab and 0 the Task Logs tab.
            return CreateLogsBarsFrame(1);
        case kTaskLogsBarDialog:
            return CreateLogsBarsFrame(0);
        case kTaskLogsDialog:
            return CreateSampleTaskLogsDialog();
        case kTaskListDialog:
            return CreateTaskListFrame(0);
        case kBackupHistoryDialog:
            return CreateSampleHistoryDialog();
        case kNotifyDialog:
            return CreateSampleNoticeWindow();
        case IDD_CREATE_TASK:
            return new CCreateTaskDlg(nullptr);
        case IDD_WIZARD_SHEET:
            return CreateWizardAt(TaskType::SqlScript, 0);
        case kAboutDialog:
            return new CAboutDlg(nullptr);
        case IDD_EDIT_SHEET:
            return CreateEditSheetForShot();
        default:
            break;
    }
    // Any template id not matched above opens as the generic dialog built from the template
    // itself.
    return new CVexaCustomDialog(dialog, nullptr);
}

std::vector<ShotWindow> AllWindows() {
    std::vector<ShotWindow> windows{
        {"main-frame", [](const wxString& label) { return CreateMainFrame(label, kLookBlue); }},
        {"main-frame-black", [](const wxString& label) { return CreateMainFrame(label, kLookBlack); }},
        {"controls-gallery", CreateControlsGallery},
    };
    // A few of the wizard's pages in the sheet; the tool renders every other page of every type
    // by the same kind of name ("wizard-<type>-<page index>") without listing it.
    for (const auto& [type, page] : {std::pair{0, 2}, {2, 4}, {3, 3}, {3, 4}, {6, 5}}) {
        // Each pair is a type index into kTaskTypes and a page index, e.g. {3, 4} gives
        // "wizard-3-4".
        windows.push_back({"wizard-" + std::to_string(type) + "-" + std::to_string(page),
                           [type, page](const wxString&) { return CreateWizardAt(kTaskTypes[type], page); }});
    }
    for (ShotWindow& shot : RestoreShotWindows()) windows.push_back(std::move(shot));
    for (ShotWindow& shot : TaskListShotWindows()) windows.push_back(std::move(shot));
    for (ShotWindow& shot : EditSheetShotWindows()) windows.push_back(std::move(shot));
    for (const TDialogTemplate* dialog : DialogTemplates()) {
        // The lambda keeps the template pointer, so each template must live as long as the table
        // does.
        windows.push_back({"dialog-" + std::to_string(dialog->Id),
                           [dialog](const wxString&) { return CreateTemplateDialog(*dialog); }});
    }
    return windows;
}

}  // namespace

wxTopLevelWindow* CreateWizardShot(const std::string& name) {
    int type = -1;
    int page = -1;
    char end = 0;
    // The trailing %c makes sscanf return 3 if anything follows the page number, so "wizard-3-4"
    // passes and "wizard-3-4x" gives nullptr.
    if (std::sscanf(name.c_str(), "wizard-%d-%d%c", &type, &page, &end) != 2) return nullptr;
    const std::optional<TaskType> kind = TaskTypeOf(type);
    // An unknown type, a negative page or one at or past the end of the type's page list gives
    // nullptr.
    if (!kind || page < 0 || page >= static_cast<int>(WizardPageIds(*kind).size())) return nullptr;
    return CreateWizardAt(*kind, page);
}

const std::vector<ShotWindow>& ShotWindows() {
    // A function-local static built on the first call only; every call returns the same vector, so
    // lookups never rebuild the table.
    static const std::vector<ShotWindow> windows = AllWindows();
    return windows;
}
