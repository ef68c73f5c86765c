#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <system_error>

#include "core/program/ProgramGlobals.h"
#include "core/program/StoreLock.h"
#include "core/store/TaskStore.h"
#include "platform/FolderCreation.h"
#include "platform/PathText.h"
#include "stores/ConnectionsFile.h"
#include "stores/DataFolder.h"
#include "stores/ErrorReports.h"
#include "stores/ScratchFolder.h"
#include "stores/StorePaths.h"

namespace {

using ListWriter = std::function<int(const std::wstring& file, const std::wstring& folder)>;

// Builds the list's file whole in the scratch folder, then renames it over the data file:
// the data file is replaced in one step, or stays as it was.
int SaveViaScratch(const std::wstring& fileName, const std::wstring& dataFile, const ListWriter& write) {
    const std::wstring scratch = tw::ScratchFolder();
    if (scratch.empty()) return 0;
    const std::wstring temporary = scratch + fileName;
    const auto temporaryPath = tw::WideToPath(temporary);
    const auto dataPath = tw::WideToPath(dataFile);
    std::error_code error;
    std::filesystem::remove(temporaryPath, error);
    if (write(temporary, scratch) != 0 || !std::filesystem::is_regular_file(temporaryPath, error)) {
        std::filesystem::remove(temporaryPath, error);
        return 0;
    }
    if (!tw::FolderCreationSucceeded(tw::CreateFolderTree(dataPath.parent_path()))) return 0;
    const tw::StoreFilesGuard guard;
    if (!guard.Held()) {
        std::filesystem::remove(temporaryPath, error);
        return 0;
    }
    // The new file takes the permissions the data file had (group access in the all-users root).
    struct stat old {};
    if (::stat(dataPath.c_str(), &old) == 0) ::chmod(temporaryPath.c_str(), old.st_mode & 07777);
    if (std::rename(temporaryPath.c_str(), dataPath.c_str()) != 0) {
        std::filesystem::remove(temporaryPath, error);
        return 0;
    }
    return 1;
}

}  // namespace

int SaveTaskListViaTemp() {
    return SaveViaScratch(
        tw::kTaskListFileName, tw::TaskListFilePath(),
        [](const std::wstring& file, const std::wstring& folder) { return SaveTaskList(file, folder); });
}

int SaveConnectionListViaTemp() {
    return SaveViaScratch(
        tw::kConnectionsFileName, tw::ConnectionsFilePath(),
        [](const std::wstring& file, const std::wstring& folder) { return SaveConnectionList(file, folder); });
}

int SaveErrorReportsViaTemp() {
    return SaveViaScratch(tw::kErrorReportsFileName, tw::ErrorReportsFilePath(),
                          [](const std::wstring& file, const std::wstring& folder) {
                              std::vector<TLogEntry> list;
                              {
                                  const std::lock_guard lock(g_ErrorReportsLock);
                                  list = g_ErrorReports;
                              }
                              // The file does not exist yet: it is built from the whole list.
                              return AppendErrorEntries(folder, file, list);
                          });
}
