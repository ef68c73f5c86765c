#include "kit/Base64.h"

#include <array>

namespace tw {
namespace {

constexpr char kTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each character of the alphabet; -1 for every other byte.
constexpr std::array<signed char, 256> kValues = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kTable[i])] = static_cast<signed char>(i);
    return values;
}();

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto at = [&bytes](std::size_t n) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[n])); };
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out += kTable[v >> 18];
        out += kTable[(v >> 12) & 63];
        out += kTable[(v >> 6) & 63];
        out += kTable[v & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned v = at(i) << 16 | (two ? at(i + 1) << 8 : 0u);
        out += kTable[v >> 18];
        out += kTable[(v >> 12) & 63];
        out += two ? kTable[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned group = 0;
    int count = 0;    // characters in the current group of four
    int padding = 0;  // "=" that close the current group
    // The bytes of a group of two or three characters.
    const auto flushShort = [&] {
        if (count == 2) out += static_cast<char>(group >> 4);
        if (count == 3) {
            out += static_cast<char>(group >> 10);
            out += static_cast<char>((group >> 2) & 0xFF);
        }
        group = 0;
        count = padding = 0;
    };
    for (const char c : text) {
        if (IsBlank(c)) continue;
        if (c == '=') {
            if (count < 2 || count + ++padding > 4) return std::nullopt;
            // Texts encoded one by one may follow each other, each with its padding.
            if (count + padding == 4) flushShort();
            continue;
        }
        const int value = kValues[static_cast<unsigned char>(c)];
        if (value < 0 || padding > 0) return std::nullopt;
        group = group << 6 | static_cast<unsigned>(value);
        if (++count == 4) {
            out += static_cast<char>(group >> 16);
            out += static_cast<char>((group >> 8) & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    if (padding > 0 || count == 1) return std::nullopt;
    flushShort();
    return out;
}

}  // namespace tw
