/*
 * Shows a failed option check as a warning and moves the focus to the control it names. Passed
 * returns true when the check result is empty.
 */
#include "ui/dialogs/OptionDialog.h"

#include <wx/msgdlg.h>

#include "ui/controls/UiMessageBox.h"
#include "ui/controls/VexaNumberEdit.h"

void ShowCheckFailure(CWxFormView& view, const TCheckFailure& failure, wxWindow* parent) {
    tw::ui::ShowMessage(wxString(failure.Message), wxOK | wxICON_WARNING, parent);
    if (wxWindow* control = view.Window(failure.FocusId)) control->SetFocus();
}

void SetNumberRange(CWxFormView& view, int id, int minimum, int maximum) {
    // Any control other than a limit-number edit is left unchanged.
    if (auto* number = dynamic_cast<CVexaLimitNumberEdit*>(view.Window(id))) number->SetRange(minimum, maximum);
}

bool COptionDialog::Passed(const TCheckResult& check) {
    if (!check) return true;
    ShowCheckFailure(FormView(), *check, this);
    return false;
}
