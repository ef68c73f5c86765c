// The folders the program finds on the system: the user's documents folder, the root shared by
// all users, the running executable and the per-user runtime folder for lock files.
#pragma once

#include <filesystem>

namespace tw {

// `xdg-user-dir DOCUMENTS` when it names a folder other than the home folder, else
// $HOME/Documents.
std::filesystem::path DocumentsFolder();

// The root below which the all-users data lives: $TW_SHARED_ROOT when set and not empty (tests,
// packagers), else /var/lib.
std::filesystem::path SharedRoot();

// The running executable's full path (/proc/self/exe); empty when it cannot be read.
std::filesystem::path ExecutablePath();

// $XDG_RUNTIME_DIR when set. Else a folder of this user alone (mode 0700) that mkdtemp made
// under the temporary folder with a name nobody can guess, and whose path is recorded in the
// user's cache folder ($XDG_CACHE_HOME or ~/.cache, file "tarnwell-runtime") so that the
// window and the service find the same one. A recorded folder that is gone, a link, another
// user's or open to others is replaced by a new one. Empty when nothing can be recorded.
std::filesystem::path RuntimeFolder();

// The user's home folder ($HOME, else the password database).
std::filesystem::path HomeFolder();

// The user's settings folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path ConfigFolder();

// The user's cache folder: $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
std::filesystem::path CacheFolder();

}  // namespace tw
