// The TCP connection to an SSH server: made directly, or through the HTTP (CONNECT) or SOCKS
// proxy of the SSH settings, in which case libcurl makes it and keeps owning its socket.
#pragma once

#include <memory>
#include <string>

#include "core/records/ConnectionRecords.h"
#include "kit/text/StopCheck.h"
#include "kit/transfer/CurlEasy.h"
#include "platform/UniqueFd.h"

namespace tw {

class SshTransport {
public:
    SshTransport() = default;
    SshTransport(const SshTransport&) = delete;
    SshTransport& operator=(const SshTransport&) = delete;

    // Connects to the SSH server of `options`; 0, or -1 with the reason in `error`. `stop`
    // ends the wait early.
    int Open(const TSSHOptions& options, const StopCheck& stop, std::string& error);
    // The connected socket, -1 before a successful Open.
    int Socket() const { return socket_; }

private:
    int OpenDirect(const std::string& host, int port, const StopCheck& stop, std::string& error);
    int OpenThroughProxy(const TSSHOptions& options, const StopCheck& stop, std::string& error);

    UniqueFd direct_;
    std::unique_ptr<CurlEasy> proxied_;
    int socket_ = -1;
};

}  // namespace tw
