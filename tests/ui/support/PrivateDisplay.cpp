#include "PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace tw::test {

namespace {

constexpr int kStartSeconds = 60;

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void RunServer(int readyFd, pid_t parent, const char* screen) {
    // The server goes when the test process goes, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    // dup2 onto itself would keep the close-on-exec flag.
    if (readyFd == 3 ? fcntl(3, F_SETFD, 0) < 0 : dup2(readyFd, 3) < 0) _exit(127);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
}

}  // namespace

std::string PrivateDisplay::Start() {
    // The tests of a small screen name theirs (WIDTHxHEIGHTxDEPTH); read before the fork, where
    // the child may call only what is safe between fork and exec.
    const char* const wanted = std::getenv("TW_TEST_SCREEN");
    const std::string screen = wanted && *wanted ? wanted : "1280x1024x24";
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        const int error = errno;
        close(ready[0]);
        close(ready[1]);
        return std::string("fork: ") + std::strerror(error);
    }
    if (pid_ == 0) RunServer(ready[1], parent, screen.c_str());
    close(ready[1]);

    // The server writes its display number and a line end once it accepts clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
    std::string failure;
    while (number.empty() || number.back() != '\n') {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            failure = "Xvfb did not start within " + std::to_string(kStartSeconds) + " s";
            break;
        }
        pollfd wait{ready[0], POLLIN, 0};
        const int polled = poll(&wait, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled < 0) {
            failure = std::string("poll: ") + std::strerror(errno);
            break;
        }
        if (polled == 0) continue;
        char buffer[32];
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            failure = "Xvfb ended before it took a display (is it installed?)";
            break;
        }
        number.append(buffer, static_cast<size_t>(got));
    }
    close(ready[0]);
    if (!failure.empty()) return failure;
    number.pop_back();
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return {};
}

PrivateDisplay::~PrivateDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace tw::test
