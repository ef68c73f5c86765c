// The task-logs bar beside a real run: a script task on the test server whose second statement
// fails.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "GuiTest.h"
#include "engine/MySqlTestPeer.h"
#include "execution/ExecutionFixture.h"
#include "execution/manager/TaskManager.h"
#include "ui/main/logs/LogsGrid.h"
#include "ui/main/logs/TaskLogsBarDlg.h"

namespace tw::test {
namespace {

// Runs a real task through a task manager with a headless host and watches the task-logs bar fill
// with its entries.
class TaskLogsRunTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        // Clears entries posted before the test so they do not reach this run.
        TakePostedEntries();
        ASSERT_EQ(manager_.Start(&host_, 1), 1);
        frame_ = new wxFrame(nullptr, wxID_ANY, "run", wxDefaultPosition, wxSize(900, 300));
    }
    void TearDown() override {
        frame_->Destroy();
        // Tasks are cleared before the manager stops, once the frame and bar are gone.
        manager_.ClearAllTasks();
        manager_.Stop(1);
        StoresTest::TearDown();
    }

    // Counts rows with the error image and the error colour in every column.
    static int ErrorRows(CVexaGridCtrl& grid) {
        int rows = 0;
        for (int row = 0; row < grid.GetNumberRows(); ++row) {
            bool red = grid.Cell(row, 0)->Image == ui::kErrorImage;
            for (int col = 0; col < grid.GetNumberCols(); ++col)
                red = red && grid.Cell(row, col)->Background == ui::ErrorRowColour();
            rows += red;
        }
        return rows;
    }

    CHeadlessTaskHost host_;
    CTaskManager manager_;
    wxFrame* frame_ = nullptr;
};

TEST_F(TaskLogsRunTest, EntriesOfAScriptRunAppearWithTheErrorInRed) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    TTask task;
    task.Name = L"script";
    // Type 6 runs the SQL statements in order; the second is malformed, so the run fails after the
    // first.
    task.Type = 6;
    task.SourceServer = PeerConnection(peer);
    task.SourceServer.DatabaseName = db.wname();
    task.SQLStatements = {L"CREATE TABLE t (n INT)", L"SELEC broken"};
    CTaskListItem scratch;
    CTaskListItem* item = manager_.AddTask(scratch, task);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(CreateTaskLogFolder(item->Task.ID), 0);

    auto* bar = new CTaskLogsBarDlg(frame_);
    frame_->Show();
    bar->OnSelectionChanged(item->Task.ID);
    CVexaGridCtrl& grid = *bar->Grid();
    ASSERT_EQ(manager_.RunTaskNow(*item), 1);
    // Waits for a red row and for the task to leave state 2.
    ASSERT_TRUE(PumpUntil([&] { return ErrorRows(grid) > 0 && item->State != 2; }));
    // Every entry of the run is a row, in order, the last one current.
    const std::vector<TLogEntry> logged = CurrentRunLog(item->LogSetId);
    // The grid catches up with the run's log, one row per entry in the same order.
    ASSERT_TRUE(PumpUntil([&] { return grid.GetNumberRows() == static_cast<int>(logged.size()); }));
    for (int row = 0; row < grid.GetNumberRows(); ++row)
        EXPECT_EQ(grid.GetCellValue(row, 2), wxString(logged[static_cast<std::size_t>(row)].LogInformation)) << row;
    EXPECT_EQ(grid.GetCurrentRow(), grid.GetNumberRows() - 1);
}

}  // namespace
}  // namespace tw::test
