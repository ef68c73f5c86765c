// The task list under the user's own mouse and keys: the keyboard moves the selection with the
// cursor, the commands follow what is selected, the task logs follow the row the user is on,
// and an error report's double click lands on its task's row.
#include <wx/uiaction.h>

#include "TaskListFixture.h"
#include "ui/main/logs/ErrorReportBarDlg.h"

namespace tw::test {
namespace {

using namespace std::chrono_literals;

class TaskListKeysTest : public TaskListTest {
protected:
    // A click on the middle of the row's name, as the user makes it.
    void ClickRow(int row, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator input;
        const wxRect cell = Grid().CellToRect(row, 0);
        int x = 0;
        int y = 0;
        Grid().CalcScrolledPosition(cell.x + cell.width / 2, cell.y + cell.height / 2, &x, &y);
        const wxPoint at = Grid().GetGridWindow()->ClientToScreen(wxPoint(x, y));
        input.MouseMove(at);
        PumpUntil([at] { return wxGetMousePosition() == at; });
        if (modifiers != wxMOD_NONE) input.KeyDown(0, modifiers);
        ClickAndSettle();
        if (modifiers != wxMOD_NONE) input.KeyUp(0, modifiers);
    }
    void Key(int key, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator input;
        input.Char(key, modifiers);
        SettleInput();
    }

    std::vector<int> Selected() { return Grid().GetSelectedRowList(); }
};

TEST_F(TaskListKeysTest, KeysMoveTheSelectionAndTheCommandsFollowIt) {
    std::vector<int> ids;
    for (int n = 0; n < 30; ++n) ids.push_back(AddTask(L"Task " + std::to_wstring(n), n % 7));
    Open();
    frame_->Raise();
    ASSERT_TRUE(PumpUntil([&] { return Grid().IsShownOnScreen(); }));
    Settle();

    // Nothing selected: the commands that act on a selection wait for one.
    Grid().ClearSelection();
    Settle();
    for (const int id : {40104, 40107, 40114, 40124}) EXPECT_FALSE(Enabled(id)) << id;

    ClickRow(0);
    ASSERT_EQ(Selected(), std::vector<int>{0});
    for (const int id : {40104, 40107, 40114, 40124}) EXPECT_TRUE(Enabled(id)) << id;

    struct Step {
        int KeyCode;
        const char* Name;
    };
    for (const Step step : {Step{WXK_DOWN, "Down"}, Step{WXK_PAGEDOWN, "Page Down"}, Step{WXK_UP, "Up"},
                            Step{WXK_PAGEUP, "Page Up"}, Step{WXK_DOWN, "Down again"}}) {
        SCOPED_TRACE(step.Name);
        const int before = Grid().GetGridCursorRow();
        Key(step.KeyCode);
        const int cursor = Grid().GetGridCursorRow();
        EXPECT_NE(cursor, before);
        EXPECT_EQ(Selected(), std::vector<int>{cursor});
        EXPECT_TRUE(Enabled(40114));
        EXPECT_TRUE(Enabled(40124));
        // The task logs follow.
        ASSERT_FALSE(frame_->Selected.empty());
        EXPECT_EQ(frame_->Selected.back(), ids[static_cast<std::size_t>(cursor)]);
    }

    // Two rows: the logs stay with the row the user is on, not blank.
    const int from = Grid().GetGridCursorRow();
    Key(WXK_DOWN, wxMOD_SHIFT);
    ASSERT_EQ(Selected(), (std::vector<int>{from, from + 1}));
    // Shift extends the selection and leaves the cursor where it was: the logs stay there.
    EXPECT_EQ(frame_->Selected.back(), ids[static_cast<std::size_t>(Grid().GetGridCursorRow())]);
    EXPECT_NE(frame_->Selected.back(), -1);
    EXPECT_FALSE(Enabled(40114)) << "the task logs take one task";
    EXPECT_TRUE(Enabled(40107));
}

// A thousand tasks: Ctrl+A takes every row; half of them, taken with a click and a Shift+click,
// are removed after a question that counts them, and the rest stay with their counters. The
// work runs on a worker: the window hears of it only at its end.
TEST_F(TaskListKeysTest, AThousandTasksCtrlASelectsAllAndRemovingHalfCountsThem) {
    const std::vector<int> ids = AddManyTasks(1000);
    ASSERT_EQ(SaveTaskList(TaskListFilePath(), g_DataFolder), 0);
    CTaskListDlg& view = Open();
    frame_->Raise();
    ASSERT_TRUE(PumpUntil([&] { return Grid().IsShownOnScreen(); }));
    Settle();
    ClickRow(0);
    Key('A', wxMOD_CONTROL);
    EXPECT_EQ(Selected().size(), 1000u);
    EXPECT_TRUE(Enabled(40104));
    EXPECT_FALSE(Enabled(40114)) << "the task logs take one task";

    ClickRow(0);
    ASSERT_EQ(Selected(), std::vector<int>{0});
    Grid().MakeCellVisible(499, 0);
    Settle();
    ClickRow(499, wxMOD_SHIFT);
    ASSERT_EQ(Selected().size(), 500u);
    QueueMessageAnswer(wxYES);
    Command(40104);
    EXPECT_EQ(MessageTexts().back(),
              "Do you want to remove the 500 selected tasks now?\n\nIf Yes, the tasks will be stopped.\n\nYou can "
              "find them in Deleted Tasks later.");
    ASSERT_EQ(Grid().GetNumberRows(), 500);
    EXPECT_EQ(Names().front(), L"Task 500");
    EXPECT_EQ(view.Counters().Stopped, 500);
    std::vector<TTask> file;
    ASSERT_EQ(LoadTaskList(file, TaskListFilePath()), 0);
    int deleted = 0;
    for (const TTask& task : file) deleted += task.Deleted;
    EXPECT_EQ(deleted, 500);
    EXPECT_EQ(Record(ids[499]).Deleted, 1);
    EXPECT_EQ(Record(ids[500]).Deleted, 0);
    view.ShowCategory(7);
    EXPECT_EQ(Grid().GetNumberRows(), 500);
}

TEST_F(TaskListKeysTest, AnErrorReportsDoubleClickSelectsItsTask) {
    std::vector<int> ids;
    for (int n = 0; n < 5; ++n) ids.push_back(AddTask(L"Task " + std::to_wstring(n)));
    CTaskListDlg& view = Open();
    auto* barFrame = new wxFrame(nullptr, wxID_ANY, "reports", wxDefaultPosition, wxSize(700, 200));
    auto* bar = new CErrorReportBarDlg(barFrame);
    bar->SetJump([&](int category, int taskId) {
        frame_->SelectCategory(category);
        view.SelectTask(taskId);
    });
    TLogEntry report;
    report.CurrentTaskID = ids[3];
    report.LogType = 1;
    report.LogInformation = L"failed";
    {
        const std::lock_guard lock(g_ErrorReportsLock);
        g_ErrorReports.insert(g_ErrorReports.begin(), report);
    }
    bar->RefreshList();
    ClickRow(0);
    bar->OnRowActivated(0);
    Settle();
    barFrame->Destroy();
    EXPECT_EQ(Selected(), std::vector<int>{Row(ids[3])});
    EXPECT_EQ(Grid().GetGridCursorRow(), Row(ids[3]));
    EXPECT_EQ(frame_->Selected.back(), ids[3]);
    EXPECT_TRUE(Enabled(40114));
}

}  // namespace
}  // namespace tw::test
