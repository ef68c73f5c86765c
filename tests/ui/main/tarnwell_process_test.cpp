// The `tarnwell` executable as a user meets it on the display.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "GuiTest.h"
#include "core/ProgramGlobals.h"
#include "platform/LockFile.h"
#include "platform/PathText.h"
#include "stores/DataFolder.h"
#include "stores/LoginPassword.h"
#include "stores/OptionsFile.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kTitle = "Tarnwell for MySQL";
// Start-up shows the splash for three seconds before the window; the build is a sanitised one.
constexpr auto kWindowLimit = 60s;

std::string Program() { return std::string(tw::test::ProgramFolder()) + "tarnwell"; }

// The position of the window among the top-level windows, bottom first; -1 when absent.
int StackPosition(unsigned long window) {
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) return -1;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children, &count)) return -1;
    const std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
    const auto found = std::find(children, children + count, static_cast<Window>(window));
    return found == children + count ? -1 : static_cast<int>(found - children);
}

// Writes the options of the per-user data folder that a first start on this desktop chooses.
void SeedOptions(const fs::path& desktop, const TOptions& options) {
    const fs::path data(tw::DataRootBelow(tw::PathToWide(desktop / "home" / "Documents")));
    fs::create_directories(data);
    const std::wstring saved = g_DataFolder;
    g_DataFolder = tw::PathToWide(data);
    ASSERT_EQ(SaveOptions(tw::PathToWide(data / "options.dat"), options), 0);
    g_DataFolder = saved;
}

// Options that do not ask about starting at logon, so the main window is the one window.
void SeedQuietOptions(const fs::path& desktop) {
    TOptions options;
    options.ShowStartup = 0;
    SeedOptions(desktop, options);
}

// A first start without tasks offers to make one; the user closes the offer.
void DeclineTheFirstTask(pid_t program) {
    const auto offer = tw::test::FindWindowsByTitle(program, "Create a task", kWindowLimit);
    ASSERT_EQ(offer.size(), 1u) << "the first start offered no task";
    // Until the offer has gone, the window's close would wait behind it.
    for (int attempt = 0; attempt < 30; ++attempt) {
        tw::test::CloseWindowLikeTheUser(offer[0]);
        if (tw::test::FindWindowsByTitle(program, "Create a task", 1s).empty()) return;
    }
    ADD_FAILURE() << "the offer of a first task stayed open";
}

// Closes the main window as the user does and answers its question with Enter (Yes).
void CloseAnsweringYes(pid_t program, unsigned long window) {
    // Only a window that the close opened is its question.
    const auto before = tw::test::FindWindowsByTitle(program, kTitle, 1s);
    tw::test::CloseWindowLikeTheUser(window);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (const unsigned long box : tw::test::FindWindowsByTitle(program, kTitle, 2s)) {
            if (box == window || std::find(before.begin(), before.end(), box) != before.end()) continue;
            tw::test::RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(box)});
            tw::test::RunCommand({"xdotool", "key", "--clearmodifiers", "Return"});
            return;
        }
    }
    ADD_FAILURE() << "the close asked nothing";
}

// The windows of the process with that title, asked again while a search fails on a window
// that went away during it (the window manager's own come and go).
std::vector<unsigned long> WindowsTitled(pid_t process, const std::string& title, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto found = tw::test::FindWindowsByTitle(process, title, 2s);
        if (!found.empty() || std::chrono::steady_clock::now() >= deadline) return found;
    }
}

// "WxH" of the window as the window manager has it.
std::string Geometry(unsigned long window) {
    std::string out;
    tw::test::RunCommand({"xdotool", "getwindowgeometry", std::to_string(window)}, &out);
    const auto at = out.find("Geometry: ");
    return at == std::string::npos ? std::string() : out.substr(at + 10, out.find('\n', at) - at - 10);
}

