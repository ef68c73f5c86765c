// What the wizard and the task editor show of their pages on the test's screen: the scrolled area
// below the sheet, and whether each page fits it without being entered (entering some pages
// reads a server).
#pragma once

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/toplevel.h>

#include <string>

#include "GuiTest.h"

namespace tw::test {

inline wxScrolledWindow* PageArea(wxWindow& sheet) {
    for (wxWindow* child : sheet.GetChildren()) {
        if (auto* area = dynamic_cast<wxScrolledWindow*>(child)) return area;
        if (wxScrolledWindow* below = PageArea(*child)) return below;
    }
    return nullptr;
}

inline std::string SizeText(const wxSize& size) {
    return std::to_string(size.GetWidth()) + "x" + std::to_string(size.GetHeight());
}

enum class PageFit { Width, WidthAndHeight };

// The sheet lies within the screen's work area and each of its pages fits the area that shows
// them: as wide (and as high) as the page needs.
template <class Sheet>
void ExpectPagesFit(Sheet& sheet, PageFit fit, const std::string& where) {
    SCOPED_TRACE(where);
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(PumpUntil([&] { return screen.Contains(sheet.GetScreenRect()); }))
        << "the sheet " << SizeText(sheet.GetSize()) << " at " << sheet.GetScreenRect().GetLeft() << ","
        << sheet.GetScreenRect().GetTop() << " passes the screen's " << SizeText(screen.GetSize());
    wxScrolledWindow* area = PageArea(sheet);
    ASSERT_NE(area, nullptr);
    // Once the area has taken the bar of a page that scrolls up and down, as the user sees it.
    EXPECT_TRUE(PumpUntil([area] { return area->GetVirtualSize().GetWidth() <= area->GetClientSize().GetWidth(); }))
        << "the page scrolls sideways: " << SizeText(area->GetVirtualSize()) << " in "
        << SizeText(area->GetClientSize());
    const wxSize shown = area->GetClientSize();
    for (int page = 0; page < sheet.PageCount(); ++page) {
        const wxSize needed = sheet.Page(page)->GetBestSize();
        EXPECT_LE(needed.GetWidth(), shown.GetWidth())
            << "page " << page << " needs " << SizeText(needed) << " in " << SizeText(shown);
        if (fit == PageFit::WidthAndHeight) {
            EXPECT_LE(needed.GetHeight(), shown.GetHeight())
                << "page " << page << " needs " << SizeText(needed) << " in " << SizeText(shown);
        }
    }
}

}  // namespace tw::test
