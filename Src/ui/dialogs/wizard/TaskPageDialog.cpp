/*
 * Hosts one wizard page, chosen by template id, in a resizable dialog that is also its own task
 * sheet. The page is built, initialised and entered before the OK and Cancel row is added, and OK
 * closes the dialog only when the page's save accepts.
 */
#include "ui/dialogs/wizard/TaskPageDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "ui/dialogs/wizard/WizardPageFactory.h"

CTaskPageDialog::CTaskPageDialog(wxWindow* parent, int templateId, TTask& task, bool editMode)
    : wxDialog(parent, wxID_ANY, wxString(L"Tarnwell for MySQL"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      task_(task),
      editMode_(editMode) {
    // nullptr for an unknown id; the dialog then shows only its buttons, and OK closes it at once.
    page_ = CreateWizardPage(templateId, *this, this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (page_) {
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
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    // Deferred to the event loop, after the dialog has been laid out.
    if (page_) CallAfter([this] { page_->AfterShowPage(); });
}

void CTaskPageDialog::OnOk() {
    // Only a result of 1 from ValidateAndSave ends the dialog; any other value keeps it open.
    if (!page_ || page_->ValidateAndSave() == 1) EndModal(wxID_OK);
}
