// The start-up of the program window, apart from the application object so that tests run it.
#pragma once

#include <string>

// The user's locale, library messages shown as message boxes, the UI texts from
// programFolder. False when start-up must end; the reason has been shown.
bool StartUiTexts(const std::wstring& programFolder);
