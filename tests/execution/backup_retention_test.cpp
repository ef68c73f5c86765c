// A run's keeping of its backups: a chain goes on only while its files are there and whole,
// expired chains go with their files (also those an ended run left due), and runs that went on
// after errors are kept within a bound of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/files/AtomicFile.h"
#include "core/files/ReplacingCommit.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "core/text/TextHelpers.h"
#include "execution/RunnerTestSupport.h"
#include "execution/delivery/BackupExpiry.h"
#include "execution/delivery/DailyPurge.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/BackupToFilesRun.h"
#include "execution/runners/RestoreFromFilesRunner.h"
#include "execution/runners/RunnerSupport.h"
#include "stores/BackupHistory.h"
#include "stores/ExpiredFiles.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

class BackupRetention : public TwoServerRunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        SetUpServers("tw_keep");
    }

    TTask Task(int backupType, int id) const {
        TTask task = MakeTask(0, id, PeerConnection(*peer_), {});
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(database_));
        task.BackupOptions.BackupNewDatabases = 0;
        task.BackupOptions.BackupType = backupType;
        task.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / ("out" + std::to_string(id)));
        return task;
    }

    // A run as the task manager starts it, on the test's clock.
    int Run(CTaskListItem& item) {
        std::wstring errors;
        BackupToFilesRun run(errors, item, clock_.Source());
        return run.Run();
    }

    static std::vector<TBackupHistoryEntry> History(const CTaskListItem& item) {
        std::vector<TBackupHistoryEntry> entries;
        LoadHistoryEntries(HistoryPathOf(item.Task.HistoryFilePath), entries);
        return entries;
    }

    // The next run's files get a folder of their own, named after its second.
    void NextSecond() { clock_.Step(); }

    SteppedClock clock_;
};

#define REQUIRE_SERVERS() TW_REQUIRE_PEERS_FOUND(!PeersMissing(), "MARIADB or MARIADB2")

// A fragment added to a chain whose files are gone or cut short could never be restored: the run
// says which file, makes a full backup that begins a new chain, and that chain restores.
TEST_F(BackupRetention, AChainWhoseFilesAreNotWholeIsNotContinued) {
    REQUIRE_SERVERS();
    struct Case {
        const char* what;
        int file;  // of the chain: 0 the full backup, 1 the fragment
        bool cut;  // cut short rather than deleted
        const wchar_t* said;
    };
    const std::vector<Case> cases{
        {"full backup deleted", 0, false, L"is missing"},
        {"fragment deleted", 1, false, L"is missing"},
        {"fragment cut short", 1, true, L"is incomplete"},
    };
    int id = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTaskListItem item = MakeItem(Task(1, ++id));
        WaitForNextServerSecond(*peer_);
        ASSERT_EQ(Run(item), 0) << Joined(Log());
        ChangeSampleDatabase(*peer_, database_, id);
        WaitForNextServerSecond(*peer_);
        ASSERT_EQ(Run(item), 0) << Joined(Log());
        const std::vector<TBackupHistoryEntry> chain = History(item);
        ASSERT_EQ(chain.size(), 1u);
        ASSERT_EQ(chain[0].FileList.size(), 2u);
        const std::wstring damaged = chain[0].FileList[static_cast<std::size_t>(c.file)];
        if (c.cut) {
            const std::string bytes = ReadFileBytes(WideToPath(damaged));
            WriteFileBytes(WideToPath(damaged), bytes.substr(0, bytes.size() - 20));
        } else {
            fs::remove(WideToPath(damaged));
        }
        Log();

        ChangeSampleDatabase(*peer_, database_, id + 100);
        NextSecond();
        ASSERT_EQ(Run(item), 0) << Joined(Log());
        const std::vector<std::wstring> lines = Log();
        // The path is shortened in the line; its name is whole.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
            return line.starts_with(L"The backup chain cannot go on: its file ") &&
                   line.find(LastPathPart(damaged) + L" " + c.said) != std::wstring::npos;
        })) << Joined(lines);
        const std::vector<TBackupHistoryEntry> after = History(item);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[0].IsFinish, 1);
        EXPECT_EQ(after[1].BackupTimes, 1);
        ASSERT_EQ(after[1].FileList.size(), 1u);
        EXPECT_EQ(after[1].FileList[0].find(L"_inc"), std::wstring::npos) << WideToUtf8(after[1].FileList[0]);

        const auto expected = TableChecksums(*peer_, database_);
        CTaskListItem restore = MakeItem(RestoreTask(90, PeerConnection(*peer2_), after[1].FileList));
        std::wstring errors;
        ASSERT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, restore), 0) << Joined(Log());
        EXPECT_EQ(TableChecksums(*peer2_, database_), expected);
        Sql(*peer2_, "DROP DATABASE " + Quoted(database_) + ";");
    }
}

