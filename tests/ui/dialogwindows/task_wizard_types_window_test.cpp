// Every task type's wizard walked by a user to Finish against the test server, with the real
// task manager: the pages in the order the type shows them, the task the pages describe in
// tasks.tsk, and what the creation does with it (a scheduled task started, an unscheduled one
// offered to run, Yes running it to "Finished."). Cancel on the last page leaves no trace.
#include "PageControlIds.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GuiTest.h"
#include "WizardDriving.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "engine/MySqlTestPeer.h"
#include "execution/ExecutionFixture.h"
#include "execution/link/HeadlessTaskHost.h"
#include "execution/manager/TaskManager.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/StorePaths.h"
#include "stores/StoresFixture.h"
#include "stores/TaskFolderNames.h"
#include "support/TestSupport.h"
#include "ui/controls/trees/DatabaseTreeCtrl.h"
#include "ui/controls/widgets/MyComboBox.h"
#include "ui/dialogs/pages/WizardPageTable.h"
#include "ui/dialogs/pages/WizardServerPages.h"
#include "ui/dialogs/restore/AddBackupFilesPage.h"
#include "ui/dialogs/restore/AddFolderDlg.h"
#include "ui/dialogs/restore/RecoveryDbsPage.h"
#include "ui/dialogs/selection/SelectDbsPage.h"
#include "ui/dialogs/wizard/CreateTaskDlg.h"
#include "ui/dialogs/wizard/WizardSheet.h"

namespace task_wizard_types_window_test {

using namespace tw::test;
namespace fs = std::filesystem;

// Scans the task's databases in order and returns the first whose wide name matches exactly, or
// nullptr when none does. The pointer points into the task's vector, so it is only good while that
// vector is left unchanged.
const TDatabaseItem* FindDatabase(const TTask& task, const std::wstring& name) {
    const auto& databases = task.BackupOptions.arrDatabase;
    const auto found =
        std::find_if(databases.begin(), databases.end(), [&](const TDatabaseItem& item) { return item.Name == name; });
    return found == databases.end() ? nullptr : &*found;
}

// On the databases page: the one database `name` checked, every other left out.
void CheckOnlyDatabase(CWizardSheet& sheet, const std::wstring& name) {
    // The reference dynamic_cast throws std::bad_cast if the shown page is not the databases page,
    // so this helper is only called from that page's action.
    CDatabaseTreeCtrl& tree = *dynamic_cast<CWizardSelectDbsPage&>(*sheet.ShownPage()).Tree();
    // Everything is unchecked first, so databases the refresh checked by default do not stay in
    // the task next to the one picked here.
    tree.UncheckAll();
    const wxTreeItemId mine = TopItem(tree, name);
    // ASSERT in a void helper returns only from the helper: the walk goes on and fails on its
    // later checks.
    ASSERT_TRUE(mine.IsOk());
    tree.SetCheckState(mine, kCheckChecked);
}

// Each test gets the stores set up by StoresTest, the program's texts, a shown frame as the
// wizard's parent, and a running task manager reporting through host_. New task rows are recorded
// in list_. TearDown stops and clears all of these and empties the global task table before the
// stores go.
class TaskWizardTypes : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        // The frame is a top-level wx window, so it is released with Destroy in TearDown, not with
        // delete.
        frame_ = new wxFrame(nullptr, wxID_ANY, "Tarnwell for MySQL");
        frame_->Show();
        // New rows go into list_, so a test can check which task ID the creation added last.
        SetNewTaskList(&list_);
        // A start that does not return 1 ends the test in SetUp.
        ASSERT_EQ(g_TaskManager.Start(&host_, 1), 1);
    }
    void TearDown() override {
        // Tasks are cleared before the manager stops, and both happen before the list hook is
        // reset and the frame is destroyed, so this is the reverse of SetUp.
        g_TaskManager.ClearAllTasks();
        g_TaskManager.Stop(1);
        SetNewTaskList(nullptr);
        frame_->Destroy();
        {
            // The global list and index are emptied while the table lock is held. Without this,
            // the next test would see tasks left from this one.
            const auto table = tw::LockTaskTable();
            g_TaskList.clear();
            g_TaskIndex.clear();
        }
        StoresTest::TearDown();
    }

    // Reads the task list file the wizard writes. If the file does not exist yet, the result is
    // empty. A load that fails is reported, but whatever was read is still returned.
    static std::vector<TTask> StoredTasks() {
        std::vector<TTask> stored;
        if (fs::exists(tw::WideToPath(tw::TaskListFilePath()))) {
            EXPECT_EQ(LoadTaskList(stored, tw::TaskListFilePath()), 0);
        }
        return stored;
    }

    // Host passed to the task manager in SetUp.
    CHeadlessTaskHost host_;
    wxFrame* frame_ = nullptr;
    // Filled through SetNewTaskList. Its rows hold the IDs of the tasks the creation added.
    CRecordingList list_;
};

