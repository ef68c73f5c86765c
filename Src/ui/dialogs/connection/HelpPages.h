// The program's own help pages: HTML files in the "help" folder beside the program (the build
// and the install put them there), opened in the desktop's browser.
#pragma once

#include <string>

enum class THelpPage { EnableBinaryLogs, ConnectToMysql };

// The page's file; empty when it is not installed (its button is then not shown).
std::wstring HelpPagePath(THelpPage page);
// Opens the page; false when it is missing or no browser could be started.
bool OpenHelpPage(THelpPage page);
// The folder the pages are looked for in ("help/" beside the program unless set; ends with "/").
void SetHelpFolder(const std::wstring& folder);
