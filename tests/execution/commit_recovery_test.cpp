// The next run of a backup task after a run that ended between its commit and its history entry:
// whatever the commit journal holds, wherever the files' folder is, and whatever another task did
// to the same fixed name meanwhile, the file that the newest history entry names restores what
// that entry recorded, and the task goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "core/files/AtomicFile.h"
#include "core/files/ReplacingCommit.h"
#include "execution/FailureMakers.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/BackupToFilesRun.h"
#include "execution/runners/RestoreFromFilesRunner.h"
#include "stores/BackupHistory.h"

namespace tw::test::commit_recovery {

namespace fs = std::filesystem;

// How a fixed file is kept: its name, the kind a restore takes it for and its password (AES).
struct Form {
    const char* what;
    int compress;  // 0 none, 1 ZIP, 2 tar.gz
    const char* name;
    int restoreType;
    const wchar_t* password = nullptr;
};
constexpr Form kPlain{"plain file", 0, "fixed.sql", 0};
constexpr Form kZip{"ZIP", 1, "fixed.sql.zip", 1};
constexpr Form kZipAes{"AES ZIP", 1, "fixed.sql.zip", 1, L"geh eim!"};
constexpr Form kTarGz{"tar.gz", 2, "fixed.sql.tar.gz", 3};

void SetForm(TBackupFilesOptions& files, const Form& form) {
    files.UseCompress = form.compress != 0 ? 1 : 0;
    files.Compress.CompressFormat = form.compress == 2 ? 1 : 0;
    if (form.password) {
        files.Compress.UseEncrypt = 1;
        files.Compress.EncryptMethod = 4;
        files.Compress.Strength = 256;
        files.Compress.Password = form.password;
    }
}

class CommitRecovery : public TwoServerRunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        SetUpServers("tw_cr");
        out_ = temp_.path() / "out";
    }

    // A full backup of `database` into out/fixed.sql, kept in `form`.
    TTask FixedTask(int id, const std::string& database, const Form& form) const {
        TTask task = MakeTask(0, id, PeerConnection(*peer_), {});
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(database));
        task.BackupOptions.BackupNewDatabases = 0;
        task.BackupFilesOptions.DataToNew = 1;
        task.BackupFilesOptions.DataToSameFilePath = PathToWide(out_ / "fixed.sql");
        SetForm(task.BackupFilesOptions, form);
        return task;
    }

    int Run(CTaskListItem& item) {
        std::wstring errors;
        BackupToFilesRun run(errors, item, clock_.Source());
        return run.Run();
    }

    // A run of the task that cannot reach its server: it only finishes the commit left to it.
    int RunUnreachable(const CTaskListItem& item) {
        CTaskListItem next = item;
        next.Task.SourceServer.Port = 1;
        return Run(next);
    }

    static std::vector<TBackupHistoryEntry> History(const CTaskListItem& item) {
        std::vector<TBackupHistoryEntry> entries;
        LoadHistoryEntries(HistoryPathOf(item.Task.HistoryFilePath), entries);
        return entries;
    }

    static fs::path Journal(const CTaskListItem& item) {
        return WideToPath(HistoryPathOf(item.Task.HistoryFilePath)).parent_path() / "commit.journal";
    }

    // What a run killed between its commit and its history leaves (the kill itself is the
    // two-task test's): `target` holds an unrecorded file and the recorded one is kept aside.
    static void LeaveAKilledCommit(const CTaskListItem& item, const fs::path& target) {
        ReplacingCommit commit;
        ASSERT_TRUE(commit.StartJournal(Journal(item)));
        DurableFile file;
        ASSERT_TRUE(file.Create(target));
        ASSERT_TRUE(file.Write("-- the file of a run that was never recorded\n"));
        ASSERT_TRUE(commit.Put(file));
        ASSERT_EQ(commit.SyncFolders(), 0);
    }

    // The checksums of `database` on the second server after the newest entry's file of the
    // task is restored there.
    std::map<std::string, std::string> RestoreNewest(const CTaskListItem& item, const Form& form,
                                                     const std::string& database) {
        const std::vector<TBackupHistoryEntry> entries = History(item);
        EXPECT_FALSE(entries.empty());
        if (entries.empty() || entries.back().FileList.empty()) return {};
        TTask task = RestoreTask(90, PeerConnection(*peer2_), {entries.back().FileList.front()});
        task.SoureBackupList.front().Type = form.restoreType;
        if (form.password) task.SoureBackupList.front().Password = form.password;
        CTaskListItem restore = MakeItem(task);
        std::wstring errors;
        EXPECT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, restore), 0) << WideToUtf8(errors) << Joined(Log());
        return TableChecksums(*peer2_, database);
    }

    static std::vector<fs::path> KeptFilesIn(const fs::path& folder) {
        std::vector<fs::path> kept;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (ReplacingCommit::IsKeptName(entry.path())) kept.push_back(entry.path());
        return kept;
    }

    fs::path out_;
    SteppedClock clock_;
};

