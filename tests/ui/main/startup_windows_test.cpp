// The windows of start-up on a display: the login asked until it is right or given up, the
// splash that runs the loader and ignores Enter and Esc, the run-at-logon question.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <deque>
#include <functional>
#include <string>

#include "GuiTest.h"
#include "res/templates/StartupTemplates.h"
#include "stores/LoginPassword.h"
#include "stores/OptionsFile.h"
#include "stores/StorePaths.h"
#include "stores/StoresFixture.h"
#include "ui/main/startup/LoginCheck.h"
#include "ui/main/startup/SplashDlg.h"
#include "ui/main/startup/StartupPrompt.h"
#include "ui/main/startup/UserLogin.h"

namespace {

// One answer to a login window: what goes into the user and password fields and which button is
// clicked, OK unless given.
struct Typed {
    std::wstring user;
    std::wstring password;
    int button = wxID_OK;
};

// Sends the button's click event to its own handler, as a user's click would; the test fails if
// the dialog has no window with that id.
void Press(wxWindow& dialog, int id) {
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Answers each login window that opens with the next row, as a user types and clicks.
class LoginAnswerer {
public:
    // CheckLogin runs each login window modally, so the answers come from a timer that fires
    // inside that modal loop every 20 ms and looks for a login to answer.
    explicit LoginAnswerer(std::deque<Typed> rows) : rows_(std::move(rows)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
        timer_.Start(20);
    }
    // How many windows were answered, and whether every password field seen so far hides what is
    // typed.
    int asked = 0;
    bool passwordHidden = true;

private:
    void Look() {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* login = dynamic_cast<CUserLogin*>(window);
            // Each window is answered once (a new one may open at the same address).
            if (!login || !login->IsModal() || login->GetName() == "answered" || rows_.empty()) continue;
            login->SetName("answered");
            ++asked;
            const Typed row = rows_.front();
            rows_.pop_front();
            auto* password = dynamic_cast<wxTextCtrl*>(login->FormView().Window(kLoginPassword));
            passwordHidden = passwordHidden && password && password->HasFlag(wxTE_PASSWORD);
            login->FormView().SetText(kLoginUsername, row.user);
            login->FormView().SetText(kLoginPassword, row.password);
            // The click is queued for the event loop, after both fields are filled.
            login->CallAfter([login, button = row.button] { Press(*login, button); });
        }
    }

    std::deque<Typed> rows_;
    wxTimer timer_;
};

class StartupWindows : public tw::test::StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(tw::test::LoadProgramUiTexts());
    }

    // Replaces the whole options with defaults holding only this user and password.
    static void SetLogin(const std::wstring& user, const std::wstring& password) {
        TOptions options;
        options.Username = user;
        options.Password = password;
        tw::ReplaceOptions(options);
    }

    // Counts the warning boxes with the refusal text among all answered messages; the list grows
    // across cases, so tests compare before and after.
    static int Incorrect() {
        int count = 0;
        for (const auto& box : tw::test::AnsweredMessages()) {
            if (box.Text == "Incorrect Username or Password. Please try again." && (box.Style & wxICON_WARNING))
                ++count;
        }
        return count;
    }
};

