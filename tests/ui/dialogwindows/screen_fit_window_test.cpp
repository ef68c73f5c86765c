// A dialog taller than the screen, as large text makes the connection settings, on a desktop
// with a window manager and real keys: it stays within the work area, its OK and Cancel stand
// whole below its fields with nothing over them, Tab brings each field it reaches into view and
// Shift+Tab brings the first back, and Escape closes it without keeping what was typed. A dialog
// that fits shows every text whole.
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GuiTest.h"
#include "WindowDriving.h"
#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/OptionDialogIds.h"
#include "support/TestSupport.h"
#include "ui/dialogs/connection/MysqlConfigDlg.h"
#include "ui/dialogs/pages/OptionDialogs.h"

namespace screen_fit_window_test {

using namespace tw::test;

// Where the windows around this one let it show: their client areas on the screen, cut together.
wxRect ViewOf(const wxWindow& window) {
    wxRect view(wxPoint(-100000, -100000), wxSize(200000, 200000));
    for (const wxWindow* around = window.GetParent(); around; around = around->GetParent()) {
        view.Intersect(wxRect(around->ClientToScreen(wxPoint(0, 0)), around->GetClientSize()));
        if (around->IsTopLevel()) break;
    }
    return view;
}

// The part of the window that shows on the screen.
wxRect ShownRect(const wxWindow& window) { return window.GetScreenRect().Intersect(ViewOf(window)); }

std::string Text(const wxRect& rect) {
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
}

// Shows whole, or from its top (left) edge where it is larger than the view (a notebook with its
// page).
bool InView(const wxWindow& window) {
    const wxRect whole = window.GetScreenRect();
    const wxRect shown = ShownRect(window);
    const wxRect view = ViewOf(window);
    if (shown.IsEmpty()) return false;
    const bool across =
        whole.GetWidth() <= view.GetWidth() ? shown.GetWidth() == whole.GetWidth() : shown.GetLeft() == whole.GetLeft();
    const bool down = whole.GetHeight() <= view.GetHeight() ? shown.GetHeight() == whole.GetHeight()
                                                            : shown.GetTop() == whole.GetTop();
    return across && down;
}

// Every window below `root` that shows, but the buttons and what lies in them.
void ShownBelow(const wxWindow& root, const std::vector<const wxWindow*>& buttons, std::vector<const wxWindow*>& out) {
    for (const wxWindow* child : root.GetChildren()) {
        if (child->IsTopLevel() || !child->IsShownOnScreen()) continue;
        if (std::find(buttons.begin(), buttons.end(), child) != buttons.end()) continue;
        out.push_back(child);
        ShownBelow(*child, buttons, out);
    }
}

class ScreenFitWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadProgramUiTexts());
        ASSERT_TRUE(manager_.Running()) << "openbox did not start";
        ShowActiveOwner(frame_, "Tarnwell for MySQL");
    }
    void TearDown() override { frame_->Destroy(); }

    TempDir home_;
    WindowManager manager_{home_.path().string()};
    wxFrame* frame_ = nullptr;
};

