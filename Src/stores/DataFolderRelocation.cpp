#include <system_error>
#include <vector>

#include "core/files/FolderHelpers.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/StoreLock.h"
#include "platform/FolderCreation.h"
#include "platform/KnownFolders.h"
#include "platform/PathText.h"
#include "stores/DataFolder.h"
#include "stores/StorePaths.h"

namespace fs = std::filesystem;

namespace {

// Makes the folder anew and empty: what an earlier stay in that root left there must not
// mix with the data being moved in.
bool MakeEmptyFolder(const std::wstring& folder) {
    const int code = tw::MakeFolder(folder);
    if (code == tw::kFolderCreated) return true;
    if (!tw::FolderCreationSucceeded(code)) return false;
    if (DeleteFolderTree(folder, 1) == 0) return false;
    return tw::MakeFolder(folder) == tw::kFolderCreated;
}

bool IsPlainFile(const fs::directory_entry& entry) {
    std::error_code error;
    return entry.is_regular_file(error) && !entry.is_symlink(error);
}

bool IsPlainFolder(const fs::directory_entry& entry) {
    std::error_code error;
    return entry.is_directory(error) && !entry.is_symlink(error);
}

// The data files of the new root are replaced by those of the old one; a file that the old
// root lacks is removed from the new one too, so that nothing stale from an earlier stay
// there comes back to life.
bool MirrorDataFiles(const std::wstring& from, const std::wstring& to) {
    const std::wstring names[] = {tw::kOptionsFileName, tw::kTaskListFileName, tw::kConnectionsFileName,
                                  std::wstring(L"Logs/") + tw::kErrorReportsFileName};
    for (const auto& name : names) {
        std::error_code error;
        fs::remove(tw::WideToPath(to + name), error);
        if (error) return false;
    }
    for (const auto& name : names) {
        const fs::path source = tw::WideToPath(from + name);
        std::error_code error;
        if (!fs::is_regular_file(fs::symlink_status(source, error))) continue;
        if (!fs::copy_file(source, tw::WideToPath(to + name), fs::copy_options::overwrite_existing, error))
            return false;
    }
    return true;
}

// The copy carries the source's time, so that a later pass can tell what changed since.
bool CopyPlainFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, error)) return false;
    const auto time = fs::last_write_time(from, error);
    if (!error) fs::last_write_time(to, time, error);
    return true;
}

bool SameFileState(const fs::path& a, const fs::path& b) {
    std::error_code error;
    const auto sizeA = fs::file_size(a, error);
    if (error) return false;
    const auto sizeB = fs::file_size(b, error);
    if (error || sizeA != sizeB) return false;
    const auto timeA = fs::last_write_time(a, error);
    if (error) return false;
    const auto timeB = fs::last_write_time(b, error);
    return !error && timeA == timeB;
}

// Removes what `to` holds directly and `from` no longer has (a run log purged, a task's
// folder deleted meanwhile). Only plain files and folders are there: the copy made them.
bool RemoveWhatWentAway(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::directory_iterator it(to, error);
    if (error) return false;
    std::vector<fs::path> gone;
    for (const auto end = fs::directory_iterator(); it != end; it.increment(error)) {
        if (error) return false;
        if (!fs::exists(fs::symlink_status(from / it->path().filename(), error))) gone.push_back(it->path());
    }
    for (const fs::path& path : gone) {
        fs::remove_all(path, error);
        if (error) return false;
    }
    return true;
}

// Makes the plain files lying directly in `to` those of `from` (subfolders and links skipped):
// new and changed files are copied, unchanged ones left, those gone removed.
bool SyncFilesOfFolder(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::directory_iterator it(from, error);
    if (error) return false;
    for (const auto end = fs::directory_iterator(); it != end; it.increment(error)) {
        if (error) return false;
        if (!IsPlainFile(*it)) continue;
        const fs::path target = to / it->path().filename();
        if (!SameFileState(it->path(), target) && !CopyPlainFile(it->path(), target)) return false;
    }
    return !error && RemoveWhatWentAway(from, to);
}

// The same for the files directly in `from` and, for each of its subfolders, the files
// directly in it (a task's run logs and index, or its backup history).
bool SyncTaskFolders(const std::wstring& from, const std::wstring& to) {
    const fs::path source = tw::WideToPath(from);
    const fs::path target = tw::WideToPath(to);
    std::error_code error;
    if (!fs::is_directory(source, error)) return true;
    fs::directory_iterator it(source, error);
    if (error) return false;
    for (const auto end = fs::directory_iterator(); it != end; it.increment(error)) {
        if (error) return false;
        const fs::path copy = target / it->path().filename();
        if (IsPlainFile(*it)) {
            if (!SameFileState(it->path(), copy) && !CopyPlainFile(it->path(), copy)) return false;
        } else if (IsPlainFolder(*it)) {
            if (!tw::FolderCreationSucceeded(tw::CreateFolderTree(copy)) || !SyncFilesOfFolder(it->path(), copy))
                return false;
        }
    }
    return !error && RemoveWhatWentAway(source, target);
}

bool SyncAllTaskFolders(const std::wstring& newRoot) {
    return SyncTaskFolders(tw::LogsFolder(), newRoot + L"Logs/") &&
           SyncTaskFolders(tw::HistoryFolder(), newRoot + L"History/");
}

bool SameFolder(const std::wstring& a, const std::wstring& b) {
    if (a == b) return true;
    std::error_code error;
    return fs::equivalent(tw::WideToPath(a), tw::WideToPath(b), error);
}

}  // namespace

std::wstring RelocateDataFolder(int workFor, const std::function<bool(const std::wstring& newRoot)>& commit) {
    std::wstring userDocuments, sharedDocuments, programFolder;
    GetBaseFolders(userDocuments, sharedDocuments, programFolder);
    const std::wstring newRoot = tw::DataRootBelow(workFor == 1 ? sharedDocuments : userDocuments);
    const std::wstring oldRoot = g_DataFolder;
    if (oldRoot.empty() || SameFolder(newRoot, oldRoot)) return {};

    if (!tw::FolderCreationSucceeded(tw::MakeFolder(newRoot))) return {};
    if (!MakeEmptyFolder(newRoot + L"Logs/") || !MakeEmptyFolder(newRoot + L"History/")) return {};
    // The bulk of the copy: other users of the data files go on meanwhile.
    if (!SyncAllTaskFolders(newRoot)) return {};

    // Task threads write run logs and histories all along: what they wrote since is copied
    // under the guard, and with `commit` the switch happens under it too, so that nothing
    // written from here on lands in the old root.
    const tw::StoreFilesGuard guard;
    if (!guard.Held()) return {};
    if (!MirrorDataFiles(oldRoot, newRoot) || !SyncAllTaskFolders(newRoot)) return {};
    if (commit && !commit(newRoot)) return {};
    return newRoot;
}
