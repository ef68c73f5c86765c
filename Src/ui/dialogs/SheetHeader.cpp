/*
 * Builds the parts the wizard and the task editor share: a header band painted from a
 * TSheetHeader, and a book of wizard pages, optionally inside a vertical scroller.
 * FitScrolledPages shrinks that scroller when the sheet plus the window decorations would be
 * taller than the given height. On a small screen this shows a scroll bar instead of cutting the
 * sheet off. WorkAreaHeight supplies that height from the display the window is on.
 */
#include "ui/dialogs/SheetHeader.h"

#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>

#include <algorithm>

#include "ui/controls/ImageResources.h"
#include "ui/dialogs/WizardPage.h"
#include "ui/dialogs/WizardPageFactory.h"

namespace {

// What a window manager's title bar and borders take, at most.
constexpr int kDecorationHeight = 48;

// Draws the whole header on each paint. It paints a white background, stretches the band picture
// over the area and centres the icon in a square at the right end. It then draws the title in bold
// one point larger, with the description indented below it.
void PaintSheetHeader(wxWindow& band, const TSheetHeader& header) {
    wxAutoBufferedPaintDC dc(&band);
    const wxRect area(band.GetClientSize());
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (header.Band.IsOk()) StretchDrawBitmap(dc, wxRect(), area, header.Band);
    const int margin = band.FromDIP(12);
    // Example: with a band 500 wide and 64 high and an icon side of 48, the square starts at 499 -
    // 64 = 435, and adding (64 - 48) / 2 = 8 puts the icon's left edge at 443.
    const int iconLeft = area.GetRight() - area.GetHeight() + (area.GetHeight() - kSheetIconSide) / 2;
    // No icon is drawn when Type lies outside the image list.
    if (header.Icons.GetImageCount() > header.Type && header.Type >= 0) {
        header.Icons.Draw(header.Type, dc, iconLeft, (area.GetHeight() - kSheetIconSide) / 2,
                          wxIMAGELIST_DRAW_TRANSPARENT);
    }
    const wxFont font = band.GetParent() ? band.GetParent()->GetFont() : band.GetFont();
    wxFont titleFont = font;
    titleFont.SetWeight(wxFONTWEIGHT_BOLD);
    titleFont.SetPointSize(font.GetPointSize() + 1);
    dc.SetTextForeground(wxColour(0x20, 0x20, 0x20));
    dc.SetFont(titleFont);
    const int titleHeight = dc.GetTextExtent(header.Title).GetHeight();
    dc.DrawText(header.Title, margin, margin / 2 + band.FromDIP(4));
    dc.SetFont(font);
    dc.DrawText(header.Description, margin + band.FromDIP(12), margin / 2 + band.FromDIP(8) + titleHeight);
}

}  // namespace

void BindSheetHeader(wxWindow& band, const TSheetHeader& header) {
    // The band is tall enough for the icon plus 8 DIPs above and below it.
    band.SetMinSize(wxSize(-1, kSheetIconSide + 2 * band.FromDIP(8)));
    // Paint style stops the toolkit from erasing the background, because the paint handler clears
    // the area itself.
    band.SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The header holds only references, so the bitmap, image list and texts must outlive the band.
    band.Bind(wxEVT_PAINT, [&band, header](wxPaintEvent&) { PaintSheetHeader(band, header); });
}

wxSimplebook* CreatePageBook(wxWindow& place, std::span<const int> pageIds, CTaskSheet& sheet,
                             std::vector<CWizardPage*>& pages) {
    auto* book = new wxSimplebook(&place, wxID_ANY);
    for (const int id : pageIds) {
        CWizardPage* page = CreateWizardPage(id, sheet, book);
        book->AddPage(page, wxString());
        // Each page is initialised as soon as it is in the book, in the order of pageIds.
        page->InitDialog();
        pages.push_back(page);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(book, 1, wxEXPAND);
    place.SetSizer(sizer);
    return book;
}

wxSimplebook* CreateScrolledPageBook(wxWindow& place, std::span<const int> pageIds, CTaskSheet& sheet,
                                     std::vector<CWizardPage*>& pages, wxScrolledWindow*& scroller) {
    scroller = new wxScrolledWindow(&place, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    // Scrolls vertically only, 12 DIPs per step.
    scroller->SetScrollRate(0, place.FromDIP(12));
    wxSimplebook* book = CreatePageBook(*scroller, pageIds, sheet, pages);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(scroller, 1, wxEXPAND);
    place.SetSizer(sizer);
    return book;
}

void FitScrolledPages(wxWindow& sheet, wxScrolledWindow& scroller, int height) {
    const wxSize pages = scroller.GetSizer()->GetMinSize();
    scroller.SetMinSize(pages);
    scroller.InvalidateBestSize();
    sheet.GetSizer()->SetSizeHints(&sheet);
    // What the sizers ask for: the toolkit may already have cut the window's sizes to the screen.
    const int wanted = sheet.ClientToWindowSize(sheet.GetSizer()->GetMinSize()).GetHeight();
    // Example: if the sheet asks for 900, decorations add 48 and the height is 800, the excess is
    // 148. The scroller's height drops by 148 but never below 120 DIPs, and it widens by the
    // scroll bar's width.
    const int excess = wanted + sheet.FromDIP(kDecorationHeight) - height;
    // A height of 0 or less skips the shrinking.
    if (height > 0 && excess > 0) {
        const int bar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &scroller);
        scroller.SetMinSize(wxSize(pages.GetWidth() + std::max(bar, 0),
                                   std::max(pages.GetHeight() - excess, sheet.FromDIP(120))));
        scroller.InvalidateBestSize();  // the windows around it measure it again
        sheet.GetSizer()->SetSizeHints(&sheet);
    }
    // Sets the scrollable area to the full size of the pages, whatever size the scroller ends up
    // with.
    scroller.FitInside();
}

int WorkAreaHeight(const wxWindow& window) {
    const int display = wxDisplay::GetFromWindow(&window);
    // A window on no known display is measured against the first display.
    return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea().GetHeight();
}
