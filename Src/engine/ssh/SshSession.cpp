#include "engine/ssh/SshSession.h"

#include <mutex>

#include "core/files/AtomicFile.h"
#include "engine/ssh/SshKnownHosts.h"
#include "engine/ssh/SshPrivateKey.h"
#include "kit/transfer/CurlEasy.h"
#include "platform/TextCodec.h"

namespace tw {
namespace {

// How long the handshake, the login and the goodbye may wait for the server.
constexpr long kSessionTimeoutMs = 20000;
constexpr long kGoodbyeTimeoutMs = 1000;

bool EnsureLibssh2() {
    static std::once_flag once;
    static bool ok = false;
    // libssh2_init is not thread-safe and libcurl calls it too: libcurl's comes first, once.
    std::call_once(once, [] { ok = EnsureCurlGlobal() && libssh2_init(0) == 0; });
    return ok;
}

bool Offers(const char* methods, const std::string& method) {
    if (!methods) return false;
    const std::string list = std::string(",") + methods + ",";
    return list.find("," + method + ",") != std::string::npos;
}

bool IsConnectionFailure(int rc) {
    return rc == LIBSSH2_ERROR_SOCKET_SEND || rc == LIBSSH2_ERROR_SOCKET_RECV ||
           rc == LIBSSH2_ERROR_SOCKET_DISCONNECT || rc == LIBSSH2_ERROR_SOCKET_TIMEOUT || rc == LIBSSH2_ERROR_TIMEOUT ||
           rc == LIBSSH2_ERROR_EAGAIN;
}

}  // namespace

void SshSession::SessionFree::operator()(LIBSSH2_SESSION* session) const {
    libssh2_session_set_blocking(session, 1);
    libssh2_session_set_timeout(session, kGoodbyeTimeoutMs);
    libssh2_session_disconnect(session, "Tunnel closed");
    libssh2_session_free(session);
}

SshSession::~SshSession() = default;

void SshSession::SetBlocking(bool blocking, long timeoutMs) {
    libssh2_session_set_blocking(session_.get(), blocking ? 1 : 0);
    libssh2_session_set_timeout(session_.get(), timeoutMs);
}

std::string SshSession::LastErrorText() const {
    char* text = nullptr;
    libssh2_session_last_error(session_.get(), &text, nullptr, 0);
    return text && *text ? text : "unknown failure";
}

int SshSession::Start(int socket, const TSSHOptions& options, const std::filesystem::path& knownHosts,
                      std::string& error) {
    if (EnsureLibssh2()) session_.reset(libssh2_session_init());
    if (!session_) {
        error = "The SSH library could not be prepared.";
        return -1;
    }
    SetBlocking(true, kSessionTimeoutMs);
    const std::string host = WideToUtf8(options.Host);
    if (libssh2_session_handshake(session_.get(), socket) != 0) {
        error = "The SSH handshake with " + host + " failed: " + LastErrorText();
        return -1;
    }
    if (CheckSshHostKey(session_.get(), host, options.Port, knownHosts, error) != 0) return -1;
    const std::string user = WideToUtf8(options.Username);
    if (user.empty()) {
        error = "No SSH user name is set.";
        return -1;
    }
    return Login(options, user, error);
}

int SshSession::Login(const TSSHOptions& options, const std::string& user, std::string& error) {
    if (options.AuthenticationMethod == 1) return LoginWithKey(options, user, error);
    return LoginWithPassword(user, WideToUtf8(options.Password), error);
}

int SshSession::LoginWithKey(const TSSHOptions& options, const std::string& user, std::string& error) {
    const std::filesystem::path path(WideToUtf8(options.PrivateKeyPath));
    std::string key;
    if (path.empty() || !ReadWholeFile(path, key) || key.empty()) {
        error = "Cannot read the private key file \"" + path.string() + "\".";
        return -1;
    }
    const std::string passphrase = WideToUtf8(options.PassPhrase);
    const int rc =
        libssh2_userauth_publickey_frommemory(session_.get(), user.c_str(), user.size(), nullptr, 0, key.data(),
                                              key.size(), passphrase.empty() ? nullptr : passphrase.c_str());
    if (rc == 0) return 0;
    if (IsConnectionFailure(rc)) {
        error = "The SSH connection failed during the login: " + LastErrorText();
        return -1;
    }
    if (rc != LIBSSH2_ERROR_AUTHENTICATION_FAILED && rc != LIBSSH2_ERROR_PUBLICKEY_UNVERIFIED) {
        // Never a silent step back to the password: the user asked for this key.
        error = "The private key \"" + path.string() + "\" cannot be loaded: " +
                (passphrase.empty() ? "it may need a pass phrase, or" : "the pass phrase may be wrong, or") +
                " the key is damaged or of a kind this program cannot use.";
        return -1;
    }
    // The login keeps its password as well; a server that refuses the key may take that.
    const std::string password = WideToUtf8(options.Password);
    if (!password.empty() && LoginWithPassword(user, password, error) == 0) return 0;
    if (IsRsaPrivateKey(key)) {
        error = "The SSH server refused the RSA key \"" + path.string() + "\" for " + user +
                ". This program signs RSA keys with SHA-1, which current SSH servers refuse: use an ed25519 or "
                "ECDSA key.";
    } else {
        error = "The SSH server refused the key \"" + path.string() + "\" for " + user + ": " + LastErrorText();
    }
    return -1;
}

int SshSession::LoginWithPassword(const std::string& user, const std::string& password, std::string& error) {
    const char* methods = libssh2_userauth_list(session_.get(), user.c_str(), static_cast<unsigned>(user.size()));
    if (!methods && libssh2_userauth_authenticated(session_.get())) return 0;
    if (methods && !Offers(methods, "password")) {
        error = "The SSH server does not accept a password for " + user + " (it offers: " + methods + ").";
        return -1;
    }
    if (libssh2_userauth_password(session_.get(), user.c_str(), password.c_str()) == 0) return 0;
    error = "The SSH server refused the password of " + user + ": " + LastErrorText();
    return -1;
}

}  // namespace tw
