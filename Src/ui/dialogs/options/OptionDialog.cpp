/*
 * Shows a failed check's warning and focuses its control; Passed lets OK go on only when there is
 * no failure.
 */
#include "ui/dialogs/options/OptionDialog.h"

#include <wx/msgdlg.h>

#include "ui/controls/forms/UiMessageBox.h"

void ShowCheckFailure(CWxFormView& view, const TCheckFailure& failure, wxWindow* parent) {
    tw::ui::ShowMessage(wxString(failure.Message), wxOK | wxICON_WARNING, parent);
    // A focus id with no window skips only the focus step.
    if (wxWindow* control = view.Window(failure.FocusId)) control->SetFocus();
}

bool COptionDialog::Passed(const TCheckResult& check) {
    if (!check) return true;
    ShowCheckFailure(FormView(), *check, this);
    return false;
}
