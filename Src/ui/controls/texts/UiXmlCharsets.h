// Character sets the UI-text reader can meet in a file: the names a document declares, mapped
// to the conversions of the C library (iconv).
#pragma once

#include <string>
#include <string_view>

namespace tw {

enum class UiCharsetForm { Bytes, Utf8, Utf16Le, Utf16Be, Utf32 };

struct UiCharset {
    UiCharsetForm Form = UiCharsetForm::Bytes;
    std::string IconvName;  // for Bytes and Utf32; empty: unknown, read as Windows-1252
};

// Declared names are compared without ASCII case. The names Windows gives its own code pages
// ("unicode", "unicodefffe", "shift_jis", "ks_c_5601-1987" and the like) mean what Windows
// means by them; every other name is taken as the C library knows it.
UiCharset ResolveUiCharset(std::wstring_view declaredName);

// Bytes in the given set to wide text (UTF-16 units already in little-endian order); a sequence that cannot be decoded
// becomes U+FFFD. An unknown set decodes as Windows-1252.
std::wstring DecodeUiCharset(const UiCharset& charset, std::string_view bytes);

}  // namespace tw
