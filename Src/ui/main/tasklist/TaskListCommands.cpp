// The commands of the task list that act on tasks and on whole task lists.
#include <wx/datetime.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>

#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/records/BackupKinds.h"
#include "core/records/TaskType.h"
#include "core/store/TaskStore.h"
#include "execution/manager/TaskControl.h"
#include "execution/manager/TaskManager.h"
#include "platform/PathText.h"
#include "stores/BackupHistory.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/texts/TaskTypeTexts.h"
#include "ui/dialogs/wizard/CreateTaskDlg.h"
#include "ui/main/logs/TaskLogsDlg.h"
#include "ui/main/tasklist/TaskListDlg.h"
#include "ui/main/tasklist/TaskListStores.h"
#include "ui/main/tasklist/TaskSteps.h"

namespace {

// Shown when the task list file does not take a change; shared by removing, deleting for good,
// copying, editing and loading.
const wxString kSaveFailed = "Failed to save the task list file!";
// Shown when a copied or loaded task's log folder cannot be made; the task stays in the list
// anyway.
const wxString kLogFolderFailed = "Failed to save the log file!";
const wxString kLoadFailed = "Failed to load the task list from the file!";

wxString FromWide(const std::wstring& text) { return wxString(text); }

}  // namespace

// Returns true when the id is a task-list command, so the caller stops looking; returns false for
// unknown ids and for the edit and history commands when no sheet or history callback was set.
bool CTaskListDlg::OnViewCommand(int id) {
    // Runs a member command under a busy cursor for its whole length; the cursor returns when wait
    // goes out of scope.
    const auto withWait = [](void (CTaskListDlg::*command)(), CTaskListDlg* self) {
        const wxBusyCursor wait;
        (self->*command)();
    };
    switch (id) {
        case 40102:
            CreateNewTask(host_.FrameWindow(), std::nullopt);
            return true;
        case 40103:
            if (!editSheet_) return false;
            EditCurrentTask();
            return true;
        case 40104: {
            // With nothing selected there is no question and nothing is removed; the count goes
            // into the question text.
            const int count = static_cast<int>(WalkRows(TWalk::Selection).size());
            if (count > 0 && Confirm(wxString(tw::RemoveSelectedQuestion(count)))) RemoveSelectedTasks();
            return true;
        }
        case 40105: {
            // Acts on every row now in the grid; an empty grid asks nothing.
            const int count = grid_->GetNumberRows();
            if (count > 0 && Confirm(wxString(tw::RemoveCategoryQuestion(count)))) RemoveCategoryTasks();
            return true;
        }
        case 40107:
            CopySelectedTasks();
            return true;
        case 40111:
            if (!historyDialog_) return false;
            OpenBackupHistory();
            return true;
        case 40114:
            OpenTaskLogs();
            return true;
        case 40118:
            OnSaveTaskListAs();
            return true;
        case 40119:
            OnLoadTaskList();
            return true;
        case 40122:
            withWait(&CTaskListDlg::StartSelectedTasks, this);
            return true;
        case 40123:
            withWait(&CTaskListDlg::StopSelectedTasks, this);
            return true;
        case 40124:
            withWait(&CTaskListDlg::RunSelectedTasksNow, this);
            return true;
        case 40126:
            if (Confirm("Do you want to start all automatic tasks of the current category now?"))
                withWait(&CTaskListDlg::StartCategoryTasks, this);
            return true;
        case 40127:
            if (Confirm("Do you want to stop all tasks of the current category now?"))
                withWait(&CTaskListDlg::StopCategoryTasks, this);
            return true;
        case 40128:
            if (Confirm("Do you want to run all tasks of the current category now?"))
                withWait(&CTaskListDlg::RunCategoryTasksNow, this);
            return true;
        case kRestoreDeletedTasksCommand:
            OnRestore();
            return true;
        case kDeleteTasksForGoodCommand:
            OnPermanentlyDelete();
            return true;
        default:
            return false;
    }
}

bool CTaskListDlg::Confirm(const wxString& question) {
    return tw::ui::ShowMessage(question, wxYES_NO | wxICON_QUESTION, host_.FrameWindow()) == wxYES;
}

void CTaskListDlg::Tell(const wxString& text, long icon) {
    tw::ui::ShowMessage(text, wxOK | icon, host_.FrameWindow());
}