TEST_F(StartupWindows, LoginIsAskedUntilRightOrGivenUp) {
    // opens is what CheckLogin returns, asked the logins answered, refused the warnings shown.
    struct Case {
        const char* name;
        std::wstring user;
        std::wstring password;  // clear; stored hashed
        std::deque<Typed> typed;
        bool opens;
        int asked;
        int refused;
    };
    // With no login set no window opens; an empty user with a password is asked and accepted; the
    // user name is matched with its letter case, so "admin" is refused before "Admin" passes; and
    // when a login is set, two empty fields are refused like a wrong password.
    const std::vector<Case> cases{
        {"no login", L"", L"", {}, true, 0, 0},
        {"empty user with a password", L"", L"pw", {{L"", L"pw"}}, true, 1, 0},
        {"user name of another letter case", L"Admin", L"pw", {{L"admin", L"pw"}, {L"Admin", L"pw"}}, true, 2, 1},
        {"wrong password, then cancel", L"u", L"pw", {{L"u", L"pW"}, {L"u", L"pw", wxID_CANCEL}}, false, 2, 1},
        {"nothing typed is not an empty login", L"u", L"pw", {{L"", L""}, {L"", L"", wxID_CANCEL}}, false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The password is stored hashed, as the options file holds it.
        SetLogin(c.user, tw::HashLoginPassword(c.password));
        const int before = Incorrect();
        LoginAnswerer answerer(c.typed);
        EXPECT_EQ(CheckLogin(nullptr), c.opens);
        EXPECT_EQ(answerer.asked, c.asked);
        EXPECT_TRUE(answerer.passwordHidden);
        EXPECT_EQ(Incorrect() - before, c.refused);
    }
}

// A password stored in clear is still matched, then replaced by its hash both in memory and in the
// options file.
TEST_F(StartupWindows, ClearPasswordOfAnOlderFileOpensTheLoginAndIsSavedHashed) {
    SetLogin(L"u", L"old secret");
    LoginAnswerer answerer(std::deque<Typed>{{L"u", L"old secret"}});
    ASSERT_TRUE(CheckLogin(nullptr));
    EXPECT_TRUE(tw::IsHashedLoginPassword(tw::CopyOptions().Password));
    TOptions saved;
    ASSERT_EQ(tw::LoadOptionsInto(tw::OptionsFilePath(), saved), 0);
    EXPECT_TRUE(tw::IsHashedLoginPassword(saved.Password));
    EXPECT_TRUE(tw::LoginMatches(saved, L"u", L"old secret"));
}

TEST_F(StartupWindows, SplashRunsTheLoaderShowsItsEndAndIgnoresEnterAndEsc) {
    bool held = true;
    bool reached = false;
    TSplashSettings settings;
    settings.FinalWaitMs = 0;
    // The hook holds the loader at its last step until the test lets it go, so the keys arrive
    // while the splash is surely up.
    settings.BeforeFinalWait = [&] {
        reached = true;
        while (held) wxMilliSleep(10);
    };
    CSplashDlg splash(nullptr, std::move(settings));
    splash.CallAfter([&] {
        ASSERT_TRUE(tw::test::PumpUntil([&] { return reached && splash.IsShownOnScreen(); }));
        for (const int key : {WXK_RETURN, WXK_ESCAPE}) {
            wxKeyEvent press(wxEVT_CHAR_HOOK);
            press.m_keyCode = key;
            press.SetEventObject(&splash);
            splash.GetEventHandler()->ProcessEvent(press);
        }
        // Lets anything the keys queued, such as a close, run before IsModal is checked.
        wxTheApp->Yield(true);
        EXPECT_TRUE(splash.IsModal());
        held = false;
    });
    // FinalWaitMs 0 ends the splash as soon as the hook returns; with an empty data folder the
    // loader has one step, so range and position are both 1.
    EXPECT_EQ(splash.ShowModal(), wxID_OK);
    EXPECT_EQ(splash.StatusText(), "Loading the system options...100%");
    EXPECT_EQ(splash.ProgressRange(), 1);
    EXPECT_EQ(splash.ProgressPosition(), 1);
}

TEST_F(StartupWindows, RunAtLogonQuestionReturnsTheAnswerAndTheBox) {
    struct Case {
        int dontAsk;
        bool tick;
        int button;
        int result;
        int after;
    };
    // The box starts ticked when dontAsk is 1, and its state is returned even on Cancel: 0 ticked
    // then cancelled gives 1, 1 left alone gives 1, 1 unticked gives 0.
    for (const Case& c : {Case{0, true, wxID_CANCEL, wxID_CANCEL, 1}, Case{1, false, wxID_OK, wxID_OK, 1},
                          Case{1, true, wxID_OK, wxID_OK, 0}}) {
        CStartup prompt(nullptr, c.dontAsk);
        prompt.CallAfter([&] {
            auto* box = dynamic_cast<wxCheckBox*>(prompt.FindWindow(kStartupDontAsk));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->GetValue(), c.dontAsk == 1);
            if (c.tick) box->SetValue(!box->GetValue());
            Press(prompt, c.button);
        });
        EXPECT_EQ(prompt.ShowModal(), c.result);
        EXPECT_EQ(prompt.DontAsk(), c.after);
        EXPECT_EQ(prompt.GetTitle(), "Tarnwell for MySQL");
    }
}

}  // namespace
