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
#include "core/program/ProgramGlobals.h"
#include "core/store/TaskStore.h"
#include "core/text/TextHelpers.h"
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

std::string Program() { return std::string(tw::test::ProgramFolder()) + "tarnwell"; }

// Whether the window is mapped and all its parents (on the screen, as far as X goes).
bool Viewable(unsigned long window) {
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    XWindowAttributes attributes{};
    return display && XGetWindowAttributes(display.get(), window, &attributes) &&
           attributes.map_state == IsViewable;
}

// Waits until the program that owns the window has taken in the events the display sent it so
// far: the window manager's ping goes to the window behind them, and the program answers it
// once it reaches it.
bool TookItsEvents(unsigned long window) {
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) return false;
    const Window root = DefaultRootWindow(display.get());
    XSelectInput(display.get(), root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display.get(), "_NET_WM_PING", False);
    static long serial = 0;
    const long mark = ++serial + 0x5000000L;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = mark;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display.get(), window, False, NoEventMask, &event);
    XFlush(display.get());
    for (;;) {
        XEvent answer{};
        XNextEvent(display.get(), &answer);
        if (answer.type == ClientMessage && answer.xclient.message_type == protocols &&
            static_cast<Atom>(answer.xclient.data.l[0]) == ping && answer.xclient.data.l[1] == mark)
            return true;
    }
}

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

// Writes the task list of the per-user data folder that a first start on this desktop chooses.
void SeedTasks(const fs::path& desktop, const std::vector<TTask>& tasks) {
    const fs::path data(tw::DataRootBelow(tw::PathToWide(desktop / "home" / "Documents")));
    fs::create_directories(data);
    const std::wstring saved = g_DataFolder;
    g_DataFolder = tw::PathToWide(data);
    // An empty list first (this process's own task table is empty), then the tasks.
    ASSERT_EQ(SaveTaskList(tw::PathToWide(data / "tasks.tsk"), g_DataFolder), 0);
    ASSERT_EQ(AppendTasks(tasks, g_DataFolder, tw::PathToWide(data / "tasks.tsk")), 0);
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
    const auto offer = tw::test::FindWindowsByTitle(program, "Create a task");
    ASSERT_EQ(offer.size(), 1u) << "the first start offered no task";
    // Until the offer has gone, the window's close would wait behind it. A close that comes
    // before the offer listens for one is lost: it is asked again now and then until it goes.
    auto nextClose = std::chrono::steady_clock::now();
    tw::test::PumpUntil([&] {
        if (std::chrono::steady_clock::now() >= nextClose) {
            tw::test::CloseWindowLikeTheUser(offer[0]);
            nextClose = std::chrono::steady_clock::now() + 1s;
        }
        return tw::test::WindowsByTitleNow(program, "Create a task").empty();
    });
}

// Closes the main window as the user does and answers its question with Enter (Yes).
void CloseAnsweringYes(pid_t program, unsigned long window) {
    // Only a window that the close opened is its question.
    const auto before = tw::test::WindowsByTitleNow(program, kTitle);
    tw::test::CloseWindowLikeTheUser(window);
    unsigned long question = 0;
    tw::test::PumpUntil([&] {
        for (const unsigned long box : tw::test::WindowsByTitleNow(program, kTitle)) {
            if (box != window && std::find(before.begin(), before.end(), box) == before.end()) question = box;
        }
        return question != 0;
    });
    tw::test::RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(question)});
    tw::test::RunCommand({"xdotool", "key", "--clearmodifiers", "Return"});
}

