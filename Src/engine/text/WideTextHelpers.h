// Small text helpers shared by the dump generators, the binary-log decoder, the receivers and
// the script reader. Each comes for wide text (names and messages) and for byte strings (SQL,
// which stays bytes on the hot paths and is never widened there).
#pragma once

#include <string>
#include <string_view>

// Every occurrence of `searched`, scanning from the left, replaced; an inserted replacement is
// never scanned again. An empty `searched` leaves the text unchanged.
std::wstring ReplaceAll(std::wstring_view text, std::wstring_view searched, std::wstring_view replacement);
std::string ReplaceAll(std::string_view text, std::string_view searched, std::string_view replacement);

// Line feeds become one blank each, carriage returns vanish, then blanks (U+0020 only; tabs
// stay) are cut at both ends.
std::wstring FlattenAndTrim(std::wstring_view text);
std::string FlattenAndTrim(std::string_view text);

// Lower-cased character by character (towlower for wide text, ASCII letters for bytes).
std::wstring ToLowerCopy(std::wstring_view text);
std::string ToLowerCopy(std::string_view text);