// Types into the window with the focus, as the user does.
void TypeInto(unsigned long window, const std::vector<std::string>& keys) {
    tw::test::RunCommand({"xdotool", "windowactivate", "--sync", std::to_string(window)});
    tw::test::RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(window)});
    for (const std::string& key : keys) {
        if (key.size() > 1 && key[0] == '+') {
            tw::test::RunCommand({"xdotool", "key", "--clearmodifiers", key.substr(1)});
        } else {
            tw::test::RunCommand({"xdotool", "type", "--delay", "30", key});
        }
    }
}

// Under a window manager, the offer of a first task opens above the main window and has the
// focus, so the user can answer it (and the window behind takes clicks once it is gone).
TEST(TarnwellProcess, FirstStartOffersItsTaskAboveTheWindowUnderAWindowManager) {
    tw::test::TempDir desktop;
    tw::test::WindowManager manager((desktop.path() / "wm").string());
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    SeedQuietOptions(desktop.path());
    tw::test::ChildProcess program({Program()}, tw::test::PrivateDesktop(desktop.path().string()));
    const auto windows = WindowsTitled(program.Pid(), kTitle, kWindowLimit);
    ASSERT_EQ(windows.size(), 1u);
    const auto offer = WindowsTitled(program.Pid(), "Create a task", kWindowLimit);
    ASSERT_EQ(offer.size(), 1u);
    ASSERT_TRUE(tw::test::PumpUntil(
        [&] {
            return tw::test::ManagedStackPosition(offer[0]) > tw::test::ManagedStackPosition(windows[0]) &&
                   tw::test::ManagedStackPosition(windows[0]) >= 0 && tw::test::ActiveWindow() == offer[0];
        },
        20s))
        << "offer at " << tw::test::ManagedStackPosition(offer[0]) << ", window at "
        << tw::test::ManagedStackPosition(windows[0]);
    // And it stays there once the window has settled.
    tw::test::PumpUntil([] { return false; }, 1500ms);
    EXPECT_GT(tw::test::ManagedStackPosition(offer[0]), tw::test::ManagedStackPosition(windows[0]));
    EXPECT_EQ(tw::test::ActiveWindow(), offer[0]);
    DeclineTheFirstTask(program.Pid());
    EXPECT_TRUE(tw::test::PumpUntil([&] { return tw::test::ActiveWindow() == windows[0]; }, 20s));
    CloseAnsweringYes(program.Pid(), windows[0]);
    EXPECT_EQ(program.WaitExit(60s), 0);
}

