// The daily purge after runs that failed, were stopped or went on after errors: the chain of
// the last good run and its history entry outlive them, whatever their age.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "core/text/TextHelpers.h"
#include "execution/RunnerTestSupport.h"
#include "execution/delivery/DailyPurge.h"
#include "execution/runners/BackupToFilesRun.h"
#include "stores/BackupHistory.h"
#include "support/TestSupport.h"

namespace tw::test {
namespace {

constexpr std::int64_t kSecondsADay = 86400;

class PurgeAfterFailedRun : public RunnerTest {
protected:
    std::vector<TBackupHistoryEntry> History(const CTaskListItem& item) const {
        std::vector<TBackupHistoryEntry> entries;
        LoadHistoryEntries(HistoryPathOf(item.Task.HistoryFilePath), entries);
        return entries;
    }

    // A run as the task manager starts it, on the test's clock.
    int Run(CTaskListItem& item) {
        std::wstring errors;
        BackupToFilesRun run(errors, item, clock_.Source());
        return run.Run();
    }

    // A backup of the whole `database` into new files below the test's folder `folder`.
    TTask BackupTask(const MariaDbPeer& peer, const std::string& database, int id, const std::string& folder) const {
        TTask task = MakeTask(0, id, PeerConnection(peer), {});
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(database));
        task.BackupOptions.BackupNewDatabases = 0;
        task.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / folder);
        return task;
    }

    // The task in the list after one whole run; `good` gets that run's entry. Null on failure.
    CTaskListItem* AddAfterAGoodRun(const TTask& task, TBackupHistoryEntry& good) {
        CTaskListItem made = MakeItem(task);
        CTaskListItem* item = AddTaskListItem(made);
        if (!item || Run(*item) != 0) {
            ADD_FAILURE() << "the good run failed: " << Joined(Log());
            return nullptr;
        }
        const std::vector<TBackupHistoryEntry> entries = History(*item);
        if (entries.size() != 1 || entries[0].FileList.size() != 1) {
            ADD_FAILURE() << "the good run left " << entries.size() << " entries";
            return nullptr;
        }
        good = entries[0];
        return item;
    }

    SteppedClock clock_;
};

TEST_F(PurgeAfterFailedRun, TheLastGoodChainOutlivesEveryRunThatFailed) {
    const auto peer = FindMariaDb();
    TW_REQUIRE_PEERS_FOUND(peer.has_value(), "MARIADB");
    DropDatabases drop(*peer);
    const std::string database = drop.Add(UniqueDatabaseName("tw_purge"));
    MakeSampleDatabase(*peer, database);

    enum class Failure { ClosedPort, Stop, WentOnAfterErrors };
    for (const Failure failure : {Failure::ClosedPort, Failure::Stop, Failure::WentOnAfterErrors}) {
        SCOPED_TRACE(static_cast<int>(failure));
        const int id = 60 + static_cast<int>(failure);
        TTask task = BackupTask(*peer, database, id, "out" + std::to_string(id));
        task.BackupFilesOptions.DeleteBackupFileByDays = 1;
        task.BackupFilesOptions.DeleteBuckupFileNumberByDays = 8;
        TBackupHistoryEntry good;
        CTaskListItem* item = AddAfterAGoodRun(task, good);
        ASSERT_NE(item, nullptr);

        {
            const auto lock = LockTaskTable();
            if (failure == Failure::ClosedPort) item->Task.SourceServer.Port = 1;
            if (failure == Failure::WentOnAfterErrors) AskForAMissingTable(item->Task);
        }
        // A later second, so that its files have names of their own and a run that went on
        // after errors is recorded beside the good one (the same name is the test below).
        clock_.Step();
        if (failure == Failure::Stop) RequestStop();
        EXPECT_EQ(Run(*item), failure == Failure::Stop ? 2 : -1) << Joined(Log());

        // Nine days on, past the eight the task keeps.
        PurgeBackupFiles(CurrentLocalTime64() + 9 * kSecondsADay);
        const std::vector<TBackupHistoryEntry> after = History(*item);
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after[0].FileList, good.FileList);
        EXPECT_EQ(after[0].IsFinish, 0);  // still open: no whole successor closed it
        EXPECT_TRUE(std::filesystem::is_regular_file(WideToPath(good.FileList[0])));
        // The run that went on after errors is kept beside it, marked as lacking objects.
        EXPECT_EQ(after.size(), failure == Failure::WentOnAfterErrors ? 2u : 1u);
        if (after.size() == 2) {
            EXPECT_EQ(after[1].Incomplete, 1);
        }
        Log();
    }
}

