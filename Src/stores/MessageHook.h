// Message boxes that the libraries below the user interface must show (a folder that
// cannot be created, say) go through one hook. The user interface installs it; without it
// (tests, the service program) the text goes to standard error.
#pragma once

#include <functional>
#include <string>

namespace tw {

enum class MessageIcon { Information, Warning, Error };

using MessageBoxHook = std::function<void(const std::wstring& caption, const std::wstring& text, MessageIcon icon)>;

// Installs the hook (an empty function removes it). Thread-safe.
void SetMessageBoxHook(MessageBoxHook hook);

// Shows the message through the hook, or writes "caption: text" to standard error.
void ShowMessageBox(const std::wstring& caption, const std::wstring& text, MessageIcon icon);

// The caption every message of the program carries.
inline constexpr wchar_t kProductTitle[] = L"Tarnwell for MySQL";

}  // namespace tw
