// The one place where wide text meets bytes: UTF-8 (XML files, the UTF-8 execution mode),
// UTF-16LE (key derivation, exported run logs, the service link) and code page 437 (the
// byte-preserving mapping of SQL text into wide text for display and logs).
#pragma once

#include <string>
#include <string_view>

namespace tw {

// Wide text to UTF-8. Lone surrogates (they cannot occur in UTF-32 wide strings read from
// our own decoders) are written as U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// UTF-8 to wide text; every byte that is not part of a valid sequence becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view bytes);

// Wide text to UTF-16 little-endian bytes (characters above U+FFFF become surrogate pairs).
std::string WideToUtf16Le(std::wstring_view text);

// UTF-16 little-endian bytes to wide text; pairs are joined, a lone surrogate becomes
// U+FFFD, an odd last byte is dropped.
std::wstring Utf16LeToWide(std::string_view bytes);

// Code page 437: each byte becomes the character that code page 437 assigns to it
// (0x00..0x7F stay ASCII), and back. The round trip passes every byte value unchanged.
std::wstring Cp437ToWide(std::string_view bytes);
// Characters without a code page 437 byte become '?'.
std::string WideToCp437(std::wstring_view text);

// Windows-1252 to wide text: the legacy 8-bit encoding of text files that are neither marked
// nor UTF-8. The five bytes 1252 leaves undefined map to the control characters of the same
// value, as the system conversion does.
std::wstring Cp1252ToWide(std::string_view bytes);

}  // namespace tw
