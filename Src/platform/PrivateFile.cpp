/*
 * Opens a file for this user only: it first tries to create it exclusively with mode 0600, and
 * only when it exists already opens it plainly and sets mode 0600 before returning.
 */
#include "platform/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace tw {

UniqueFd OpenPrivateFile(const std::filesystem::path& path, int flags, bool* created) {
    constexpr int kAlways = O_NOFOLLOW | O_CLOEXEC;
    UniqueFd fd(::open(path.c_str(), flags | kAlways | O_CREAT | O_EXCL, 0600));
    if (created) *created = fd.valid();
    // A caller passing O_EXCL wants only a new file, so EEXIST is returned as the failure.
    if (fd || errno != EEXIST || (flags & O_EXCL)) return fd;
    fd.Reset(::open(path.c_str(), flags | kAlways));
    // When the mode cannot be set, the descriptor is closed and an empty one is returned.
    if (fd && ::fchmod(fd.get(), 0600) != 0) fd.Reset();
    return fd;
}

}  // namespace tw
