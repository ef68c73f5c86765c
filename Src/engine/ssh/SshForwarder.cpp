#include "engine/ssh/SshForwarder.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "engine/ssh/LocalPeerCheck.h"

namespace tw {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes held per direction and connection before the sender is made to wait.
constexpr std::size_t kBufferLimit = 256 * 1024;
constexpr std::size_t kChunk = 64 * 1024;
// How long the server may take to open a channel.
constexpr auto kOpenTimeout = std::chrono::seconds(20);
// After a stop, how long forwarded connections may still pass on what they hold.
constexpr auto kDrainTime = std::chrono::seconds(1);
// How long closing a channel or the session may wait for the server.
constexpr long kTeardownTimeoutMs = 1000;
// A pass over the connections is repeated while it moves bytes, since reading one channel
// can bring in the packets of another; this bounds the repeats before the next poll.
constexpr int kPumpRounds = 64;

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// Failures that end one channel, not the session.
bool IsChannelError(long rc) {
    return rc == LIBSSH2_ERROR_CHANNEL_CLOSED || rc == LIBSSH2_ERROR_CHANNEL_EOF_SENT ||
           rc == LIBSSH2_ERROR_CHANNEL_FAILURE || rc == LIBSSH2_ERROR_CHANNEL_UNKNOWN;
}

// Bytes on their way in one direction: appended at the end, sent from `sent` on.
struct Outbox {
    std::string data;
    std::size_t sent = 0;

    std::size_t Pending() const { return data.size() - sent; }
    std::size_t Room() const { return Pending() < kBufferLimit ? kBufferLimit - Pending() : 0; }
    const char* Next() const { return data.data() + sent; }
    void Consume(std::size_t count) {
        sent += count;
        if (sent == data.size()) {
            data.clear();
            sent = 0;
        } else if (sent >= kBufferLimit) {
            data.erase(0, sent);
            sent = 0;
        }
    }
    void Clear() {
        data.clear();
        sent = 0;
    }
};

}  // namespace

struct SshForwarder::Forward {
    UniqueFd client;
    Channel channel;
    Outbox toServer;
    Outbox toClient;
    bool clientEof = false;   // the client will send nothing more
    bool eofSent = false;     // the server was told so
    bool serverEof = false;   // the server will send nothing more
    bool clientShut = false;  // the client was told so, or is gone
    bool failed = false;

    bool Done() const { return failed || (eofSent && clientShut); }
};

SshForwarder::SshForwarder(std::unique_ptr<SshLink> link, UniqueFd listener, std::string host, int port)
    : link_(std::move(link)), listener_(std::move(listener)), host_(std::move(host)), port_(port) {}

SshForwarder::~SshForwarder() { Stop(); }

int SshForwarder::Start(std::string& error) {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = "The tunnel's wake-up pipe could not be made.";
        return -1;
    }
    wakeRead_.Reset(ends[0]);
    wakeWrite_.Reset(ends[1]);
    socklen_t length = sizeof listenerAddress_;
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&listenerAddress_), &length);
    try {
        thread_ = std::thread([this] { RunGuarded(); });
    } catch (const std::system_error& e) {
        error = std::string("The tunnel's thread could not be started: ") + e.what();
        return -1;
    }
    return 0;
}

void SshForwarder::Stop() {
    stopping_ = true;
    if (wakeWrite_) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite_.get(), &byte, 1);
    }
    if (thread_.joinable()) thread_.join();
}

std::string SshForwarder::LastError() const {
    const std::lock_guard lock(errorLock_);
    return error_;
}

void SshForwarder::Record(const std::string& text) {
    const std::lock_guard lock(errorLock_);
    if (error_.empty()) error_ = text;
}

void SshForwarder::Run() {
    link_->session.SetBlocking(false, 0);
    scratch_.resize(kChunk);
    std::optional<Clock::time_point> drainUntil;
    while (!sessionFailed_) {
        if (stopping_ && !drainUntil) {
            listener_.Reset();
            waiting_.clear();
            opening_ = {};
            drainUntil = Clock::now() + kDrainTime;
        }
        if (drainUntil && (forwards_.empty() || Clock::now() >= *drainUntil)) break;
        if (WaitForEvents(drainUntil.has_value()) < 0) {
            Record("The SSH tunnel could not wait for its connections.");
            break;
        }
        Accept();
        for (int round = 0; round < kPumpRounds && !sessionFailed_; ++round) {
            bool progress = OpenNext();
            for (const auto& forward : forwards_) progress = Pump(*forward) || progress;
            if (!progress) break;
        }
        RetireFinished();
        RetryClosing();
    }
    Teardown();
}

