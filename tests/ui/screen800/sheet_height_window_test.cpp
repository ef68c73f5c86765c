// The wizard and the task editor on a screen 1280 pixels wide and 800 high, with a window manager:
// every page of every task type (a copy between databases, with its server and database rows,
// among them) shows whole within the screen; none needs scrolling. In text twice as large the
// wizard's pages scroll only up and down.
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <string>

#include "GuiTest.h"
#include "SheetPages.h"
#include "WindowDriving.h"
#include "core/records/TaskType.h"
#include "stores/StoresFixture.h"
#include "support/TestSupport.h"
#include "ui/dialogs/editor/EditSheet.h"
#include "ui/dialogs/pages/WizardPage.h"
#include "ui/dialogs/wizard/WizardSheet.h"

namespace sheet_height_window_test {

using namespace tw::test;

class SheetHeightWindow : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        ASSERT_TRUE(manager_.Running()) << "openbox did not start";
        ShowActiveOwner(frame_, "Tarnwell for MySQL");
        ASSERT_EQ(wxDisplay(0u).GetGeometry().GetHeight(), 800) << "the test display is not the small screen";
    }
    void TearDown() override {
        frame_->Destroy();
        StoresTest::TearDown();
    }

    TempDir home_;
    WindowManager manager_{home_.path().string()};
    wxFrame* frame_ = nullptr;
};

TEST_F(SheetHeightWindow, EveryPageShowsWholeInTheWizardAndTheEditor) {
    for (const TaskType type : kTaskTypes) {
        const std::string name = "type " + std::to_string(static_cast<int>(type));
        auto* wizard = new CWizardSheet(type, L"Nightly", frame_);
        wizard->Show();
        ASSERT_TRUE(PumpUntil([wizard] { return wizard->IsShownOnScreen(); }));
        wizard->ShowPage(1);
        ExpectPagesFit(*wizard, PageFit::WidthAndHeight, name + ", the wizard");
        wizard->Destroy();

        auto* editor = new CEditSheet(type, frame_);
        editor->Task.Type = static_cast<int>(type);
        editor->Task.Name = L"Nightly";
        editor->Show();
        ASSERT_TRUE(PumpUntil([editor] { return editor->IsShownOnScreen(); }));
        ExpectPagesFit(*editor, PageFit::WidthAndHeight, name + ", the editor");
        editor->Destroy();
    }
}

TEST_F(SheetHeightWindow, InLargeTextNoWizardPageScrollsSideways) {
    const DesktopTextScale large(2.0);
    for (const TaskType type : kTaskTypes) {
        auto* wizard = new CWizardSheet(type, L"Nightly", frame_);
        wizard->Show();
        ASSERT_TRUE(PumpUntil([wizard] { return wizard->IsShownOnScreen(); }));
        wizard->ShowPage(1);
        ExpectPagesFit(*wizard, PageFit::Width, "type " + std::to_string(static_cast<int>(type)));
        wizard->Destroy();
    }
}

}  // namespace sheet_height_window_test
