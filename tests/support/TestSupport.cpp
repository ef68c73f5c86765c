/*
 * Helpers shared by the tests. They read peer settings from TW_ environment variables and run a
 * child program with its stdin fed and stdout collected through pipes. The mariadb command-line
 * client is called through that runner. Also here: temporary folders, whole-file byte I/O, UTC and
 * local conversions of civil times, a scope that swaps TZ, and a loopback TCP listener that only
 * accepts. RunCommand depends on FeedAndCollect, which keeps SIGPIPE blocked while it writes.
 */
#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace tw::test {

// Only the exact value "1" counts; an unset variable reads as empty.
bool PeersUp() { return PeerEnv("TW_PEERS_UP") == "1"; }

std::string PeerEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Reads TW_<prefix>_HOST, _PORT, _SOCKET, _USER, _PASSWORD and _DATADIR. Host and port are
// required and the rest may be empty. A port that isn't a number throws from stoul.
std::optional<MariaDbPeer> FindMariaDb(const char* prefix) {
    const std::string p = std::string("TW_") + prefix + "_";
    MariaDbPeer peer;
    peer.host = PeerEnv((p + "HOST").c_str());
    const std::string port = PeerEnv((p + "PORT").c_str());
    if (peer.host.empty() || port.empty()) return std::nullopt;
    peer.port = static_cast<unsigned>(std::stoul(port));
    peer.socket = PeerEnv((p + "SOCKET").c_str());
    peer.user = PeerEnv((p + "USER").c_str());
    peer.password = PeerEnv((p + "PASSWORD").c_str());
    peer.datadir = PeerEnv((p + "DATADIR").c_str());
    return peer;
}

