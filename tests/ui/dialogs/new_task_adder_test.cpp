// A task the wizard finished, added with the real task manager in a data folder of its own and
// against the test server: it is in tasks.tsk with its log folder, a scheduled one is started
// at once, an unscheduled one is offered to run, and a missing list loses no task.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "core/text/TextHelpers.h"
#include "engine/MySqlTestPeer.h"
#include "execution/ExecutionFixture.h"
#include "execution/manager/TaskManager.h"
#include "stores/StorePaths.h"
#include "stores/TaskFolderNames.h"
#include "ui/dialogs/wizard/NewTaskAdder.h"

namespace {

using namespace tw::test;

// The task list as the main window keeps it: rows, and the commands through the manager.
class CRecordingList : public CNewTaskList {
public:
    // The list side of AddNewTask: refreshes and added rows are only recorded, while start and
    // run-now go on to the real task manager so tasks actually start or run.
    explicit CRecordingList(CTaskControl& control) : control_(control) {}
    // Counts refreshes; the scheduled test expects exactly one for one added task.
    void ShowAllActiveTasks() override { ++shown; }
    // Keeps only the task IDs, in the order the adder added the rows.
    void AddTaskRow(CTaskListItem& item) override { rows.push_back(item.Task.ID); }
    void StartTask(CTaskListItem& item) override { control_.StartTask(item, 0); }
    void RunTaskNow(CTaskListItem& item) override { control_.RunTaskNow(item); }

    int shown = 0;
    std::vector<int> rows;

private:
    CTaskControl& control_;
};

// Collects what AddNewTask tells or asks the user; answer is what every question receives, false
// unless a test sets it.
struct TPromptLog {
    std::vector<std::wstring> notices;
    std::vector<std::wstring> questions;
    bool answer = false;

    // Both lambdas capture this, so the log must outlive any use of the returned prompts; the bool
    // passed to Notify is ignored.
    TNewTaskPrompts Prompts() {
        return {.Notify = [this](const std::wstring& text, bool) { notices.push_back(text); },
                .Ask =
                    [this](const std::wstring& question) {
                        questions.push_back(question);
                        return answer;
                    }};
    }
};

class NewTaskAdderTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        TakePostedEntries();
        // The manager is started on the headless host only after the stores fixture is set up;
        // anything but 1 stops the test.
        ASSERT_EQ(manager_.Start(&host_, 1), 1);
    }
    void TearDown() override {
        // Tasks are cleared and the manager stopped before the stores fixture tears down.
        manager_.ClearAllTasks();
        manager_.Stop(1);
        StoresTest::TearDown();
    }

    // A script task, type 6, on the scratch database whose only statement creates table made; the
    // run test looks for that table to prove the task really ran.
    static TTask ScriptTask(const MariaDbPeer& peer, const ScratchDatabase& db, const std::wstring& name) {
        TTask task;
        task.Name = name;
        task.Type = 6;
        task.SourceServer = PeerConnection(peer);
        task.SourceServer.DatabaseName = db.wname();
        task.SQLStatements = {L"CREATE TABLE made (n INT)"};
        return task;
    }

    // Reads tasks.tsk back from disk, so the checks see what was saved rather than what is in
    // memory; a load error fails the calling test.
    static std::vector<TTask> StoredTasks() {
        std::vector<TTask> tasks;
        EXPECT_EQ(LoadTaskList(tasks, tw::TaskListFilePath()), 0);
        return tasks;
    }

    // GetTaskListItem runs while the lock returned by LockTaskTable is held; the tests read
    // nullptr as the manager having no item for that ID.
    static CTaskListItem* Item(int id) {
        const auto table = tw::LockTaskTable();
        return GetTaskListItem(id);
    }

    CHeadlessTaskHost host_;
    CTaskManager manager_;
};

