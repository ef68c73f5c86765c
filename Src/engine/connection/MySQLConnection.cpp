#include "engine/connection/MySQLConnection.h"

#include <errmsg.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/connection/ReadSilence.h"
#include "engine/connection/SqlQuoting.h"
#include "platform/TextCodec.h"

namespace {

// "Do not detect" in a connection's Charset.
constexpr wchar_t kUtf8Marker[] = L"\r\r";

// Connection parameters go to the library in the narrow encoding of this system, UTF-8.
std::string Narrow(const std::wstring& text) { return tw::WideToUtf8(text); }

// The library reads an empty text as a path or a name; an unset field means none.
const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// A server that accepts and then says nothing must not hold a run: the whole connect, the
// handshake and the login included, has this long.
constexpr auto kConnectTimeLimit = std::chrono::seconds(20);
// How often a connect in progress looks at the stop flag.
constexpr int kStopPollMs = 100;

// The login methods that never give the password away: challenge and response only.
constexpr char kChallengeLogins[] = "mysql_native_password,client_ed25519,caching_sha2_password";
// The methods that send the password itself (in clear, or encrypted with a key the server
// hands over): only to a server whose certificate was verified, or over the socket file.
constexpr char kAllLogins[] =
    "mysql_native_password,client_ed25519,caching_sha2_password,sha256_password,mysql_clear_password,dialog";

// What the connect waits for, in poll's terms, and back.
short PollEvents(int status) {
    short events = 0;
    if (status & MYSQL_WAIT_READ) events |= POLLIN;
    if (status & MYSQL_WAIT_WRITE) events |= POLLOUT;
    if (status & MYSQL_WAIT_EXCEPT) events |= POLLPRI;
    return events;
}

int ReadyStatus(short revents) {
    int ready = 0;
    if (revents & (POLLIN | POLLHUP | POLLERR)) ready |= MYSQL_WAIT_READ;
    if (revents & (POLLOUT | POLLHUP | POLLERR)) ready |= MYSQL_WAIT_WRITE;
    if (revents & POLLPRI) ready |= MYSQL_WAIT_EXCEPT;
    return ready;
}

void SetProtocol(MYSQL* handle, mysql_protocol_type protocol) {
    const unsigned value = protocol;
    mysql_options(handle, MYSQL_OPT_PROTOCOL, &value);
}

}  // namespace

CMySQLConnection::CMySQLConnection(MYSQL* handle, std::shared_ptr<tw::ConnectionStopper> stopper)
    : Handle(handle), Stopper(std::move(stopper)) {}

CMySQLConnection::~CMySQLConnection() { Close(); }

