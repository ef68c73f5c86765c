// What the window tests do to the windows they open: find the modal window open now, and press
// a button as a click sends it.
#pragma once

#include <wx/event.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace tw::test {

template <class Dialog>
Dialog* OpenModal() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->IsModal()) return dialog;
    }
    return nullptr;
}

inline void Press(wxWindow& window, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(window.FindWindow(id));
    window.GetEventHandler()->ProcessEvent(click);
}

}  // namespace tw::test