// With a login set: asked once at start; after a minimise and a second start asked again, a
// wrong password told, and the window back as it was.
TEST(TarnwellProcess, LoginAfterMinimiseAndSecondStartUnderAWindowManager) {
    tw::test::TempDir desktop;
    tw::test::WindowManager manager((desktop.path() / "wm").string());
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    TOptions options;
    options.ShowStartup = 0;
    options.Username = L"admin";
    SetLoginPassword(options, L"pw");
    SeedOptions(desktop.path(), options);
    const auto environment = tw::test::PrivateDesktop(desktop.path().string());
    const std::string login = "Login - " + kTitle;

    tw::test::ChildProcess program({Program()}, environment);
    auto logins = WindowsTitled(program.Pid(), login, kWindowLimit);
    ASSERT_EQ(logins.size(), 1u);
    TypeInto(logins[0], {"admin", "+Tab", "pw", "+Return"});
    const auto windows = WindowsTitled(program.Pid(), kTitle, kWindowLimit);
    ASSERT_EQ(windows.size(), 1u);
    DeclineTheFirstTask(program.Pid());
    EXPECT_TRUE(tw::test::FindWindowsByTitle(program.Pid(), login, 3s).empty()) << "the login was asked twice";

    ASSERT_TRUE(tw::test::PumpUntil([&] { return tw::test::ActiveWindow() == windows[0]; }, 20s));
    const std::string size = Geometry(windows[0]);
    ASSERT_FALSE(size.empty());
    tw::test::RunCommand({"xdotool", "windowminimize", "--sync", std::to_string(windows[0])});
    ASSERT_TRUE(tw::test::PumpUntil(
        [&] { return tw::test::ManagedStackPosition(windows[0]) >= 0 && tw::test::ActiveWindow() != windows[0]; },
        20s));
    tw::test::PumpUntil([] { return false; }, 1s);

    tw::test::ChildProcess second({Program()}, environment);
    EXPECT_EQ(second.WaitExit(30s), 0);
    logins = WindowsTitled(program.Pid(), login, 30s);
    ASSERT_EQ(logins.size(), 1u) << "the second start asked for no login";
    TypeInto(logins[0], {"admin", "+Tab", "wrong", "+Return"});
    // The wrong password is told in a box of the program's title.
    unsigned long box = 0;
    ASSERT_TRUE(tw::test::PumpUntil(
        [&] {
            for (const unsigned long window : tw::test::FindWindowsByTitle(program.Pid(), kTitle, 1s))
                if (window != windows[0]) box = window;
            return box != 0;
        },
        30s))
        << "a wrong password was not told";
    TypeInto(box, {"+Return"});
    logins = WindowsTitled(program.Pid(), login, 30s);
    ASSERT_EQ(logins.size(), 1u) << "the login did not come again";
    TypeInto(logins[0], {"admin", "+Tab", "pw", "+Return"});
    EXPECT_TRUE(tw::test::PumpUntil([&] { return tw::test::ActiveWindow() == windows[0]; }, 30s))
        << "the window did not come back";
    EXPECT_TRUE(tw::test::PumpUntil([&] { return Geometry(windows[0]) == size; }, 10s))
        << "back at " << Geometry(windows[0]) << ", was " << size;
    EXPECT_TRUE(tw::test::FindWindowsByTitle(program.Pid(), login, 2s).empty());
    CloseAnsweringYes(program.Pid(), windows[0]);
    EXPECT_EQ(program.WaitExit(60s), 0);
}

// A first start offers a task and asks about starting at logon: one at a time. While the offer
// and the wizard it opens are on the screen the question waits; once they are gone it opens
// above the window with the keyboard, and Escape answers No.
TEST(TarnwellProcess, RunAtLogonQuestionWaitsForTheWizardAndOpensOnTop) {
    tw::test::TempDir desktop;
    tw::test::WindowManager manager((desktop.path() / "wm").string());
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    SeedOptions(desktop.path(), TOptions{});
    tw::test::ChildProcess program({Program()}, tw::test::PrivateDesktop(desktop.path().string()));
    const auto windows = WindowsTitled(program.Pid(), kTitle, kWindowLimit);
    ASSERT_EQ(windows.size(), 1u);
    const auto questions = [&] {
        std::vector<unsigned long> others;
        for (const unsigned long window : tw::test::FindWindowsByTitle(program.Pid(), kTitle, 1s))
            if (window != windows[0]) others.push_back(window);
        return others;
    };
    const auto offer = WindowsTitled(program.Pid(), "Create a task", kWindowLimit);
    ASSERT_EQ(offer.size(), 1u);
    EXPECT_TRUE(questions().empty()) << "the question opened beside the offer";
    // The first type, into its wizard.
    TypeInto(offer[0], {"+Return"});
    const auto wizard = WindowsTitled(program.Pid(), "Task Wizard", kWindowLimit);
    ASSERT_EQ(wizard.size(), 1u);
    tw::test::PumpUntil([] { return false; }, 2s);
    EXPECT_TRUE(questions().empty()) << "the question opened beside the wizard";
    TypeInto(wizard[0], {"+Escape"});

    std::vector<unsigned long> asked;
    ASSERT_TRUE(tw::test::PumpUntil(
        [&] {
            asked = questions();
            return asked.size() == 1 && tw::test::ActiveWindow() == asked[0] &&
                   tw::test::ManagedStackPosition(asked[0]) > tw::test::ManagedStackPosition(windows[0]);
        },
        30s))
        << "the question is not on top with the keyboard";
    TypeInto(asked[0], {"+Escape"});
    EXPECT_TRUE(tw::test::PumpUntil([&] { return questions().empty(); }, 20s));
    EXPECT_FALSE(fs::exists(desktop.path() / "config" / "autostart" / "tarnwell.desktop"));
    CloseAnsweringYes(program.Pid(), windows[0]);
    EXPECT_EQ(program.WaitExit(60s), 0);
}

