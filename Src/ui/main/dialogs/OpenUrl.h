// Opening a web page in the user's browser, and the addresses of the program's own pages.
#pragma once

#include <string>

namespace tw {

// The program's own web pages, in one place.
enum class WebPage { Home, Help, MoreHelp, Questions, Contact };
std::wstring WebAddress(WebPage page);

}  // namespace tw

// Hands an http or https address (any letter case) to xdg-open as its one argument, never
// through a shell. TRUE (1) when it was started; 0 for any other kind of address or when it
// cannot be started (the user is told then, with the address).
int OpenUrl(const std::wstring& address);
int OpenHomePage();
