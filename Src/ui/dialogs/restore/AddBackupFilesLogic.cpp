/*
 * Keeps the restore page's working copy of the backup file list apart from the task until the page
 * is validated. Open copies the task's list, the edits change only that copy and mark it as
 * changed, and ValidateAndSave writes it back and checks it for locked archives. When only some
 * items are restored in a new task, ValidateAndSave also has the view analyse the files to choose
 * the databases.
 */
#include "ui/dialogs/restore/AddBackupFilesLogic.h"

#include "core/records/BackupKinds.h"
#include "ui/dialogs/restore/RestoreFileLists.h"

// A nonzero value makes the next AfterShow drop the list's changed mark and reset this value to 0.
int g_RecoveryListRefreshed = 0;

namespace {

const wchar_t* const kNoDatabase =
    L"There is not any database information in the selected files.\n\nPlease add the correct backup files, then try it "
    L"again.";

}  // namespace

CAddBackupFilesLogic::CAddBackupFilesLogic(CTaskSheet& sheet, IAddBackupFilesView& view) : sheet_(sheet), view_(view) {}

void CAddBackupFilesLogic::Open() {
    items_ = sheet_.GetTaskRecord().SoureBackupList;
    selectedItemsBefore_ = sheet_.GetTaskRecord().NotUseAllSoureFile;
    filesChanged_ = false;
}

void CAddBackupFilesLogic::AfterShow() {
    if (selectedItemsBefore_ != 1) selectedItemsBefore_ = sheet_.GetTaskRecord().NotUseAllSoureFile;
    view_.RefillGrid(items_);
    if (g_RecoveryListRefreshed) {
        filesChanged_ = false;
        g_RecoveryListRefreshed = 0;
    }
}

void CAddBackupFilesLogic::ListChanged() {
    // The sheet hears of a change only while some items are chosen; SomeItemsClicked makes up for
    // changes made before that.
    if (view_.SomeItemsChosen()) sheet_.SendToSheet(WM_CONNECTION_CHANGED, 0);
    filesChanged_ = true;
}

int CAddBackupFilesLogic::AddChosenFiles(const std::vector<TBackupFileItem>& items) {
    int last = -1;
    for (const TBackupFileItem& item : items) {
        // A full path already listed is skipped, including a repeat within `items`, because every
        // appended item is searched on the next round; ListChanged runs once for each appended
        // item.
        if (FindBackupFile(items_, item.FullPath) >= 0) continue;
        items_.push_back(item);
        last = static_cast<int>(items_.size()) - 1;
        ListChanged();
    }
    return last;
}

int CAddBackupFilesLogic::AddFoundFiles(const std::vector<TBackupFileItem>& found) {
    const int last = AppendFoundFiles(items_, found);
    if (last >= 0) ListChanged();
    return last;
}

bool CAddBackupFilesLogic::RemoveItem(int row) {
    if (row < 0 || row >= static_cast<int>(items_.size())) return false;
    if (!view_.AskYes(L"Do you want to remove the selected item now?")) return false;
    items_.erase(items_.begin() + row);
    ListChanged();
    return true;
}

bool CAddBackupFilesLogic::RemoveAll() {
    if (items_.empty() || !view_.AskYes(L"Do you want to remove all items now?")) return false;
    items_.clear();
    ListChanged();
    return true;
}

bool CAddBackupFilesLogic::MoveItem(int row, int delta) {
    if (!MoveBackupFile(items_, row, delta)) return false;
    ListChanged();
    return true;
}

void CAddBackupFilesLogic::Unlock(int row, const std::wstring& password) {
    if (row < 0 || row >= static_cast<int>(items_.size())) return;
    items_[static_cast<std::size_t>(row)].Password = password;
    items_[static_cast<std::size_t>(row)].Type = StoredBackupFileKind(BackupFileKind::Zip);
    ListChanged();
}

void CAddBackupFilesLogic::AllItemsClicked() {
    sheet_.SendToSheet(WM_HIDE_CHANGE_NOTICE, 0);
    view_.SaveBoundValues();
    sheet_.SendToSheet(WM_SET_RECOVERY_PAGE, 0);
}

void CAddBackupFilesLogic::SomeItemsClicked() {
    // Switching to some items counts as a list change when the task did not already use some items
    // or when the list was edited since the page opened.
    if (selectedItemsBefore_ != 1 || filesChanged_) ListChanged();
    view_.SaveBoundValues();
    sheet_.SendToSheet(WM_SET_RECOVERY_PAGE, 1);
}

bool CAddBackupFilesLogic::ValidateAndSave() {
    if (items_.empty()) {
        view_.Warn(L"Please select at least one file.");
        view_.FocusGrid();
        return false;
    }
    TTask& task = sheet_.GetTaskRecord();
    // The list is stored in the task before the lock check, so it is kept even when the page
    // refuses to be left.
    task.SoureBackupList = items_;
    if (const int locked = FirstLockedBackupFile(items_); locked >= 0) {
        view_.Warn(L"Please enter password to unlock the zip file first.");
        view_.FocusGrid();
        view_.SelectRow(locked);
        return false;
    }
    const bool editor = sheet_.IsEditMode();
    if (!editor &&
        !view_.AskYes(L"If these SQL files hold DROP and DELETE statements, databases and tables of the destination "
                      L"server will be deleted when the task runs.\n\nDo you want to continue?"))
        return false;
    // Editing a task, or restoring all items, needs no analysis, and the databases already chosen
    // stay as they are.
    if (editor || !view_.SomeItemsChosen()) {
        view_.SaveBoundValues();
        return true;
    }
    const TAnalysisReport report = view_.AnalyzeFiles(task.SoureBackupList);
    if (report.Finished) {
        task.BackupOptions.arrDatabase = report.Selection;
        // An analysis that finished but found no database leaves that empty selection in the task
        // and keeps the page open.
        if (!report.Selection.empty()) {
            view_.SaveBoundValues();
            return true;
        }
        view_.Warn(kNoDatabase);
        return false;
    }
    // The failing file is named by its path: the analysis counts parents it pulled in, so
    // its number need not be a row of this list.
    const std::wstring text = AnalysisFailureText(report.ExitCode, report.FailedPath);
    if (!text.empty()) view_.Warn(text);
    // Only exit code -2 selects a row, and only when the failed path is still in the list.
    if (report.ExitCode == -2) {
        if (const int row = FindBackupFile(items_, report.FailedPath); row >= 0) view_.SelectRow(row);
    }
    view_.FocusGrid();
    return false;
}