// The entries go under the store lock and the files after it: a run ended in between (the first
// half done, as a kill leaves it) leaves whole files that no entry names, and the next run of the
// task deletes them, keeping every file an entry still names.
TEST_F(BackupRetention, FilesAnEndedRetentionLeftDueGoAtTheNextRun) {
    REQUIRE_SERVERS();
    CTaskListItem item = MakeItem(Task(0, 40));
    ASSERT_EQ(Run(item), 0) << Joined(Log());
    NextSecond();
    ASSERT_EQ(Run(item), 0) << Joined(Log());
    const std::vector<TBackupHistoryEntry> before = History(item);
    ASSERT_EQ(before.size(), 2u);
    const std::wstring path = HistoryPathOf(item.Task.HistoryFilePath);
    const TExpiry expiry = ExpireHistoryEntries(path, [](const auto&, const auto&) { return std::vector<int>{0}; });
    ASSERT_EQ(expiry.Status, ExpiryStatus::Done);
    EXPECT_EQ(expiry.Files, before[0].FileList);
    ASSERT_TRUE(fs::is_regular_file(WideToPath(before[0].FileList.at(0))));
    Log();

    NextSecond();
    ASSERT_EQ(Run(item), 0) << Joined(Log());
    const std::vector<std::wstring> lines = Log();
    EXPECT_FALSE(fs::exists(WideToPath(before[0].FileList[0]))) << Joined(lines);
    EXPECT_TRUE(Logged(lines, L"Deleted 1 backup files")) << Joined(lines);
    EXPECT_TRUE(ReadExpiredFiles(path).empty());
    const std::vector<TBackupHistoryEntry> after = History(item);
    ASSERT_EQ(after.size(), 2u);
    for (const TBackupHistoryEntry& entry : after) EXPECT_EQ(HistoryFilesOnDisk(after).FirstMissingFile(entry), L"");
}

// While an error lasts, its runs are kept within the number of backups to keep, beside the last
// good backup, which stays open and whole however many follow it.
TEST_F(BackupRetention, RunsWithErrorsAreKeptWithinABoundOfTheirOwn) {
    REQUIRE_SERVERS();
    TTask task = Task(0, 50);
    task.BackupFilesOptions.DeleteBackupFileByTimes = 1;
    task.BackupFilesOptions.DeleteBuckupFileNumberByTimes = 2;
    CTaskListItem good = MakeItem(task);
    ASSERT_EQ(Run(good), 0) << Joined(Log());
    const TBackupHistoryEntry last = History(good).at(0);
    AskForAMissingTable(task);
    CTaskListItem lacking = MakeItem(task);
    std::vector<std::wstring> errorRuns;
    for (int run = 0; run < 4; ++run) {
        NextSecond();
        ASSERT_EQ(Run(lacking), -1) << Joined(Log());
        errorRuns.push_back(History(lacking).back().FileList.at(0));
    }
    const std::vector<TBackupHistoryEntry> entries = History(lacking);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].FileList, last.FileList);
    EXPECT_EQ(entries[0].IsFinish, 0);
    EXPECT_EQ(HistoryFilesOnDisk(entries).FirstMissingFile(entries[0]), L"");
    EXPECT_EQ(entries[1].FileList, std::vector<std::wstring>{errorRuns[2]});
    EXPECT_EQ(entries[2].FileList, std::vector<std::wstring>{errorRuns[3]});
    for (int run = 0; run < 2; ++run) EXPECT_FALSE(fs::exists(WideToPath(errorRuns[static_cast<std::size_t>(run)])));
}

