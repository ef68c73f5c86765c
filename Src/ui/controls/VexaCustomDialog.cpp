/*
 * Builds a resizable dialog from a dialog template, wires its controls and routes OK and Cancel to
 * handlers. OK saves the bound values only when there are bindings. Both buttons end through
 * EndWith, which ends a modal run, or else stores the result and hides the dialog.
 */
#include "ui/controls/VexaCustomDialog.h"

#include "ui/controls/VexaCustomWindow.h"

CVexaCustomDialog::CVexaCustomDialog(const TDialogTemplate& dialog, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(dialog.Caption), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      CVexaCustomImpl(view_, dialog.Id),
      view_(this) {
    WireVexaWindow(this, *this, view_, dialog);
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { OnInitDialog(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
}

void CVexaCustomDialog::OnInitDialog() { SendApplyUiStrings(this); }

void CVexaCustomDialog::OnOK() {
    if (HasBindings()) SaveBoundValues();
    EndWith(wxID_OK);
}

void CVexaCustomDialog::OnCancel() { EndWith(wxID_CANCEL); }

void CVexaCustomDialog::EndWith(int result) {
    // A modeless dialog cannot use EndModal, so its result is stored where GetReturnCode finds it
    // and the window is only hidden.
    if (IsModal()) {
        EndModal(result);
    } else {
        SetReturnCode(result);
        Hide();
    }
}
