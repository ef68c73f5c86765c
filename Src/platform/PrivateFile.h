// Files that hold backups are for this user only: made with mode 0600 whatever the umask,
// and a file that is there already is made so before anything is written to it.
#pragma once

#include <filesystem>

#include "platform/UniqueFd.h"

namespace tw {

// Opens `path` with `flags` (O_CREAT, O_NOFOLLOW and O_CLOEXEC added) as a private file.
// *created, when given, tells whether the file was made by this call. Empty on failure, with
// errno set.
UniqueFd OpenPrivateFile(const std::filesystem::path& path, int flags, bool* created = nullptr);

}  // namespace tw
