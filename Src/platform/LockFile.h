// An exclusive advisory lock (flock) on a file, held while this object lives: marks a single
// running instance or the owner of the tasks. The lock vanishes with its holder, even when the
// holder dies.
#pragma once

#include <filesystem>

#include "platform/UniqueFd.h"

namespace tw {

class LockFile {
public:
    LockFile() = default;
    LockFile(LockFile&&) = default;
    LockFile& operator=(LockFile&&) = default;

    // Creates the file when missing (mode 0600) and takes the lock without waiting; false when
    // another holder has it or the file cannot be opened. A link in place of the file is
    // refused.
    bool TryLock(const std::filesystem::path& file);
    void Unlock();
    bool IsLocked() const { return fd_.valid(); }

    // True when some holder has the lock on `file` now (a missing file is not locked).
    static bool IsHeldByAnyone(const std::filesystem::path& file);

private:
    UniqueFd fd_;
};

}  // namespace tw
