// Hexadecimal digits of bytes, as stored hashes, random names and SQL literals carry them.
#include "kit/text/HexText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds all 256 byte values in order, so HexOf writes two digits per byte: 512 digits, starting
// 00010203 and ending feff, or FEFF in upper case.
TEST(HexText, EveryByteBothWaysAndRefusesWhatIsNotHex) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    const std::string lower = tw::HexOf(bytes);
    const std::string upper = tw::HexOf(bytes, tw::HexDigits::Upper);
    EXPECT_EQ(lower.substr(0, 8), "00010203");
    EXPECT_EQ(lower.substr(lower.size() - 4), "feff");
    EXPECT_EQ(upper.substr(upper.size() - 4), "FEFF");
    EXPECT_EQ(tw::BytesOfHex(lower), bytes);
    EXPECT_EQ(tw::BytesOfHex(upper), bytes);
    EXPECT_EQ(tw::BytesOfHex(""), "");

    std::string out = "0x";
    tw::AppendHex(out, "\x01\xab", tw::HexDigits::Upper);
    EXPECT_EQ(out, "0x01AB");

    // Each of these is refused as a whole rather than skipped: an odd digit count, a non-hex
    // digit, a sign, a 0x prefix or a leading space.
    for (const char* bad : {"a", "abc", "0g", "-1", "0x00", " 00"}) EXPECT_FALSE(tw::BytesOfHex(bad)) << bad;
}

}  // namespace
