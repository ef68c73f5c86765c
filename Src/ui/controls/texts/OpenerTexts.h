// What the user is told when a page or file cannot be handed to a browser: the address or file
// to open by hand, and the reason the system or the desktop's opener gave.
#pragma once

#include <string>

namespace tw::ui {

// The desktop's opener: it hands a page, file or folder to the program the user chose for it.
inline constexpr char kDesktopOpener[] = "xdg-open";

// The opener could not be started: "xdg-open: " and the system's text for `error` (an errno).
std::wstring OpenerStartReason(int error);
// The opener ended with `exitCode`: its own meaning of one of its failure codes, or empty when
// the code is none of them (0, or the code of a browser it waited for).
std::wstring OpenerExitReason(int exitCode);
// The box's text: no browser could be started for `page` (an address or a file), and why.
std::wstring NoBrowserMessage(const std::wstring& page, const std::wstring& reason);
// The box's text: no file manager could be started for `folder`, and why.
std::wstring NoFileManagerMessage(const std::wstring& folder, const std::wstring& reason);

}  // namespace tw::ui
