#include "ui/main/app/HollenbyApp.h"

#include <mysql.h>
#include <wx/iconbndl.h>
#include <wx/msgdlg.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/text/TextHelpers.h"
#include "execution/manager/TaskManager.h"
#include "platform/WorkerThread.h"
#include "stores/DataFolder.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/main/app/StartUp.h"
#include "ui/main/frame/MainFrame.h"
#include "ui/main/look/HeaderFonts.h"
#include "ui/main/ribbon/RibbonLayout.h"
#include "ui/main/startup/LoginCheck.h"
#include "ui/main/startup/RunAtLogon.h"
#include "ui/main/startup/SplashDlg.h"
#include "ui/main/tasklist/TaskListDlg.h"

namespace {

// Names a file while which the splash stays (tests look at the splash and start a second
// program meanwhile); a bounded wait all the same.
constexpr char kSplashHoldVariable[] = "TARNWELL_SPLASH_HOLD";
constexpr auto kSplashHoldLimit = std::chrono::seconds(120);

std::function<void()> SplashHoldHook() {
    const char* file = std::getenv(kSplashHoldVariable);
    if (!file || !*file) return {};
    return [path = std::filesystem::path(file)] {
        const auto deadline = std::chrono::steady_clock::now() + kSplashHoldLimit;
        std::error_code error;
        while (std::filesystem::exists(path, error) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
}

}  // namespace

bool CHollenbyApp::OnInit() {
    // One program per user: a later start hands over to the first one and ends.
    const auto role = instance_.Start([] {
        if (wxTheApp) wxTheApp->CallAfter([] { static_cast<CHollenbyApp*>(wxTheApp)->RestoreMainWindow(); });
    });
    if (role == CSingleInstance::Role::Second) {
        secondInstance_ = true;
        return true;
    }
    // The client library, once for the process.
    if (mysql_library_init(0, nullptr, nullptr) != 0) {
        tw::ui::ShowMessage("Load MySQL library failed!", wxOK | wxICON_ERROR);
        return false;
    }
    libraryStarted_ = true;
    // The data folder (with its data files seeded where missing) and the UI texts: nothing
    // below works without them.
    if (!InitDataFolder()) return false;
    // The look is read before the first window is drawn.
    look_.InitRegistryAndLook();
    InitIconAndFonts();
    // New tasks and the restore pages start in the documents folder of this start.
    {
        TOptions options = tw::CopyOptions();
        QueryMyDocumentsPath(options.DataPath);
        tw::ReplaceOptions(options);
    }
    g_TaskIndexBase = g_NextTaskId;
    // The splash loads the data files; the login, when one is set, comes before any window.
    RunSplash();
    if (!CheckLogin(nullptr)) return false;
    CMainFrame::SetLookStore(&look_);
    frame_ = new CMainFrame();  // a top-level window: wx owns and destroys it
    if (ApplicationIcon.IsOk()) {
        wxIconBundle icons;
        for (const int side : {16, 32, 48, 128}) icons.AddIcon(ApplicationIcon.GetIcon(wxSize(side, side)));
        frame_->SetIcons(icons);
    }
    frame_->SetView(CreateTaskListView(frame_->GetClientPanel(), *frame_));
    ShowMainWindow();
    frame_->StartNotices();
    // What the options ask for once the window is up.
    const TOptions options = tw::CopyOptions();
    RegisterShowHotKey(options.CombinationKey, options.Key);
    SetRunAtLogon(options.AutoStartup);
    return true;
}

int CHollenbyApp::OnRun() {
    if (secondInstance_) return 0;
    return wxApp::OnRun();
}

int CHollenbyApp::OnExit() {
    // Neither may reach the application any more.
    instance_.StopListening();
    hotKey_.Unregister();
    CMainFrame::SetLookStore(nullptr);
    // A thread that had to be abandoned in a server call still uses the client library: its
    // state goes with the process then, not before.
    if (libraryStarted_ && tw::AbandonedThreadsRunning() == 0) mysql_library_end();
    return wxApp::OnExit();
}

bool CHollenbyApp::InitDataFolder() {
    std::wstring programFolder;
    return ChooseDataFolder(programFolder) && StartUiTexts(programFolder);
}

void CHollenbyApp::InitIconAndFonts() {
    ApplicationIcon = LoadImageBundle(kImageApplicationIcon);
    LoadBitmapImageList(SharedImageList, kImageSharedList);
    HeaderTitleFont = MakeHeaderTitleFont();
    HeaderTextFont = MakeHeaderTextFont();
}

void CHollenbyApp::RunSplash() {
    TSplashSettings settings;
    settings.BeforeFinalWait = SplashHoldHook();
    CSplashDlg splash(nullptr, std::move(settings));
    splash.ShowModal();
}

void CHollenbyApp::ShowMainWindow() {
    const bool automatic = g_TaskManager.HasAutomaticTask();
    frame_->Maximize();
    frame_->Show();
    if (automatic) {
        frame_->HideToTray();
        if (g_TaskManager.RunsTasksLocally()) g_TaskManager.StartAutomaticTasks();
    }
    frame_->Update();
    bool empty = false;
    {
        const auto table = tw::LockTaskTable();
        empty = g_TaskList.empty();
    }
    // A first start offers to make a task.
    if (empty && frame_->WindowShown())
        frame_->AfterShown([frame = frame_.get()] { frame->RunCommand(kCommandNewTask); });
    const TOptions options = tw::CopyOptions();
    if (options.ShowStartup == 1 && options.AutoStartup == 0)
        frame_->AfterShown([frame = frame_.get()] { frame->AskRunAtLogon(); });
    if (restorePending_) RestoreMainWindow();
}

void CHollenbyApp::RestoreMainWindow() {
    if (!frame_) {
        restorePending_ = true;
        return;
    }
    restorePending_ = false;
    // Through the login, as the tray's click.
    frame_->PostRestore();
}

void CHollenbyApp::RegisterShowHotKey(int bits, int key) {
    hotKey_.Register(bits, key, [] {
        if (wxTheApp) wxTheApp->CallAfter([] { static_cast<CHollenbyApp*>(wxTheApp)->RestoreMainWindow(); });
    });
}
