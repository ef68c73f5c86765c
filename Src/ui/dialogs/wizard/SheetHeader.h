// What the wizard and the task editor build alike: the header band (its picture stretched
// behind the page's title and description, the task type's icon at its right end) and the book
// of pages below it.
#pragma once

#include <wx/bitmap.h>
#include <wx/imaglist.h>

#include <span>
#include <string>
#include <vector>

class wxScrolledWindow;
class wxSimplebook;
class wxTopLevelWindow;
class wxWindow;
class CTaskSheet;
class CWizardPage;

// The side of the task type's icon at a text scale of 1; the sheets draw it at the text scale,
// as large as the texts beside it.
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
// The band is as tall as its texts need: large text or a description broken into lines (they
// end left of the icon) make it taller.
void BindSheetHeader(wxWindow& band, const TSheetHeader& header);
// After the title or description changed: measured again and drawn anew.
void UpdateSheetHeader(wxWindow& band);

// The pages of those template ids, each initialised, in a book that fills `place`. The book
// owns the pages.
wxSimplebook* CreatePageBook(wxWindow& place, std::span<const int> pageIds, CTaskSheet& sheet,
                             std::vector<CWizardPage*>& pages);

// The same book inside a scrolled window that fills `place`, so that a sheet taller than the
// screen still shows its buttons (see FitScrolledPages).
wxSimplebook* CreateScrolledPageBook(wxWindow& place, std::span<const int> pageIds, CTaskSheet& sheet,
                                     std::vector<CWizardPage*>& pages, wxScrolledWindow*& scroller);

// Gives `sheet` the size its sizers ask for with the whole book shown, unless the sheet and a
// window manager's frame would be taller than `height` or wider than the screen: then the pages
// give up their templates' least width, and where that is not enough get less room and scroll. The caller lays the
// sheet out afterwards.
void FitScrolledPages(wxWindow& sheet, wxScrolledWindow& scroller, int height);

// Makes the book as tall as the shown page needs (the area that shows it stretches it when it is
// taller): a page that fits shows whole and does not scroll, only a taller one does.
void FitBookToPage(wxScrolledWindow& scroller, wxWindow& book, const wxWindow& page);

// Scrolls the least that shows `control` (inside `scroller`), when it is not shown whole.
void ShowControl(wxScrolledWindow& scroller, const wxWindow& control);
// Scrolls back to the top: a page always opens at its top.
void ShowPageTop(wxScrolledWindow& scroller);

// Gives the keys to the page just shown: its first field, else `fallback`. Unless `always`, a
// focus on a window that is shown (the editor's page list) stays where the user put it.
void FocusShownPage(CWizardPage& page, wxWindow* fallback, bool always);

// Escape closes an open drop-down list first: only the next one cancels the sheet. Bound to
// the sheet's key hook.
void KeepEscapeForDropDowns(wxWindow& sheet);

// Return in a one-line field of the sheet presses its default button (Next, OK) at once. The
// toolkit would show the button pressed for a moment first, and the keys typed meanwhile for
// the next page went into the field being left. Bound to the sheet's key hook.
void PressDefaultAtOnceOnReturn(wxTopLevelWindow& sheet);

// The height of the work area of the screen that shows `window`.
int WorkAreaHeight(const wxWindow& window);
// The width of the work area of the screen that shows `window`.
int WorkAreaWidth(const wxWindow& window);
