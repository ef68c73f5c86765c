/*
 * Turns decimal text into 32-bit, 64-bit and unsigned 64-bit integers in two stages. Parse skips
 * leading white space, takes one optional sign and reads digits up to the first non-digit into an
 * unsigned magnitude with an overflow flag. The public readers then clamp that magnitude into
 * their type (signed) or negate it modulo 2^64 (unsigned). A text with no digits yields magnitude
 * 0.
 */
#include "core/text/DecimalText.h"

#include <cwctype>
#include <limits>

namespace tw {

namespace {

struct Parsed {
    bool negative = false;
    bool overflow = false;  // the magnitude passed 2^64 - 1
    std::uint64_t magnitude = 0;
};

Parsed Parse(std::wstring_view text) {
    Parsed result;
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) result.negative = text[i++] == L'-';
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - L'0');
        // Tested before multiplying so the product cannot wrap: magnitude 1844674407370955161 with
        // digit 6 would give exactly 2^64, and (kMax - 6) / 10 is 1844674407370955160, one
        // smaller.
        if (result.magnitude > (kMax - digit) / 10) {
            result.overflow = true;
            continue;
        }
        // Once overflow is set, the remaining digits are still consumed but no longer added.
        if (!result.overflow) result.magnitude = result.magnitude * 10 + digit;
    }
    return result;
}

template <typename T>
T ClampSigned(const Parsed& parsed) {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    if (!parsed.negative)
        return parsed.overflow || parsed.magnitude > kMax ? std::numeric_limits<T>::max()
                                                          : static_cast<T>(parsed.magnitude);
    // For T = int32_t, "-2147483648" has magnitude kMax + 1 and gives the minimum; "-2147483649"
    // also clamps to it.
    if (parsed.overflow || parsed.magnitude > kMax + 1) return std::numeric_limits<T>::min();
    if (parsed.magnitude == kMax + 1) return std::numeric_limits<T>::min();
    // Negating in T stays in range because the magnitude is at most kMax here.
    return static_cast<T>(-static_cast<T>(parsed.magnitude));
}

}  // namespace

std::int32_t ReadDecimalInt32(std::wstring_view text) { return ClampSigned<std::int32_t>(Parse(text)); }

std::int64_t ReadDecimalInt64(std::wstring_view text) { return ClampSigned<std::int64_t>(Parse(text)); }

std::uint64_t ReadDecimalUInt64(std::wstring_view text) {
    const Parsed parsed = Parse(text);
    if (parsed.overflow) return std::numeric_limits<std::uint64_t>::max();
    // Two's-complement negation modulo 2^64: "-1" gives 2^64 - 1, and "-0" gives 0.
    return parsed.negative ? (~parsed.magnitude + 1) : parsed.magnitude;
}

}  // namespace tw
