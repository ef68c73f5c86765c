/*
 * GUI tests of the logs windows: the live task-logs bar, the error-report bar and the modal task
 * logs dialog, each on a real wxFrame. The fixture seeds run logs and error reports through the
 * logs helpers, then drives the windows by calling their handlers directly or by moving the
 * simulated mouse and pressing keys. It waits with PumpUntil until the expected state appears.
 * Bars are created with new as children of the frame and go with it in TearDown, while the dialogs
 * live on the stack. Confirmations are answered ahead of time with QueueMessageAnswer.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include <thread>

#include "GuiTest.h"
#include "WindowDriving.h"
#include "core/program/TaskTable.h"
#include "res/templates/LogsTemplates.h"
#include "stores/LogsFixture.h"
#include "ui/main/logs/ErrorReportBarDlg.h"
#include "ui/main/logs/ErrorReportList.h"
#include "ui/main/logs/LogsGrid.h"
#include "ui/main/logs/TaskLogsBarDlg.h"
#include "ui/main/logs/TaskLogsDlg.h"

namespace tw::test {
namespace {

using std::chrono::milliseconds;

// Gives each test the program's UI texts and a 900 x 300 frame to host the windows.
class LogsWindowsTest : public LogsTest {
protected:
    void SetUp() override {
        LogsTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        frame_ = new wxFrame(nullptr, wxID_ANY, "logs", wxDefaultPosition, wxSize(900, 300));
    }
    void TearDown() override {
        // Destroy only schedules the deletion; Settle lets it run before the fixture clears the
        // stores the windows read.
        frame_->Destroy();
        Settle();
        LogsTest::TearDown();
    }

    // Adds an entry to the nightly task's current log set. The bar picks it up on its timer, not
    // at once.
    static void Append(const TLogEntry& entry) {
        WithTaskLogSet(kNightlySet, [&](TTaskLogSet& set) { set.Entries.push_back(entry); });
    }

    wxFrame* frame_ = nullptr;
};

// The bar shows the current run's entries and keeps polling with a timer while a task with a log
// set is selected.
TEST_F(LogsWindowsTest, TaskLogsBarFollowsTheRunLiveWithErrorsInRed) {
    auto* bar = new CTaskLogsBarDlg(frame_);
    frame_->Show();
    Append(Line(L"started", 0));
    bar->OnSelectionChanged(kNightly);
    CVexaGridCtrl* grid = bar->Grid();
    ASSERT_EQ(grid->GetNumberRows(), 1);
    EXPECT_TRUE(bar->TimerRunning());

    // The log writer appends from its own thread.
    std::thread writer([] {
        // Two entries added from another thread, the second after an error, must both reach the
        // grid.
        Append(Line(L"failed", 1));
        Append(Line(L"went on", 0));
    });
    writer.join();
    ASSERT_TRUE(PumpUntil([&] { return grid->GetNumberRows() == 3; }));
    // Row 2 is current because the last row was current when the new rows came in.
    EXPECT_EQ(grid->GetCurrentRow(), 2);  // followed while the last row was current
    // Column 0 numbers entries from 1, column 2 holds the message, and an error row is red in
    // every column with the error image.
    EXPECT_EQ(grid->GetCellValue(1, 0), "2");
    EXPECT_EQ(grid->GetCellValue(1, 2), "failed");
    EXPECT_EQ(grid->Cell(1, 0)->Image, ui::kErrorImage);
    EXPECT_EQ(grid->Cell(0, 0)->Image, ui::kGeneralImage);
    for (int col = 0; col < 3; ++col) {
        EXPECT_EQ(grid->Cell(1, col)->Background, ui::ErrorRowColour()) << col;
        // A row after an error keeps no background of its own.
        EXPECT_FALSE(grid->Cell(2, col)->Background.IsOk()) << col;
    }

    // Away from the last row the view stays where the user put it.
    grid->SetCurrentRow(0);
    // With row 0 current, a new row does not move the view.
    Append(Line(L"more", 0));
    ASSERT_TRUE(PumpUntil([&] { return grid->GetNumberRows() == 4; }));
    EXPECT_EQ(grid->GetCurrentRow(), 0);

    // A new run empties the entries: the rows are built again.
    WithTaskLogSet(kNightlySet, [](TTaskLogSet& set) { set.Entries = {Line(L"next run", 0)}; });
    // The entries were replaced by fewer than the grid shows, so the grid is rebuilt from them.
    ASSERT_TRUE(PumpUntil([&] { return grid->GetNumberRows() == 1; }));
    EXPECT_EQ(grid->GetCellValue(0, 2), "next run");

    // Clearing the selection empties the grid at once; the timer stops on a later event.
    bar->OnSelectionChanged(-1);
    EXPECT_EQ(grid->GetNumberRows(), 0);
    ASSERT_TRUE(PumpUntil([&] { return !bar->TimerRunning(); }));

    // A task without a log set: no rows and no timer.
    bar->OnSelectionChanged(kGoneTask);
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_FALSE(bar->TimerRunning());
}

// The dialog is replaced by a callback that deletes every run; once it returns, the bar reloads
// and the two stale rows are gone.
TEST_F(LogsWindowsTest, OpenLogsReloadsTheEntriesAfterTheDialog) {
    AddRunLog(kNovember9, {L"from the file"});
    auto* bar = new CTaskLogsBarDlg(frame_);
    Append(Line(L"stale", 0));
    Append(Line(L"stale too", 0));
    bar->OnSelectionChanged(kNightly);
    ASSERT_EQ(bar->Grid()->GetNumberRows(), 2);
    bar->SetOpenLogs([](int taskId) {
        CTaskRunLogList runs(taskId);
        runs.DeleteAll();
    });
    bar->OnOpenLogs();
    EXPECT_EQ(bar->Grid()->GetNumberRows(), 0);
}

// OnOpenLogs blocks while the dialog is modal. CallAfter queues a check that runs inside that
// modal loop: it reads the open flag and the title, then ends the dialog so OnOpenLogs returns.
TEST_F(LogsWindowsTest, OpenLogsMarksTheDialogOpenWhileItRuns) {
    auto* bar = new CTaskLogsBarDlg(frame_);
    frame_->Show();
    bar->OnSelectionChanged(kNightly);
    bool markedOpen = false;
    wxString title;
    wxTheApp->CallAfter([&] {
        markedOpen = ui::TaskLogsDialogOpen();
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* dialog = dynamic_cast<CTaskLogsDlg*>(window); dialog && dialog->IsModal()) {
                title = dialog->GetTitle();
                dialog->EndModal(wxID_OK);
            }
        }
    });
    bar->OnOpenLogs();
    EXPECT_TRUE(markedOpen);
    EXPECT_EQ(title, "Task Logs - Nightly");
    // The open flag is cleared once the dialog has closed.
    EXPECT_FALSE(ui::TaskLogsDialogOpen());
}

// Reports are listed newest first, so r4 is row 0. A "No" answer deletes nothing, and "Yes"
// deletes the two selected rows, r4 and r2.
TEST_F(LogsWindowsTest, ErrorBarDeletesSelectedRowsAndJumpsToTheTask) {
    AddFiveErrorReports();
    auto* bar = new CErrorReportBarDlg(frame_);
    frame_->Show();
    CVexaGridCtrl* grid = bar->Grid();
    ASSERT_EQ(grid->GetNumberRows(), 5);
    EXPECT_EQ(grid->GetCellValue(0, 2), "r4");
    EXPECT_EQ(grid->GetCellValue(1, 0), "Old");

    grid->SelectRow(0);
    grid->SelectRow(2, true);
    QueueMessageAnswer(wxNO);
    bar->OnDelete();
    EXPECT_EQ(grid->GetNumberRows(), 5);
    QueueMessageAnswer(wxYES);
    bar->OnDelete();
    ASSERT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetCellValue(0, 2), "r3");

    int category = -1;
    int task = -1;
    bar->SetJump([&](int c, int t) {
        category = c;
        task = t;
    });
    // After the deletion row 0 is r3, whose task is gone; the jump still gives its category, 7,
    // and the task id.
    bar->OnRowActivated(0);
    EXPECT_EQ(category, 7);
    EXPECT_EQ(task, kGoneTask);

    TLogEntry newest;
    newest.CurrentTaskID = kNightly;
    newest.LogType = 1;
    newest.LogInformation = L"newest";
    {
        const std::lock_guard lock(g_ErrorReportsLock);
        g_ErrorReports.insert(g_ErrorReports.begin(), newest);
    }
    // AddEntry puts the report just inserted at the front of the list on top of the grid.
    bar->AddEntry();
    ASSERT_EQ(grid->GetNumberRows(), 4);
    EXPECT_EQ(grid->GetCellValue(0, 2), "newest");
    EXPECT_EQ(grid->GetCellValue(1, 2), "r3");
}

// Clicks the column's header, as the user sorts by it.
void ClickHeader(CVexaGridCtrl& grid, int col) {
    // The header x is the sum of the widths of the columns before this one plus half its own; with
    // widths 40, 80 and 200, column 2 is clicked at 220. CalcScrolledPosition then moves the point
    // by the horizontal scroll.
    wxWindow* header = grid.GetGridColLabelWindow();
    int x = 0;
    for (int before = 0; before < col; ++before) x += grid.GetColSize(before);
    x += grid.GetColSize(col) / 2;
    int scrolled = 0;
    grid.CalcScrolledPosition(x, 0, &scrolled, nullptr);
    wxUIActionSimulator mouse;
    const wxPoint at = header->ClientToScreen(wxPoint(scrolled, header->GetClientSize().y / 2));
    mouse.MouseMove(at);
    // Waits until the pointer has arrived so the click lands on the header.
    PumpUntil([at] { return wxGetMousePosition() == at; });
    ClickAndSettle();
}

// The texts of one column, top row first.
std::vector<wxString> Column(CVexaGridCtrl& grid, int col) {
    std::vector<wxString> texts;
    for (int row = 0; row < grid.GetNumberRows(); ++row) texts.push_back(grid.GetCellValue(row, col));
    return texts;
}

// After the user sorted the list, Delete and the double click act on the reports the rows
// show, in the list and in "errors.rpt"; new reports and a rebuilt list keep the sort, and
// times sort as times.
TEST_F(LogsWindowsTest, ErrorBarActsOnTheRowsItShowsAfterASort) {
    AddFiveErrorReports();
    auto* bar = new CErrorReportBarDlg(frame_);
    frame_->Show();
    CVexaGridCtrl* grid = bar->Grid();
    // The header must be on screen before the simulated click can reach it.
    ASSERT_TRUE(PumpUntil([&] { return grid->IsShownOnScreen(); }));
    Settle();

    ClickHeader(*grid, 2);  // by message: the oldest report, r0, on top
    ASSERT_EQ(Column(*grid, 2), (std::vector<wxString>{"r0", "r1", "r2", "r3", "r4"}));
    int category = -1;
    int task = -1;
    bar->SetJump([&](int c, int t) {
        category = c;
        task = t;
    });
    // Row 3 of the sorted grid is r3, so activation follows the shown order, not the list's.
    bar->OnRowActivated(3);  // r3, of the deleted task
    EXPECT_EQ(category, 7);
    EXPECT_EQ(task, kGoneTask);

    grid->ClearSelection();
    grid->SelectRow(0);
    grid->SelectRow(1, true);
    QueueMessageAnswer(wxYES);
    // Rows 0 and 1 now show r0 and r1; those are deleted from the list and from the file, which
    // keeps reports oldest first.
    bar->OnDelete();
    EXPECT_EQ(Column(*grid, 2), (std::vector<wxString>{"r2", "r3", "r4"}));
    std::vector<std::wstring> left;
    for (const TLogEntry& entry : CopyErrorReports()) left.push_back(entry.LogInformation);
    EXPECT_EQ(left, (std::vector<std::wstring>{L"r4", L"r3", L"r2"}));
    std::vector<TLogEntry> stored;
    LoadErrorEntries(stored, ErrorReportsFilePath());
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.front().LogInformation, L"r2");

    // A new report finds its place in the sort; on a Monday, it sorts after the Saturday's as
    // a time though not as a text.
    TLogEntry monday;
    monday.CurrentTaskID = kNightly;
    monday.LogType = 1;
    monday.LogInformation = L"r5";
    // Two days after kNovember9, so later than every report made by AddFiveErrorReports.
    monday.Date = kNovember9 + 2 * 86400;
    {
        const std::lock_guard lock(g_ErrorReportsLock);
        g_ErrorReports.insert(g_ErrorReports.begin(), monday);
    }
    bar->AddEntry();
    EXPECT_EQ(Column(*grid, 2), (std::vector<wxString>{"r2", "r3", "r4", "r5"}));
    // The first click on the time header sorts oldest first; the second reverses it.
    ClickHeader(*grid, 1);  // by time, oldest first
    EXPECT_EQ(Column(*grid, 2), (std::vector<wxString>{"r2", "r3", "r4", "r5"}));
    ClickHeader(*grid, 1);  // newest first
    EXPECT_EQ(Column(*grid, 2), (std::vector<wxString>{"r5", "r4", "r3", "r2"}));
    // A rebuilt list keeps the sort the user chose.
    bar->RefreshList();
    EXPECT_EQ(Column(*grid, 2), (std::vector<wxString>{"r5", "r4", "r3", "r2"}));
    grid->ClearSelection();
    grid->SelectRow(0);
    QueueMessageAnswer(wxYES);
    // Row 0 shows r5, the newest, so r5 is what gets deleted.
    bar->OnDelete();
    left.clear();
    for (const TLogEntry& entry : CopyErrorReports()) left.push_back(entry.LogInformation);
    EXPECT_EQ(left, (std::vector<std::wstring>{L"r4", L"r3", L"r2"}));
}

TEST_F(LogsWindowsTest, TaskLogsDialogKeepsItsSelectionAndDeletes) {
    // Three runs a day apart; each ends in an error line, which is row 1 of its grid.
    for (int i = 0; i < 3; ++i) AddRunLog(kNovember9 + i * 86400, {L"run " + std::to_wstring(i), L"!bad"});
    CTaskLogsDlg dialog(kNightly, frame_);
    dialog.InitDialog();
    dialog.Show();
    EXPECT_EQ(dialog.GetTitle(), "Task Logs - Nightly");
    wxListCtrl* list = dialog.RunList();
    ASSERT_EQ(list->GetItemCount(), 3);
    // The dialog opens with the newest run selected and its entries in the grid.
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);
    ASSERT_EQ(dialog.Grid()->GetNumberRows(), 2);
    EXPECT_EQ(dialog.Grid()->Cell(1, 2)->Background, ui::ErrorRowColour());

    // A click below the items, as the user makes it, leaves the shown run selected.
    ASSERT_TRUE(PumpUntil([&] { return list->IsShownOnScreen(); }));
    wxUIActionSimulator mouse;
    const wxRect area = list->GetScreenRect();
    // Ten pixels above the list's bottom edge, below its three items, where the click hits no
    // item.
    const wxPoint below(area.x + area.width / 2, area.GetBottom() - 10);
    mouse.MouseMove(below);
    PumpUntil([below] { return wxGetMousePosition() == below; });
    ClickAndSettle();
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);
    EXPECT_EQ(dialog.Runs().Shown(), 2);

    // Re-selecting the shown run keeps its entries; deleting it then shows run 1.
    dialog.OnRunSelected(2);
    EXPECT_EQ(dialog.Grid()->GetCellValue(0, 2), "run 2");
    QueueMessageAnswer(wxYES);
    dialog.OnDelete();
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(dialog.Runs().Shown(), 1);
    EXPECT_EQ(dialog.Grid()->GetCellValue(0, 2), "run 1");

    wxString offered;
    // The chooser is given the default name and returns a path without an extension; the dialog
    // writes to that path with ".txt" added.
    dialog.SetExportChooser([&](const wxString& name) {
        offered = name;
        return wxString(PathToWide(temp_.path() / "exported"));
    });
    dialog.OnExport();
    EXPECT_TRUE(offered.StartsWith("Log of Nightly-"));
    EXPECT_TRUE(std::filesystem::exists(temp_.path() / "exported.txt"));

    // After a confirmed DeleteAll the list, the grid and the task's run count are all empty.
    QueueMessageAnswer(wxYES);
    dialog.OnDeleteAll();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(dialog.Grid()->GetNumberRows(), 0);
    EXPECT_EQ(GetTaskRunLogCount(kNightly), 0);
    dialog.Hide();
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// The task's last run was stopped: the dialog's list marks that run, and no other. With large
// text the header band grows with its texts, so the rule at its bottom stays under them.
TEST_F(LogsWindowsTest, TaskLogsDialogMarksTheStoppedLastRunAndItsHeaderGrowsWithLargeText) {
    // The second run is the task's last run and was stopped. The first ends with "Finished.", so
    // it keeps the plain run image.
    AddRunLog(kNovember9, {L"run 0", L"Finished."});
    AddRunLog(kNovember9 + 86400, {L"run 1"});
    {
        const auto table = LockTaskTable();
        CTaskListItem* item = GetTaskListItem(kNightly);
        item->Task.LastRunTime = kNovember9 + 86400;
        item->Task.LastRunStopped = 1;
    }
    CTaskLogsDlg dialog(kNightly, frame_);
    wxFont large = dialog.GetFont();
    // The font is doubled before InitDialog so the layout is built with the large text.
    large.SetPointSize(large.GetPointSize() * 2);
    dialog.SetFont(large);
    dialog.InitDialog();
    wxListCtrl* list = dialog.RunList();
    ASSERT_EQ(list->GetItemCount(), 2);
    const auto image = [&](long row) {
        wxListItem item;
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE);
        list->GetItem(item);
        return item.GetImage();
    };
    EXPECT_EQ(image(0), ui::kRunLogImage);
    EXPECT_EQ(image(1), ui::kStoppedImage);

    // The header band must be at least as tall as the bold title and the text line together, both
    // measured in the large font.
    wxWindow* band = dialog.FindWindow(kTaskLogsHeaderBand);
    ASSERT_NE(band, nullptr);
    wxFont title = large.Bold();
    int titleHeight = 0;
    int textHeight = 0;
    band->GetTextExtent("Task Logs", nullptr, &titleHeight, nullptr, nullptr, &title);
    band->GetTextExtent("Each run", nullptr, &textHeight, nullptr, nullptr, &large);
    EXPECT_GE(band->GetMinSize().y, titleHeight + textHeight) << "the texts stand over the rule";
}


// Moves the pointer to the middle of the visible part of the cell, as the user hovers it.
void PointAtCell(CVexaGridCtrl& grid, int row, int col) {
    // The x is the middle of the cell's visible part: its left edge is clamped to 0 and its right
    // to the window's width. A cell at x 400 and 300 wide in a 500 wide window is pointed at 450.
    wxWindow* area = grid.GetGridWindow();
    const wxRect cell = grid.CellToRect(row, col);
    wxPoint at;
    grid.CalcScrolledPosition(cell.x, cell.y + cell.height / 2, &at.x, &at.y);
    at.x = (std::max(at.x, 0) + std::min(at.x + cell.width, area->GetClientSize().x)) / 2;
    at = area->ClientToScreen(at);
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    PumpUntil([at] { return wxGetMousePosition() == at; });
    SettleInput();
}

// The image index of a list item, read through a wxListItem that asks only for the image.
int ItemImage(wxListCtrl& list, long row) {
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_IMAGE);
    list.GetItem(item);
    return item.GetImage();
}

// A failed run's cause is longer than the pane: the bar shows it whole over the cell, the task
// logs open on that newest run, mark each run's outcome and show the cause whole below the
// entries, and follow the user's clicks and keys there.
TEST_F(LogsWindowsTest, AFailedRunsCauseReadsWholeAndTheLogsOpenOnIt) {
    // A cause far longer than the pane, given as the newest run's error line.
    const std::wstring cause =
        L"!Failed to back up: the connection to the MySQL server was lost. Error NO. 2013 while reading "
        L"the rows of `shop`.`orders`. No backup file of this run was kept; check the server's log.";
    AddRunLog(kNovember9, {L"Running...", L"Finished."});
    AddRunLog(kNovember9 + 86400, {L"Running...", L"Stopped by the user."});
    AddRunLog(kNovember9 + 2 * 86400, {L"Running...", cause, L"Deleted 0 old files."});

    // The bar on a narrow pane: the message is cut at the edge the user sees.
    frame_->SetClientSize(frame_->FromDIP(wxSize(520, 200)));
    auto* bar = new CTaskLogsBarDlg(frame_);
    frame_->Show();
    Append(Line(L"Running...", 0));
    Append(Line(L"lost: " + std::wstring(60, L'x'), 1));
    bar->OnSelectionChanged(kNightly);
    CVexaGridCtrl* grid = bar->Grid();
    ASSERT_TRUE(PumpUntil([&] { return grid->IsShownOnScreen(); }));
    Settle();
    PointAtCell(*grid, 1, 2);
    // A cut message is shown whole as the grid window's tooltip.
    EXPECT_TRUE(PumpUntil([&] { return grid->GetGridWindow()->GetToolTipText() == "lost: " + wxString(60, 'x'); }))
        << "tooltip: " << grid->GetGridWindow()->GetToolTipText();
    PointAtCell(*grid, 0, 2);
    EXPECT_TRUE(PumpUntil([&] { return grid->GetGridWindow()->GetToolTipText().empty(); })) << "a whole text needs none";

    CTaskLogsDlg dialog(kNightly, frame_);
    dialog.InitDialog();
    dialog.Show();
    wxListCtrl* list = dialog.RunList();
    // The three runs end finished, stopped and failed; each gets its image, and the last two a
    // word at the end of their text.
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2) << "the newest run";
    EXPECT_EQ(ItemImage(*list, 0), ui::kRunLogImage);
    EXPECT_EQ(ItemImage(*list, 1), ui::kStoppedImage);
    EXPECT_EQ(ItemImage(*list, 2), ui::kErrorImage);
    EXPECT_TRUE(list->GetItemText(1).EndsWith("Stopped"));
    EXPECT_TRUE(list->GetItemText(2).EndsWith("Failed"));
    CVexaGridCtrl* entries = dialog.Grid();
    ASSERT_EQ(entries->GetNumberRows(), 3);
    // The grid opens on the error line rather than the last line, and the detail shows it whole.
    EXPECT_EQ(entries->GetCurrentRow(), 1) << "the cause, not the lines after it";
    EXPECT_TRUE(dialog.Detail()->GetValue().EndsWith(wxString(cause))) << dialog.Detail()->GetValue();

    // The detail follows a click on an entry and the arrow keys.
    ASSERT_TRUE(PumpUntil([&] { return entries->IsShownOnScreen(); }));
    Settle();
    // A click on row 0 and then the Down key each move the detail to the current entry.
    PointAtCell(*entries, 0, 2);
    ClickAndSettle();
    EXPECT_TRUE(PumpUntil([&] { return dialog.Detail()->GetValue().EndsWith("Running..."); }))
        << dialog.Detail()->GetValue();
    PressKeys({"Down"});
    EXPECT_TRUE(PumpUntil([&] { return dialog.Detail()->GetValue().EndsWith(wxString(cause)); }))
        << dialog.Detail()->GetValue();
    PointAtCell(*entries, 1, 2);
    EXPECT_TRUE(PumpUntil([&] { return entries->GetGridWindow()->GetToolTipText() == wxString(cause); }));

    // Another run, clicked in the list.
    wxRect item;
    ASSERT_TRUE(list->GetItemRect(0, item));
    // Ten pixels into the first item, at half its height, so the click selects run 0.
    const wxPoint at = list->ClientToScreen(item.GetPosition() + wxPoint(10, item.height / 2));
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    PumpUntil([at] { return wxGetMousePosition() == at; });
    ClickAndSettle();
    EXPECT_TRUE(PumpUntil([&] { return dialog.Runs().Shown() == 0; }));
    EXPECT_TRUE(dialog.Detail()->GetValue().EndsWith("Finished.")) << dialog.Detail()->GetValue();
    dialog.Hide();
}

}  // namespace
}  // namespace tw::test
