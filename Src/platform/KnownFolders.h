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

// $XDG_RUNTIME_DIR when set; else a folder /tmp/tarnwell-<uid> that only this user can enter,
// created when missing. Empty when no safe folder can be had (a folder of that name that is
// a link, owned by someone else or open to others is refused).
std::filesystem::path RuntimeFolder();

// The user's home folder ($HOME, else the password database).
std::filesystem::path HomeFolder();

// The user's settings folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path ConfigFolder();

}  // namespace tw
