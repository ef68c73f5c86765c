/*
 * Gives task pages their default steps: entering clears FirstEntry, leaving saves the bound
 * controls, and both return 1 so the sheet goes on. Passed and Warn show a failed check and move
 * the focus to its control.
 */
#include "ui/dialogs/TaskPage.h"

#include <wx/msgdlg.h>

#include "ui/controls/UiMessageBox.h"

CTaskPage::CTaskPage(const TDialogTemplate& dialog, wxWindow* parent, TTaskPageHost& host)
    : CVexaCustomPage(dialog, parent), host_(host) {}

int CTaskPage::EnterPage() {
    FirstEntry = false;
    return 1;
}

int CTaskPage::ValidateAndSave() {
    SaveBoundValues();
    return 1;
}

void CTaskPage::Warn(const std::wstring& text, int focusId) {
    tw::ui::ShowMessage(wxString(text), wxOK | wxICON_WARNING, this);
    wxWindow* control = FindWindow(focusId);
    // An id with no window only shows the warning.
    if (!control) return;
    // An area gives the focus to the control that fills it.
    if (!control->AcceptsFocus() && !control->GetChildren().empty()) control = control->GetChildren().front();
    control->SetFocus();
}

bool CTaskPage::Passed(const TCheckResult& check) {
    if (!check) return true;
    Warn(check->Message, check->FocusId);
    return false;
}
