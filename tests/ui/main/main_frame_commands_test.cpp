// The main window's command table against the real option dialogs, answered by script: what
// follows each dialog's OK (refills, hot key, autostart file, saves, the service's notice), the
// move of the data to the all-users folder, the connection manager's save, web pages and the
// ids without an action.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "GuiTest.h"
#include "ModalScript.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "platform/PathText.h"
#include "res/templates/OptionDialogIds.h"
#include "stores/DataFolder.h"
#include "stores/OptionsFile.h"
#include "stores/StoresFixture.h"
#include "ui/controls/forms/VexaCustomDialog.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/dialogs/connection/MysqlManagerDlg.h"
#include "ui/dialogs/pages/OptionDialogs.h"
#include "ui/dialogs/wizard/CreateTaskDlg.h"
#include "ui/dialogs/wizard/WizardSheet.h"
#include "ui/main/dialogs/OpenUrl.h"
#include "ui/main/frame/MainFrameCommands.h"
#include "ui/main/startup/RunAtLogon.h"
#include "ui/main/startup/UiResource.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// The base folders are asked once per process: private ones before any test runs.
const PrivateBaseFolders g_bases;

// Records each host call as text, with web pages kept apart. MoveDataFolder also calls the base
// version, so the move really happens.
class TestHost : public IMainFrameCommandHost {
public:
    wxWindow* FrameWindow() override { return frame; }
    void RefillTaskList() override { calls.push_back("refill tasks"); }
    void RefreshErrorList() override { calls.push_back("refill errors"); }
    void RegisterShowHotKey(int bits, int key) override {
        calls.push_back("hot key " + std::to_string(bits) + " " + std::to_string(key));
    }
    void ToggleErrorReportBar() override { calls.push_back("error bar"); }
    void ToggleTaskLogsBar() override { calls.push_back("logs bar"); }
    void RestoreFromTray() override { calls.push_back("restore"); }
    void ShowAboutBox() override { calls.push_back("about"); }
    // 1 means the tasks run in this process. The client-mode test sets 0, which makes option
    // changes notify the service.
    int RunsTasksLocally() override { return local; }
    void SendOptionsChanged(int workForUser) override { calls.push_back("service " + std::to_string(workForUser)); }
    std::wstring MoveDataFolder(int workForUser) override {
        calls.push_back("move " + std::to_string(workForUser));
        return IMainFrameCommandHost::MoveDataFolder(workForUser);
    }
    void OpenWebPage(const std::wstring& address) override { pages.push_back(address); }

    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    wxFrame* frame = nullptr;
    int local = 1;
    std::vector<std::string> calls;
    std::vector<std::wstring> pages;
};

class MainFrameCommandsTest : public StoresTest {
protected:
    // Both data roots are removed and prepared afresh, and the autostart file is removed, so each
    // check for a file's existence starts from nothing.
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        std::wstring program;
        ASSERT_TRUE(GetBaseFolders(user_, shared_, program));
        fs::remove_all(WideToPath(DataRootBelow(user_)));
        fs::remove_all(WideToPath(DataRootBelow(shared_)));
        ASSERT_TRUE(PrepareDataFolders(user_, shared_));
        fs::remove(AutostartFilePath());
        host_.frame = new wxFrame(nullptr, wxID_ANY, "commands");
        host_.frame->Show();
    }
    void TearDown() override {
        // Destroy deletes the frame later; Settle lets that and other pending events run before
        // the stores are torn down.
        host_.frame->Destroy();
        Settle();
        StoresTest::TearDown();
    }

    // Runs the command with one scripted step per dialog it opens.
    void Run(int id, std::vector<ModalScript::Step> steps) {
        // Counted before the steps are moved into the script.
        const std::size_t count = steps.size();
        const ModalScript script(std::move(steps));
        EXPECT_TRUE(commands_.Execute(id)) << id;
        // Checks that every scripted step ran, that is, each expected dialog opened.
        EXPECT_EQ(script.Ran(), count) << id;
    }

    // Checks the dialog type, lets the caller edit its form, then presses OK rather than calling
    // EndModal.
    static ModalScript::Step PressOk(std::function<void(CVexaCustomDialog&)> user = {}) {
        return [user](wxDialog& dialog) {
            auto* vexa = dynamic_cast<CVexaCustomDialog*>(&dialog);
            ASSERT_NE(vexa, nullptr);
            if (user) user(*vexa);
            ModalScript::Press(dialog, wxID_OK);
        };
    }

    static TOptions SavedOptions() {
        TOptions options;
        // A load result other than 0 fails the test.
        EXPECT_EQ(LoadOptionsInto(g_DataFolder + L"options.dat", options), 0);
        return options;
    }

    std::wstring user_, shared_;
    TestHost host_;
    // Declared after host_, so the host exists when the commands take it by reference.
    CMainFrameCommands commands_{host_};
};

