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

// The text of a grid's column titles. The desktop theme draws the title buttons (the toolkit's
// own header) in its own colours, whatever the look: the look's text where it reads on them, as
// under a light theme; the theme's own title text, made readable, where it does not (the look's
// black on a dark theme's grey).
wxColour GridHeaderTextOn(const TLookColours& colours, const wxColour& headerBackground,
                          const wxColour& themeHeaderText);
