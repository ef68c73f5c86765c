// What the task list's commands do to the files: a task deleted for good takes exactly its own
// reports, log set and folders; a task-list file is read for loading only when every task can
// keep its id.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/store/TaskStore.h"
#include "stores/BackupHistory.h"
#include "stores/ErrorReports.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"
#include "stores/StoresFixture.h"
#include "stores/TaskFolderNames.h"
#include "ui/main/logs/ErrorReportList.h"
#include "ui/main/tasklist/TaskListStores.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// Two tasks set up the same way. The tests delete or alter only kGone, so whatever is left of
// kKept shows that a command reached no further than it should.
constexpr int kKept = 3;
constexpr int kGone = 4;

class TaskListStoresTest : public StoresTest {
protected:
    // For each id this creates a Logs folder and a History folder, named by TaskFolderNameForId
    // and holding one file each. It adds a table item whose paths point into those folders, and a
    // log set whose id is 100 + id (103 for kKept, 104 for kGone), so every store holds something
    // for both tasks.
    void SetUp() override {
        StoresTest::SetUp();
        for (const int id : {kKept, kGone}) {
            const std::wstring name = TaskFolderNameForId(id);
            fs::create_directories(Data("Logs") / WideToPath(name));
            fs::create_directories(Data("History") / WideToPath(name));
            std::ofstream(Data("Logs") / WideToPath(name) / "run.log") << "run";
            std::ofstream(Data("History") / WideToPath(name) / "history.index") << "index";
            CTaskListItem item;
            item.Task.ID = id;
            item.Task.Name = L"task" + std::to_wstring(id);
            // LogPath is the task's folder name plus a backslash, and HistoryFilePath is the index
            // file inside the History folder of the same name; both are relative to their store.
            item.Task.LogPath = name + L"\\";
            item.Task.HistoryFilePath = name + L"\\history.index";
            item.LogSetId = 100 + id;
            ASSERT_NE(AddTaskListItem(item), nullptr);
            TTaskLogSet set;
            set.Id = 100 + id;
            set.LogPath = item.Task.LogPath;
            // The lock is scoped to one pass of the loop, so it is taken and released once per
            // task.
            const std::lock_guard lock(g_TaskLogSetsLock);
            g_TaskLogSets.push_back(set);
        }
        std::vector<TLogEntry> reports;
        // The reports alternate, kGone first: removing kGone must drop entries 0 and 2 and keep
        // the other two in their order.
        for (const int id : {kGone, kKept, kGone, kKept}) {
            TLogEntry entry;
            entry.CurrentTaskID = id;
            entry.LogType = 1;
            entry.LogInformation = L"failure of " + std::to_wstring(id);
            reports.push_back(entry);
        }
        // The same reports go both to the file and to memory, so each test can check the two
        // copies on their own.
        ASSERT_EQ(AppendErrorEntries(LogsFolder(), ErrorReportsFilePath(), reports), 0);
        const std::lock_guard lock(g_ErrorReportsLock);
        g_ErrorReports = reports;
    }

    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // if the copy fails, a default TTask comes back.
    static TTask TaskRecord(int id) {
        TTask task;
        EXPECT_TRUE(CopyTaskRecord(id, task));
        return task;
    }

    static std::vector<int> ReportTasks() {
        std::vector<int> ids;
        for (const TLogEntry& entry : CopyErrorReports()) ids.push_back(entry.CurrentTaskID);
        return ids;
    }

    // Reads the reports back from disk rather than from memory, to show the file was rewritten
    // too.
    static std::vector<int> FileReportTasks() {
        std::vector<TLogEntry> entries;
        LoadErrorEntries(entries, ErrorReportsFilePath());
        std::vector<int> ids;
        for (const TLogEntry& entry : entries) ids.push_back(entry.CurrentTaskID);
        return ids;
    }

    fs::path Own(const char* store, int id) const { return Data(store) / WideToPath(TaskFolderNameForId(id)); }
};

// Purge and report removal are separate calls, and both are needed. Log set 104 must no longer be
// found (-1), while 103 still is.
TEST_F(TaskListStoresTest, DeletingATaskForGoodTakesExactlyItsOwnStores) {
    PurgeTaskFolders(TaskRecord(kGone), 100 + kGone);
    RemoveTaskErrorReports({kGone});
    EXPECT_EQ(ReportTasks(), (std::vector<int>{kKept, kKept}));
    EXPECT_EQ(FileReportTasks(), (std::vector<int>{kKept, kKept}));
    EXPECT_FALSE(fs::exists(Own("Logs", kGone)));
    EXPECT_FALSE(fs::exists(Own("History", kGone)));
    EXPECT_TRUE(fs::exists(Own("Logs", kKept) / "run.log"));
    EXPECT_TRUE(fs::exists(Own("History", kKept) / "history.index"));
    EXPECT_EQ(FindTaskLogSet(100 + kGone), -1);
    EXPECT_GE(FindTaskLogSet(100 + kKept), 0);
}

