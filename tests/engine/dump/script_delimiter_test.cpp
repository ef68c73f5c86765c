// The delimiter that frames a statement between DELIMITER lines: within the 15 characters the
// stock client keeps, held nowhere in the statement, and never matching from the statement's last
// characters on, so that our reader and the stock client both end the statement exactly there.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/MySqlTestPeer.h"
#include "engine/dump/objects/ScriptDelimiter.h"
#include "engine/script/SqlScriptParser.h"
#include "support/TestSupport.h"

namespace {

struct DelimiterCase {
    const char* what;
    std::string statement;
    std::string preferred;
    std::string value;  // what the statement, a SELECT, answers
};

// Every pair of the characters a delimiter is made of, inside a literal.
std::string EveryPair() {
    const std::string alphabet = "$;/|~!%^";
    std::string pairs;
    for (const char a : alphabet)
        for (const char b : alphabet) pairs += std::string{a, b, ' '};
    return pairs;
}

std::vector<DelimiterCase> Cases() {
    const std::string fifteen(15, '$');
    return {
        {"the preferred one fits", "SELECT 'a;b' AS v", ";;", "a;b"},
        {"the statement holds the preferred one", "SELECT 'a;;b' AS v", ";;", "a;;b"},
        {"the statement ends in its first character", "SELECT 'x;' AS a$", "$$", "x;"},
        {"fifteen dollars", "SELECT '" + fifteen + ";' AS v", "$$", fifteen + ";"},
        {"fifteen dollars and every shorter candidate",
         "SELECT '" + fifteen + " ;; // $$$$ ;;;;;;;;' AS v", ";;", fifteen + " ;; // $$$$ ;;;;;;;;"},
        {"every pair", "SELECT '" + EveryPair() + "' AS v$", "$$", EveryPair()},
        {"a version comment's end", "/*!50003 SELECT 'x;' AS v */", "//", "x;"},
    };
}

// Our reader of scripts, as a restore splits a file.
std::vector<std::string> OurSplit(const std::string& script) {
    CSqlScriptParser parser;
    parser.SplitText(nullptr, script);
    return parser.Statements;
}

TEST(ScriptDelimiter, FramesTheStatementWholeForEitherReader) {
    TW_REQUIRE_PEER(peer, tw::test::FindMariaDb());
    for (const DelimiterCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const std::string delimiter = tw::ScriptDelimiterFor(c.statement, c.preferred);
        EXPECT_GE(delimiter.size(), 2u);
        EXPECT_LE(delimiter.size(), tw::kMaxScriptDelimiter) << delimiter;
        EXPECT_TRUE(tw::DelimiterFramesWhole(c.statement, delimiter)) << delimiter;
        const std::string script = "DELIMITER " + delimiter + "\n" + c.statement + delimiter + "\nDELIMITER ;\n";
        EXPECT_EQ(OurSplit(script), std::vector<std::string>{c.statement}) << script;
        std::string error;
        const auto out = tw::test::RunStockClient(peer, script, {}, &error);
        EXPECT_EQ(out.value_or(error), c.value + "\n") << script;
    }
}

// A delimiter that starts in the statement's last characters, or one the statement holds, never
// frames it; one that only touches them does.
TEST(ScriptDelimiter, TellsAMatchThatRunsFromTheStatementIntoTheDelimiter) {
    const struct {
        const char* text;
        const char* delimiter;
        bool frames;
    } cases[] = {
        {"SELECT 1 AS a$", "$$", false}, {"SELECT 1 AS a$", "$;", true}, {"SELECT 1 AS a$", ";$", true},
        {"x */", "//", false},           {"x */", "$$", true},           {"a;;b", ";;", false},
        {"ab", "b;b;", true},            {"xb;", "b;b", false},          {"", "$$", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tw::DelimiterFramesWhole(c.text, c.delimiter), c.frames) << c.text << " " << c.delimiter;
}

}  // namespace
