/*
 * Defines the look-changed event and the panel base whose char hook, on Alt, focuses the first
 * ribbon bar among the top-level window's direct children.
 */
#include "ui/main/dialogs/MainWndDialog.h"

#include <wx/ribbon/bar.h>
#include <wx/toplevel.h>

wxDEFINE_EVENT(EVT_APPLICATION_LOOK_CHANGED, wxCommandEvent);

CMainWndDialog::CMainWndDialog(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {
    Bind(wxEVT_CHAR_HOOK, &CMainWndDialog::OnCharHook, this);
}

void CMainWndDialog::OnCharHook(wxKeyEvent& event) {
    // Skipped first, so the key still gets its usual handling.
    event.Skip();
    if (event.GetKeyCode() != WXK_ALT) return;
    wxWindow* top = wxGetTopLevelParent(this);
    if (!top) return;
    for (wxWindow* child : top->GetChildren()) {
        if (auto* ribbon = dynamic_cast<wxRibbonBar*>(child)) {
            ribbon->SetFocus();
            return;
        }
    }
}
