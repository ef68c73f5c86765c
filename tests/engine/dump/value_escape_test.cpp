// Text values of a dump are escaped byte by byte for the character sets where that is safe;
// the client library's escaping is the reference it must equal, byte for byte, for every byte
// value and for multibyte characters, valid or cut short. In sets whose second bytes may be
// ASCII, a value that could hide a backslash or a quote is written as hexadecimal. No server is needed: the handle only
// carries the character set and the server's backslash mode.
#include <mysql.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dump/tables/TableValueEncoder.h"
#include "support/TestSupport.h"

namespace {

struct HandleCloser {
    void operator()(MYSQL* handle) const { mysql_close(handle); }
};
using Handle = std::unique_ptr<MYSQL, HandleCloser>;

Handle HandleFor(const char* charset) {
    Handle handle(mysql_init(nullptr));
    if (handle) handle->charset = mariadb_get_charset_by_name(charset);
    return handle;
}

// A text column in the connection's own character set.
MYSQL_FIELD TextField(const MYSQL* handle) {
    MYSQL_FIELD field{};
    field.type = MYSQL_TYPE_VAR_STRING;
    field.charsetnr = handle != nullptr && handle->charset != nullptr ? handle->charset->nr : 33;
    return field;
}

// What the library writes for the value, between the enclosures.
std::string LibraryEscaped(MYSQL* handle, const std::string& value, char enclosure) {
    std::string buffer(value.size() * 2 + 1, '\0');
    const unsigned long written = mysql_real_escape_string(handle, buffer.data(), value.data(), value.size());
    return enclosure + buffer.substr(0, written) + enclosure;
}

std::string Encoded(MYSQL* handle, const std::string& value, char enclosure) {
    tw::CTableValueEncoder encoder(handle, enclosure, false);
    std::string out;
    encoder.Append(out, value.data(), static_cast<unsigned long>(value.size()), TextField(handle));
    return out;
}

// Every byte alone, between letters, all 256 in one value, and each escaped byte in clean runs.
std::vector<std::string> EveryByte() {
    std::vector<std::string> values;
    std::string all;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        values.emplace_back(1, c);
        values.push_back(std::string("a") + c + "z");
        all += c;
    }
    values.push_back(all);
    // Each escaped byte at every place of a run longer than what is scanned at once.
    for (const char escaped : {'\0', '\n', '\r', '\\', '\'', '"', '\032'})
        for (size_t at = 0; at < 40; ++at) {
            std::string run(40, 'x');
            run[at] = escaped;
            values.push_back(run);
        }
    return values;
}

// UTF-8 characters of two to four bytes, next to every escaped byte, and sequences cut short
// just before an escaped byte.
std::vector<std::string> Utf8Samples() {
    return {
        "caf\xC3\xA9 'x' \"y\" \\z",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n\r\x1A",
        "\xF0\x9F\x98\x80'\xF0\x9F\x98\x80\\",
        std::string("\xC3\xA9\0\xC3\xA9", 5),
        "\xC3'",
        "\xE6\x97\\",
        "\xF0\x9F\x98\"",
        "\x80\xBF'\xFF\xFE\\",
        "\xED\xA0\x80'",
    };
}

// Double-byte characters whose second byte is a backslash or a quote.
std::vector<std::string> DoubleByteSamples() {
    return {
        "\x83\x5C",            // sjis and cp932: a katakana whose second byte is "\"
        "\xB3\x5C'",           // big5
        "\x81\x5C\"x",         // gbk
        "\x95\x5C\\\x81\x27",  // cp932, then a lead byte before a quote
        "\x83",                // a lead byte at the very end
    };
}

TEST(ValueEscape, ByteLoopEqualsTheLibraryForEveryByteInSingleByteAndUtf8Sets) {
    for (const char* charset : {"utf8mb4", "utf8mb3", "utf8", "latin1", "latin2", "ascii", "binary", "cp1251", "cp1250",
                                "koi8r", "greek", "hebrew", "swe7"}) {
        const Handle handle = HandleFor(charset);
        ASSERT_TRUE(handle && handle->charset) << charset;
        EXPECT_TRUE(tw::CTableValueEncoder::EscapesByteWise(handle.get())) << charset;
        for (const char enclosure : {'\'', '"'})
            for (const std::string& value : EveryByte())
                EXPECT_EQ(Encoded(handle.get(), value, enclosure), LibraryEscaped(handle.get(), value, enclosure))
                    << charset << " value of " << value.size() << " bytes starting " << int(value[0]);
    }
}

