// What the wizard and the task editor show of their pages on the test's screen: the scrolled area
// below the sheet, and whether each page fits it without being entered (entering some pages
// reads a server).
#pragma once

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/toplevel.h>

#include <wx/frame.h>

#include <string>

#include "GuiTest.h"
#include "WindowDriving.h"
#include "core/records/TaskType.h"
#include "stores/StoresFixture.h"
#include "support/TestSupport.h"
#include "ui/dialogs/editor/EditSheet.h"
#include "ui/dialogs/pages/WizardPage.h"
#include "ui/dialogs/wizard/WizardSheet.h"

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

// The wizard and the editor of each task type, on the test's display with a window manager.
class SheetsOnTheScreen : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        ASSERT_TRUE(manager_.Running()) << "openbox did not start";
        ShowActiveOwner(frame_, "Tarnwell for MySQL");
    }
    void TearDown() override {
        frame_->Destroy();
        StoresTest::TearDown();
    }

    // The wizard of `type` on its first page, shown; the caller destroys it.
    CWizardSheet* ShowWizard(TaskType type) {
        auto* wizard = new CWizardSheet(type, L"Nightly", frame_);
        wizard->Show();
        EXPECT_TRUE(PumpUntil([wizard] { return wizard->IsShownOnScreen(); }));
        return wizard;
    }
    // The editor of a task of `type`, shown; the caller destroys it.
    CEditSheet* ShowEditor(TaskType type) {
        auto* editor = new CEditSheet(type, frame_);
        editor->Task.Type = static_cast<int>(type);
        editor->Task.Name = L"Nightly";
        editor->Show();
        EXPECT_TRUE(PumpUntil([editor] { return editor->IsShownOnScreen(); }));
        return editor;
    }
    static std::string TypeName(TaskType type) { return "type " + std::to_string(static_cast<int>(type)); }

    TempDir home_;
    WindowManager manager_{home_.path().string()};
    wxFrame* frame_ = nullptr;
};

}  // namespace tw::test
