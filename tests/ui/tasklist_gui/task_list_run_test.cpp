// The task list beside the real task manager and the test MariaDB: a run goes by live, a
// selection with a running task stops as asked, and a busy table leaves the window answering.
#include <wx/app.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "TaskListFixture.h"
#include "core/LogQueue.h"
#include "core/TextHelpers.h"
#include "engine/MySqlTestPeer.h"
#include "execution/ExecutionFixture.h"

namespace tw::test {
namespace {

using namespace std::chrono_literals;

class TaskListRunTest : public TaskListTest {
protected:
    int AddScript(const MariaDbPeer& peer, const std::wstring& name, std::vector<std::wstring> statements) {
        const int id = AddTask(name, 6);
        TTask task = Record(id);
        task.SourceServer = PeerConnection(peer);
        task.SQLStatements = std::move(statements);
        manager_.ModifyTask(*GetTaskListItem(id), task);
        return id;
    }
};

TEST_F(TaskListRunTest, ARunGoesByLiveAndStartsItsOwnRunLog) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    const int id = AddScript(peer, L"Sleeper", {L"SELECT SLEEP(1)", L"SELECT SLEEP(1)"});
    Open();
    const int row = Row(id);
    ASSERT_EQ(row, 0);
    Select({row});
    ASSERT_TRUE(Enabled(40124));
    QueueMessageAnswer(wxYES);
    Command(40124);
    EXPECT_EQ(MessageTexts().back(), "Do you want to run the task (Sleeper) immediately?");

    bool sawRunning = false;
    double progress = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (Grid().GetCellValue(row, 1) == "Running...") sawRunning = true;
            double shown = 0;
            if (Grid().GetCellValue(row, 2).ToCDouble(&shown) && shown > progress) progress = shown;
            return sawRunning && Grid().GetCellValue(row, 1) == "Finished";
        },
        60s));
    EXPECT_GT(progress, 0);
    EXPECT_FALSE(Grid().GetCellValue(row, 4).empty()) << "the last run is shown";
    EXPECT_EQ(frame_->View->Counters().Stopped, 1);
    EXPECT_EQ(frame_->View->Counters().Running, 0);

    // The run began a run log of its own before its first entry.
    const CTaskListItem* item = GetTaskListItem(id);
    ASSERT_TRUE(WaitUntil([&] { return !CurrentRunLog(item->LogSetId).empty(); }));
    EXPECT_EQ(GetTaskRunLogCount(id), 1);
    EXPECT_EQ(CurrentRunLog(item->LogSetId).front().LogInformation, L"Running...");
}

TEST_F(TaskListRunTest, StoppingASelectionAsksOnlyForTheRunningTask) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    const int running = AddScript(peer, L"Long", {L"SELECT SLEEP(4)"});
    const int waiting = AddTask(L"Scheduled", 6, true);
    CTaskListDlg& view = Open();
    ASSERT_EQ(manager_.StartTask(*GetTaskListItem(waiting), 0), 1);
    ASSERT_EQ(manager_.RunTaskNow(*GetTaskListItem(running)), 1);
    ASSERT_TRUE(PumpUntil([&] {
        return Grid().GetCellValue(Row(running), 1) == "Running..." &&
               Grid().GetCellValue(Row(waiting), 1) == "Waiting...";
    }));
    EXPECT_EQ(view.Counters().Running, 1);
    EXPECT_EQ(view.Counters().Waiting, 1);
    Select({Row(waiting), Row(running)});
    ASSERT_TRUE(Enabled(40123));
    const std::size_t asked = AnsweredMessages().size();
    QueueMessageAnswer(wxNO);
    Command(40123);
    ASSERT_EQ(AnsweredMessages().size(), asked + 1);
    EXPECT_EQ(MessageTexts().back(), "Do you want to stop the task (Long -- Running) now?");
    EXPECT_EQ(GetTaskListItem(running)->State.load(), 2);
    EXPECT_EQ(GetTaskListItem(waiting)->State.load(), 1);
    EXPECT_EQ(Grid().GetCellValue(Row(waiting), 1), "Stopped");
    EXPECT_EQ(view.Counters().Waiting, 0);
    EXPECT_EQ(view.Counters().Stopped, 1);
}

TEST_F(TaskListRunTest, InTheWaitingTasksARowThatStartsRunningLeavesAndTheNextStillRefreshes) {
    const int first = AddTask(L"First", 6, true);
    const int second = AddTask(L"Second", 6, true);
    for (const int id : {first, second}) GetTaskListItem(id)->State = 0;
    CTaskListDlg& view = Open();
    view.ShowCategory(1);
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"First", L"Second"}));
    GetTaskListItem(first)->State = 2;
    GetTaskListItem(second)->NextRunTime = 1765700000;
    GetTaskListItem(second)->Progress = 40;
    view.RefreshAllRows();
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"Second"}));
    std::wstring next;
    FormatDisplayTime(next, 1765700000);
    EXPECT_EQ(Grid().GetCellValue(0, 3), wxString(next));
    EXPECT_EQ(Grid().GetCellValue(0, 2), "") << "a waiting task shows no progress";
    EXPECT_EQ(view.Counters().Waiting, 1);
    EXPECT_EQ(view.Counters().Running, 0);
}

