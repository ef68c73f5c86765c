// The ribbon's service page: the state of the service program as this program sees it (the
// service owns the tasks while it runs) and its start and stop through the user's systemd
// (`systemctl --user`, the unit scripts/install-user-service installs).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxWindow;

class CServiceControl {
public:
    // How long a service that systemd started or stopped may take to take or give up the tasks.
    static constexpr std::chrono::seconds kHandOverWait{30};
    // The states of the page's text (those of the frame's rules): 1 stopped, 2 starting,
    // 3 stopping, 4 running.
    static constexpr int kStopped = 1;
    static constexpr int kStarting = 2;
    static constexpr int kStopping = 3;
    static constexpr int kRunning = 4;
    // True while the service owns the tasks; by default the task manager's client mode.
    using TOwnsTasks = std::function<bool()>;
    // Runs the command without blocking the window; `done` gets its exit status and output.
    using TDone = std::function<void(int status, const std::string& output)>;

    CServiceControl();
    ~CServiceControl();

    void SetOwnsTasks(TOwnsTasks owns) { owns_ = std::move(owns); }
    // The parent of the message that a command failed.
    void SetParent(wxWindow* parent) { parent_ = parent; }

    int State() const;
    void Start() { Run("start", kStarting); }
    void Stop() { Run("stop", kStopping); }

private:
    void Run(const char* verb, int pending);

    TOwnsTasks owns_;
    wxWindow* parent_ = nullptr;
    // The command under way, shown until the service changed hands or the wait ran out.
    int pending_ = 0;
    std::chrono::steady_clock::time_point pendingUntil_{};
    // Cleared when the control goes, so a command that ends later finds nothing to report to.
    std::shared_ptr<CServiceControl*> self_;
};

// The unit the install script writes.
inline constexpr char kServiceUnit[] = "tarnwell-service.service";
