/*
 * Base behaviour for pages built from a dialog template. Entering clears FirstEntry, and saving
 * writes any bound values. The page's text falls back to the template caption when its label is
 * empty.
 */
#include "ui/dialogs/WizardPage.h"

CWizardPage::CWizardPage(const TDialogTemplate& dialog, CTaskSheet& sheet, wxWindow* parent)
    : CVexaCustomPage(dialog, parent), sheet_(sheet), caption_(dialog.Caption) {}

int CWizardPage::EnterPage() {
    FirstEntry = 0;
    return 1;
}

int CWizardPage::AfterShowPage() { return 1; }

int CWizardPage::ValidateAndSave() {
    if (HasBindings()) SaveBoundValues();
    return 1;
}

std::wstring CWizardPage::PageText() const {
    const std::wstring label = GetLabel().ToStdWstring();
    return label.empty() ? caption_ : label;
}
