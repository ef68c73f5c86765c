// The colours of the drawn parts of the main window under each look (the ribbon, the pane
// captions and borders, the notebook tabs, the categories list and the grid headers). GTK's own
// widgets keep the desktop theme.
#pragma once

#include <wx/colour.h>

struct TLookColours {
    wxColour RibbonPrimary;
    wxColour RibbonSecondary;
    wxColour RibbonTertiary;
    wxColour RibbonText;     // tab, panel and button captions
    wxColour BarBackground;  // the categories list and the docking area
    wxColour Caption;        // pane captions and the active tab
    wxColour CaptionText;
    wxColour TabBackground;
    wxColour GridHeader;
    wxColour GridHeaderText;
    wxColour ListText;  // the categories' captions
};

// An unknown look id gives the blue look.
TLookColours LookColours(int look);