void SshForwarder::RunGuarded() noexcept {
    // An exception leaving a thread ends the whole program with every task it runs: the
    // tunnel ends alone instead, with the reason kept for its user.
    try {
        Run();
        return;
    } catch (const std::exception& e) {
        Record(std::string("The SSH tunnel stopped: ") + e.what());
    } catch (...) {
        Record("The SSH tunnel stopped on an unknown failure.");
    }
    // The connections and the session close now, so that its users see them end; what a
    // second failure leaves goes with the forwarder.
    try {
        Teardown();
    } catch (...) {}
}

bool SshForwarder::WantsServerInput() const {
    if (opening_.client || !closing_.empty()) return true;
    return std::any_of(forwards_.begin(), forwards_.end(), [](const auto& f) {
        return !f->Done() && ((!f->serverEof && f->toClient.Room() > 0) || f->toServer.Pending() > 0);
    });
}

int SshForwarder::WaitForEvents(bool draining) {
    std::vector<pollfd> entries;
    entries.push_back({wakeRead_.get(), POLLIN, 0});
    entries.push_back({listener_ ? listener_.get() : -1, POLLIN, 0});
    short sessionEvents = WantsServerInput() ? POLLIN : 0;
    if (libssh2_session_block_directions(link_->session.get()) & LIBSSH2_SESSION_BLOCK_OUTBOUND)
        sessionEvents |= POLLOUT;
    entries.push_back({sessionEvents ? link_->transport.Socket() : -1, sessionEvents, 0});
    for (const auto& f : forwards_) {
        short events = 0;
        if (!f->Done() && !f->clientEof && f->toServer.Room() > 0) events |= POLLIN;
        if (!f->Done() && !f->clientShut && f->toClient.Pending() > 0) events |= POLLOUT;
        // A descriptor without wanted events is left out: a half-closed socket would report
        // its hang-up at every call.
        entries.push_back({events ? f->client.get() : -1, events, 0});
    }
    const bool busy = draining || opening_.client || !waiting_.empty() || !closing_.empty();
    const int ready = ::poll(entries.data(), entries.size(), busy ? 100 : 1000);
    if (ready < 0) return errno == EINTR ? 0 : -1;
    if (entries[0].revents & POLLIN) {
        char sink[64];
        while (::read(wakeRead_.get(), sink, sizeof sink) > 0) {}
    }
    return ready;
}

void SshForwarder::Accept() {
    while (listener_) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        UniqueFd client(
            ::accept4(listener_.get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!client) return;
        // Only this process's own connections go through; another local program or user is
        // shut out (the descriptor closes here).
        if (!IsOwnConnection(peer, listenerAddress_)) continue;
        const int peerPort = peer.ss_family == AF_INET ? ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port) : 0;
        waiting_.push_back({std::move(client), peerPort});
    }
}

bool SshForwarder::OpenNext() {
    if (!opening_.client) {
        if (waiting_.empty()) return false;
        opening_ = std::move(waiting_.front());
        waiting_.pop_front();
        openDeadline_ = Clock::now() + kOpenTimeout;
    }
    LIBSSH2_SESSION* session = link_->session.get();
    // Non-blocking: the same call is repeated until it completes.
    LIBSSH2_CHANNEL* channel =
        libssh2_channel_direct_tcpip_ex(session, host_.c_str(), port_, "127.0.0.1", opening_.peerPort);
    if (channel) {
        auto forward = std::make_unique<Forward>();
        forward->client = std::move(opening_.client);
        forward->channel.reset(channel);
        forwards_.push_back(std::move(forward));
        opening_ = {};
        return true;
    }
    const int rc = libssh2_session_last_errno(session);
    const std::string target = host_ + ":" + std::to_string(port_);
    if (rc == LIBSSH2_ERROR_EAGAIN) {
        // The request is half made: the session cannot be trusted with another.
        if (Clock::now() >= openDeadline_) FailSession("The SSH server did not open a connection to " + target);
        return false;
    }
    if (rc == LIBSSH2_ERROR_CHANNEL_FAILURE) {
        Record("The SSH server could not open a connection to " + target + ": " + link_->session.LastErrorText());
        opening_ = {};
        return true;
    }
    FailSession("The SSH connection failed while opening a connection to " + target);
    return false;
}

bool SshForwarder::Pump(Forward& forward) {
    if (forward.Done()) return false;
    const bool sent = PumpToServer(forward);
    if (forward.Done() || sessionFailed_) return true;
    return PumpToClient(forward) || sent;
}

