// What the window tests do to the windows they open: find the modal window open now, press
// a button as a click sends it, and press real keys and click as the user does.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <string>
#include <vector>

#include "GuiTest.h"
#include "support/TestSupport.h"

namespace tw::test {

template <class Dialog>
Dialog* OpenModal() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->IsModal()) return dialog;
    }
    return nullptr;
}

// The first window of that kind below `root` (a dialog's controls stand in its scrolled body),
// top-level windows left out; nullptr when there is none.
template <class Control>
Control* FindBelow(wxWindow& root) {
    for (wxWindow* child : root.GetChildren()) {
        if (child->IsTopLevel()) continue;
        if (auto* found = dynamic_cast<Control*>(child)) return found;
        if (auto* found = FindBelow<Control>(*child)) return found;
    }
    return nullptr;
}

inline void Press(wxWindow& window, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(window.FindWindow(id));
    window.GetEventHandler()->ProcessEvent(click);
}

// Real keys as the user presses them, xdotool's names ("Return", "ctrl+a"; "type:" before a
// text to type), all sent before the window reads the first: the window runs no event loop
// until this returns.
inline void PressKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> pressed;
    const auto press = [&pressed] {
        if (pressed.empty()) return;
        pressed.insert(pressed.begin(), {"xdotool", "key"});
        ASSERT_EQ(RunCommand(pressed), 0);
        pressed.clear();
    };
    for (const std::string& key : keys) {
        if (key.rfind("type:", 0) != 0) {
            pressed.push_back(key);
            continue;
        }
        press();  // xdotool's "type" takes the rest of its line as the text
        ASSERT_EQ(RunCommand({"xdotool", "type", key.substr(5)}), 0);
    }
    press();
}

// The X window of a top-level window that is shown; 0 when it has none.
inline unsigned long XWindowOf(wxWindow& window) {
    using TWindowOf = void* (*)(void*);
    using TIdOf = unsigned long (*)(void*);
    const auto windowOf = reinterpret_cast<TWindowOf>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    const auto idOf = reinterpret_cast<TIdOf>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    void* shown = windowOf && window.GetHandle() ? windowOf(window.GetHandle()) : nullptr;
    return idOf && shown ? idOf(shown) : 0;
}

// Asks the window manager to bring the top-level window forward and give it the keys, as a
// desktop does for the window the user opened (xdotool windowactivate).
inline void ActivateLikeTheDesktop(wxWindow& window) {
    const unsigned long id = XWindowOf(window);
    ASSERT_NE(id, 0u) << "the window has no X window";
    ASSERT_EQ(RunCommand({"xdotool", "windowactivate", "--sync", std::to_string(id)}), 0);
}

// Shows a frame that stands for the main window into `frame` and waits until the window manager
// gave it the keys, as a desktop gives them to the window the user works in: a dialog opened over
// it then gets the keys from the window manager, which does not hand them to the frame later,
// over the dialog. The caller destroys it.
inline void ShowActiveOwner(wxFrame*& frame, const wxString& title) {
    frame = new wxFrame(nullptr, wxID_ANY, title);
    wxFrame* shown = frame;
    shown->Show();
    ASSERT_TRUE(PumpUntil([shown] { return shown->IsShownOnScreen(); }));
    ActivateLikeTheDesktop(*shown);
    ASSERT_TRUE(PumpUntil([shown] { return shown->IsActive(); }));
}

// A real click in the middle of the window.
inline void ClickOn(const wxWindow& window) {
    wxUIActionSimulator input;
    input.MouseMove(window.GetScreenRect().GetPosition() + wxPoint(window.GetSize().x / 2, window.GetSize().y / 2));
    input.MouseClick();
}

}  // namespace tw::test
