// Small text helpers shared by the dump generators, the binary-log decoder, the receivers and
// the script reader. Each comes for wide text (names and messages) and for byte strings (SQL,
// which stays bytes on the hot paths and is never widened there).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// 1 when both texts are empty, or have the same length and are equal character by character
// after upper-casing; else 0. Wide text upper-cases with towupper; byte strings fold ASCII
// letters only, since their bytes may belong to any server character set.
int EqualsNoCase(std::wstring_view a, std::wstring_view b);
int EqualsNoCase(std::string_view a, std::string_view b);

// Every occurrence of `searched`, scanning from the left, replaced; an inserted replacement is
// never scanned again. An empty `searched` leaves the text unchanged.
std::wstring ReplaceAll(std::wstring_view text, std::wstring_view searched, std::wstring_view replacement);
std::string ReplaceAll(std::string_view text, std::string_view searched, std::string_view replacement);

// Line feeds become one blank each, carriage returns vanish, then blanks (U+0020 only; tabs
// stay) are cut at both ends.
std::wstring FlattenAndTrim(std::wstring_view text);
std::string FlattenAndTrim(std::string_view text);

// Empties `pieces`, then appends the pieces between separators (empty ones included) and
// always the piece after the last separator; returns the number of pieces. An empty separator
// yields the whole text as one piece.
int SplitBySeparator(std::wstring_view separator, std::vector<std::wstring>& pieces, std::wstring_view text);
int SplitBySeparator(std::string_view separator, std::vector<std::string>& pieces, std::string_view text);

// Lower-cased character by character (towlower for wide text, ASCII letters for bytes).
std::wstring ToLowerCopy(std::wstring_view text);
std::string ToLowerCopy(std::string_view text);
