// The task dialogs as a new user meets them, against the real peers: from an empty data folder
// the wizard creates one task of each type, each is run from the task list and leaves what its
// type promises, the backup task is edited to incremental and run after a change, and the task
// list read back from disk holds all seven tasks with their settings.
#include "../dialogwindows/PageControlIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../dialogwindows/WizardDriving.h"
#include "TaskListFixture.h"
#include "core/store/TaskStore.h"
#include "execution/ExecutionFixture.h"
#include "execution/RunnerTestSupport.h"
#include "execution/delivery/ArchiveDriver.h"
#include "execution/upload_test_peers.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "res/templates/WizardPageIds.h"
#include "stores/StorePaths.h"
#include "ui/controls/widgets/MyComboBox.h"
#include "ui/dialogs/editor/EditSheet.h"
#include "ui/dialogs/pages/WizardServerPages.h"
#include "ui/dialogs/restore/AddBackupFilesPage.h"
#include "ui/dialogs/restore/AddFolderDlg.h"
#include "ui/dialogs/selection/SelectDbsPage.h"
#include "ui/dialogs/wizard/CreateTaskDlg.h"
#include "ui/main/startup/StartupLoader.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Command ids handed to CTaskListDlg::MenuIdOf, as the list's context menu gives them.
constexpr int kEditCommand = 40103;
constexpr int kRunNowCommand = 40124;
// Set in the compression settings of type 0, typed into the restore's password prompt, and
// compared after the restart.
const std::wstring kZipPassword = L"geh eim!";

// The test server and the second instance as the saved connections, in that order.
void SaveBothServers(const MariaDbPeer& first, const MariaDbPeer& second) {
    // The entries are kept in order, so the wizard steps' ChooseConnection(sheet, 0) reaches the
    // test server and index 1 the second instance; their IDs are 7 and 8.
    std::vector<TConnectionEntry> entries;
    for (const auto& [peer, name] : {std::pair{&first, L"Test server"}, std::pair{&second, L"Second server"}}) {
        TConnectionEntry entry;
        // Only the TConnection base is filled from the peer; ID and Name belong to the entry and
        // are set after it.
        static_cast<TConnection&>(entry) = PeerConnection(*peer);
        entry.ID = static_cast<int>(entries.size()) + 7;
        entry.Name = name;
        entries.push_back(entry);
    }
    // Replaces the whole saved list under its lock.
    const std::lock_guard lock(g_ConnectionsLock);
    g_Connections = entries;
}

// The sample tables and view, with a trigger, a procedure and an event beside them.
void MakeFixtureSchema(const MariaDbPeer& peer, const std::string& name) {
    // The event is created DISABLE, so it never runs during the test and cannot change audit
    // between checksum comparisons.
    MakeSampleDatabase(peer, name);
    Sql(peer,
        "CREATE TABLE audit (n INT);"
        "CREATE TRIGGER t1_count AFTER INSERT ON t1 FOR EACH ROW INSERT INTO audit VALUES (NEW.id);"
        "CREATE PROCEDURE add_row(IN k VARCHAR(20)) INSERT INTO t2 VALUES (k, NULL);"
        "CREATE EVENT nightly ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM audit;",
        name);
}

// The error_code overload makes a missing root give an empty list instead of throwing. Matching is
// by suffix of the whole path string, so ".zip" also matches ".sql.zip". The result is sorted so
// its order is stable.
std::vector<fs::path> FilesUnder(const fs::path& root, const std::string& extension) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
        if (entry.is_regular_file() && entry.path().string().ends_with(extension)) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Searches the raw text of every .eml file under the TW_SMTP_MAILDIR folder for the marker; the
// marker is the unique subject, so only this run's mails count.
std::vector<std::string> MailsWith(const std::string& marker) {
    std::vector<std::string> mails;
    for (const fs::path& file : FilesUnder(PeerEnv("TW_SMTP_MAILDIR"), ".eml")) {
        std::string text = ReadFileBytes(file);
        if (text.find(marker) != std::string::npos) mails.push_back(std::move(text));
    }
    return mails;
}