bool SshForwarder::PumpToServer(Forward& f) {
    bool progress = false;
    if (!f.clientEof && f.toServer.Room() > 0) {
        const ssize_t n = ::recv(f.client.get(), scratch_.data(), std::min(f.toServer.Room(), scratch_.size()), 0);
        if (n > 0) {
            f.toServer.data.append(scratch_.data(), static_cast<std::size_t>(n));
            progress = true;
        } else if (n == 0 || !WouldBlock(errno)) {
            f.clientEof = true;
            if (n < 0) f.clientShut = true;  // the client is gone: nothing more reaches it
            progress = true;
        }
    }
    while (f.toServer.Pending() > 0) {
        const ssize_t w = libssh2_channel_write(f.channel.get(), f.toServer.Next(), f.toServer.Pending());
        if (w > 0) {
            f.toServer.Consume(static_cast<std::size_t>(w));
            progress = true;
            continue;
        }
        if (w == 0 || w == LIBSSH2_ERROR_EAGAIN) break;
        FailChannel(f, "sending to the server");
        return true;
    }
    if (f.clientEof && f.toServer.Pending() == 0 && !f.eofSent) {
        // A channel the server already closed needs no end-of-data either.
        if (libssh2_channel_send_eof(f.channel.get()) != LIBSSH2_ERROR_EAGAIN) {
            f.eofSent = true;
            progress = true;
        }
    }
    return progress;
}

bool SshForwarder::PumpToClient(Forward& f) {
    bool progress = false;
    while (!f.serverEof && f.toClient.Room() > 0) {
        const ssize_t r =
            libssh2_channel_read(f.channel.get(), scratch_.data(), std::min(f.toClient.Room(), scratch_.size()));
        if (r > 0) {
            f.toClient.data.append(scratch_.data(), static_cast<std::size_t>(r));
            progress = true;
            continue;
        }
        if (r == 0 || r == LIBSSH2_ERROR_EAGAIN) {
            if (libssh2_channel_eof(f.channel.get()) == 1) {
                f.serverEof = true;
                progress = true;
            }
            break;
        }
        FailChannel(f, "reading from the server");
        return true;
    }
    while (f.toClient.Pending() > 0 && !f.clientShut) {
        const ssize_t n = ::send(f.client.get(), f.toClient.Next(), f.toClient.Pending(), MSG_NOSIGNAL);
        if (n > 0) {
            f.toClient.Consume(static_cast<std::size_t>(n));
            progress = true;
            continue;
        }
        if (n < 0 && WouldBlock(errno)) break;
        // The client is gone: what it did not take is dropped, and the server is told.
        f.clientShut = true;
        f.clientEof = true;
        f.toClient.Clear();
        progress = true;
    }
    if (f.serverEof && f.toClient.Pending() == 0 && !f.clientShut) {
        ::shutdown(f.client.get(), SHUT_WR);
        f.clientShut = true;
        progress = true;
    }
    return progress;
}

void SshForwarder::FailChannel(Forward& forward, const std::string& what) {
    const int rc = libssh2_session_last_errno(link_->session.get());
    if (!IsChannelError(rc)) {
        FailSession("The SSH connection failed while " + what);
        return;
    }
    // A channel the server closed is the end of that connection, not a fault of the tunnel.
    if (rc != LIBSSH2_ERROR_CHANNEL_CLOSED)
        Record("A tunnelled connection failed while " + what + ": " + link_->session.LastErrorText());
    forward.failed = true;
}

void SshForwarder::FailSession(const std::string& what) {
    Record(what + ": " + link_->session.LastErrorText());
    sessionFailed_ = true;
}

void SshForwarder::RetireFinished() {
    for (auto& forward : forwards_) {
        if (!forward->Done()) continue;
        if (forward->channel) closing_.push_back(std::move(forward->channel));
        forward.reset();
    }
    std::erase(forwards_, nullptr);
}

void SshForwarder::RetryClosing() {
    for (auto& channel : closing_) {
        // Non-blocking: the close is repeated until the server has answered it.
        if (libssh2_channel_free(channel.get()) != LIBSSH2_ERROR_EAGAIN) (void)channel.release();
    }
    std::erase(closing_, nullptr);
}

void SshForwarder::Teardown() {
    // From here every close may wait, but never for long.
    link_->session.SetBlocking(true, kTeardownTimeoutMs);
    waiting_.clear();
    opening_ = {};
    forwards_.clear();
    closing_.clear();
    listener_.Reset();
    link_.reset();
}

}  // namespace tw
