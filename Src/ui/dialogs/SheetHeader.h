// What the wizard and the task editor build alike: the header band (its picture stretched
// behind the page's title and description, the task type's icon at its right end) and the book
// of pages below it.
#pragma once

#include <wx/bitmap.h>
#include <wx/imaglist.h>

#include <span>
#include <string>
#include <vector>

class wxSimplebook;
class wxWindow;
class CTaskSheet;
class CWizardPage;

inline constexpr int kSheetIconSide = 48;

struct TSheetHeader {
    const wxBitmap& Band;
    wxImageList& Icons;
    int Type;
    const std::wstring& Title;
    const std::wstring& Description;
};

// Gives the band its height and paints the header into it whenever it is drawn; the texts and
// images the header refers to live as long as the sheet.
void BindSheetHeader(wxWindow& band, const TSheetHeader& header);

// The pages of those template ids, each initialised, in a book that fills `place`. The book
// owns the pages.
wxSimplebook* CreatePageBook(wxWindow& place, std::span<const int> pageIds, CTaskSheet& sheet,
                             std::vector<CWizardPage*>& pages);
