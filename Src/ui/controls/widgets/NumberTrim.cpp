/*
 * Reads the leading digits of a number field, trims a text until its number fits, and steps a
 * value up or down within a range.
 */
#include "ui/controls/widgets/NumberTrim.h"

#include <algorithm>
#include <limits>

std::uint32_t ParseLeadingNumber(const std::wstring& text) {
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
        // Checking after each digit keeps the 64-bit value from overflowing: once it is past the
        // 32-bit range, the rest of the text is not read.
        if (value > kLargest) return static_cast<std::uint32_t>(kLargest);
    }
    return static_cast<std::uint32_t>(value);
}

std::wstring TrimNumberText(std::wstring text, std::uint32_t maximum) {
    while (!text.empty() && ParseLeadingNumber(text) > maximum) text.pop_back();
    return text;
}

int StepNumber(const std::wstring& text, int direction, int minimum, int maximum) {
    const std::int64_t shown = ParseLeadingNumber(text);
    const std::int64_t next = shown + (direction < 0 ? -1 : 1);
    return static_cast<int>(std::clamp<std::int64_t>(next, minimum, std::max(minimum, maximum)));
}