// Whichever the walk, the rows come back sorted largest first: Selection takes the grid's selected
// rows, any other walk takes every row from 0 up to the count. For example, selected rows 2, 7, 4
// become 7, 4, 2.
std::vector<int> CTaskListDlg::WalkRows(TWalk walk) const {
    std::vector<int> rows;
    if (walk == TWalk::Selection) {
        rows = grid_->GetSelectedRowList();
    } else {
        for (int row = 0; row < grid_->GetNumberRows(); ++row) rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), std::greater<>());
    return rows;
}

// before is taken ahead of the call, so the callback sees the row as it was, for example to ask
// only about a task in a given state. A non-zero result means the task changed and its row is
// refilled in place; recolouring and the button update happen once, after the loop.
void CTaskListDlg::ForEachTask(TWalk walk, const TTaskCall& call) {
    // Largest row first: a row that leaves the grid never moves one still to come.
    for (const int row : WalkRows(walk)) {
        const int id = TaskIdOfRow(row);
        CTaskListItem* item = GetTaskListItem(id);
        // A row whose id no longer names a task in the table is passed over.
        if (!item) continue;
        const tw::TTaskRowFacts before = tw::RowFactsOf(*item);
        if (call(*item, before) != 0) FillRow(*item, row, true);
    }
    grid_->RecolorRows();
    UpdateButtons();
}

// The single-task form of ForEachTask: a task with no grid row, or one missing from the table, is
// left alone.
void CTaskListDlg::CallForTask(int taskId, const std::function<int(CTaskListItem&)>& call) {
    const int row = RowOfTask(taskId);
    CTaskListItem* item = GetTaskListItem(taskId);
    if (row < 0 || !item) return;
    if (call(*item) != 0) FillRow(*item, row, true);
    grid_->RecolorRows();
    UpdateButtons();
}

void CTaskListDlg::StartTask(int taskId) {
    CallForTask(taskId, [this](CTaskListItem& item) { return tasks_.StartTask(item, 0); });
}
void CTaskListDlg::RunTaskNow(int taskId) {
    CallForTask(taskId, [this](CTaskListItem& item) { return tasks_.RunTaskNow(item); });
}
void CTaskListDlg::StopTask(int taskId) {
    CallForTask(taskId, [this](CTaskListItem& item) { return tasks_.StopTask(item); });
}
// Goes through the id path, so the row lookup and the refresh are the same as for a call by id.
void CTaskListDlg::StartTask(CTaskListItem& item) { StartTask(tw::RowFactsOf(item).Id); }
void CTaskListDlg::RunTaskNow(CTaskListItem& item) { RunTaskNow(tw::RowFactsOf(item).Id); }

void CTaskListDlg::StartSelectedTasks() {
    ForEachTask(TWalk::Selection,
                [this](CTaskListItem& item, const tw::TTaskRowFacts&) { return tasks_.StartTask(item, 0); });
}

void CTaskListDlg::StopSelectedTasks() {
    ForEachTask(TWalk::Selection, [this](CTaskListItem& item, const tw::TTaskRowFacts& before) {
        // Only a task whose state was 2 before the call is asked about; answering No returns 0, so
        // that task is neither stopped nor its row refilled.
        if (before.State == 2 && !Confirm("Do you want to stop the running task (" + FromWide(before.Name) + ") now?"))
            return 0;
        return tasks_.StopTask(item);
    });
}

void CTaskListDlg::RunSelectedTasksNow() {
    ForEachTask(TWalk::Selection, [this](CTaskListItem& item, const tw::TTaskRowFacts& before) {
        // Here the question is asked for each task whose state is not 2; a task in state 2 is run
        // without asking.
        if (before.State != 2 && !Confirm("Do you want to run the task (" + FromWide(before.Name) + ") immediately?"))
            return 0;
        return tasks_.RunTaskNow(item);
    });
}

void CTaskListDlg::StartCategoryTasks() {
    ForEachTask(TWalk::Category,
                [this](CTaskListItem& item, const tw::TTaskRowFacts&) { return tasks_.StartTask(item, 0); });
}

void CTaskListDlg::StopCategoryTasks() {
    ForEachTask(TWalk::Category,
                [this](CTaskListItem& item, const tw::TTaskRowFacts&) { return tasks_.StopTask(item); });
}

void CTaskListDlg::RunCategoryTasksNow() {
    ForEachTask(TWalk::Category,
                [this](CTaskListItem& item, const tw::TTaskRowFacts&) { return tasks_.RunTaskNow(item); });
}

// Ids of the walk's rows that still name a task, largest row first, so the later steps can work by
// id while rows leave the grid.
std::vector<int> CTaskListDlg::TaskIdsOf(TWalk walk) const {
    std::vector<int> ids;
    for (const int row : WalkRows(walk)) {
        const int id = TaskIdOfRow(row);
        if (GetTaskListItem(id)) ids.push_back(id);
    }
    return ids;
}