// Looks on for `period` at what the display shows: a change in it would be a fault. A loaded
// machine may only make it miss one, never fail a program that does right.
void Observe(std::chrono::milliseconds period) {
    const auto end = std::chrono::steady_clock::now() + period;
    tw::test::PumpUntil([end] { return std::chrono::steady_clock::now() >= end; });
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
    const auto windows = tw::test::FindWindowsByTitle(program.Pid(), kTitle);
    ASSERT_EQ(windows.size(), 1u);
    const auto offer = tw::test::FindWindowsByTitle(program.Pid(), "Create a task");
    ASSERT_EQ(offer.size(), 1u);
    ASSERT_TRUE(tw::test::PumpUntil(
        [&] {
            return tw::test::ManagedStackPosition(offer[0]) > tw::test::ManagedStackPosition(windows[0]) &&
                   tw::test::ManagedStackPosition(windows[0]) >= 0 && tw::test::ActiveWindow() == offer[0];
        }))
        << "offer at " << tw::test::ManagedStackPosition(offer[0]) << ", window at "
        << tw::test::ManagedStackPosition(windows[0]);
    // And it stays there while the window settles.
    Observe(1500ms);
    EXPECT_GT(tw::test::ManagedStackPosition(offer[0]), tw::test::ManagedStackPosition(windows[0]));
    EXPECT_EQ(tw::test::ActiveWindow(), offer[0]);
    DeclineTheFirstTask(program.Pid());
    EXPECT_TRUE(tw::test::PumpUntil([&] { return tw::test::ActiveWindow() == windows[0]; }));
    CloseAnsweringYes(program.Pid(), windows[0]);
    EXPECT_EQ(program.WaitExit(), 0);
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
    auto logins = tw::test::FindWindowsByTitle(program.Pid(), login);
    ASSERT_EQ(logins.size(), 1u);
    TypeInto(logins[0], {"admin", "+Tab", "pw", "+Return"});
    const auto windows = tw::test::FindWindowsByTitle(program.Pid(), kTitle);
    ASSERT_EQ(windows.size(), 1u);
    DeclineTheFirstTask(program.Pid());
    // A second login would have come before the window.
    EXPECT_TRUE(tw::test::WindowsByTitleNow(program.Pid(), login).empty()) << "the login was asked twice";

    ASSERT_TRUE(tw::test::PumpUntil([&] { return tw::test::ActiveWindow() == windows[0]; }));
    const std::string size = Geometry(windows[0]);
    ASSERT_FALSE(size.empty());
    tw::test::RunCommand({"xdotool", "windowminimize", "--sync", std::to_string(windows[0])});
    ASSERT_TRUE(tw::test::PumpUntil(
        [&] { return tw::test::ManagedStackPosition(windows[0]) >= 0 && tw::test::ActiveWindow() != windows[0]; }));
    // The window manager has taken the window off the screen, and the program knows.
    ASSERT_TRUE(tw::test::PumpUntil([&] { return !Viewable(windows[0]); }));
    ASSERT_TRUE(TookItsEvents(windows[0]));

    tw::test::ChildProcess second({Program()}, environment);
    EXPECT_EQ(second.WaitExit(), 0);
    logins = tw::test::FindWindowsByTitle(program.Pid(), login);
    ASSERT_EQ(logins.size(), 1u) << "the second start asked for no login";
    TypeInto(logins[0], {"admin", "+Tab", "wrong", "+Return"});
    // The wrong password is told in a box of the program's title.
    unsigned long box = 0;
    ASSERT_TRUE(tw::test::PumpUntil(
        [&] {
            for (const unsigned long window : tw::test::WindowsByTitleNow(program.Pid(), kTitle))
                if (window != windows[0]) box = window;
            return box != 0;
        }))
        << "a wrong password was not told";
    TypeInto(box, {"+Return"});
    logins = tw::test::FindWindowsByTitle(program.Pid(), login);
    ASSERT_EQ(logins.size(), 1u) << "the login did not come again";
    TypeInto(logins[0], {"admin", "+Tab", "pw", "+Return"});
    EXPECT_TRUE(tw::test::PumpUntil([&] { return tw::test::ActiveWindow() == windows[0]; }))
        << "the window did not come back";
    EXPECT_TRUE(tw::test::PumpUntil([&] { return Geometry(windows[0]) == size; }))
        << "back at " << Geometry(windows[0]) << ", was " << size;
    EXPECT_TRUE(tw::test::WindowsByTitleNow(program.Pid(), login).empty());
    CloseAnsweringYes(program.Pid(), windows[0]);
    EXPECT_EQ(program.WaitExit(), 0);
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
    const auto windows = tw::test::FindWindowsByTitle(program.Pid(), kTitle);
    ASSERT_EQ(windows.size(), 1u);
    const auto questions = [&] {
        std::vector<unsigned long> others;
        for (const unsigned long window : tw::test::WindowsByTitleNow(program.Pid(), kTitle))
            if (window != windows[0]) others.push_back(window);
        return others;
    };
    const auto offer = tw::test::FindWindowsByTitle(program.Pid(), "Create a task");
    ASSERT_EQ(offer.size(), 1u);
    EXPECT_TRUE(questions().empty()) << "the question opened beside the offer";
    // The first type, into its wizard.
    TypeInto(offer[0], {"+Return"});
    const auto wizard = tw::test::FindWindowsByTitle(program.Pid(), "Task Wizard");
    ASSERT_EQ(wizard.size(), 1u);
    Observe(2s);
    EXPECT_TRUE(questions().empty()) << "the question opened beside the wizard";
    TypeInto(wizard[0], {"+Escape"});

    std::vector<unsigned long> asked;
    ASSERT_TRUE(tw::test::PumpUntil(
        [&] {
            asked = questions();
            return asked.size() == 1 && tw::test::ActiveWindow() == asked[0] &&
                   tw::test::ManagedStackPosition(asked[0]) > tw::test::ManagedStackPosition(windows[0]);
        }))
        << "the question is not on top with the keyboard";
    TypeInto(asked[0], {"+Escape"});
    EXPECT_TRUE(tw::test::PumpUntil([&] { return questions().empty(); }));
    EXPECT_FALSE(fs::exists(desktop.path() / "config" / "autostart" / "tarnwell.desktop"));
    CloseAnsweringYes(program.Pid(), windows[0]);
    EXPECT_EQ(program.WaitExit(), 0);
}

