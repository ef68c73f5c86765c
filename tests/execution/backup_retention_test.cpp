// A run's keeping of its backups: a chain goes on only while its files are there and whole,
// expired chains go with their files (also those an ended run left due), and runs that went on
// after errors are kept within a bound of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/TextHelpers.h"
#include "execution/BackupExpiry.h"
#include "execution/BackupToFilesRunner.h"
#include "execution/RestoreFromFilesRunner.h"
#include "execution/RunnerSupport.h"
#include "execution/RunnerTestSupport.h"
#include "execution/TaskManager.h"
#include "stores/BackupHistory.h"
#include "stores/ExpiredFiles.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

class BackupRetention : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        peer_ = FindMariaDb();
        peer2_ = FindMariaDb("MARIADB2");
        if (!peer_ || !peer2_) return;
        drop_ = std::make_unique<DropDatabases>(*peer_);
        drop2_ = std::make_unique<DropDatabases>(*peer2_);
        database_ = drop_->Add(UniqueDatabaseName("tw_keep"));
        drop2_->Add(database_);
        MakeSampleDatabase(*peer_, database_);
    }

    TTask Task(int backupType, int id) const {
        TTask task = MakeTask(0, id, PeerConnection(*peer_), {});
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(database_));
        task.BackupOptions.BackupNewDatabases = 0;
        task.BackupOptions.BackupType = backupType;
        task.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / ("out" + std::to_string(id)));
        return task;
    }

    static int Run(CTaskListItem& item) {
        std::wstring errors;
        return RunBackupToFilesTask(errors, g_TaskManager, item);
    }

    static std::vector<TBackupHistoryEntry> History(const CTaskListItem& item) {
        std::vector<TBackupHistoryEntry> entries;
        LoadHistoryEntries(HistoryPathOf(item.Task.HistoryFilePath), entries);
        return entries;
    }

    // The next run's files get a folder of their own, named after its second.
    static void NextSecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

    std::optional<MariaDbPeer> peer_;
    std::optional<MariaDbPeer> peer2_;
    std::unique_ptr<DropDatabases> drop_;
    std::unique_ptr<DropDatabases> drop2_;
    std::string database_;
};

#define REQUIRE_SERVERS() TW_REQUIRE_PEERS_FOUND(peer_&& peer2_, "MARIADB or MARIADB2")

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
    const TExpiry expiry = ExpireHistoryEntries(path, [](const auto&) { return std::vector<int>{0}; });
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
    for (const TBackupHistoryEntry& entry : after) EXPECT_EQ(FirstMissingFile(entry), L"");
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
    EXPECT_EQ(FirstMissingFile(entries[0]), L"");
    EXPECT_EQ(entries[1].FileList, std::vector<std::wstring>{errorRuns[2]});
    EXPECT_EQ(entries[2].FileList, std::vector<std::wstring>{errorRuns[3]});
    for (int run = 0; run < 2; ++run) EXPECT_FALSE(fs::exists(WideToPath(errorRuns[static_cast<std::size_t>(run)])));
}

}  // namespace
}  // namespace tw::test
