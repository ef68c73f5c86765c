#include "ui/controls/forms/VexaCustomDialog.h"

#include "ui/controls/forms/VexaCustomWindow.h"

wxDEFINE_EVENT(EVT_DIALOG_ACCEPTED, wxCommandEvent);

CVexaCustomDialog::CVexaCustomDialog(const TDialogTemplate& dialog, wxWindow* parent, TDialogBody body)
    : wxDialog(parent, wxID_ANY, wxString(dialog.Caption), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      CVexaCustomImpl(view_, dialog.Id),
      view_(this) {
    WireVexaWindow(this, *this, view_, dialog, body);
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { OnInitDialog(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
}

void CVexaCustomDialog::OnInitDialog() { SendApplyUiStrings(this); }

void CVexaCustomDialog::OnOK() {
    if (HasBindings()) SaveBoundValues();
    EndWith(wxID_OK);
}

void CVexaCustomDialog::OnCancel() { EndWith(wxID_CANCEL); }

void CVexaCustomDialog::EndWith(int result) {
    if (result == wxID_OK && GetParent()) {
        wxCommandEvent accepted(EVT_DIALOG_ACCEPTED, GetId());
        accepted.SetEventObject(this);
        GetParent()->GetEventHandler()->ProcessEvent(accepted);
    }
    if (IsModal()) {
        EndModal(result);
    } else {
        SetReturnCode(result);
        Hide();
    }
}