// A scheduled task hides the window at start; on a desktop without a notification area nothing
// could hold it there, so it stays on the screen, after one login.
TEST(TarnwellProcess, ScheduledTaskWithoutANotificationAreaStartsShownAfterOneLogin) {
    tw::test::TempDir desktop;
    tw::test::WindowManager manager((desktop.path() / "wm").string());
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    TOptions options;
    options.ShowStartup = 0;
    options.Username = L"admin";
    SetLoginPassword(options, L"pw");
    SeedOptions(desktop.path(), options);
    TTask task;
    task.ID = 1;
    task.Name = L"nightly";
    task.Type = 6;
    task.SQLStatements = {L"SELECT 1"};
    // Daily, its next run hours away: the task waits.
    const std::int64_t later = CurrentLocalTime64() + 6 * 3600;
    task.UseScheduler = 1;
    task.SchedulerData.SchedulerType = 2;
    task.SchedulerData.DailyType = 0;
    task.SchedulerData.DailyDays = 1;
    task.SchedulerData.BeginDate = later;
    task.SchedulerData.DailyHMS = later;
    SeedTasks(desktop.path(), {task});
    const std::string login = "Login - " + kTitle;

    tw::test::ChildProcess program({Program()}, tw::test::PrivateDesktop(desktop.path().string()));
    const auto logins = tw::test::FindWindowsByTitle(program.Pid(), login);
    ASSERT_EQ(logins.size(), 1u);
    TypeInto(logins[0], {"admin", "+Tab", "pw", "+Return"});
    const auto windows = tw::test::FindWindowsByTitle(program.Pid(), kTitle);
    ASSERT_EQ(windows.size(), 1u);
    const auto activeName = [] {
        std::string name;
        tw::test::RunCommand({"xdotool", "getwindowname", std::to_string(tw::test::ActiveWindow())}, &name);
        return name;
    };
    EXPECT_TRUE(tw::test::PumpUntil([&] { return tw::test::ActiveWindow() == windows[0]; }))
        << "the window is not on the screen; active: " << activeName();
    Observe(2s);
    EXPECT_EQ(tw::test::ActiveWindow(), windows[0]) << activeName();
    EXPECT_TRUE(tw::test::WindowsByTitleNow(program.Pid(), login).empty()) << "the login was asked twice";
    CloseAnsweringYes(program.Pid(), windows[0]);
    EXPECT_EQ(program.WaitExit(), 0);
}

TEST(TarnwellProcess, WindowAppearsAndClosingItEndsTheProgramWell) {
    tw::test::TempDir desktop;
    SeedQuietOptions(desktop.path());
    tw::test::ChildProcess program({Program()}, tw::test::PrivateDesktop(desktop.path().string()));
    ASSERT_TRUE(program.Started());
    const auto windows = tw::test::FindWindowsByTitle(program.Pid(), kTitle);
    ASSERT_EQ(windows.size(), 1u) << "no window titled \"" << kTitle << "\" in time";
    DeclineTheFirstTask(program.Pid());
    CloseAnsweringYes(program.Pid(), windows[0]);
    EXPECT_EQ(program.WaitExit(), 0);
    // The close wrote the data files of the folder it chose.
    const fs::path data(tw::DataRootBelow(tw::PathToWide(desktop.path() / "home" / "Documents")));
    for (const char* file : {"tasks.tsk", "connections.dat", "Logs/errors.rpt", "options.dat"})
        EXPECT_TRUE(fs::exists(data / file)) << file;
}

