// The task list beside the real task manager and the test MariaDB: a run goes by live, a
// selection with a running task stops as asked, and a busy table leaves the window answering.
#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "TaskListFixture.h"
#include "core/program/LogQueue.h"
#include "core/text/TextHelpers.h"
#include "engine/MySqlTestPeer.h"
#include "execution/ExecutionFixture.h"
#include "platform/PathText.h"
#include "res/templates/TaskListTemplate.h"
#include "stores/StorePaths.h"
#include "ui/main/startup/StartupLoader.h"

namespace tw::test {
namespace {

using namespace std::chrono_literals;

class TaskListRunTest : public TaskListTest {
protected:
    // The window and the manager end without the closing save (killed, the session lost),
    // `meanwhile` happens, and the program starts again over the same data folder.
    void RestartWithoutSave(const std::function<void()>& meanwhile = {}) {
        frame_->View->Destroy();
        frame_->View = nullptr;
        manager_.Stop(1);
        DestroyTaskTable();
        InitTaskTable();
        if (meanwhile) meanwhile();
        struct Silent : CStartupProgress {
            void SetRange(int) override {}
            void ShowProgress(const std::wstring&, int) override {}
            void Done() override {}
        } progress;
        CStartupLoader loader(progress, 0);
        ASSERT_EQ(loader.Run(), 0);
        Open();
    }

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
        }));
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
    const int running = AddScript(peer, L"Long", {L"SELECT SLEEP(3600)"});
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
    EXPECT_EQ(MessageTexts().back(), "Do you want to stop the running task (Long) now?");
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
    ASSERT_TRUE(PumpUntil([&] { return Grid().GetCellValue(row, 1) == "Failed"; }));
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
    ASSERT_TRUE(PumpUntil([&] { return Grid().GetCellValue(row, 1) == "Finished"; }));
    EXPECT_LT(Grid().Cell(row, 4)->Image, 0) << "the failed mark goes with a good run";
}

// The window closed without its closing save (killed, the session lost) and started again
// over the same data folder, after its run logs expired: the failed task still says "Failed"
// with the same last run, because the mark and the time are kept with the task itself. The
// user picks the row with the mouse and the keys as after any start.
TEST_F(TaskListRunTest, AFailedTaskIsStillFailedAfterARestart) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    const int id = AddScript(peer, L"Broken", {L"SELECT * FROM tw_no_such_table_here"});
    const int good = AddScript(peer, L"Good", {L"SELECT 1"});
    Open();
    frame_->SetSize(1200, 500);
    ASSERT_EQ(manager_.RunTaskNow(*GetTaskListItem(id)), 1);
    ASSERT_EQ(manager_.RunTaskNow(*GetTaskListItem(good)), 1);
    ASSERT_TRUE(PumpUntil([&] { return Grid().GetCellValue(Row(id), 1) == "Failed"; }));
    ASSERT_TRUE(PumpUntil([&] { return Grid().GetCellValue(Row(good), 1) == "Finished"; }));
    const wxString lastRun = Grid().GetCellValue(Row(id), 4);
    ASSERT_FALSE(lastRun.empty());

    // Its run logs expired before the start.
    ASSERT_NO_FATAL_FAILURE(RestartWithoutSave([] {
        std::error_code ignored;
        std::filesystem::remove_all(tw::WideToPath(tw::LogsFolder()), ignored);
    }));
    ASSERT_NE(GetTaskListItem(id), nullptr);
    frame_->Raise();
    ASSERT_TRUE(PumpUntil([&] { return Grid().IsShownOnScreen(); }));
    ASSERT_TRUE(PumpUntil([&] { return Grid().GetNumberRows() == 2; }));
    EXPECT_EQ(Grid().GetCellValue(Row(id), 1), "Failed");
    EXPECT_EQ(Grid().GetCellValue(Row(id), 4), lastRun) << "the same last run, not an older one";
    EXPECT_GE(Grid().Cell(Row(id), 4)->Image, 0) << "the failed mark";
    EXPECT_EQ(Grid().GetCellValue(Row(good), 1), "Finished");

    // The user's own click and key over the rows change nothing of it.
    wxUIActionSimulator input;
    const wxRect cell = Grid().CellToRect(Row(good), 0);
    int x = 0;
    int y = 0;
    Grid().CalcScrolledPosition(cell.x + cell.width / 2, cell.y + cell.height / 2, &x, &y);
    const wxPoint at = Grid().GetGridWindow()->ClientToScreen(wxPoint(x, y));
    input.MouseMove(at);
    PumpUntil([at] { return wxGetMousePosition() == at; });
    ClickAndSettle();
    input.Char(Row(id) > Row(good) ? WXK_DOWN : WXK_UP);
    ASSERT_TRUE(PumpUntil([&] { return Grid().GetGridCursorRow() == Row(id); }));
    EXPECT_EQ(Grid().GetCellValue(Row(id), 1), "Failed");
}

