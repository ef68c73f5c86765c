#include "core/program/StoreLock.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "core/program/ProgramGlobals.h"
#include "platform/LockFile.h"
#include "platform/NoDestructor.h"
#include "platform/PathText.h"

namespace tw {
namespace {

std::recursive_mutex& ProcessLock() {
    static NoDestructor<std::recursive_mutex> lock;
    return lock.get();
}

// Both are guarded by the process lock, which every guard holds.
int g_depth = 0;
bool g_unlocked = false;
LockFile& CrossProcessLock() {
    static NoDestructor<LockFile> lock;
    return lock.get();
}

// The guards the calling thread holds.
thread_local int t_depth = 0;

// A holder that died frees its lock at once, so a wait this long only happens when another
// process hangs in the middle of a save.
constexpr auto kMaxWait = std::chrono::seconds(10);
constexpr auto kRetryPause = std::chrono::milliseconds(2);

// False only when another process held the lock file for the whole wait.
bool AcquireCrossProcess() {
    const std::wstring dataFolder = g_DataFolder;
    if (dataFolder.empty()) return true;
    const std::filesystem::path folder = WideToPath(dataFolder);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return true;
    const std::filesystem::path file = folder / ".store.lock";
    const auto deadline = std::chrono::steady_clock::now() + kMaxWait;
    while (!CrossProcessLock().TryLock(file)) {
        // Not held by anyone but still refused: the file cannot be opened, so no process can
        // lock it either.
        if (!LockFile::IsHeldByAnyone(file)) return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "tarnwell: another process has held %s for %lld s; the data files are not changed\n",
                         file.c_str(), static_cast<long long>(kMaxWait.count()));
            return false;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
    return true;
}

}  // namespace

StoreFilesGuard::StoreFilesGuard() : process_(ProcessLock()) {
    ++t_depth;
    if (g_depth++ == 0) g_unlocked = !AcquireCrossProcess();
}

StoreFilesGuard::~StoreFilesGuard() {
    --t_depth;
    if (--g_depth == 0) {
        CrossProcessLock().Unlock();
        g_unlocked = false;
    }
}

bool StoreFilesGuard::Held() const { return !g_unlocked; }

bool StoreFileSavesAllowed() {
    if (t_depth == 0) return true;
    // This thread holds the process lock, which guards the flag.
    return !g_unlocked;
}

}  // namespace tw
