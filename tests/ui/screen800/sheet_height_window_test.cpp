// The wizard and the task editor on a screen 1280 pixels wide and 800 high, with a window manager:
// every page of every task type (a copy between databases, with its server and database rows,
// among them) shows whole within the screen; none needs scrolling. In text twice as large the
// wizard's pages scroll only up and down.
#include <gtest/gtest.h>
#include <wx/display.h>

#include "SheetPages.h"

namespace sheet_height_window_test {

using namespace tw::test;

class SheetsOn800Pixels : public SheetsOnTheScreen {
protected:
    void SetUp() override {
        SheetsOnTheScreen::SetUp();
        ASSERT_EQ(wxDisplay(0u).GetGeometry().GetHeight(), 800) << "the test display is not the small screen";
    }
};

TEST_F(SheetsOn800Pixels, EveryPageShowsWholeInTheWizardAndTheEditor) {
    for (const TaskType type : kTaskTypes) {
        CWizardSheet* wizard = ShowWizard(type);
        wizard->ShowPage(1);
        ExpectPagesFit(*wizard, PageFit::WidthAndHeight, TypeName(type) + ", the wizard");
        wizard->Destroy();

        CEditSheet* editor = ShowEditor(type);
        ExpectPagesFit(*editor, PageFit::WidthAndHeight, TypeName(type) + ", the editor");
        editor->Destroy();
    }
}

TEST_F(SheetsOn800Pixels, InLargeTextNoWizardPageScrollsSideways) {
    const DesktopTextScale large(2.0);
    for (const TaskType type : kTaskTypes) {
        CWizardSheet* wizard = ShowWizard(type);
        wizard->ShowPage(1);
        ExpectPagesFit(*wizard, PageFit::Width, TypeName(type));
        wizard->Destroy();
    }
}

}  // namespace sheet_height_window_test
