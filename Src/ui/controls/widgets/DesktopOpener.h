// Hands a page, file or folder to the desktop's opener (xdg-open) as its one argument, never
// through a shell, and tells the user when no browser could be started.
#pragma once

#include <wx/string.h>

#include <functional>
#include <string>

namespace tw::ui {

using OpenerFailed = std::function<void(const std::wstring& reason)>;

// Starts the opener with `target`. Empty when it started; else the reason ("xdg-open: No such
// file or directory"). Once started, the opener is reaped when it ends; `onFailed`, when given,
// is called then on the user-interface thread if it ended with one of its own failure codes.
std::wstring StartDesktopOpener(const std::string& target, OpenerFailed onFailed = {});

}  // namespace tw::ui

// Opens an http or https address in the user's browser. False for any other address (nothing
// is shown) or when the browser cannot be started: the user is then told, with the address.
bool OpenInBrowser(const wxString& url);
// Opens a page of this machine (the program's own help) by its file:// address, the same way.
// False when the path is not an absolute path of a regular file, or as above, with the path.
bool OpenFileInBrowser(const wxString& path);