// ids is taken by value because it is cut down below to the tasks that were actually handled.
void CTaskListDlg::MarkTasksDeleted(std::vector<int> ids, bool deleted) {
    if (ids.empty()) return;
    // A removed task is stopped first, which may take a while for one that runs: the worker
    // does it, and the file learns of every task done, also after a cancel, in one write.
    int saved = 0;
    // RunTaskSteps returns how many steps were done, and the second callback receives that count
    // and writes the flag for exactly those first ids, "1" when removing and "0" when restoring.
    // For example, five ids with a cancel after three mark the first three in the file and remove
    // only their rows.
    const int done = tw::ui::RunTaskSteps(
        host_.FrameWindow(), deleted ? "Removing the tasks" : "Restoring the tasks", static_cast<int>(ids.size()),
        [this, &ids, deleted](int i) {
            const int id = ids[static_cast<std::size_t>(i)];
            if (deleted)
                tasks_.DeleteTask(id);
            else
                tasks_.RestoreTask(id);
        },
        [&ids, &saved, deleted](int count) {
            const std::vector<int> marked(ids.begin(), ids.begin() + count);
            if (!marked.empty()) saved = SetTasksDeletedFlag(deleted ? L"1" : L"0", tw::TaskListFilePath(), marked);
        });
    ids.resize(static_cast<std::size_t>(done));
    RemoveRowsOfTasks(ids);
    // The rows are already gone even when the flag write fails, so only the message tells of it.
    if (saved != 0) Tell(kSaveFailed, wxICON_ERROR);
}

void CTaskListDlg::RemoveSelectedTasks() { MarkTasksDeleted(TaskIdsOf(TWalk::Selection), true); }
void CTaskListDlg::RemoveCategoryTasks() { MarkTasksDeleted(TaskIdsOf(TWalk::Category), true); }
void CTaskListDlg::OnRestore() { MarkTasksDeleted(TaskIdsOf(TWalk::Selection), false); }

void CTaskListDlg::OnPermanentlyDelete() {
    std::vector<int> ids = TaskIdsOf(TWalk::Selection);
    // Deleting for good asks once for the whole selection; an empty selection ends at once.
    if (ids.empty() || !Confirm(wxString(tw::DeleteForGoodQuestion(static_cast<int>(ids.size()))))) return;
    int saved = 0;
    const int done = tw::ui::RunTaskSteps(
        host_.FrameWindow(), "Deleting the tasks", static_cast<int>(ids.size()),
        [this, &ids](int i) {
            const int id = ids[static_cast<std::size_t>(i)];
            TTask task;
            int logSetId = 0;
            {
                // The record and the log set id are read under the lock and used after it is
                // released, while PurgeTask and the folder removal run unlocked.
                const auto table = tw::LockTaskTable();
                const CTaskListItem* item = GetTaskListItem(id);
                // A task that went away after the ids were gathered is skipped, and nothing of it
                // is purged.
                if (!item) return;
                task = item->Task;
                logSetId = item->LogSetId;
            }
            tasks_.PurgeTask(id);
            tw::PurgeTaskFolders(task, logSetId);
        },
        [&ids, &saved](int count) {
            // Only the first count ids are deleted from the file, matching the tasks the steps
            // completed.
            const std::vector<int> deleted(ids.begin(), ids.begin() + count);
            if (!deleted.empty()) saved = DeleteTasks(tw::TaskListFilePath(), deleted);
        });
    // From here on, ids holds only the purged tasks; the error reports and rows of the others
    // stay.
    ids.resize(static_cast<std::size_t>(done));
    // The reports are the window's: they go here, in one write of their file.
    tw::RemoveTaskErrorReports(ids);
    // Tells the host that the error reports changed after the removal.
    host_.ErrorReportsChanged();
    RemoveRowsOfTasks(ids);
    if (saved != 0) Tell(kSaveFailed, wxICON_ERROR);
}

