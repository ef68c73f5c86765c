// The task list's commands as the ribbon and the menus give them, message boxes answered by
// script: remove, restore, delete for good, copy, save and load.
#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <filesystem>

#include "TaskListFixture.h"
#include "WindowDriving.h"
#include "execution/delivery/DailyPurge.h"
#include "stores/TaskFolderNames.h"
#include "ui/main/frame/FrameClock.h"
#include "ui/main/logs/ErrorReportList.h"
#include "ui/main/logs/TaskLogsDlg.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// Rows come out in the order the tasks were added. Each task's status, type and schedule columns
// are read from its record, and column 0's image carries the task's type, which is 6 for the
// script.
TEST_F(TaskListTest, RowsShowTheirTasksAndTheCategoryTitle) {
    const int backup = AddTask(L"Nightly", 0, true);
    const int script = AddTask(L"Script", 6);
    CTaskListDlg& view = Open();
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"Nightly", L"Script"}));
    EXPECT_EQ(Grid().GetCellValue(Row(backup), 1), "Stopped");
    EXPECT_EQ(Grid().GetCellValue(Row(script), 1), "Never run");
    EXPECT_EQ(Grid().GetCellValue(Row(backup), 5), "Back up to SQL files");
    EXPECT_EQ(Grid().GetCellValue(Row(backup), 6), "Daily");
    EXPECT_EQ(Grid().GetCellValue(Row(script), 6), "Manually");
    EXPECT_EQ(Grid().Cell(Row(script), 0)->Image, 6);
    // Both tasks count as stopped, the never-run script included. Only the task added with the
    // third argument true counts as automatic.
    EXPECT_EQ(view.Counters().Stopped, 2);
    EXPECT_EQ(view.Counters().AutomaticStopped, 1);
    EXPECT_EQ(Grid().GetNumberCols(), 7);
    EXPECT_EQ(Grid().GetColLabelValue(0), "Task Name");

    // ShowCategory keeps only the rows of that type. Category 6 leaves the script and retitles the
    // header.
    view.ShowCategory(6);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Script"}));
    EXPECT_EQ(static_cast<wxStaticText*>(view.FindWindow(2439))->GetLabel(), "SQL Script Tasks");
    EXPECT_FALSE(view.FindWindow(2476)->IsShown());
    // Category 7 holds removed tasks. None has been removed yet, so the grid is empty here while
    // window 2476 shows but stays disabled.
    view.ShowCategory(7);
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(view.FindWindow(2476)->IsShown());
    EXPECT_FALSE(view.FindWindow(2476)->IsEnabled());
    // The deleted tasks' menu offers restore and delete for good only.
    const std::unique_ptr<wxMenu> menu = view.MakeContextMenu();
    // Comparing through MenuIdOf checks the mapped menu id of each command rather than the raw
    // command number.
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), CTaskListDlg::MenuIdOf(40197));
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Restore");
    EXPECT_EQ(menu->FindItemByPosition(2)->GetId(), CTaskListDlg::MenuIdOf(40198));
    view.ShowCategory(0);
    // Back in category 0 the full menu of 16 items returns, so MakeContextMenu builds its items
    // from the category shown at the time of the call.
    EXPECT_EQ(view.MakeContextMenu()->GetMenuItemCount(), 16u);
}

// An empty list says what to do first, and the commands that act on a task cannot be given
// (a click in the empty list changes nothing); the first task takes the hint away.
TEST_F(TaskListTest, AnEmptyListShowsTheFirstStepAndOffersNoTaskCommand) {
    CTaskListDlg& view = Open();
    // The click below needs a grid that is on screen, so the event loop is pumped until it is.
    ASSERT_TRUE(PumpUntil([&] { return Grid().IsShownOnScreen(); }));
    ASSERT_NE(view.EmptyHint(), nullptr);
    EXPECT_TRUE(view.EmptyHint()->IsShown());
    EXPECT_EQ(view.EmptyHint()->GetLabel(), "No tasks yet. Click \"New Task\" to create the first one.");
    // UpdateViewCommand returns whether the view handles the id at all. The EXPECT inside turns an
    // unhandled id into a failure instead of a silent false.
    const auto enabled = [&view](int id) {
        TCommandUiState state;
        EXPECT_TRUE(view.UpdateViewCommand(id, state)) << id;
        return state.Enabled;
    };
    Settle();
    // A real click on the empty grid window must not produce a selection that would turn the task
    // commands on.
    ClickOn(*Grid().GetGridWindow());
    SettleInput();
    for (const int id : {40103, 40104, 40114, 40122, 40123, 40124, 40105})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(40102)) << "New Task";

    // AddTask changes only the table. RefillGrid(0) reloads category 0 so the hint can see a row.
    AddTask(L"Nightly", 0);
    view.RefillGrid(0);
    EXPECT_FALSE(view.EmptyHint()->IsShown());
    // Category 3 has no task, so the hint comes back with its per-category wording.
    view.ShowCategory(3);
    EXPECT_TRUE(view.EmptyHint()->IsShown());
    EXPECT_EQ(view.EmptyHint()->GetLabel(), "No task in this category.");
}