TEST_F(NewTaskAdderTest, ScheduledTaskIsSavedAndStartedWithoutAQuestion) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    TTask task = ScriptTask(peer, db, L"Nightly");
    // Daily every day with the first run an hour from now, so the task is started but cannot reach
    // its time during the test.
    task.UseScheduler = 1;
    task.SchedulerData.SchedulerType = 2;
    task.SchedulerData.DailyType = 0;
    task.SchedulerData.DailyDays = 1;
    task.SchedulerData.BeginDate = CurrentLocalTime64() + 3600;
    task.SchedulerData.DailyHMS = task.SchedulerData.BeginDate;
    CRecordingList list(manager_);
    TPromptLog prompts;

    ASSERT_EQ(AddNewTask(manager_, task, tw::TaskListFilePath(), g_DataFolder, &list, prompts.Prompts()), 0);

    // AddNewTask writes the new ID back into task.
    ASSERT_GE(task.ID, 0);
    EXPECT_EQ(list.shown, 1);
    EXPECT_EQ(list.rows, std::vector<int>{task.ID});
    // A scheduled task is started without any question, and nothing is noticed to the user.
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_TRUE(prompts.notices.empty());
    const std::vector<TTask> stored = StoredTasks();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].ID, task.ID);
    EXPECT_EQ(stored[0].Name, L"Nightly");
    // LogPath is relative, the task's folder name plus a backslash, and that folder is created
    // under LogsFolder.
    EXPECT_EQ(stored[0].LogPath, tw::TaskFolderNameForId(task.ID) + L"\\");
    EXPECT_TRUE(std::filesystem::is_directory(tw::LogsFolder() + tw::TaskFolderNameForId(task.ID)));
    CTaskListItem* item = Item(task.ID);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return item->State == 0; }));  // waiting for its time
}

TEST_F(NewTaskAdderTest, UnscheduledTaskIsOfferedToRunOnceYesRunsItNoLeavesItStopped) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    CRecordingList list(manager_);

    // A default TPromptLog answers no to the run question.
    TPromptLog no;
    TTask left = ScriptTask(peer, db, L"Left alone");
    ASSERT_EQ(AddNewTask(manager_, left, tw::TaskListFilePath(), g_DataFolder, &list, no.Prompts()), 0);
    EXPECT_EQ(no.questions, std::vector<std::wstring>{L"Do you want to run the task (Left alone) immediately?"});
    CTaskListItem* stopped = Item(left.ID);
    ASSERT_NE(stopped, nullptr);
    // State 1 is the stopped state a finished run is later expected to return to.
    EXPECT_EQ(stopped->State, 1);

    TPromptLog yes;
    yes.answer = true;
    TTask run = ScriptTask(peer, db, L"Run me");
    ASSERT_EQ(AddNewTask(manager_, run, tw::TaskListFilePath(), g_DataFolder, &list, yes.Prompts()), 0);
    CTaskListItem* ran = Item(run.ID);
    ASSERT_NE(ran, nullptr);
    // The run counts as done once its current run log holds "Finished."; only then are the first
    // text and the created table checked.
    ASSERT_TRUE(WaitUntil([&] { return HasText(CurrentRunLog(ran->LogSetId), L"Finished."); }));
    const auto texts = TextsOf(CurrentRunLog(ran->LogSetId));
    EXPECT_EQ(texts.front(), L"Running...");
    EXPECT_EQ(db.Query("SHOW TABLES LIKE 'made'"), "made");
    EXPECT_TRUE(WaitUntil([&] { return ran->State == 1; }));
    // Running the second task leaves the first one stopped.
    EXPECT_EQ(stopped->State, 1);

    const std::vector<TTask> stored = StoredTasks();
    ASSERT_EQ(stored.size(), 2u);
    // tasks.tsk keeps the tasks in the order they were added.
    EXPECT_EQ(stored[0].Name, L"Left alone");
    EXPECT_EQ(stored[1].Name, L"Run me");
    EXPECT_EQ(list.rows, (std::vector<int>{left.ID, run.ID}));
}

// Needs no database, since the task never runs. With no list, AddNewTask returns -1 and warns with
// kTaskNotShown, yet the task is saved and the manager still holds it.
TEST_F(NewTaskAdderTest, WithoutAListTheTaskIsStillSavedAndTheUserIsWarned) {
    TTask task;
    task.Name = L"Unlisted";
    task.Type = 6;
    TPromptLog prompts;
    EXPECT_EQ(AddNewTask(manager_, task, tw::TaskListFilePath(), g_DataFolder, nullptr, prompts.Prompts()), -1);
    EXPECT_EQ(prompts.notices, std::vector<std::wstring>{kTaskNotShown});
    EXPECT_TRUE(prompts.questions.empty());
    ASSERT_EQ(StoredTasks().size(), 1u);
    EXPECT_NE(Item(task.ID), nullptr);
}

}  // namespace