void CTaskListDlg::CopySelectedTasks() {
    const std::vector<int> rows = WalkRows(TWalk::Selection);
    if (rows.empty()) return;
    const wxString question = rows.size() == 1
                                  ? wxString("Do you want to make a copy of the selected task?")
                                  : wxString::Format("Do you want to make a copy of each of the %d selected tasks?",
                                                     static_cast<int>(rows.size()));
    if (!Confirm(question)) return;
    const wxBusyCursor wait;
    std::vector<TTask> copies;
    for (const int row : rows) {
        CTaskListItem fresh;
        // Each copy is made by the task manager into a fresh item; a null result skips that row.
        CTaskListItem* copy = tasks_.CopyTask(fresh, TaskIdOfRow(row));
        if (!copy) continue;
        int copyId = -1;
        {
            // The copy gets folders of its own; until then it names none (not its source's).
            const auto table = tw::LockTaskTable();
            tw::ClearTaskStorePaths(copy->Task);
            copyId = copy->Task.ID;
        }
        // A failed log folder is reported, but the copy is kept.
        if (CreateTaskLogFolder(copyId) != 0) Tell(kLogFolderFailed, wxICON_ERROR);
        TTask stored;
        // The record is read back after the manager filled it in; these records are appended to
        // the task list file in one write at the end.
        if (tw::CopyTaskRecord(copyId, stored)) copies.push_back(stored);
        AddTaskRow(*copy);
        // A copy with UseScheduler set is started after its row exists, since StartTask does
        // nothing for a task that has no row.
        if (stored.UseScheduler != 0) StartTask(copyId);
    }
    if (!copies.empty() && AppendTasks(copies, g_DataFolder, tw::TaskListFilePath()) != 0)
        Tell(kSaveFailed, wxICON_ERROR);
}

// The one place where a task is edited; its sheet comes through SetEditSheet.
void CTaskListDlg::EditCurrentTask() {
    const int id = GetCurrentTaskId();
    CTaskListItem* item = GetTaskListItem(id);
    if (!item || !editSheet_) return;
    const tw::TTaskRowFacts before = tw::RowFactsOf(*item);
    // A task whose state is not 1 must be stopped before editing; answering No leaves it
    // untouched.
    if (before.State != 1) {
        if (!Confirm("You need to stop the task before editing.\n\nDo you want to stop and edit the task now?")) return;
        const wxBusyCursor wait;
        StopTask(id);
    }
    TTask edited;
    // The sheet edits a copy of the stored record; a task that is gone by now ends the edit.
    if (!tw::CopyTaskRecord(id, edited)) return;
    if (editSheet_(host_.FrameWindow(), edited)) {
        // For a type that reads the binary log and has a history file, the newest history entry
        // decides whether to offer a full backup: it must be readable, unfinished, not a full
        // backup, and of the same backup type as the edited task. Confirming marks the entry
        // finished and writes it back.
        if (ReadsBinaryLog(TaskTypeOf(edited.Type)) && !edited.HistoryFilePath.empty()) {
            const std::wstring historyFile = tw::HistoryPathOf(edited.HistoryFilePath);
            TBackupHistoryEntry newest;
            if (!historyFile.empty() && ReadLastHistoryEntry(historyFile, newest) == 0 && newest.IsFinish == 0 &&
                BackupTypeOf(newest.BackupType) != BackupType::Full &&
                BackupTypeOf(newest.BackupType) == BackupTypeOf(edited.BackupOptions.BackupType) &&
                Confirm("You may have changed the settings of the incremental or differential backup.\n\nDo you want "
                        "to make a "
                        "full backup again?")) {
                newest.IsFinish = 1;
                const std::wstring folder = tw::HistoryPathOf(tw::HistoryFolderOf(edited.HistoryFilePath));
                ReplaceLastHistoryEntry(newest, folder, historyFile);
            }
        }
        // The item is fetched again after the modal sheet rather than reusing the earlier pointer;
        // if the task is gone, nothing is modified or saved.
        if ((item = GetTaskListItem(id)) != nullptr) {
            tasks_.ModifyTask(*item, edited);
            if (UpdateTask(tw::TaskListFilePath(), edited) != 0) Tell(kSaveFailed, wxICON_ERROR);
            RefreshTaskRow(id);
        }
    }
    TTask now;
    // Runs after any end of the sheet: the task is started when it now uses the scheduler, unless
    // it was automatic and in state 1 before the edit.
    if (tw::CopyTaskRecord(id, now) && now.UseScheduler != 0 && (!before.Automatic || before.State != 1)) StartTask(id);
}

void CTaskListDlg::OpenTaskLogs() {
    const int id = GetCurrentTaskId();
    if (id < 0) return;
    const int result = tw::ui::RunTaskLogsDialog(id, host_.FrameWindow());
    // Only an OK or Cancel end of the logs dialog reloads the task's entries, and the host hears
    // of it only when the reload returns 1.
    if ((result == wxID_OK || result == wxID_CANCEL) && ReloadTaskLogEntries(id) == 1) host_.SelectedTaskChanged(id);
}

