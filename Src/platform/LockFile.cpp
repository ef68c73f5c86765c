/*
 * Takes and probes exclusive flock locks on a file, keeping the locked descriptor in fd_ so the
 * lock lasts while the object holds that descriptor.
 */
#include "platform/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace tw {

bool LockFile::TryLock(const std::filesystem::path& file) {
    // Any lock already held is dropped first, so a failed attempt leaves this object holding none.
    Unlock();
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return false;
    int result;
    while ((result = ::flock(fd.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    if (result != 0) return false;
    fd_ = std::move(fd);
    return true;
}

void LockFile::Unlock() {
    if (fd_) ::flock(fd_.get(), LOCK_UN);
    fd_.Reset();
}

bool LockFile::IsHeldByAnyone(const std::filesystem::path& file) {
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return false;
    // The probe takes the lock itself when it is free and releases it at once; any failure other
    // than EWOULDBLOCK counts as not held.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd.get(), LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

}  // namespace tw
