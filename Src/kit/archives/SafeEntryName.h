// Names of archive entries become paths below an extraction folder only through this check:
// an archive may not place a file outside that folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tw {

// The relative path an entry name stands for ("\" counts as a separator too), or nothing when
// the name is empty, absolute (also "C:..."), or has a ".." component. "." components and
// doubled separators are dropped.
std::optional<std::filesystem::path> SafeEntryPath(std::string_view entryName);

}  // namespace tw