TEST(TarnwellProcess, WindowAppearsAndClosingItEndsTheProgramWell) {
    tw::test::TempDir desktop;
    SeedQuietOptions(desktop.path());
    tw::test::ChildProcess program({Program()}, tw::test::PrivateDesktop(desktop.path().string()));
    ASSERT_TRUE(program.Started());
    const auto windows = tw::test::FindWindowsByTitle(program.Pid(), kTitle, kWindowLimit);
    ASSERT_EQ(windows.size(), 1u) << "no window titled \"" << kTitle << "\" in time";
    DeclineTheFirstTask(program.Pid());
    CloseAnsweringYes(program.Pid(), windows[0]);
    EXPECT_EQ(program.WaitExit(60s), 0);
    // The close wrote the data files of the folder it chose.
    const fs::path data(tw::DataRootBelow(tw::PathToWide(desktop.path() / "home" / "Documents")));
    for (const char* file : {"tasks.tsk", "connections.dat", "Logs/errors.rpt", "options.dat"})
        EXPECT_TRUE(fs::exists(data / file)) << file;
}

// Waits until the process shows at least `count` windows titled `title`.
bool WaitForWindows(pid_t program, const std::string& title, std::size_t count) {
    for (int attempt = 0; attempt < 60; ++attempt) {
        if (tw::test::FindWindowsByTitle(program, title, 1s).size() >= count) return true;
    }
    return false;
}

// SIGTERM (a log-off, a shut-down) with dialogs open: on a first start the offer of a first
// task (the run-at-logon question waits for its answer), or the close's own question. The program ends
// well (no crash of a dialog freed with the window) and writes its files.
TEST(TarnwellProcess, SigtermWithDialogsOpenEndsTheProgramWell) {
    for (const bool firstStartQuestions : {true, false}) {
        SCOPED_TRACE(firstStartQuestions ? "first start" : "close question");
        tw::test::TempDir desktop;
        if (!firstStartQuestions) SeedQuietOptions(desktop.path());
        tw::test::ChildProcess program({Program()}, tw::test::PrivateDesktop(desktop.path().string()));
        ASSERT_TRUE(program.Started());
        const auto windows = tw::test::FindWindowsByTitle(program.Pid(), kTitle, kWindowLimit);
        ASSERT_FALSE(windows.empty());
        if (firstStartQuestions) {
            ASSERT_EQ(tw::test::FindWindowsByTitle(program.Pid(), "Create a task", kWindowLimit).size(), 1u);
        } else {
            DeclineTheFirstTask(program.Pid());
            tw::test::CloseWindowLikeTheUser(windows[0]);
        }
        // The main window and, over it, the offer of a first task or the close's question.
        if (!firstStartQuestions) {
            ASSERT_TRUE(WaitForWindows(program.Pid(), kTitle, 2));
        }
        ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
        EXPECT_EQ(program.WaitExit(60s), 0);
        const fs::path data(tw::DataRootBelow(tw::PathToWide(desktop.path() / "home" / "Documents")));
        for (const char* file : {"tasks.tsk", "connections.dat", "Logs/errors.rpt", "options.dat"})
            EXPECT_TRUE(fs::exists(data / file)) << file;
    }
}

TEST(TarnwellProcess, WithoutItsTextsItShowsTheMessageAndEndsWithFailure) {
    tw::test::TempDir folder;
    const fs::path copy = folder.path() / "tarnwell";
    fs::copy_file(fs::path(tw::test::ProgramFolder()) / "tarnwell", copy);
    tw::test::ChildProcess program({copy.string()}, tw::test::PrivateDesktop((folder.path() / "desktop").string()));
    ASSERT_TRUE(program.Started());
    const auto boxes = tw::test::FindWindowsByTitle(program.Pid(), kTitle, 10s);
    ASSERT_FALSE(boxes.empty()) << "no message box within 10 s";
    for (const unsigned long box : boxes) tw::test::CloseWindowLikeTheUser(box);
    const auto status = program.WaitExit(60s);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
}

