#include "core/StoreLock.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "core/ProgramGlobals.h"
#include "platform/LockFile.h"
#include "platform/NoDestructor.h"
#include "platform/PathText.h"

namespace tw {
namespace {

std::recursive_mutex& ProcessLock()
{
    static NoDestructor<std::recursive_mutex> lock;
    return lock.get();
}

// Both are guarded by the process lock, which every guard holds.
int g_depth = 0;
LockFile& CrossProcessLock()
{
    static NoDestructor<LockFile> lock;
    return lock.get();
}

// A holder that died frees its lock at once, so a wait this long only happens when another
// process hangs in the middle of a save; going on unlocked then beats blocking the program.
constexpr auto kMaxWait = std::chrono::seconds(10);
constexpr auto kRetryPause = std::chrono::milliseconds(2);

void AcquireCrossProcess()
{
    if (g_DataFolder.empty()) return;
    const std::filesystem::path folder = WideToPath(g_DataFolder);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return;
    const std::filesystem::path file = folder / ".store.lock";
    const auto deadline = std::chrono::steady_clock::now() + kMaxWait;
    while (!CrossProcessLock().TryLock(file)) {
        // Not held by anyone but still refused: the file cannot be opened, so no process can
        // lock it either.
        if (!LockFile::IsHeldByAnyone(file) || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(kRetryPause);
    }
}

}  // namespace

StoreFilesGuard::StoreFilesGuard() : process_(ProcessLock())
{
    if (g_depth++ == 0) AcquireCrossProcess();
}

StoreFilesGuard::~StoreFilesGuard()
{
    if (--g_depth == 0) CrossProcessLock().Unlock();
}

}  // namespace tw
