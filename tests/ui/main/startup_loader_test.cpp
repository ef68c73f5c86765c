// The start-up loader on a data folder of its own: what it loads, what it reports and when.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "execution/manager/TaskManager.h"
#include "platform/PathText.h"
#include "stores/ConnectionsFile.h"
#include "stores/ErrorReports.h"
#include "stores/OptionsFile.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"
#include "stores/StoresFixture.h"
#include "ui/main/startup/StartupLoader.h"

namespace {

// Keeps every call the loader makes on its progress, in order, so a test can check the range it
// set, each text with its position, and how often Done came.
class Recorder : public CStartupProgress {
public:
    void SetRange(int value) override { range = value; }
    void ShowProgress(const std::wstring& text, int position) override {
        texts.push_back(text);
        positions.push_back(position);
    }
    void Done() override { ++done; }

    // A value no loader sets, so a run that never calls SetRange fails the range checks instead of
    // passing on a default.
    int range = -100;
    std::vector<std::wstring> texts;
    std::vector<int> positions;
    int done = 0;
};

// A task whose name and log folder follow its id: Task(3) is named "task3" with log path "Task3\".
TTask Task(int id) {
    TTask task;
    task.ID = id;
    task.Name = L"task" + std::to_wstring(id);
    task.LogPath = L"Task" + std::to_wstring(id) + L"\\";
    return task;
}

// An error report (LogType 1) whose text carries its date, so reports stay told apart: Report(2,
// 300) reads "failed 300".
TLogEntry Report(int taskId, std::int64_t date) {
    TLogEntry entry;
    entry.CurrentTaskID = taskId;
    entry.LogType = 1;
    entry.LogInformation = L"failed " + std::to_wstring(date);
    entry.Date = date;
    return entry;
}

class StartupLoaderTest : public tw::test::StoresTest {};

TEST_F(StartupLoaderTest, LoadsEveryFileInOrderAndDropsReportsOfMissingTasks) {
    for (const int id : {1, 2, 3}) {
        CTaskListItem item;
        item.Task = Task(id);
        ASSERT_NE(AddTaskListItem(item), nullptr);
    }
    // The file, not the in-memory list, is what the loader is to read back.
    ASSERT_EQ(SaveTaskList(tw::TaskListFilePath(), g_DataFolder), 0);
    InitTaskTable();
    {
        const std::lock_guard lock(g_ConnectionsLock);
        // Written under the connections lock, saved, then cleared, so the two connections found
        // after the run can only have come from the file.
        g_Connections.resize(2);
        g_Connections[0].Name = L"one";
        g_Connections[1].Name = L"two";
    }
    ASSERT_EQ(SaveConnectionList(tw::ConnectionsFilePath(), g_DataFolder), 0);
    {
        const std::lock_guard lock(g_ConnectionsLock);
        g_Connections.clear();
    }
    // Newest first, as the list is held; the file keeps them oldest first.
    ASSERT_EQ(AppendErrorEntries(tw::LogsFolder(), tw::ErrorReportsFilePath(),
                                 {Report(3, 400), Report(2, 300), Report(99, 200), Report(1, 100)}),
              0);
    TOptions stored;
    // 70 is a marker: finding it in CopyOptions after the run shows the options came from the
    // file.
    stored.Key = 70;
    ASSERT_EQ(SaveOptions(tw::OptionsFilePath(), stored), 0);

    Recorder progress;
    // The second argument 0 drops the minimum time on screen that the one-argument form keeps (see
    // the three-second test), so this run does not wait.
    CStartupLoader loader(progress, 0);
    EXPECT_EQ(loader.Run(), 0);

    // The range is the sum of the files' counts plus one step for the options: 3 tasks + 2
    // connections + 4 reports + 1 = 10, so each step is 10%. The two connections move in one step,
    // from 30% to 50%, and the report of the missing task 99 still counts.
    EXPECT_EQ(progress.range, 10);
    const std::vector<std::wstring> expected{
        L"Loading...0%",
        L"Loading the tasks...10%",
        L"Loading the tasks...20%",
        L"Loading the tasks...30%",
        L"Loading the connections...50%",
        L"Loading the error reports...60%",
        L"Loading the error reports...70%",
        L"Loading the error reports...80%",
        L"Loading the error reports...90%",
        L"Loading the system options...100%",
    };
    EXPECT_EQ(progress.texts, expected);
    // The last position equals the range.
    EXPECT_EQ(progress.positions.back(), 10);
    EXPECT_EQ(progress.done, 1);

    EXPECT_EQ(g_TaskList.size(), 3u);
    // One log set per task.
    EXPECT_EQ(g_TaskLogSets.size(), 3u);
    EXPECT_EQ(g_Connections.size(), 2u);
    EXPECT_EQ(tw::CopyOptions().Key, 70);
    // The loader rewrote the reports file without the report of task 99, so its total drops from 4
    // to 3.
    EXPECT_EQ(ReadCountValue(L"Errors", L"Total", tw::ErrorReportsFilePath()), 3);
    std::vector<TLogEntry> onDisk;
    ASSERT_EQ(LoadErrorEntries(onDisk, tw::ErrorReportsFilePath()), 0);
    ASSERT_EQ(onDisk.size(), 3u);
    // The file keeps oldest first: task 1 (date 100), task 2 (300), task 3 (400).
    EXPECT_EQ(onDisk[1].CurrentTaskID, 2);  // the report of task 99 is gone, the rest in order

    // In memory the list stays newest first, and each report is tied to the log set of its task,
    // which must exist.
    ASSERT_EQ(g_ErrorReports.size(), 3u);
    const std::vector<int> newestFirst{3, 2, 1};
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        SCOPED_TRACE(i);
        const TLogEntry& report = g_ErrorReports[i];
        EXPECT_EQ(report.CurrentTaskID, newestFirst[i]);
        const CTaskListItem* item = GetTaskListItem(report.CurrentTaskID);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(report.LogID, item->LogSetId.load());
        EXPECT_GE(FindTaskLogSet(report.LogID), 0);
    }
}

