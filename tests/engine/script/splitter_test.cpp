// The statement splitter: statements end at their delimiter wherever it stands, as the stock
// client reads a script, keep their own bytes, and come out the same however the text is cut
// into pieces.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/script/SqlScriptParser.h"

namespace {

using Split = std::vector<std::pair<std::string, std::string>>;  // statement, delimiter

// Pairs each statement with the delimiter that ended it. Statements and Delimiters are read at the
// same index, so the two are expected to be the same length.
Split Held(const CSqlScriptParser& parser) {
    Split out;
    for (size_t i = 0; i < parser.Statements.size(); ++i) out.emplace_back(parser.Statements[i], parser.Delimiters[i]);
    return out;
}

// One piece, with no receiver and no FinishText call, so a tail that lacks its delimiter stays
// held with an empty delimiter.
Split SplitWithDelimiters(std::string_view text) {
    CSqlScriptParser parser;
    parser.SplitText(nullptr, text);
    return Held(parser);
}

// cuts are ascending offsets into the whole text. Each piece runs from the previous cut to the
// next, and the rest goes last. For a 10-byte text and cuts {3, 4} the pieces are bytes 0-2, byte
// 3 and bytes 4-9. A cut at 0 or a repeated cut gives an empty piece.
Split SplitInPieces(std::string_view text, const std::vector<size_t>& cuts) {
    CSqlScriptParser parser;
    size_t from = 0;
    for (const size_t cut : cuts) {
        parser.SplitText(nullptr, text.substr(from, cut - from));
        from = cut;
    }
    parser.SplitText(nullptr, text.substr(from));
    return Held(parser);
}

// name becomes the generated test name, so it must be unique and made of letters, digits or
// underscores.
struct SplitCase {
    const char* name;
    std::string text;
    Split expected;
};

// Each SplitCase runs as its own test, checked against a single-piece split.
class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, GivesTheStatementsAndDelimiters) {
    EXPECT_EQ(SplitWithDelimiters(GetParam().text), GetParam().expected);
}

// Holds the semicolon inside a line comment, inside a literal spanning two lines and inside a hash
// comment, so a split on any other outer delimiter must keep the whole routine as one statement.
const std::string kRoutine =
    "CREATE PROCEDURE p()\n"
    "BEGIN\n"
    "  -- a comment that must not swallow the rest of the body; nor end it\n"
    "  SELECT 'first line\n"
    "second line;' AS t; # another comment;\n"
    "END";

