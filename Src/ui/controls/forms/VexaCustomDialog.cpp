#include "ui/controls/forms/VexaCustomDialog.h"

#include "ui/controls/forms/VexaCustomWindow.h"

wxDEFINE_EVENT(EVT_DIALOG_ACCEPTED, wxCommandEvent);

CVexaCustomDialog::CVexaCustomDialog(const TDialogTemplate& dialog, wxWindow* parent, TDialogBody body)
    : wxDialog(parent, wxID_ANY, wxString(dialog.Caption), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      CVexaCustomImpl(view_, dialog.Id),
      view_(this) {
    WireVexaWindow(this, *this, view_, dialog, body);
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) {
        OnInitDialog();
        // Showing the dialog again initialises it again: what the user changed meanwhile stays a
        // change.
        if (!changes_.Started()) changes_.Start(*this);
    });
    // Sent up by a dialog opened from this one (from any of its controls) that ended with OK.
    Bind(EVT_DIALOG_ACCEPTED, [this](wxCommandEvent&) { changes_.DialogAccepted(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
}

int CVexaCustomDialog::ShowModal() {
    const int result = wxDialog::ShowModal();
    // A question and the dialog that asked it close one right after the other (Yes to dropping
    // the changes): the window manager then may give the keys to no window at all, and the
    // user's next key goes nowhere. Ask for the window that opened this one to be brought back.
    wxWindow* owner = GetParent() ? wxGetTopLevelParent(GetParent()) : nullptr;
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(owner); top && top->IsShown() && !top->IsActive()) top->Raise();
    return result;
}

void CVexaCustomDialog::OnInitDialog() { SendApplyUiStrings(this); }

void CVexaCustomDialog::OnOK() {
    if (HasBindings()) SaveBoundValues();
    EndWith(wxID_OK);
}

void CVexaCustomDialog::OnCancel() {
    if (!discardQuestion_.empty() && changes_.Changed() && !AskToDiscard(*this, discardQuestion_)) return;
    EndWith(wxID_CANCEL);
}

void CVexaCustomDialog::EndWith(int result) {
    // OK on what the dialog opened with hands nothing new to the window that opened it.
    if (result == wxID_OK && GetParent() && changes_.Changed()) {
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
