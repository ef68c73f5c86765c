#include "execution/delivery/DailyPurge.h"

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

#include "core/program/StoreLock.h"
#include "engine/files/BackupFileHeader.h"
#include "execution/delivery/BackupExpiry.h"
#include "platform/LockFile.h"
#include "stores/BackupHistory.h"
#include "stores/ExpiredFiles.h"
#include "stores/LogsFixture.h"
#include "stores/TaskOwner.h"
#include "support/TestSupport.h"

namespace tw::test {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kNow = kNovember9 + 100 * kDay;
constexpr int kBackupTask = 20;

class DailyPurgeTest : public LogsTest {
protected:
    void SetUp() override {
        LogsTest::SetUp();
        TOptions options;
        options.DeleteLogMethod = 1;
        options.DeleteLogNumberByDays = 30;
        ReplaceOptions(options);
        CTaskListItem item;
        item.Task.ID = kBackupTask;
        item.Task.Type = 0;
        item.Task.BackupFilesOptions.DataToNew = 0;
        item.Task.BackupFilesOptions.DeleteBackupFileByDays = 1;
        item.Task.BackupFilesOptions.DeleteBuckupFileNumberByDays = 10;
        item.Task.HistoryFilePath = L"Backup\\history.index";
        item.Task.BackupFilesOptions.DataToNewPath = DataW("backups");
        // One file per database, named after it: the chains' files below are named so.
        item.Task.BackupFilesOptions.SplitFileWithNoNameFormat = L"%DATABASE%";
        ASSERT_NE(AddTaskListItem(item), nullptr);
        std::filesystem::create_directories(Data("History/Backup"));
        std::filesystem::create_directories(Data("backups"));
        owner_ = MakeTaskOwner(DataW("History/Backup/"));
        ASSERT_FALSE(owner_.empty());
    }

    static std::wstring HistoryFile() { return HistoryPathOf(L"Backup\\history.index"); }

    // A chain whose one backup file, which says it is the task's, lies in the task's backup folder
    // (or at `file`); its path names it.
    std::wstring AddChain(const std::string& name, std::int64_t lastDate, int finished, int incomplete = 0,
                          std::filesystem::path file = {}) {
        if (file.empty()) file = Data("backups") / (name + ".sql");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << WideToCp437(std::wstring(kHeaderProductLine) + L"\n-- " +
                                           WriterText({owner_, NewRunIdentity(), L"Backup task"}) + L"\n")
                            << name;
        TBackupHistoryEntry entry;
        entry.BackupPath = std::wstring(name.begin(), name.end());
        entry.FileList = {PathToWide(file)};
        entry.LastDate = lastDate;
        entry.IsFinish = finished;
        entry.Incomplete = incomplete;
        EXPECT_EQ(AppendHistoryEntry(entry, DataW("History/Backup"), HistoryFile()), 0);
        return PathToWide(file);
    }

    static std::vector<std::wstring> Chains() {
        std::vector<TBackupHistoryEntry> entries;
        LoadHistoryEntries(HistoryFile(), entries);
        std::vector<std::wstring> names;
        for (const auto& entry : entries) names.push_back(entry.BackupPath);
        return names;
    }

    std::wstring owner_;

