#include "ShotWindows.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ControlsGallery.h"
#include "core/ProgramGlobals.h"
#include "ui/dialogs/MyErrorMsBox.h"
#include "ui/dialogs/MysqlConfigDlg.h"
#include "ui/dialogs/MysqlManagerDlg.h"
#include "ui/dialogs/SettingsDialogs.h"
#include "res/templates/DialogTemplates.h"
#include "res/templates/SampleTemplate.h"
#include "ui/controls/VexaCustomDialog.h"
#include "ui/main/MainFrame.h"
#include "ui/main/SampleDialog.h"

namespace {

wxTopLevelWindow* CreateMainFrame(const wxString& label) {
    auto* frame = new CMainFrame();  // owned by wx as a top-level window
    if (!label.empty()) {
        wxPanel* client = frame->GetClientPanel();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(client, wxID_ANY, label), 0, wxALL, 12);
        client->SetSizer(sizer);
    }
    return frame;
}

// Two saved connections in memory only (nothing is written): a plain one and one over TLS.
wxTopLevelWindow* CreateServerManager(const wxString&) {
    TConnectionEntry local;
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
        g_Connections = {local, remote};
    }
    return new CMysqlManagerDlg(nullptr);
}

wxTopLevelWindow* CreateServerEditor(const wxString&) { return new CMysqlConfigDlg(nullptr, TConnection{}, {}); }
wxTopLevelWindow* CreateSslOptions(const wxString&) { return new COptionSslDlg(nullptr); }
wxTopLevelWindow* CreateSshOptions(const wxString&) { return new COptionSshDlg(nullptr); }
wxTopLevelWindow* CreateProxyOptions(const wxString&) { return new COptionProxyServerDlg(nullptr); }
wxTopLevelWindow* CreateFtpOptions(const wxString&) { return new COptionFtpDlg(nullptr); }
wxTopLevelWindow* CreateErrorBox(const wxString&) {
    return new CMyErrorMsBox(L"Failed to connect to the MySQL server!\n\nError NO. 1045\nAccess denied for user "
                             L"'root'@'localhost' (using password: YES)",
                             nullptr);
}

// A dialog that binds values shows them; every other template opens on the base alone.
wxTopLevelWindow* CreateTemplateDialog(const TDialogTemplate& dialog) {
    if (dialog.Id == kSampleDialog) return new CSampleDialog(TSampleRecord{}, nullptr);
    return new CVexaCustomDialog(dialog, nullptr);
}

std::vector<ShotWindow> AllWindows() {
    std::vector<ShotWindow> windows{
        {"main-frame", CreateMainFrame},          {"mysql-server-manager", CreateServerManager},
        {"add-mysql-server", CreateServerEditor}, {"ssl-options", CreateSslOptions},
        {"ssh-options", CreateSshOptions},        {"proxy-options", CreateProxyOptions},
        {"ftp-options", CreateFtpOptions},        {"error-box", CreateErrorBox},        {"controls-gallery", CreateControlsGallery},
    };
    for (const TDialogTemplate* dialog : DialogTemplates()) {
        windows.push_back({"dialog-" + std::to_string(dialog->Id),
                           [dialog](const wxString&) { return CreateTemplateDialog(*dialog); }});
    }
    return windows;
}

}  // namespace

const std::vector<ShotWindow>& ShotWindows() {
    static const std::vector<ShotWindow> windows = AllWindows();
    return windows;
}
