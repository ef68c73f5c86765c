// Base64 as mail headers, key files and BINLOG statements carry bytes.
#include "kit/text/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Base64, RoundTripsAndRefusesWhatIsNotBase64) {
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                                     std::string("\x00\xff\x10 binary", 10)}) {
        EXPECT_EQ(tw::DecodeBase64(tw::EncodeBase64(bytes)), bytes);
    }
    EXPECT_EQ(tw::DecodeBase64("YW\nJj\r\nZA=="), "abcd");
    // Pieces encoded one by one, as the binary-log client writes the events of a statement.
    EXPECT_EQ(tw::DecodeBase64("YQ==\nYWI=\nYWJj"), "aababc");
    std::string into = "left over";
    for (const char* bad : {"YW=J", "Y", "YWJj!", "YQ===", "=YWJ", "YQ=", "YQ==Y", "QQ=A"}) {
        EXPECT_FALSE(tw::DecodeBase64(bad)) << bad;
        EXPECT_FALSE(tw::DecodeBase64(bad, into)) << bad;
    }
    ASSERT_TRUE(tw::DecodeBase64("QQ==\nQUI=", into));
    EXPECT_EQ(into, "AAB");
}

// The lines of a BINLOG statement: 76 characters each, every line ended, padding only at the end.
TEST(Base64, LinesOfSeventySixCharacters) {
    const std::string line(76, 'A');
    std::string lines;  // as many full lines as are encoded in one go, and one more
    for (int i = 0; i < 65; ++i) lines += line + "\n";
    const struct {
        std::size_t bytes;
        std::string text;
    } cases[] = {
        {0, ""},
        {1, "AA==\n"},
        {2, "AAA=\n"},
        {3, "AAAA\n"},
        {57, line + "\n"},
        {58, line + "\nAA==\n"},
        {114, line + "\n" + line + "\n"},
        {57 * 64, lines.substr(0, 77 * 64)},
        {57 * 64 + 1, lines.substr(0, 77 * 64) + "AA==\n"},
        {57 * 65, lines},
    };
    for (const auto& c : cases) {
        std::string out = "kept";
        tw::AppendBase64Lines(out, std::string(c.bytes, '\0'));
        EXPECT_EQ(out, "kept" + c.text) << c.bytes;
        std::string back;
        ASSERT_TRUE(tw::DecodeBase64(c.text, back)) << c.bytes;
        EXPECT_EQ(back, std::string(c.bytes, '\0'));
    }
}

// Texts longer than the library takes at once go through in pieces: the joins must not show.
TEST(Base64, LongTextsMatchTheirShortPieces) {
    std::string bytes;
    for (std::size_t i = 0; bytes.size() < 7 * 1024 * 1024 + 2; ++i) bytes += static_cast<char>(i * 7919 % 251);
    const std::string text = tw::EncodeBase64(bytes);
    ASSERT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    for (const std::size_t at : {std::size_t{0}, std::size_t{3} << 20, (std::size_t{6} << 20) - 3, bytes.size() - 5}) {
        const std::size_t start = at / 3 * 3;
        EXPECT_EQ(text.substr(start / 3 * 4, 8), tw::EncodeBase64(bytes.substr(start, 6)).substr(0, 8)) << at;
    }
    EXPECT_EQ(tw::DecodeBase64(text), bytes);
}

}  // namespace