#define REQUIRE_SERVERS() TW_REQUIRE_PEERS_FOUND(!PeersMissing(), "MARIADB or MARIADB2")

// A journal that is empty, cut short or random bytes, or one deleted by hand, never stops the task:
// the next run tells the recorded backup by the kept file's mark, puts it back in place, names the
// files, and goes on.
TEST_F(CommitRecovery, ASpoiltOrDeletedJournalLeavesTheRecordedBackupInPlaceAndTheTaskGoesOn) {
    REQUIRE_SERVERS();
    const struct {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        const wchar_t* said;
    } shapes[] = {
        {"empty", [](const fs::path& j) { WriteFileBytes(j, ""); }, L"cannot be read"},
        {"cut short", [](const fs::path& j) { WriteFileBytes(j, ReadFileBytes(j).substr(0, 9)); }, L"cannot be read"},
        {"random bytes", [](const fs::path& j) { WriteFileBytes(j, "\x8f\x02q\xe1z\x7f\x01\xc3"); }, L"cannot be read"},
        {"deleted by hand", [](const fs::path& j) { fs::remove(j); }, L"without their commit journal"},
    };
    int id = 70;
    int round = 0;
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        fs::remove_all(out_);
        CTaskListItem item = MakeItem(FixedTask(++id, database_, kPlain));
        const fs::path fixed = out_ / kPlain.name;
        ASSERT_EQ(Run(item), 0) << Joined(Log());
        const std::string recorded = ReadFileBytes(fixed);
        LeaveAKilledCommit(item, fixed);
        shape.spoil(Journal(item));

        EXPECT_EQ(RunUnreachable(item), -1);
        const std::vector<std::wstring> lines = Log();
        EXPECT_TRUE(Logged(lines, shape.said)) << Joined(lines);
        EXPECT_TRUE(Logged(lines, L"Put the recorded backup file " + ShortenPathForLog(PathToWide(fixed))))
            << Joined(lines);
        EXPECT_EQ(ReadFileBytes(fixed) == recorded, true);
        EXPECT_TRUE(KeptFilesIn(out_).empty());
        EXPECT_FALSE(fs::exists(Journal(item)));

        ChangeSampleDatabase(*peer_, database_, ++round);
        ASSERT_EQ(Run(item), 0) << Joined(Log());
        EXPECT_EQ(RestoreNewest(item, kPlain, database_), TableChecksums(*peer_, database_));
    }
}

// An unreadable history names itself, why, and the way out. With no commit left to finish, the
// run says nothing of an ended run; with one, nothing is changed until the history is moved aside.
// Spoilt while a run is between its dump and its record, the history is kept aside and said so,
// never written over: the earlier backup files stay.
TEST_F(CommitRecovery, AnUnreadableHistoryIsNamedWithItsWayOutAndNeverWrittenOver) {
    REQUIRE_SERVERS();
    const struct {
        const char* what;
        std::string bytes;
        const wchar_t* reason;
        bool killedCommit;
    } cases[] = {
        {"empty, no commit left", "", L"it is empty", false},
        {"random bytes, no commit left", "\x8f\x02q\xe1z\x7f\x01\xc3", L"damaged", false},
        {"random bytes, a commit left", "\x8f\x02q\xe1z\x7f\x01\xc3", L"damaged", true},
    };
    int id = 110;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out_);
        CTaskListItem item = MakeItem(FixedTask(++id, database_, kPlain));
        const fs::path fixed = out_ / kPlain.name;
        ASSERT_EQ(Run(item), 0) << Joined(Log());
        const fs::path history = WideToPath(HistoryPathOf(item.Task.HistoryFilePath));
        if (c.killedCommit) LeaveAKilledCommit(item, fixed);
        WriteFileBytes(history, c.bytes);

        std::wstring errors;
        BackupToFilesRun run(errors, item, clock_.Source());
        EXPECT_EQ(run.Run(), -1);
        const std::wstring named = ShortenPathForLog(PathToWide(history));
        EXPECT_NE(errors.find(L"backup history " + named + L" cannot be read"), std::wstring::npos)
            << WideToUtf8(errors);
        EXPECT_NE(errors.find(c.reason), std::wstring::npos) << WideToUtf8(errors);
        EXPECT_NE(errors.find(L"aside and the next run starts a new history"), std::wstring::npos)
            << WideToUtf8(errors);
        EXPECT_EQ(errors.find(L"A run ended") != std::wstring::npos, c.killedCommit) << WideToUtf8(errors);
        EXPECT_EQ(ReadFileBytes(history), c.bytes);
        EXPECT_EQ(fs::exists(Journal(item)), c.killedCommit);

        // The way out the line gives.
        fs::rename(history, history.string() + ".moved");
        ASSERT_EQ(Run(item), 0) << Joined(Log());
        EXPECT_EQ(History(item).size(), 1u);
        EXPECT_FALSE(fs::exists(Journal(item)));
        EXPECT_TRUE(KeptFilesIn(out_).empty());
    }
}