// Each task comes with the entries of its newest run log and its oldest run's time; a task
// whose index is gone gets an empty one, and one whose current run log is gone no longer names
// it. However many tasks there are, the splash repaints only when its text changes.
TEST_F(StartupLoaderTest, EachTaskGetsItsNewestRunAndTheSplashRepaintsOncePerPercent) {
    // 250 tasks make each step worth 0.4%, so many steps share a percent; a splash that repainted
    // on every step would show 251 texts.
    constexpr int kTasks = 250;
    for (int n = 0; n < kTasks; ++n) {
        TTask task = Task(-1);
        CTaskListItem fresh;
        // AddTask gives the task its id, which the log folder and the entries below use.
        CTaskListItem* item = g_TaskManager.AddTask(fresh, task);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(CreateTaskLogFolder(task.ID), 0);
        // Only the first three tasks get a run: n = 0 a failed one (LogType 1), n = 1 and 2 normal
        // ones, each a second apart.
        if (n > 2) continue;
        TLogEntry entry;
        entry.LogID = item->LogSetId;
        entry.CurrentTaskID = task.ID;
        entry.Date = 1700000000 + n;
        entry.LogType = n == 0 ? 1 : 0;
        entry.LogInformation = L"run of " + std::to_wstring(n);
        ASSERT_EQ(AppendRunLogEntries({entry}, task.ID), 0);
    }
    // Ids in list order: ids[0] to ids[2] are the tasks with runs, ids[3] the first without.
    std::vector<int> ids;
    for (const CTaskListItem& item : g_TaskList) ids.push_back(item.Task.ID);
    ASSERT_EQ(SaveTaskList(tw::TaskListFilePath(), g_DataFolder), 0);
    // Task 1 lost its index, task 2 its run log.
    TTask lostIndex, lostLog;
    ASSERT_TRUE(tw::CopyTaskRecord(ids[1], lostIndex));
    ASSERT_TRUE(tw::CopyTaskRecord(ids[2], lostLog));
    std::filesystem::remove(tw::WideToPath(tw::LogsPathOf(lostIndex.LogPath + tw::kRunLogIndexName)));
    std::filesystem::remove(tw::WideToPath(tw::LogsPathOf(lostLog.LogFileName)));
    // Both tables are reset so the loader builds tasks and log sets from the files alone.
    InitTaskTable();
    ClearTaskLogSets();

    Recorder progress;
    CStartupLoader loader(progress, 0);
    ASSERT_EQ(loader.Run(), 0);
    ASSERT_EQ(g_TaskList.size(), static_cast<std::size_t>(kTasks));
    // 250 task steps plus the options; there are no connection or report files.
    EXPECT_EQ(progress.range, kTasks + 1);
    // The bound sits just over the 101 values from 0% to 100%.
    EXPECT_LE(progress.texts.size(), 105u) << "one repaint per percent at most";
    for (std::size_t i = 1; i < progress.texts.size(); ++i) EXPECT_NE(progress.texts[i], progress.texts[i - 1]);
    EXPECT_EQ(progress.texts.back(), L"Loading the system options...100%");

    // From a task id to a copy of its log set, through the item's LogSetId.
    const auto setOf = [](int id) { return GetTaskLogSet(FindTaskLogSet(GetTaskListItem(id)->LogSetId)); };
    const TTaskLogSet failed = setOf(ids[0]);
    ASSERT_EQ(failed.Entries.size(), 1u);
    EXPECT_EQ(failed.Entries[0].LogType, 1);
    EXPECT_EQ(failed.Entries[0].LogInformation, L"run of 0");
    EXPECT_GT(failed.OldestRunTime, 0);
    EXPECT_FALSE(failed.LogFileName.empty());

    // The task whose index was removed: no entries, no oldest run time, and a new empty index on
    // disk.
    EXPECT_TRUE(setOf(ids[1]).Entries.empty());
    EXPECT_EQ(setOf(ids[1]).OldestRunTime, 0);
    EXPECT_TRUE(
        std::filesystem::is_regular_file(tw::WideToPath(tw::LogsPathOf(lostIndex.LogPath + tw::kRunLogIndexName))))
        << "an empty index is made";

    // The task whose run log was removed: neither its log set nor its task record names a file any
    // more.
    EXPECT_TRUE(setOf(ids[2]).LogFileName.empty());
    EXPECT_TRUE(GetTaskListItem(ids[2])->Task.LogFileName.empty());
    // ids[3] never ran, so its set is empty too.
    EXPECT_TRUE(setOf(ids[3]).Entries.empty()) << "a task without runs";
    EXPECT_EQ(setOf(ids[3]).OldestRunTime, 0);
}