// A run that fails says so in its row until a good run follows, and its log ends with the
// error; the columns share the grid's width, so the last run is on screen.
TEST_F(TaskListRunTest, AFailedRunShowsInItsRowUntilAGoodOne) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    const int id = AddScript(peer, L"Broken", {L"SELECT * FROM tw_no_such_table_here"});
    Open();
    frame_->SetSize(1200, 500);
    const int row = Row(id);
    ASSERT_EQ(manager_.RunTaskNow(*GetTaskListItem(id)), 1);
    ASSERT_TRUE(PumpUntil([&] { return Grid().GetCellValue(row, 1) == "Failed"; }, 60s));
    EXPECT_FALSE(Grid().GetCellValue(row, 4).empty()) << "the last run is shown";
    EXPECT_GE(Grid().Cell(row, 4)->Image, 0) << "the failed mark";
    EXPECT_EQ(Grid().GetCellValue(row, 2), "") << "no progress after the run";
    EXPECT_EQ(Grid().GetCellValue(row, 3), "") << "a stopped task has no next run";
    const std::vector<TLogEntry> log = CurrentRunLog(GetTaskListItem(id)->LogSetId);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const TLogEntry& entry) { return entry.LogType == 1; }));
    for (const TLogEntry& entry : log) EXPECT_NE(entry.LogInformation, L"Finished.") << "after an error";

    int used = 0;
    for (int col = 0; col < Grid().GetNumberCols(); ++col) used += Grid().GetColSize(col);
    EXPECT_LE(used, Grid().GetGridWindow()->GetClientSize().x) << "every column on screen";

    TTask task = Record(id);
    task.SQLStatements = {L"SELECT 1"};
    manager_.ModifyTask(*GetTaskListItem(id), task);
    ASSERT_EQ(manager_.RunTaskNow(*GetTaskListItem(id)), 1);
    ASSERT_TRUE(PumpUntil([&] { return Grid().GetCellValue(row, 1) == "Finished"; }, 60s));
    EXPECT_LT(Grid().Cell(row, 4)->Image, 0) << "the failed mark goes with a good run";
}

TEST_F(TaskListRunTest, ErrorEntriesGoToTheFrontOfTheReports) {
    Open();
    TLogEntry entry;
    entry.CurrentTaskID = 5;
    PostTaskLogLine(entry, 0, L"general");
    PostTaskLogLine(entry, 1, L"first failure");
    PostTaskLogLine(entry, 1, L"second failure");
    ASSERT_TRUE(PumpUntil([&] { return frame_->ReportsAdded == 2; }));
    const std::lock_guard lock(g_ErrorReportsLock);
    ASSERT_EQ(g_ErrorReports.size(), 2u);
    EXPECT_EQ(g_ErrorReports[0].LogInformation, L"second failure");
}

// A thousand tasks, twenty of them running with a hundred progress changes a second: the
// window still serves its events, and the rows follow.
TEST_F(TaskListRunTest, ABusyTableLeavesTheWindowAnswering) {
    for (int n = 0; n < 1000; ++n) {
        TTask task;
        task.Name = L"task " + std::to_wstring(n);
        task.Type = n % 7;
        CTaskListItem fresh;
        ASSERT_NE(manager_.AddTask(fresh, task), nullptr);
    }
    std::vector<CTaskListItem*> busy;
    {
        const auto table = LockTaskTable();
        for (CTaskListItem& item : g_TaskList) {
            if (busy.size() < 20) {
                item.State = 2;
                busy.push_back(&item);
            }
        }
    }
    Open();
    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int tick = 0; !done && tick < 300; ++tick) {
            busy[static_cast<std::size_t>(tick) % busy.size()]->Progress = tick % 101;
            SignalTaskStatusChanged();
            std::this_thread::sleep_for(10ms);
        }
        done = true;
    });
    // Each round trip through the event loop comes back while the changes go on.
    int answered = 0;
    auto longest = std::chrono::steady_clock::duration::zero();
    while (!done) {
        std::atomic<bool> back{false};
        const auto asked = std::chrono::steady_clock::now();
        wxTheApp->CallAfter([&] { back = true; });
        ASSERT_TRUE(PumpUntil([&] { return back.load(); }, 5s));
        longest = std::max(longest, std::chrono::steady_clock::now() - asked);
        ++answered;
    }
    changer.join();
    EXPECT_GT(answered, 10);
    std::printf("longest answer: %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()));
    // The last changes reach their rows too.
    ASSERT_TRUE(PumpUntil([&] {
        for (const CTaskListItem* item : busy) {
            const wxString shown = Grid().GetCellValue(Row(item->Task.ID), 2);
            if (shown != wxString::Format("%d", item->Progress.load())) return false;
        }
        return true;
    }));
    EXPECT_EQ(frame_->View->Counters().Running, 20);
}

}  // namespace
}  // namespace tw::test
