/*
 * Fills the select-items tree from the task's database list when the page is entered, or from the
 * source server on refresh, and saves the checked items back into the task's backup options.
 * working_ holds the records the tree is built from, and listEmpty_ tells Fill whether those
 * records count as empty. OnInitDialog must run first, because Fill and ValidateAndSave both work
 * through view_ and tree_.
 */
#include "ui/dialogs/selection/SelectItemsPage.h"

#include "core/records/TaskType.h"
#include "res/templates/TaskPageIds.h"
#include "res/templates/TaskPageTemplates.h"
#include "ui/controls/trees/DatabaseTreeCtrl.h"
#include "ui/dialogs/connection/ConnectWaitDlg.h"
#include "ui/dialogs/connection/MyErrorMsBox.h"
#include "ui/dialogs/pages/TaskPagePlaces.h"
#include "ui/dialogs/selection/SelectDbsLogic.h"
#include "ui/dialogs/selection/SelectDbsPage.h"
#include "ui/dialogs/selection/SelectionWait.h"
#include "ui/dialogs/selection/SelectionWork.h"
#include "ui/dialogs/selection/WxDatabaseTree.h"

CWizardSelectItemsPage::CWizardSelectItemsPage(CTaskSheet& sheet, wxWindow* parent)
    : CSelectionPage(SelectItemsPageTemplate(), sheet, parent), isBackup_(IsBackupTask(TaskTypeOf(sheet.GetTaskRecord().Type))) {}

CWizardSelectItemsPage::~CWizardSelectItemsPage() = default;

void CWizardSelectItemsPage::OnInitDialog() {
    CSelectionPage::OnInitDialog();
    tree_ = new CDatabaseTreeCtrl(AreaOf(this, IDC_DATABASE_TREE), wxID_ANY);
    FillArea(tree_);
    view_ = std::make_unique<CWxDatabaseTree>(*tree_);
    OnButton(IDC_SELECT_ALL, [this] { tree_->CheckAll(); });
    OnButton(IDC_DESELECT_ALL, [this] { tree_->UncheckAll(); });
    OnButton(IDC_INVERT, [this] { tree_->InvertChecks(); });
    OnButton(IDC_REFRESH, [this] { OnRefresh(); });
    OnButton(IDC_ADVANCED_SETTINGS,
             [this] { EditAdvancedSettings(this, GetTaskRecord().BackupOptions.AdvancedSettings); });
    Layout();
}

void CWizardSelectItemsPage::Fill() {
    // The returned database item is expanded only when the list was not empty; a null item is left
    // alone.
    const ITriStateTree::Item database = FillItemsTree(*view_, working_, listEmpty_ == 1, isBackup_);
    if (database && listEmpty_ == 0) tree_->Expand(wxTreeItemId(database));
}

int CWizardSelectItemsPage::EnterPage() {
    working_ = GetTaskRecord().BackupOptions.arrDatabase;
    // 1 marks a task that has no database yet, so Fill is called with the empty flag set.
    listEmpty_ = working_.empty() ? 1 : 0;
    Fill();
    return CSelectionPage::EnterPage();
}

int CWizardSelectItemsPage::ValidateAndSave() {
    return FinishSave(SaveItemsTree(*view_, GetTaskRecord().BackupOptions, IsEditMode(), IsValidating()));
}

void CWizardSelectItemsPage::OnRefresh() {
    TSelectionWork work;
    work.Connection = GetTaskRecord().SourceServer;
    work.DatabaseName = work.Connection.DatabaseName;
    bool loaded = false;
    // The server is asked even without a database name: a server that cannot be reached says so.
    if (RunSelectionWait(this, work, false) == wxID_OK) {
        if (!work.DatabaseName.empty()) {
            working_ = std::move(work.Databases);
            loaded = true;
        }
    } else if (!work.Cancelled) {
        // Connecting or listing: the connection's error box either way.
        ShowConnectionError(this, work.ErrorNo, work.ErrorText);
    }
    // A failure, a cancel or a missing name sets the empty flag, while working_ keeps the records
    // it had before.
    listEmpty_ = loaded ? 0 : 1;
    Fill();
    // The sheet gets WM_HIDE_CHANGE_NOTICE after every refresh, whatever its outcome.
    OwnerSheet().SendToSheet(WM_HIDE_CHANGE_NOTICE, 0);
}
