/*
 * Converts between wide strings and byte encodings one character at a time, with no locale or
 * system converter. UTF-8 and UTF-16LE are encoded and decoded by hand, and code page 437 and
 * Windows-1252 use fixed tables for their upper halves. Invalid input never throws; it becomes
 * U+FFFD, or '?' for characters code page 437 lacks. Cp437Reverse inverts the 437 table once, on
 * first use, for WideToCp437.
 */
#include "platform/TextCodec.h"

#include <array>
#include <cstdint>
#include <unordered_map>

#include "platform/NoDestructor.h"

namespace tw {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code points in this range are UTF-16 halves, not characters, and every encoder and decoder here
// replaces them.
bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The upper half of code page 437; the lower half is ASCII.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// 0x80..0x9F of Windows-1252; the rest of the upper half is Latin-1.
constexpr std::array<char16_t, 32> kCp1252C1 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Table entry i maps back to byte 0x80 + i; static initialisation builds the map once even when
// several threads ask at the same moment.
const std::unordered_map<char32_t, unsigned char>& Cp437Reverse() {
    // Never destroyed: abandoned worker threads may still convert text during exit.
    static const NoDestructor<std::unordered_map<char32_t, unsigned char>> map([] {
        std::unordered_map<char32_t, unsigned char> m;
        for (unsigned i = 0; i < kCp437High.size(); ++i) m.emplace(kCp437High[i], static_cast<unsigned char>(0x80 + i));
        return m;
    }());
    return map.get();
}

// Writes the shortest UTF-8 form, choosing the length from the code point's size; e.g. U+00E9 is
// below 0x800 and gives 0xC0|(0xE9>>6)=0xC3, then 0x80|(0xE9&0x3F)=0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Low byte first, as little-endian requires.
void AppendUtf16Unit(std::string& out, char16_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
}

// Decodes one UTF-8 sequence at bytes[i]; returns its length, or 0 when it is not a valid
// (shortest-form, non-surrogate, in-range) sequence.
size_t DecodeUtf8At(std::string_view bytes, size_t i, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    size_t len;
    char32_t c;
    char32_t min;
    // The lead byte fixes the length and the payload bits it carries; bytes 0x80..0xBF and
    // 0xF8..0xFF cannot lead a sequence and give 0.
    if (b0 < 0x80) {
        out = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is rejected rather than read past the end.
    if (i + len > bytes.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // min rejects overlong forms: 0xC0 0x80 decodes to 0, below the two-byte minimum of 0x80.
    // Leads 0xF5..0xF7 pass the mask but exceed 0x10FFFF.
    if (c < min || c > 0x10FFFF || IsSurrogate(c)) return 0;
    out = c;
    return len;
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    // The input size is a lower bound on the output, so one reservation covers ASCII text.
    out.reserve(text.size());
    for (const wchar_t ch : text) AppendUtf8(out, static_cast<char32_t>(ch));
    return out;
}

std::wstring Utf8ToWide(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        // The data files are mostly ASCII: such bytes are their own characters.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            out.push_back(static_cast<wchar_t>(bytes[i]));
            ++i;
            continue;
        }
        char32_t c = 0;
        const size_t len = DecodeUtf8At(bytes, i, c);
        // Only the bad lead byte is skipped, so decoding resumes at the next byte and each stray
        // byte becomes its own U+FFFD.
        if (len == 0) {
            out.push_back(static_cast<wchar_t>(kReplacement));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(c));
            i += len;
        }
    }
    return out;
}

std::string WideToUtf16Le(std::wstring_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const wchar_t ch : text) {
        char32_t c = static_cast<char32_t>(ch);
        if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
        // Above U+FFFF the value less 0x10000 is split into two 10-bit halves: U+1F600 gives
        // 0xF600, hence 0xD800+0x3D=0xD83D, then 0xDC00+0x200=0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            AppendUtf16Unit(out, static_cast<char16_t>(0xD800 + (c >> 10)));
            AppendUtf16Unit(out, static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            AppendUtf16Unit(out, static_cast<char16_t>(c));
        }
    }
    return out;
}

std::wstring Utf16LeToWide(std::string_view bytes) {
    // Integer division drops an odd trailing byte.
    const size_t units = bytes.size() / 2;
    auto unitAt = [&](size_t k) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                     (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    };
    std::wstring out;
    out.reserve(units);
    for (size_t k = 0; k < units; ++k) {
        const char16_t u = unitAt(k);
        // A high surrogate joins only with a low one right after it; otherwise it becomes U+FFFD,
        // as does any lone low surrogate.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char16_t low = unitAt(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
                ++k;
                continue;
            }
        }
        out.push_back(IsSurrogate(u) ? static_cast<wchar_t>(kReplacement) : static_cast<wchar_t>(u));
    }
    return out;
}

std::wstring Cp437ToWide(std::string_view bytes) {
    // Each byte yields exactly one character, so the output is sized up front.
    std::wstring out(bytes.size(), L'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = b < 0x80 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(kCp437High[b - 0x80]);
    }
    return out;
}

std::string WideToCp437(std::wstring_view text) {
    const auto& reverse = Cp437Reverse();
    // One byte per character, so the output has the input's length.
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        if (c < 0x80) {
            out[i] = static_cast<char>(c);
        } else {
            const auto it = reverse.find(c);
            // Characters outside the table, including any code point above U+FFFF, become '?'.
            out[i] = it == reverse.end() ? '?' : static_cast<char>(it->second);
        }
    }
    return out;
}

std::wstring Cp1252ToWide(std::string_view bytes) {
    std::wstring out(bytes.size(), L'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Only 0x80..0x9F need the table; every other byte equals its own code point, as in
        // Latin-1.
        out[i] = (b >= 0x80 && b < 0xA0) ? static_cast<wchar_t>(kCp1252C1[b - 0x80]) : static_cast<wchar_t>(b);
    }
    return out;
}

}  // namespace tw
