#include "platform/FolderCreation.h"

#include <cerrno>
#include <system_error>

namespace tw {
namespace {

int CodeOf(const std::error_code& error) {
    switch (error.value()) {
        case EACCES:
        case EPERM:
            return kFolderAccessDenied;
        case ENOENT:
            return kFolderPathNotFound;
        case ENOTDIR:
        case EEXIST:
            return kFolderNotADirectory;
        case ENOSPC:
        case EDQUOT:
            return kFolderDiskFull;
        case EROFS:
            return kFolderWriteProtected;
        case ENAMETOOLONG:
            return kFolderNameTooLong;
        default:
            return kFolderGeneralFailure;
    }
}

}  // namespace

int CreateFolderTree(const std::filesystem::path& folder) {
    if (folder.empty()) return kFolderBadPath;
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (std::filesystem::is_directory(status)) return kFolderAlreadyExists;
    if (std::filesystem::exists(status)) return kFolderNotADirectory;
    if (std::filesystem::create_directories(folder, error)) return kFolderCreated;
    if (!error && std::filesystem::is_directory(folder, error)) return kFolderAlreadyExists;  // raced with another creator
    return CodeOf(error ? error : std::make_error_code(std::errc::io_error));
}

bool FolderCreationSucceeded(int code) {
    return code == kFolderCreated || code == kFolderFileExists || code == kFolderAlreadyExists;
}

}  // namespace tw
