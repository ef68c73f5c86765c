// What every network transfer of the kit shares: the proxy, how TLS peers are trusted, and
// the stop request.
#pragma once

#include <filesystem>
#include <string>

namespace tw {

enum class ProxyKind { None, Http, Socks4, Socks5 };

struct ProxySettings {
    ProxyKind kind = ProxyKind::None;
    bool ntlm = false;  // HTTP proxies: NTLM instead of basic LOGIN
    std::string domain;
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};

// TLS peers are verified against the system's certificate store; certificates in
// `extraCaFile` (PEM, when the file exists) are trusted in addition.
struct TlsTrust {
    std::filesystem::path extraCaFile;
};

}  // namespace tw

namespace tw {

// The stored proxy choice: type 0 HTTP, 1 SOCKS4, 2 SOCKS5 (anything else: none); toward an
// HTTP proxy authentication 1 is NTLM with the domain, anything else basic LOGIN.
inline ProxySettings MakeProxySettings(int type, int authentication, std::string domain, std::string host, int port,
                                       std::string user, std::string password) {
    ProxySettings proxy;
    proxy.kind = type == 0   ? ProxyKind::Http
                 : type == 1 ? ProxyKind::Socks4
                 : type == 2 ? ProxyKind::Socks5
                             : ProxyKind::None;
    proxy.ntlm = type == 0 && authentication == 1;
    if (proxy.ntlm) proxy.domain = std::move(domain);
    proxy.host = std::move(host);
    proxy.port = port;
    proxy.user = std::move(user);
    if (type != 1) proxy.password = std::move(password);
    return proxy;
}

}  // namespace tw