// One row per walk: the type, whether a restore from files picks some items (its recovery
// page), whether the task runs on a schedule, and the answer to "run it now?".
struct TWalk {
    int type;
    // Used only by type 3 walks. It picks between restoring some items and restoring all.
    bool someItems;
    // Only scheduled walks set a daily schedule. Unscheduled walks get the run-now question.
    bool scheduled;
    // Queued for the run-now question, so it is used only when scheduled is false.
    int runAnswer;
};

// Walks each type's wizard to Finish in one pass of eight rows. Each row then checks the page
// order, the record stored in the task list file, and what the task manager did with the new task.
TEST_F(TaskWizardTypes, EveryTypeWalkedToFinishCreatesTheTaskItsPagesDescribe) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    // The second server is the destination that copies of whole databases need.
    TW_REQUIRE_PEER(peer2, FindMariaDb("MARIADB2"));
    ScratchDatabase db(peer);
    // Two tables t1 and t2. The type 4 and type 2/5 checks expect exactly two entries in the table
    // list.
    db.Query("CREATE TABLE t1 (n INT PRIMARY KEY); CREATE TABLE t2 (n INT); INSERT INTO t1 VALUES (1)");
    // The saved connections are picked by index: 0 is this server and 1 is the second one, in the
    // order they are saved here.
    SaveTestServer(peer);
    // A copy of the whole database goes to another server: onto the source it would be refused.
    AddSavedServer(PeerConnection(peer2), L"Second server");
    TempDir temp;
    const fs::path backupFolder = temp.path() / "backups";
    const fs::path restoreFolder = temp.path() / "restore";
    fs::create_directories(restoreFolder);
    // The restore's target name, for example "shop_r" for a scratch database named "shop". The SQL
    // file creates it, and types 2 and 5 type it as the new database.
    const std::wstring restored = db.wname() + L"_r";
    const fs::path sqlFile = restoreFolder / "shop.sql";
    // The file builds the restored database with t1 and t2, so the type 3 walk that picks some
    // items finds two tables and can leave t2 out.
    WriteFileBytes(sqlFile, "CREATE DATABASE IF NOT EXISTS `" + tw::WideToUtf8(restored) + "`;\nUSE `" +
                                tw::WideToUtf8(restored) +
                                "`;\nCREATE TABLE t1 (n INT);\nCREATE TABLE t2 (n INT);\nINSERT INTO t1 VALUES (1);\n");
    // The folder prompt of the add page opens at the options' data folder.
    TOptions options = tw::CopyOptions();
    // The add page's folder prompt opens at the data folder, so accepting the offer adds
    // restoreFolder and its shop.sql.
    options.DataPath = tw::PathToWide(restoreFolder);
    tw::ReplaceOptions(options);
    // Only the type 6 walk runs its task. The from_wizard table it creates is looked for after
    // "Finished.".
    const std::wstring script = L"CREATE TABLE `" + db.wname() + L"`.from_wizard (n INT);";
    const std::wstring before = L"SET @wizard = 1;";
    const std::wstring after = L"SET @wizard = 2;";

    // Type 3 is walked twice, with some items and with all. Only type 0 is scheduled, and only
    // type 6 answers Yes to running now.
    for (const TWalk& walk : {TWalk{0, false, true, wxNO}, TWalk{1, false, false, wxNO}, TWalk{2, false, false, wxNO},
                              TWalk{3, true, false, wxNO}, TWalk{3, false, false, wxNO}, TWalk{4, false, false, wxNO},
                              TWalk{5, false, false, wxNO}, TWalk{6, false, false, wxYES}}) {
        // For example "Wizard 3 some" for the type 3 walk that picks some items. The name also
        // identifies the run-now question later.
        const std::wstring name = L"Wizard " + std::to_wstring(walk.type) + (walk.someItems ? L" some" : L"");
        SCOPED_TRACE(tw::WideToUtf8(name));
        // Counts taken before the walk, so the later checks look only at this walk's messages and
        // records.
        const std::size_t asked = AnsweredMessages().size();
        const std::size_t existing = StoredTasks().size();
        // Each entry pairs a wizard page id with what the user does on that page during the walk.
        std::map<int, TPageAction> actions{
            {IDD_WIZARD_TASK_NAME, [&](CWizardSheet& sheet) { Type(*sheet.ShownPage(), IDC_TASK_NAME, name); }},
            {IDD_WIZARD_SOURCE_SERVER,
             [&](CWizardSheet& sheet) {
                 ChooseConnection(sheet, 0);
                 // For type 4 the source page asks whether to read every object now. The answer is
                 // queued before the page is left.
                 if (walk.type == 4) QueueMessageAnswer(wxYES);  // read every object now
             }},
            {IDD_WIZARD_SELECT_DATABASES, [&](CWizardSheet& sheet) { CheckOnlyDatabase(sheet, db.wname()); }},
            {IDD_WIZARD_BACKUP_FILES,
             [&](CWizardSheet& sheet) {
                 Type(*sheet.ShownPage(), task_page::IDC_NEW_FILES_FOLDER, tw::PathToWide(backupFolder) + L"/");
             }},
            {IDD_WIZARD_EXECUTE_SQL,
             [&](CWizardSheet& sheet) {
                 // Only type 2 turns on the SQL commands. Type 5 passes this page untouched, so
                 // its stored UseSQLCmd is 0.
                 if (walk.type != 2) return;
                 ClickRadio(*sheet.ShownPage(), task_page::IDC_USE_SQL);
                 ClickCheck(*sheet.ShownPage(), task_page::IDC_SQL_BEGIN_USE);
                 Type(*sheet.ShownPage(), task_page::IDC_SQL_BEGIN, before);
                 Type(*sheet.ShownPage(), task_page::IDC_SQL_END, after);
             }},
            {IDD_WIZARD_SCHEDULER,
             [&](CWizardSheet& sheet) {
                 // Daily is stored as scheduler type 2, which the record check below expects.
                 if (!walk.scheduled) return;
                 ClickRadio(*sheet.ShownPage(), task_page::IDC_RUN_SCHEDULED);
                 ClickRadio(*sheet.ShownPage(), task_page::IDC_DAILY);
             }},
            {IDD_WIZARD_TASK_INFORMATION,
             [&](CWizardSheet&) {
                 // Unscheduled tasks get the run-now question. A scheduled walk queues nothing,
                 // and the check after the record confirms it was never asked.
                 if (!walk.scheduled) QueueMessageAnswer(walk.runAnswer);
             }},
            {IDD_WIZARD_DESTINATION_SERVER,
             [&](CWizardSheet& sheet) { ChooseConnection(sheet, walk.type == 3 ? 0 : 1); }},
            {IDD_WIZARD_SOURCE_DB,
             [&](CWizardSheet& sheet) {
                 ChooseConnection(sheet, 0);
                 // Names the scratch database as the source, so the stored DatabaseName and table
                 // list come from it.
                 dynamic_cast<CWizardServerPageBase&>(*sheet.ShownPage()).Databases()->SetValue(wxString(db.wname()));
                 QueueMessageAnswer(wxYES);  // read its objects now
             }},
            {IDD_WIZARD_DESTINATION_DB,
             [&](CWizardSheet& sheet) {
                 ChooseConnection(sheet, 0);
                 ClickRadio(*sheet.ShownPage(), IDC_NEW_DATABASE);
                 // The new database name is the same restored name the type 2 and 5 checks compare
                 // with DestNewDBName.
                 Type(*sheet.ShownPage(), IDC_NEW_DATABASE_NAME, restored);
             }},
            {IDD_WIZARD_ADD_BACKUP_FILES,
             [&](CWizardSheet& sheet) {
                 // Adds the folder the prompt offers, which is restoreFolder because of the
                 // options set above.
                 AddFolderAsOffered(*sheet.ShownPage(), restore_page::IDC_ADD_FOLDER);
                 ClickRadio(*sheet.ShownPage(),
                            walk.someItems ? restore_page::IDC_RESTORE_SOME : restore_page::IDC_RESTORE_ALL);
                 QueueMessageAnswer(wxYES);  // the question about DROP statements
             }},
            {IDD_WIZARD_RECOVERY_DATABASES,
             [&](CWizardSheet& sheet) {
                 // Unchecks every level 2 node named t2. The type 3 check then expects t2 at state
                 // 1 and t1 at 3.
                 auto& page = dynamic_cast<CWizardRecoveryDbsPage&>(*sheet.ShownPage());
                 for (const auto& [item, node] : page.Items())
                     if (node.Level == 2 && node.Text == L"t2") page.Tree()->SetCheckState(item, kCheckUnchecked);
             }},
            {IDD_WIZARD_ENTER_SQL,
             [&](CWizardSheet& sheet) { Type(*sheet.ShownPage(), task_page::IDC_SQL_BEGIN, script); }},
        };
        // The walker is built before CreateNewTask opens the wizard, so it is in place when the
        // first page shows.
        CWizardWalker walker(actions);
        CreateNewTask(frame_, TaskTypeOf(walk.type));

        // A non-empty Stuck text says where the walk could not go on.
        ASSERT_TRUE(walker.Stuck().empty()) << tw::WideToUtf8(walker.Stuck());
        std::vector<int> expected;
        // The expected order is the type's page table with one page dropped for type 3. Picking
        // some items skips the backup files view page; restoring all skips the recovery databases
        // page.
        for (const int id : WizardPageIds(kTaskTypes[walk.type])) {
            if (walk.type == 3 && id == (walk.someItems ? IDD_WIZARD_BACKUP_FILES_VIEW : IDD_WIZARD_RECOVERY_DATABASES))
                continue;
            expected.push_back(id);
        }
        EXPECT_EQ(walker.Seen(), expected);
        // Every question of the walk (reading the catalogue, DROP statements, running now) is Yes
        // or No: none offers a Cancel that would only do what No does.
        for (std::size_t i = asked; i < AnsweredMessages().size(); ++i) {
            // Only messages styled Yes/No are checked. For those, a Cancel button is a failure.
            if (AnsweredMessages()[i].Style & wxYES_NO) {
                EXPECT_FALSE(AnsweredMessages()[i].Style & wxCANCEL) << AnsweredMessages()[i].Text;
            }
        }

        // The record as tasks.tsk holds it.
        const std::vector<TTask> stored = StoredTasks();
        // Exactly one new record per walk, and it is the last one in the file.
        ASSERT_EQ(stored.size(), existing + 1);
        const TTask& task = stored.back();
        EXPECT_EQ(task.Name, name);
        EXPECT_EQ(task.Type, walk.type);
        EXPECT_EQ(task.UseScheduler, walk.scheduled ? 1 : 0);
        if (walk.scheduled) {
            EXPECT_EQ(task.SchedulerData.SchedulerType, 2);
        }
        // Type 3 restores from files, so its source server is not compared.
        if (walk.type != 3) {
            EXPECT_EQ(task.SourceServer.Host, tw::Utf8ToWide(peer.host));
            EXPECT_EQ(task.SourceServer.Port, static_cast<int>(peer.port));
        }
        if (walk.type >= 1 && walk.type <= 5) {
            // Types 1 and 4 picked saved connection 1 on the destination page. Types 2, 3 and 5
            // picked 0, the first server.
            const MariaDbPeer& destination = walk.type == 1 || walk.type == 4 ? peer2 : peer;
            EXPECT_EQ(task.DestinationServer.Host, tw::Utf8ToWide(destination.host));
            EXPECT_EQ(task.DestinationServer.Port, static_cast<int>(destination.port));
        }
        switch (walk.type) {
            case 0:
                // The folder is stored as typed, with its trailing slash, and the page has created
                // it by Finish. Type 0 then goes on to the database check shared with types 1 and
                // 4.
                EXPECT_EQ(task.BackupFilesOptions.DataToNewPath, tw::PathToWide(backupFolder) + L"/");
                EXPECT_TRUE(fs::is_directory(backupFolder));
                [[fallthrough]];
            case 1:
            case 4: {
                // Only the scratch database chosen, not the new ones to come.
                const TDatabaseItem* mine = FindDatabase(task, db.wname());
                ASSERT_NE(mine, nullptr);
                // The chosen database must be above state 1, and every other must be at 1 or
                // below.
                EXPECT_GT(mine->SelectState, 1);
                for (const TDatabaseItem& other : task.BackupOptions.arrDatabase) {
                    if (other.Name != db.wname()) {
                        EXPECT_LE(other.SelectState, 1) << tw::WideToUtf8(other.Name);
                    }
                }
                if (walk.type == 4) {
                    // Type 4 read every object at the source page, so both tables are in its list.
                    EXPECT_EQ(mine->arrTableList.size(), 2u);
                }
                break;
            }
            case 2:
            case 5: {
                EXPECT_EQ(task.SourceServer.DatabaseName, db.wname());
                ASSERT_EQ(task.BackupOptions.arrDatabase.size(), 1u);
                EXPECT_EQ(task.BackupOptions.arrDatabase[0].arrTableList.size(), 2u);
                EXPECT_EQ(task.ToDestinationNewDB, 1);
                EXPECT_EQ(task.DestNewDBName, restored);
                // Only the type 2 walk turned SQL commands on, and its begin and end texts are
                // checked next.
                EXPECT_EQ(task.UseSQLCmd, walk.type == 2 ? 1 : 0);
                if (walk.type == 2) {
                    EXPECT_EQ(task.SQLCmdBegin, before);
                    EXPECT_EQ(task.SQLCmdEnd, after);
                }
                break;
            }
            case 3: {
                ASSERT_EQ(task.SoureBackupList.size(), 1u);
                EXPECT_EQ(task.SoureBackupList[0].FullPath, tw::PathToWide(sqlFile));
                // Stored as 1 only for the walk that picked some items. The chosen tables are
                // checked only then.
                EXPECT_EQ(task.NotUseAllSoureFile, walk.someItems ? 1 : 0);
                if (!walk.someItems) break;
                const TDatabaseItem* chosen = FindDatabase(task, restored);
                ASSERT_NE(chosen, nullptr);
                ASSERT_EQ(chosen->arrTableList.size(), 2u);
                for (const TDatabaseObjectItem& table : chosen->arrTableList)
                    EXPECT_EQ(table.SelectState, table.Name == L"t2" ? 1 : 3) << tw::WideToUtf8(table.Name);
                break;
            }
            case 6:
                ASSERT_EQ(task.SQLStatements.size(), 1u);
                // The statement typed on the enter SQL page is stored as one entry.
                EXPECT_TRUE(task.SQLStatements[0].starts_with(L"CREATE TABLE"))
                    << tw::WideToUtf8(task.SQLStatements[0]);
                break;
        }

        // What the creation did with it.
        const bool offered = std::any_of(
            AnsweredMessages().begin() + static_cast<std::ptrdiff_t>(asked), AnsweredMessages().end(),
            [&](const AnsweredMessage& message) { return message.Text.ToStdWstring() == RunNowQuestion(name); });
        EXPECT_EQ(offered, !walk.scheduled);
        ASSERT_FALSE(list_.rows.empty());
        // The last row the creation reported is the stored task's ID.
        EXPECT_EQ(list_.rows.back(), task.ID);
        CTaskListItem* item = nullptr;
        {
            // The item is looked up while the task table lock is held.
            const auto table = tw::LockTaskTable();
            item = GetTaskListItem(task.ID);
        }
        ASSERT_NE(item, nullptr);
        // Creation makes a logs folder named after the task's ID.
        EXPECT_TRUE(fs::is_directory(tw::WideToPath(tw::LogsFolder() + tw::TaskFolderNameForId(task.ID))));
        if (walk.scheduled) {
            // A scheduled task leaves state 1 once the manager starts it.
            EXPECT_TRUE(PumpUntil([&] { return item->State != 1; }));  // started: waiting for its time
        } else if (walk.runAnswer == wxYES) {
            // Yes runs the task. The run log must go from "Running..." to "Finished.", and the
            // script's table must then exist.
            ASSERT_TRUE(PumpUntil([&] { return HasText(CurrentRunLog(item->LogSetId), L"Finished."); }));
            const auto texts = TextsOf(CurrentRunLog(item->LogSetId));
            EXPECT_EQ(texts.front(), L"Running...");
            EXPECT_EQ(texts.back(), L"Finished.");
            EXPECT_EQ(db.Query("SHOW TABLES LIKE 'from_wizard'"), "from_wizard");
        } else {
            // After No the task stays at state 1, the same state the scheduled case waits to
            // leave.
            EXPECT_EQ(item->State, 1);  // "No": it waits for the user
        }
    }
}

