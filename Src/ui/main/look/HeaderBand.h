// The header band of the logs and history dialogs: the band picture stretched over it, the
// program's icon on its left and the title and description of a ribbon command beside it.
#pragma once

#include <wx/string.h>

class wxWindow;

namespace tw::ui {

struct THeaderTexts {
    wxString Title;
    wxString Description;
};

// The two lines of the ribbon command's text (group "RibbonBar").
THeaderTexts CommandHeaderTexts(int commandId);

// The height the band needs: the icon's, or its texts' in its dialog's fonts with the rule below
// them.
int HeaderBandHeight(const wxWindow& band, const THeaderTexts& texts);

// Gives `band` its height and paints it from now on.
void MakeHeaderBand(wxWindow* band, const THeaderTexts& texts);

}  // namespace tw::ui