// Start-up without a splash window.
class CSilentStartup : public CStartupProgress {
public:
    // Every step is a no-op, so the loader shows nothing.
    void SetRange(int) override {}
    void ShowProgress(const std::wstring&, int) override {}
    void Done() override {}
};

// A copy the user makes through the wizard: its type and the name it gets.
struct TCopyCase {
    int type;
    const wchar_t* name;
};

// Unlike TaskListTest, this fixture uses the global g_TaskManager and a view from
// CreateTaskListView registered by SetNewTaskList, as the program does.
class EveryTaskTypeWindow : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        frame_ = new HostFrame;
        frame_->View = CreateTaskListView(frame_, *frame_);
        frame_->Show();
        SetNewTaskList(frame_->View);
    }
    // The view is unregistered before it is destroyed, and the manager stopped before the frame
    // goes. After Settle, the task table is cleared under its lock so the next test starts with no
    // tasks.
    void TearDown() override {
        g_TaskManager.ClearAllTasks();
        SetNewTaskList(nullptr);
        frame_->View->Destroy();
        g_TaskManager.Stop(1);
        frame_->Destroy();
        Settle();
        {
            const auto table = LockTaskTable();
            g_TaskList.clear();
            g_TaskIndex.clear();
        }
        StoresTest::TearDown();
    }

    CVexaGridCtrl& Grid() { return *frame_->View->Grid(); }

    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, CTaskListDlg::MenuIdOf(id));
        event.SetEventObject(frame_->View);
        frame_->View->GetEventHandler()->ProcessEvent(event);
    }

    // ASSERT_GE here ends only this helper when the task has no row (-1); the caller goes on.
    void SelectTask(int id) {
        const int row = frame_->View->RowOfTask(id);
        ASSERT_GE(row, 0);
        Grid().ClearSelection();
        Grid().SetGridCursor(row, 0);
        Grid().SelectRow(row, true);
        Settle();
    }

    // Walks the wizard of the type with the page actions; returns the new task's id.
    int CreateThroughWizard(int type, const std::map<int, TPageAction>& actions) {
        const std::size_t before = StoredCount();
        CWizardWalker walker(actions);
        CreateNewTask(frame_, TaskTypeOf(type));
        EXPECT_TRUE(walker.Stuck().empty()) << WideToUtf8(walker.Stuck());
        std::vector<TTask> stored;
        EXPECT_EQ(LoadTaskList(stored, TaskListFilePath()), 0);
        if (stored.size() != before + 1) {
            ADD_FAILURE() << "no task was added";
            return -1;
        }
        return stored.back().ID;
    }

    static TTask Record(int id) {
        TTask task;
        CopyTaskRecord(id, task);
        return task;
    }

    // Returns 0 while no task-list file exists yet, as in a fresh data folder.
    static std::size_t StoredCount() {
        std::vector<TTask> stored;
        if (!fs::exists(WideToPath(TaskListFilePath()))) return 0;
        LoadTaskList(stored, TaskListFilePath());
        return stored.size();
    }

    // Runs the task with the list's Run command and waits for its run log to end.
    std::vector<std::wstring> RunFromList(int id) {
        SelectTask(id);
        // The yes is queued before the command so a question the Run command puts is answered.
        QueueMessageAnswer(wxYES);
        Command(kRunNowCommand);
        CTaskListItem* item = GetTaskListItem(id);
        EXPECT_NE(item, nullptr);
        if (!item) return {};
        // The wait ends when the item's State is 1 and its run log has entries. The log must also
        // hold "Finished." or end in an entry of LogType 1, so a failed run ends the wait too, and
        // the caller's check of log.back() then prints the log.
        const bool ended = PumpUntil(
            [&] {
                const auto entries = CurrentRunLog(item->LogSetId);
                return item->State == 1 && !entries.empty() &&
                       (HasText(entries, L"Finished.") || entries.back().LogType == 1);
            });
        EXPECT_TRUE(ended);
        return TextsOf(CurrentRunLog(item->LogSetId));
    }

    // Joins the log texts one per line for failure messages.
    static std::string Lines(const std::vector<std::wstring>& texts) {
        std::string out;
        for (const std::wstring& text : texts) out += WideToUtf8(text) + "\n";
        return out;
    }

    HostFrame* frame_ = nullptr;
};

