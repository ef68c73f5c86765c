#include "engine/text/WideTextHelpers.h"

#include <cwctype>

#include "core/TextHelpers.h"

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
wchar_t WideUpper(wchar_t c) { return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))); }
wchar_t WideLower(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

template <typename Char, typename Upper>
int EqualsNoCaseOf(std::basic_string_view<Char> a, std::basic_string_view<Char> b, Upper upper) {
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return 0;
    return 1;
}

template <typename Char>
std::basic_string<Char> ReplaceAllOf(std::basic_string_view<Char> text, std::basic_string_view<Char> searched,
                                     std::basic_string_view<Char> replacement) {
    if (searched.empty()) return std::basic_string<Char>(text);
    std::basic_string<Char> out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(searched); at != text.npos; at = text.find(searched, from)) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + searched.size();
    }
    out.append(text.substr(from));
    return out;
}

template <typename Char>
std::basic_string<Char> FlattenAndTrimOf(std::basic_string_view<Char> text) {
    std::basic_string<Char> out;
    out.reserve(text.size());
    for (const Char c : text) {
        if (c == Char('\n'))
            out.push_back(Char(' '));
        else if (c != Char('\r'))
            out.push_back(c);
    }
    const size_t first = out.find_first_not_of(Char(' '));
    if (first == out.npos) return {};
    const size_t last = out.find_last_not_of(Char(' '));
    return out.substr(first, last - first + 1);
}

template <typename Char>
int SplitBySeparatorOf(std::basic_string_view<Char> separator, std::vector<std::basic_string<Char>>& pieces,
                       std::basic_string_view<Char> text) {
    pieces.clear();
    tw::SplitAtSeparator(text, separator, pieces);
    return static_cast<int>(pieces.size());
}

template <typename Char, typename Lower>
std::basic_string<Char> ToLowerCopyOf(std::basic_string_view<Char> text, Lower lower) {
    std::basic_string<Char> out(text);
    for (Char& c : out) c = lower(c);
    return out;
}

}  // namespace

int EqualsNoCase(std::wstring_view a, std::wstring_view b) { return EqualsNoCaseOf(a, b, WideUpper); }
int EqualsNoCase(std::string_view a, std::string_view b) { return EqualsNoCaseOf(a, b, AsciiUpper); }

std::wstring ReplaceAll(std::wstring_view text, std::wstring_view searched, std::wstring_view replacement) {
    return ReplaceAllOf(text, searched, replacement);
}
std::string ReplaceAll(std::string_view text, std::string_view searched, std::string_view replacement) {
    return ReplaceAllOf(text, searched, replacement);
}

std::wstring FlattenAndTrim(std::wstring_view text) { return FlattenAndTrimOf(text); }
std::string FlattenAndTrim(std::string_view text) { return FlattenAndTrimOf(text); }

int SplitBySeparator(std::wstring_view separator, std::vector<std::wstring>& pieces, std::wstring_view text) {
    return SplitBySeparatorOf(separator, pieces, text);
}
int SplitBySeparator(std::string_view separator, std::vector<std::string>& pieces, std::string_view text) {
    return SplitBySeparatorOf(separator, pieces, text);
}

std::wstring ToLowerCopy(std::wstring_view text) { return ToLowerCopyOf(text, WideLower); }
std::string ToLowerCopy(std::string_view text) { return ToLowerCopyOf(text, AsciiLower); }
