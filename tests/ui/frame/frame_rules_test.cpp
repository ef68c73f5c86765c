// The main window's rules without a display: texts of its elements, the status link, the
// commands it answers itself, its questions, the clock, the tray login, the run-at-logon answer
// and the category pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/program/TaskTable.h"
#include "execution/delivery/DailyPurge.h"
#include "stores/LoginPassword.h"
#include "stores/StoresFixture.h"
#include "support/TestSupport.h"
#include "ui/controls/widgets/ReadableColour.h"
#include "ui/main/dialogs/CategoryMarks.h"
#include "ui/main/frame/FrameClock.h"
#include "ui/main/frame/FrameRules.h"
#include "ui/main/look/ApplicationLook.h"
#include "ui/main/look/LookColours.h"
#include "ui/main/ribbon/RibbonKeys.h"
#include "ui/main/ribbon/RibbonLayout.h"
#include "ui/main/startup/RunAtLogonAnswer.h"
#include "ui/main/tray/TrayLoginGate.h"

namespace {

using namespace tw::frame;

// Each caption of a menu gets a letter of its own for the keyboard, a word's first where it is
// free; an "&" in a caption stays one.
TEST(FrameRules, MenuCaptionsGetALetterEachForTheKeyboard) {
    // Each case pairs one menu's captions with what MnemonicCaptions must return, in the same
    // order, with an "&" before the chosen letter. For Start, Stop: Start takes S, so Stop's first
    // letter is used and its next free one, t, gives "S&top". The "ab" case shows that once all of
    // a caption's letters are used, the first letter is marked again. Empty or letterless captions
    // stay unmarked.
    const struct {
        std::vector<std::wstring> captions;
        std::vector<std::wstring> marked;
    } cases[] = {
        {{L"Tasks", L"Options", L"Service", L"Help"}, {L"&Tasks", L"&Options", L"&Service", L"&Help"}},
        {{L"Start", L"Stop", L"Run Now"}, {L"&Start", L"S&top", L"&Run Now"}},
        {{L"Start All", L"Stop All", L"Run All Now"}, {L"&Start All", L"Stop &All", L"&Run All Now"}},
        {{L"Save & Load", L"Sync"}, {L"&Save && Load", L"S&ync"}},
        {{L"Edit", L"Edit"}, {L"&Edit", L"E&dit"}},
        {{L"ab", L"ab", L"ab"}, {L"&ab", L"a&b", L"&ab"}},
        {{L"", L"--"}, {L"", L"--"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MnemonicCaptions(c.captions), c.marked);
    }
    // MnemonicLetter returns the marked letter in lower case. "&&" is a literal ampersand, not a
    // mark, so a caption holding only "&&" yields 0.
    EXPECT_EQ(MnemonicLetter(L"Stop &All"), L'a');
    EXPECT_EQ(MnemonicLetter(L"&Save && Load"), L's');
    EXPECT_EQ(MnemonicLetter(L"Save && Load"), 0);
}

// The keys a GTK user tries first reach the commands they name, each key once.
TEST(FrameRules, CommandKeysAreTheUsualOnesAndDistinct) {
    // CommandKeyText gives the shortcut text for a command id, and an empty string for an id that
    // has no key bound, as 40103 shows.
    EXPECT_EQ(CommandKeyText(kCommandNewTask), L"Ctrl+N");
    EXPECT_EQ(CommandKeyText(40124), L"Ctrl+R");
    EXPECT_EQ(CommandKeyText(kKeyboardMenuAll), L"F10");
    EXPECT_EQ(CommandKeyText(40162), L"F1");
    EXPECT_EQ(CommandKeyText(40103), L"");
    // Each pair is compared once because j starts after i. A key bound twice with the same
    // modifiers fails with both indices in the message.
    for (std::size_t i = 0; i < CommandKeys().size(); ++i)
        for (std::size_t j = i + 1; j < CommandKeys().size(); ++j)
            EXPECT_FALSE(CommandKeys()[i].Key == CommandKeys()[j].Key &&
                         CommandKeys()[i].Modifiers == CommandKeys()[j].Modifiers)
                << i << " " << j;
}

// SplitCommandText cuts at the two-character sequence backslash-n and fills Caption, Description
// and KeyTip in that order. Fields that are absent come back empty.
TEST(FrameRules, CommandTextsSplitAtBackslashN) {
    struct Case {
        std::wstring text;
        TCommandText split;
    };
    const std::vector<Case> cases{
        {L"New Task\\nCreate a task.\\nN", {L"New Task", L"Create a task.", L"N"}},
        {L"Show\\nBring it back.", {L"Show", L"Bring it back.", L""}},
        {L"Tasks", {L"Tasks", L"", L""}},
        {L"", {L"", L"", L""}},
        // A real line break is part of a field, not a separator.
        {L"a\nb\\nc", {L"a\nb", L"c", L""}},
    };
    // Each field is compared on its own, so a failure shows which part of the split went wrong.
    for (const Case& c : cases) {
        const TCommandText split = SplitCommandText(c.text);
        EXPECT_EQ(split.Caption, c.split.Caption) << c.text;
        EXPECT_EQ(split.Description, c.split.Description) << c.text;
        EXPECT_EQ(split.KeyTip, c.split.KeyTip) << c.text;
    }
}

// ParseStatusLink reads the same three fields as a command text. The cases keep Target for http
// and https addresses in either letter case. They empty it for a file address, an option-like
// text, a script address or a missing second field.
TEST(FrameRules, StatusLinkKeepsOnlyWebTargets) {
    struct Case {
        std::wstring text;
        std::wstring target;
    };
    const std::vector<Case> cases{
        {L"Home\\nhttps://tarnwell.example/\\nOpen it", L"https://tarnwell.example/"},
        {L"Home\\nHTTP://tarnwell.example/", L"HTTP://tarnwell.example/"},
        {L"Home\\nfile:///etc/passwd\\nx", L""},
        {L"Home\\n--help", L""},
        {L"Home\\njavascript:alert(1)", L""},
        {L"Home", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseStatusLink(c.text).Target, c.target) << c.text;
    // The third field becomes the link's Description, just as it becomes a command's description.
    const TStatusLink link = ParseStatusLink(L"Home\\nhttps://a.example/\\nOpen the page");
    EXPECT_EQ(link.Text, L"Home");
    EXPECT_EQ(link.Description, L"Open the page");
}

// ServiceStateText maps 1 through 7 to state names and -1 and -2 to the install and rights texts.
// The values outside those, here 0 and 8, give "Unknown".
TEST(FrameRules, ServiceStateTexts) {
    const std::vector<std::pair<int, std::wstring>> cases{
        {1, L"Stopped"},        {2, L"Starting..."}, {3, L"Stopping..."}, {4, L"Running"},
        {5, L"Continuing..."},  {6, L"Pausing..."},  {7, L"Paused"},      {-2, L"No rights"},
        {-1, L"Not installed"}, {0, L"Unknown"},     {8, L"Unknown"},
    };
    for (const auto& [state, text] : cases) EXPECT_EQ(ServiceStateText(state), text) << state;
}

// For 40181 and 40182 the rule answers true and sets Checked from the first and second fact
// respectively. Checked is seeded with the opposite value first, so a rule that left it alone
// would fail.
TEST(FrameRules, FrameRulesFollowTheBarsAndKeepTheServiceForDisplay) {
    for (const bool errors : {false, true}) {
        for (const bool logs : {false, true}) {
            TCommandUiState state{true, !errors};
            ASSERT_TRUE(FrameCommandRule(40181, {errors, logs}, state));
            EXPECT_EQ(state.Checked, errors);
            state.Checked = !logs;
            ASSERT_TRUE(FrameCommandRule(40182, {errors, logs}, state));
            EXPECT_EQ(state.Checked, logs);
        }
    }
    // The service's state text is for display; start only a stopped service, stop only a
    // running one, and neither while a command is under way.
    struct ServiceCase {
        int State;
        bool Start;
        bool Stop;
    };
    // Only state 1 enables 40151 and only state 4 enables 40152. States 2 and 3 disable both.
    // 40142 is answered in every state but stays disabled.
    for (const ServiceCase c : {ServiceCase{1, true, false}, ServiceCase{2, false, false}, ServiceCase{3, false, false},
                                ServiceCase{4, false, true}}) {
        // Apart from ServiceState, the facts keep their defaults.
        TFrameFacts facts;
        facts.ServiceState = c.State;
        TCommandUiState display;
        TCommandUiState start;
        TCommandUiState stop;
        EXPECT_TRUE(FrameCommandRule(40142, facts, display));
        EXPECT_TRUE(FrameCommandRule(40151, facts, start));
        EXPECT_TRUE(FrameCommandRule(40152, facts, stop));
        EXPECT_FALSE(display.Enabled) << c.State;
        EXPECT_EQ(start.Enabled, c.Start) << c.State;
        EXPECT_EQ(stop.Enabled, c.Stop) << c.State;
    }
    // What the view decided about other commands stays.
    for (const int id : {40102, 40155, 40122}) {
        TCommandUiState state{false, true};
        EXPECT_FALSE(FrameCommandRule(id, {true, true}, state)) << id;
        EXPECT_FALSE(state.Enabled);
        EXPECT_TRUE(state.Checked);
    }
}

// The fixture fills the shared g_TaskList with items that carry nothing but the given states.
class FrameTaskStates : public tw::test::StoresTest {
protected:
    void Put(std::vector<int> states) {
        // The list is cleared and refilled while table, obtained from tw::LockTaskTable, is alive.
        const auto table = tw::LockTaskTable();
        g_TaskList.clear();
        for (const int state : states) {
            CTaskListItem& item = g_TaskList.emplace_back();
            item.State = state;
        }
    }
};

// By these cases, state 2 counts as running, and states 0 or 2 count as running or waiting; state
// 1 is neither. So {1, 0} is active but not running.
TEST_F(FrameTaskStates, QuestionsOfCloseAndSessionEnd) {
    struct Case {
        std::vector<int> states;
        bool running;
        bool active;
    };
    const std::vector<Case> cases{
        {{}, false, false}, {{1, 1}, false, false}, {{1, 0}, false, true}, {{2, 1}, true, true}, {{0, 2}, true, true},
    };
    for (const Case& c : cases) {
        Put(c.states);
        EXPECT_EQ(AnyTaskRunning(), c.running);
        EXPECT_EQ(AnyTaskRunningOrWaiting(), c.active);
        // With a first argument of true, an active list makes the close ask kQuitAndStop;
        // otherwise it asks kQuit.
        EXPECT_STREQ(CloseQuestion(true, AnyTaskRunningOrWaiting()), c.active ? kQuitAndStop : kQuit);
        // The service program runs the tasks: the close only quits this window.
        EXPECT_STREQ(CloseQuestion(false, AnyTaskRunningOrWaiting()), kQuit);
        // With 1 as the first argument, SessionEndQuestion asks only when a task is running. With
        // 0 it gives nullptr whatever the tasks do.
        EXPECT_EQ(SessionEndQuestion(1, AnyTaskRunning()), c.running ? kSessionEndQuestion : nullptr);
        EXPECT_EQ(SessionEndQuestion(0, AnyTaskRunning()), nullptr);
    }
    // The list is left empty so the shared task table does not carry these items into later tests.
    Put({});
}

// The zone is pinned to UTC so the expected texts hold on any machine. The second argument picks
// the date order: 2 is year-month-day, 0 is month first, 1 is day first. A third argument of 1
// switches to a 12-hour clock with AM/PM.
TEST(FrameClockTest, TextFollowsTheDisplayStyles) {
    const tw::test::ZoneScope zone("UTC");
    const std::int64_t time = tw::test::Utc(2013, 1, 5, 14, 3, 9);
    EXPECT_EQ(CFrameClock::Text(time, 2, 0), L"Sat, 2013-01-05 14:03:09");
    EXPECT_EQ(CFrameClock::Text(time, 0, 1), L"Sat, Jan 05, 2013 02:03:09 PM");
    EXPECT_EQ(CFrameClock::Text(time, 1, 0), L"Sat, 05 Jan, 2013 14:03:09");
}

// The clock reads the time through the lambda, so the test moves time by changing now. PurgeDue
// turns true once the day number of now is no longer the one recorded in g_LastPurgeDay. 23:59:58
// and 23:59:59 share a day, but the next second is 2 March.
TEST(FrameClockTest, PurgeIsDueOnceTheDayChanges) {
    const tw::test::ZoneScope zone("UTC");
    std::int64_t now = tw::test::Utc(2026, 3, 1, 23, 59, 58);
    const CFrameClock clock([&now] { return now; });
    g_LastPurgeDay = tw::PurgeDayNumber(now);
    EXPECT_FALSE(clock.Tick().PurgeDue);
    now += 1;
    EXPECT_FALSE(clock.Tick().PurgeDue);
    now += 1;  // midnight
    EXPECT_TRUE(clock.Tick().PurgeDue);
    // Recording the new day makes the purge not due again within that day.
    g_LastPurgeDay = tw::PurgeDayNumber(now);
    EXPECT_FALSE(clock.Tick().PurgeDue);
    // The first tick after the start: no purge yet today.
    g_LastPurgeDay = 0;
    EXPECT_TRUE(clock.Tick().PurgeDue);
}

// An empty password is stored empty; any other password is stored only as its hash from
// tw::HashLoginPassword.
class TrayLoginTest : public tw::test::StoresTest {
protected:
    static void SetLogin(const std::wstring& user, const std::wstring& password) {
        TOptions options;
        options.Username = user;
        options.Password = password.empty() ? L"" : tw::HashLoginPassword(password);
        tw::ReplaceOptions(options);
    }
};

// Check takes three things: whether the window is shown, a callback that shows the login and
// returns the typed entry (or nullopt on cancel), and a callback told of each wrong try. The cases
// expect no asking when no login is set or the window is shown. Otherwise asking repeats until
// both the user and password match with their letter case, or the login is cancelled.
TEST_F(TrayLoginTest, AsksUntilRightOrGivenUpAndNeverTwiceAtOnce) {
    using Typed = std::optional<CTrayLoginGate::TTyped>;
    struct Case {
        const char* name;
        std::wstring user;
        std::wstring password;
        bool shown;
        std::vector<Typed> typed;
        bool allowed;
        int asked;
    };
    const std::vector<Case> cases{
        {"no login", L"", L"", false, {}, true, 0},
        {"window shown", L"u", L"pw", true, {}, true, 0},
        {"right at once", L"u", L"pw", false, {CTrayLoginGate::TTyped{L"u", L"pw"}}, true, 1},
        {"wrong, then right",
         L"u",
         L"pw",
         false,
         {CTrayLoginGate::TTyped{L"u", L"PW"}, CTrayLoginGate::TTyped{L"U", L"pw"},
          CTrayLoginGate::TTyped{L"u", L"pw"}},
         true,
         3},
        {"cancel", L"u", L"pw", false, {std::nullopt}, false, 1},
        {"wrong, then cancel", L"u", L"pw", false, {CTrayLoginGate::TTyped{L"x", L"y"}, std::nullopt}, false, 2},
    };
    // Each case stores its login first and uses a fresh gate.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLogin(c.user, c.password);
        CTrayLoginGate gate;
        std::size_t asked = 0;
        int told = 0;
        bool nestedAllowed = true;
        // The ask callback calls Check again on the same gate. That inner call must be refused
        // without running its own callback, and LoginOpen must be true while the ask is running.
        const bool allowed = gate.Check(
            c.shown,
            [&]() -> Typed {
                // A second click while the login shows opens nothing.
                nestedAllowed = gate.Check(false, [&]() -> Typed {
                    ADD_FAILURE() << "a second login opened";
                    return std::nullopt;
                });
                EXPECT_TRUE(gate.LoginOpen());
                // The typed entries are handed out in order, and the login counts as cancelled
                // once they run out.
                return asked < c.typed.size() ? c.typed[asked++] : std::nullopt;
            },
            [&] { ++told; });
        EXPECT_EQ(allowed, c.allowed);
        EXPECT_EQ(static_cast<int>(asked), c.asked);
        // Each wrong try is told before the login comes again.
        const int wrong = c.asked - (c.allowed ? 1 : 0) - (!c.allowed && c.asked > 0 ? 1 : 0);
        EXPECT_EQ(told, std::max(0, wrong));
        // The inner Check only runs when the login was actually asked for.
        if (c.asked > 0) {
            EXPECT_FALSE(nestedAllowed);
        }
        // Whatever the outcome, the gate is closed once Check returns.
        EXPECT_FALSE(gate.LoginOpen());
    }
}

TEST(RunAtLogonAnswerTest, ChangesAndSaves) {
    struct Case {
        int show;
        bool yes;
        int dontAsk;
        int autoAfter;
        int showAfter;
        bool turnOn;
        bool save;
    };
    // Each case starts with AutoStartup off. ShowStartup remains 1 only after a Yes with don't-ask
    // cleared. The options are saved whenever the question was shown or the answer was Yes.
    const std::vector<Case> cases{
        {1, true, 0, 1, 1, true, true},     // Yes: asked again once the option is turned off
        {1, false, 0, 0, 0, false, true},   // No: never asked again
        {1, false, 1, 0, 0, false, true},   // No, don't ask again
        {1, true, 1, 1, 0, true, true},     // Yes, don't ask again
        {0, false, 1, 0, 0, false, false},  // asked with the box ticked, left so
        {0, false, 0, 0, 0, false, false},  // the box cleared, but No
        {0, true, 0, 1, 1, true, true},     // the box cleared, and Yes
    };
    for (const Case& c : cases) {
        TOptions options;
        options.AutoStartup = 0;
        options.ShowStartup = c.show;
        // TurnOn follows the Yes answer alone, as AutoStartup does.
        const TRunAtLogonChange change = ApplyRunAtLogonAnswer(options, c.yes, c.dontAsk);
        EXPECT_EQ(options.AutoStartup, c.autoAfter);
        EXPECT_EQ(options.ShowStartup, c.showAfter);
        EXPECT_EQ(change.TurnOn, c.turnOn);
        EXPECT_EQ(change.SaveOptions, c.save);
    }
}

// Current starts at -1. Marking an item gives its picture the item number plus 8 and restores the
// previous item to its own number, returning only the changes to apply. Marking the current item,
// or one outside 0..7 such as 8 or -1, returns nothing and keeps Current.
TEST(CategoryMarksTest, OnlyTheCurrentCategoryIsHighlighted) {
    CCategoryMarks marks;
    EXPECT_EQ(marks.Current(), -1);
    auto changes = marks.Mark(0);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Image, 8);
    changes = marks.Mark(7);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].Item, 0);
    EXPECT_EQ(changes[0].Image, 0);
    EXPECT_EQ(changes[1].Item, 7);
    EXPECT_EQ(changes[1].Image, 15);
    EXPECT_TRUE(marks.Mark(7).empty());
    EXPECT_TRUE(marks.Mark(8).empty());
    EXPECT_TRUE(marks.Mark(-1).empty());
    EXPECT_EQ(marks.Current(), 7);
    // PictureOf gives the picture Mark would show: the item plus 8 for the current one, here 3 to
    // 11, and the item's own number for all others.
    for (int item = 0; item < 8; ++item) EXPECT_EQ(CCategoryMarks::PictureOf(item, 3), item == 3 ? 11 : item);
}

