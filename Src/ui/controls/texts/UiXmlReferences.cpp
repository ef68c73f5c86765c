/*
 * Resolves "&name;" references inside a run of wide text and appends the result.
 * AppendWithReferencesResolved finds each "&", marks a candidate name of up to 9 ASCII characters
 * ending in ";", and passes it to ReferenceValue. ReferenceValue parses numeric forms with
 * NumericValue and looks other names up among the HTML entities. A result of 0 means "not
 * resolved" throughout, and the "&" is then copied as it stands.
 */
#include "ui/controls/texts/UiXmlReferences.h"

#include <cstdint>

#include "ui/controls/texts/HtmlEntities.h"

namespace tw {

namespace {

// With at most 9 characters, a numeric name such as "#x" plus 7 hex digits stays below 0x10000000,
// so the 64-bit value cannot overflow.
constexpr std::size_t kLongestName = 9;

// Returns -1 for a character that is no digit; letters count only in base 16.
int DigitValue(wchar_t c, unsigned base) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (base == 16 && c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (base == 16 && c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// 0 when the digits do not make a number.
std::uint64_t NumericValue(std::wstring_view digits, unsigned base) {
    // An empty or bad digit string gives 0, the same as "&#0;", which is also left unresolved.
    if (digits.empty()) return 0;
    std::uint64_t value = 0;
    for (const wchar_t c : digits) {
        const int digit = DigitValue(c, base);
        if (digit < 0) return 0;
        value = value * base + static_cast<unsigned>(digit);
    }
    return value;
}

char32_t ReferenceValue(std::wstring_view name) {
    // Any name not starting with "#" goes to the entity table. A 0 from it leaves the "&"
    // unresolved.
    if (!name.starts_with(L'#')) return LookUpHtmlEntity(name);
    std::uint64_t value;
    if (name.size() > 1 && (name[1] == L'x' || name[1] == L'X'))
        value = NumericValue(name.substr(2), 16);
    else
        value = NumericValue(name.substr(1), 10);
    // Wide strings hold one code point per character: surrogates are no characters of their
    // own, and nothing lies past U+10FFFF.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return static_cast<char32_t>(value);
}

}  // namespace

void AppendWithReferencesResolved(std::wstring_view run, std::wstring& out) {
    std::size_t pos = 0;
    while (pos < run.size()) {
        const std::size_t amp = run.find(L'&', pos);
        if (amp == std::wstring_view::npos) {
            out.append(run.substr(pos));
            return;
        }
        out.append(run.substr(pos, amp - pos));
        pos = amp + 1;
        std::size_t end = pos;
        // Stops at ";", at the first character from 0x80 up, or once the name is past 9
        // characters.
        while (end < run.size() && end - pos <= kLongestName && run[end] != L';' &&
               static_cast<std::uint32_t>(run[end]) < 0x80)
            ++end;
        // "&amp;" gives the name "amp" and resumes after the ";". "&abcdefghij;" has 10 characters
        // before its ";" and is not a reference.
        if (end < run.size() && run[end] == L';' && end - pos <= kLongestName) {
            if (const char32_t value = ReferenceValue(run.substr(pos, end - pos)); value != 0) {
                out += static_cast<wchar_t>(value);
                pos = end + 1;
                continue;
            }
        }
        // On failure only the "&" is copied, and the scan resumes right after it, so the would-be
        // name is copied as ordinary text on the next pass.
        out += L'&';
    }
}

}  // namespace tw