// The task's folder set to a documents folder, and a damaged history that names the documents in
// it: neither the run's retention, nor the deletion of the files an ended run left due, nor the
// daily purge deletes anything there but the task's own backup files, and never the kept file of
// an open commit.
TEST_F(BackupRetention, InADocumentsFolderOnlyTheTasksOwnFilesAreEverDeleted) {
    REQUIRE_SERVERS();
    const fs::path documents = temp_.path() / "Documents";
    TTask task = Task(0, 60);
    task.BackupFilesOptions.DataToNewPath = PathToWide(documents);
    task.BackupFilesOptions.DeleteBackupFileByTimes = 1;
    task.BackupFilesOptions.DeleteBuckupFileNumberByTimes = 1;
    task.BackupFilesOptions.DeleteBackupFileByDays = 1;
    task.BackupFilesOptions.DeleteBuckupFileNumberByDays = 1;
    CTaskListItem made = MakeItem(task);
    std::wstring relative;
    ASSERT_EQ(MakeHistoryIndexPath(task.ID, relative), 0);
    made.Task.HistoryFilePath = relative;
    CTaskListItem* item = AddTaskListItem(made);
    ASSERT_NE(item, nullptr);
    const std::wstring index = HistoryPathOf(relative);
    const std::wstring folder = DropSuffix(index, kHistoryFileName);

    const std::vector<fs::path> foreign = {
        documents / "notes.txt",
        documents / "report.sql",
        documents / "photos.zip",
        documents / "taxes" / "2023" / "return.sql",
        documents / "2020-01-01_00-00-00" / "minutes.txt",
    };
    for (const fs::path& file : foreign) {
        fs::create_directories(file.parent_path());
        WriteFileBytes(file, "the user's own\n");
    }
    // A backup file of the task's own name, and one that an open commit keeps aside.
    std::wstring name = task.Name + L"_" + task.SourceServer.Host + L"_2020-01-02_00-00-00.sql";
    SanitizeFileName(name);
    const fs::path own = documents / "2020-01-02_00-00-00" / WideToPath(name);
    fs::create_directories(own.parent_path());
    WriteFileBytes(own, "-- old\n");
    const fs::path replaced = documents / "2020-01-03_00-00-00" / WideToPath(name);
    fs::create_directories(replaced.parent_path());
    WriteFileBytes(replaced, "-- kept\n");
    ReplacingCommit open;
    DurableFile next;
    ASSERT_TRUE(next.Create(replaced));
    ASSERT_TRUE(next.Write("-- new\n"));
    ASSERT_TRUE(open.Put(next));
    const fs::path kept = ReplacingCommit::KeptName(replaced, open.Mark());
    ASSERT_TRUE(fs::is_regular_file(kept));

    // Finished entries that name all of them, older than any run; and the same files left due.
    std::vector<std::wstring> named;
    for (const fs::path& file : foreign) named.push_back(PathToWide(file));
    named.push_back(PathToWide(kept));
    const auto addDamaged = [&](const std::vector<std::wstring>& files) {
        TBackupHistoryEntry entry;
        entry.Date = entry.LastDate = 1000;
        entry.IsFinish = 1;
        entry.FileList = files;
        ASSERT_EQ(AppendHistoryEntry(entry, folder, index), 0);
    };
    addDamaged(named);
    addDamaged({PathToWide(own)});
    ASSERT_EQ(WriteExpiredFiles(index, named), 0);

    ASSERT_EQ(Run(*item), 0) << Joined(Log());
    std::vector<std::wstring> lines = Log();
    EXPECT_TRUE(Logged(lines, L"Refused to delete ")) << Joined(lines);
    EXPECT_FALSE(fs::exists(own)) << Joined(lines);
    EXPECT_EQ(History(*item).size(), 1u);

    // The daily purge, a day on, of a history that names them again.
    std::vector<TBackupHistoryEntry> entries = History(*item);
    ASSERT_EQ(entries.size(), 1u);
    TBackupHistoryEntry good = entries[0];
    ASSERT_EQ(DeleteEntriesByIndex(index, L"BackupHistory", {0}), 0);
    addDamaged(named);
    good.IsFinish = 0;
    ASSERT_EQ(AppendHistoryEntry(good, folder, index), 0);
    PurgeBackupFiles(CurrentLocalTime64() + 3 * 86400);
    EXPECT_EQ(History(*item).size(), 1u);

    for (const fs::path& file : foreign) EXPECT_EQ(ReadFileBytes(file), "the user's own\n") << file;
    EXPECT_EQ(ReadFileBytes(kept), "-- kept\n");
    entries = History(*item);
    EXPECT_EQ(HistoryFilesOnDisk(entries).FirstMissingFile(entries.back()), L"");
    open.Drop();
}

}  // namespace
}  // namespace tw::test
