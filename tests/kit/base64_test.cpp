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

}  // namespace