TEST(ValueEscape, ByteLoopEqualsTheLibraryForUtf8CharactersWholeAndCutShort) {
    for (const char* charset : {"utf8mb4", "utf8mb3", "utf8"}) {
        const Handle handle = HandleFor(charset);
        ASSERT_TRUE(handle && handle->charset) << charset;
        for (const std::string& value : Utf8Samples())
            EXPECT_EQ(Encoded(handle.get(), value, '\''), LibraryEscaped(handle.get(), value, '\''))
                << charset << " " << value;
    }
}

TEST(ValueEscape, SetsWithAsciiSecondBytesWriteValuesThatMayHideAQuoteAsHex) {
    for (const char* charset : {"sjis", "cp932", "big5", "gbk"}) {
        const Handle handle = HandleFor(charset);
        ASSERT_TRUE(handle && handle->charset) << charset;
        EXPECT_FALSE(tw::CTableValueEncoder::EscapesByteWise(handle.get())) << charset;
        // A reader that does not know the set (the stock client reading a file) would take the
        // second byte for a backslash or a quote: the value is not put between quotes at all.
        for (const std::string& value : DoubleByteSamples()) {
            const std::string expected = value == "\x83" ? LibraryEscaped(handle.get(), value, '\'')
                                                         : "_" + std::string(charset) + " 0x" + tw::test::HexOf(value);
            EXPECT_EQ(Encoded(handle.get(), value, '\''), expected) << charset << " " << value;
        }
        // Without such a mix the library's escaping is safe for every reader.
        for (const std::string value : {"it's \\ \"x\"\n", "\x83\x40\x95\x7E"})
            EXPECT_EQ(Encoded(handle.get(), value, '\''), LibraryEscaped(handle.get(), value, '\'')) << charset;
    }
}

TEST(ValueEscape, ServerWithoutBackslashEscapesKeepsTheLibrary) {
    const Handle handle = HandleFor("utf8mb4");
    ASSERT_TRUE(handle && handle->charset);
    handle->server_status |= SERVER_STATUS_NO_BACKSLASH_ESCAPES;
    EXPECT_FALSE(tw::CTableValueEncoder::EscapesByteWise(handle.get()));
    const std::string value = "it's a \\ \"test\"\n";
    EXPECT_EQ(Encoded(handle.get(), value, '\''), LibraryEscaped(handle.get(), value, '\''));
    EXPECT_EQ(Encoded(handle.get(), value, '\''), "'it''s a \\ \"test\"\n'");
}

TEST(ValueEscape, ColumnsOfAnotherSetThanTheConnectionsKeepTheirBytesAsHex) {
    const Handle handle = HandleFor("utf8mb4");
    ASSERT_TRUE(handle && handle->charset);
    const auto fieldOf = [](unsigned charsetnr) {
        MYSQL_FIELD field{};
        field.type = MYSQL_TYPE_VAR_STRING;
        field.charsetnr = charsetnr;
        return field;
    };
    const auto number = [](const char* name) { return mariadb_get_charset_by_name(name)->nr; };
    struct Case {
        unsigned charsetnr;
        std::string expected;
    };
    const std::string value = "\x95\x5C'";
    const Case cases[] = {
        {number("sjis"), "_sjis 0x955C27"},
        {number("latin1"), "'\xE2\x80\xA2\\\\\\''"},  // latin1 converts exactly: 0x95 is U+2022
        {number("latin2"), "_latin2 0x955C27"},
        {number("utf8mb3"), "'\x95\\\\\\''"},  // utf8mb3 text is utf8mb4 text
        {number("ascii"), "'\x95\\\\\\''"},
        {63, "'\x95\\\\\\''"},  // binary strings stay escaped literals
        {60000, "0x955C27"},    // a set the library does not know: bare bytes
    };
    for (const Case& c : cases) {
        tw::CTableValueEncoder encoder(handle.get(), '\'', false);
        std::string out;
        encoder.Append(out, value.data(), static_cast<unsigned long>(value.size()), fieldOf(c.charsetnr));
        EXPECT_EQ(out, c.expected) << c.charsetnr;
    }
}

}  // namespace
