// Whose a backup is: two tasks that write one name, in one data folder or in two, never take each
// other's file, a restore of a task's backup never restores another task's file in its place,
// and a renamed task keeps deleting its own older backups.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/program/ProgramGlobals.h"
#include "core/text/TextHelpers.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/BackupToFilesRun.h"
#include "execution/runners/RestoreFromFilesRunner.h"
#include "stores/BackupHistory.h"
#include "stores/TaskOwner.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

class BackupOwnership : public TwoServerRunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        SetUpServers("tw_own");
    }

    TTask Task(int id, const fs::path& folder) const {
        TTask task = MakeTask(0, id, PeerConnection(*peer_), {});
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(database_));
        task.BackupOptions.BackupNewDatabases = 0;
        task.BackupFilesOptions.DataToNew = 1;
        task.BackupFilesOptions.DataToSameFilePath = PathToWide(folder / "backup.sql");
        task.BackupFilesOptions.DataToNewPath = PathToWide(folder);
        return task;
    }

    // `nextSecond`: the next run begins a second later (else in the same second, as two tasks
    // scheduled together do, whose files then bear the same time code).
    int Run(CTaskListItem& item, bool nextSecond = true) {
        std::wstring errors;
        BackupToFilesRun run(errors, item, clock_.Source());
        const int result = run.Run();
        if (nextSecond) clock_.Step();
        return result;
    }

    static std::vector<TBackupHistoryEntry> History(const CTaskListItem& item) {
        std::vector<TBackupHistoryEntry> entries;
        LoadHistoryEntries(HistoryPathOf(item.Task.HistoryFilePath), entries);
        return entries;
    }

    // The files of the task's newest backup as the history dialog hands them to a restore.
    static std::vector<TBackupFileItem> ChosenFromHistory(const CTaskListItem& item) {
        const TBackupHistoryEntry entry = History(item).back();
        std::vector<TBackupFileItem> files;
        for (const std::wstring& path : entry.FileList) {
            TBackupFileItem& file = files.emplace_back();
            file.FullPath = path;
            file.FileName = LastPathPart(path);
            file.Type = path.ends_with(L".zip") ? 2 : 0;
            file.Owner = TaskOwnerOf(item.Task);
            for (const std::wstring& run : entry.RunIds) file.Runs += (file.Runs.empty() ? L"" : L" ") + run;
        }
        return files;
    }

    int Restore(const std::vector<TBackupFileItem>& files) {
        CTaskListItem restore = MakeItem(RestoreTask(90, PeerConnection(*peer2_), {}));
        restore.Task.SoureBackupList = files;
        std::wstring errors;
        return RunRestoreFromFilesTask(errors, g_TaskManager, restore);
    }

    static std::map<std::wstring, std::string> Contents(const std::vector<std::wstring>& files) {
        std::map<std::wstring, std::string> contents;
        for (const std::wstring& file : files) contents[file] = ReadFileBytes(WideToPath(file));
        return contents;
    }

    SteppedClock clock_;
};

#define REQUIRE_SERVERS() TW_REQUIRE_PEERS_FOUND(!PeersMissing(), "MARIADB or MARIADB2")

// The second task's run, whatever the form of the name they share, fails before its file takes the
// name, says whose the file there is, and leaves the first task's backup as it was; the first task
// goes on replacing its own file.
TEST_F(BackupOwnership, TwoTasksThatWriteOneNameNeverReplaceEachOthersBackup) {
    REQUIRE_SERVERS();
    const struct {
        const char* what;
        int compress;            // 0 none, 1 ZIP, 2 tar.gz
        bool perDatabase;        // "%DATABASE%" alone, one file per database
        int incremental;         // a chain kept in one archive
        bool otherDataFolder;    // the second task is the service's, under the same id
    } cases[] = {
        {"one fixed file", 0, false, 0, false},
        {"one fixed ZIP, a chain in it", 1, false, 1, false},
        {"one fixed tar.gz, the service's task of the same id", 2, false, 0, true},
        {"one file per database named after it", 0, true, 0, false},
    };
    int id = 70;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path shared = temp_.path() / ("shared" + std::to_string(id));
        const auto make = [&](int taskId) {
            TTask task = Task(taskId, shared);
            task.BackupOptions.BackupType = c.incremental;
            task.BackupFilesOptions.UseCompress = c.compress != 0;
            task.BackupFilesOptions.Compress.CompressFormat = c.compress == 2 ? 1 : 0;
            if (c.perDatabase) {
                task.BackupFilesOptions.DataToNew = 0;
                task.BackupFilesOptions.SplitFileWith = 1;
                task.BackupFilesOptions.SplitFileWithNoNameFormat = L"%DATABASE%";
                task.BackupFilesOptions.CreateNewFolderStoringFiles = 0;
            }
            return MakeItem(task);
        };
        CTaskListItem first = make(++id);
        ASSERT_EQ(Run(first), 0) << Joined(Log());
        const std::vector<std::wstring> recorded = History(first).back().FileList;
        ASSERT_FALSE(recorded.empty());
        const std::map<std::wstring, std::string> before = Contents(recorded);
        Log();

        const std::wstring data = g_DataFolder;
        if (c.otherDataFolder) {
            g_DataFolder = PathToWide(temp_.path() / ("service" + std::to_string(id))) + L"/";
            for (const char* sub : {"Logs", "History", "Temp"}) fs::create_directories(Data(sub));
        }
        CTaskListItem second = make(c.otherDataFolder ? id : ++id);
        EXPECT_EQ(Run(second), -1);
        const std::vector<std::wstring> lines = Log();
        EXPECT_TRUE(Logged(lines, L"holds a backup of another task (\"" + first.Task.Name + L"\")")) << Joined(lines);
        EXPECT_TRUE(Logged(lines, L"Give each task a file of its own")) << Joined(lines);
        EXPECT_TRUE(History(second).empty());
        g_DataFolder = data;
        EXPECT_EQ(Contents(recorded), before);

        ChangeSampleDatabase(*peer_, database_, id);
        WaitForNextServerSecond(*peer_);
        EXPECT_EQ(Run(first), 0) << Joined(Log());
        Log();
    }
}

