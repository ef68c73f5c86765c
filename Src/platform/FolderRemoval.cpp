#include "platform/FolderRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/UniqueFd.h"

namespace tw {
namespace {

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string> EntryNames(int folderFd) {
    std::vector<std::string> names;
    // fdopendir takes over the descriptor it is given, so hand it a copy.
    const int copy = ::dup(folderFd);
    if (copy < 0) return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Empties the folder open as `folderFd`; entries are reached relative to it, so a folder
// swapped for a link while we work cannot lead outside the tree.
void EmptyFolder(int folderFd) {
    for (const std::string& name : EntryNames(folderFd)) {
        struct stat info {};
        if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            const UniqueFd child(::openat(folderFd, name.c_str(), kOpenFolderFlags));
            if (child) EmptyFolder(child.get());
            ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folderFd, name.c_str(), 0);
        }
    }
}

}  // namespace

bool RemoveFolderTree(const std::filesystem::path& folder) {
    // A name of "." or ".." would turn the delete onto the folder's own parent or beyond.
    std::filesystem::path target;
    for (const auto& part : folder) {
        if (part == "..") return false;
        if (!part.empty()) target /= part;
    }
    if (target.empty() || target == target.root_path() || target.filename() == ".") return false;
    {
        const UniqueFd fd(::open(target.c_str(), kOpenFolderFlags));
        if (!fd) return false;
        EmptyFolder(fd.get());
    }
    return ::rmdir(target.c_str()) == 0;
}

}  // namespace tw
