#include <system_error>

#include "core/FolderHelpers.h"
#include "core/ProgramGlobals.h"
#include "core/StoreLock.h"
#include "platform/FolderCreation.h"
#include "platform/KnownFolders.h"
#include "platform/PathText.h"
#include "stores/DataFolder.h"
#include "stores/StorePaths.h"

namespace fs = std::filesystem;

namespace {

// Makes the folder anew and empty: what an earlier stay in that root left there must not
// mix with the data being moved in.
bool MakeEmptyFolder(const std::wstring& folder)
{
    const int code = tw::MakeFolder(folder);
    if (code == tw::kFolderCreated) return true;
    if (!tw::FolderCreationSucceeded(code)) return false;
    if (DeleteFolderTree(folder, 1) == 0) return false;
    return tw::MakeFolder(folder) == tw::kFolderCreated;
}

bool IsPlainFile(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.is_regular_file(error) && !entry.is_symlink(error);
}

bool IsPlainFolder(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.is_directory(error) && !entry.is_symlink(error);
}

// The data files of the new root are replaced by those of the old one; a file that the old
// root lacks is removed from the new one too, so that nothing stale from an earlier stay
// there comes back to life.
bool MirrorDataFiles(const std::wstring& from, const std::wstring& to)
{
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
        if (!fs::copy_file(source, tw::WideToPath(to + name), fs::copy_options::overwrite_existing, error)) return false;
    }
    return true;
}

// Copies the plain files lying directly in `from` (subfolders and links skipped).
bool CopyFilesOfFolder(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::directory_iterator it(from, error);
    if (error) return false;
    for (const auto end = fs::directory_iterator(); it != end; it.increment(error)) {
        if (error) return false;
        if (!IsPlainFile(*it)) continue;
        if (!fs::copy_file(it->path(), to / it->path().filename(), fs::copy_options::overwrite_existing, error))
            return false;
    }
    return !error;
}

// Copies the files directly in `from` and, for each of its subfolders, the files directly
// in it (a task's run logs and index, or its backup history).
bool CopyTaskFolders(const std::wstring& from, const std::wstring& to)
{
    const fs::path source = tw::WideToPath(from);
    const fs::path target = tw::WideToPath(to);
    std::error_code error;
    if (!fs::is_directory(source, error)) return true;
    fs::directory_iterator it(source, error);
    if (error) return false;
    for (const auto end = fs::directory_iterator(); it != end; it.increment(error)) {
        if (error) return false;
        if (IsPlainFile(*it)) {
            if (!fs::copy_file(it->path(), target / it->path().filename(), fs::copy_options::overwrite_existing, error))
                return false;
        } else if (IsPlainFolder(*it)) {
            const fs::path folder = target / it->path().filename();
            if (!tw::FolderCreationSucceeded(tw::CreateFolderTree(folder)) || !CopyFilesOfFolder(it->path(), folder))
                return false;
        }
    }
    return !error;
}

bool SameFolder(const std::wstring& a, const std::wstring& b)
{
    if (a == b) return true;
    std::error_code error;
    return fs::equivalent(tw::WideToPath(a), tw::WideToPath(b), error);
}

}  // namespace

std::wstring RelocateDataFolder(int workFor)
{
    std::wstring userDocuments, sharedDocuments, programFolder;
    GetBaseFolders(userDocuments, sharedDocuments, programFolder);
    const std::wstring newRoot = tw::DataRootBelow(workFor == 1 ? sharedDocuments : userDocuments);
    if (g_DataFolder.empty() || SameFolder(newRoot, g_DataFolder)) return {};

    // Task threads keep writing run logs and histories meanwhile: copy a consistent state.
    const tw::StoreFilesGuard guard;
    if (!tw::FolderCreationSucceeded(tw::MakeFolder(newRoot))) return {};
    if (!MakeEmptyFolder(newRoot + L"Logs/") || !MakeEmptyFolder(newRoot + L"History/")) return {};
    if (!MirrorDataFiles(g_DataFolder, newRoot)) return {};
    if (!CopyTaskFolders(tw::LogsFolder(), newRoot + L"Logs/")) return {};
    if (!CopyTaskFolders(tw::HistoryFolder(), newRoot + L"History/")) return {};
    return newRoot;
}
