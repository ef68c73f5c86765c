/*
 * Shows a restore task's backup file list, read-only, in a grid created in place of a template
 * placeholder. EnterPage copies the task's list, and AfterShowPage fills the grid from that copy.
 */
#include "ui/dialogs/restore/BackupFilesViewPage.h"

#include <array>

#include "res/templates/RestoreFileTemplates.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/widgets/HtmlCtrl.h"
#include "ui/dialogs/restore/BackupFileGrid.h"

namespace {

// Widths of the grid's five columns, handed to SetupBackupFileGrid.
constexpr std::array kColumnWidths{44, 170, 330, 100, 210};

}  // namespace

CWizardBackupFilesViewPage::CWizardBackupFilesViewPage(CTaskSheet& sheet, wxWindow* parent)
    : CWizardPage(BackupFilesViewPageTemplate(), sheet, parent) {
    // Every later use of grid_ checks it for null.
    grid_ = CHtmlCtrl::CreateFromPlaceholder<CVexaGridCtrl>(this, IDC_FILE_GRID_PLACE);
}

void CWizardBackupFilesViewPage::OnInitDialog() {
    CWizardPage::OnInitDialog();
    if (!grid_) return;
    SetupBackupFileGrid(*grid_, IDD_BACKUP_FILES_VIEW_PAGE, kColumnWidths);
    grid_->SetMinSize(FromDIP(wxSize(532, 300)));
}

int CWizardBackupFilesViewPage::EnterPage() {
    // The copy is taken again on every entry, so the grid shows the list as it stands when the
    // page is entered.
    items_ = GetTaskRecord().SoureBackupList;
    return CWizardPage::EnterPage();
}

int CWizardBackupFilesViewPage::AfterShowPage() {
    if (grid_) FillBackupFileGrid(*grid_, items_);
    return 1;
}
