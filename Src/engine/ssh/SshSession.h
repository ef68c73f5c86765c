// One logged-in libssh2 session on a connected socket: the handshake, the check of the host
// key against the known-hosts file and the login with a password or a private key.
#pragma once

#include <libssh2.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/records/ConnectionRecords.h"

namespace tw {

class SshSession {
public:
    SshSession() = default;
    ~SshSession();
    SshSession(const SshSession&) = delete;
    SshSession& operator=(const SshSession&) = delete;

    // Handshake, host key and login on `socket` (owned by the caller, kept open while the
    // session lives); 0, or -1 with the reason in `error`.
    int Start(int socket, const TSSHOptions& options, const std::filesystem::path& knownHosts, std::string& error);
    LIBSSH2_SESSION* get() const { return session_.get(); }
    // Blocking calls give up after this many milliseconds (0: never); non-blocking calls
    // return LIBSSH2_ERROR_EAGAIN instead of waiting.
    void SetBlocking(bool blocking, long timeoutMs);
    // The library's text for its last failure.
    std::string LastErrorText() const;

private:
    int Login(const TSSHOptions& options, const std::string& user, std::string& error);
    int LoginWithKey(const TSSHOptions& options, const std::string& user, std::string& error);
    int LoginWithPassword(const std::string& user, const std::string& password, std::string& error);

    struct SessionFree {
        void operator()(LIBSSH2_SESSION* session) const;
    };
    std::unique_ptr<LIBSSH2_SESSION, SessionFree> session_;
};

}  // namespace tw
