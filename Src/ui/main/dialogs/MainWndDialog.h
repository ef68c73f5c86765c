// The base of the panels docked into the main window (the task categories, and the task list).
// The Alt key pressed in one of them hands the keyboard to the main window's ribbon, as the
// ribbon's own keyboard use expects it to have the focus.
#pragma once

#include <wx/event.h>
#include <wx/panel.h>

// Sent to every window of the main window after the look changed; GetInt() is the look.
wxDECLARE_EVENT(EVT_APPLICATION_LOOK_CHANGED, wxCommandEvent);

class CMainWndDialog : public wxPanel {
public:
    CMainWndDialog(wxWindow* parent, wxWindowID id);

private:
    void OnCharHook(wxKeyEvent& event);
};
