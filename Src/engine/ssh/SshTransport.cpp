/*
 * Makes the TCP connection that an SSH session runs over. Open checks the host and port, then
 * takes one of two paths. The direct path resolves the host and tries each address with a
 * non-blocking connect, which FinishConnect waits on in short slices so the stop check is seen.
 * The proxy path has libcurl open an HTTP CONNECT or SOCKS tunnel and keeps the curl handle that
 * owns its socket. Either path leaves the connected descriptor in socket_, with direct_ or
 * proxied_ owning it for the transport's lifetime.
 */
#include "engine/ssh/SshTransport.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "kit/transfer/RemotePath.h"
#include "platform/TextCodec.h"

namespace tw {
namespace {

// How long a server or proxy may take to accept the connection.
constexpr auto kConnectTimeout = std::chrono::seconds(20);
// How often a wait looks at the stop request.
constexpr int kStopSliceMs = 200;

// Deleter for the getaddrinfo list, so OpenDirect frees it on every return path, including the
// early returns inside the address loop.
struct AddressListFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

// Waits for a non-blocking connect to finish; 0 on success, else an errno value.
int FinishConnect(int fd, const StopCheck& stop) {
    // One deadline covers all polls together. Each poll lasts at most kStopSliceMs, so a stop
    // request is noticed within about 200 ms while the whole wait still ends after 20 s.
    const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (StopRequested(stop)) return ECANCELED;
        pollfd entry{fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, kStopSliceMs);
        // An EINTR is handled like an empty slice: the loop polls again until the deadline.
        if (ready < 0 && errno != EINTR) return errno;
        if (ready <= 0) continue;
        int failure = 0;
        socklen_t size = sizeof failure;
        // POLLOUT means the connect has finished, either way. SO_ERROR then yields 0 on success or
        // the connect's own errno, which is returned unchanged.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0) return errno;
        return failure;
    }
    return ETIMEDOUT;
}

// Stored proxy types 0, 1 and 2 become HTTP, SOCKS4 and SOCKS5, and any other value gives
// ProxyKind::None. AuthenticationMethod 1 turns on NTLM.
ProxySettings ProxyOf(const TProxyServer& proxy) {
    ProxySettings settings;
    switch (proxy.ProxyType) {
        case 0:
            settings.kind = ProxyKind::Http;
            break;
        case 1:
            settings.kind = ProxyKind::Socks4;
            break;
        case 2:
            settings.kind = ProxyKind::Socks5;
            break;
        default:
            settings.kind = ProxyKind::None;
            break;
    }
    settings.ntlm = proxy.AuthenticationMethod == 1;
    settings.host = WideToUtf8(proxy.Host);
    settings.port = proxy.Port;
    settings.user = WideToUtf8(proxy.Username);
    settings.password = WideToUtf8(proxy.Password);
    return settings;
}

}  // namespace

int SshTransport::Open(const TSSHOptions& options, const StopCheck& stop, std::string& error) {
    const std::string host = WideToUtf8(options.Host);
    if (host.empty()) {
        error = "No SSH server is set.";
        return -1;
    }
    // Checked before either path, so no invalid port is ever resolved, dialled or passed to the
    // proxy.
    if (options.Port <= 0 || options.Port > 65535) {
        error = "The SSH port " + std::to_string(options.Port) + " is not a valid port.";
        return -1;
    }
    // A proxy is used only when it is enabled and its type is one that ProxyOf maps. Any other
    // type silently falls through to a direct connect.
    if (options.UseProxy && options.ProxyServer.ProxyType >= 0 && options.ProxyServer.ProxyType <= 2)
        return OpenThroughProxy(options, stop, error);
    return OpenDirect(host, options.Port, stop, error);
}

int SshTransport::OpenDirect(const std::string& host, int port, const StopCheck& stop, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // AF_UNSPEC returns both IPv4 and IPv6 results, and they are tried in the order getaddrinfo
    // gives them.
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        error = "Cannot resolve the SSH server " + host + ": " + gai_strerror(rc);
        return -1;
    }
    const std::unique_ptr<addrinfo, AddressListFree> list(found);
    // Holds the errno of the last address tried, so the final message reports the last failure
    // rather than the first.
    int failure = 0;
    for (const addrinfo* address = list.get(); address; address = address->ai_next) {
        // SOCK_NONBLOCK makes connect return EINPROGRESS instead of blocking, which lets
        // FinishConnect cut the wait short on a stop.
        UniqueFd fd(
            ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol));
        if (!fd) {
            failure = errno;
            continue;
        }
        failure = ::connect(fd.get(), address->ai_addr, address->ai_addrlen) == 0 ? 0 : errno;
        // Only a connect still in progress is waited on; an immediate success or any other errno
        // is taken as it is.
        if (failure == EINPROGRESS) failure = FinishConnect(fd.get(), stop);
        if (failure == 0) {
            // A tunnel may sit idle for hours between two statements of a long run.
            const int on = 1;
            ::setsockopt(fd.get(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
            // direct_ owns the descriptor from here on, and socket_ is only the plain number that
            // Socket() hands out.
            direct_ = std::move(fd);
            socket_ = direct_.get();
            return 0;
        }
        // A stop ends the loop, so the remaining addresses are not tried.
        if (failure == ECANCELED) break;
    }
    // A stop is reported as "Stopped" rather than as an errno text.
    error = failure == ECANCELED
                ? "Stopped"
                : "Cannot connect to the SSH server " + host + ":" + service + ": " + std::strerror(failure);
    return -1;
}

int SshTransport::OpenThroughProxy(const TSSHOptions& options, const StopCheck& stop, std::string& error) {
    const ProxySettings proxy = ProxyOf(options.ProxyServer);
    if (proxy.host.empty()) {
        error = "The SSH settings ask for a proxy, but no proxy server is set.";
        return -1;
    }
    auto curl = std::make_unique<CurlEasy>();
    curl->SetProxy(proxy);
    curl->SetStopCheck(stop);
    curl->ResetRequest();
    CURL* handle = curl->get();
    if (!handle) {
        error = "The network library could not be prepared.";
        return -1;
    }
    // Only the proxy's tunnel to the server is wanted: no request goes through it.
    const std::string url = "http://" + UrlHost(WideToUtf8(options.Host)) + ":" + std::to_string(options.Port) + "/";
    // CONNECT_ONLY makes Perform return once the connection and proxy tunnel are up, sending no
    // request. HTTPPROXYTUNNEL makes an HTTP proxy open a CONNECT tunnel to the URL's host and
    // port.
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPPROXYTUNNEL, 1L);
    // The same 20 s limit as the direct path, given in milliseconds (20000).
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::chrono::milliseconds(kConnectTimeout).count()));
    if (curl->Perform() != CURLE_OK) {
        error = "Cannot reach the SSH server through the proxy " + proxy.host + ":" + std::to_string(proxy.port) +
                ": " + curl->ErrorText();
        return -1;
    }
    curl_socket_t socket = CURL_SOCKET_BAD;
    // After a connect-only transfer, CURLINFO_ACTIVESOCKET gives the socket that libcurl keeps
    // open.
    if (curl_easy_getinfo(handle, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD) {
        error = "The proxy connection to the SSH server has no socket.";
        return -1;
    }
    // The socket stays owned by the CurlEasy, so keeping it in proxied_ keeps the socket open;
    // socket_ only borrows it.
    proxied_ = std::move(curl);
    socket_ = socket;
    return 0;
}

}  // namespace tw