// Each case gives kGone's record paths that do not name kGone's own folders: empty, the other
// task's, the store roots, or paths stepping out with "..". Every file, including errors.rpt at
// the Logs root and kGone's own files, must still exist afterwards.
TEST_F(TaskListStoresTest, AnEmptyOrForeignFolderNameRemovesNoFolder) {
    struct Case {
        const char* Name;
        std::wstring LogPath;
        std::wstring HistoryFilePath;
    };
    const std::wstring other = TaskFolderNameForId(kKept);
    const Case cases[] = {
        {"empty", L"", L""},
        {"the other task's folders", other + L"\\", other + L"\\history.index"},
        {"the stores themselves", L"\\", L"\\history.index"},
        {"a step out", L"..\\", L"..\\history.index"},
        {"a step out and back", L"..\\Logs\\", L"..\\History\\history.index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh record for each case, so no case sees the paths of the one before it.
        TTask task = TaskRecord(kGone);
        task.LogPath = c.LogPath;
        task.HistoryFilePath = c.HistoryFilePath;
        PurgeTaskFolders(task, 100 + kGone);
        EXPECT_TRUE(fs::exists(Data("Logs") / "errors.rpt"));
        EXPECT_TRUE(fs::exists(Own("Logs", kKept) / "run.log"));
        EXPECT_TRUE(fs::exists(Own("History", kKept) / "history.index"));
        EXPECT_TRUE(fs::exists(Own("Logs", kGone) / "run.log"));
        EXPECT_TRUE(fs::exists(Own("History", kGone) / "history.index"));
    }
}

// kGone's log folder is replaced by a directory symlink to a folder outside the stores. The purge
// must not delete the file reached through the link.
TEST_F(TaskListStoresTest, AnOwnFolderThatIsALinkIsNotFollowed) {
    const fs::path outside = temp_.path() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep";
    fs::remove_all(Own("Logs", kGone));
    fs::create_directory_symlink(outside, Own("Logs", kGone));
    PurgeTaskFolders(TaskRecord(kGone), 100 + kGone);
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

// One call must clear the reports in memory and on disk, both stores' folders for every task, and
// every log set.
TEST_F(TaskListStoresTest, RemovingAllStoresBeforeALoadKeepsNothingOfTheOldTasks) {
    RemoveAllTaskStores();
    EXPECT_TRUE(CopyErrorReports().empty());
    EXPECT_FALSE(fs::exists(Data("Logs") / "errors.rpt"));
    for (const int id : {kKept, kGone}) {
        EXPECT_FALSE(fs::exists(Own("Logs", id)));
        EXPECT_FALSE(fs::exists(Own("History", id)));
    }
    const std::lock_guard lock(g_TaskLogSetsLock);
    EXPECT_TRUE(g_TaskLogSets.empty());
}

// A file saved from the two-task table is read back in table order. Copies of it then change only
// kGone's ID, to show which ids make a load fail.
TEST_F(TaskListStoresTest, ALoadedFileMustKeepEveryIdItGives) {
    const std::wstring good = DataW("good.tsk");
    ASSERT_EQ(SaveTaskList(good, g_DataFolder), 0);
    std::vector<TTask> tasks;
    ASSERT_TRUE(ReadTaskListForLoading(good, tasks));
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].ID, kKept);
    EXPECT_EQ(tasks[1].ID, kGone);

    // Loads the good file, sets the ID text under Task<kGone>/General, and saves the result as a
    // new file named "x" plus the given name.
    const auto rewritten = [&](const std::wstring& name, const std::wstring& id) {
        CEncryptedXmlDocument doc;
        EXPECT_EQ(doc.Load(good, StorePassword(), L"TaskLists"), 0);
        doc.MoveToRoot(1);
        EXPECT_EQ(doc.MoveTo(L"Task" + std::to_wstring(kGone) + L"/General"), 0);
        EXPECT_EQ(doc.SetChildContent(L"ID", id), 0);
        const std::wstring path = DataW("x") + name;
        EXPECT_EQ(doc.Save(path, StorePassword()), 0);
        return path;
    };
    // A repeated id (kKept twice), a too-large id and a negative id are rejected. An unused id
    // that is in range, 17, is accepted.
    EXPECT_FALSE(ReadTaskListForLoading(rewritten(L"repeated.tsk", std::to_wstring(kKept)), tasks));
    EXPECT_FALSE(ReadTaskListForLoading(rewritten(L"huge.tsk", L"2000000000"), tasks));
    EXPECT_FALSE(ReadTaskListForLoading(rewritten(L"negative.tsk", L"-5"), tasks));
    EXPECT_TRUE(ReadTaskListForLoading(rewritten(L"other.tsk", L"17"), tasks));

    // InitTaskTable leaves the table empty, so the saved file holds no tasks; that file is
    // refused, as is one that does not exist.
    InitTaskTable();
    const std::wstring empty = DataW("empty.tsk");
    ASSERT_EQ(SaveTaskList(empty, g_DataFolder), 0);
    EXPECT_FALSE(ReadTaskListForLoading(empty, tasks));
    EXPECT_FALSE(ReadTaskListForLoading(DataW("missing.tsk"), tasks));
}

// Date parts are not zero-padded (3 gives "3"). The extension is added only when the name does not
// already end in it, in any letter case, and an empty name stays empty. HistoryFolderOf keeps text
// up to and including the last backslash, and gives "" when there is none.
TEST(TaskListFileNames, DefaultNameAndExtension) {
    EXPECT_EQ(DefaultTaskListFileName(2026, 3, 7), L"Task List 2026-3-7");
    EXPECT_EQ(WithTaskListExtension(L"/tmp/list"), L"/tmp/list.tsk");
    EXPECT_EQ(WithTaskListExtension(L"/tmp/list.TSK"), L"/tmp/list.TSK");
    EXPECT_EQ(WithTaskListExtension(L"/tmp/list.tsk.txt"), L"/tmp/list.tsk.txt.tsk");
    EXPECT_EQ(WithTaskListExtension(L""), L"");
    EXPECT_EQ(HistoryFolderOf(L"abc\\history.index"), L"abc\\");
    EXPECT_EQ(HistoryFolderOf(L"history.index"), L"");
}

}  // namespace
}  // namespace tw::test
