/*
 * Calls write() in a loop until the whole view is sent, retrying on EINTR and dropping each
 * written prefix.
 */
#include "platform/WriteAll.h"

#include <unistd.h>

#include <cerrno>

namespace tw {

bool WriteAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A return of 0 on a non-empty buffer counts as failure, so the loop never spins without
        // progress.
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace tw
