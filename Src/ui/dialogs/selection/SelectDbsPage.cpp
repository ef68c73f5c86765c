/*
 * Runs the select-databases wizard page: its window, tree and buttons, with the selection itself
 * kept in CSelectDbsLogic and a CWxDatabaseTree over the tree control. OnInitDialog must run
 * before EnterPage, since EnterPage fills the tree through the view it creates. Server reads go
 * through RunWork, which runs the wait dialog and keeps the server's rule for names. Refresh and
 * Enter a Database both change the list through the logic, and the Select All label is shown again
 * after each change.
 */
#include "ui/dialogs/selection/SelectDbsPage.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "core/records/BackupKinds.h"
#include "core/records/TaskType.h"
#include "res/templates/TaskPageIds.h"
#include "res/templates/TaskPageTemplates.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/trees/DatabaseTreeCtrl.h"
#include "ui/controls/widgets/ControlEvents.h"
#include "ui/dialogs/connection/ConnectWaitDlg.h"
#include "ui/dialogs/connection/HelpPages.h"
#include "ui/dialogs/connection/MyErrorMsBox.h"
#include "ui/dialogs/pages/OptionDialogs.h"
#include "ui/dialogs/pages/TaskPagePlaces.h"
#include "ui/dialogs/selection/SelectionWait.h"
#include "ui/dialogs/selection/WxDatabaseTree.h"

namespace {

// A function-local static, so the hook exists before its first use and is shared by every page.
EnterDatabaseHook& EnterHook() {
    static EnterDatabaseHook hook;
    return hook;
}

std::wstring AskDatabaseName(wxWindow* parent) {
    // A set hook answers instead of the dialog.
    if (EnterHook()) return EnterHook()();
    CEnterDatabaseDlg dialog(parent);
    // Cancel gives an empty name, which callers take as no name.
    return dialog.ShowModal() == wxID_OK ? dialog.Logic.DatabaseName : std::wstring();
}

}  // namespace

void SetEnterDatabaseHook(EnterDatabaseHook hook) { EnterHook() = std::move(hook); }

void EditAdvancedSettings(wxWindow* parent, TAdvancedSettings& settings) {
    COptionMysqlAdvDlg dialog(parent);
    dialog.Logic.Settings = settings;
    // The settings come back only on OK.
    if (dialog.ShowModal() == wxID_OK) settings = dialog.Logic.Settings;
}

CWizardSelectDbsPage::CWizardSelectDbsPage(CTaskSheet& sheet, wxWindow* parent)
    : CSelectionPage(SelectDatabasesPageTemplate(), sheet, parent), logic_(IsBackupTask(TaskTypeOf(sheet.GetTaskRecord().Type))) {}

CWizardSelectDbsPage::~CWizardSelectDbsPage() = default;

