/*
 * Gives each process a scratch folder of its own below the Temp folder and clears that Temp folder
 * of whatever no running process still holds. One mutex-guarded state records the folder last
 * handed out and a lock on its ".owner" file. ScratchFolder makes the folder and takes that lock.
 * EmptyTempFolder drops the lock and then sweeps, skipping every folder whose ".owner" another
 * process still locks.
 */
#include "stores/ScratchFolder.h"

#include <unistd.h>

#include <mutex>
#include <system_error>

#include "platform/FolderCreation.h"
#include "platform/FolderRemoval.h"
#include "platform/LockFile.h"
#include "platform/NoDestructor.h"
#include "platform/PathText.h"
#include "stores/StorePaths.h"

namespace tw {
namespace {

constexpr char kOwnerFile[] = ".owner";

struct Scratch {
    std::mutex lock;
    std::wstring folder;
    LockFile owner;
};

Scratch& State() {
    static NoDestructor<Scratch> state;
    return state.get();
}

// The process id keeps the name apart from other processes running at the same time: pid 4242
// gives "p4242/".
std::wstring OwnFolderName() { return L"p" + std::to_wstring(::getpid()) + L"/"; }

bool HeldByRunningProcess(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    // Only a real folder can count as held, so a link or plain file in Temp is always swept.
    if (!entry.is_directory(error) || entry.is_symlink(error)) return false;
    return LockFile::IsHeldByAnyone(entry.path() / kOwnerFile);
}

}  // namespace

std::wstring ScratchFolder() {
    Scratch& state = State();
    const std::lock_guard guard(state.lock);
    const std::wstring folder = TempFolder() + OwnFolderName();
    // The folder is reused only while its lock is still held. After a first call, or after
    // EmptyTempFolder, it is made again and locked again.
    if (state.folder == folder && state.owner.IsLocked()) return folder;
    if (!FolderCreationSucceeded(MakeFolder(folder))) return {};
    // Any earlier lock is released before the new one is taken, so the process holds at most one
    // ".owner" lock.
    state.owner.Unlock();
    state.owner.TryLock(WideToPath(folder) / kOwnerFile);
    state.folder = folder;
    return folder;
}

void EmptyTempFolder() {
    Scratch& state = State();
    const std::lock_guard guard(state.lock);
    // This process's own lock goes first, so its own scratch folder is swept along with the rest.
    state.owner.Unlock();
    state.folder.clear();
    // No trailing "/": with one, the status of a link would be that of its target.
    const std::filesystem::path temp = WideToPath(TempFolder()).parent_path();
    std::error_code error;
    // Something else in the folder's place (a link above all) is removed itself, never
    // followed: emptying a link's target would delete files outside the data folder.
    const auto status = std::filesystem::symlink_status(temp, error);
    // When symlink_status fails (for example, no Temp folder), the iterator below fails too and
    // nothing is removed.
    if (!error && status.type() != std::filesystem::file_type::directory) {
        std::filesystem::remove(temp, error);
        return;
    }
    std::filesystem::directory_iterator it(temp, error);
    for (const auto end = std::filesystem::directory_iterator(); !error && it != end; it.increment(error)) {
        const auto& entry = *it;
        // A folder another running process still locks is kept together with all its contents.
        if (HeldByRunningProcess(entry)) continue;
        std::error_code ignored;
        // Real folders are removed as a whole tree, while links and files are removed themselves
        // and never followed.
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
            RemoveFolderTree(entry.path());
        } else {
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

}  // namespace tw
