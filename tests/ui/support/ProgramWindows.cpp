// Driving a program window from outside its process: start it, find its window on the
// display, close it.
#include "GuiTest.h"
#include "stores/MessageHook.h"
#include "support/TestSupport.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/main/startup/UiResource.h"

// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

// The test process's own environment, which ChildProcess copies into each child it spawns.
extern char** environ;

namespace tw::test {

// Spawns args[0] as given, with no PATH search since posix_spawn and not posix_spawnp is used,
// passing args as argv. The child's environment is `environment` followed by every inherited
// variable that `environment` does not set again. pid_ stays -1 when the spawn fails, which
// WaitExit and the destructor take as nothing to wait for.
ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> entries(environment);
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        // The name keeps its '=', so "HOME=/x" gives "HOME=" and a variable such as "HOMEDIR" is
        // not taken for it. An entry without '=' gives npos + 1 == 0, an empty name, which every
        // own entry starts with.
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        // Own entries come first in `entries`; an inherited one is appended only when no own entry
        // names it.
        for (const std::string& own : environment) replaced = replaced || own.starts_with(name);
        if (!replaced) entries.push_back(text);
    }
    std::vector<char*> envp;
    // envp points into the strings of `entries`, so `entries` must not grow or be destroyed before
    // the spawn below.
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // posix_spawn reports failure by its return value, not through errno.
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
}

// Makes home, run, config and shared folders under `root`, reusing any that exist, and returns the
// environment entries that point a ChildProcess at them. Each test then gets its own home and
// settings.
std::vector<std::string> PrivateDesktop(const std::string& root) {
    const std::filesystem::path base(root);
    for (const char* folder : {"home", "run", "config", "shared"}) std::filesystem::create_directories(base / folder);
    // The runtime folder is given owner-only access, as XDG_RUNTIME_DIR requires.
    std::filesystem::permissions(base / "run", std::filesystem::perms::owner_all);
    return {"HOME=" + (base / "home").string(), "XDG_RUNTIME_DIR=" + (base / "run").string(),
            "XDG_CONFIG_HOME=" + (base / "config").string(), "TW_SHARED_ROOT=" + (base / "shared").string()};
}

// A child still running is killed outright and then reaped, so no zombie is left behind. After
// WaitExit, pid_ is -1 and nothing is done here.
ChildProcess::~ChildProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

// Blocks until the child ends and returns its exit code, or 128 plus the signal number when a
// signal ended it, as shells report it (SIGKILL, 9, gives 137). Returns -1 when nothing was
// started or the child was already waited for.
int ChildProcess::WaitExit() {
    if (pid_ <= 0) return -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Cleared so that the destructor never signals a pid that has been reaped and may be reused.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One xdotool search over all windows of `process`, the title anchored with ^ and $ so that the
// whole title must match; the title is read as a regular expression. The ids are read in decimal,
// one per line, until the first text that is not a number. A failed or empty search gives an empty
// vector.
std::vector<unsigned long> WindowsByTitleNow(pid_t process, const std::string& title) {
    std::string out;
    RunCommand({"xdotool", "search", "--all", "--pid", std::to_string(process), "--name", "^" + title + "$"}, &out);
    std::vector<unsigned long> windows;
    std::istringstream lines(out);
    for (unsigned long window = 0; lines >> window;) windows.push_back(window);
    return windows;
}

std::vector<unsigned long> FindWindowsByTitle(pid_t process, const std::string& title) {
    // xdotool gives up on its first X error: a window that closes while it walks the tree (a
    // splash going away) ends a search early, so the search is asked again until it finds one.
    std::vector<unsigned long> windows;
    // `windows` keeps the last search's result, so it is empty if no search found a window before
    // PumpUntil returned.
    PumpUntil([&] {
        windows = WindowsByTitleNow(process, title);
        return !windows.empty();
    });
    return windows;
}

// Sends the WM_PROTOCOLS / WM_DELETE_WINDOW client message that a window manager sends when the
// user closes a window, over a fresh connection to DISPLAY. The result only says that the event
// was sent, not that the window closed.
bool CloseWindowLikeTheUser(unsigned long window) {
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display.get(), window, False, NoEventMask, &event) != 0;
    XFlush(display.get());
    return sent;
}

// Reads a list of window ids from a property of the root window, such as the lists an EWMH window
// manager keeps there. Returns empty when there is no display, when the read fails, or when the
// property is missing or is not a list of 32-bit windows. At most 4096 ids are read.
std::vector<unsigned long> RootWindows(const char* property) {
    std::vector<unsigned long> windows;
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) return windows;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), XInternAtom(display.get(), property, False),
                           0, 4096, False, XA_WINDOW, &type, &format, &count, &after, &data) != Success)
        return windows;
    // From here on the reply is freed with XFree on every return path, also when its type does not
    // match.
    const std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
    if (type == XA_WINDOW && format == 32 && data) {
        // Xlib hands format-32 data to the client as an array of long, so each id is one unsigned
        // long.
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        windows.assign(ids, ids + count);
    }
    return windows;
}

// The window's index in the stacking list, which EWMH orders from bottom to top: in {a, b, w}, w
// gives 2 and is topmost. Returns -1 when the window manager does not list the window.
int ManagedStackPosition(unsigned long window) {
    const auto stack = RootWindows("_NET_CLIENT_LIST_STACKING");
    const auto found = std::find(stack.begin(), stack.end(), window);
    return found == stack.end() ? -1 : static_cast<int>(found - stack.begin());
}