    static void SetTask(const std::function<void(TTask&)>& change) {
        const auto lock = LockTaskTable();
        change(GetTaskListItem(kBackupTask)->Task);
    }
};

TEST_F(DailyPurgeTest, RunLogsOlderThanTheDaysGoAndTheOldestTimeFollows) {
    AddRunLog(kNow - 30 * kDay - 1, {L"older by a second"});
    const std::wstring kept = AddRunLog(kNow - 30 * kDay, {L"exactly thirty days"});
    WithTaskLogSet(kNightlySet, [](TTaskLogSet& set) { set.OldestRunTime = kNow - 30 * kDay - 1; });
    PurgeRunLogs(kNow);
    EXPECT_EQ(GetTaskRunLogCount(kNightly), 1);
    TLogIndexEntry first;
    ASSERT_EQ(ReadRunLogIndexEntry(kNightly, first, 0), 0);
    EXPECT_EQ(first.Tail_Path, kept);
    EXPECT_EQ(NightlySet().OldestRunTime, kNow - 30 * kDay);

    // A set whose every run log expired is emptied in memory too.
    WithTaskLogSet(kNightlySet, [](TTaskLogSet& set) {
        set.LogFileName = L"x";
        set.Entries.resize(2);
    });
    PurgeRunLogs(kNow + kDay);
    const TTaskLogSet emptied = NightlySet();
    EXPECT_EQ(GetTaskRunLogCount(kNightly), 0);
    EXPECT_EQ(emptied.OldestRunTime, 0);
    EXPECT_TRUE(emptied.LogFileName.empty());
    EXPECT_TRUE(emptied.Entries.empty());
    EXPECT_FALSE(std::filesystem::exists(WideToPath(LogsPathOf(kept))));

    // Another method keeps everything.
    AddRunLog(kNovember9, {L"ancient"});
    TOptions options = CopyOptions();
    options.DeleteLogMethod = 2;
    ReplaceOptions(options);
    PurgeRunLogs(kNow);
    EXPECT_EQ(GetTaskRunLogCount(kNightly), 1);
}

TEST_F(DailyPurgeTest, ExpiredFinishedChainsGoWithTheirFiles) {
    const std::wstring expired = AddChain("expired", kNow - 10 * kDay, 1);
    const std::wstring young = AddChain("young", kNow - 9 * kDay, 1);
    const std::wstring open = AddChain("open", kNovember9, 0);  // the newest, unfinished chain
    PurgeBackupFiles(kNow);
    EXPECT_EQ(Chains(), (std::vector<std::wstring>{L"young", L"open"}));
    EXPECT_FALSE(std::filesystem::exists(WideToPath(expired)));
    EXPECT_TRUE(std::filesystem::exists(WideToPath(young)));
    EXPECT_TRUE(std::filesystem::exists(WideToPath(open)));

    struct Case {
        const char* what;
        std::function<void(TTask&)> change;
    };
    const std::vector<Case> skipped{
        {"one same file", [](TTask& t) { t.BackupFilesOptions.DataToNew = 1; }},
        {"no deletion by days", [](TTask& t) { t.BackupFilesOptions.DeleteBackupFileByDays = 0; }},
        {"not a backup to files", [](TTask& t) { t.Type = 1; }},
    };
    for (const Case& c : skipped) {
        const TTask before = [] {
            TTask task;
            CopyTaskRecord(kBackupTask, task);
            return task;
        }();
        SetTask(c.change);
        PurgeBackupFiles(kNow + 100 * kDay);
        EXPECT_EQ(Chains().size(), 2u) << c.what;
        SetTask([&](TTask& t) { t = before; });
    }
}

// Something may close the newest chain without a successor (a purged binary log, new settings
// the user confirmed): it is still the last good backup, and an incomplete one after it does not
// take its place.
TEST_F(DailyPurgeTest, TheNewestCompleteChainStaysWhateverItsAgeOrState) {
    const std::wstring old = AddChain("old", kNovember9, 1);
    const std::wstring good = AddChain("good", kNovember9, 1);
    AddChain("lacking", kNovember9, 1, 1);
    PurgeBackupFiles(kNow);
    EXPECT_EQ(Chains(), std::vector<std::wstring>{L"good"});
    EXPECT_FALSE(std::filesystem::exists(WideToPath(old)));
    EXPECT_TRUE(std::filesystem::exists(WideToPath(good)));
}

// A damaged or edited history may name any file of the user: the purge deletes only backup
// files in the task's backup folder, as the run's own retention does.
TEST_F(DailyPurgeTest, OnlyBackupFilesInTheTasksFolderAreDeleted) {
    const std::filesystem::path mine = Data("mine") / "notes.txt";
    const std::wstring outside = AddChain("outside", kNovember9, 1, 0, mine);
    std::filesystem::create_symlink(mine, Data("backups") / "link.sql");
    const std::wstring link = AddChain("link", kNovember9, 1, 0, Data("backups") / "link.sql");
    const std::wstring inside = AddChain("inside", kNovember9, 1);
    // The user's files in the folder, of names that "%DATABASE%" once took for the task's.
    std::vector<std::filesystem::path> users;
    for (const char* name : {"taxes.zip", "setup.exe", "family photos.tar.gz", "notes.sql"}) {
        users.push_back(WideToPath(AddChain(name, kNovember9, 1, 0, Data("backups") / name)));
        tw::test::WriteFileBytes(users.back(), "the user's");
    }
    AddChain("newest", kNow, 0);
    PurgeBackupFiles(kNow);
    EXPECT_EQ(Chains(), std::vector<std::wstring>{L"newest"});
    for (const std::filesystem::path& file : users) EXPECT_EQ(tw::test::ReadFileBytes(file), "the user's") << file;
    EXPECT_TRUE(std::filesystem::is_regular_file(mine));
    EXPECT_TRUE(std::filesystem::is_symlink(WideToPath(link)));
    EXPECT_FALSE(std::filesystem::exists(WideToPath(inside)));
    EXPECT_TRUE(ReadExpiredFiles(HistoryFile()).empty());
}

// The history alone does not make a backup: when the files of the newest complete chain were
// deleted or moved by hand, the older chain still on disk is the last good backup and stays.
TEST_F(DailyPurgeTest, TheNewestChainWhoseFilesAreThereIsTheOneKept) {
    const std::wstring older = AddChain("older", kNovember9, 1);
    const std::wstring gone = AddChain("gone", kNovember9 + kDay, 1);
    std::filesystem::remove(WideToPath(gone));
    PurgeBackupFiles(kNow);
    EXPECT_EQ(Chains(), std::vector<std::wstring>{L"older"});
    EXPECT_TRUE(std::filesystem::exists(WideToPath(older)));
}

// The entries go first and the files after, with the store lock released; a purge ended in
// between leaves the files due beside the history, and the next purge deletes them.
TEST_F(DailyPurgeTest, FilesLeftDueByAnEndedPurgeGoAtTheNext) {
    const std::wstring expired = AddChain("expired", kNovember9, 1);
    AddChain("newest", kNow, 0);
    const TExpiry expiry = ExpireHistoryEntries(HistoryFile(), [](const auto&, const auto&) { return std::vector<int>{0}; });
    ASSERT_EQ(expiry.Status, ExpiryStatus::Done);
    EXPECT_EQ(expiry.Files, std::vector<std::wstring>{expired});
    EXPECT_EQ(Chains(), std::vector<std::wstring>{L"newest"});
    EXPECT_TRUE(std::filesystem::exists(WideToPath(expired)));
    EXPECT_EQ(ReadExpiredFiles(HistoryFile()), std::vector<std::wstring>{expired});
    PurgeBackupFiles(kNow);
    EXPECT_FALSE(std::filesystem::exists(WideToPath(expired)));
    EXPECT_TRUE(ReadExpiredFiles(HistoryFile()).empty());
}

// Another program that holds the data files (hanging in the middle of a save) makes the removal
// give up after the wait, changing nothing, and say so to its caller.
TEST_F(DailyPurgeTest, ABusyStoreLockSkipsTheRemovalAndChangesNothing) {
    const std::wstring expired = AddChain("expired", kNovember9, 1);
    AddChain("newest", kNow, 0);
    LockFile other;
    ASSERT_TRUE(other.TryLock(Data(".store.lock")));
    const TExpiry expiry = ExpireHistoryEntries(HistoryFile(), [](const auto&, const auto&) { return std::vector<int>{0}; });
    EXPECT_EQ(expiry.Status, ExpiryStatus::LockBusy);
    EXPECT_TRUE(expiry.Files.empty());
    other.Unlock();
    EXPECT_EQ(Chains(), (std::vector<std::wstring>{L"expired", L"newest"}));
    EXPECT_TRUE(std::filesystem::exists(WideToPath(expired)));
}

// The history's files are looked at before the store lock is taken, so that a slow disk never
// holds the other users of the data files: the rule judges by that look. A file of an entry
// recorded since is looked at when it is asked about.
TEST_F(DailyPurgeTest, TheFilesAreLookedAtBeforeTheStoreLock) {
    const std::wstring file = AddChain("looked", kNovember9, 1);
    bool good = false;
    const TExpiry expiry =
        ExpireHistoryEntries(HistoryFile(), [&](const auto& entries, const HistoryFilesOnDisk& files) {
            std::filesystem::remove(WideToPath(file));
            good = files.IsGoodChain(entries.at(0));
            return std::vector<int>();
        });
    EXPECT_EQ(expiry.Status, ExpiryStatus::Done);
    EXPECT_TRUE(good);

    TBackupHistoryEntry recorded;
    recorded.FileList = {file};
    EXPECT_EQ(HistoryFilesOnDisk({}).FirstMissingFile(recorded), file);
}

TEST_F(DailyPurgeTest, AnOpenDialogHoldsItsPassAndTheDay) {
    AddRunLog(kNovember9, {L"old run"});
    AddChain("expired", kNovember9, 1);
    AddChain("newest", kNow, 0);  // the last good backup, which no purge takes
    int lastDay = 0;
    EXPECT_FALSE(DailyPurge(kNow, {.TaskLogsDialogOpen = true}, lastDay));
    EXPECT_EQ(lastDay, 0);
    EXPECT_EQ(GetTaskRunLogCount(kNightly), 1);
    EXPECT_EQ(Chains(), std::vector<std::wstring>{L"newest"});
    // Every tick while it stays open purges the backups again without harm.
    AddChain("later", kNow, 1);
    EXPECT_FALSE(DailyPurge(kNow + 1, {.TaskLogsDialogOpen = true}, lastDay));
    EXPECT_EQ(Chains(), (std::vector<std::wstring>{L"newest", L"later"}));

    EXPECT_TRUE(DailyPurge(kNow + 2, {}, lastDay));
    EXPECT_EQ(lastDay, PurgeDayNumber(kNow));
    EXPECT_EQ(GetTaskRunLogCount(kNightly), 0);

    EXPECT_FALSE(DailyPurge(kNow, {.BackupHistoryDialogOpen = true}, lastDay));
    EXPECT_EQ(PurgeDayNumber(kDay - 1), 0);
    EXPECT_EQ(PurgeDayNumber(kDay), 1);
    // Past 2038 the day still changes once a day.
    EXPECT_EQ(PurgeDayNumber(std::int64_t{1} << 32) + 1, PurgeDayNumber((std::int64_t{1} << 32) + kDay));
}

// A run that appends chains and prunes the oldest while the purge removes expired ones: each
// side's cycle holds the store guard, so no chain that neither side removes is lost. Each
// round leaves one expired chain behind, so that the purge always has positions to remove
// while the run's pruning shifts them.
TEST_F(DailyPurgeTest, PurgeBesideARunThatExtendsAndPrunesLosesNoEntry) {
    constexpr int kRounds = 150;
    constexpr int kKept = 5;
    std::atomic<bool> done{false};
    std::thread run([&] {
        for (int i = 0; i < kRounds; ++i) {
            // The expired chain goes in before the run's, so that it is never the newest: the
            // newest complete chain is the last good backup, which no purge takes.
            TBackupHistoryEntry expired;
            expired.BackupPath = L"old" + std::to_wstring(i);
            expired.LastDate = kNovember9;
            AppendHistoryEntry(expired, DataW("History/Backup"), HistoryFile());
            TBackupHistoryEntry entry;
            entry.BackupPath = L"run" + std::to_wstring(i);
            entry.LastDate = kNow;
            entry.IsFinish = 0;
            AppendHistoryEntry(entry, DataW("History/Backup"), HistoryFile());
            entry.IsFinish = 1;
            ReplaceLastHistoryEntry(entry, DataW("History/Backup"), HistoryFile());
            // The run's keep-newest rule, in one guarded cycle as the run holds it.
            const StoreFilesGuard guard;
            std::vector<TBackupHistoryEntry> entries;
            LoadHistoryEntries(HistoryFile(), entries);
            std::vector<int> positions;
            for (int p = static_cast<int>(entries.size()) - 1; p >= 0; --p) {
                const std::wstring& name = entries[static_cast<std::size_t>(p)].BackupPath;
                if (name.starts_with(L"run") && std::stoi(name.substr(3)) <= i - kKept) positions.push_back(p);
            }
            if (!positions.empty()) DeleteEntriesByIndex(HistoryFile(), L"BackupHistory", positions);
        }
        done = true;
    });
    while (!done) PurgeBackupFiles(kNow);
    run.join();
    PurgeBackupFiles(kNow);
    std::vector<std::wstring> expected;
    for (int i = kRounds - kKept; i < kRounds; ++i) expected.push_back(L"run" + std::to_wstring(i));
    EXPECT_EQ(Chains(), expected);
}

}  // namespace
}  // namespace tw::test
