// The program's message box answered with real keys and the window manager's close: Escape and
// the close button give the answer that changes nothing on every kind of question, Enter the
// focused button, and a box ended from outside never says Yes.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiTest.h"
#include "ui/controls/forms/UiMessageBox.h"

namespace {

using namespace std::chrono_literals;

enum class TUserEnd { Escape, CloseButton, Enter, FromOutside };

const char* Named(TUserEnd end) {
    switch (end) {
        case TUserEnd::Escape:
            return "Escape";
        case TUserEnd::CloseButton:
            return "close button";
        case TUserEnd::Enter:
            return "Enter";
        case TUserEnd::FromOutside:
            return "ended from outside";
    }
    return "";
}

wxDialog* OpenBox() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal() && dialog->IsShownOnScreen())
            return dialog;
    }
    return nullptr;
}

// Shows a real box of `style` and ends it the way `end` says, once it is on the screen and
// has the keyboard; `stuck` is set when the box was still open after the user's end had been
// handled (a marker sent behind it came in) and the test had to take it away.
int AnswerBy(long style, TUserEnd end, bool& stuck) {
    const tw::test::RealMessageBoxes real;
    stuck = false;
    bool acted = false;
    std::unique_ptr<tw::test::InputMarker> behind;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* box = OpenBox();
        if (!box) return;
        if (acted) {
            if (behind && behind->Arrived()) {
                stuck = true;
                box->EndModal(wxID_ABORT);
            }
            return;
        }
        acted = true;
        if (end == TUserEnd::FromOutside) {
            box->EndModal(wxID_CANCEL);
            return;
        }
        // Without a window manager the box has the keyboard once it is raised.
        box->Raise();
        tw::test::PumpUntil([box] {
            const wxWindow* focus = wxWindow::FindFocus();
            return focus && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == box;
        });
        if (end == TUserEnd::CloseButton) {
            const auto windows = tw::test::FindWindowsByTitle(::getpid(), "Tarnwell for MySQL");
            if (windows.size() == 1) tw::test::CloseWindowLikeTheUser(windows.front());
        } else {
            wxUIActionSimulator user;
            user.Char(end == TUserEnd::Escape ? WXK_ESCAPE : WXK_RETURN);
        }
        behind = std::make_unique<tw::test::InputMarker>();
    });
    driver.Start(50);
    const int answer = tw::ui::ShowMessage("Do you want to go on?", style);
    driver.Stop();
    return answer;
}

TEST(MessageBoxKeys, EscapeAndCloseNeverGiveTheAnswerThatChangesSomething) {
    struct Case {
        const char* kind;
        long style;
        int onEscape;  // also the close button and an end from outside
        int onEnter;
    };
    const std::vector<Case> cases{
        {"OK", wxOK | wxICON_INFORMATION, wxOK, wxOK},
        {"OK or Cancel", wxOK | wxCANCEL | wxICON_QUESTION, wxCANCEL, wxOK},
        {"Yes or No", wxYES_NO | wxICON_QUESTION, wxNO, wxYES},
        {"Yes or No, No focused", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, wxNO, wxNO},
        {"Yes, No or Cancel", wxYES_NO | wxCANCEL | wxICON_QUESTION, wxCANCEL, wxYES},
        {"Yes, No or Cancel, No focused", wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_QUESTION, wxCANCEL, wxNO},
    };
    for (const Case& c : cases) {
        for (const TUserEnd end : {TUserEnd::Escape, TUserEnd::CloseButton, TUserEnd::FromOutside, TUserEnd::Enter}) {
            SCOPED_TRACE(std::string(c.kind) + ", " + Named(end));
            bool stuck = false;
            const int answer = AnswerBy(c.style, end, stuck);
            EXPECT_FALSE(stuck) << "the box stayed open";
            EXPECT_EQ(answer, end == TUserEnd::Enter ? c.onEnter : c.onEscape);
        }
    }
}

TEST(MessageBoxKeys, AnEndTheBoxDoesNotOfferIsItsEscapeAnswer) {
    EXPECT_EQ(tw::ui::MessageAnswerOf(wxID_OK, wxYES_NO), wxNO);
    EXPECT_EQ(tw::ui::MessageAnswerOf(wxID_YES, wxOK | wxCANCEL), wxCANCEL);
    EXPECT_EQ(tw::ui::MessageAnswerOf(wxID_NO, wxOK), wxOK);
    EXPECT_EQ(tw::ui::MessageAnswerOf(wxID_ABORT, wxYES_NO | wxCANCEL), wxCANCEL);
    EXPECT_EQ(tw::ui::MessageAnswerOf(wxID_YES, wxYES_NO), wxYES);
}

}  // namespace
