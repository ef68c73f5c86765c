// Opening a web page in the user's browser, and the addresses of the program's own pages.
#pragma once

#include <string>

namespace tw {

// The program's own web pages, in one place.
enum class WebPage { Home };
std::wstring WebAddress(WebPage page);

// Whether OpenUrl would hand the address on: http or https (any letter case) with something
// after the scheme.
bool IsOpenableUrl(const std::wstring& address);

}  // namespace tw

// Starts xdg-open with the address as its one argument (never through a shell). TRUE (1) when
// it was started; 0 for any other kind of address or when it cannot be started.
int OpenUrl(const std::wstring& address);
int OpenHomePage();