namespace {

// While it lives, SIGPIPE is held back from this thread: a write to a program that has ended
// fails with EPIPE instead of killing the test. The signal the write raised is taken away
// before the thread's mask is put back.
class SigpipeHeldBack {
public:
    // Blocks SIGPIPE for this thread only, keeping the previous mask to restore.
    SigpipeHeldBack() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
    }
    ~SigpipeHeldBack() {
        sigset_t pending;
        sigpending(&pending);
        // Takes a pending SIGPIPE away only when the caller had it unblocked; a zero timeout makes
        // sigtimedwait return at once, and only EINTR retries.
        if (sigismember(&pending, SIGPIPE) == 1 && sigismember(&saved_, SIGPIPE) == 0) {
            const timespec now{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    SigpipeHeldBack(const SigpipeHeldBack&) = delete;
    SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

private:
    sigset_t pipe_;
    sigset_t saved_;
};

// Feeds `input` to `in` and collects `out` at the same time, so that a program that answers
// before it has read everything never waits on a full pipe while this waits on it; a program
// that stops reading (or ends) gets no more input. Closes both.
std::string FeedAndCollect(int in, int out, const std::string& input) {
    const SigpipeHeldBack held;
    std::string collected;
    std::size_t off = 0;
    // With no input, stdin is closed at once so the child sees end of file. Otherwise writes are
    // made non-blocking, so a full pipe never stalls the loop while output waits to be read.
    if (input.empty()) {
        ::close(in);
        in = -1;
    } else {
        ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) | O_NONBLOCK);
    }
    char buf[65536];
    // Runs until output ends; stdin is polled only while it is still open.
    while (out >= 0) {
        pollfd waits[2] = {{out, POLLIN, 0}, {in, POLLOUT, 0}};
        if (::poll(waits, in >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (in >= 0 && waits[1].revents != 0) {
            const ssize_t n = ::write(in, input.data() + off, input.size() - off);
            if (n > 0) off += static_cast<std::size_t>(n);
            // A hard error such as EPIPE, or all input sent, closes stdin; EAGAIN and EINTR just
            // wait for the next poll.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || off == input.size()) {
                ::close(in);
                in = -1;
            }
        }
        if (waits[0].revents != 0) {
            const ssize_t n = ::read(out, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // End of file or a read error closes the output, which ends the loop.
            if (n <= 0) {
                ::close(out);
                out = -1;
            } else {
                collected.append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    // Stdin can still be open when output ended first.
    if (in >= 0) ::close(in);
    return collected;
}

}  // namespace

// Returns the child's exit code, or -1 if a pipe, the fork or a normal exit fails. A program that
// can't be started gives 127. O_CLOEXEC keeps the pipe ends out of the new program except the
// copies made onto 0 and 1; stderr is inherited.
int RunCommand(const std::vector<std::string>& args, std::string* out, const std::string& input) {
    int inPipe[2], outPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) != 0) return -1;
    if (pipe2(outPipe, O_CLOEXEC) != 0) return -1;
    // Built before the fork: the child of a threaded process must not allocate (another
    // thread may have held the allocator's lock at the fork, and the child would wait forever).
    std::vector<char*> argv;
    // Built before the fork: the child of a threaded process must not allocate.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes the child's ends so output reaches end of file once the child exits.
    close(inPipe[0]);
    close(outPipe[1]);
    std::string collected = FeedAndCollect(inPipe[1], outPipe[0], input);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (out) *out = std::move(collected);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the client through sh, with every value passed as a positional parameter ($0 to $5) instead
// of being pasted into the command text. ${4:+...} adds -D only when a database is given. The SQL
// goes in on stdin and the batch output is returned. On a non-zero exit the captured stderr goes
// into error.
std::optional<std::string> RunStockClient(const MariaDbPeer& peer, const std::string& sql, const std::string& database,
                                          std::string* error) {
    TempDir tmp;
    const auto errFile = tmp.path() / "stderr";
    std::vector<std::string> args = {"sh",
                                     "-c",
                                     "exec mariadb --no-defaults --batch --skip-column-names --binary-mode "
                                     "-h \"$0\" -P \"$1\" -u \"$2\" --password=\"$3\" ${4:+-D \"$4\"} 2>\"$5\"",
                                     peer.host,
                                     std::to_string(peer.port),
                                     peer.user,
                                     peer.password,
                                     database,
                                     errFile.string()};
    std::string out;
    const int rc = RunCommand(args, &out, sql);
    if (rc != 0) {
        if (error) *error = ReadFileBytes(errFile);
        return std::nullopt;
    }
    return out;
}

// Tries fresh random suffixes until create_directory makes a new folder, so an existing one is
// never reused.
TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("tw-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(path_)) break;
    }
}

// Errors are ignored so the destructor never throws.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// Two upper-case digits per byte, high half first: byte 0x3A gives "3A".
std::string HexOf(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// A file that can't be opened gives an empty string.
std::string ReadFileBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

std::tm CivilTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies; timegm ignores it.
    tm.tm_isdst = -1;
    return tm;
}

}  // namespace

std::int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm = CivilTime(year, month, day, hour, minute, second);
    return static_cast<std::int64_t>(::timegm(&tm));
}

// Reads the fields as local time under the current TZ, so a ZoneScope decides the result.
std::int64_t LocalClock(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm = CivilTime(year, month, day, hour, minute, second);
    return static_cast<std::int64_t>(std::mktime(&tm));
}

// Keeps the previous TZ, if any, for the destructor to restore or unset; tzset makes each change
// apply to later conversions.
ZoneScope::ZoneScope(const char* zone) {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    ::setenv("TZ", zone, 1);
    ::tzset();
}

ZoneScope::~ZoneScope() {
    if (saved_)
        ::setenv("TZ", saved_->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// The address is zeroed, so bind uses port 0 on loopback and the system picks a free port, which
// getsockname then reads back.
SilentServer::SilentServer() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd_, 4);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

SilentServer::~SilentServer() {
    if (accepted_ >= 0) ::close(accepted_);
    if (fd_ >= 0) ::close(fd_);
}

// Keeps only the latest accepted connection, closing any earlier one; a failed accept leaves -1.
void SilentServer::AcceptOne() {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted_ >= 0) ::close(accepted_);
    accepted_ = fd;
}

// Polls in 50 ms slices so gaveUp is checked between them. Returns true once a connection is
// accepted, false if accept fails or the caller gives up.
bool SilentServer::AcceptOneUnless(const std::function<bool()>& gaveUp) {
    for (;;) {
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, 50) == 1) {
            AcceptOne();
            return accepted_ >= 0;
        }
        if (gaveUp()) return false;
    }
}

}  // namespace tw::test
