#include "ui/controls/forms/VexaCustomWindow.h"

#include <wx/sizer.h>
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

}  // namespace

void WireVexaWindow(wxWindow* window, CVexaCustomImpl& impl, CWxFormView& view, const TDialogTemplate& dialog) {
    BuildDialogTemplate(window, dialog, view);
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
