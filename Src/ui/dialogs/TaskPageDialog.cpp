/*
 * Shows one task page inside a resizable dialog with OK and Cancel. CreateTaskPage builds the page
 * for a template id, and the constructor hands it the host holding the task and the edit flag. The
 * constructor then runs the page's entry steps and sizes the dialog around it. OnOk lets the
 * page's save decide whether the dialog closes, and the page's AfterShowPage runs later through a
 * queued call.
 */
#include "ui/dialogs/TaskPageDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "res/templates/TaskPageIds.h"
#include "ui/dialogs/BackupFilesPages.h"
#include "ui/dialogs/SelectDbsPage.h"
#include "ui/dialogs/SelectItemsPage.h"
#include "ui/dialogs/SqlPages.h"
#include "ui/dialogs/TaskSchedulerPage.h"

// Each known template id maps to one page class, and every page gets the same host. Any other id
// gives nullptr, which the constructor treats as a dialog with no page.
CTaskPage* CreateTaskPage(int templateId, wxWindow* parent, TTaskPageHost& host) {
    switch (templateId) {
        case kTemplateSelectDatabases: return new CWizardSelectDbsPage(parent, host);
        case kTemplateSelectItems: return new CWizardSelectItemsPage(parent, host);
        case kTemplateBackupFiles: return new CWizardBackupFilesPage(parent, host);
        case kTemplateUploadFiles: return new CWizardUploadFilesPage(parent, host);
        case kTemplateExecuteSql: return new CWizardExecuteSqlPage(parent, host);
        case kTemplateEnterSql: return new CWizardEnterSqlPage(parent, host);
        case kTemplateScheduler: return new CWizardTaskSchedulerPage(parent, host);
        default: return nullptr;
    }
}

CTaskPageDialog::CTaskPageDialog(wxWindow* parent, int templateId, TTask& task, bool editMode)
    : wxDialog(parent, wxID_ANY, wxString(L"Tarnwell for MySQL"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    // host_ is filled before the page is created, since the page is given a reference to it and
    // reads Task and EditMode through it.
    host_.Task = &task;
    host_.EditMode = editMode;
    page_ = CreateTaskPage(templateId, this, host_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (page_) {
        // InitDialog comes before EnterPage, so the page's controls exist before it enters. With
        // an unknown id none of this runs, and the dialog shows only OK and Cancel.
        page_->InitDialog();
        page_->EnterPage();
        // The page's own controls (tree, date pickers) came after its layout was measured.
        if (wxSizer* laidOut = page_->GetSizer()) page_->SetMinSize(laidOut->GetMinSize());
        sizer->Add(page_, 1, wxEXPAND | wxALL, FromDIP(8));
    }
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK));
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(8));
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    // Queued, so it runs from the event loop after the constructor returns rather than inside it.
    if (page_) CallAfter([this] { page_->AfterShowPage(); });
}

void CTaskPageDialog::OnOk() {
    // The dialog closes only when the page's save returns 1; any other value keeps it open. A
    // dialog without a page closes at once.
    if (!page_ || page_->ValidateAndSave() == 1) EndModal(wxID_OK);
}
