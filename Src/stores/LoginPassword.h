// The program's login: a window lock, not a protection of the data files. The password is kept
// as a salted PBKDF2-HMAC-SHA256 hash behind a marker prefix; a value without the marker is a
// clear password from an older options file, compared as text and hashed at the next save.
#pragma once

#include <string>

#include "core/records/OptionsRecords.h"

namespace tw {

// The marker that opens a hashed login password.
inline constexpr wchar_t kLoginHashMarker[] = L"pbkdf2-sha256$";

bool IsHashedLoginPassword(const std::wstring& stored);

// A fresh salt each call; an empty password stays empty (no login asked).
std::wstring HashLoginPassword(const std::wstring& clear);

// Whether `typed` is the password `stored` (hashed, or clear from an older file), compared in
// constant time. A damaged hash matches nothing.
bool LoginPasswordMatches(const std::wstring& stored, const std::wstring& typed);

// Whether the typed user name and password open the login of `options` (the user name is
// compared exactly, letter case included).
bool LoginMatches(const TOptions& options, const std::wstring& username, const std::wstring& password);

}  // namespace tw

// Stores a new login password in the options, hashed.
void SetLoginPassword(TOptions& options, const std::wstring& clear);
