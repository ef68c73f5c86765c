/*
 * Checks the conversions between byte encodings and wide strings: code page 437 both ways, UTF-8
 * and UTF-16LE both ways, and code page 1252 decoding. The decoders turn malformed input into
 * U+FFFD, and the CP437 encoder writes a question mark for any character the code page lacks.
 */
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace tw;

namespace {

// All 256 byte values in order, so index b of a decoded string comes from byte b.
std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    return bytes;
}

}  // namespace

TEST(TextCodec, Cp437RoundTripsEveryByte) {
    const std::string bytes = AllBytes();
    const std::wstring wide = Cp437ToWide(bytes);
    ASSERT_EQ(wide.size(), 256u);
    // The lower half decodes to the same code points, so only bytes from 0x80 up need the code
    // page's table.
    for (int b = 0; b < 0x80; ++b) EXPECT_EQ(wide[b], static_cast<wchar_t>(b));
    EXPECT_EQ(wide[0x80], L'\u00C7');
    EXPECT_EQ(wide[0xE1], L'\u00DF');
    EXPECT_EQ(wide[0xFF], L'\u00A0');
    EXPECT_EQ(WideToCp437(wide), bytes);
}

TEST(TextCodec, Cp437MapsEveryByteToADistinctCharacter) {
    const std::wstring wide = Cp437ToWide(AllBytes());
    std::wstring sorted = wide;
    std::sort(sorted.begin(), sorted.end());
    // std::unique returns end only when no two sorted neighbours are equal, which shows that no
    // two bytes share a character and the encoder can map each one back.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
}

TEST(TextCodec, Cp437UnknownCharacterBecomesQuestionMark) { EXPECT_EQ(WideToCp437(L"a\u20ACb\U0001F600"), "a?b?"); }

TEST(TextCodec, Utf8RoundTrip) {
    // The length is given explicitly so that the embedded NUL and the x after it stay in the
    // string; the explicit 13 on the UTF-8 side keeps them there as well.
    const std::wstring withNul(L"A\u00E9\u20AC\U0001F600z\0x", 7);
    const std::string utf8 = WideToUtf8(withNul);
    EXPECT_EQ(utf8, std::string("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z\0x", 13));
    EXPECT_EQ(Utf8ToWide(utf8), withNul);
}

TEST(TextCodec, Utf8InvalidBytesBecomeReplacement) {
    struct Case {
        std::string bytes;
        std::wstring wide;
    } const cases[] = {
        {"\xFF", L"\uFFFD"},
        {"a\x80"
         "b",
         L"a\uFFFDb"},
        {"\xC3", L"\uFFFD"},                                // truncated
        {"\xC0\xAF", L"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE2\x82"
         "A",
         L"\uFFFD\uFFFDA"},
    };
    // Each rejected sequence gives one replacement for each of its bytes, including a cut-off
    // sequence followed by a valid byte, which is kept.
    for (const auto& c : cases) EXPECT_EQ(Utf8ToWide(c.bytes), c.wide) << c.bytes;
}

TEST(TextCodec, WideToUtf8LoneSurrogateBecomesReplacement) {
    const std::wstring lone(1, static_cast<wchar_t>(0xD800));
    // A lone surrogate cannot be encoded, so the UTF-8 form of U+FFFD is written in its place.
    EXPECT_EQ(WideToUtf8(lone), "\xEF\xBF\xBD");
}

TEST(TextCodec, Utf16LeRoundTripWithSurrogatePairs) {
    const std::wstring text = L"A\u00E9\U0001F600";
    const std::string bytes = WideToUtf16Le(text);
    // The character outside the basic plane becomes a surrogate pair with each half stored low
    // byte first, giving 8 bytes for 3 characters.
    EXPECT_EQ(bytes, std::string("A\0\xE9\0\x3D\xD8\x00\xDE", 8));
    EXPECT_EQ(Utf16LeToWide(bytes), text);
}

TEST(TextCodec, Utf16LeBrokenInput) {
    struct Case {
        std::string bytes;
        std::wstring wide;
    } const cases[] = {
        {std::string("\x3D\xD8", 2), L"\uFFFD"},  // lone high at end
        {std::string("\x3D\xD8"
                     "A\0",
                     4),
         L"\uFFFDA"},  // high then non-low
        {std::string("\x00\xDE"
                     "A\0",
                     4),
         L"\uFFFDA"},                    // lone low
        {std::string("A\0B", 3), L"A"},  // odd last byte dropped
        {std::string(), L""},
    };
    // Unpaired surrogates become U+FFFD, an odd last byte is dropped without a replacement, and
    // empty input gives an empty string.
    for (const auto& c : cases) EXPECT_EQ(Utf16LeToWide(c.bytes), c.wide);
}

TEST(TextCodec, Cp1252DecodesTheC1RangeAndLatin1) {
    // 0x81 passes through as the same code point, while 0x80 and 0x9F map to their CP1252
    // characters and bytes from 0xA0 up decode as Latin-1.
    EXPECT_EQ(Cp1252ToWide("a\x80\x81\x9F\xA0\xE9\xFF"), L"a\u20AC\u0081\u0178\u00A0\u00E9\u00FF");
}