// Rules the table pins down: DELIMITER is matched in any case and after blanks, and a bare one
// changes nothing. An executable comment is code, so a semicolon inside it still ends the
// statement. The \C and charset lines send nothing. \g and \G end a statement under the semicolon,
// \c discards it, \d sets the delimiter, \p is dropped, and \q and quit end the script. A use line
// is sent as USE with a backquoted name, before the statement it interrupts.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTable,
    ::testing::Values(
        SplitCase{"One", "SELECT 1;\n", {{"SELECT 1", ";"}}},
        SplitCase{"TwoOnOneLine", "SELECT 1; SELECT 2;\n", {{"SELECT 1", ";"}, {"SELECT 2", ";"}}},
        SplitCase{"LinesKept", "INSERT INTO t\nVALUES (1),\n(2);\n", {{"INSERT INTO t\nVALUES (1),\n(2)", ";"}}},
        SplitCase{"BlanksBeforeTheDelimiterCut", "SELECT 1 \t;\nSELECT 2\n;\n", {{"SELECT 1", ";"}, {"SELECT 2", ";"}}},
        SplitCase{"DelimiterInsideLiteralsNamesAndComments",
                  "SELECT 'a;b', \"c;d\", `e;f` /* g; */ -- h;\n, 1; # i;\nSELECT 2;\n",
                  {{"SELECT 'a;b', \"c;d\", `e;f` /* g; */ -- h;\n, 1", ";"}, {"SELECT 2", ";"}}},
        SplitCase{"EscapedAndDoubledQuotes",
                  "SELECT 'it\\'s;', 'a''b;', \"c\\\";\";SELECT 2;\n",
                  {{"SELECT 'it\\'s;', 'a''b;', \"c\\\";\"", ";"}, {"SELECT 2", ";"}}},
        // The server takes no escape in a quoted name.
        SplitCase{"BackslashEndsAQuotedName",
                  "SELECT 1 AS `x\\`; SELECT 2;\n",
                  {{"SELECT 1 AS `x\\`", ";"}, {"SELECT 2", ";"}}},
        SplitCase{"DelimiterLines",
                  "delimiter $$\nCREATE PROCEDURE p()\nBEGIN\nSELECT 1;\nEND$$\n  DELIMITER ;\nSELECT 2;\n",
                  {{"CREATE PROCEDURE p()\nBEGIN\nSELECT 1;\nEND", "$$"}, {"SELECT 2", ";"}}},
        SplitCase{"LongerDelimiterInsideALine",
                  "DELIMITER ;;\nSELECT 1;; SELECT ';;' ;;SELECT 3; ;;\n",
                  {{"SELECT 1", ";;"}, {"SELECT ';;'", ";;"}, {"SELECT 3;", ";;"}}},
        SplitCase{"RoutineBodyKeepsCommentsAndLiterals",
                  "DELIMITER ;;\n" + kRoutine + " ;;\nDELIMITER ;\n",
                  {{kRoutine, ";;"}}},
        SplitCase{"ExecutableCommentsAreCode",
                  "/*!40101 SET NAMES utf8mb4 */;/*M!100100 SET @a = 1 */;\n/*!*/;\n/*!50003 SELECT 1; */;\n",
                  {{"/*!40101 SET NAMES utf8mb4 */", ";"}, {"/*M!100100 SET @a = 1 */", ";"},
                   {"/*!50003 SELECT 1", ";"}}},
        // The stock client takes the line for its command, finds no delimiter and reads on.
        SplitCase{"BareDelimiterLine", "DELIMITER\nSELECT 1;\nDELIMITER  \nSELECT 2;\n",
                  {{"SELECT 1", ";"}, {"SELECT 2", ";"}}},
        SplitCase{"CommentsBetweenStatements",
                  "-- x\n# x\n// x\n--x\n/* x; */\n\n   \nSELECT 1; -- y\n",
                  {{"SELECT 1", ";"}}},
        SplitCase{"CommentsInsideAStatement",
                  "SELECT 1\n-- x;\n# y;\n/* z;\n */\n--z\n;\n",
                  {{"SELECT 1\n-- x;\n# y;\n/* z;\n */\n--z", ";"}}},
        // Bytes of a literal, which the server must get as they are.
        SplitCase{"CarriageReturnsKept",
                  "SELECT\r\n1;\r\nSELECT 'a\rb';\rSELECT 'a\r\r\nb\r\n' ;\r\n",
                  {{"SELECT\r\n1", ";"}, {"SELECT 'a\rb'", ";"}, {"SELECT 'a\r\r\nb\r\n'", ";"}}},
        SplitCase{"BlanksBeforeAStatementSkipped", "  \tSELECT\t1; \n", {{"SELECT\t1", ";"}}},
        SplitCase{"NulBytesKept",
                  std::string("SELECT '\0;x';\nSELECT 2;\n", 24),
                  {{std::string("SELECT '\0;x'", 12), ";"}, {"SELECT 2", ";"}}},
        SplitCase{"ByteOrderMarkAndSandboxLine",
                  "\xEF\xBB\xBF/*M!999999\\- enable the sandbox mode */\n-- MariaDB dump\n"
                  "/*!40101 SET NAMES utf8mb4 */;\n",
                  {{"/*!40101 SET NAMES utf8mb4 */", ";"}}},
        SplitCase{"ByteOrderMarkBeforeAStatement", "\xEF\xBB\xBFSELECT 1;\n", {{"SELECT 1", ";"}}},
        SplitCase{"ByteOrderMarkOnlyAtTheStart", "SELECT '\xEF\xBB\xBF';\n", {{"SELECT '\xEF\xBB\xBF'", ";"}}},
        // The stock client's charset command, as our fragments write it and as a person types it.
        SplitCase{"CharsetCommands",
                  "/*!\\C gbk */;\nSET @@session.character_set_client=gbk;\n/*!\\C utf8mb4 */\nSELECT 1;\n"
                  "\\C latin1\ncharset utf8mb4;\n",
                  {{"SET @@session.character_set_client=gbk", ";"}, {"SELECT 1", ";"}}},
        // A gbk character ends in the byte of a backslash or a backquote: the literal and the
        // name end at the quote after it.
        SplitCase{"GbkCharactersEndingInABackslashOrABackquote",
                  "/*!\\C gbk */;\nSELECT '\x95\\'; SELECT 1 AS `\x95``; SELECT 3;\n",
                  {{"SELECT '\x95\\'", ";"}, {"SELECT 1 AS `\x95``", ";"}, {"SELECT 3", ";"}}},
        SplitCase{"WithoutGbkTheBackslashEscapes",
                  "SELECT '\x95\\'; SELECT 2';\n",
                  {{"SELECT '\x95\\'; SELECT 2'", ";"}}},
        SplitCase{"ClientCommandsOfALetter",
                  "SELECT 1 \\g SELECT 2\\G\nSELECT 3 \\c SELECT 4;\nSELECT 5; \\d $$ SELECT 6$$ SELECT 7;$$\n"
                  "\\d ;\nSELECT \\N, 8 \\X;\nSELECT 9,\\p\n 10;\n",
                  {{"SELECT 1", ";"},
                   {"SELECT 2", ";"},
                   {"SELECT 4", ";"},
                   {"SELECT 5", ";"},
                   {"SELECT 6", "$$"},
                   {"SELECT 7;", "$$"},
                   {"SELECT \\N, 8 \\X", ";"},
                   {"SELECT 9,\n 10", ";"}}},
        SplitCase{"UseCommands",
                  "use shop\nSELECT 1, \\u `my db`\n 2;\nUSE other;\n",
                  {{"USE `shop`", ";"}, {"USE `my db`", ";"}, {"SELECT 1, \n 2", ";"}, {"USE other", ";"}}},
        // Commands for a person at the prompt run nothing and send nothing.
        SplitCase{"CommandsOnlyTheClientRuns",
                  "source other.sql\nsystem rm -rf /tmp/x\n\\! touch /tmp/y\nstatus\nhelp;\nSELECT 1;\nstatus x;\n",
                  {{"SELECT 1", ";"}, {"status x", ";"}}},
        SplitCase{"QuitEndsTheScript", "SELECT 1;\\q SELECT 2;\nSELECT 3;\n", {{"SELECT 1", ";"}}},
        SplitCase{"QuitAsAStatement", "SELECT 1; quit;\nSELECT 3;\n", {{"SELECT 1", ";"}}},
        SplitCase{"TailWithoutLineFeed", "SELECT 1;\nSELECT 2;", {{"SELECT 1", ";"}, {"SELECT 2;", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// SplitText answers 2 though only SELECT 1 is complete, because the held tail is counted too.
// TakeStatements answers the same count while replacing the vector's old content with the complete
// statements alone. Reset hands back the tail with its blanks, empties Statements and restores the
// semicolon; a second Reset finds no tail.
TEST(Splitter, TailIsHeldUntilTheNextPieceAndResetReturnsItUntrimmed) {
    CSqlScriptParser parser;
    EXPECT_EQ(parser.SplitText(nullptr, "SELECT 1;\n  SELECT 2  "), 2);
    std::vector<std::string> taken{"stale"};
    EXPECT_EQ(parser.TakeStatements(taken), 2);
    EXPECT_EQ(taken, std::vector<std::string>{"SELECT 1"});
    EXPECT_EQ(parser.Reset(), "  SELECT 2  ");
    EXPECT_TRUE(parser.Statements.empty());
    EXPECT_EQ(parser.Delimiter, ";");
    EXPECT_EQ(parser.Reset(), "");
}

// Under // the semicolon ends nothing, so SELECT 1; stays pending and AtStatementStart is 0. The
// next piece continues the same statement until //.
TEST(Splitter, DelimiterAndStartFlagCarryAcrossPieces) {
    CSqlScriptParser parser;
    parser.SplitText(nullptr, "DELIMITER //\nSELECT 1;\n");
    EXPECT_EQ(parser.Delimiter, "//");
    EXPECT_EQ(parser.AtStatementStart, 0);
    parser.SplitText(nullptr, "SELECT 2//\n");
    EXPECT_EQ(Held(parser), (Split{{"SELECT 1;\nSELECT 2", "//"}}));
}

// Every place where a file view or a pipe read may cut the text: inside a line, inside a
// delimiter, inside CR LF, inside a comment, inside a character of two bytes, inside the
// byte-order mark.
TEST(Splitter, EveryCutGivesTheSameStatements) {
    // Nine statements: the CREATE, both INSERTs, the routine, SELECT 'x', SELECT 'y', the gbk
    // literal, SELECT 'z' ended by \g, and SELECT 3, held as a tail with an empty delimiter. The
    // byte-order mark, the sandbox line, the header comment, and the DELIMITER and charset lines
    // give none.
    const std::string text =
        "\xEF\xBB\xBF/*M!999999\\- enable the sandbox mode */\r\n"
        "-- header\r\n\r\n"
        "CREATE TABLE t (\r\n  a INT\r\n);\r\n"
        "INSERT INTO t VALUES\n(1),\n(2); /* one; */ INSERT INTO t VALUES (3);\n"
        "DELIMITER $$\n" +
        kRoutine +
        "$$\nDELIMITER ;\n   \nSELECT 'x'; SELECT 'y' ;\n"
        "/*!\\C gbk */;\nSELECT '\x95\\'; SELECT 'z';\\g\nSELECT 3";
    const Split whole = SplitWithDelimiters(text);
    ASSERT_EQ(whole.size(), 9u);
    EXPECT_EQ(whole[0].first, "CREATE TABLE t (\r\n  a INT\r\n)");
    EXPECT_EQ(whole[2].first, "INSERT INTO t VALUES (3)");
    EXPECT_EQ(whole[3], (std::pair<std::string, std::string>{kRoutine, "$$"}));
    EXPECT_EQ(whole[5], (std::pair<std::string, std::string>{"SELECT 'y'", ";"}));
    EXPECT_EQ(whole[6].first, "SELECT '\x95\\'");
    EXPECT_EQ(whole[8], (std::pair<std::string, std::string>{"SELECT 3", ""}));
    // Every single cut from 0 to the text's size, then three cuts at a time, which puts a one-byte
    // piece at each offset, then a piece per byte.
    for (size_t cut = 0; cut <= text.size(); ++cut) ASSERT_EQ(SplitInPieces(text, {cut}), whole) << "cut at " << cut;
    for (size_t cut = 0; cut + 7 <= text.size(); ++cut)
        ASSERT_EQ(SplitInPieces(text, {cut, cut + 1, cut + 7}), whole) << "cuts at " << cut;
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < text.size(); ++cut) everyByte.push_back(cut);
    EXPECT_EQ(SplitInPieces(text, everyByte), whole);
}

// A statement of many lines (one row per line) carried across many pieces: the pending text is
// looked at once per byte, not once per line.
TEST(Splitter, LongStatementsSplitInOnePass) {
    // 200000 rows of about 16 bytes make one INSERT of about 3 MB, fed in 65536-byte pieces. Each
    // SplitText answers at least 1 because the pending statement is counted.
    std::string text = "INSERT INTO t VALUES\n";
    constexpr int kRows = 200000;
    for (int i = 0; i < kRows; ++i) text += "(" + std::to_string(i) + ",'row'),\n";
    text += "(-1,'last');\nSELECT 1;\n";
    CSqlScriptParser parser;
    for (size_t from = 0; from < text.size(); from += 65536)
        ASSERT_GE(parser.SplitText(nullptr, std::string_view(text).substr(from, 65536)), 1);
    ASSERT_EQ(parser.Statements.size(), 2u);
    // The INSERT is everything but its delimiter and the last line: the text minus the 12 bytes of
    // ;\nSELECT 1;\n.
    EXPECT_EQ(parser.Statements[0].size(), text.size() - std::string(";\nSELECT 1;\n").size());
    EXPECT_EQ(parser.Statements[1], "SELECT 1");
}

// Logs each call. When drain is set, each STATEMENTS report takes the completed statements and
// resets the parser, as a restore does. stopAtCall, when not negative, limits the stop to the call
// with that 1-based number in the log.
struct SplitRecorder : CAnalyzeCallBackBase {
    std::vector<std::pair<int, int64_t>> calls;
    int stopAtKind = -1;
    int stopAtCall = -1;
    CSqlScriptParser* drain = nullptr;
    std::vector<std::string> drained;

    int OnScriptProgress(int kind, int64_t value) override {
        calls.emplace_back(kind, value);
        if (drain && kind == SCRIPT_PROGRESS_STATEMENTS) {
            std::vector<std::string> taken;
            drain->TakeStatements(taken);
            drained.insert(drained.end(), taken.begin(), taken.end());
            drain->Reset();
        }
        if (kind == stopAtKind && (stopAtCall < 0 || static_cast<int>(calls.size()) == stopAtCall)) return 0;
        return 1;
    }
};

// Trace for a;\nb\n;\nc, 8 bytes: the length comes first, then STATEMENTS 1 when a; completes and
// POSITION 3 past the first line feed. POSITION 5 comes past b's line, STATEMENTS 2 when the lone
// ; ends b, 7 past that line, and 8 at the end with c pending. The result 3 includes c.
TEST(Splitter, ReportsProgressAtLineEndsAndStatements) {
    SplitRecorder receiver;
    CSqlScriptParser parser;
    EXPECT_EQ(parser.SplitText(&receiver, "a;\nb\n;\nc"), 3);
    const std::vector<std::pair<int, int64_t>> expected = {
        {SCRIPT_PROGRESS_TEXT_LENGTH, 8}, {SCRIPT_PROGRESS_STATEMENTS, 1}, {SCRIPT_PROGRESS_POSITION, 3},
        {SCRIPT_PROGRESS_POSITION, 5},    {SCRIPT_PROGRESS_STATEMENTS, 2}, {SCRIPT_PROGRESS_POSITION, 7},
        {SCRIPT_PROGRESS_POSITION, 8}};
    EXPECT_EQ(receiver.calls, expected);
}

// SplitText answers -1 when stopped, whichever kind the receiver refuses, where the file drivers
// answer -2.
TEST(Splitter, ReceiverStopsTheSplit) {
    for (const int kind : {SCRIPT_PROGRESS_TEXT_LENGTH, SCRIPT_PROGRESS_POSITION, SCRIPT_PROGRESS_STATEMENTS}) {
        SplitRecorder receiver;
        receiver.stopAtKind = kind;
        CSqlScriptParser parser;
        EXPECT_EQ(parser.SplitText(&receiver, "SELECT 1;\nSELECT 2;\n"), -1) << kind;
    }
}

TEST(Splitter, ReceiverMayDrainThePendingStatementsWhileSplitting) {
    SplitRecorder receiver;
    CSqlScriptParser parser;
    receiver.drain = &parser;
    // The drained statements still count in the result of 3, along with the held SELECT 3.
    EXPECT_EQ(parser.SplitText(&receiver, "DELIMITER ;;\nSELECT 1;;\nSELECT 2;;\nSELECT 3"), 3);
    EXPECT_EQ(receiver.drained, (std::vector<std::string>{"SELECT 1", "SELECT 2"}));
    // The split kept its own delimiter although the receiver reset the parser.
    EXPECT_EQ(parser.Delimiter, ";;");
    // A Reset from the receiver neither undoes the split's DELIMITER ;; nor drops the pending
    // tail.
    EXPECT_EQ(Held(parser), (Split{{"SELECT 3", ""}}));
}

// Where a literal ends depends on what the statements before it left the session with
// (NO_BACKSLASH_ESCAPES, ANSI_QUOTES): before a backslash inside a literal the splitter lets a
// receiver run the statements it completed, which then tells the quoting the server reports.
TEST(Splitter, LiteralsAreReadAsTheStatementsBeforeThemLeftTheSession) {
    // Runs the taken statements at each READING report, which the split sends before a backslash
    // inside a literal. It sets Quoting from any SET sql_mode it runs: first whether backslashes
    // escape, second whether double quotes delimit names.
    struct Session : CAnalyzeCallBackBase {
        CSqlScriptParser* parser = nullptr;
        std::vector<std::string> ran;
        int OnScriptProgress(int kind, int64_t) override {
            if (kind != SCRIPT_PROGRESS_READING) return 1;
            std::vector<std::string> taken;
            parser->TakeStatements(taken);
            for (const std::string& statement : taken) {
                ran.push_back(statement);
                if (statement.starts_with("SET sql_mode="))
                    parser->Quoting = {statement.find("NO_BACKSLASH_ESCAPES") == std::string::npos,
                                       statement.find("ANSI_QUOTES") != std::string::npos};
            }
            return 1;
        }
    };
    // Under NO_BACKSLASH_ESCAPES, 'C:\' ends at its second quote. The second SET clears that mode
    // and turns on ANSI_QUOTES, so "a\" is a name that ends at its closing double quote. In 'b\';'
    // the backslash escapes the quote, and the literal runs on to the last one.
    const std::string text =
        "SET sql_mode='NO_BACKSLASH_ESCAPES';\nSELECT 'C:\\'; SELECT 2;\n"
        "SET sql_mode='ANSI_QUOTES';\nSELECT \"a\\\" FROM t; SELECT 'b\\';';\n";
    Session session;
    CSqlScriptParser parser;
    session.parser = &parser;
    parser.SplitText(&session, text);
    // Statements completed after the last READING report are taken here.
    std::vector<std::string> rest;
    parser.TakeStatements(rest);
    session.ran.insert(session.ran.end(), rest.begin(), rest.end());
    EXPECT_EQ(session.ran, (std::vector<std::string>{"SET sql_mode='NO_BACKSLASH_ESCAPES'", "SELECT 'C:\\'", "SELECT 2",
                                                     "SET sql_mode='ANSI_QUOTES'", "SELECT \"a\\\" FROM t",
                                                     "SELECT 'b\\';'"}));

    // The connection's own character set is the first one the text is read in.
    CSqlScriptParser sjis;
    // Reset applies the client charset. In sjis, 0x83 followed by a backslash is one two-byte
    // character, so the quote after it closes the literal.
    sjis.ClientCharset = "sjis";
    sjis.Reset();
    sjis.SplitText(nullptr, "SELECT '\x83\\'; SELECT 2;\n");
    EXPECT_EQ(Held(sjis), (Split{{"SELECT '\x83\\'", ";"}, {"SELECT 2", ";"}}));
}

// FinishText ends the held tail under the current delimiter. A tail already ending in it loses it,
// trailing blanks and CR LF are trimmed, and a tail that is only a comment, blanks, a DELIMITER
// line or a byte-order mark gives nothing. It answers the statement count, and a second call
// changes nothing.
TEST(Splitter, TheEndOfATextEndsItsLastStatement) {
    const struct {
        const char* text;
        Split expected;
    } cases[] = {
        {"SELECT 1;\nSELECT 2", {{"SELECT 1", ";"}, {"SELECT 2", ";"}}},
        {"SELECT 1;\nSELECT 2;", {{"SELECT 1", ";"}, {"SELECT 2", ";"}}},
        {"SELECT 1;\nSELECT\n  2\n", {{"SELECT 1", ";"}, {"SELECT\n  2", ";"}}},
        {"SELECT 1;\r\nSELECT\r\n 2 \r\n", {{"SELECT 1", ";"}, {"SELECT\r\n 2", ";"}}},
        {"DELIMITER $$\nSELECT 1$$\nSELECT 2$$", {{"SELECT 1", "$$"}, {"SELECT 2", "$$"}}},
        {"DELIMITER $$\nSELECT 1$$\nBEGIN NOT ATOMIC SELECT 2; END",
         {{"SELECT 1", "$$"}, {"BEGIN NOT ATOMIC SELECT 2; END", "$$"}}},
        {"SELECT 1;\n-- the last line, a comment", {{"SELECT 1", ";"}}},
        {"SELECT 1;\n# a comment", {{"SELECT 1", ";"}}},
        {"SELECT 1;\n\n \t", {{"SELECT 1", ";"}}},
        {"SELECT 1;\nDELIMITER ;", {{"SELECT 1", ";"}}},
        {"\xEF\xBB\xBFSELECT 1", {{"SELECT 1", ";"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        CSqlScriptParser parser;
        parser.SplitText(nullptr, c.text);
        EXPECT_EQ(parser.FinishText(), static_cast<int>(c.expected.size())) << c.text;
        EXPECT_EQ(Held(parser), c.expected) << c.text;
        EXPECT_EQ(parser.FinishText(), static_cast<int>(c.expected.size())) << c.text;  // once ended, it stays so
    }
}

}  // namespace