// The same removal runs once with rows chosen 0 then 2 and once with 2 then 0. Both orders must
// take exactly A and C and leave B.
TEST_F(TaskListTest, RemovingTwoRowsTakesBothWhateverTheOrderOfSelection) {
    for (const bool lastFirst : {false, true}) {
        SCOPED_TRACE(lastFirst);
        const int a = AddTask(L"A");
        AddTask(L"B");
        const int c = AddTask(L"C");
        CTaskListDlg& view = Open();
        Select(lastFirst ? std::vector<int>{2, 0} : std::vector<int>{0, 2});
        ASSERT_TRUE(Enabled(40104));
        // The answer is queued before the command, so the message box returns it at once instead
        // of waiting modally.
        QueueMessageAnswer(wxYES);
        Command(40104);
        EXPECT_EQ(Names(), (std::vector<std::wstring>{L"B"}));
        EXPECT_EQ(view.Counters().Stopped, 1);
        // Removal only sets Deleted to 1 on the records. The saved task list file carries the same
        // two flags, counted by summing Deleted over its tasks.
        EXPECT_EQ(Record(a).Deleted, 1);
        EXPECT_EQ(Record(c).Deleted, 1);
        std::vector<TTask> file;
        ASSERT_EQ(LoadTaskList(file, TaskListFilePath()), 0);
        int deleted = 0;
        for (const TTask& task : file) deleted += task.Deleted;
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(MessageTexts().back(),
                  "Do you want to remove the 2 selected tasks now?\n\nIf Yes, the tasks will be stopped.\n\nYou can "
                  "find them in Deleted Tasks later.");
        // Yes and No: a Cancel would only do what No does.
        EXPECT_EQ(AnsweredMessages().back().Style & (wxYES_NO | wxCANCEL), wxYES_NO);

        // Restore brings them back, stopped.
        view.ShowCategory(7);
        ASSERT_EQ(Names(), (std::vector<std::wstring>{L"A", L"C"}));
        Select({0, 1});
        // Among the deleted tasks the remove command is off and the restore command is on.
        EXPECT_FALSE(Enabled(40104));
        EXPECT_TRUE(Enabled(40197));
        Command(40197);
        // Restoring clears Deleted, so both rows leave category 7 and reappear in category 0 in
        // their first order. The file then holds no deleted task.
        EXPECT_TRUE(Names().empty());
        EXPECT_EQ(Record(a).Deleted, 0);
        view.ShowCategory(0);
        EXPECT_EQ(Names(), (std::vector<std::wstring>{L"A", L"B", L"C"}));
        ASSERT_EQ(LoadTaskList(file, TaskListFilePath()), 0);
        for (const TTask& task : file) EXPECT_EQ(task.Deleted, 0);

        // TearDown then SetUp give the second pass a fresh fixture, with an empty table and new
        // files.
        TearDown();
        SetUp();
    }
}

TEST_F(TaskListTest, RemovingIsAskedFirstAndNoKeepsTheTasks) {
    AddTask(L"A");
    Open();
    Select({0});
    QueueMessageAnswer(wxNO);
    Command(40104);
    // With No as the answer the task stays listed.
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"A"}));
}

