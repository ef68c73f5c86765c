// The wizard's selection, backup-file and scheduler pages as windows on the virtual display,
// driven as a user drives them: Refresh and "Enter a database" against the test MariaDB through
// the wait dialog, expanding a database, a failed listing in the error box, and the pages'
// refusals with their warnings.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <chrono>
#include <filesystem>

#include "GuiTest.h"
#include "PageControlIds.h"
#include "WizardDriving.h"
#include "engine/MySqlTestPeer.h"
#include "platform/TextCodec.h"
#include "res/templates/ConnectionDialogIds.h"
#include "support/TestSupport.h"
#include "ui/controls/trees/DatabaseTreeCtrl.h"
#include "ui/dialogs/CaseTwinDatabases.h"
#include "ui/dialogs/connection/ConnectWaitDlg.h"
#include "ui/dialogs/connection/HelpPages.h"
#include "ui/dialogs/connection/MyErrorMsBox.h"
#include "ui/dialogs/selection/SelectDbsPage.h"
#include "ui/dialogs/selection/SelectItemsPage.h"
#include "ui/dialogs/wizard/TaskPageDialog.h"

namespace task_pages_window_test {

using tw::test::ClickRadio;
using tw::test::Press;
using tw::test::TopItem;

const TDatabaseItem* Saved(const TTask& task, const std::string& name) {
    for (const TDatabaseItem& item : task.BackupOptions.arrDatabase)
        if (item.Name == tw::Utf8ToWide(name)) return &item;
    return nullptr;
}

void Click(CWizardPage& page, int id) {
    page.FormView().SetCheck(id, kChecked);
    page.OnButtonClicked(static_cast<unsigned>(id));
}

TEST(TaskPagesWindow, SelectDatabasesAgainstTheServer) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    CaseTwinDatabases twins(db);
    TTask task;
    task.Type = 0;
    task.SourceServer = tw::test::PeerConnection(db);
    CTaskPageDialog dialog(nullptr, task_page::kTemplateSelectDatabases, task, true);
    dialog.Show();
    auto& page = dynamic_cast<CWizardSelectDbsPage&>(*dialog.Page());
    CDatabaseTreeCtrl& tree = *page.Tree();

    // Refresh: every database checked but the system schemas, in the wait dialog.
    tw::test::QueueMessageAnswer(wxYES);
    page.OnRefresh();
    ASSERT_TRUE(TopItem(tree, twins.upper).IsOk());
    ASSERT_TRUE(TopItem(tree, twins.lower).IsOk());
    EXPECT_EQ(tree.GetCheckState(TopItem(tree, twins.upper)), kCheckChecked);
    EXPECT_EQ(tree.GetCheckState(TopItem(tree, "information_schema")), kCheckUnchecked);
    EXPECT_EQ(tree.GetCheckState(TopItem(tree, "mysql")), kCheckUnchecked);
    // The editor's "please refresh" notice goes with the refresh.
    ASSERT_FALSE(dialog.Sent.empty());
    EXPECT_EQ(dialog.Sent.back(), std::make_pair(WM_HIDE_CHANGE_NOTICE, 0));

    // Typing the listed name selects that database, never its namesake in other case.
    SetEnterDatabaseHook([&] { return tw::Utf8ToWide(twins.upper); });
    const std::size_t before = tw::test::AnsweredMessages().size();
    page.OnEnterDatabase();
    SetEnterDatabaseHook({});
    ASSERT_EQ(tw::test::AnsweredMessages().size(), before + 1);
    EXPECT_TRUE(tw::test::AnsweredMessages().back().Text.StartsWith("The database already exists"));
    EXPECT_EQ(tree.GetItemText(tree.GetSelection()), wxString::FromUTF8(twins.upper));

    // Expanding loads its objects once; unchecking the other one leaves it out.
    const wxTreeItemId shop = TopItem(tree, twins.upper);
    tree.Expand(shop);
    EXPECT_GT(tree.GetChildrenCount(shop, false), 3u);
    tree.SetCheckState(TopItem(tree, twins.lower), kCheckUnchecked);
    ASSERT_EQ(page.ValidateAndSave(), 1);
    ASSERT_TRUE(Saved(task, twins.upper));
    EXPECT_EQ(Saved(task, twins.upper)->arrEvents.size(), 1u);
    EXPECT_EQ(Saved(task, twins.upper)->arrFunctions.size(), 1u);
    EXPECT_EQ(Saved(task, twins.lower)->SelectState, 1);