TEST(TarnwellProcess, SecondStartBringsTheFirstWindowToTheFrontAndEnds) {
    tw::test::TempDir desktop;
    SeedQuietOptions(desktop.path());
    const auto environment = tw::test::PrivateDesktop(desktop.path().string());
    tw::test::ChildProcess first({Program()}, environment);
    const auto windows = tw::test::FindWindowsByTitle(first.Pid(), kTitle, kWindowLimit);
    ASSERT_EQ(windows.size(), 1u);
    DeclineTheFirstTask(first.Pid());

    // A window of another program covers it.
    auto* cover = new wxFrame(nullptr, wxID_ANY, "cover " + std::to_string(::getpid()));
    cover->Show();
    const auto covers = tw::test::FindWindowsByTitle(::getpid(), cover->GetTitle().ToStdString(), 20s);
    ASSERT_EQ(covers.size(), 1u);
    cover->Raise();
    ASSERT_TRUE(tw::test::PumpUntil([&] { return StackPosition(covers[0]) > StackPosition(windows[0]); }));

    tw::test::ChildProcess second({Program()}, environment);
    EXPECT_EQ(second.WaitExit(30s), 0);
    EXPECT_TRUE(tw::test::PumpUntil([&] { return StackPosition(windows[0]) > StackPosition(covers[0]); }, 20s));
    cover->Destroy();
    CloseAnsweringYes(first.Pid(), windows[0]);
    EXPECT_EQ(first.WaitExit(60s), 0);
}

TEST(TarnwellProcess, SecondStartDuringTheSplashEndsAndTheFirstOpensOneWindow) {
    tw::test::TempDir desktop;
    SeedQuietOptions(desktop.path());
    auto environment = tw::test::PrivateDesktop(desktop.path().string());
    const fs::path hold = desktop.path() / "hold";
    tw::test::WriteFileBytes(hold, "");
    auto firstEnvironment = environment;
    firstEnvironment.push_back("TARNWELL_SPLASH_HOLD=" + hold.string());
    tw::test::ChildProcess first({Program()}, firstEnvironment);
    const fs::path lock = desktop.path() / "run" / "__Tarnwell_com_Corvane__.lock";
    const fs::path socket = desktop.path() / "run" / "__Tarnwell_Corvane__" / "__Tarnwell_com_Corvane__";
    ASSERT_TRUE(tw::test::PumpUntil([&] { return tw::LockFile::IsHeldByAnyone(lock) && fs::exists(socket); }, 60s));

    tw::test::ChildProcess second({Program()}, environment);
    EXPECT_EQ(second.WaitExit(30s), 0);
    fs::remove(hold);
    const auto windows = tw::test::FindWindowsByTitle(first.Pid(), kTitle, kWindowLimit);
    ASSERT_EQ(windows.size(), 1u);
    DeclineTheFirstTask(first.Pid());
    CloseAnsweringYes(first.Pid(), windows[0]);
    EXPECT_EQ(first.WaitExit(60s), 0);
}

TEST(TarnwellProcess, LoginIsAskedWhenSetAndGivingUpEndsWithFailure) {
    tw::test::TempDir desktop;
    const auto environment = tw::test::PrivateDesktop(desktop.path().string());
    TOptions options;
    options.Username = L"admin";
    SetLoginPassword(options, L"pw");
    SeedOptions(desktop.path(), options);

    tw::test::ChildProcess program({Program()}, environment);
    const auto logins = tw::test::FindWindowsByTitle(program.Pid(), "Login - " + kTitle, kWindowLimit);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(tw::test::FindWindowsByTitle(program.Pid(), kTitle, 1s).empty());
    tw::test::CloseWindowLikeTheUser(logins[0]);
    const auto status = program.WaitExit(60s);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
}

}  // namespace
