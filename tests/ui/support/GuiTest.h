// Helpers of the tests that run windows (each process on a virtual display of its own). The test main
// runs GoogleTest inside a wxApp, sends wxLog to standard error, answers every message box
// through a hook and guards each test against a modal window that nobody ends.
#pragma once

#include <wx/mousestate.h>
#include <wx/string.h>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

class wxTopLevelWindow;

namespace tw::test {

class TempDir;

struct AnsweredMessage {
    wxString Text;
    wxString Caption;
    long Style = 0;
};

// The boxes answered since the test began, in order.
const std::vector<AnsweredMessage>& AnsweredMessages();
// The answer for the next box (wxOK, wxYES, wxNO, wxCANCEL); without one a box gets wxOK, or
// wxNO when it asks yes or no.
void QueueMessageAnswer(int answer);

// While it lives, message boxes open as windows of their own (the program's modal box) instead
// of being answered by the test hook.
class RealMessageBoxes {
public:
    RealMessageBoxes();
    ~RealMessageBoxes();
    RealMessageBoxes(const RealMessageBoxes&) = delete;
    RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;
};

// Runs the event loop until the condition holds, however long that takes on a loaded machine
// (the test runner's time limit ends a test that waits for what never comes; a wait that goes
// on says where it waits, now and then, on standard error); true then.
bool PumpUntil(const std::function<bool()>& condition, std::source_location where = std::source_location::current());

// Runs what this process has queued until nothing is left: the display's events that have come
// in, posted events and calls, idle work and the windows waiting to be deleted. What another
// process (the window manager, a program under test) does is waited for by its own condition.
void Settle();

// A tap of the Shift key, which no window acts on, sent behind what was simulated so far (keys,
// clicks, and the messages of this process's other display connections, which are taken before
// they close): once it has come in, so has everything before it. Needs the keyboard focus in
// this process.
class InputMarker {
public:
    InputMarker();
    bool Arrived() const;

private:
    int seen_;
};

// Waits until the keys simulated so far have reached this process and been handled (an
// InputMarker has arrived).
void SettleInput();

// Clicks `button` where the pointer is and waits until the click has come in and been handled:
// a window of this process saw the button go up. Needs the pointer over a window of this process.
void ClickAndSettle(int button = wxMOUSE_BTN_LEFT);

// Whether the window is the active one and the keyboard focus is inside it: keys typed on the
// display reach it.
bool HasKeyboardFocus(wxTopLevelWindow& window);

// Where the build put the program, its UI texts and its tools.
const char* ProgramFolder();
// Loads the program's UI texts into the table once; true when the table holds them.
bool LoadProgramUiTexts();

// A program started in the background; killed and reaped when still running at destruction.
// `environment` entries ("NAME=value") replace or add to this process's environment.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Waits for the end: the exit status, 128 + the signal when a signal ended it; -1 when it
    // never started.
    int WaitExit();

private:
    pid_t pid_ = -1;
};

// The environment of a program that must not touch the user's own files, lock or settings:
// home, runtime, settings and all-users folders below `root`, made here.
std::vector<std::string> PrivateDesktop(const std::string& root);

// The top-level windows of the process titled exactly `title`, once at least one is there,
// however long that takes. Other tests' windows share the display, hence the process.
std::vector<unsigned long> FindWindowsByTitle(pid_t process, const std::string& title);
// The same at this moment: empty when there is none.
std::vector<unsigned long> WindowsByTitleNow(pid_t process, const std::string& title);

// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
bool CloseWindowLikeTheUser(unsigned long window);

// A window property of the root window that holds windows (the window manager's lists).
std::vector<unsigned long> RootWindows(const char* property);
// Where the window manager stacks the client, bottom first; -1 when it does not list it.
int ManagedStackPosition(unsigned long window);
// The window the window manager has active; 0 for none.
unsigned long ActiveWindow();

// Openbox on the test display for the life of the object, as a user's desktop has a window
// manager: it stacks, focuses and minimises the windows. `home` holds its settings.
class WindowManager {
public:
    explicit WindowManager(const std::string& home);
    // True once the window manager has taken the display.
    bool Running();

private:
    ChildProcess process_;
};

// While it lives, the desktop's text scale is `scale`, as GDK_DPI_SCALE or a desktop's text
// scaling sets it (the toolkit's font resolution): windows made meanwhile take text that large.
class DesktopTextScale {
public:
    explicit DesktopTextScale(double scale);
    ~DesktopTextScale();
    DesktopTextScale(const DesktopTextScale&) = delete;
    DesktopTextScale& operator=(const DesktopTextScale&) = delete;

private:
    int before_ = -1;
};

// While it lives, the desktop's theme is dark (its dark variant, as a desktop set to a dark style
// asks of the toolkit): the toolkit's own widgets and the system colours turn dark at once, as
// with GTK_THEME=Adwaita:dark at the program's start.
class DarkDesktopTheme {
public:
    DarkDesktopTheme();
    ~DarkDesktopTheme();
    DarkDesktopTheme(const DarkDesktopTheme&) = delete;
    DarkDesktopTheme& operator=(const DarkDesktopTheme&) = delete;

private:
    int before_ = 0;
};

// While it lives, the program's xdg-open is a script with `body`, found first on PATH (none at
// all when empty: PATH names only an empty folder), and the messages of the libraries below the windows (the one
// that says no browser could be started among them) reach the answered boxes.
class DesktopOpenerStandIn {
public:
    explicit DesktopOpenerStandIn(const std::string& body);
    ~DesktopOpenerStandIn();
    DesktopOpenerStandIn(const DesktopOpenerStandIn&) = delete;
    DesktopOpenerStandIn& operator=(const DesktopOpenerStandIn&) = delete;

private:
    std::unique_ptr<TempDir> folder_;
    std::string path_;
};

}  // namespace tw::test
