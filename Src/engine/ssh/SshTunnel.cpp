/*
 * Sets up and tears down the SSH tunnel behind a connection. Open ends any earlier tunnel,
 * connects the transport, starts the SSH session against the known-hosts path, opens a loopback
 * listener and hands the link and the listener to an SshForwarder. Configure must come first,
 * since Open reads Options. Errors are kept as wide text. StopAccepting copies the forwarder's
 * last error into ForwardingError before destroying it, so the error stays readable afterwards.
 */
#include "engine/ssh/SshTunnel.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "engine/ssh/SshForwarder.h"
#include "engine/ssh/SshKnownHosts.h"
#include "platform/TextCodec.h"

CSshTunnelHolder::CSshTunnelHolder() = default;

// Ending the tunnel here means the forwarder and its SSH session never outlive the holder.
CSshTunnelHolder::~CSshTunnelHolder() { StopAccepting(); }

void CSshTunnelHolder::Configure(const TSSHOptions& options) { Options = options; }

// Always returns -1, so a caller can write return Fail(...) in one step.
int CSshTunnelHolder::Fail(const std::string& text) {
    LastError = tw::Utf8ToWide(text);
    return -1;
}

int CSshTunnelHolder::FindFreeLocalPort() {
    // Reset closes any listener left from before first.
    Listener.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!Listener) return Fail(std::string("Cannot create the tunnel's local socket: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The zeroed port lets bind choose a free one, and getsockname reads it back. For example, a
    // chosen 41234 is returned as 41234 after ntohs.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(Listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(Listener.get(), 8) != 0 ||
        ::getsockname(Listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // errno is saved before Reset, since closing the socket may overwrite it.
        const int failure = errno;
        Listener.Reset();
        return Fail(std::string("Cannot open the tunnel's local port: ") + std::strerror(failure));
    }
    return ntohs(address.sin_port);
}

int CSshTunnelHolder::Open(const std::wstring& host, int port) {
    // Ends any previous tunnel and clears both error texts, so an earlier failure does not show
    // after this call.
    StopAccepting();
    LastError.clear();
    ForwardingError.clear();
    // The client library reads an empty host as this machine; so does the SSH server.
    const std::string target = host.empty() ? "localhost" : tw::WideToUtf8(host);
    if (port <= 0 || port > 65535) return Fail("The MySQL port " + std::to_string(port) + " is not a valid port.");

    // The lambda captures its own copy of the shared_ptr, so the stopper it checks stays alive
    // even if SetStopper replaces it meanwhile.
    const std::shared_ptr<tw::ConnectionStopper> stopper = Stopper;
    const tw::StopCheck stop = [stopper] { return stopper && stopper->Stopped(); };
    auto link = std::make_unique<tw::SshLink>();
    std::string error;
    if (link->transport.Open(Options, stop, error) != 0) return Fail(error);
    // A stop while the server is answering shuts the socket down, which ends the wait.
    if (stopper) stopper->Attach(link->transport.Socket());
    const int started = link->session.Start(link->transport.Socket(), Options, KnownHostsPath, error);
    if (stopper) stopper->Detach();
    // After a stop, the session's error only reflects the socket shutdown, so "Stopped" is
    // reported instead.
    if (started != 0) return Fail(stopper && stopper->Stopped() ? "Stopped" : error);

    const int localPort = FindFreeLocalPort();
    // FindFreeLocalPort has already set LastError.
    if (localPort <= 0) return -1;
    // The listener moves into the forwarder, leaving Listener empty. The link carries both the
    // transport and the session.
    Forwarder = std::make_unique<tw::SshForwarder>(std::move(link), std::move(Listener), target, port);
    if (Forwarder->Start(error) != 0) {
        // Dropping the forwarder releases the link and the listener it took.
        Forwarder.reset();
        return Fail(error);
    }
    return localPort;
}

void CSshTunnelHolder::StopAccepting() {
    Listener.Reset();
    if (!Forwarder) return;
    Forwarder->Stop();
    // Saved before reset, so ForwardingErrorText still returns it after the tunnel has ended.
    ForwardingError = tw::Utf8ToWide(Forwarder->LastError());
    Forwarder.reset();
}

std::wstring CSshTunnelHolder::ForwardingErrorText() const {
    // A live forwarder reports its current error; otherwise the copy saved by the last
    // StopAccepting is returned.
    if (Forwarder) return tw::Utf8ToWide(Forwarder->LastError());
    return ForwardingError;
}
