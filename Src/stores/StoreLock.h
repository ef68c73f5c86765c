// Serialises changes to the store files: within the process through the task store's lock,
// and across the processes that share the data folder (the program and the service program)
// through an advisory lock on a file in the data folder. Hold one guard for a whole
// load-change-save cycle; guards nest.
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
