#include "ui/controls/forms/VexaCustomWindow.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "platform/Messages.h"
#include "ui/controls/forms/TemplateBuilder.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/controls/forms/WxFormView.h"

wxDEFINE_EVENT(EVT_APPLY_UI_STRINGS, wxCommandEvent);

namespace {

// New texts change the best sizes: the window grows so that none of them is cut.
void FitToTexts(wxWindow* window) {
    wxSizer* sizer = window->GetSizer();
    if (!sizer) return;
    sizer->SetSizeHints(window);
    window->Layout();
    if (!window->IsTopLevel() && window->GetParent()) window->GetParent()->Layout();
}

// Clears the selection of every text field below `root` but `keep`.
void DropOtherSelections(wxWindow& root, const wxWindow* keep) {
    for (wxWindow* child : root.GetChildren()) {
        if (child->IsTopLevel()) continue;
        if (auto* text = dynamic_cast<wxTextCtrl*>(child); text && text != keep && text->HasSelection())
            text->SelectNone();
        DropOtherSelections(*child, keep);
    }
}

// Only the text field with the caret shows a selection. The toolkit draws a selection whether
// or not its field has the focus: a field whose text it selected as the page opened looked
// chosen while the keys went to the field that had the focus (a host typed into the masked
// password).
void ShowSelectionOnlyWithTheCaret(wxWindow& root) {
    for (wxWindow* child : root.GetChildren()) {
        if (child->IsTopLevel()) continue;
        if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
            text->Bind(wxEVT_SET_FOCUS, [text](wxFocusEvent& event) {
                event.Skip();
                if (wxWindow* top = wxGetTopLevelParent(text)) DropOtherSelections(*top, text);
            });
        }
        ShowSelectionOnlyWithTheCaret(*child);
    }
}

}  // namespace

void WireVexaWindow(wxWindow* window, CVexaCustomImpl& impl, CWxFormView& view, const TDialogTemplate& dialog,
                    TDialogBody body) {
    BuildDialogTemplate(window, dialog, view, body);
    ShowSelectionOnlyWithTheCaret(*window);
    FitToTexts(window);
    const auto clicked = [&impl, &view](wxCommandEvent& event) {
        const int id = view.IdOf(dynamic_cast<wxWindow*>(event.GetEventObject()));
        if (id != kIdUnnamedLabel) impl.OnButtonClicked(static_cast<unsigned>(id));
        event.Skip();  // the dialog's own handlers of the click run too
    };
    window->Bind(wxEVT_CHECKBOX, clicked);
    window->Bind(wxEVT_RADIOBUTTON, clicked);
    window->Bind(EVT_APPLY_UI_STRINGS, [window, &impl](wxCommandEvent&) {
        impl.ApplyUiStrings();
        FitToTexts(window);
    });
}

void SendApplyUiStrings(wxWindow* window) {
    wxCommandEvent event(EVT_APPLY_UI_STRINGS, static_cast<int>(WM_APPLY_UI_STRINGS));
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}
