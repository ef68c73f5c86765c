/*
 * Checks whether a TCP connection whose far end is `peer` and whose near end is `listener` belongs
 * to this same process. It walks /proc/self/fd and, for each descriptor, compares its local
 * address with `peer` and its remote address with `listener`; a match counts only for a stream
 * socket.
 */
#include "engine/ssh/LocalPeerCheck.h"

#include <dirent.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace tw {
namespace {

struct DirClose {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Equal only for the same family and the same port and address, compared as stored in network
// order; any family other than IPv4 or IPv6 never matches.
bool SameAddress(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family) return false;
    if (a.ss_family == AF_INET) {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
        return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    return false;
}

}  // namespace

bool IsOwnConnection(const sockaddr_storage& peer, const sockaddr_storage& listener) {
    const std::unique_ptr<DIR, DirClose> dir(opendir("/proc/self/fd"));
    // Without /proc the answer is false, as if no descriptor matched.
    if (!dir) return false;
    const int own = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Passes over entries that are not whole decimal numbers, such as "." and "..", and the
        // descriptor the directory listing itself holds open.
        if (end == entry->d_name || *end != '\0' || fd == own) continue;
        // Only the address is read: a descriptor closed or reused meanwhile answers with an
        // error or another address, and is passed over.
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &length) != 0) continue;
        if (!SameAddress(local, peer)) continue;
        sockaddr_storage remote{};
        length = sizeof remote;
        int type = 0;
        socklen_t typeLength = sizeof type;
        // A socket still unconnected fails getpeername and is passed over.
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&remote), &length) == 0 &&
            SameAddress(remote, listener) &&
            getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 && type == SOCK_STREAM)
            return true;
    }
    return false;
}

}  // namespace tw