    // A listing that fails: the error box with the server's number, then the placeholder.
    task.SourceServer.Password = L"not the password";
    tw::test::QueueMessageAnswer(wxYES);
    page.OnRefresh();
    const wxString& error = tw::test::AnsweredMessages().back().Text;
    EXPECT_TRUE(error.StartsWith("Failed to refresh the database list!\n\nError NO. 1045\n")) << error;
    EXPECT_EQ(tree.GetItemImage(wxTreeItemId(tree.FirstTopItem())), -1);  // the placeholder: no picture
    EXPECT_EQ(page.ValidateAndSave(), 1);                                 // the editor moves on with an empty list
    dialog.Destroy();
}

// A thousand databases come in through the wait dialog's worker while the window keeps
// handling its events.
TEST(TaskPagesWindow, AThousandDatabasesRefreshWhileTheWindowLives) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    const std::string base = "tw_many_" + std::to_string(::getpid()) + "_";
    std::string create, drop;
    for (int i = 0; i < 1000; ++i) {
        create += "CREATE DATABASE `" + base + std::to_string(i) + "`;";
        drop += "DROP DATABASE IF EXISTS `" + base + std::to_string(i) + "`;";
    }
    std::string error;
    ASSERT_TRUE(tw::test::RunStockClient(db, create, {}, &error)) << error;
    struct Dropper {
        const tw::test::MariaDbPeer& peer;
        const std::string& sql;
        ~Dropper() { tw::test::RunStockClient(peer, sql); }
    } dropper{db, drop};

    TTask task;
    task.Type = 0;
    task.SourceServer = tw::test::PeerConnection(db);
    CTaskPageDialog dialog(nullptr, task_page::kTemplateSelectDatabases, task, true);
    dialog.Show();
    auto& page = dynamic_cast<CWizardSelectDbsPage&>(*dialog.Page());
    int ticks = 0;
    wxTimer clock;
    clock.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    clock.Start(5);
    tw::test::QueueMessageAnswer(wxYES);
    page.OnRefresh();
    clock.Stop();
    EXPECT_GE(page.Logic().Working.size(), 1000u);
    EXPECT_TRUE(TopItem(*page.Tree(), base + "999").IsOk());
    EXPECT_GT(ticks, 0);  // the event loop ran while the server answered
    dialog.Destroy();
}

// The wait of the database page against servers that do not answer: one that takes the
// connection and says nothing, and one that lets the client in and then stalls. Cancel ends the
// wait at once without an error box; left alone, the wait's limit ends the connect.
TEST(TaskPagesWindow, TheWaitForAServerThatSaysNothingEndsByCancelOrByItsLimit) {
    const std::string stallPort = tw::test::PeerEnv("TW_STALL_PORT");
    if (stallPort.empty()) {
        if (tw::test::PeersUp()) FAIL() << "peer missing: the stalling server";
        GTEST_SKIP() << "peer not started (run the tests through ./test)";
    }
    tw::test::SilentServer silent;
    struct Case {
        const char* what;
        int port;
        bool cancel;
        const char* cancelWhen;  // the wait's text when Cancel is pressed
    };
    const Case cases[] = {
        {"silent, Cancel", silent.port(), true, "Connecting"},
        {"stalled after the login, Cancel", std::stoi(stallPort), true, "Collecting"},
        {"silent, the limit", silent.port(), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTask task;
        task.Type = 0;
        task.SourceServer.Host = L"127.0.0.1";
        task.SourceServer.Port = c.port;
        task.SourceServer.Username = L"root";
        task.SourceServer.Password = L"any";
        CTaskPageDialog dialog(nullptr, task_page::kTemplateSelectDatabases, task, true);
        dialog.Show();
        auto& page = dynamic_cast<CWizardSelectDbsPage&>(*dialog.Page());
        bool pressed = false;
        wxTimer script;
        script.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* wait = dynamic_cast<CConnectWaitDlg*>(window);
                if (!wait || !wait->IsModal() || pressed || !c.cancel) continue;
                if (!wxString(wait->FormView().GetText(IDC_WAIT_TEXT)).StartsWith(c.cancelWhen)) continue;
                pressed = true;
                wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                click.SetEventObject(wait->FindWindow(wxID_CANCEL));
                wait->GetEventHandler()->ProcessEvent(click);
            }
        });
        script.Start(50);
        const std::size_t before = tw::test::AnsweredMessages().size();
        tw::test::QueueMessageAnswer(wxYES);
        page.OnRefresh();
        script.Stop();
        EXPECT_EQ(pressed, c.cancel);
        const auto& answered = tw::test::AnsweredMessages();
        // The refresh question, and an error box only when the limit ended the wait.
        ASSERT_EQ(answered.size(), before + (c.cancel ? 1 : 2));
        if (!c.cancel) {
            EXPECT_TRUE(answered.back().Text.StartsWith("Failed to refresh the database list!\n\nError NO. 2003\n"))
                << answered.back().Text;
            EXPECT_TRUE(answered.back().Text.Contains("did not answer")) << answered.back().Text;
        }
        EXPECT_EQ(page.Tree()->GetItemImage(wxTreeItemId(page.Tree()->FirstTopItem())), -1);
        dialog.Destroy();
    }
}