// 0 when the window manager sets no active window.
unsigned long ActiveWindow() {
    const auto active = RootWindows("_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

// openbox is started at once, with its HOME and config folder inside `home`, so it reads no
// settings from outside the test.
WindowManager::WindowManager(const std::string& home)
    : process_({"/usr/bin/openbox", "--sm-disable"}, {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config"}) {}

// True once the spawn succeeded and the root window carries _NET_SUPPORTING_WM_CHECK, which an
// EWMH window manager sets once it manages the screen.
bool WindowManager::Running() {
    return process_.Started() &&
           PumpUntil([] { return !RootWindows("_NET_SUPPORTING_WM_CHECK").empty(); });
}

// Puts a folder of its own in front of PATH, holding an xdg-open script whose lines are `body`.
// With an empty body PATH becomes that empty folder alone, so no command is found by PATH. path_
// keeps the old PATH, or "" when none was set, for the destructor to restore.
DesktopOpenerStandIn::DesktopOpenerStandIn(const std::string& body)
    : folder_(std::make_unique<TempDir>()), path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    if (!body.empty()) {
        const std::filesystem::path opener = folder_->path() / "xdg-open";
        WriteFileBytes(opener, "#!/bin/sh\n" + body);
        // Owner read, write and execute, so that the script can run.
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    }
    // Found first; without a script, found nowhere.
    ::setenv("PATH", (body.empty() ? folder_->str() : folder_->str() + ":" + path_).c_str(), 1);
    tw::ui::RouteLibraryMessagesToWindows();
}

DesktopOpenerStandIn::~DesktopOpenerStandIn() {
    SetMessageBoxHook({});
    ::setenv("PATH", path_.c_str(), 1);
}

namespace {

// The toolkit's settings object and its accessors; the toolkit is in the process already.
struct TToolkitSettings {
    using TDefault = void* (*)();
    using TAccess = void (*)(void*, const char*, ...);
    // Found by name in the libraries already loaded; each is null when its library is not. Get and
    // Set take property name / value pairs ended by nullptr.
    TDefault Default = reinterpret_cast<TDefault>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    TAccess Get = reinterpret_cast<TAccess>(dlsym(RTLD_DEFAULT, "g_object_get"));
    TAccess Set = reinterpret_cast<TAccess>(dlsym(RTLD_DEFAULT, "g_object_set"));
    // nullptr unless all three functions were found, and callers then change nothing.
    void* Settings() const { return Default && Get && Set ? Default() : nullptr; }
};

// 96 dpi is 98304 in these units; a scale of 1.5 gives 147456.
constexpr int kStandardDpi = 96 * 1024;  // the toolkit counts 1024ths of a dot per inch

// The theme's name set again, as a desktop does when its style changes: wxWidgets forgets the
// system colours it read only when it hears of a new theme name.
void AnnounceThemeChange(const TToolkitSettings& toolkit, void* settings) {
    using TFree = void (*)(void*);
    // g_object_get returns a string property as a copy that the caller must free with g_free.
    const auto release = reinterpret_cast<TFree>(dlsym(RTLD_DEFAULT, "g_free"));
    char* name = nullptr;
    toolkit.Get(settings, "gtk-theme-name", &name, nullptr);
    // Without a theme name or g_free, no change is announced.
    if (!name || !release) return;
    toolkit.Set(settings, "gtk-theme-name", name, nullptr);
    release(name);
}

}  // namespace

// Saves the toolkit's text dpi in before_ and sets 96 dpi times `scale`, truncated to an int; the
// destructor sets before_ again.
DesktopTextScale::DesktopTextScale(double scale) {
    const TToolkitSettings toolkit;
    void* settings = toolkit.Settings();
    if (!settings) return;
    toolkit.Get(settings, "gtk-xft-dpi", &before_, nullptr);
    toolkit.Set(settings, "gtk-xft-dpi", static_cast<int>(kStandardDpi * scale), nullptr);
}

DesktopTextScale::~DesktopTextScale() {
    const TToolkitSettings toolkit;
    if (void* settings = toolkit.Settings()) toolkit.Set(settings, "gtk-xft-dpi", before_, nullptr);
}

// Saves the dark-theme preference in before_ and turns it on, then announces a theme change so
// that wxWidgets reads the colours again. The destructor restores the preference and announces the
// change again.
DarkDesktopTheme::DarkDesktopTheme() {
    const TToolkitSettings toolkit;
    void* settings = toolkit.Settings();
    if (!settings) return;
    toolkit.Get(settings, "gtk-application-prefer-dark-theme", &before_, nullptr);
    toolkit.Set(settings, "gtk-application-prefer-dark-theme", 1, nullptr);
    AnnounceThemeChange(toolkit, settings);
}

DarkDesktopTheme::~DarkDesktopTheme() {
    const TToolkitSettings toolkit;
    void* settings = toolkit.Settings();
    if (!settings) return;
    toolkit.Set(settings, "gtk-application-prefer-dark-theme", before_, nullptr);
    AnnounceThemeChange(toolkit, settings);
}

// Loads the program's texts only while the string table is empty, so later calls in the same
// process return true without loading. Success is a return value of exactly 1 from LoadUiResource.
bool LoadProgramUiTexts() {
    if (!g_UiStringTable.IsEmpty()) return true;
    const std::string folder = ProgramFolder();
    // Each byte of the folder becomes one wchar_t, so only an ASCII path comes through unchanged.
    return LoadUiResource(std::wstring(folder.begin(), folder.end())) == 1;
}

}  // namespace tw::test
