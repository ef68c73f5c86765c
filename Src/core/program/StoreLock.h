// Serialises changes to the store files: within the process through a recursive lock, and
// across the processes that share the data folder (the program and the service program)
// through an advisory lock on a file in the data folder. Every store operation, the task
// store's and the data stores', holds one guard for its whole load-change-save cycle; guards
// nest, so a data store may hold one around task store operations.
//
// A guard that could not get the lock file within its wait (another process hangs in the
// middle of a save) does not go on unlocked: every store file save under it fails, so the
// window and the service never interleave their load-change-save cycles.
#pragma once

#include <mutex>

namespace tw {

class StoreFilesGuard {
public:
    StoreFilesGuard();
    ~StoreFilesGuard();
    StoreFilesGuard(const StoreFilesGuard&) = delete;
    StoreFilesGuard& operator=(const StoreFilesGuard&) = delete;

    // False when the other processes could not be locked out: change nothing then.
    bool Held() const;

private:
    std::unique_lock<std::recursive_mutex> process_;
};

// Whether the calling thread may save a store file now: false while it holds guards that did
// not get the lock file (a save outside any guard is the caller's own affair).
bool StoreFileSavesAllowed();

}  // namespace tw