// The items page's Refresh asks the server even before a database is named: a server that
// cannot be reached says so; one that answers leaves the placeholder without a word.
TEST(TaskPagesWindow, SelectItemsRefreshWithoutADatabaseNameStillReportsTheServer) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    TTask task;
    task.Type = 2;
    task.SourceServer = tw::test::PeerConnection(db);
    task.SourceServer.DatabaseName.clear();
    CTaskPageDialog dialog(nullptr, task_page::kTemplateSelectItems, task, true);
    dialog.Show();
    auto& page = dynamic_cast<CWizardSelectItemsPage&>(*dialog.Page());
    std::size_t before = tw::test::AnsweredMessages().size();
    page.OnRefresh();
    EXPECT_EQ(tw::test::AnsweredMessages().size(), before);
    EXPECT_EQ(dialog.Sent.back(), std::make_pair(WM_HIDE_CHANGE_NOTICE, 0));

    task.SourceServer.Password = L"not the password";
    page.OnRefresh();
    ASSERT_EQ(tw::test::AnsweredMessages().size(), before + 1);
    const wxString& error = tw::test::AnsweredMessages().back().Text;
    EXPECT_TRUE(error.StartsWith("Failed to connect to the MySQL server!\n\nError NO. 1045\n")) << error;
    dialog.Destroy();
}

// The help buttons open the program's own pages, installed beside it, through xdg-open with
// their file:// address; without the pages the buttons are not shown.
TEST(TaskPagesWindow, HelpButtonsOpenTheInstalledPages) {
    tw::test::TempDir bin;
    const std::filesystem::path opened = bin.path() / "opened";
    tw::test::WriteFileBytes(bin.path() / "xdg-open",
                             "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
    std::filesystem::permissions(bin.path() / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.path().string() + ":" + path).c_str(), 1);
    const std::string help = std::string(tw::test::ProgramFolder()) + "help/";
    SetHelpFolder(tw::Utf8ToWide(help));

    TTask task;
    task.Type = 0;
    task.BackupOptions.BackupType = 1;
    {
        CTaskPageDialog dialog(nullptr, task_page::kTemplateSelectDatabases, task, true);
        dialog.Show();
        wxWindow* logs = dialog.Page()->FormView().Window(task_page::IDC_ENABLE_LOGS);
        ASSERT_TRUE(logs->IsShown());
        ASSERT_TRUE(logs->IsEnabled());
        Press(*dialog.Page(), task_page::IDC_ENABLE_LOGS);
        ASSERT_TRUE(tw::test::PumpUntil([&] { return std::filesystem::exists(opened); }));
        EXPECT_EQ(tw::test::ReadFileBytes(opened), "file://" + help + "enable-binary-logs.html\n");
    }
    {
        CMyErrorMsBox box(L"Failed to connect to the MySQL server!", nullptr);
        wxWindow* connect = box.FindWindow(IDC_CONNECT_HELP);
        ASSERT_TRUE(connect && connect->IsShown());
        std::filesystem::remove(opened);
        wxCommandEvent click(wxEVT_BUTTON, IDC_CONNECT_HELP);
        click.SetEventObject(connect);
        connect->GetEventHandler()->ProcessEvent(click);
        ASSERT_TRUE(tw::test::PumpUntil([&] { return std::filesystem::exists(opened); }));
        EXPECT_EQ(tw::test::ReadFileBytes(opened), "file://" + help + "connect-to-mysql.html\n");
    }
    // Not installed: no buttons.
    SetHelpFolder(tw::Utf8ToWide(bin.path().string() + "/"));
    CTaskPageDialog dialog(nullptr, task_page::kTemplateSelectDatabases, task, true);
    EXPECT_FALSE(dialog.Page()->FormView().Window(task_page::IDC_ENABLE_LOGS)->IsShown());
    CMyErrorMsBox box(L"Failed", nullptr);
    EXPECT_FALSE(box.FindWindow(IDC_CONNECT_HELP)->IsShown());
    SetHelpFolder(tw::Utf8ToWide(help));
    ::setenv("PATH", path.c_str(), 1);
}

