#include "ui/controls/widgets/DesktopOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/timer.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/NoDestructor.h"
#include "stores/MessageHook.h"
#include "ui/controls/texts/OpenerTexts.h"

extern char** environ;

namespace tw::ui {

namespace {

// The openers still running. The opener may wait for the browser it started (a desktop without
// a session service), so nothing waits for it: the user-interface thread looks now and then.
class COpenerWatch : public wxTimer {
public:
    void Add(pid_t pid, OpenerFailed onFailed) {
        pending_.push_back({pid, std::move(onFailed)});
        if (!IsRunning()) Start(kLookEveryMs);
    }

    void Notify() override {
        std::vector<std::pair<OpenerFailed, std::wstring>> failures;
        std::erase_if(pending_, [&](Pending& opener) {
            int status = 0;
            const pid_t ended = ::waitpid(opener.Pid, &status, WNOHANG);
            if (ended == 0 || (ended < 0 && errno == EINTR)) return false;
            if (ended == opener.Pid && WIFEXITED(status) && opener.OnFailed) {
                std::wstring reason = OpenerExitReason(WEXITSTATUS(status));
                if (!reason.empty()) failures.emplace_back(std::move(opener.OnFailed), std::move(reason));
            }
            return true;
        });
        if (pending_.empty()) Stop();
        // After the list is settled: a box runs a loop of its own, in which this runs again.
        for (const auto& [onFailed, reason] : failures) onFailed(reason);
    }

private:
    static constexpr int kLookEveryMs = 200;
    struct Pending {
        pid_t Pid;
        OpenerFailed OnFailed;
    };
    std::vector<Pending> pending_;
};

// Never destroyed: it must not outlive the toolkit in a destructor at exit.
COpenerWatch& OpenerWatch() {
    static NoDestructor<COpenerWatch> watch;
    return watch.get();
}

class SpawnActions {
public:
    SpawnActions() {
        posix_spawn_file_actions_init(&actions_);
        // The opener may start the browser, which lives on after the program: it must hold none
        // of the program's files (the single-instance lock among them).
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

void TellNoBrowser(const wxString& page, const std::wstring& reason) {
    ShowMessageBox(kProductTitle, NoBrowserMessage(page.ToStdWstring(), reason), MessageIcon::Error);
}

// Starts the opener for `target`; the user is told about `page` when it cannot show it.
bool OpenShowingFailure(const wxString& target, const wxString& page) {
    const std::wstring reason = StartDesktopOpener(std::string(target.utf8_str()),
                                                   [page](const std::wstring& late) { TellNoBrowser(page, late); });
    if (reason.empty()) return true;
    TellNoBrowser(page, reason);
    return false;
}

bool HasScheme(const wxString& url, const wxString& scheme) { return url.Lower().StartsWith(scheme); }

}  // namespace

std::wstring StartDesktopOpener(const std::string& target, OpenerFailed onFailed) {
    std::string program = kDesktopOpener;
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    const SpawnActions actions;
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv, environ);
    if (error != 0) return OpenerStartReason(error);
    OpenerWatch().Add(pid, std::move(onFailed));
    return {};
}

}  // namespace tw::ui

bool OpenInBrowser(const wxString& url) {
    if (!tw::ui::HasScheme(url, "http://") && !tw::ui::HasScheme(url, "https://")) return false;
    return tw::ui::OpenShowingFailure(url, url);
}

bool OpenFileInBrowser(const wxString& path) {
    const wxFileName file(path);
    if (!file.IsAbsolute() || !file.FileExists()) return false;
    return tw::ui::OpenShowingFailure(wxFileName::FileNameToURL(file), path);
}
