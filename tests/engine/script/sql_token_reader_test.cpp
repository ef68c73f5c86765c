// The reading of a statement's tokens as the server's lexer reads them: comments to the line
// end, executable comments by the server's version, and literals by the session's sql_mode.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/SqlTokenReader.h"

namespace {

// The tokens, one a line: W word, N quoted name, S string, P punctuation.
std::string Tokens(const std::string& text, const tw::SqlReading& reading) {
    tw::SqlTokenReader reader(text, reading);
    std::string out;
    for (tw::SqlToken token = reader.Next(); token.kind != tw::SqlTokenKind::End; token = reader.Next()) {
        const char kind[] = {'?', 'W', 'N', 'S', 'P'};
        out += kind[static_cast<int>(token.kind)];
        out += token.text + "\n";
    }
    return out;
}

TEST(SqlTokenReader, ReadsAsTheServerWithItsModeAndVersion) {
    const tw::SqlReading any;  // no server known: every executable comment is code
    const tw::SqlReading maria{.version = 100611, .mariaDb = true};
    const tw::SqlReading mysql{.version = 80036, .mariaDb = false};
    const tw::SqlReading noEscapes = tw::ReadingOfSession("STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES", "utf8mb4", maria);
    const tw::SqlReading ansi =
        tw::ReadingOfSession("REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,ANSI", "utf8mb4", maria);
    const struct {
        std::string text;
        tw::SqlReading reading;
        std::string tokens;
    } cases[] = {
        {"a -- b\nc # d\ne", any, "Wa\nWc\nWe\n"},
        {"a --b", any, "Wa\nP-\nP-\nWb\n"},
        {"a --\x7f"
         "b\nc",
         any, "Wa\nWc\n"},
        {"/*!40101 a */ b", maria, "Wa\nWb\n"},
        {"/*!999999 a */ b", maria, "Wb\n"},
        {"/*!999999 a */ b", any, "Wa\nWb\n"},
        {"/*!100611a*/", maria, "Wa\n"},
        {"/*!100612a*/", maria, ""},
        {"/*!50700 a */ b", maria, "Wb\n"},
        {"/*M!50700 a */ b", maria, "Wa\nWb\n"},
        {"/*!50700 a */ b", mysql, "Wa\nWb\n"},
        {"/*M!100100 a */ b", mysql, "Wb\n"},
        {"/*!800361 */", mysql, "W1\n"},  // MySQL reads five digits
        {"/*!999999 /* inner */ a */ b", maria, "Wb\n"},
        {"/* plain /* not nested */ a */", maria, "Wa\nP*\nP/\n"},
        {"/*! a */ */ b", maria, "Wa\nP*\nP/\nWb\n"},
        {"'a\\'b' c", maria, "S'a\\'b'\nWc\n"},
        {"'a\\'b' c", noEscapes, "S'a\\'\nWb\nS' c\n"},
        {"\"a\\\"b\" c", maria, "S\"a\\\"b\"\nWc\n"},
        {"\"a\\\"b\" c", ansi, "Na\\\nWb\nN c\n"},
        {"\"a\"\"b\" `c``d`", ansi, "Na\"b\nNc`d\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.text, c.reading), c.tokens) << c.text;
}

TEST(SqlTokenReader, TheSessionTellsTheReading) {
    const tw::SqlReading server{.version = 100611, .mariaDb = true};
    const tw::SqlReading oracle = tw::ReadingOfSession(
        "PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ORACLE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS", "gbk", server);
    EXPECT_TRUE(oracle.oracle && oracle.ansiQuotes && oracle.backslashEscapes && oracle.backslashInCharacters);
    EXPECT_EQ(oracle.version, 100611u);
    const tw::SqlReading plain = tw::ReadingOfSession("STRICT_TRANS_TABLES", "utf8mb4", server);
    EXPECT_FALSE(plain.oracle || plain.ansiQuotes || plain.backslashInCharacters);
    EXPECT_TRUE(plain.backslashEscapes);
    EXPECT_FALSE(tw::ReadingOfSession("no_backslash_escapes", "latin1", server).backslashEscapes);
    // A mode whose name holds another's is not it.
    EXPECT_FALSE(tw::ReadingOfSession("ANSI_QUOTES_X", "latin1", server).ansiQuotes);
}

}  // namespace