// With an empty data folder only the options step is left: range 1, the text still ends at 100%,
// and every list stays empty.
TEST_F(StartupLoaderTest, WithoutDataFilesTheRangeIsOneAndTheLastTextIsComplete) {
    Recorder progress;
    CStartupLoader loader(progress, 0);
    loader.Run();
    EXPECT_EQ(progress.range, 1);
    ASSERT_FALSE(progress.texts.empty());
    EXPECT_EQ(progress.texts.back(), L"Loading the system options...100%");
    EXPECT_TRUE(g_TaskList.empty());
    EXPECT_TRUE(g_Connections.empty());
    EXPECT_TRUE(g_ErrorReports.empty());
}

TEST_F(StartupLoaderTest, AFileWithoutCountNeverMakesTheRangeZero) {
    // A task list without its "Count" element: the totals add up to 0.
    tw::test::WriteStore(tw::TaskListFilePath(), L"TaskLists", [](CEncryptedXmlDocument&) {});
    // ReadCountValue gives -1 for the missing element; the loader still sets a range of 1.
    ASSERT_EQ(ReadCountValue(L"TaskLists", L"Total", tw::TaskListFilePath()), -1);
    Recorder progress;
    CStartupLoader loader(progress, 0);
    loader.Run();
    EXPECT_EQ(progress.range, 1);
    EXPECT_EQ(progress.texts.back(), L"Loading the system options...100%");
    // ProgressText reads a range below 1 as 1: position 3 with range -2 gives the same 300% as
    // with range 1.
    EXPECT_EQ(CStartupLoader::ProgressText(L"x", 3, -2), L"x300%");
}

TEST_F(StartupLoaderTest, TheSplashStaysAtLeastThreeSecondsUnlessStopped) {
    Recorder progress;
    // The one-argument form keeps the splash up at least 3000 ms even when there is nothing to
    // load.
    CStartupLoader loader(progress);
    const auto start = std::chrono::steady_clock::now();
    loader.Run();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));

    // A stop ends the wait however long it would be: the run returns (else the test hangs).
    CStartupLoader stopped(progress, std::numeric_limits<unsigned>::max());
    // Stop before Run: the longest possible wait is skipped and Done still comes, once for each of
    // the two runs.
    stopped.Stop();
    stopped.Run();
    EXPECT_EQ(progress.done, 2);
}

}  // namespace
