// Giving the names of a commit their earlier files back: shared by a run that rolls its own
// commit back and by the next run that finishes the commit of a killed one.
#pragma once

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "core/files/FileIdentity.h"

namespace tw {

struct CommitName {
    std::filesystem::path Target;
    std::filesystem::path Kept;          // empty when the name held no file before
    std::optional<FileIdentity> Placed;  // the file the commit put at the name (nothing: not known)
};

struct PutBackResult {
    bool Whole = true;  // false when a kept file could not take its name again
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> PutBack;    // name, kept file
    std::vector<std::filesystem::path> Removed;                                      // new files gone
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> LeftAlone;  // name, kept file
};

// Last name first: a name that still holds the file the commit put there (or none) gets its kept
// file back, and a name that held none loses the new file; a name that holds another file keeps
// it, and its kept file is renamed "<stem>.<mark><extension>" (LeftAlone names it). The folders
// are flushed.
PutBackResult PutNamesBack(const std::vector<CommitName>& names);

// Flushes the folder of each file once.
void SyncFoldersOf(const std::vector<std::filesystem::path>& files);

bool IsRegularFileAt(const std::filesystem::path& path);

}  // namespace tw
