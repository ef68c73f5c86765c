// Removes a folder with everything below it without ever following a symbolic link: a link
// inside the tree is removed itself, its target is left alone.
#pragma once

#include <filesystem>

namespace tw {

// True when the folder itself was removed. A missing path, a path that is a link or not a
// folder, a path with a ".." part or ending in ".", or an entry that cannot be removed (the
// folder then stays) give false; entries that can be removed are removed regardless.
bool RemoveFolderTree(const std::filesystem::path& folder);

}  // namespace tw
