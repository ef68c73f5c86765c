/*
 * Builds task editor sheets in set states for screenshots. Each factory fills a sheet's task in
 * memory, calls InitDialog, then drives its presenter to one row. CreateEditSheetShot parses an
 * "edit-sheet-<type>-<row>" name and checks both parts before building anything it returns.
 * EditSheetShotWindows lists the two fixed shots by name, and their factories ignore the label.
 */
#include "EditSheetShots.h"

#include <cstdio>
#include <optional>

#include "core/program/TaskTable.h"
#include "core/records/TaskType.h"
#include "ui/dialogs/editor/EditSheet.h"
#include "ui/dialogs/pages/SheetMessages.h"

namespace {

// Task fields are set before InitDialog so the sheet opens on them; only a restore gets the
// restore name and NotUseAllSoureFile set to 1.
CEditSheet* OpenSheet(TaskType type) {
    auto* sheet = new CEditSheet(type, nullptr);
    TTask& task = sheet->Task;
    task.ID = 3;
    const bool restore = type == TaskType::RestoreFromFiles;
    task.Name = restore ? L"Bring back last week" : L"Nightly shop dump";
    task.Comments = L"Kept for a week";
    task.SourceServer.Host = L"db.office.example";
    task.SourceServer.Username = L"backup";
    task.DestinationServer.Host = L"test.office.example";
    task.NotUseAllSoureFile = restore ? 1 : 0;
    sheet->InitDialog();
    return sheet;
}

// The source changed a moment ago: the notice is up.
wxTopLevelWindow* CreateRestoreWithNotice() {
    CEditSheet* sheet = OpenSheet(TaskType::RestoreFromFiles);
    sheet->SendToSheet(WM_CONNECTION_CHANGED, 0);
    sheet->Presenter()->NoticeTimerEnded();
    sheet->Presenter()->RowSelected(1);
    return sheet;
}

wxTopLevelWindow* CreateBackupOnDatabases() {
    CEditSheet* sheet = OpenSheet(TaskType::BackupToFiles);
    sheet->Presenter()->RowSelected(2);
    return sheet;
}

// The task's one fixed file is another task's already: the Backup Files row says so.
wxTopLevelWindow* CreateBackupToAnotherTasksFile() {
    const std::wstring shared = L"/srv/backups/shop/nightly-shop.sql";
    {
        // A second task, ID 4, with the same fixed file is put in the task table while its lock is
        // held; the block scope releases the lock before the sheet with ID 3 is built.
        InitTaskTable();
        CTaskListItem other;
        other.Task.ID = 4;
        other.Task.Type = 0;
        other.Task.Name = L"Shop to one file";
        other.Task.BackupFilesOptions.DataToNew = 1;
        other.Task.BackupFilesOptions.DataToSameFilePath = shared;
        const auto table = tw::LockTaskTable();
        AddTaskListItem(other);
    }
    auto* sheet = new CEditSheet(TaskType::BackupToFiles, nullptr);
    sheet->Task.ID = 3;
    sheet->Task.Name = L"Nightly shop dump";
    sheet->Task.BackupFilesOptions.DataToNew = 1;
    sheet->Task.BackupFilesOptions.DataToSameFilePath = shared;
    sheet->InitDialog();
    sheet->Presenter()->RowSelected(3);
    return sheet;
}

}  // namespace

wxTopLevelWindow* CreateEditSheetForShot() { return CreateRestoreWithNotice(); }

wxTopLevelWindow* CreateEditSheetShot(const std::string& name) {
    int type = -1;
    int row = -1;
    char end = 0;
    // The trailing %c makes sscanf return 3 when anything follows the row, so only an exact name
    // such as "edit-sheet-0-2" yields 2; a wrong prefix yields fewer.
    if (std::sscanf(name.c_str(), "edit-sheet-%d-%d%c", &type, &row, &end) != 2) return nullptr;
    const std::optional<TaskType> kind = TaskTypeOf(type);
    if (!kind || row < 0) return nullptr;
    CEditSheet* sheet = OpenSheet(*kind);
    // The row can only be checked against the presenter's rows once a sheet exists, so an
    // out-of-range row destroys that sheet and returns nullptr.
    if (row >= static_cast<int>(sheet->Presenter()->Rows().size())) {
        sheet->Destroy();
        return nullptr;
    }
    sheet->Presenter()->RowSelected(row);
    return sheet;
}

std::vector<ShotWindow> EditSheetShotWindows() {
    return {{"edit-sheet-backup", [](const wxString&) { return CreateBackupOnDatabases(); }},
            {"edit-sheet-shared-file", [](const wxString&) { return CreateBackupToAnotherTasksFile(); }}};
}
