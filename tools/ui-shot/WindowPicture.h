// A picture of a window as it is on the screen.
#pragma once

#include <wx/image.h>
#include <wx/string.h>

class wxWindow;

// Copies the window's area of the screen (an X11 display: the virtual one in tests). False when
// the window has no area or the screen cannot be read.
bool GrabWindowPicture(wxWindow* window, wxImage& picture);

// Writes the picture to a PNG file; false when it cannot be written.
bool SaveWindowPicture(const wxImage& picture, const wxString& path);
