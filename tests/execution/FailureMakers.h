// What makes a run fail for real: a MariaDB server of one test alone, started from the installed
// data folder the test peers are copied from, which a test may kill under a running backup
// without touching the shared peers; a small disk that fills up; a folder mounted read-only; a
// file that no save can replace; and a program of its own that a test kills at a chosen point of
// a run.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/UniqueFd.h"
#include "support/TestSupport.h"

namespace tw::test {

// Kills the process at once (SIGKILL), when there is one, and waits for it to end.
inline void KillAndWait(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = 0;
}

// A MariaDB server of one test alone.
class PrivateMariaDb {
public:
    PrivateMariaDb() = default;
    ~PrivateMariaDb() { Kill(); }
    PrivateMariaDb(const PrivateMariaDb&) = delete;
    PrivateMariaDb& operator=(const PrivateMariaDb&) = delete;

    // Starts the server in `folder` with `extra` options (a data folder left there by an earlier
    // start is used again); empty when it runs, else what went wrong. It keeps its port from an
    // earlier start while that is free. A port another process took between its choice and the
    // server's bind is left to that process: the server moves to another one, as it does when
    // what answers on its port is another server (another test's, which would let the test in).
    std::string Start(const std::filesystem::path& folder, const std::vector<std::string>& extra = {}) {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (!fs::exists(folder / "data")) {
            const char* source = std::getenv("TW_MARIADB_TEMPLATE");
            if (!source || !*source) return "TW_MARIADB_TEMPLATE is not set (run the tests through ./test)";
            fs::create_directories(folder / "tmp", ec);
            fs::copy(source, folder / "data", fs::copy_options::recursive, ec);
            if (ec) return "cannot copy the data folder: " + ec.message();
            fs::remove(folder / "data" / ".done", ec);
        }
        socket_ = (folder / "s.sock").string();
        for (int tries = 0; tries < kPortTries; ++tries) {
            if (port_ == 0) port_ = FreePort();
            if (port_ == 0) return "no free port";
            if (const std::string failure = Launch(folder, extra); failure != kPortTaken) return failure;
            port_ = 0;
        }
        return "every port tried was taken";
    }

    // The port the next start tries first (a test's way to give it a taken one).
    void UsePort(unsigned port) { port_ = port; }

    MariaDbPeer Peer() const {
        MariaDbPeer peer;
        peer.host = "127.0.0.1";
        peer.port = port_;
        peer.user = "root";
        return peer;
    }

    // Shuts the server down as an administrator would, and waits for it.
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }

    // Kills the server at once, as a crash would, and waits for it.
    void Kill() { KillAndWait(pid_); }

private:
    static constexpr int kPortTries = 20;
    static constexpr const char* kPortTaken = "port taken";