TEST_F(ScreenFitWindow, ATallDialogScrollsItsFieldsAboveButtonsThatStayWhole) {
    // Text three times its size: the settings of a connection need more than the test display's
    // 1024 pixels.
    const DesktopTextScale large(3.0);
    TConnection connection;
    connection.Host = L"db.office.example";
    auto* dialog = new CMysqlConfigDlg(frame_, connection, {});
    dialog->Show();
    ASSERT_TRUE(PumpUntil([dialog] { return dialog->IsShownOnScreen(); }));
    ActivateLikeTheDesktop(*dialog);
    ASSERT_TRUE(PumpUntil([dialog] { return dialog->IsActive(); }));

    auto* name = dynamic_cast<wxTextCtrl*>(dialog->FormView().Window(IDC_CONNECTION_NAME));
    auto* comment = dynamic_cast<wxTextCtrl*>(dialog->FormView().Window(IDC_COMMENT));
    ASSERT_TRUE(name && comment);
    const wxRect work = wxDisplay(dialog).GetClientArea();
    const wxRect client(dialog->ClientToScreen(wxPoint(0, 0)), dialog->GetClientSize());
    // What the dialog would need unscrolled passes the screen: the comment starts below it.
    ASSERT_GT(comment->GetScreenRect().GetTop(), work.GetBottom()) << "the dialog is not taller than the screen";
    EXPECT_TRUE(work.Contains(client)) << "the dialog passes the work area";
    EXPECT_GE(dialog->GetScreenRect().GetTop(), work.GetTop()) << "its title bar is off the screen";

    // OK and Cancel whole within the dialog, and nothing else showing over them.
    const std::vector<const wxWindow*> buttons{dialog->FindWindow(wxID_OK), dialog->FindWindow(wxID_CANCEL)};
    std::vector<const wxWindow*> others;
    ShownBelow(*dialog, buttons, others);
    for (const wxWindow* button : buttons) {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsShownOnScreen());
        EXPECT_TRUE(client.Contains(button->GetScreenRect())) << button->GetLabel() << " is cut";
        for (const wxWindow* other : others) {
            EXPECT_FALSE(ShownRect(*other).Intersects(button->GetScreenRect()))
                << other->GetClassInfo()->GetClassName() << " " << other->GetId() << " covers " << button->GetLabel();
        }
    }

    // Tab from the first field to the buttons: each control it reaches shows whole, the comment
    // below the fold among them, and what is typed there goes into it.
    ClickOn(*name);
    ASSERT_TRUE(PumpUntil([name] { return name->HasFocus(); }));
    bool commentReached = false;
    const wxWindow* focus = name;
    for (int step = 0; step < 30 && focus != buttons.front() && focus != buttons.back(); ++step) {
        PressKeys({"Tab"});
        ASSERT_TRUE(PumpUntil([&focus] { return wxWindow::FindFocus() != focus; }));
        focus = wxWindow::FindFocus();
        if (!focus) continue;  // a part of the toolkit's own, such as a notebook's tab
        EXPECT_TRUE(PumpUntil([focus] { return InView(*focus); }))
            << "the focused " << focus->GetClassInfo()->GetClassName() << " " << focus->GetId()
            << " is out of view: " << Text(focus->GetScreenRect()) << " in " << Text(ViewOf(*focus)) << " at step "
            << step;
        if (focus == comment && !commentReached) {
            commentReached = true;
            PressKeys({"type:shop"});
            ASSERT_TRUE(PumpUntil([comment] { return comment->GetValue() == "shop"; }));
        }
    }
    EXPECT_TRUE(commentReached);

    // Back to the first field: it comes into view again.
    for (int step = 0; step < 30 && !name->HasFocus(); ++step) {
        const wxWindow* before = wxWindow::FindFocus();
        PressKeys({"shift+Tab"});
        ASSERT_TRUE(PumpUntil([before] { return wxWindow::FindFocus() != before; }));
    }
    ASSERT_TRUE(name->HasFocus());
    EXPECT_TRUE(PumpUntil([name] { return InView(*name); }));

    // Escape answers Cancel: once its question is answered Yes, the typed comment is not kept.
    const std::size_t asked = AnsweredMessages().size();
    QueueMessageAnswer(wxYES);
    PressKeys({"Escape"});
    ASSERT_TRUE(PumpUntil([dialog] { return !dialog->IsShown(); }));
    ASSERT_EQ(AnsweredMessages().size(), asked + 1);
    EXPECT_TRUE(AnsweredMessages().back().Text.Contains("discard"));
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(dialog->Connection.Comment, L"");
    dialog->Destroy();
}

// Large text on a screen 1280 pixels wide: the options of the full backups show every text
// whole, none of them scrolled out of the dialog's side, and Return in a field ends it with OK.
TEST_F(ScreenFitWindow, TheFullBackupOptionsShowEveryTextWholeInLargeText) {
    const DesktopTextScale large(2.0);
    auto* dialog = new COptionBackupDlg(frame_);
    dialog->Show();
    ASSERT_TRUE(PumpUntil([dialog] { return dialog->IsShownOnScreen(); }));
    for (const wxWindow* control : dialog->FormView().Windows()) {
        if (!control->IsShownOnScreen()) continue;
        EXPECT_TRUE(PumpUntil([control] { return ShownRect(*control) == control->GetScreenRect(); }))
            << control->GetLabel() << " is cut: " << Text(control->GetScreenRect()) << " in " << Text(ViewOf(*control));
    }

    // The second choice with a click, a number typed into its field, and Return: OK, with the
    // typed number kept.
    ActivateLikeTheDesktop(*dialog);
    ASSERT_TRUE(PumpUntil([dialog] { return dialog->IsActive(); }));
    wxWindow* every = dialog->FormView().Window(IDC_FULL_BACKUP_EVERY);
    auto* times = dynamic_cast<wxTextCtrl*>(dialog->FormView().Window(IDC_FULL_BACKUP_TIMES));
    ASSERT_TRUE(every && times);
    ClickOn(*every);
    ASSERT_TRUE(PumpUntil([times] { return times->IsEnabled(); }));
    ClickOn(*times);
    ASSERT_TRUE(PumpUntil([times] { return times->HasFocus(); }));
    PressKeys({"ctrl+a", "type:12", "Return"});
    ASSERT_TRUE(PumpUntil([dialog] { return !dialog->IsShown(); }));
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->Logic.FullBackupMode, 1);
    EXPECT_EQ(dialog->Logic.FullBackupEvery, 12);
    dialog->Destroy();
}

}  // namespace screen_fit_window_test
