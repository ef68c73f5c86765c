// The working part of an SSH tunnel: one thread that owns the SSH session and the local
// listener, accepts this process's connections, opens a direct-tcpip channel for each and
// pumps bytes both ways with poll(). libssh2 sessions are not thread-safe, so nothing else
// touches the session while the thread runs.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ssh/SshSession.h"
#include "engine/ssh/SshTransport.h"
#include "platform/UniqueFd.h"

namespace tw {

// An SSH connection: the transport under the session, so that the session is closed first.
struct SshLink {
    SshTransport transport;
    SshSession session;
};

class SshForwarder {
public:
    // `listener` is a listening, loopback-bound socket; connections accepted on it go to
    // `host`:`port` as the SSH server sees them.
    SshForwarder(std::unique_ptr<SshLink> link, UniqueFd listener, std::string host, int port);
    ~SshForwarder();
    SshForwarder(const SshForwarder&) = delete;
    SshForwarder& operator=(const SshForwarder&) = delete;

    // Starts the thread; -1 with the reason in `error` when it could not start.
    int Start(std::string& error);
    // Closes the listener, gives the forwarded connections a moment to pass on what they
    // hold, then ends them and the session. Returns when the thread has ended.
    void Stop();
    // The first failure of the forwarding (a channel the server would not open, a lost
    // session); empty when there was none.
    std::string LastError() const;

private:
    struct Forward;
    struct ChannelFree {
        void operator()(LIBSSH2_CHANNEL* channel) const { libssh2_channel_free(channel); }
    };
    using Channel = std::unique_ptr<LIBSSH2_CHANNEL, ChannelFree>;
    struct Waiting {
        UniqueFd client;
        int peerPort = 0;
    };

    void Run();
    void RunGuarded() noexcept;
    int WaitForEvents(bool draining);
    void Accept();
    bool OpenNext();
    bool Pump(Forward& forward);
    bool PumpToServer(Forward& forward);
    bool PumpToClient(Forward& forward);
    void RetireFinished();
    void RetryClosing();
    void Teardown();
    // A failure of one channel only; the others go on.
    void FailChannel(Forward& forward, const std::string& what);
    // A failure of the session: everything ends.
    void FailSession(const std::string& what);
    void Record(const std::string& text);
    bool WantsServerInput() const;

    std::unique_ptr<SshLink> link_;
    UniqueFd listener_;
    sockaddr_storage listenerAddress_{};
    std::string host_;
    int port_;
    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;

    mutable std::mutex errorLock_;
    std::string error_;

    // Thread-only state below. libssh2 opens one channel at a time: accepted connections
    // wait in line for theirs.
    std::deque<Waiting> waiting_;
    Waiting opening_;
    std::chrono::steady_clock::time_point openDeadline_{};
    std::vector<std::unique_ptr<Forward>> forwards_;
    std::vector<Channel> closing_;
    std::vector<char> scratch_;
    bool sessionFailed_ = false;
};

}  // namespace tw
