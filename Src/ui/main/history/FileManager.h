// Shows backup files in the user's file manager: over D-Bus (org.freedesktop.FileManager1, the
// interface file managers of every desktop serve), else xdg-open of the folder. Paths reach
// either only as a percent-encoded file:// URI or as one argument, never through a shell.
#pragma once

#include <string>

namespace tw::ui {

// The file:// URI of an absolute path, its bytes percent-encoded where a URI needs it; empty
// for a relative path.
std::string FileUri(const std::wstring& path);

// Opens the file's folder with the file selected (ShowItems).
bool ShowFileInFileManager(const std::wstring& file);
// Opens the folder itself (ShowFolders).
bool ShowFolderInFileManager(const std::wstring& folder);
// Without a file manager on the bus: the desktop's opener with the folder. When it cannot be
// started or fails, a box tells the user, with the folder to open by hand.
bool OpenFolderWithXdgOpen(const std::wstring& folder);

}  // namespace tw::ui
