/*
 * Maps each wizard template id to a maker that constructs that page class with a given sheet and
 * parent window. The table is built on first use and kept for the rest of the run, and
 * CreateWizardPage only looks ids up in it, so a page class reaches the wizard and the editor just
 * by having an entry here.
 */
#include "ui/dialogs/wizard/WizardPageFactory.h"

#include <functional>
#include <map>

#include "res/templates/WizardPageIds.h"
#include "ui/dialogs/pages/BackupFilesPages.h"
#include "ui/dialogs/pages/SqlPages.h"
#include "ui/dialogs/pages/TaskSchedulerPage.h"
#include "ui/dialogs/pages/WizardServerPages.h"
#include "ui/dialogs/pages/WizardSimplePages.h"
#include "ui/dialogs/restore/AddBackupFilesPage.h"
#include "ui/dialogs/restore/BackupFilesViewPage.h"
#include "ui/dialogs/restore/RecoveryDbsPage.h"
#include "ui/dialogs/selection/SelectDbsPage.h"
#include "ui/dialogs/selection/SelectItemsPage.h"

namespace {

using TPageMaker = std::function<CWizardPage*(CTaskSheet&, wxWindow*)>;

// Turns a page class into a maker; each call constructs a new page with the sheet and parent it is
// given.
template <class Page>
TPageMaker Make() {
    return [](CTaskSheet& sheet, wxWindow* parent) { return new Page(sheet, parent); };
}

const std::map<int, TPageMaker>& Makers() {
    // A function-local static: the language initialises it once, on the first call, even when two
    // threads make that call together, and it is never rebuilt afterwards. An id missing from this
    // list yields no page.
    static const std::map<int, TPageMaker> makers{
        {IDD_WIZARD_WELCOME, Make<CWizardWelcomePage>()},
        {IDD_WIZARD_TASK_NAME, Make<CWizardTaskNamePage>()},
        {IDD_WIZARD_SOURCE_SERVER, Make<CWizardSourceServerPage>()},
        {IDD_WIZARD_SELECT_DATABASES, Make<CWizardSelectDbsPage>()},
        {IDD_WIZARD_BACKUP_FILES, Make<CWizardBackupFilesPage>()},
        {IDD_WIZARD_UPLOAD_FILES, Make<CWizardUploadFilesPage>()},
        {IDD_WIZARD_EXECUTE_SQL, Make<CWizardExecuteSqlPage>()},
        {IDD_WIZARD_SCHEDULER, Make<CWizardTaskSchedulerPage>()},
        {IDD_WIZARD_TASK_INFORMATION, Make<CWizardTaskInformationPage>()},
        {IDD_WIZARD_DESTINATION_SERVER, Make<CWizardDestinationServerPage>()},
        {IDD_WIZARD_SOURCE_DB, Make<CWizardSourceDbPage>()},
        {IDD_WIZARD_DESTINATION_DB, Make<CWizardDestinationDbPage>()},
        {IDD_WIZARD_SELECT_ITEMS, Make<CWizardSelectItemsPage>()},
        {IDD_WIZARD_ADD_BACKUP_FILES, Make<CWizardAddBackupFilesPage>()},
        {IDD_WIZARD_RECOVERY_DATABASES, Make<CWizardRecoveryDbsPage>()},
        {IDD_WIZARD_ENTER_SQL, Make<CWizardEnterSqlPage>()},
        {IDD_WIZARD_BACKUP_FILES_VIEW, Make<CWizardBackupFilesViewPage>()},
    };
    return makers;
}

}  // namespace

CWizardPage* CreateWizardPage(int templateId, CTaskSheet& sheet, wxWindow* parent) {
    // Both calls to Makers() return the same table, so comparing with its end is valid.
    const auto found = Makers().find(templateId);
    // Each hit builds a fresh page; the caller receives the raw pointer.
    return found != Makers().end() ? found->second(sheet, parent) : nullptr;
}
