// Base64 as mail headers, key files and BINLOG statements carry bytes.
#include "kit/Base64.h"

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
    for (const char* bad : {"YW=J", "Y", "YWJj!", "YQ===", "=YWJ", "YQ=", "YQ==Y"}) EXPECT_FALSE(tw::DecodeBase64(bad)) << bad;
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
