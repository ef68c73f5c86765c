/*
 * Gives the default behaviour that wizard and editor pages share. Entering a page clears
 * FirstEntry and lets the page show, and saving writes the bound controls back into the task. The
 * initial focus comes from a depth-first search of the page's child windows. Warnings are shown
 * over the sheet's window, and then the named control takes the focus.
 */
#include "ui/dialogs/pages/WizardPage.h"

#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include "ui/controls/forms/UiMessageBox.h"

CWizardPage::CWizardPage(const TDialogTemplate& dialog, CTaskSheet& sheet, wxWindow* parent)
    : CVexaCustomPage(dialog, parent), sheet_(sheet), caption_(dialog.Caption) {}

int CWizardPage::EnterPage() {
    // FirstEntry reads 1 until the first time this base version runs.
    FirstEntry = 0;
    return 1;
}

int CWizardPage::AfterShowPage() { return 1; }

namespace {

// The first control in tab order that a user types into or chooses in.
wxWindow* FirstField(wxWindow& root) {
    // The search goes depth first in child order and skips hidden or disabled windows along with
    // everything inside them. An unchosen radio button is passed over, so the group's chosen
    // button is the one found.
    for (wxWindow* child : root.GetChildren()) {
        if (!child->IsShown() || !child->IsThisEnabled()) continue;
        if (auto* radio = dynamic_cast<wxRadioButton*>(child)) {
            if (radio->GetValue()) return radio;
            continue;
        }
        if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxSpinButton*>(child)) continue;
        // A notebook is not returned itself; the recursion below looks inside its pages for a
        // field.
        if (dynamic_cast<wxControl*>(child) && !dynamic_cast<wxNotebook*>(child) && child->AcceptsFocus()) return child;
        if (wxWindow* inner = FirstField(*child)) return inner;
    }
    return nullptr;
}

}  // namespace

wxWindow* CWizardPage::InitialFocus() { return FirstField(*this); }

int CWizardPage::ValidateAndSave() {
    if (HasBindings()) SaveBoundValues();
    return 1;
}

std::wstring CWizardPage::PageText() const {
    const std::wstring label = GetLabel().ToStdWstring();
    // The label wins once it is set; until then the template's caption is used.
    return label.empty() ? caption_ : label;
}

void CWizardPage::Warn(const std::wstring& text, int focusId) {
    wxWindow* owner = sheet_.SheetWindow();
    // When the sheet has no window, the page itself owns the message box.
    tw::ui::ShowMessage(wxString(text), wxOK | wxICON_WARNING, owner ? owner : this);
    wxWindow* control = focusId != 0 ? FormView().Window(focusId) : nullptr;
    if (!control) return;
    // An area gives the focus to the control that fills it.
    if (!control->AcceptsFocus() && !control->GetChildren().empty()) control = control->GetChildren().front();
    control->SetFocus();
}

bool CWizardPage::Passed(const TCheckResult& check) {
    // An empty check result means the check passed, so no warning is shown.
    if (!check) return true;
    Warn(check->Message, check->FocusId);
    return false;
}