void CWizardSelectDbsPage::OnInitDialog() {
    CSelectionPage::OnInitDialog();
    tree_ = new CDatabaseTreeCtrl(AreaOf(this, IDC_DATABASE_TREE), wxID_ANY);
    FillArea(tree_);
    // The view wraps the control, so the logic works on the window through IDatabaseTree.
    view_ = std::make_unique<CWxDatabaseTree>(*tree_);
    // The tree asks its area, and the question comes up to the page.
    Bind(WM_TREE_ITEM_EXPANDING, &CWizardSelectDbsPage::OnExpanding, this);
    Bind(WM_TREE_CHECK_CLICK, &CWizardSelectDbsPage::OnCheckClick, this);

    TBackupOptions& options = GetTaskRecord().BackupOptions;
    CFormView& view = FormView();
    BindInt(IDC_FULL_BACKUP, options.BackupType);
    AddButtonGroup({IDC_FULL_BACKUP, IDC_INCREMENTAL_BACKUP, IDC_DIFFERENTIAL_BACKUP, kEndOfIds});
    // Exactly for incremental and differential backups. Declared as dependants of both radio
    // buttons, the unchecked one would disable what the checked one enabled; the rule is kept here.
    ApplyBackupKindRule(BackupTypeOf(options.BackupType) != BackupType::Full);
    for (const int kind : {IDC_FULL_BACKUP, IDC_INCREMENTAL_BACKUP, IDC_DIFFERENTIAL_BACKUP}) {
        Bind(
            wxEVT_RADIOBUTTON,
            [this, kind](wxCommandEvent& event) {
                // Skip lets the radio group handle the click as well.
                event.Skip();
                ApplyBackupKindRule(kind != IDC_FULL_BACKUP);
            },
            kind);
    }
    // The logs button shows only in backup tasks that have a help page for binary logs.
    view.Show(IDC_ENABLE_LOGS, logic_.IsBackup() && !HelpPagePath(THelpPage::EnableBinaryLogs).empty());
    view.Show(IDC_SHOW_ALL, false);
    view.Enable(IDC_SHOW_ALL, false);
    // Check clicks are ignored until EnterPage has filled the tree.
    logic_.TreeReady = 0;
    logic_.SelectAllNext = 1;
    ShowLabel();
    if (!logic_.IsBackup()) {
        for (const int id : {IDC_FULL_BACKUP, IDC_INCREMENTAL_BACKUP, IDC_DIFFERENTIAL_BACKUP, IDC_BACKUP_KIND_SETTINGS,
                             IDC_ENABLE_LOGS})
            view.Show(id, false);
        // Pages that are not backups hide the backup-kind controls and word the tablespaces button
        // for a restore.
        view.SetText(IDC_TABLESPACES, L"Restore Tablespaces...");
    }
    // A copy to another server keeps no differential chain.
    if (TaskTypeOf(GetTaskRecord().Type) == TaskType::BackupToServer) view.Enable(IDC_DIFFERENTIAL_BACKUP, false);

    OnButton(IDC_SELECT_ALL, [this] { OnSelectAll(); });
    OnButton(IDC_REFRESH, [this] { OnRefresh(); });
    OnButton(IDC_ENTER_DATABASE, [this] { OnEnterDatabase(); });
    OnButton(IDC_ENABLE_LOGS, [this] { OnEnableLogs(); });
    OnButton(IDC_BACKUP_KIND_SETTINGS, [this] { OnBackupKindSettings(); });
    OnButton(IDC_ADVANCED_SETTINGS,
             [this] { EditAdvancedSettings(this, GetTaskRecord().BackupOptions.AdvancedSettings); });
    OnButton(IDC_TABLESPACES, [this] { OnTablespaces(); });
    Layout();
}

void CWizardSelectDbsPage::ApplyBackupKindRule(bool incremental) {
    FormView().Enable(IDC_BACKUP_KIND_SETTINGS, incremental);
    FormView().Enable(IDC_ENABLE_LOGS, incremental);
}

void CWizardSelectDbsPage::ShowLabel() { FormView().SetText(IDC_SELECT_ALL, logic_.SelectAllLabel()); }

int CWizardSelectDbsPage::EnterPage() {
    // The task's list is copied into the page again each time the page is entered.
    logic_.Enter(GetTaskRecord().BackupOptions, *view_);
    ShowLabel();
    return CSelectionPage::EnterPage();
}

int CWizardSelectDbsPage::AfterShowPage() {
    // A new task with nothing listed prompts at once for a database name.
    if (!IsEditMode() && logic_.Working.empty()) {
        tw::ui::ShowMessage(
            L"If the source database list is empty, or you \nhave not enough privileges to SHOW "
            L"DATABASES, \nplease manually enter the source database.",
            wxOK | wxICON_INFORMATION, this);
        OnEnterDatabase();
    }
    return 1;
}

int CWizardSelectDbsPage::ValidateAndSave() {
    // Editing with only the placeholder and not validating gives KeptEmpty; how each outcome is
    // shown is left to FinishSave.
    return FinishSave(logic_.Save(*view_, GetTaskRecord().BackupOptions, IsEditMode(), IsValidating()));
}

void CWizardSelectDbsPage::OnSelectAll() {
    logic_.OnSelectAll(*view_);
    ShowLabel();
}

void CWizardSelectDbsPage::OnCheckClick(CControlNotifyEvent& event) {
    event.Skip();
    logic_.OnCheckClick(*view_);
    ShowLabel();
}

int CWizardSelectDbsPage::RunWork(TSelectionWork& work, bool refresh, int errorKind) {
    work.Connection = GetTaskRecord().SourceServer;
    work.IsBackup = logic_.IsBackup() ? 1 : 0;
    // Only a completed read updates the rule for comparing names.
    if (RunSelectionWait(this, work, refresh) == wxID_OK) {
        logic_.Names = work.Names;
        return 0;
    }
    // A cancelled read shows no error; the error kind is the one each caller passes.
    if (!work.Cancelled) ShowErrorBox(this, DatabaseErrorText(work.ErrorNo, work.ErrorText, errorKind));
    return -1;
}