TEST(TaskPagesWindow, BackupKindEnablesItsSettings) {
    for (const int type : {0, 1}) {
        TTask task;
        task.Type = type;
        CTaskPageDialog dialog(nullptr, task_page::kTemplateSelectDatabases, task, true);
        CWizardPage& page = *dialog.Page();
        CFormView& view = page.FormView();
        EXPECT_FALSE(view.IsEnabled(task_page::IDC_BACKUP_KIND_SETTINGS));
        EXPECT_EQ(view.IsEnabled(task_page::IDC_DIFFERENTIAL_BACKUP), type == 0);
        ClickRadio(page, task_page::IDC_INCREMENTAL_BACKUP);
        EXPECT_TRUE(view.IsEnabled(task_page::IDC_BACKUP_KIND_SETTINGS));
        EXPECT_TRUE(view.IsEnabled(task_page::IDC_ENABLE_LOGS));
        ClickRadio(page, task_page::IDC_FULL_BACKUP);
        EXPECT_FALSE(view.IsEnabled(task_page::IDC_BACKUP_KIND_SETTINGS));
        task.BackupOptions.arrDatabase = {TDatabaseItem{}};
        task.BackupOptions.arrDatabase[0].Name = L"shop";
        page.EnterPage();
        ClickRadio(page, task_page::IDC_INCREMENTAL_BACKUP);
        ASSERT_EQ(page.ValidateAndSave(), 1);
        EXPECT_EQ(task.BackupOptions.BackupType, 1);
    }
}

TEST(TaskPagesWindow, RefusalsKeepTheUserOnThePage) {
    tw::test::TempDir dir;
    tw::test::WriteFileBytes(dir.path() / "plain", "x");
    TTask task;
    task.Type = 0;
    {
        CTaskPageDialog dialog(nullptr, task_page::kTemplateBackupFiles, task);
        CWizardPage& page = *dialog.Page();
        page.FormView().SetText(task_page::IDC_NEW_FILES_FOLDER, tw::Utf8ToWide((dir.path() / "plain").string()));
        EXPECT_EQ(page.ValidateAndSave(), 0);
        EXPECT_EQ(tw::test::AnsweredMessages().back().Text, "Please select or enter a valid folder into folder name.");
        const std::wstring typed = tw::Utf8ToWide((dir.path() / "new").string()) + L"/";
        page.FormView().SetText(task_page::IDC_NEW_FILES_FOLDER, typed);
        EXPECT_EQ(page.ValidateAndSave(), 1);
        EXPECT_EQ(task.BackupFilesOptions.DataToNewPath, typed);
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "new"));
    }
    task.UseScheduler = 1;
    task.SchedulerData.SchedulerType = 3;
    task.SchedulerData.WeekWhatDayOfWeek = 0;
    CTaskPageDialog dialog(nullptr, task_page::kTemplateScheduler, task, true);
    CWizardPage& page = *dialog.Page();
    EXPECT_EQ(page.ValidateAndSave(), 0);
    EXPECT_EQ(tw::test::AnsweredMessages().back().Text, "Please set the Weekly Settings.");
    Click(page, task_page::IDC_END_AFTER);
    Click(page, task_page::IDC_RUN_MANUALLY);
    page.FormView().SetText(task_page::IDC_OCCURRENCES, L"");
    EXPECT_EQ(page.ValidateAndSave(), 1);  // by hand: nothing checked, all saved
    EXPECT_EQ(task.UseScheduler, 0);
    EXPECT_EQ(task.SchedulerData.SchedulerType, 3);
    EXPECT_EQ(task.SchedulerData.EndType, 1);
}

}  // namespace task_pages_window_test
