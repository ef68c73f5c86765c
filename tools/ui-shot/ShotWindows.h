// The windows ui-shot can render, by name. Each window of the program adds its row here.
#pragma once

#include <wx/string.h>

#include <span>

class wxTopLevelWindow;

struct ShotWindow {
    const char* Name;
    // Creates the window, not shown; `label`, when not empty, goes into it as a line of text
    // (to see how a text of the table renders).
    wxTopLevelWindow* (*Create)(const wxString& label);
};

std::span<const ShotWindow> ShotWindows();