// A restore of a task's backup chosen from its history takes the file only while it is that
// backup: another task's file under its name (as a run of another task, scheduled at the same
// second, wrote it before runs refused to) fails the restore before any statement runs, a plain
// file and an archive alike.
TEST_F(BackupOwnership, ARestoreOfAHistoryBackupNeverRestoresAnotherTasksFile) {
    REQUIRE_SERVERS();
    for (const bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "ZIP" : "plain");
        const int base = zip ? 80 : 75;
        const auto make = [&](int taskId) {
            TTask task = Task(taskId, temp_.path() / ("own" + std::to_string(taskId)));
            task.BackupFilesOptions.UseCompress = zip ? 1 : 0;
            return MakeItem(task);
        };
        CTaskListItem first = make(base);
        ASSERT_EQ(Run(first, false), 0) << Joined(Log());
        CTaskListItem second = make(base + 1);
        ASSERT_EQ(Run(second), 0) << Joined(Log());

        const std::vector<TBackupFileItem> chosen = ChosenFromHistory(first);
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(Restore(chosen), 0) << Joined(Log());
        Log();

        const std::wstring other = History(second).back().FileList.back();
        fs::copy_file(WideToPath(other), WideToPath(chosen[0].FullPath), fs::copy_options::overwrite_existing);
        EXPECT_EQ(Restore(chosen), -1);
        const std::vector<std::wstring> lines = Log();
        EXPECT_TRUE(Logged(lines, L"holds a backup of another task (\"" + second.Task.Name + L"\")")) << Joined(lines);
        EXPECT_FALSE(Logged(lines, L"Restoring... ")) << Joined(lines);
    }
}

// A chain kept in one archive goes on only with its own archive: another chain's whole archive of
// the same name and the same entry names is not taken for it, nor replaced.
TEST_F(BackupOwnership, AChainGoesOnOnlyInItsOwnArchive) {
    REQUIRE_SERVERS();
    const auto make = [&](int taskId) {
        TTask task = Task(taskId, temp_.path() / ("chain" + std::to_string(taskId)));
        task.BackupOptions.BackupType = 1;
        task.BackupFilesOptions.UseCompress = 1;
        return MakeItem(task);
    };
    CTaskListItem first = make(85);
    CTaskListItem second = make(86);
    WaitForNextServerSecond(*peer_);
    ASSERT_EQ(Run(first), 0) << Joined(Log());
    ASSERT_EQ(Run(second), 0) << Joined(Log());
    const std::wstring archive = History(first).back().FileList.back();
    fs::copy_file(WideToPath(History(second).back().FileList.back()), WideToPath(archive),
                  fs::copy_options::overwrite_existing);
    const std::string copied = ReadFileBytes(WideToPath(archive));
    Log();

    ChangeSampleDatabase(*peer_, database_, 86);
    WaitForNextServerSecond(*peer_);
    EXPECT_EQ(Run(first), -1);
    const std::vector<std::wstring> lines = Log();
    EXPECT_TRUE(Logged(lines, L"The backup chain cannot go on")) << Joined(lines);
    EXPECT_TRUE(Logged(lines, L"holds a backup of another task (\"" + second.Task.Name + L"\")")) << Joined(lines);
    EXPECT_EQ(ReadFileBytes(WideToPath(archive)), copied);
    EXPECT_EQ(History(first).size(), 1u);
}

// The history follows the task, not its name: once renamed, it
// keeps deleting its own backups beyond the number to keep.
TEST_F(BackupOwnership, ARenamedTaskKeepsDeletingItsOwnOlderBackups) {
    REQUIRE_SERVERS();
    TTask task = Task(88, temp_.path() / "renamed");
    task.BackupFilesOptions.DataToNew = 0;
    task.BackupFilesOptions.DeleteBackupFileByTimes = 1;
    task.BackupFilesOptions.DeleteBuckupFileNumberByTimes = 1;
    CTaskListItem item = MakeItem(task);
    ASSERT_EQ(Run(item), 0) << Joined(Log());
    const std::vector<std::wstring> older = History(item).back().FileList;
    ASSERT_EQ(older.size(), 1u);
    Log();

    item.Task.Name = L"Renamed task";
    ASSERT_EQ(Run(item), 0) << Joined(Log());
    const std::vector<std::wstring> lines = Log();
    EXPECT_FALSE(Logged(lines, L"Refused to delete")) << Joined(lines);
    EXPECT_FALSE(fs::exists(WideToPath(older[0])));
    EXPECT_EQ(History(item).size(), 1u);
}

}  // namespace
}  // namespace tw::test
