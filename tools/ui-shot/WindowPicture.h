// A picture of a window as it is on the screen.
#pragma once

#include <wx/string.h>

class wxWindow;

// Copies the window's area of the screen (an X11 display: the virtual one in tests) into a PNG
// file. False when the picture cannot be taken or written.
bool SaveWindowPicture(wxWindow* window, const wxString& path);
