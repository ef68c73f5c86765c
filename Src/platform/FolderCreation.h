// Creates a folder with all missing parents and answers with the codes every caller checks:
// 0 created, 183 it already exists; 80 is named for callers that accept it but is never
// produced, since something that is not a folder in the way is a failure here.
#pragma once

#include <filesystem>
#include <vector>

namespace tw {

constexpr int kFolderCreated = 0;
constexpr int kFolderFileExists = 80;
constexpr int kFolderAlreadyExists = 183;
// Failures, in the numbering the callers show.
constexpr int kFolderAccessDenied = 5;
constexpr int kFolderPathNotFound = 3;
constexpr int kFolderNotADirectory = 267;
constexpr int kFolderDiskFull = 112;
constexpr int kFolderWriteProtected = 19;
constexpr int kFolderNameTooLong = 206;
constexpr int kFolderBadPath = 161;
constexpr int kFolderGeneralFailure = 31;

int CreateFolderTree(const std::filesystem::path& folder);
// The same for folders that will hold backups: each folder it makes is for this user only
// (0700); folders that exist are left as they are. The folders made are appended to `made`,
// outermost first, when it is given.
int CreatePrivateFolderTree(const std::filesystem::path& folder, std::vector<std::filesystem::path>* made = nullptr);

// True for the codes that mean the folder is there (0, 80, 183).
bool FolderCreationSucceeded(int code);

}  // namespace tw
