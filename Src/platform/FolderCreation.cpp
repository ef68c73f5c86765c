/*
 * Creates folder trees and turns errno values into the numeric codes declared beside these
 * functions; CreatePrivateFolderTree walks the path part by part with mkdir so that it knows which
 * folders it made.
 */
#include "platform/FolderCreation.h"

#include <sys/stat.h>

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
    // A status error is left alone: the path then counts as missing, and create_directories
    // reports its own error.
    const auto status = std::filesystem::status(folder, error);
    if (std::filesystem::is_directory(status)) return kFolderAlreadyExists;
    if (std::filesystem::exists(status)) return kFolderNotADirectory;
    if (std::filesystem::create_directories(folder, error)) return kFolderCreated;
    if (!error && std::filesystem::is_directory(folder, error))
        return kFolderAlreadyExists;  // raced with another creator
    // create_directories false with no error and no folder there becomes io_error, which CodeOf
    // maps to kFolderGeneralFailure.
    return CodeOf(error ? error : std::make_error_code(std::errc::io_error));
}

int CreatePrivateFolderTree(const std::filesystem::path& folder, std::vector<std::filesystem::path>* made) {
    if (folder.empty()) return kFolderBadPath;
    std::filesystem::path path;
    bool created = false;
    // For /a/b the loop tries /, /a and /a/b; the existing / fails with EEXIST, stat finds a
    // folder, and the loop goes on.
    for (const std::filesystem::path& part : folder) {
        path /= part;
        if (::mkdir(path.c_str(), 0700) == 0) {
            created = true;
            if (made) made->push_back(path);
            continue;
        }
        const int error = errno;
        struct stat st {};
        if (error == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        return error == EEXIST ? kFolderNotADirectory : CodeOf(std::error_code(error, std::generic_category()));
    }
    // kFolderCreated when at least one part was made.
    return created ? kFolderCreated : kFolderAlreadyExists;
}

bool FolderCreationSucceeded(int code) {
    return code == kFolderCreated || code == kFolderFileExists || code == kFolderAlreadyExists;
}

}  // namespace tw