// A run that went on after errors, whose new files' name comes out the same as the good run's (a
// pattern without the time, or two runs in one second), never takes the good run's file, plain or
// archived: the good backup and its history entry stay as they were.
TEST_F(PurgeAfterFailedRun, ARunWithErrorsNeverTakesTheNameOfAGoodRunsFile) {
    const auto peer = FindMariaDb();
    TW_REQUIRE_PEERS_FOUND(peer.has_value(), "MARIADB");
    DropDatabases drop(*peer);
    const std::string database = drop.Add(UniqueDatabaseName("tw_purge"));
    MakeSampleDatabase(*peer, database);
    for (const int compress : {0, 1}) {
        SCOPED_TRACE(compress);
        const int id = 80 + compress;
        TTask task = BackupTask(*peer, database, id, "same" + std::to_string(id));
        task.BackupFilesOptions.CreateNewFolderStoringFiles = 0;
        task.BackupFilesOptions.SplitFileWithNoNameFormat = L"%TASKNAME%";
        task.BackupFilesOptions.UseCompress = compress;
        TBackupHistoryEntry good;
        CTaskListItem* item = AddAfterAGoodRun(task, good);
        ASSERT_NE(item, nullptr);
        const std::string bytes = ReadFileBytes(WideToPath(good.FileList[0]));

        {
            const auto lock = LockTaskTable();
            AskForAMissingTable(item->Task);
        }
        EXPECT_EQ(Run(*item), -1);
        const std::vector<std::wstring> lines = Log();
        EXPECT_TRUE(Logged(lines, L"has this run's name")) << Joined(lines);
        const std::vector<TBackupHistoryEntry> after = History(*item);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].FileList, good.FileList);
        EXPECT_EQ(ReadFileBytes(WideToPath(good.FileList[0])), bytes);
    }
}

// Once a whole successor is recorded, the earlier chain is closed and the purge takes it.
TEST_F(PurgeAfterFailedRun, AWholeSuccessorLetsThePurgeTakeTheOlderChain) {
    const auto peer = FindMariaDb();
    TW_REQUIRE_PEERS_FOUND(peer.has_value(), "MARIADB");
    DropDatabases drop(*peer);
    const std::string database = drop.Add(UniqueDatabaseName("tw_purge"));
    MakeSampleDatabase(*peer, database);
    TTask task = MakeTask(0, 70, PeerConnection(*peer), {});
    task.BackupOptions.arrDatabase.push_back(WholeDatabase(database));
    task.BackupOptions.BackupNewDatabases = 0;
    task.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / "out");
    task.BackupFilesOptions.CreateNewFolderStoringFiles = 1;
    task.BackupFilesOptions.DeleteBackupFileByDays = 1;
    task.BackupFilesOptions.DeleteBuckupFileNumberByDays = 8;
    CTaskListItem made = MakeItem(task);
    CTaskListItem* item = AddTaskListItem(made);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(Run(*item), 0) << Joined(Log());
    clock_.Step();  // another folder name
    ASSERT_EQ(Run(*item), 0) << Joined(Log());
    const std::vector<TBackupHistoryEntry> both = History(*item);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].IsFinish, 1);
    EXPECT_EQ(both[1].IsFinish, 0);
    PurgeBackupFiles(CurrentLocalTime64() + 9 * kSecondsADay);
    const std::vector<TBackupHistoryEntry> after = History(*item);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].FileList, both[1].FileList);
    EXPECT_FALSE(std::filesystem::exists(WideToPath(both[0].FileList[0])));
}

}  // namespace
}  // namespace tw::test
