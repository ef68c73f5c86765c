/*
 * Compares strings for equality ignoring case in two ways. One folds only the ASCII letters a to
 * z, through a single template shared by wide and byte strings. The other folds each wide
 * character with towupper, whose mapping follows the C locale's character classification.
 */
#include "core/text/NoCase.h"

#include <cwctype>

namespace tw {

namespace {

template <typename Char>
Char AsciiUpper(Char c) {
    // Subtracting 32 maps 'a'..'z' onto 'A'..'Z'; bytes or characters outside that range pass
    // through unchanged.
    return (c >= Char('a') && c <= Char('z')) ? static_cast<Char>(c - 32) : c;
}

template <typename Char>
bool EqualsAsciiNoCaseOf(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

}  // namespace

bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b) { return EqualsAsciiNoCaseOf(a, b); }
bool EqualsNoCaseNarrow(std::string_view a, std::string_view b) { return EqualsAsciiNoCaseOf(a, b); }

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Identical characters skip the towupper calls; only differing ones are folded and
        // compared.
        if (a[i] != b[i] && std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i])))
            return false;
    }
    return true;
}

}  // namespace tw
