/*
 * Turns bytes into two hexadecimal digits each, high half first, and parses such pairs back,
 * refusing odd lengths and any character that is not a digit.
 */
#include "kit/text/HexText.h"

namespace tw {
namespace {

// The value 0 to 15 of one hexadecimal digit of either case, or -1 for any other character, which
// BytesOfHex takes as failure.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void AppendHex(std::string& out, std::string_view bytes, HexDigits digits) {
    const char* const table = digits == HexDigits::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    out.reserve(out.size() + bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // For byte 0xA7, 0xA7 >> 4 is 10, giving 'a' (or 'A'), and 0xA7 & 15 is 7, giving '7'.
        out += table[b >> 4];
        out += table[b & 15];
    }
}

std::string HexOf(std::string_view bytes, HexDigits digits) {
    std::string out;
    AppendHex(out, bytes, digits);
    return out;
}

std::optional<std::string> BytesOfHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = DigitValue(text[i]);
        const int low = DigitValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The pair "7f" gives 7 * 16 + 15 = 127.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

}  // namespace tw