// A run the user stops is no good run: its row says "Stopped" with the stop mark beside its
// last run, in this window and after a restart without the closing save, until the next run
// ends; that one, good, reads "Finished" again.
TEST_F(TaskListRunTest, AStoppedRunShowsStoppedUntilTheNextEvenAfterARestart) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    const int id = AddScript(peer, L"Long", {L"SELECT SLEEP(3600)"});
    Open();
    frame_->SetSize(1200, 500);
    ASSERT_EQ(manager_.RunTaskNow(*GetTaskListItem(id)), 1);
    ASSERT_TRUE(PumpUntil([&] { return Grid().GetCellValue(Row(id), 1) == "Running..."; }));
    Select({Row(id)});
    QueueMessageAnswer(wxYES);
    Command(40123);
    EXPECT_EQ(MessageTexts().back(), "Do you want to stop the running task (Long) now?");
    ASSERT_TRUE(PumpUntil([&] { return Grid().GetCellValue(Row(id), 1) == "Stopped"; }));
    ASSERT_TRUE(PumpUntil([&] { return Grid().Cell(Row(id), 4)->Image >= 0; }));
    const int stopMark = Grid().Cell(Row(id), 4)->Image;
    const wxString lastRun = Grid().GetCellValue(Row(id), 4);
    ASSERT_FALSE(lastRun.empty());
    EXPECT_TRUE(
        PumpUntil([&] { return HasText(CurrentRunLog(GetTaskListItem(id)->LogSetId), L"Stopped by the user."); }));

    ASSERT_NO_FATAL_FAILURE(RestartWithoutSave());
    ASSERT_TRUE(PumpUntil([&] { return Grid().GetNumberRows() == 1; }));
    EXPECT_EQ(Grid().GetCellValue(Row(id), 1), "Stopped");
    EXPECT_EQ(Grid().GetCellValue(Row(id), 4), lastRun);
    EXPECT_EQ(Grid().Cell(Row(id), 4)->Image, stopMark);

    // The server was given in memory only: the task from the file gets it again.
    TTask task = Record(id);
    task.SourceServer = PeerConnection(peer);
    task.SQLStatements = {L"SELECT 1"};
    manager_.ModifyTask(*GetTaskListItem(id), task);
    ASSERT_EQ(manager_.RunTaskNow(*GetTaskListItem(id)), 1);
    ASSERT_TRUE(PumpUntil([&] { return Grid().GetCellValue(Row(id), 1) == "Finished"; }));
    EXPECT_LT(Grid().Cell(Row(id), 4)->Image, 0) << "the stop mark goes with the next run";
}

// The columns share the list's width and each keeps room for its title; a time column keeps
// its whole time while a row shows one, and an empty one only its title. In the width a
// 1024-pixel screen leaves beside the categories, every column is on screen while no task
// waits for a next run; in a smaller window still the grid stays inside the window, where it
// scrolls.
TEST_F(TaskListRunTest, ColumnsShareANarrowWindow) {
    // Backups to files and scripts, run by hand, one of them run before.
    std::vector<int> ids;
    for (int n = 0; n < 7; ++n) ids.push_back(AddTask(L"Task " + std::to_wstring(n), n % 2 ? 6 : 0));
    {
        const auto table = LockTaskTable();
        GetTaskListItem(ids[3])->Task.LastRunTime = 1764547199;
    }
    CTaskListDlg& view = Open();
    std::wstring time;
    FormatDisplayTime(time, 1764547199);
    const int timeWidth = Grid().GetTextExtent(wxString(time)).x;
    constexpr int kNextRun = 3;
    constexpr int kLastRun = 4;
    constexpr int kType = 5;
    int horizontal = 0;
    int vertical = 0;
    Grid().GetCellAlignment(0, kType, &horizontal, &vertical);
    EXPECT_EQ(horizontal, wxALIGN_LEFT);
    const auto fit = [&](wxSize size) {
        frame_->SetClientSize(size);
        frame_->Layout();
        EXPECT_TRUE(PumpUntil([&] { return Grid().GetSize().x <= size.x; }));
        Settle();
    };
    const auto used = [&] {
        int sum = 0;
        for (int col = 0; col < Grid().GetNumberCols(); ++col) sum += Grid().GetColSize(col);
        return sum;
    };
    for (const wxSize size : {wxSize(560, 420), wxSize(805, 600), wxSize(1200, 500)}) {
        SCOPED_TRACE(size.x);
        fit(size);
        // The header's own margins come on top of its title: below them it shows "Progr...".
        // Only where not even the titles fit do the columns with nothing to show give way.
        for (int col = 0; col < Grid().GetNumberCols(); ++col) {
            if (size.x < 805 && (col == 2 || col == kNextRun)) continue;
            EXPECT_GE(Grid().GetColSize(col), Grid().GetTextExtent(Grid().GetColLabelValue(col)).x + 24) << col;
        }
        EXPECT_GT(Grid().GetColSize(kLastRun), timeWidth);
        EXPECT_LT(Grid().GetColSize(kNextRun), timeWidth) << "no row shows a next run";
        // Below what the titles and the last run take the list scrolls instead.
        if (size.x >= 805) {
            EXPECT_LE(used(), Grid().GetGridWindow()->GetClientSize().x);
            for (const int col : {kType, kType + 1}) {
                const int widest =
                    col == kType ? Grid().GetTextExtent("Back up to SQL files").x : Grid().GetTextExtent("Manually").x;
                EXPECT_GT(Grid().GetColSize(col), widest) << "column " << col << " is cut";
            }
        }
        EXPECT_LE(Grid().GetScreenRect().GetRight(),
                  frame_->GetClientAreaOrigin().x + frame_->GetScreenPosition().x + frame_->GetClientSize().x)
            << "the grid stands out of the window";
    }

    // A task that waits for its next run: the column takes the whole time.
    GetTaskListItem(ids[1])->State = 0;
    GetTaskListItem(ids[1])->NextRunTime = 1764547199;
    view.RefreshAllRows();
    Settle();
    EXPECT_GT(Grid().GetColSize(kNextRun), timeWidth);
    GetTaskListItem(ids[1])->State = 1;
    view.RefreshAllRows();
    Settle();
    EXPECT_LT(Grid().GetColSize(kNextRun), timeWidth) << "and gives it back";
}

