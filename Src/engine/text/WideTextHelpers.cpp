/*
 * Each helper is written once as a template over the character type, and the public overloads
 * instantiate it for wchar_t and for char. The lower-casing template takes its per-character
 * function as an argument: wide text goes through towlower, bytes through AsciiLower.
 */
#include "engine/text/WideTextHelpers.h"

#include <cwctype>

namespace {

// Only A to Z change, so bytes above 0x7F, and with them UTF-8 multi-byte sequences, pass through
// untouched.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// towlower follows the current C locale.
wchar_t WideLower(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

template <typename Char>
std::basic_string<Char> ReplaceAllOf(std::basic_string_view<Char> text, std::basic_string_view<Char> searched,
                                     std::basic_string_view<Char> replacement) {
    // An empty pattern would match at every position without ever advancing, so the text is
    // returned as it is.
    if (searched.empty()) return std::basic_string<Char>(text);
    std::basic_string<Char> out;
    out.reserve(text.size());
    size_t from = 0;
    // Each search starts after the previous match, so matches never overlap and an inserted
    // replacement is never rescanned. For example, "aaa" with "aa" replaced by "b" gives "ba".
    for (size_t at = text.find(searched); at != text.npos; at = text.find(searched, from)) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + searched.size();
    }
    // Appends the tail after the last match, or the whole text when nothing matched.
    out.append(text.substr(from));
    return out;
}

template <typename Char>
std::basic_string<Char> FlattenAndTrimOf(std::basic_string_view<Char> text) {
    std::basic_string<Char> out;
    out.reserve(text.size());
    for (const Char c : text) {
        // For example, "a\r\nb" becomes "a b": the line feed turns into a blank and the carriage
        // return is dropped.
        if (c == Char('\n'))
            out.push_back(Char(' '));
        else if (c != Char('\r'))
            out.push_back(c);
    }
    const size_t first = out.find_first_not_of(Char(' '));
    // Empty or all-blank input yields an empty string.
    if (first == out.npos) return {};
    const size_t last = out.find_last_not_of(Char(' '));
    // For example, " x " has first = 1 and last = 1, giving "x".
    return out.substr(first, last - first + 1);
}

template <typename Char, typename Lower>
std::basic_string<Char> ToLowerCopyOf(std::basic_string_view<Char> text, Lower lower) {
    std::basic_string<Char> out(text);
    for (Char& c : out) c = lower(c);
    return out;
}

}  // namespace

std::wstring ReplaceAll(std::wstring_view text, std::wstring_view searched, std::wstring_view replacement) {
    return ReplaceAllOf(text, searched, replacement);
}
std::string ReplaceAll(std::string_view text, std::string_view searched, std::string_view replacement) {
    return ReplaceAllOf(text, searched, replacement);
}

std::wstring FlattenAndTrim(std::wstring_view text) { return FlattenAndTrimOf(text); }
std::string FlattenAndTrim(std::string_view text) { return FlattenAndTrimOf(text); }

std::wstring ToLowerCopy(std::wstring_view text) { return ToLowerCopyOf(text, WideLower); }
std::string ToLowerCopy(std::string_view text) { return ToLowerCopyOf(text, AsciiLower); }