void CWizardSelectDbsPage::OnExpanding(CControlNotifyEvent& event) {
    const ITriStateTree::Item item = event.GetItem().GetID();
    // Nothing is loaded unless NeedsObjects agrees.
    if (!logic_.NeedsObjects(*view_, item)) return;
    TSelectionWork work;
    work.DatabaseName = view_->TextOf(item);
    // Only the first database in the result is added; an empty result adds nothing.
    if (RunWork(work, false, 2) == 0 && !work.Databases.empty())
        logic_.AddObjects(*view_, item, work.Databases.front());
}

void CWizardSelectDbsPage::OnRefresh() {
    const int answer = tw::ui::ShowMessage(
        L"Do you want to refresh the database list now?\n\nThe list and your selection are cleared, and the "
        L"details of every database on the server are read again.",
        wxYES_NO | wxICON_QUESTION, this);
    if (answer != wxYES) return;
    // ListEmpty is cleared before the read; a failed read sets it again through RefreshFailed.
    logic_.ListEmpty = 0;
    TSelectionWork work;
    // The typed names go with the read, and the ones still there come back appended to the list.
    work.TypedNames = logic_.TypedNames;
    if (RunWork(work, true, 1) == 0) {
        logic_.ApplyRefresh(*view_, std::move(work.Databases), std::move(work.TypedNames));
    } else {
        logic_.RefreshFailed(*view_);
    }
    ShowLabel();
    // The list now is the server's: the editor's "please refresh" notice has done its job.
    OwnerSheet().SendToSheet(WM_HIDE_CHANGE_NOTICE, 0);
}

void CWizardSelectDbsPage::OnEnterDatabase() {
    const std::wstring name = AskDatabaseName(this);
    if (name.empty()) return;
    TSelectionWork work;
    work.DatabaseName = name;
    // The server says first how it compares names, so that "Shop" never selects "shop".
    if (RunWork(work, false, 2) != 0 || work.Databases.empty()) return;
    // The check runs after the read, so the name is compared by the rule the server just gave.
    if (logic_.FindListed(name)) {
        tw::ui::ShowMessage(
            L"The database already exists in the database list!\n\nIf you want to retrieve the "
            L"database information, please click on Refresh button.",
            wxOK | wxICON_WARNING, this);
        // The existing item is selected when the tree shows it.
        if (const ITriStateTree::Item item = logic_.FindTopItem(*view_, name)) tree_->SelectItem(wxTreeItemId(item));
        tree_->SetFocus();
        return;
    }
    // AddEntered returns null only when the tree has no top items after the append.
    const ITriStateTree::Item added = logic_.AddEntered(*view_, std::move(work.Databases.front()));
    tree_->SetFocus();
    if (added) tree_->SelectItem(wxTreeItemId(added));
    ShowLabel();
}

void CWizardSelectDbsPage::OnBackupKindSettings() {
    TBackupOptions& options = GetTaskRecord().BackupOptions;
    COptionBackupDlg dialog(this);
    // OnlyFirstFullBackupByIncremental set to 1 shows as mode 0, and 0 as mode 1; only the
    // incremental fields are read.
    dialog.Logic.FullBackupMode = options.OnlyFirstFullBackupByIncremental != 0 ? 0 : 1;
    dialog.Logic.FullBackupEvery = options.FullBackupTimesByIncremental;
    if (dialog.ShowModal() != wxID_OK) return;
    // One cadence for both kinds of partial backups.
    options.OnlyFirstFullBackupByIncremental = options.OnlyFirstFullBackupByDifferential =
        dialog.Logic.FullBackupMode == 0 ? 1 : 0;
    options.FullBackupTimesByIncremental = options.FullBackupTimesByDifferential = dialog.Logic.FullBackupEvery;
}

void CWizardSelectDbsPage::OnTablespaces() {
    TBackupOptions& options = GetTaskRecord().BackupOptions;
    CBackupTablespacesDlg dialog(this);
    dialog.Logic.Choice = options.BackupTablespaces;
    // BackupWording is 1 only for backup tasks.
    dialog.Logic.BackupWording = logic_.IsBackup() ? 1 : 0;
    // The choice is copied back only on OK.
    if (dialog.ShowModal() == wxID_OK) options.BackupTablespaces = dialog.Logic.Choice;
}

void CWizardSelectDbsPage::OnEnableLogs() { OpenHelpPage(THelpPage::EnableBinaryLogs); }