// Every pair of distinct looks must differ in both ribbon and bar colours. An id outside the four,
// like 12345, takes the blue look's colours.
TEST(LookColoursTest, EachLookHasItsOwnColoursAndAnUnknownOneIsBlue) {
    const int looks[] = {kLookBlue, kLookBlack, kLookSilver, kLookAqua};
    for (const int a : looks) {
        for (const int b : looks) {
            if (a == b) continue;
            EXPECT_NE(LookColours(a).RibbonPrimary, LookColours(b).RibbonPrimary) << a << " " << b;
            EXPECT_NE(LookColours(a).BarBackground, LookColours(b).BarBackground) << a << " " << b;
        }
    }
    EXPECT_EQ(LookColours(12345).RibbonPrimary, LookColours(kLookBlue).RibbonPrimary);
}

// The column titles: the look's under a light theme's header buttons, the theme's own light
// text under a dark theme's, and the theme's text made readable where even that does not read.
TEST(LookColoursTest, GridTitlesKeepTheLooksTextWhereItReadsAndTakeTheThemesElsewhere) {
    // One light-theme pair and one dark-theme pair of header-button and title-text colours.
    const wxColour lightButtons(0xf1, 0xf0, 0xee), lightText(0x2e, 0x34, 0x36);
    const wxColour darkButtons(0x33, 0x33, 0x33), darkText(0xee, 0xee, 0xec);
    for (const int look : {kLookBlue, kLookBlack, kLookSilver, kLookAqua}) {
        SCOPED_TRACE(look);
        const TLookColours colours = LookColours(look);
        // On light buttons the look's own title colour is kept. On dark buttons the theme's
        // readable light text is taken instead.
        EXPECT_EQ(GridHeaderTextOn(colours, lightButtons, lightText), colours.GridHeaderText);
        EXPECT_EQ(GridHeaderTextOn(colours, darkButtons, darkText), darkText);
        // A theme whose own title text hardly differs from its buttons.
        const wxColour made = GridHeaderTextOn(colours, darkButtons, wxColour(0x50, 0x50, 0x50));
        EXPECT_TRUE(tw::ui::IsReadableOn(made, darkButtons)) << made.GetAsString(wxC2S_HTML_SYNTAX);
    }
}

}  // namespace

namespace {

// Every id from 40100 to 40199, the four looks, exit and the skin button must each map to a menu
// item id from 1 to 0x7ffe. Each item id must be distinct, and CommandOfMenuItem must turn it back
// into the same command.
TEST(MenuItemIds, CommandsMapBelowTheToolkitLimitAndBack) {
    std::vector<int> commands;
    for (int id = 40100; id <= 40199; ++id) commands.push_back(id);
    for (const int id : {kLookBlue, kLookBlack, kLookSilver, kLookAqua, kCommandExit, kSkinButton})
        commands.push_back(id);
    std::vector<int> items;
    for (const int command : commands) {
        const int item = MenuItemIdOf(command);
        EXPECT_GT(item, 0) << command;
        EXPECT_LT(item, 0x7fff) << command;
        EXPECT_EQ(CommandOfMenuItem(item), command);
        // The count runs over the items collected so far, so a repeated item fails naming the
        // command that repeated it.
        EXPECT_EQ(std::count(items.begin(), items.end(), item), 0) << command;
        items.push_back(item);
    }
    // The tool bar's own numbers pass unchanged.
    EXPECT_EQ(CommandOfMenuItem(1234), 1234);
}

}  // namespace
