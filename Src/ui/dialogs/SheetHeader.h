// The header band of the wizard and of the task editor: the band's picture stretched behind
// the page's title and description, and the task type's icon at its right end.
#pragma once

#include <wx/bitmap.h>
#include <wx/imaglist.h>

#include <string>

class wxWindow;

inline constexpr int kSheetIconSide = 48;

struct TSheetHeader {
    const wxBitmap& Band;
    wxImageList& Icons;
    int Type;
    const std::wstring& Title;
    const std::wstring& Description;
};

// Paints the header into `band` (its paint handler's window).
void PaintSheetHeader(wxWindow& band, const TSheetHeader& header);