// Each task gets one error report with LogType 1. Deleting for good must take only the gone task's
// report and leave the kept one's.
TEST_F(TaskListTest, DeletingForGoodTakesTheTaskItsReportsAndFolders) {
    const int gone = AddTask(L"Gone");
    const int kept = AddTask(L"Kept");
    for (const int id : {gone, kept}) {
        TLogEntry entry;
        entry.CurrentTaskID = id;
        entry.LogType = 1;
        entry.LogInformation = L"failed";
        // The shared report list is only changed while g_ErrorReportsLock is held.
        const std::lock_guard lock(g_ErrorReportsLock);
        g_ErrorReports.insert(g_ErrorReports.begin(), entry);
    }
    CTaskListDlg& view = Open();
    // The task is removed first, because the permanent delete is given from the deleted tasks'
    // category.
    Select({Row(gone)});
    QueueMessageAnswer(wxYES);
    Command(40104);
    view.ShowCategory(7);
    Select({0});
    QueueMessageAnswer(wxNO);
    Command(40198);
    // A No to the permanent delete leaves the task in the table.
    ASSERT_NE(GetTaskListItem(gone), nullptr);
    QueueMessageAnswer(wxYES);
    Command(40198);
    EXPECT_EQ(MessageTexts().back(),
              "Do you want to permanently delete the selected task?\n\nThe deleted task can not be restored.");
    // After Yes, the task's table entry, log folder, error report and line in the saved file are
    // gone. The frame is told of the report change exactly once, and the kept task keeps all of
    // these.
    EXPECT_EQ(GetTaskListItem(gone), nullptr);
    EXPECT_TRUE(Names().empty());
    EXPECT_FALSE(fs::exists(Data("Logs") / WideToPath(TaskFolderNameForId(gone))));
    EXPECT_TRUE(fs::exists(Data("Logs") / WideToPath(TaskFolderNameForId(kept))));
    const std::vector<TLogEntry> reports = CopyErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].CurrentTaskID, kept);
    EXPECT_EQ(frame_->ReportsChanged, 1);
    std::vector<TTask> file;
    ASSERT_EQ(LoadTaskList(file, TaskListFilePath()), 0);
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].ID, kept);
}

// The second copy of X finds "Copy of X" taken and is named "Copy of X(1)". Each copy gets a
// LogPath naming its own id's folder with a trailing backslash, and that folder is created.
TEST_F(TaskListTest, CopyingTwiceGivesNumberedCopiesWithLogFoldersOfTheirOwn) {
    const int source = AddTask(L"X");
    Open();
    for (int copy = 0; copy < 2; ++copy) {
        Select({Row(source)});
        QueueMessageAnswer(wxYES);
        Command(40107);
    }
    EXPECT_EQ(MessageTexts().front(), "Do you want to make a copy of the selected task?");
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"X", L"Copy of X", L"Copy of X(1)"}));
    std::vector<std::wstring> folders;
    for (const int id : {manager_.FindTaskIdByName(L"Copy of X"), manager_.FindTaskIdByName(L"Copy of X(1)")}) {
        const TTask copy = Record(id);
        EXPECT_EQ(copy.LogPath, TaskFolderNameForId(id) + L"\\");
        EXPECT_TRUE(fs::is_directory(Data("Logs") / WideToPath(TaskFolderNameForId(id))));
        EXPECT_EQ(Grid().GetCurrentRow() >= 0, true);
        folders.push_back(copy.LogPath);
    }
    // Neither copy shares a log folder with the source or with the other copy.
    EXPECT_NE(folders[0], Record(source).LogPath);
    EXPECT_NE(folders[0], folders[1]);
    std::vector<TTask> file;
    ASSERT_EQ(LoadTaskList(file, TaskListFilePath()), 0);
    // The saved file holds the source and both copies.
    EXPECT_EQ(file.size(), 3u);
}

// The task is started here, and the loop below waits until its State reads 0, the wait.
TEST_F(TaskListTest, EditingAWaitingTaskAsksFirstAndStartsItAgain) {
    const int id = AddTask(L"Auto", 6, true);
    CTaskListDlg& view = Open();
    view.StartTask(id);
    // The task's thread puts it into its wait once it runs.
    ASSERT_TRUE(PumpUntil([&] { return GetTaskListItem(id)->State.load() == 0; }));
    Select({Row(id)});
    // Edit stays disabled until an edit sheet is installed with SetEditSheet.
    EXPECT_FALSE(Enabled(40103)) << "no edit sheet yet";
    int sheets = 0;
    std::wstring rename;
    // The sheet counts its calls. It returns false, as a Cancel, while rename is empty, and
    // otherwise renames the task and returns true.
    view.SetEditSheet([&](wxWindow*, TTask& task) {
        ++sheets;
        if (rename.empty()) return false;
        task.Name = rename;
        return true;
    });
    ASSERT_TRUE(Enabled(40103));

    // A Cancel to the stop question opens no sheet and leaves the task waiting.
    QueueMessageAnswer(wxCANCEL);
    Command(40103);
    EXPECT_EQ(MessageTexts().back(),
              "You need to stop the task before editing.\n\nDo you want to stop and edit the task now?");
    EXPECT_EQ(sheets, 0);
    EXPECT_EQ(GetTaskListItem(id)->State.load(), 0);

    // Stopped for the sheet, started again after its Cancel.
    QueueMessageAnswer(wxYES);
    // The sheet ran once and returned false. The task was stopped for it and started again, so
    // State is back at 0.
    Command(40103);
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(GetTaskListItem(id)->State.load(), 0);
    // The task's thread reports its wait; the row follows.
    EXPECT_TRUE(PumpUntil([&] { return Grid().GetCellValue(Row(id), 1) == "Waiting..."; }));

    // With rename set the sheet accepts. The new name reaches the row and the saved file, and the
    // task returns to its wait, counted under Waiting.
    rename = L"Renamed";
    QueueMessageAnswer(wxYES);
    Command(40103);
    EXPECT_EQ(sheets, 2);
    EXPECT_EQ(Grid().GetCellValue(Row(id), 0), "Renamed");
    EXPECT_TRUE(PumpUntil([&] { return view.Counters().Waiting == 1; }));
    std::vector<TTask> file;
    ASSERT_EQ(LoadTaskList(file, TaskListFilePath()), 0);
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].Name, L"Renamed");
}

