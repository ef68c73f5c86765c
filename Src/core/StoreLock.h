// Serialises changes to the store files: within the process through a recursive lock, and
// across the processes that share the data folder (the program and the service program)
// through an advisory lock on a file in the data folder. Every store operation, the task
// store's and the data stores', holds one guard for its whole load-change-save cycle; guards
// nest, so a data store may hold one around task store operations.
#pragma once

#include <mutex>

namespace tw {

class StoreFilesGuard {
public:
    StoreFilesGuard();
    ~StoreFilesGuard();
    StoreFilesGuard(const StoreFilesGuard&) = delete;
    StoreFilesGuard& operator=(const StoreFilesGuard&) = delete;

private:
    std::unique_lock<std::recursive_mutex> process_;
};

}  // namespace tw
