// The fonts of the page headers of the wizard and the editor.
#pragma once

#include <wx/font.h>

// The default sans face, bold, 15 pixels high.
wxFont MakeHeaderTitleFont();
// The default sans face, normal weight, 13 pixels high.
wxFont MakeHeaderTextFont();
