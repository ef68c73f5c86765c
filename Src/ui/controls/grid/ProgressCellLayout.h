// Where a progress cell of the task grid puts its bar and its text, and the text itself:
// worked out without a window so that the drawing only follows it.
#pragma once

#include <wx/gdicmn.h>

#include <string>

// The percentage with two decimals, "%" after it; whole numbers lose their ".00"
// (0 gives "0%", 42.5 gives "42.50%").
std::wstring FormatProgressText(double percent);

struct TProgressCellLayout {
    bool ShowBar = false;
    wxRect Bar;           // the bar, when shown
    int FilledWidth = 0;  // from the bar's left edge
    wxRect TextArea;      // one line, vertically centred, left-aligned
};

// The cell's rectangle, the value 0 to 100 and the width of the text "99.99%" in the cell's
// font. A cell too narrow for a bar wider than 10 pixels beside that text shows only the text.
TProgressCellLayout LayOutProgressCell(const wxRect& cell, double percent, int widestTextWidth);
