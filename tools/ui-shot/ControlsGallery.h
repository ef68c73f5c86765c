// A window that shows each in-house control once, for review of how they draw.
#pragma once

#include <wx/string.h>

class wxTopLevelWindow;

wxTopLevelWindow* CreateControlsGallery(const wxString& label);