void CTaskListDlg::OpenBackupHistory() {
    const int id = GetCurrentTaskId();
    if (id < 0 || !historyDialog_) return;
    historyDialog_(id);
}

// A chooser_ set from outside replaces the file dialog; either way the result passes through
// WithTaskListExtension, and the callers then test it for empty.
wxString CTaskListDlg::ChooseFile(bool save, const wxString& defaultName) {
    wxString path;
    if (chooser_) {
        path = chooser_(save, defaultName);
    } else {
        const wxString filter = "Task List Files (*.tsk)|*.tsk";
        wxFileDialog dialog(host_.FrameWindow(), wxEmptyString, wxEmptyString, defaultName, filter,
                            save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK) path = dialog.GetPath();
    }
    return wxString(tw::WithTaskListExtension(path.ToStdWstring()));
}

void CTaskListDlg::OnSaveTaskListAs() {
    const wxDateTime today = wxDateTime::Now();
    // wxDateTime counts months from 0, hence the +1: January is 0 and becomes 1.
    const std::wstring name =
        tw::DefaultTaskListFileName(today.GetYear(), static_cast<int>(today.GetMonth()) + 1, today.GetDay());
    const wxString path = ChooseFile(true, wxString(name));
    if (path.empty()) return;
    int result = -1;
    {
        const wxBusyCursor wait;
        std::error_code ignored;
        // The target is removed before the write, so nothing already at that path is kept; removal
        // errors, such as a missing file, are ignored.
        std::filesystem::remove(tw::WideToPath(path.ToStdWstring()), ignored);
        std::vector<TTask> all;
        {
            const auto table = tw::LockTaskTable();
            // The records are copied under the table lock and written after it is released.
            for (const CTaskListItem& item : g_TaskList) all.push_back(item.Task);
        }
        // The folder passed is the chosen file's own directory, with a trailing separator.
        const std::wstring folder = wxFileName(path).GetPathWithSep().ToStdWstring();
        result = AppendTasks(all, folder, path.ToStdWstring());
    }
    if (result == 0)
        Tell("Successfully saved the task list to a task file!", wxICON_INFORMATION);
    else
        Tell("Failed to save the task list to a task file!", wxICON_WARNING);
}

void CTaskListDlg::OnLoadTaskList() {
    bool any = false;
    {
        const auto table = tw::LockTaskTable();
        // Only a non-empty list asks before it is replaced.
        any = !g_TaskList.empty();
    }
    if (any && !Confirm("Do you want to load a new task list from the task file?\n\nThe current task list will be "
                        "replaced."))
        return;
    const wxString path = ChooseFile(false, wxEmptyString);
    if (path.empty()) return;
    // LoadTaskListFile reports its own failures, so only success is told here.
    if (LoadTaskListFile(path.ToStdWstring()))
        Tell("Successfully loaded the task list from the file!", wxICON_INFORMATION);
}

bool CTaskListDlg::LoadTaskListFile(const std::wstring& path) {
    std::vector<TTask> loaded;
    {
        const wxBusyCursor wait;
        // A file that cannot be read leaves the current list, its stores, the file and the grid
        // untouched.
        if (!tw::ReadTaskListForLoading(path, loaded)) {
            Tell(kLoadFailed, wxICON_WARNING);
            return false;
        }
        // From here the old list is gone: the stores, the error reports, the tasks in memory, the
        // task list file and every grid row are cleared before any loaded task is added.
        tw::RemoveAllTaskStores();
        host_.ErrorReportsChanged();
        tasks_.ClearAllTasks();
        std::error_code ignored;
        std::filesystem::remove(tw::WideToPath(tw::TaskListFilePath()), ignored);
        // No row may name a task that is gone.
        grid_->DeleteAllRows();
        shown_.clear();
        counters_ = {};
    }
    std::vector<TTask> added;
    for (TTask& task : loaded) {
        // A task whose log folder cannot be made must not keep the file's folder names.
        tw::ClearTaskStorePaths(task);
        CTaskListItem fresh;
        // A task that the manager refuses is skipped and not written to the file.
        if (!tasks_.AddTask(fresh, task)) continue;
        if (CreateTaskLogFolder(task.ID) != 0) Tell(kLogFolderFailed, wxICON_WARNING);
        TTask stored;
        if (tw::CopyTaskRecord(task.ID, stored)) added.push_back(stored);
    }
    // All added tasks go into the new task list file in one write; the grid is refilled even when
    // that write fails.
    if (AppendTasks(added, g_DataFolder, tw::TaskListFilePath()) != 0) Tell(kSaveFailed, wxICON_ERROR);
    RefillGrid(-1);
    return true;
}