// The destination page makes the check that the copy's run makes before it changes anything:
// a copy the run would refuse keeps the user on the page with the run's reason, a destination
// that does not answer is a question whose No stays, and another destination then goes on to
// Finish.
TEST_F(TaskWizardTypes, TheDestinationPageRefusesWhatTheRunWouldRefuseAndSaysWhy) {
    // Four cases, each a copy the destination check refuses at first. The user then goes on with a
    // destination the check accepts, and the test verifies the saved destination.
    TW_REQUIRE_PEER(peer, FindMariaDb());
    TW_REQUIRE_PEER(peer2, FindMariaDb("MARIADB2"));
    ScratchDatabase db(peer);
    db.Query("CREATE TABLE t1 (n INT PRIMARY KEY)");
    // A login of the second server that may do all a copy does but drop.
    const std::string account = "'tw_wizard_nodrop_" + std::to_string(::getpid()) + "'@'%'";
    std::string error;
    ASSERT_TRUE(RunStockClient(peer2,
                               "DROP USER IF EXISTS " + account + "; CREATE USER " + account +
                                   " IDENTIFIED BY 'pw'; GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, INDEX, "
                                   "CREATE VIEW, LOCK TABLES, CREATE ROUTINE, ALTER ROUTINE, TRIGGER, EVENT, SHOW "
                                   "VIEW ON *.* TO " +
                                   account + ";",
                               {}, &error))
        << error;
    // The destructor drops the account when the test ends, including when a later ASSERT returns
    // early.
    struct DropUser {
        const MariaDbPeer& peer;
        std::string account;
        ~DropUser() { RunStockClient(peer, "DROP USER IF EXISTS " + account + ";"); }
    } dropUser{peer2, account};
    TConnection noDrop = PeerConnection(peer2);
    // Takes the text between the first two quotes, for example "'tw_wizard_nodrop_42'@'%'" gives
    // tw_wizard_nodrop_42.
    noDrop.Username = tw::Utf8ToWide(account.substr(1, account.find('\'', 1) - 1));
    noDrop.Password = L"pw";
    TConnection nobody = PeerConnection(peer2);
    nobody.Port = 1;  // nothing listens there
    SaveTestServer(peer);
    AddSavedServer(PeerConnection(peer2), L"Second server");
    AddSavedServer(noDrop, L"Second server, no drop");
    AddSavedServer(nobody, L"Nobody");
    // These indices follow the save order just above: the source first, then the three added
    // connections.
    enum { kSource = 0, kSecond = 1, kNoDrop = 2, kNobody = 3 };

    const struct {
        const char* why;
        int type;
        int destination;  // the saved connection first chosen
        // A part of the refusal text that must appear among the messages of the first try.
        std::wstring said;
    } cases[] = {
        {"onto the source itself", 1, kSource,
         L"The copy is refused: the destination is the source server itself, and the database " + db.wname() +
             L" would be copied onto itself, dropped before it is read."},
        {"a login that may not drop", 4, kNoDrop,
         L"may not drop and create again the database " + db.wname() + L", which the copy replaces"},
        {"into its own name on the source", 5, kSource, L"The copy is refused: the destination is the source server"},
        {"a destination that does not answer", 1, kNobody, L"Failed to connect to the destination MySQL server!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::wstring first;
        bool stayed = false;
        // Tries the first destination, then goes on with one the run takes.
        const auto tryDestination = [&](CWizardSheet& sheet, const std::function<void(int)>& choose) {
            choose(c.destination);
            const std::size_t asked = AnsweredMessages().size();
            const int page = sheet.CurrentPage();
            Press(sheet, wxID_OK);
            stayed = sheet.CurrentPage() == page;
            for (std::size_t i = asked; i < AnsweredMessages().size(); ++i)
                first += AnsweredMessages()[i].Text.ToStdWstring() + L"\n";
            // For type 5 the retry stays on the source server. Only the new name changes, to the
            // _copy name typed below.
            choose(c.type == 5 ? kSource : kSecond);
        };
        CWizardWalker walker({
            {IDD_WIZARD_SOURCE_SERVER,
             [&](CWizardSheet& sheet) {
                 ChooseConnection(sheet, kSource);
                 if (c.type == 4) QueueMessageAnswer(wxYES);  // read every object now
             }},
            {IDD_WIZARD_SELECT_DATABASES, [&](CWizardSheet& sheet) { CheckOnlyDatabase(sheet, db.wname()); }},
            {IDD_WIZARD_SOURCE_DB,
             [&](CWizardSheet& sheet) {
                 ChooseConnection(sheet, kSource);
                 dynamic_cast<CWizardServerPageBase&>(*sheet.ShownPage()).Databases()->SetValue(wxString(db.wname()));
                 QueueMessageAnswer(wxYES);  // read its objects now
             }},
            {IDD_WIZARD_DESTINATION_SERVER,
             [&](CWizardSheet& sheet) { tryDestination(sheet, [&](int index) { ChooseConnection(sheet, index); }); }},
            {IDD_WIZARD_DESTINATION_DB,
             [&](CWizardSheet& sheet) {
                 tryDestination(sheet, [&](int index) {
                     ChooseConnection(sheet, index);
                     ClickRadio(*sheet.ShownPage(), IDC_NEW_DATABASE);
                     // The source's own database first: the user says to use it, as it exists.
                     const bool own = first.empty();
                     Type(*sheet.ShownPage(), IDC_NEW_DATABASE_NAME, own ? db.wname() : db.wname() + L"_copy");
                     if (own) QueueMessageAnswer(wxYES);
                 });
             }},
            {IDD_WIZARD_TASK_INFORMATION, [](CWizardSheet&) { QueueMessageAnswer(wxNO); }},  // not run now
        });
        // Counted before the wizard opens, so exactly one new record is expected after Finish.
        const std::size_t existing = StoredTasks().size();
        CreateNewTask(frame_, TaskTypeOf(c.type));

        EXPECT_TRUE(stayed);
        // The refusal or connect failure must name the case's reason somewhere in what the first
        // OK raised.
        EXPECT_NE(first.find(c.said), std::wstring::npos) << tw::WideToUtf8(first);
        ASSERT_TRUE(walker.Stuck().empty()) << tw::WideToUtf8(walker.Stuck());
        const std::vector<TTask> stored = StoredTasks();
        ASSERT_EQ(stored.size(), existing + 1);
        // For type 5 the accepted destination is the source server itself. Every other case ends
        // on the second server with its own login.
        EXPECT_EQ(stored.back().DestinationServer.Port, static_cast<int>(c.type == 5 ? peer.port : peer2.port));
        EXPECT_EQ(stored.back().DestinationServer.Username, tw::Utf8ToWide(c.type == 5 ? peer.user : peer2.user));
    }
}

// Cancel on the last page, once the user confirms, must not add to the task list file, the
// recorded rows or the global task table.
TEST_F(TaskWizardTypes, CancelOnTheLastPageLeavesTheTaskListAsItWas) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    SaveTestServer(peer);
    TTask existing;
    existing.ID = 1;
    existing.Name = L"Nightly";
    // A record already on disk, so the test can show that Cancel leaves existing content byte for
    // byte as it was.
    ASSERT_EQ(AppendTask(existing, g_DataFolder, tw::TaskListFilePath()), 0);
    const std::string before = FileBytes(tw::TaskListFilePath());

    bool reachedTheEnd = false;
    CWizardWalker walker({
        {IDD_WIZARD_SOURCE_SERVER, [](CWizardSheet& sheet) { ChooseConnection(sheet, 0); }},
        {IDD_WIZARD_ENTER_SQL,
         [](CWizardSheet& sheet) { Type(*sheet.ShownPage(), task_page::IDC_SQL_BEGIN, L"DO 1;"); }},
        {IDD_WIZARD_TASK_INFORMATION,
         [&](CWizardSheet& sheet) {
             // True only if the statement typed on the enter SQL page reached the sheet's task by
             // the last page.
             reachedTheEnd = sheet.Task.SQLStatements.size() == 1;
             // Typed settings go only after the user says so.
             QueueMessageAnswer(wxYES);
             const std::size_t asked = AnsweredMessages().size();
             // Cancel asks exactly one question, which takes the Yes queued above.
             Press(sheet, wxID_CANCEL);
             EXPECT_EQ(AnsweredMessages().size(), asked + 1);
         }},
    });
    CreateNewTask(frame_, TaskType::SqlScript);
    EXPECT_TRUE(walker.Stuck().empty()) << tw::WideToUtf8(walker.Stuck());
    EXPECT_TRUE(reachedTheEnd);
    EXPECT_EQ(FileBytes(tw::TaskListFilePath()), before);
    EXPECT_TRUE(list_.rows.empty());
    const auto table = tw::LockTaskTable();
    // The record appended before the wizard went only to the file, so the global table is expected
    // to stay empty.
    EXPECT_TRUE(g_TaskList.empty());
}

}  // namespace task_wizard_types_window_test