TEST_F(MainFrameCommandsTest, ATimeFormatChangeRefillsTheListsAndTheHotKeyAndAutostartFollow) {
    // 1 - format switches between 0 and 1.
    const int format = CopyOptions().TimeFormat;
    Run(40132, {PressOk([&](CVexaCustomDialog& dialog) {
            dialog.FormView().SetSelection(IDC_TIME_FORMAT, 1 - format);
            dialog.FormView().SetCheck(IDC_AUTO_STARTUP, 1);
        })});
    EXPECT_EQ(CopyOptions().TimeFormat, 1 - format);
    EXPECT_EQ(SavedOptions().TimeFormat, 1 - format);
    EXPECT_TRUE(host_.Called("refill tasks"));
    EXPECT_TRUE(host_.Called("refill errors"));
    // 6 and 77 are Ctrl+Alt+M, as in the hot key tests.
    EXPECT_TRUE(host_.Called("hot key 6 77"));
    EXPECT_TRUE(fs::exists(AutostartFilePath()));
    // host_.local is 1, so no notice is sent to the service.
    EXPECT_FALSE(host_.Called("service 0"));  // the tasks run here

    // OK without a format change refills nothing; the hot key is grabbed again all the same.
    host_.calls.clear();
    // Unchecking autostart removes the entry written above.
    Run(40132, {PressOk([](CVexaCustomDialog& dialog) { dialog.FormView().SetCheck(IDC_AUTO_STARTUP, 0); })});
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"hot key 6 77"}));
    EXPECT_FALSE(fs::exists(AutostartFilePath()));

    // Cancel changes nothing.
    host_.calls.clear();
    Run(40132, {[](wxDialog& dialog) { ModalScript::Press(dialog, wxID_CANCEL); }});
    EXPECT_TRUE(host_.calls.empty());
}

TEST_F(MainFrameCommandsTest, InClientModeEveryOptionDialogButTheUsersOneTellsTheService) {
    host_.local = 0;
    TOptions options = CopyOptions();
    options.DataPath = PathToWide(temp_.path() / "backups");
    options.FTPConnect.Host = L"ftp.example";
    options.FTPConnect.Username = L"up";
    options.FTPConnect.Password = L"secret";
    ReplaceOptions(options);
    // options.dat is removed before each OK, so its presence afterwards proves that dialog saved
    // the options.
    for (const int id : {40132, 40133, 40134, 40136, 40137}) {
        SCOPED_TRACE(id);
        host_.calls.clear();
        fs::remove(Data("options.dat"));
        Run(id, {PressOk()});
        EXPECT_TRUE(host_.Called("service 0"));
        EXPECT_TRUE(fs::exists(Data("options.dat")));
    }
    // The same users choice only saves the options.
    host_.calls.clear();
    fs::remove(Data("options.dat"));
    // The users dialog with the choice left unchanged neither moves the data nor notifies the
    // service.
    Run(40135, {PressOk()});
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_TRUE(fs::exists(Data("options.dat")));
    EXPECT_TRUE(AnsweredMessages().empty());
}

TEST_F(MainFrameCommandsTest, MovingToTheAllUsersFolderMovesTheFilesAndTheDataFolder) {
    const std::wstring before = g_DataFolder;
    // A file in the old data folder, to show the files move with it.
    std::ofstream(Data("tasks.tsk")) << "tasks";
    Run(40135, {PressOk([](CVexaCustomDialog& dialog) {
            dialog.FormView().SetCheck(IDC_WORK_FOR_ME, 0);
            dialog.FormView().SetCheck(IDC_WORK_FOR_ALL, 1);
        })});
    // Only the move is called; no service notice, as the tasks run here.
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"move 1"}));
    EXPECT_EQ(g_DataFolder, DataRootBelow(shared_));
    EXPECT_NE(g_DataFolder, before);
    EXPECT_TRUE(fs::exists(Data("tasks.tsk")));
    EXPECT_EQ(SavedOptions().WorkForUser, 1);
    // The new folder's WorkFor.dat records the choice as 1.
    std::ifstream workFor(WideToPath(g_DataFolder + L"WorkFor.dat"));
    std::string choice;
    workFor >> choice;
    EXPECT_EQ(choice, "1");
}

