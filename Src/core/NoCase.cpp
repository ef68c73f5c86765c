/*
 * Case-blind equality of wide strings: one form folds only ASCII letters, the other folds every
 * letter through towupper.
 */
#include "core/NoCase.h"

#include <cwctype>

namespace tw {

namespace {
// Subtracting 32 maps 'a'..'z' onto 'A'..'Z'; all other characters, non-ASCII letters included,
// pass unchanged.
wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; }
}  // namespace

bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

bool EqualsNoCaseWide(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Identical characters skip towupper, whose result depends on the C locale's character
        // classes.
        if (a[i] != b[i] && std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i])))
            return false;
    }
    return true;
}

}  // namespace tw
