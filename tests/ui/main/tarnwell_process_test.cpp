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
// task with the run-at-logon question over it, or the close's own question. The program ends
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
        // The main window and, over it, the run-at-logon question or the close's question.
        ASSERT_TRUE(WaitForWindows(program.Pid(), kTitle, 2));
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
