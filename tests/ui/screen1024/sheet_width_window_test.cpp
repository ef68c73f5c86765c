// The wizard and the task editor on a screen 1024 pixels wide and 768 high, with a window manager:
// every page of every task type fits within the screen beside the editor's list; no page scrolls
// sideways.
#include <gtest/gtest.h>
#include <wx/display.h>

#include "SheetPages.h"

namespace sheet_width_window_test {

using namespace tw::test;

TEST_F(SheetsOnTheScreen, EveryPageFitsTheWizardAndTheEditorBesideItsListAt1024Pixels) {
    ASSERT_EQ(wxDisplay(0u).GetGeometry().GetWidth(), 1024) << "the test display is not the small screen";
    for (const TaskType type : kTaskTypes) {
        CWizardSheet* wizard = ShowWizard(type);
        ExpectPagesFit(*wizard, PageFit::Width, TypeName(type) + ", the wizard's welcome");
        wizard->ShowPage(1);
        ExpectPagesFit(*wizard, PageFit::Width, TypeName(type) + ", the wizard's task name");
        wizard->Destroy();

        CEditSheet* editor = ShowEditor(type);
        ExpectPagesFit(*editor, PageFit::Width, TypeName(type) + ", the editor");
        editor->Destroy();
    }
}

}  // namespace sheet_width_window_test
