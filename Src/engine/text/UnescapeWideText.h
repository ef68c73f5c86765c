// Decoding of the escapes a user types into a separator setting ("\r\n", "\t", ...).
#pragma once

#include <string>
#include <string_view>

// Reads `escaped` once from left to right: a backslash and the character after it become the
// character the escape names; any other escape, and a backslash at the very end, are copied
// unchanged. The result replaces `out`.
void UnescapeWideText(std::wstring_view escaped, std::wstring& out);