int CMySQLConnection::Connect() {
    Close();
    mysql_init(Handle);
    HandleOpen = true;

    Target target{Narrow(Connection.Host), {}, static_cast<unsigned>(Connection.Port)};
    const std::string user = Narrow(Connection.Username);
    const std::string password = Narrow(Connection.Password);
    const std::string database = Narrow(Connection.DatabaseName);
    SetProtocol(Handle, MYSQL_PROTOCOL_TCP);
    if (Connection.UseSSL) ApplySslOptions();
    ApplyLocalTransport(target);
    if (Connection.UseSSH) {
        if (StartSshTunnel(TunnelPort) != 0) return -1;
        target.Port = static_cast<unsigned>(TunnelPort);
        target.Host = "localhost";
        // A socket file or pipe would bypass the tunnel and reach a server on this machine.
        SetProtocol(Handle, MYSQL_PROTOCOL_TCP);
        target.Socket.clear();
    }
    RestrictLogins(target);
    if (Connection.UseCompression) mysql_options(Handle, MYSQL_OPT_COMPRESS, nullptr);
    // No statement of a backup file, and no server, may make the client send a local file.
    const unsigned localInfile = 0;
    mysql_optionsv(Handle, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    const my_bool reconnect = 0;
    mysql_optionsv(Handle, MYSQL_OPT_RECONNECT, &reconnect);
    tw::ForgetReadSilence();
    if (ReadTimeoutSeconds > 0) {
        mysql_options(Handle, MYSQL_OPT_READ_TIMEOUT, &ReadTimeoutSeconds);
        // A server that stopped reading would hold a write (a large statement) until a stop.
        mysql_options(Handle, MYSQL_OPT_WRITE_TIMEOUT, &ReadTimeoutSeconds);
        // The library's own wait cannot tell a wait that timed out from a lost connection.
        mysql_optionsv(Handle, MARIADB_OPT_IO_WAIT, &tw::WaitForConnectionSocket);
    }
    if (ApplyCharset() != 0) {
        StopTunnel();
        return -1;
    }

    if (!ConnectWithinLimit(target, user, password, database)) {
        StopTunnel();
        ReportTunnelFailure();
        return -1;
    }
    if (RequireEncryption() != 0) return -1;
    Stopper->Attach(static_cast<int>(mysql_get_socket(Handle)));
    return 0;
}

bool CMySQLConnection::ConnectWithinLimit(const Target& target, const std::string& user, const std::string& password,
                                          const std::string& database) {
    // The library's non-blocking connect, so that every wait of it is ours: bounded in time
    // and ended by a stop, which has no socket to shut down before the connect returns.
    mysql_options(Handle, MYSQL_OPT_NONBLOCK, nullptr);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + kConnectTimeLimit;
    const auto libraryDeadline = [this](int status) {
        return (status & MYSQL_WAIT_TIMEOUT)
                   ? Clock::now() + std::chrono::milliseconds(mysql_get_timeout_value_ms(Handle))
                   : Clock::time_point::max();
    };
    MYSQL* connected = nullptr;
    int status = mysql_real_connect_start(&connected, Handle, target.Host.c_str(), user.c_str(), password.c_str(),
                                          OrNull(database), target.Port, OrNull(target.Socket), 0);
    auto libraryWaitEnd = libraryDeadline(status);
    while (status != 0) {
        // The unfinished connect is given up here; Close ends it with the handle.
        if (Stopper->Stopped()) {
            SetError(CR_CONN_HOST_ERROR, "Stopped while connecting to the server.");
            return false;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            SetError(CR_CONN_HOST_ERROR, "Can't connect to the server on '" + target.Host + "': no answer within " +
                                             std::to_string(kConnectTimeLimit.count()) + " seconds");
            return false;
        }
        const auto wait = std::min({std::chrono::milliseconds(kStopPollMs),
                                    std::chrono::ceil<std::chrono::milliseconds>(deadline - now),
                                    std::chrono::ceil<std::chrono::milliseconds>(std::max(libraryWaitEnd, now) - now)});
        pollfd socket{static_cast<int>(mysql_get_socket(Handle)), PollEvents(status), 0};
        const int polled = ::poll(&socket, 1, static_cast<int>(wait.count()));
        int ready = 0;
        if (polled > 0)
            ready = ReadyStatus(socket.revents);
        else if (polled == 0 && Clock::now() >= libraryWaitEnd)
            ready = MYSQL_WAIT_TIMEOUT;
        if (ready == 0) continue;
        status = mysql_real_connect_cont(&connected, Handle, ready);
        libraryWaitEnd = libraryDeadline(status);
    }
    return connected != nullptr;
}

void CMySQLConnection::RestrictLogins(const Target& target) {
    // A server that asks for the password itself gets it only where nobody can stand in for
    // the server: a verified certificate, or the socket file of this machine.
    const bool verifiedTls = Connection.UseSSL && Connection.SSLVerifyServerCert;
    const bool socketFile = !target.Socket.empty() && !Connection.UseNamedPIPE && !Connection.UseSSH;
    mysql_optionsv(Handle, MARIADB_OPT_RESTRICTED_AUTH, verifiedTls || socketFile ? kAllLogins : kChallengeLogins);
    // Without this the library falls back to plain text when the server offers no TLS, and
    // would log in there before the connection is found unencrypted.
    if (Connection.UseSSL) {
        const my_bool enforce = 1;
        mysql_options(Handle, MYSQL_OPT_SSL_ENFORCE, &enforce);
    }
}

void CMySQLConnection::Close() {
    if (HandleOpen) {
        Stopper->Detach();
        mysql_close(Handle);
        HandleOpen = false;
    }
    StopTunnel();
}

void CMySQLConnection::StopTunnel() {
    if (TunnelPort > 0) {
        Tunnel.StopAccepting();
        TunnelPort = -1;
    }
}

bool CMySQLConnection::WantsUtf8() const { return Connection.Charset == kUtf8Marker; }

void CMySQLConnection::ApplySslOptions() {
    if (Connection.SSLVerifyServerCert) {
        const my_bool verify = 1;
        mysql_options(Handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    }
    const TSSLOptions& ssl = Connection.SSLOptions;
    const std::string key = ssl.UseAuthentication ? Narrow(ssl.ClientKey) : std::string();
    const std::string certificate = ssl.UseAuthentication ? Narrow(ssl.ClientCertificate) : std::string();
    const std::string ca = Narrow(ssl.CA);
    const std::string cipher = Narrow(ssl.Cipher);
    mysql_ssl_set(Handle, OrNull(key), OrNull(certificate), OrNull(ca), nullptr, OrNull(cipher));
}

void CMySQLConnection::ApplyLocalTransport(Target& target) {
    if (Connection.UseSharedMemory) ApplySharedMemoryName(target);
    if (Connection.UseSocketFile) {
        SetProtocol(Handle, MYSQL_PROTOCOL_SOCKET);
        target.Socket = Narrow(Connection.SocketFilePath);
        // The library takes the socket file only for the host "localhost" and would go over
        // TCP/IP to any other host name.
        target.Host = "localhost";
    }
    // The later choice wins. There are no named pipes here: the library refuses the protocol.
    if (Connection.UseNamedPIPE) {
        SetProtocol(Handle, MYSQL_PROTOCOL_PIPE);
        mysql_options(Handle, MYSQL_OPT_NAMED_PIPE, nullptr);
        target.Host = Connection.Host == L"localhost" ? "." : Narrow(Connection.Host);
        target.Socket = Narrow(Connection.NamedPIPEName);
    }
}

void CMySQLConnection::ApplySharedMemoryName(Target& target) {
    // There is no shared memory transport here: the library refuses the protocol, as it
    // does named pipes, rather than reaching some server over TCP/IP.
    SetProtocol(Handle, MYSQL_PROTOCOL_MEMORY);
    const std::string name = Narrow(Connection.SharedMemoryName);
    mysql_options(Handle, MYSQL_SHARED_MEMORY_BASE_NAME, name.c_str());
    target.Port = 0;
}

int CMySQLConnection::StartSshTunnel(int& port) {
    Tunnel.SetStopper(Stopper);
    Tunnel.Configure(Connection.SSHOptions);
    port = Tunnel.Open(Connection.Host, Connection.Port);
    if (port > 0) return 0;
    port = -1;
    SetError(CR_CONN_HOST_ERROR, "SSH tunnel: " + Narrow(Tunnel.LastErrorText()));
    return -1;
}

void CMySQLConnection::ReportTunnelFailure() {
    // The client library saw only a lost connection; the tunnel knows why.
    if (!Connection.UseSSH) return;
    const std::wstring reason = Tunnel.ForwardingErrorText();
    if (!reason.empty()) SetError(CR_CONN_HOST_ERROR, "SSH tunnel: " + Narrow(reason));
}

int CMySQLConnection::ApplyCharset() {
    NoCharset = 0;
    if (Connection.Charset.empty()) {
        NoCharset = 1;
        return 0;
    }
    // The 3-byte "utf8" of older servers turns every 4-byte character into "?"; the engine
    // steps back to it after the connect when the server has nothing better.
    const std::string name = WantsUtf8() ? "utf8mb4" : Narrow(Connection.Charset);
    if (!tw::IsCharsetName(name)) {
        SetError(CR_CANT_READ_CHARSET, "Invalid character set name \"" + name + "\"");
        return -1;
    }
    mysql_options(Handle, MYSQL_SET_CHARSET_NAME, name.c_str());
    return 0;
}

int CMySQLConnection::RequireEncryption() {
    if (!Connection.UseSSL || mysql_get_ssl_cipher(Handle)) return 0;
    // The library falls back to a plain connection when the server offers no TLS.
    mysql_close(Handle);
    mysql_init(Handle);
    StopTunnel();
    SetError(CR_SSL_CONNECTION_ERROR, "The server does not support TLS, and the connection asks for SSL");
    return -1;
}

void CMySQLConnection::SetError(unsigned code, const std::string& text) {
    // What mysql_errno and mysql_error report, as the library's own failures are reported.
    Handle->net.last_errno = code;
    std::snprintf(Handle->net.sqlstate, sizeof Handle->net.sqlstate, "%s", "HY000");
    std::snprintf(Handle->net.last_error, sizeof Handle->net.last_error, "%s", text.c_str());
}
