// The SSH tunnel behind a connection that asks for one: a listener on a free loopback port
// whose connections (this process's only) are forwarded through the SSH server to the MySQL
// server.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/records/ConnectionRecords.h"
#include "platform/ConnectionStopper.h"
#include "platform/UniqueFd.h"

namespace tw {
class SshForwarder;
}

class CSshTunnelHolder {
public:
    CSshTunnelHolder();
    ~CSshTunnelHolder();
    CSshTunnelHolder(const CSshTunnelHolder&) = delete;
    CSshTunnelHolder& operator=(const CSshTunnelHolder&) = delete;

    void Configure(const TSSHOptions& options);
    // Opens the tunnel's listener on 127.0.0.1 at a port the system chooses; the port, or -1
    // (LastErrorText then says why). The listener stays open, so no other program can take
    // the port before the tunnel uses it.
    int FindFreeLocalPort();
    // Connects and logs in to the SSH server and starts forwarding to `host`:`port` (as the
    // SSH server sees them). The local port the tunnel listens on, or -1 (LastErrorText then
    // says why).
    int Open(const std::wstring& host, int port);
    // Ends the tunnel: the listener, the forwarded connections (after a moment to pass on
    // what they hold) and the SSH session. The connection is closed before, so nothing is cut.
    void StopAccepting();

    const std::wstring& LastErrorText() const { return LastError; }
    // What went wrong in the forwarding itself (a channel the server would not open, a lost
    // session); empty when nothing did. The MySQL client sees only a lost connection then.
    std::wstring ForwardingErrorText() const;

    // A stop of the engine's connection also ends a tunnel that is still opening.
    void SetStopper(std::shared_ptr<tw::ConnectionStopper> stopper) { Stopper = std::move(stopper); }
    // Where host keys are checked and recorded; while it is empty (the default) every tunnel
    // is refused, since no host key can be checked.
    void SetKnownHostsPath(std::filesystem::path path) { KnownHostsPath = std::move(path); }
    const std::filesystem::path& GetKnownHostsPath() const { return KnownHostsPath; }

private:
    int Fail(const std::string& text);

    TSSHOptions Options;
    std::wstring LastError;
    std::wstring ForwardingError;
    tw::UniqueFd Listener;
    std::unique_ptr<tw::SshForwarder> Forwarder;
    std::shared_ptr<tw::ConnectionStopper> Stopper;
    std::filesystem::path KnownHostsPath;
};