TEST_F(CommitRecovery, AHistorySpoiltDuringARunIsKeptAsideNotWrittenOver) {
    REQUIRE_SERVERS();
    TTask task = FixedTask(120, database_, kPlain);
    task.BackupFilesOptions.DataToNew = 0;
    task.BackupFilesOptions.DataToNewPath = PathToWide(out_);
    CTaskListItem item = MakeItem(task);
    ASSERT_EQ(Run(item), 0) << Joined(Log());
    const std::vector<TBackupHistoryEntry> before = History(item);
    ASSERT_EQ(before.size(), 1u);
    const fs::path history = WideToPath(HistoryPathOf(item.Task.HistoryFilePath));

    // The run waits after its dump, in its statements to run after, for a lock the test holds.
    const std::string lock = UniqueDatabaseName("tw_history_spoilt");
    item.Task.UseSQLCmd = 1;
    item.Task.UseSQLCmdBegin = 0;
    item.Task.UseSQLCmdEnd = 1;
    item.Task.SQLCmdEnd = Utf8ToWide("DO GET_LOCK('" + lock + "', 600); DO RELEASE_LOCK('" + lock + "');");
    std::optional<ServerLock> held(std::in_place, *peer_, lock);
    ASSERT_TRUE(held->Held());
    clock_.Step();
    std::wstring errors;
    int result = 1;
    std::atomic<bool> ended{false};
    std::thread running([&] {
        BackupToFilesRun run(errors, item, clock_.Source());
        result = run.Run();
        ended = true;
    });
    const std::string waiting =
        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE 'DO GET_LOCK(''" + lock + "''%';";
    while (!ended && Sql(*peer_, waiting) != "1\n") std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended) {
        running.join();
        FAIL() << "the run never waited after its dump: " << WideToUtf8(errors) << Joined(Log());
    }
    const std::string spoilt = "\x8f\x02q\xe1z\x7f\x01\xc3";
    WriteFileBytes(history, spoilt);
    held.reset();
    running.join();

    EXPECT_EQ(result, 0) << Joined(Log());
    const fs::path aside = history.string() + ".unreadable";
    EXPECT_EQ(ReadFileBytes(aside), spoilt);
    EXPECT_NE(errors.find(L"The backup history " + ShortenPathForLog(PathToWide(history)) + L" could not be read"),
              std::wstring::npos)
        << WideToUtf8(errors);
    EXPECT_NE(errors.find(L"kept as " + ShortenPathForLog(PathToWide(aside))), std::wstring::npos)
        << WideToUtf8(errors);
    const std::vector<TBackupHistoryEntry> after = History(item);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0].FileList, before[0].FileList);
    for (const std::wstring& file : before[0].FileList) EXPECT_TRUE(fs::exists(WideToPath(file))) << WideToUtf8(file);
}