    // Starts mariadbd on port_ and waits until it answers as itself or ends: empty when it runs,
    // kPortTaken when another process holds the port, else what went wrong.
    std::string Launch(const std::filesystem::path& folder, const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"mariadbd", "--no-defaults"};
        if (::geteuid() == 0) args.push_back("--user=root");
        for (const std::string& arg :
             {"--datadir=" + (folder / "data").string(), std::string("--bind-address=127.0.0.1"),
              "--port=" + std::to_string(port_), "--socket=" + socket_,
              "--pid-file=" + (folder / "s.pid").string(), "--log-error=" + (folder / "error.log").string(),
              "--tmpdir=" + (folder / "tmp").string(), std::string("--skip-grant-tables"),
              std::string("--skip-name-resolve"), std::string("--innodb-buffer-pool-size=64M"),
              std::string("--innodb-log-file-size=16M"), std::string("--max-allowed-packet=64M")})
            args.push_back(arg);
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::error_code ec;
        std::filesystem::remove(folder / "error.log", ec);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        if (pid_ < 0) return "cannot start mariadbd";
        // The server's start takes what it takes: the wait ends when it answers or ends.
        for (;;) {
            if (AnswersAsItself()) return {};
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                const std::string log = ReadFileBytes(folder / "error.log");
                if (log.find("Address already in use") != std::string::npos) return kPortTaken;
                return "mariadbd ended: " + log;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // Whether the server on port_ is this one (its socket is ours), not another that holds the port.
    bool AnswersAsItself() const {
        const auto socket = RunStockClient(Peer(), "SELECT @@socket;");
        return socket && *socket == socket_ + "\n";
    }

    static unsigned FreePort() {
        const UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 0;
        return ntohs(address.sin_port);
    }

    pid_t pid_ = 0;
    unsigned port_ = 0;
    std::string socket_;
};

// A mount on a folder or file for as long as this lives. Mounting needs root, as the test
// command runs.
class ScopedMount {
public:
    ScopedMount(const char* source, const std::filesystem::path& target, const char* type, unsigned long flags,
                const std::string& options)
        : target_(target) {
        mounted_ = ::mount(source, target.c_str(), type, flags, options.empty() ? nullptr : options.c_str()) == 0;
    }
    ~ScopedMount() {
        if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    bool Mounted() const { return mounted_; }

private:
    std::filesystem::path target_;
    bool mounted_ = false;
};

// A small file system of its own (tmpfs) mounted on a folder, so that a run meets a full disk
// for real.
class SmallDisk : public ScopedMount {
public:
    SmallDisk(const std::filesystem::path& folder, const std::string& size)
        : ScopedMount("tmpfs", MadeFolder(folder), "tmpfs", 0, "size=" + size + ",mode=0700") {}

private:
    static const std::filesystem::path& MadeFolder(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        return folder;
    }
};

// A folder bound over itself read-only, as a file system mounted read-only: it reads as ever,
// but nothing in it can be made, written or renamed (EROFS).
class ReadOnlyFolder : public ScopedMount {
public:
    explicit ReadOnlyFolder(const std::filesystem::path& folder)
        : ScopedMount(folder.c_str(), folder, nullptr, MS_BIND, {}) {
        readOnly_ =
            Mounted() && ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    bool ReadOnly() const { return readOnly_; }

private:
    bool readOnly_ = false;
};

// A file bound over itself: it reads as ever, but a rename over it fails (EBUSY), as a save of
// it does.
class PinnedFile : public ScopedMount {
public:
    explicit PinnedFile(const std::filesystem::path& file) : ScopedMount(file.c_str(), file, nullptr, MS_BIND, {}) {}
};

// A program started with this process's environment, its output going to a file, killed (and
// waited for) at the latest when this ends.
class ChildProgram {
public:
    ChildProgram(const std::vector<std::string>& args, const std::string& outputFile) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> copies = args;
        std::vector<char*> argv;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProgram() { Kill(); }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // Whether it has ended (or never started).
    bool Ended() {
        if (pid_ <= 0) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = 0;
        return true;
    }

    // Kills it at once, as a crash or a power cut of the program would, and waits for it.
    void Kill() { KillAndWait(pid_); }

private:
    pid_t pid_ = 0;
};

// Runs the test `filter` of this program in a process of its own with `settings` in its
// environment, and kills it once it connects to `upload` (a server that takes the connection and
// never answers): a backup run killed between its commit and its history. False when the process
// ended before it connected (its output is in `logFile`).
inline bool KillAtItsUpload(SilentServer& upload, const std::vector<std::pair<const char*, std::string>>& settings,
                            const std::string& filter, const std::string& logFile) {
    for (const auto& [name, value] : settings) ::setenv(name, value.c_str(), 1);
    ChildProgram child({std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
                        "--gtest_filter=" + filter},
                       logFile);
    for (const auto& setting : settings) ::unsetenv(setting.first);
    const bool connected = upload.AcceptOneUnless([&child] { return child.Ended(); });
    child.Kill();
    return connected;
}

}  // namespace tw::test