// Waits until the process shows at least `count` windows titled `title`.
bool WaitForWindows(pid_t program, const std::string& title, std::size_t count) {
    return tw::test::PumpUntil([&] { return tw::test::WindowsByTitleNow(program, title).size() >= count; });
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
        const auto windows = tw::test::FindWindowsByTitle(program.Pid(), kTitle);
        ASSERT_FALSE(windows.empty());
        if (firstStartQuestions) {
            ASSERT_EQ(tw::test::FindWindowsByTitle(program.Pid(), "Create a task").size(), 1u);
        } else {
            DeclineTheFirstTask(program.Pid());
            tw::test::CloseWindowLikeTheUser(windows[0]);
        }
        // The main window and, over it, the offer of a first task or the close's question.
        if (!firstStartQuestions) {
            ASSERT_TRUE(WaitForWindows(program.Pid(), kTitle, 2));
        }
        ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
        EXPECT_EQ(program.WaitExit(), 0);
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
    const auto boxes = tw::test::FindWindowsByTitle(program.Pid(), kTitle);
    ASSERT_FALSE(boxes.empty());
    for (const unsigned long box : boxes) tw::test::CloseWindowLikeTheUser(box);
    EXPECT_NE(program.WaitExit(), 0);
}

TEST(TarnwellProcess, SecondStartBringsTheFirstWindowToTheFrontAndEnds) {
    tw::test::TempDir desktop;
    SeedQuietOptions(desktop.path());
    const auto environment = tw::test::PrivateDesktop(desktop.path().string());
    tw::test::ChildProcess first({Program()}, environment);
    const auto windows = tw::test::FindWindowsByTitle(first.Pid(), kTitle);
    ASSERT_EQ(windows.size(), 1u);
    DeclineTheFirstTask(first.Pid());

    // A window of another program covers it.
    auto* cover = new wxFrame(nullptr, wxID_ANY, "cover " + std::to_string(::getpid()));
    cover->Show();
    const auto covers = tw::test::FindWindowsByTitle(::getpid(), cover->GetTitle().ToStdString());
    ASSERT_EQ(covers.size(), 1u);
    cover->Raise();
    ASSERT_TRUE(tw::test::PumpUntil([&] { return StackPosition(covers[0]) > StackPosition(windows[0]); }));

    tw::test::ChildProcess second({Program()}, environment);
    EXPECT_EQ(second.WaitExit(), 0);
    EXPECT_TRUE(tw::test::PumpUntil([&] { return StackPosition(windows[0]) > StackPosition(covers[0]); }));
    cover->Destroy();
    CloseAnsweringYes(first.Pid(), windows[0]);
    EXPECT_EQ(first.WaitExit(), 0);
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
    ASSERT_TRUE(tw::test::PumpUntil([&] { return tw::LockFile::IsHeldByAnyone(lock) && fs::exists(socket); }));

    tw::test::ChildProcess second({Program()}, environment);
    EXPECT_EQ(second.WaitExit(), 0);
    fs::remove(hold);
    const auto windows = tw::test::FindWindowsByTitle(first.Pid(), kTitle);
    ASSERT_EQ(windows.size(), 1u);
    DeclineTheFirstTask(first.Pid());
    CloseAnsweringYes(first.Pid(), windows[0]);
    EXPECT_EQ(first.WaitExit(), 0);
}

TEST(TarnwellProcess, LoginIsAskedWhenSetAndGivingUpEndsWithFailure) {
    tw::test::TempDir desktop;
    const auto environment = tw::test::PrivateDesktop(desktop.path().string());
    TOptions options;
    options.Username = L"admin";
    SetLoginPassword(options, L"pw");
    SeedOptions(desktop.path(), options);

    tw::test::ChildProcess program({Program()}, environment);
    const auto logins = tw::test::FindWindowsByTitle(program.Pid(), "Login - " + kTitle);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(tw::test::WindowsByTitleNow(program.Pid(), kTitle).empty());
    tw::test::CloseWindowLikeTheUser(logins[0]);
    EXPECT_NE(program.WaitExit(), 0);
}

}  // namespace