TEST_F(TaskListTest, TaskLogsOpenForTheCurrentTaskAndTheBarFollowsAfterwards) {
    AddTask(L"A");
    const int id = AddTask(L"B");
    Open();
    Select({Row(id)});
    ASSERT_TRUE(Enabled(40114));
    // Selected is cleared so the check at the end sees only what the view selected after the logs
    // dialog closed.
    frame_->Selected.clear();
    int shownFor = -1;
    // The dialog is modal: a timer closes it once it shows.
    wxTimer closer;
    // Command blocks inside the modal dialog. This timer, polling every 50 ms, is the only way
    // back out.
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            // The dynamic_cast skips other top-level windows, and IsModal skips a logs dialog that
            // has not yet entered its modal loop.
            if (auto* dialog = dynamic_cast<CTaskLogsDlg*>(window); dialog && dialog->IsModal()) {
                shownFor = static_cast<int>(tw::ui::TaskLogsDialogOpen());
                dialog->EndModal(wxID_OK);
                // Stopping the timer keeps the handler from firing again after the dialog has
                // ended.
                closer.Stop();
            }
        }
    });
    closer.Start(50);
    Command(40114);
    // shownFor is 1 only if the open flag was set while the dialog showed. The flag is cleared
    // again once it has closed.
    EXPECT_EQ(shownFor, 1);
    EXPECT_FALSE(tw::ui::TaskLogsDialogOpen());
    EXPECT_EQ(frame_->Selected, (std::vector<int>{id}));
}

TEST_F(TaskListTest, SavingWithOnlyDeletedTasksWritesThemAll) {
    const int a = AddTask(L"A");
    const int b = AddTask(L"B");
    CTaskListDlg& view = Open();
    Select({0, 1});
    QueueMessageAnswer(wxYES);
    Command(40104);
    // Both tasks are now deleted, so the list being saved holds only deleted tasks.
    ASSERT_EQ(Record(a).Deleted + Record(b).Deleted, 2);
    const std::wstring chosen = PathToWide(temp_.path() / "export");
    wxString offered;
    // The chooser must be asked in save mode. It records the name offered and returns a path
    // without an extension, to which ".tsk" is added.
    view.SetFileChooser([&](bool save, const wxString& name) {
        EXPECT_TRUE(save);
        offered = name;
        return wxString(chosen);
    });
    EXPECT_TRUE(Enabled(40118));
    Command(40118);
    EXPECT_TRUE(offered.StartsWith("Task List "));
    EXPECT_EQ(MessageTexts().back(), "Successfully saved the task list to a task file!");
    std::vector<TTask> file;
    ASSERT_EQ(LoadTaskList(file, chosen + L".tsk"), 0);
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0].Name, L"A");
    // Both deleted tasks are written, in order, with their Deleted flag kept.
    EXPECT_EQ(file[1].Deleted, 1);
}

