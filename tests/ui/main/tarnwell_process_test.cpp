// The `tarnwell` executable as a user meets it on the display.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <X11/Xlib.h>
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

TEST(TarnwellProcess, WindowAppearsAndClosingItEndsTheProgramWell) {
    tw::test::TempDir desktop;
    tw::test::ChildProcess program({Program()}, tw::test::PrivateDesktop(desktop.path().string()));
    ASSERT_TRUE(program.Started());
    const auto windows = tw::test::FindWindowsByTitle(program.Pid(), kTitle, kWindowLimit);
    ASSERT_FALSE(windows.empty()) << "no window titled \"" << kTitle << "\" in time";
    for (const unsigned long window : windows) tw::test::CloseWindowLikeTheUser(window);
    EXPECT_EQ(program.WaitExit(60s), 0);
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
    const auto environment = tw::test::PrivateDesktop(desktop.path().string());
    tw::test::ChildProcess first({Program()}, environment);
    const auto windows = tw::test::FindWindowsByTitle(first.Pid(), kTitle, kWindowLimit);
    ASSERT_EQ(windows.size(), 1u);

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
    tw::test::CloseWindowLikeTheUser(windows[0]);
    EXPECT_EQ(first.WaitExit(60s), 0);
}

TEST(TarnwellProcess, SecondStartDuringTheSplashEndsAndTheFirstOpensOneWindow) {
    tw::test::TempDir desktop;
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
    EXPECT_EQ(windows.size(), 1u);
    for (const unsigned long window : windows) tw::test::CloseWindowLikeTheUser(window);
    EXPECT_EQ(first.WaitExit(60s), 0);
}

TEST(TarnwellProcess, LoginIsAskedWhenSetAndGivingUpEndsWithFailure) {
    tw::test::TempDir desktop;
    const auto environment = tw::test::PrivateDesktop(desktop.path().string());
    // The options of the per-user data folder, which a first start chooses.
    const fs::path data(tw::DataRootBelow(tw::PathToWide(desktop.path() / "home" / "Documents")));
    fs::create_directories(data);
    TOptions options;
    options.Username = L"admin";
    SetLoginPassword(options, L"pw");
    const std::wstring saved = g_DataFolder;
    g_DataFolder = tw::PathToWide(data);
    ASSERT_EQ(SaveOptions(tw::PathToWide(data / "options.dat"), options), 0);
    g_DataFolder = saved;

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
