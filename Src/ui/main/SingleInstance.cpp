/*
 * Keeps one running copy per user. The first start takes a lock file and listens on a local
 * socket; a later start that finds the lock held connects and sends a restore code instead. The
 * listener thread reads the code from each peer, calls the restore callback and answers with one
 * byte. A stop event lets the destructor wake the thread and join it before closing the socket.
 */
#include "ui/main/SingleInstance.h"

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/KnownFolders.h"
#include "platform/Messages.h"

namespace {

constexpr char kInstanceRole[] = "com";
constexpr char kAnswer = 1;
// A peer that connects and sends nothing does not hold the listener up for long.
constexpr int kPeerReadMs = 1000;

// The message code's own bytes in host order; both ends run on the same machine, so they compare
// equal.
std::string CodeBytes() {
    const std::uint32_t code = WM_SECOND_INSTANCE;
    return std::string(reinterpret_cast<const char*>(&code), sizeof code);
}

// Gathers exactly size bytes, waiting at most timeoutMs before each read; a timeout, an error or a
// closed peer gives false. recv does not block because the wait came first.
bool ReadExactly(int fd, char* data, std::size_t size, int timeoutMs) {
    std::size_t done = 0;
    while (done < size) {
        if (tw::WaitReadable({fd}, timeoutMs) != 0) return false;
        const ssize_t got = ::recv(fd, data + done, size - done, MSG_DONTWAIT);
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

std::filesystem::path CSingleInstance::LockPath() {
    const std::filesystem::path runtime = tw::RuntimeFolder();
    // An empty runtime folder gives an empty path, which Start treats as running alone.
    return runtime.empty() ? runtime : runtime / (tw::LinkObjectName(kInstanceRole) + ".lock");
}

std::filesystem::path CSingleInstance::SocketPath() { return tw::LinkPath(kInstanceRole); }

CSingleInstance::Role CSingleInstance::Start(std::function<void()> onRestore) {
    const std::filesystem::path lockPath = LockPath();
    const std::filesystem::path socketPath = SocketPath();
    if (lockPath.empty() || socketPath.empty()) return Role::Alone;
    if (!lock_.TryLock(lockPath)) {
        // TryLock failed without another holder, so this start runs alone.
        if (!tw::LockFile::IsHeldByAnyone(lockPath)) return Role::Alone;
        // The role stays Second whether or not the restore was answered.
        if (!SendRestore(kRestoreWaitMs)) std::fprintf(stderr, "tarnwell: the running program did not answer\n");
        return Role::Second;
    }
    onRestore_ = std::move(onRestore);
    // The lock is already held here, so a failure leaves this start First, only unreachable for
    // later starts.
    if (!stop_.Create() || !listener_.Listen(socketPath)) {
        std::fprintf(stderr, "tarnwell: cannot listen for a second start\n");
        return Role::First;
    }
    // Without the thread a second start finds nobody to answer and ends all the same.
    if (!listenerThread_.Start([this] {
            Listen();
            return 0;
        }))
        std::fprintf(stderr, "tarnwell: cannot listen for a second start\n");
    return Role::First;
}

CSingleInstance::~CSingleInstance() { StopListening(); }

void CSingleInstance::StopListening() {
    if (listenerThread_.IsStarted()) {
        // Every wait of the listener also watches the stop: it ends within a client's read.
        stop_.Set();
        listenerThread_.Join(tw::kInfinite);
    }
    // Closed after the join, so the thread never waits on a closed descriptor.
    listener_.Close();
}

void CSingleInstance::Listen() {
    for (;;) {
        const int ready = tw::WaitReadable({stop_.Fd(), listener_.Fd()}, -1);
        // Only the listener's index goes on; the stop, a failure or any other result ends the
        // thread.
        if (ready != 1) return;
        const tw::UniqueFd peer = listener_.Accept();
        // A failed accept is skipped; peers are served one at a time on this thread.
        if (peer) Serve(peer.get());
    }
}

void CSingleInstance::Serve(int fd) const {
    const std::string expected = CodeBytes();
    std::string code(expected.size(), '\0');
    // A peer that sends too little, too late or another code is dropped without a restore or an
    // answer.
    if (!ReadExactly(fd, code.data(), code.size(), kPeerReadMs) || code != expected) return;
    if (onRestore_) onRestore_();
    // The answer follows the callback, so the second start learns that the restore ran.
    tw::WriteAll(fd, std::string(1, kAnswer));
}

bool CSingleInstance::SendRestore(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto left = [&deadline] {
        // Milliseconds left until the deadline, clamped to 0 once it has passed.
        return static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                   .count()));
    };
    // The first start may hold the lock a moment before it listens.
    for (;;) {
        const tw::UniqueFd fd = tw::ConnectLink(SocketPath());
        if (fd && tw::WriteAll(fd.get(), CodeBytes())) {
            char answer = 0;
            // A connection that took the code ends the loop whatever the answer; the read waits
            // only for the time left.
            return ReadExactly(fd.get(), &answer, 1, left()) && answer == kAnswer;
        }
        if (left() == 0) return false;
        // Retries every 50 ms while time is left.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