TEST_F(EveryTaskTypeWindow, EveryTypeMadeByTheWizardRunsFromTheListAndSurvivesARestart) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    TW_REQUIRE_PEER(peer2, FindMariaDb("MARIADB2"));
    const auto sftp = FindTransferPeer("TW_SSH_PORT", "TW_SSH_USER", "TW_SSH_PASSWORD", "TW_SSH_HOME", "TW_SSH_HOST");
    TW_REQUIRE_PEERS_FOUND(sftp && !PeerEnv("TW_SMTP_NOAUTH_PORT").empty(), "SFTP or SMTP");
    // The new task is then the only one in the file at each step.
    ASSERT_EQ(StoredCount(), 0u) << "the data folder starts empty";

    // Registered names are dropped on cleanup. The source name is registered on the second
    // instance too, because type 3 and types 1 and 4 create it there.
    DropDatabases drop(peer);
    DropDatabases drop2(peer2);
    const std::string source = drop.Add(UniqueDatabaseName("tw_every_type"));
    drop2.Add(source);
    const std::string copy2 = drop.Add(source + "_c2");
    const std::string copy5 = drop.Add(source + "_c5");
    MakeFixtureSchema(peer, source);
    const std::wstring wsource = Utf8ToWide(source);
    SaveBothServers(peer, peer2);
    TempDir temp;
    const fs::path backupFolder = temp.path() / "backups";
    const std::string remote = UniqueName("every-type");
    const std::string subject = "every-type-mail-" + remote;

    // What each page gets, whatever the type shows of them.
    const auto checkSource = [&](CWizardSheet& sheet) {
        // Only the source database ends up checked, whatever the tree had checked before.
        CDatabaseTreeCtrl& tree = *dynamic_cast<CWizardSelectDbsPage&>(*sheet.ShownPage()).Tree();
        tree.UncheckAll();
        const wxTreeItemId mine = TopItem(tree, wsource);
        ASSERT_TRUE(mine.IsOk());
        tree.SetCheckState(mine, kCheckChecked);
    };
    const auto nameIt = [](const std::wstring& name) {
        return [name](CWizardSheet& sheet) { Type(*sheet.ShownPage(), IDC_TASK_NAME, name); };
    };
    const auto sourceDb = [&](CWizardSheet& sheet) {
        // Connection 0, with the source typed as the database; the queued yes answers the question
        // about reading its objects.
        ChooseConnection(sheet, 0);
        dynamic_cast<CWizardServerPageBase&>(*sheet.ShownPage()).Databases()->SetValue(wxString(wsource));
        QueueMessageAnswer(wxYES);  // read its objects now
    };
    const auto newDatabase = [](const std::string& name) {
        return [name](CWizardSheet& sheet) {
            // A new database of the given name on connection 0.
            ChooseConnection(sheet, 0);
            ClickRadio(*sheet.ShownPage(), IDC_NEW_DATABASE);
            Type(*sheet.ShownPage(), IDC_NEW_DATABASE_NAME, Utf8ToWide(name));
        };
    };
    const auto noRunYet = [](CWizardSheet&) { QueueMessageAnswer(wxNO); };  // run it from the list

    // Keyed by type, so iterating the map visits the tasks in type order.
    std::map<int, int> ids;                       // type -> task id
    std::map<std::string, std::string> atBackup;  // the source's checksums when type 0 ran

    // 0: SQL files in a ZIP with AES, sent to the SFTP server and by mail.
    ids[0] = CreateThroughWizard(
        0, {{IDD_WIZARD_TASK_NAME, nameIt(L"Nightly files")},
            {IDD_WIZARD_SOURCE_SERVER, [](CWizardSheet& sheet) { ChooseConnection(sheet, 0); }},
            {IDD_WIZARD_SELECT_DATABASES, checkSource},
            {IDD_WIZARD_BACKUP_FILES,
             [&](CWizardSheet& sheet) {
                 // The trailing slash marks the text as a folder.
                 Type(*sheet.ShownPage(), task_page::IDC_NEW_FILES_FOLDER, PathToWide(backupFolder) + L"/");
                 ClickCheck(*sheet.ShownPage(), task_page::IDC_USE_COMPRESS);
                 // What the compression settings leave behind their OK.
                 TCompress& compress = sheet.Task.BackupFilesOptions.Compress;
                 compress.CompressFormat = 0;
                 compress.UseEncrypt = 1;
                 compress.EncryptMethod = 4;
                 compress.Strength = 128;
                 compress.Password = kZipPassword;
             }},
            {IDD_WIZARD_UPLOAD_FILES,
             [&](CWizardSheet& sheet) {
                 ClickRadio(*sheet.ShownPage(), task_page::IDC_UPLOAD);
                 ClickCheck(*sheet.ShownPage(), task_page::IDC_UPLOAD_FTP);
                 ClickCheck(*sheet.ShownPage(), task_page::IDC_UPLOAD_MAIL);
                 // What the FTP and mail settings leave behind their OK.
                 TBackupFilesOptions& files = sheet.Task.BackupFilesOptions;
                 files.FtpConnect.FTPType = 2;
                 files.FtpConnect.Host = Utf8ToWide(sftp->host);
                 files.FtpConnect.Port = sftp->port;
                 files.FtpConnect.Username = Utf8ToWide(sftp->user);
                 files.FtpConnect.Password = Utf8ToWide(sftp->password);
                 files.FtpConnect.RemoteFloder = Utf8ToWide(remote);
                 files.SMTP.Host = Utf8ToWide(PeerEnv("TW_SMTP_HOST"));
                 files.SMTP.Port = std::stoi(PeerEnv("TW_SMTP_NOAUTH_PORT"));
                 files.Email.Subject = Utf8ToWide(subject);
                 files.Email.FromAddress = L"backup@example.org";
                 files.Email.ToList = {{L"Admin", L"admin@example.org"}};
             }},
            {IDD_WIZARD_TASK_INFORMATION, noRunYet}});
    ASSERT_GE(ids[0], 0);
    {
        const auto log = RunFromList(ids[0]);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), L"Finished.") << Lines(log);
        // Snapshot right after the backup; the source changes later (from_script, added), so the
        // restore is compared against this.
        atBackup = TableChecksums(peer, source);
        // The first run leaves exactly one archive.
        const auto zips = FilesUnder(backupFolder, ".sql.zip");
        ASSERT_EQ(zips.size(), 1u) << Lines(log);
        // An AES entry carries the extra field 0x9901.
        EXPECT_NE(ReadFileBytes(zips[0]).find(std::string("\x01\x99", 2)), std::string::npos);
        // The same archive under the unique remote folder on the SFTP server, and one mail with
        // the unique subject.
        EXPECT_EQ(FilesUnder(fs::path(sftp->root) / remote, ".sql.zip").size(), 1u);
        EXPECT_EQ(MailsWith(subject).size(), 1u);
        // The restore below looks for it where the add-folder prompt opens.
        TOptions options = CopyOptions();
        options.DataPath = PathToWide(zips[0].parent_path());
        ReplaceOptions(options);
    }

    // 3: type 0's archive restored into the second instance, where the database is new.
    ids[3] = CreateThroughWizard(
        3, {{IDD_WIZARD_TASK_NAME, nameIt(L"Restore nightly")},
            {IDD_WIZARD_ADD_BACKUP_FILES,
             [&](CWizardSheet& sheet) {
                 // After the folder is added, the script waits for the password prompt that the
                 // unlock button opens, fills in kZipPassword and presses OK. Done() shows the
                 // prompt was met.
                 AddFolderAsOffered(*sheet.ShownPage(), restore_page::IDC_ADD_FOLDER);
                 CUserScript unlock({[] {
                     auto* prompt = OpenModal<CEnterPassword>();
                     if (!prompt) return false;
                     prompt->FormView().SetText(restore_page::IDC_PASSWORD, kZipPassword);
                     Press(*prompt, wxID_OK);
                     return true;
                 }});
                 Press(*sheet.ShownPage(), restore_page::IDC_UNLOCK);
                 EXPECT_TRUE(unlock.Done());
                 ClickRadio(*sheet.ShownPage(), restore_page::IDC_RESTORE_ALL);
                 QueueMessageAnswer(wxYES);  // the question about DROP statements
             }},
            {IDD_WIZARD_DESTINATION_SERVER, [](CWizardSheet& sheet) { ChooseConnection(sheet, 1); }},
            {IDD_WIZARD_TASK_INFORMATION, noRunYet}});
    ASSERT_GE(ids[3], 0);
    {
        const auto log = RunFromList(ids[3]);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), L"Finished.") << Lines(log);
        // The second instance now matches the source as it was at the backup.
        EXPECT_EQ(TableChecksums(peer2, source), atBackup);
    }

    // 1 and 4 go to the second instance, 2 and 5 to new databases beside the source.
    const std::vector<TCopyCase> copies{
        {1, L"Copy to second"}, {2, L"Copy to database"}, {4, L"Restore from server"}, {5, L"Restore from database"}};
    for (const TCopyCase& c : copies) {
        SCOPED_TRACE(c.type);
        // Type 2 goes to copy2 and type 5 to copy5, on the test server. Types 1 and 4 use the
        // source's own name on the second instance.
        const std::string target = c.type == 2 ? copy2 : c.type == 5 ? copy5 : source;
        // Types 3 and 1 have already put the source name on the second instance, so it is dropped
        // to leave the name free for the next copy there.
        if (c.type == 1 || c.type == 4) Sql(peer2, "DROP DATABASE IF EXISTS " + Quoted(source) + ";");
        // Holds the pages of every copy type; the walker acts on those the type's wizard shows.
        std::map<int, TPageAction> actions{
            {IDD_WIZARD_TASK_NAME, nameIt(c.name)},
            {IDD_WIZARD_SOURCE_SERVER,
             [&](CWizardSheet& sheet) {
                 ChooseConnection(sheet, 0);
                 if (c.type == 4) QueueMessageAnswer(wxYES);  // read every object now
             }},
            {IDD_WIZARD_SELECT_DATABASES, checkSource},
            {IDD_WIZARD_DESTINATION_SERVER, [](CWizardSheet& sheet) { ChooseConnection(sheet, 1); }},
            {IDD_WIZARD_SOURCE_DB, sourceDb},
            {IDD_WIZARD_DESTINATION_DB, newDatabase(target)},
            {IDD_WIZARD_TASK_INFORMATION, noRunYet}};
        ids[c.type] = CreateThroughWizard(c.type, actions);
        ASSERT_GE(ids[c.type], 0);
        const auto log = RunFromList(ids[c.type]);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), L"Finished.") << Lines(log);
        const MariaDbPeer& into = c.type == 1 || c.type == 4 ? peer2 : peer;
        // Compared with the source as it is now, not with the snapshot taken at the backup.
        EXPECT_EQ(TableChecksums(into, target), TableChecksums(peer, source));
    }

    // 6: a script whose rows land in a table of the source.
    ids[6] = CreateThroughWizard(
        6, {{IDD_WIZARD_TASK_NAME, nameIt(L"Fill rows")},
            {IDD_WIZARD_SOURCE_SERVER, [](CWizardSheet& sheet) { ChooseConnection(sheet, 0); }},
            {IDD_WIZARD_ENTER_SQL,
             [&](CWizardSheet& sheet) {
                 // Two statements on two lines; after the restart SQLStatements must hold two.
                 Type(*sheet.ShownPage(), task_page::IDC_SQL_BEGIN,
                      L"CREATE TABLE " + Utf8ToWide(Quoted(source)) + L".from_script (n INT);\nINSERT INTO " +
                          Utf8ToWide(Quoted(source)) + L".from_script VALUES (1), (2), (3);");
             }},
            {IDD_WIZARD_TASK_INFORMATION, noRunYet}});
    ASSERT_GE(ids[6], 0);
    {
        const auto log = RunFromList(ids[6]);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), L"Finished.") << Lines(log);
        // The trailing newline is part of what Sql returns for one row.
        EXPECT_EQ(Sql(peer, "SELECT GROUP_CONCAT(n ORDER BY n) FROM from_script;", source), "1,2,3\n");
    }

    // The backup task edited: a table added to the source and chosen, incremental chosen.
    Sql(peer, "CREATE TABLE added (k VARCHAR(40));", source);
    SelectTask(ids[0]);
    bool edited = false;
    // Runs once the edit sheet is modal. On each database-selection page it checks the source and
    // picks incremental, then presses OK; edited shows such a page was found.
    CUserScript editor({[&] {
        CEditSheet* sheet = OpenModal<CEditSheet>();
        if (!sheet) return false;
        for (int page = 0; page < sheet->PageCount(); ++page) {
            auto* databases = dynamic_cast<CWizardSelectDbsPage*>(sheet->Page(page));
            if (!databases) continue;
            CDatabaseTreeCtrl& tree = *databases->Tree();
            const wxTreeItemId mine = TopItem(tree, wsource);
            EXPECT_TRUE(mine.IsOk());
            if (mine.IsOk()) tree.SetCheckState(mine, kCheckChecked);
            ClickRadio(*databases, task_page::IDC_INCREMENTAL_BACKUP);
            edited = true;
        }
        Press(*sheet, wxID_OK);
        return true;
    }});
    Command(kEditCommand);
    ASSERT_TRUE(PumpUntil([&] { return editor.Done(); }));
    ASSERT_TRUE(edited);
    // Incremental shows up as BackupType 1 in the stored record.
    EXPECT_EQ(Record(ids[0]).BackupOptions.BackupType, 1);
    // An incremental chain begins with a full backup of its own: the earlier full runs of the
    // task were no part of it.
    {
        const auto log = RunFromList(ids[0]);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), L"Finished.") << Lines(log);
    }
    // The waits put the insert in a server second after the run above and before the next run.
    WaitForNextServerSecond(peer);
    Sql(peer, "INSERT INTO added VALUES ('after the edit');", source);
    WaitForNextServerSecond(peer);
    {
        const auto log = RunFromList(ids[0]);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), L"Finished.") << Lines(log);
        // The fragment went into the archive; the run's history names it.
        const auto zips = FilesUnder(backupFolder, ".zip");
        ASSERT_FALSE(zips.empty());
        TempDir out;
        TCompress compress = Record(ids[0]).BackupFilesOptions.Compress;
        // Built from the stored compression settings, which carry the password the archives need.
        CArchiveBuilder builder(compress, PathToWide(out.path()) + L"/", L"");
        bool found = false;
        for (const fs::path& zip : zips) {
            builder.Extract(PathToWide(zip), PathToWide(out.path() / zip.stem()));
            for (const fs::path& file : FilesUnder(out.path() / zip.stem(), ".sql")) {
                if (file.filename().string().find("_inc001") == std::string::npos) continue;
                found = true;
                EXPECT_NE(ReadFileBytes(file).find("after the edit"), std::string::npos) << file;
            }
        }
        EXPECT_TRUE(found) << Lines(log);
    }

    // A restart: the window and the task manager go, and the program's start-up reads the
    // task list from disk into a new window.
    std::map<int, TTask> before;
    // Records of all seven tasks, keyed by id, taken before everything in memory is dropped.
    for (const auto& [type, id] : ids) before[id] = Record(id);
    // The same order of teardown steps as in TearDown.
    g_TaskManager.ClearAllTasks();
    SetNewTaskList(nullptr);
    frame_->View->Destroy();
    g_TaskManager.Stop(1);
    {
        const auto table = LockTaskTable();
        g_TaskList.clear();
        g_TaskIndex.clear();
    }
    CSilentStartup progress;
    // Start-up with the silent progress reads the task list from disk into the table; a new view
    // is then created and registered.
    CStartupLoader loader(progress, 0);
    ASSERT_EQ(loader.Run(), 0);
    frame_->View = CreateTaskListView(frame_, *frame_);
    SetNewTaskList(frame_->View);
    // Row order is not part of the check, so names are compared sorted.
    ASSERT_EQ(Grid().GetNumberRows(), 7);
    std::vector<std::wstring> shown;
    for (int row = 0; row < Grid().GetNumberRows(); ++row) shown.push_back(Grid().GetCellValue(row, 0).ToStdWstring());
    std::sort(shown.begin(), shown.end());
    std::vector<std::wstring> names;
    for (const auto& [id, task] : before) names.push_back(task.Name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(shown, names);

    std::vector<TTask> stored;
    for (const auto& [id, task] : before) stored.push_back(Record(id));
    for (const TTask& task : stored) {
        SCOPED_TRACE(WideToUtf8(task.Name));
        const TTask& live = before[task.ID];
        EXPECT_EQ(task.Name, live.Name);
        EXPECT_EQ(task.Type, live.Type);
        EXPECT_EQ(task.SourceServer.Host, live.SourceServer.Host);
        EXPECT_EQ(task.SourceServer.Port, live.SourceServer.Port);
        EXPECT_EQ(task.SourceServer.DatabaseName, live.SourceServer.DatabaseName);
        EXPECT_EQ(task.DestinationServer.Port, live.DestinationServer.Port);
        EXPECT_EQ(task.BackupOptions.BackupType, live.BackupOptions.BackupType);
        EXPECT_EQ(task.BackupOptions.arrDatabase.size(), live.BackupOptions.arrDatabase.size());
        EXPECT_EQ(task.BackupFilesOptions.DataToNewPath, live.BackupFilesOptions.DataToNewPath);
        EXPECT_EQ(task.BackupFilesOptions.Compress.Password, live.BackupFilesOptions.Compress.Password);
        EXPECT_EQ(task.BackupFilesOptions.FtpConnect.Password, live.BackupFilesOptions.FtpConnect.Password);
        EXPECT_EQ(task.BackupFilesOptions.FtpConnect.RemoteFloder, live.BackupFilesOptions.FtpConnect.RemoteFloder);
        EXPECT_EQ(task.BackupFilesOptions.Email.Subject, live.BackupFilesOptions.Email.Subject);
        EXPECT_EQ(task.SoureBackupList.size(), live.SoureBackupList.size());
        EXPECT_EQ(task.DestNewDBName, live.DestNewDBName);
        EXPECT_EQ(task.SQLStatements, live.SQLStatements);
    }
    const auto byType = [&](int type) {
        return *std::find_if(stored.begin(), stored.end(), [type](const TTask& t) { return t.Type == type; });
    };
    // Values the wizard steps and the edit set, read from the records loaded at start-up.
    EXPECT_EQ(byType(0).BackupOptions.BackupType, 1);
    EXPECT_EQ(byType(0).BackupFilesOptions.UseCompress, 1);
    EXPECT_EQ(byType(0).BackupFilesOptions.Compress.EncryptMethod, 4);
    EXPECT_EQ(byType(0).BackupFilesOptions.FtpConnect.FTPType, 2);
    EXPECT_EQ(byType(0).BackupFilesOptions.UseSMTP, 1);
    ASSERT_EQ(byType(3).SoureBackupList.size(), 1u);
    EXPECT_EQ(byType(3).SoureBackupList[0].Password, kZipPassword);
    EXPECT_EQ(byType(1).DestinationServer.Port, static_cast<int>(peer2.port));
    EXPECT_EQ(byType(2).DestNewDBName, Utf8ToWide(copy2));
    EXPECT_EQ(byType(5).DestNewDBName, Utf8ToWide(copy5));
    EXPECT_EQ(byType(6).SQLStatements.size(), 2u);
}

}  // namespace
}  // namespace tw::test