// A run writes into the data folder from its start to its end: while one runs, the data does
// not move, and the user is told why.
TEST_F(MainFrameCommandsTest, WhileATaskRunsTheDataFolderStays) {
    const std::wstring before = g_DataFolder;
    CTaskListItem running;
    running.Task.Name = L"running";
    tw::ClaimTaskId(running.Task);
    running.State = 2;
    const int id = AddTaskListItem(running)->Task.ID;
    Run(40135, {PressOk([](CVexaCustomDialog& dialog) {
            dialog.FormView().SetCheck(IDC_WORK_FOR_ME, 0);
            dialog.FormView().SetCheck(IDC_WORK_FOR_ALL, 1);
        })});
    // Removed straight after Run, so the item does not stay in the list for later tests.
    RemoveTaskListItem(id);
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_EQ(g_DataFolder, before);
    ASSERT_FALSE(AnsweredMessages().empty());
    EXPECT_TRUE(AnsweredMessages().back().Text.StartsWith("Tasks are running.")) << AnsweredMessages().back().Text;
}

TEST_F(MainFrameCommandsTest, TheConnectionManagerWritesTheFileEvenAfterCancel) {
    // Removed first, so its presence proves the manager wrote it after Cancel.
    fs::remove(Data("connections.dat"));
    Run(40138, {[](wxDialog& dialog) {
            EXPECT_NE(dynamic_cast<CMysqlManagerDlg*>(&dialog), nullptr);
            dialog.EndModal(wxID_CANCEL);
        }});
    EXPECT_TRUE(fs::exists(Data("connections.dat")));
}

TEST_F(MainFrameCommandsTest, NewTaskOpensTheTaskTypesOrTheWizardOfTheType) {
    bool listed = false;
    Run(40102, {[&](wxDialog& dialog) {
            listed = dynamic_cast<CCreateTaskDlg*>(&dialog) != nullptr;
            dialog.EndModal(wxID_CANCEL);
        }});
    EXPECT_TRUE(listed);
    // Stays -1 if the dialog that opens is not a CWizardSheet.
    int type = -1;
    Run(40196, {[&](wxDialog& dialog) {
            if (auto* wizard = dynamic_cast<CWizardSheet*>(&dialog)) type = wizard->Task.Type;
            dialog.EndModal(wxID_CANCEL);
        }});
    EXPECT_EQ(type, 6);
}

TEST_F(MainFrameCommandsTest, PagesBarsTrayAndAboutGoToTheWindowAndOtherIdsDoNothing) {
    // Every id that Execute handles. The loop below checks that each other id from 40100 to 40199
    // returns false.
    const std::set<int> acting{40102, 40132, 40133, 40134, 40135, 40136, 40137, 40138, 40162, 40166, 40167, 40176,
                               40177, 40178, 40181, 40182, 40187, 40190, 40191, 40192, 40193, 40194, 40195, 40196};
    for (const int id : {40162, 40166, 40167, 40176, 40177, 40178, 40181, 40182, 40187})
        EXPECT_TRUE(commands_.Execute(id));
    // Of the nine ids, four reach the window; the other five open pages.
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"about", "error bar", "logs bar", "restore"}));
    ASSERT_EQ(host_.pages.size(), 5u);
    EXPECT_EQ(host_.pages[3], WebAddress(WebPage::Home));
    // The five pages are all different addresses.
    EXPECT_EQ(std::set<std::wstring>(host_.pages.begin(), host_.pages.end()).size(), 5u);
    for (const std::wstring& page : host_.pages) EXPECT_TRUE(page.starts_with(L"https://"));

    host_.calls.clear();
    // Removed so that its absence proves no unhandled id saved the options.
    fs::remove(Data("options.dat"));
    for (int id = 40100; id <= 40199; ++id) {
        if (acting.contains(id)) continue;
        EXPECT_FALSE(commands_.Execute(id)) << id;
    }
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_FALSE(fs::exists(Data("options.dat")));
    EXPECT_TRUE(AnsweredMessages().empty());
}

}  // namespace
}  // namespace tw::test