// Large text in the width a 1024-pixel screen leaves beside the categories: the names keep
// their letters, and the columns with nothing to show (no task runs or waits) give way first.
TEST_F(TaskListRunTest, NamesComeFirstWithLargeTextInANarrowWindow) {
    const DesktopTextScale large(2.0);
    const std::wstring longName = L"Nightly backup of shop";
    AddTask(longName, 0);
    AddTask(L"Orders", 6);
    Open();
    frame_->SetClientSize(805, 500);
    frame_->Layout();
    ASSERT_TRUE(PumpUntil([&] { return Grid().GetSize().x <= 805; }));
    Settle();
    constexpr int kProgress = 2;
    constexpr int kNextRun = 3;
    EXPECT_GE(Grid().GetColSize(0), Grid().GetTextExtent(wxString(longName)).x + 16) << "the name is cut";
    for (const int col : {kProgress, kNextRun})
        EXPECT_LT(Grid().GetColSize(col), Grid().GetTextExtent(Grid().GetColLabelValue(col)).x) << col;
}

// Large text in a narrow window: the header's buttons go under its caption instead of over
// it, and stay in the window, the deleted tasks' four too; in a wide one they stand beside it.
TEST_F(TaskListRunTest, TheHeaderPutsItsButtonsUnderACaptionTheyDoNotFitBeside) {
    const DesktopTextScale large(2.0);
    CTaskListDlg& view = Open();
    const wxWindow* title = view.FindWindow(kTaskListCategoryTitle);
    ASSERT_NE(title, nullptr);
    const auto fit = [&](int width) {
        frame_->SetClientSize(width, 500);
        frame_->Layout();
        ASSERT_TRUE(PumpUntil([&] { return view.GetSize().x == width; }));
        PumpUntil([&] { return !wxTheApp->Pending(); });
    };
    const auto faults = [&](bool under) {
        std::string found;
        for (const int id : {kTaskListSaveAs, kTaskListLoadFrom, kTaskListRestore, kTaskListPurge}) {
            const wxWindow* button = view.FindWindow(id);
            if (!button || !button->IsShown()) continue;
            const wxRect place = button->GetRect();
            const std::string name = button->GetLabel().ToStdString();
            if (place.GetRight() >= view.GetClientSize().x) found += name + " stands out of the window; ";
            if (place.Intersects(title->GetRect())) found += name + " covers the caption; ";
            if (under != (place.GetTop() > title->GetRect().GetBottom()))
                found += name + (under ? " is not under the caption; " : " is not beside the caption; ");
        }
        return found;
    };
    const struct {
        int category;
        int width;
        bool under;
    } cases[] = {{0, 700, true}, {0, 1270, false}, {kCategoryDeleted, 700, true}, {0, 700, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << " at " << c.width);
        view.ShowCategory(c.category);
        fit(c.width);
        EXPECT_EQ(faults(c.under), "");
    }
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
    AddManyTasks(1000);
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
    // The changes go on until the window has answered twenty times and three hundred were made:
    // each round trip through the event loop comes back while they go on, however long a loaded
    // machine takes for it.
    std::atomic<bool> stop{false};
    std::atomic<int> changes{0};
    std::thread changer([&] {
        for (int tick = 0; !stop; ++tick) {
            busy[static_cast<std::size_t>(tick) % busy.size()]->Progress = tick % 101;
            SignalTaskStatusChanged();
            ++changes;
            std::this_thread::sleep_for(10ms);
        }
    });
    int answered = 0;
    auto longest = std::chrono::steady_clock::duration::zero();
    while (answered < 20 || changes < 300) {
        std::atomic<bool> back{false};
        const auto asked = std::chrono::steady_clock::now();
        wxTheApp->CallAfter([&] { back = true; });
        PumpUntil([&] { return back.load(); });
        longest = std::max(longest, std::chrono::steady_clock::now() - asked);
        ++answered;
    }
    stop = true;
    changer.join();
    std::printf("%d answers during %d changes, the longest %lld ms\n", answered, changes.load(),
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
