// Loading the UI texts at start-up.
#pragma once

#include <string>

// The name of the encrypted UI-text file beside the executable.
inline constexpr wchar_t kUiResourceFileName[] = L"lumidex.dll";

// Decrypts programFolder + "lumidex.dll" (root "UiString", the store password) and fills
// g_UiStringTable from it, all in memory: the clear text never reaches a disk. 1 when loaded;
// 0 after the message "Failed to load the UI resource!" (error icon when the file cannot be
// read or decrypted, information icon when it holds no group).
int LoadUiResource(const std::wstring& programFolder);