// A share whose mount is not there when the next run comes shows an empty folder: the commit
// stays undecided, its journal in place, and the run says which folder and what to do; once the
// share is mounted again the next run puts the recorded backup back.
TEST_F(CommitRecovery, AShareNotMountedLeavesTheCommitForTheRunAfterIt) {
    REQUIRE_SERVERS();
    const fs::path share = temp_.path() / "share";
    fs::create_directories(share);
    fs::create_directories(out_);
    std::optional<ScopedMount> mounted(std::in_place, share.c_str(), out_, nullptr, MS_BIND, std::string());
    TW_REQUIRE_DONE_AS_ROOT(mounted->Mounted(), "bind a folder");
    CTaskListItem item = MakeItem(FixedTask(80, database_, kZip));
    const fs::path fixed = out_ / kZip.name;
    ASSERT_EQ(Run(item), 0) << Joined(Log());
    const std::string recorded = ReadFileBytes(fixed);
    const auto sums = TableChecksums(*peer_, database_);
    LeaveAKilledCommit(item, fixed);

    mounted.reset();
    ChangeSampleDatabase(*peer_, database_, 1);
    EXPECT_EQ(Run(item), -1);
    const std::vector<std::wstring> lines = Log();
    EXPECT_TRUE(Logged(lines, L"the folder " + ShortenPathForLog(PathToWide(out_)) + L" holds neither"))
        << Joined(lines);
    EXPECT_TRUE(Logged(lines, L"not mounted, mount it")) << Joined(lines);
    EXPECT_TRUE(fs::exists(Journal(item)));
    EXPECT_EQ(History(item).size(), 1u);

    mounted.emplace(share.c_str(), out_, nullptr, MS_BIND, std::string());
    ASSERT_TRUE(mounted->Mounted());
    EXPECT_EQ(RunUnreachable(item), -1);
    EXPECT_TRUE(Logged(Log(), L"were put back"));
    EXPECT_EQ(ReadFileBytes(fixed) == recorded, true);
    EXPECT_TRUE(KeptFilesIn(out_).empty());
    EXPECT_EQ(RestoreNewest(item, kZip, database_), sums);
}

// Two tasks write one fixed name. A is killed between its commit and its history; B's backup then
// takes that name (as a run of B did before runs refused another task's file). A's next run leaves
// B's file in place (it is not the file A's commit put there), says so, keeps A's earlier file
// under a name of its own, and does not replace B's file with its own backup either.
TEST_F(CommitRecovery, TwoTasksOfOneFixedNameNeverTakeEachOthersBackup) {
    REQUIRE_SERVERS();
    const std::string other = drop_->Add(UniqueDatabaseName("tw_crb"));
    drop2_->Add(other);
    MakeSampleDatabase(*peer_, other);
    ChangeSampleDatabase(*peer_, other, 7);
    int id = 84;
    int round = 0;
    for (const Form& form : {kPlain, kZip, kZipAes, kTarGz}) {
        SCOPED_TRACE(form.what);
        fs::remove_all(out_);
        const fs::path fixed = out_ / form.name;
        CTaskListItem a = MakeItem(FixedTask(++id, database_, form));
        ASSERT_EQ(Run(a), 0) << Joined(Log());
        ChangeSampleDatabase(*peer_, database_, ++round);

        // A again in a process of its own (the killed child of the runner's tests), with an upload
        // to a server that never answers: it is killed there, after its commit and before its
        // history.
        SilentServer upload;
        const std::string childLog = (temp_.path() / "child.log").string();
        const std::vector<std::pair<const char*, std::string>> settings = {
            {"TW_KILLED_DATA", WideToUtf8(std::wstring(g_DataFolder))},
            {"TW_KILLED_FILE", (out_ / "fixed.sql").string()},
            {"TW_KILLED_DATABASE", database_},
            {"TW_KILLED_HISTORY", WideToUtf8(a.Task.HistoryFilePath)},
            {"TW_KILLED_PORT", std::to_string(upload.port())},
            {"TW_KILLED_ID", std::to_string(a.Task.ID)},
            {"TW_KILLED_COMPRESS", std::to_string(form.compress)},
            {"TW_KILLED_PASSWORD", form.password ? WideToUtf8(form.password) : std::string()},
        };
        ASSERT_TRUE(KillAtItsUpload(upload, settings, "BackupRunnerKilledChild.DISABLED_RunsUntilKilled", childLog))
            << ReadFileBytes(childLog);
        ASSERT_TRUE(fs::exists(Journal(a)));

        CTaskListItem b = MakeItem(FixedTask(++id, other, form));
        b.Task.BackupFilesOptions.DataToSameFilePath = PathToWide(out_ / "b" / "fixed.sql");
        ASSERT_EQ(Run(b), 0) << Joined(Log());
        fs::copy_file(out_ / "b" / form.name, fixed, fs::copy_options::overwrite_existing);
        const std::string theirs = ReadFileBytes(fixed);

        EXPECT_EQ(Run(a), -1);
        const std::vector<std::wstring> lines = Log();
        EXPECT_TRUE(Logged(lines, L"holds a file that another run put there since")) << Joined(lines);
        EXPECT_TRUE(Logged(lines, L"holds a backup of another task")) << Joined(lines);
        EXPECT_EQ(ReadFileBytes(fixed) == theirs, true);
        EXPECT_FALSE(fs::exists(Journal(a)));
        EXPECT_TRUE(KeptFilesIn(out_).empty());
        EXPECT_EQ(RestoreNewest(b, form, other), TableChecksums(*peer_, other));
    }
}

}  // namespace tw::test::commit_recovery
