#include "ShotWindows.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ControlsGallery.h"
#include "LogsShots.h"
#include "res/templates/DialogTemplates.h"
#include "res/templates/LogsTemplates.h"
#include "res/templates/SampleTemplate.h"
#include "res/templates/StartupTemplates.h"
#include "ui/controls/VexaCustomDialog.h"
#include "ui/main/MainFrame.h"
#include "ui/main/SampleDialog.h"
#include "ui/main/SplashDlg.h"
#include "ui/main/StartupPrompt.h"
#include "ui/main/UserLogin.h"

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

// The splash as it is while the tasks load: 4 of 10 steps done.
wxTopLevelWindow* CreateSplash() {
    TSplashSettings settings;
    settings.RunLoader = false;
    auto* splash = new CSplashDlg(nullptr, std::move(settings));
    // After the window opened, which shows the first status.
    splash->CallAfter([splash] {
        splash->SetProgressRange(10);
        splash->ShowProgress(wxString(CStartupLoader::ProgressText(L"Loading the tasks...", 4, 10)), 4);
    });
    return splash;
}

// A dialog that binds values shows them; every other template opens on the base alone.
wxTopLevelWindow* CreateTemplateDialog(const TDialogTemplate& dialog) {
    if (dialog.Id == kSampleDialog) return new CSampleDialog(TSampleRecord{}, nullptr);
    if (dialog.Id == kSplashDialog) return CreateSplash();
    if (dialog.Id == kLoginDialog) return new CUserLogin(nullptr);
    if (dialog.Id == kStartupDialog) return new CStartup(nullptr, 0);
    if (dialog.Id == kErrorReportBarDialog) return CreateLogsBarsFrame(1);
    if (dialog.Id == kTaskLogsBarDialog) return CreateLogsBarsFrame(0);
    if (dialog.Id == kTaskLogsDialog) return CreateSampleTaskLogsDialog();
    return new CVexaCustomDialog(dialog, nullptr);
}

std::vector<ShotWindow> AllWindows() {
    std::vector<ShotWindow> windows{{"main-frame", CreateMainFrame}, {"controls-gallery", CreateControlsGallery}};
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