TEST_F(TaskListTest, LoadingRefusesAFileThatWouldLoseTasksAndChangesNothing) {
    const int kept = AddTask(L"Kept");
    CTaskListDlg& view = Open();
    // A list with no task, and one whose two tasks share an id.
    const std::wstring empty = PathToWide(temp_.path() / "empty.tsk");
    const std::wstring repeated = PathToWide(temp_.path() / "repeated.tsk");
    // This store has a Count with a Total of 0 and no task at all.
    WriteStore(empty, L"TaskLists", [](CEncryptedXmlDocument& doc) {
        doc.AddChildAndEnter(L"Count");
        doc.AddChild(L"Total", L"0");
    });
    // The current one-task list is saved, then a second task with kept's ID is appended and Total
    // is set to 2. This gives a file whose two tasks share an id.
    ASSERT_EQ(SaveTaskList(repeated, PathToWide(temp_.path()) + L"/"), 0);
    {
        CEncryptedXmlDocument doc;
        ASSERT_EQ(doc.Load(repeated, StorePassword(), L"TaskLists"), 0);
        doc.MoveToRoot(1);
        doc.AddChildAndEnter(L"Task999");
        doc.AddChildAndEnter(L"General");
        doc.AddChild(L"ID", std::to_wstring(kept));
        doc.AddChild(L"Name", L"Twin");
        doc.MoveToRoot(1);
        ASSERT_EQ(doc.MoveTo(L"Count"), 0);
        ASSERT_EQ(doc.SetChildContent(L"Total", L"2"), 0);
        ASSERT_EQ(doc.Save(repeated, StorePassword()), 0);
    }
    for (const std::wstring& path : {empty, repeated}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        // The chooser must be asked in load mode, and it hands back the file under test.
        view.SetFileChooser([&](bool save, const wxString&) {
            EXPECT_FALSE(save);
            return wxString(path);
        });
        QueueMessageAnswer(wxYES);
        Command(40119);
        // Each refusal must leave the table, kept's log folder and the saved file exactly as they
        // were.
        EXPECT_EQ(MessageTexts().back(), "Failed to load the task list from the file!");
        EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Kept"}));
        EXPECT_NE(GetTaskListItem(kept), nullptr);
        EXPECT_TRUE(fs::exists(Data("Logs") / WideToPath(TaskFolderNameForId(kept))));
        std::vector<TTask> file;
        ASSERT_EQ(LoadTaskList(file, TaskListFilePath()), 0);
        EXPECT_EQ(file.size(), 1u);
    }
}

TEST_F(TaskListTest, LoadingAListReplacesTheTasksWithFoldersOfTheirOwn) {
    const std::wstring exported = PathToWide(temp_.path() / "list.tsk");
    // A list from elsewhere: its tasks name folders that are not theirs here.
    for (const int id : {900, 901}) {
        CTaskListItem item;
        item.Task.ID = id;
        item.Task.Name = L"Loaded " + std::to_wstring(id);
        item.Task.Type = 6;
        item.Task.LogPath = L"Elsewhere\\";
        item.Task.HistoryFilePath = L"Elsewhere\\history.index";
        ASSERT_NE(AddTaskListItem(item), nullptr);
    }
    ASSERT_EQ(SaveTaskList(exported, PathToWide(temp_.path()) + L"/"), 0);
    // InitTaskTable empties the table after the export, so the view starts with only Old.
    InitTaskTable();
    const int old = AddTask(L"Old");
    CTaskListDlg& view = Open();
    view.SetFileChooser([&](bool, const wxString&) { return wxString(exported); });
    QueueMessageAnswer(wxYES);
    Command(40119);
    EXPECT_EQ(MessageTexts().back(), "Successfully loaded the task list from the file!");
    // Loading replaces the table: Old is gone together with its log folder.
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"Loaded 900", L"Loaded 901"}));
    EXPECT_EQ(GetTaskListItem(old), nullptr);
    for (const int id : {900, 901}) {
        const TTask task = Record(id);
        // Each loaded task's LogPath is rewritten to its own id's folder, and its history path is
        // cleared.
        EXPECT_EQ(task.LogPath, TaskFolderNameForId(id) + L"\\");
        EXPECT_TRUE(task.HistoryFilePath.empty());
        EXPECT_EQ(GetTaskListItem(id)->State.load(), 1) << "loaded tasks are not started";
    }
    EXPECT_FALSE(fs::exists(Data("Logs") / WideToPath(TaskFolderNameForId(old))));
    std::vector<TTask> file;
    ASSERT_EQ(LoadTaskList(file, TaskListFilePath()), 0);
    EXPECT_EQ(file.size(), 2u);
}

// The clock asks for the purge until the day it compares with is today: the view's purge must
// record it there, or the purge runs again every second.
TEST_F(TaskListTest, TheDailyPurgeMarksTheDayTheClockComparesWith) {
    CTaskListDlg& view = Open();
    // Setting the day to 0 first means any value found afterwards was written by OnDailyPurge. It
    // must equal PurgeDayNumber of the present time.
    g_LastPurgeDay = 0;
    view.OnDailyPurge();
    EXPECT_EQ(g_LastPurgeDay, tw::PurgeDayNumber(static_cast<std::int64_t>(std::time(nullptr))));
}

}  // namespace
}  // namespace tw::test
