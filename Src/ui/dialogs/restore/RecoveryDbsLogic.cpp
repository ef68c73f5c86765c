/*
 * Applies the database page's rules to the task's arrDatabase list and reaches the page only
 * through IRecoveryDbsView. It builds the tree from the list with RecoveryTreeNodes and reads it
 * back with DatabasesFromRecoveryNodes. Refresh analyses the task's backup files again and
 * rebuilds the list and tree from the report.
 */
#include "ui/dialogs/restore/RecoveryDbsLogic.h"

namespace {

// RecoveryTreeNodes emits the placeholder as the only node, at level 0 with
// kRecoveryPlaceholderImage, so the front node alone identifies it.
bool IsPlaceholder(const std::vector<TRecoveryNode>& nodes) {
    return !nodes.empty() && nodes.front().Image == kRecoveryPlaceholderImage && nodes.front().Level == 0;
}

}  // namespace

void CRecoveryDbsLogic::FillFromTask() {
    view_.FillTree(RecoveryTreeNodes(sheet_.GetTaskRecord().BackupOptions.arrDatabase));
}

void CRecoveryDbsLogic::EnterPage() {
    // The page keeps what the user ticked and unticked: Back does not save it, and the files
    // page's Next analyses the files again, every database ticked.
    view_.FillTree(
        KeepShownStates(RecoveryTreeNodes(sheet_.GetTaskRecord().BackupOptions.arrDatabase), view_.TreeNodes()));
}

bool CRecoveryDbsLogic::HasDatabases() const {
    const std::vector<TRecoveryNode> nodes = view_.TreeNodes();
    return !nodes.empty() && !IsPlaceholder(nodes);
}

bool CRecoveryDbsLogic::RefuseEmpty() {
    view_.Warn(L"Please select at least one item.");
    view_.FocusTree();
    return false;
}

bool CRecoveryDbsLogic::ValidateAndSave(bool validating) {
    const std::vector<TRecoveryNode> nodes = view_.TreeNodes();
    if (nodes.empty()) return RefuseEmpty();
    if (IsPlaceholder(nodes)) {
        // In edit mode, leaving the page with the placeholder shown is accepted and the task's
        // list is left untouched. The editor's OK still refuses it.
        if (sheet_.IsEditMode() && !validating) return true;
        return RefuseEmpty();
    }
    std::vector<TDatabaseItem>& databases = sheet_.GetTaskRecord().BackupOptions.arrDatabase;
    // The task's list is replaced before the check, so a refused all-unchecked tree has already
    // been stored.
    databases = DatabasesFromRecoveryNodes(nodes);
    if (!SomeDatabaseChosen(databases)) return RefuseEmpty();
    return true;
}

void CRecoveryDbsLogic::Refresh() {
    TTask& task = sheet_.GetTaskRecord();
    const TAnalysisReport report = view_.AnalyzeFiles(task.SoureBackupList);
    g_RecoveryListRefreshed = 1;
    sheet_.SendToSheet(WM_HIDE_CHANGE_NOTICE, 0);
    std::vector<TDatabaseItem>& databases = task.BackupOptions.arrDatabase;
    // A finished analysis with databases replaces the list. A finished one without databases
    // warns. An unfinished one warns with AnalysisFailureText, which is empty for a cancel. In
    // every case but the first, the list is cleared and the placeholder is shown.
    if (report.Finished && !report.Selection.empty()) {
        databases = report.Selection;
        FillFromTask();
        return;
    }
    if (report.Finished) {
        view_.Warn(
            L"There is not any database information in the selected files.\n\nPlease add the correct backup "
            L"files, then try it again.");
    } else if (const std::wstring text = AnalysisFailureText(report.ExitCode, report.FailedPath); !text.empty()) {
        view_.Warn(text);
    }
    databases.clear();
    FillFromTask();
    view_.FocusTree();
}
