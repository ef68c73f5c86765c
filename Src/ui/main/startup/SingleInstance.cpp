#include "ui/main/startup/SingleInstance.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/KnownFolders.h"
#include "platform/Messages.h"

namespace {

constexpr char kInstanceRole[] = "com";
constexpr char kAnswer = 1;
// How long a peer has to send its code; peers are served side by side.
constexpr int kPeerReadMs = 1000;
// Peers connected and not yet done with; beyond this the one waiting longest is dropped.
constexpr std::size_t kMaxWaitingPeers = 16;

std::string CodeBytes() {
    const std::uint32_t code = WM_SECOND_INSTANCE;
    return std::string(reinterpret_cast<const char*>(&code), sizeof code);
}

using Clock = std::chrono::steady_clock;

// A connected peer: the bytes of its code read so far, and until when it may send the rest.
struct Peer {
    tw::UniqueFd fd;
    std::string code;
    Clock::time_point deadline;
};

enum class PeerState { Waiting, Asked, Done };

// The time until the first peer's is up; without peers, no limit.
int MsUntilFirstDeadline(const std::vector<Peer>& peers) {
    if (peers.empty()) return -1;
    const auto first = std::min_element(peers.begin(), peers.end(),
                                        [](const Peer& a, const Peer& b) { return a.deadline < b.deadline; });
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(first->deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}

// Reads what a peer sent: Asked once its code is the restore code, Done once it sent another,
// left or ran out of time, else Waiting.
PeerState ReadPeer(Peer& peer, bool readable, Clock::time_point now) {
    const std::string expected = CodeBytes();
    if (readable) {
        char bytes[sizeof(std::uint32_t)];
        const ssize_t got = ::recv(peer.fd.get(), bytes, expected.size() - peer.code.size(), MSG_DONTWAIT);
        if (got > 0)
            peer.code.append(bytes, static_cast<std::size_t>(got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR))
            return PeerState::Done;
        if (peer.code.size() == expected.size()) return peer.code == expected ? PeerState::Asked : PeerState::Done;
    }
    return now >= peer.deadline ? PeerState::Done : PeerState::Waiting;
}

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
    return runtime.empty() ? runtime : runtime / (tw::LinkObjectName(kInstanceRole) + ".lock");
}

std::filesystem::path CSingleInstance::SocketPath() { return tw::LinkPath(kInstanceRole); }

CSingleInstance::Role CSingleInstance::Start(std::function<void()> onRestore) {
    const std::filesystem::path lockPath = LockPath();
    const std::filesystem::path socketPath = SocketPath();
    if (lockPath.empty() || socketPath.empty()) return Role::Alone;
    if (!lock_.TryLock(lockPath)) {
        if (!tw::LockFile::IsHeldByAnyone(lockPath)) return Role::Alone;
        if (!SendRestore(kRestoreWaitMs)) std::fprintf(stderr, "tarnwell: the running program did not answer\n");
        return Role::Second;
    }
    onRestore_ = std::move(onRestore);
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
    listener_.Close();
}

void CSingleInstance::Listen() {
    // Every peer is read in its own time: one that connects and says nothing is dropped after
    // kPeerReadMs, and meanwhile the next ones are accepted and answered.
    std::vector<Peer> peers;
    std::vector<pollfd> polled;
    for (;;) {
        polled.assign({pollfd{stop_.Fd(), POLLIN, 0}, pollfd{listener_.Fd(), POLLIN, 0}});
        for (const Peer& peer : peers) polled.push_back(pollfd{peer.fd.get(), POLLIN, 0});
        if (::poll(polled.data(), polled.size(), MsUntilFirstDeadline(peers)) < 0 && errno != EINTR) return;
        if (polled[0].revents != 0) return;
        const auto now = Clock::now();
        for (std::size_t i = 0; i < peers.size(); ++i) {
            const PeerState state = ReadPeer(peers[i], polled[i + 2].revents != 0, now);
            if (state == PeerState::Asked) Serve(peers[i].fd.get());
            if (state != PeerState::Waiting) peers[i].fd.Reset();
        }
        std::erase_if(peers, [](const Peer& peer) { return !peer.fd; });
        if (polled[1].revents == 0) continue;
        if (tw::UniqueFd fd = listener_.Accept()) {
            if (peers.size() >= kMaxWaitingPeers) peers.erase(peers.begin());
            peers.push_back(Peer{std::move(fd), {}, now + std::chrono::milliseconds(kPeerReadMs)});
        }
    }
}

void CSingleInstance::Serve(int fd) const {
    if (onRestore_) onRestore_();
    tw::WriteAll(fd, std::string(1, kAnswer));
}

bool CSingleInstance::SendRestore(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto left = [&deadline] {
        return static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                   .count()));
    };
    // The first start may hold the lock a moment before it listens.
    for (;;) {
        const tw::UniqueFd fd = tw::ConnectLink(SocketPath());
        if (fd && tw::WriteAll(fd.get(), CodeBytes())) {
            char answer = 0;
            return ReadExactly(fd.get(), &answer, 1, left()) && answer == kAnswer;
        }
        if (left() == 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
