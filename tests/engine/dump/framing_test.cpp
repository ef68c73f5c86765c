// The road of every generated statement and the blocks that frame a script: exact texts with
// every switch on and off, bare statements for a server, a receiver that stops, no receiver,
// the decoding of separator settings and the switch of the client character set.
#include <string>
#include <vector>

#include "engine/MySqlTestPeer.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/text/UnescapeWideText.h"
#include "support/TestSupport.h"

namespace {

// Keeps every statement the session sends. Its answer decides whether the session goes on: 1 means
// continue and 0 means stop. With stopAfter = 2, the first call sees size 1 < 2 and answers 1, and
// the second sees size 2 and answers 0.
class CollectingReceiver : public CMySQLCallBackBase {
public:
    int OnSqlText(std::string text) override {
        texts.push_back(std::move(text));
        return stopAfter < 0 || static_cast<int>(texts.size()) < stopAfter ? 1 : 0;
    }
    // Reports are dropped and answered with 0, and progress is always answered with 1, so only
    // OnSqlText can stop a session here.
    int OnReport(int, std::string) override { return 0; }
    int OnProgress(int, int) override { return 1; }

    std::vector<std::string> texts;
    int stopAfter = -1;  // answer 0 to this statement (1-based); -1 never
};

// Sets the five framing switches to one value, so a test can compare the block with all of them on
// or all of them off.
TAdvancedSettings AllSwitches(int on) {
    TAdvancedSettings settings;
    settings.StatementsWithComments = on;
    settings.AddSetNamesCharacter = on;
    settings.AddSetUNIQUEChecks = on;
    settings.AddSetForeignKeyChecks = on;
    settings.SetTimeZoneAsUTC = on;
    return settings;
}

// Each test gets its own session wired to its own receiver with a CRLF terminator. ScriptOutput
// keeps the session's default unless the test sets it.
class Framing : public ::testing::Test {
protected:
    Framing() {
        session.Receiver = &receiver;
        session.LineTerminator = "\r\n";
    }
    CMySQLDumpSession session;
    CollectingReceiver receiver;
};

TEST_F(Framing, FormatsWithVersionCommentAndTerminator) {
    struct Case {
        int comments, script, version;
        const char* expected;
    };
    // The cases show the rules. The version comment wraps the statement only when comments are on,
    // script output is on and the version is nonzero. The delimiter is appended only in script
    // output. For example, {1, 0, 40101} keeps the comment but has no ";".
    const Case cases[] = {
        {1, 1, 40101, "/*!40101 SET NAMES 'x' */;"},
        {0, 1, 40101, "SET NAMES 'x';"},
        {1, 0, 40101, "/*!40101 SET NAMES 'x' */"},
        {1, 1, 0, "SET NAMES 'x';"},
        {0, 0, 0, "SET NAMES 'x'"},
    };
    for (const Case& c : cases) {
        session.Settings.StatementsWithComments = c.comments;
        session.ScriptOutput = c.script;
        EXPECT_EQ(session.FormatStatement("SET NAMES 'x'", c.version, ";"), c.expected);
    }
    session.ScriptOutput = 1;
    // EmitStatement returns the receiver's answer, which is 1 here, and adds the LineTerminator to
    // what it sends.
    ASSERT_EQ(session.EmitStatement("DELIMITER ;;"), 1);
    EXPECT_EQ(receiver.texts.back(), "DELIMITER ;;\r\n");
}

// A statement whose text ends in a "-- " or "#" comment gets what follows it on a new line, under
// any reading of its literals; a comment sign inside a literal or a name, or one that a line
// feed already ended, changes nothing.
TEST_F(Framing, WhatFollowsATrailingCommentGoesOnANewLine) {
    struct Case {
        const char* statement;
        bool moved;
    };
    // Per these cases, "--" counts as a comment only when a space or tab, or the end of the text,
    // follows it. "SELECT 5--1" is not a comment. A quote doubled or escaped by a backslash keeps
    // the literal open.
    const Case cases[] = {
        {"INSERT INTO t VALUES (1) -- one", true},
        {"INSERT INTO t VALUES (1) # one", true},
        {"UPDATE t SET v = 1 --", true},
        {"UPDATE t SET v = 1 --\t", true},
        {"CREATE PROCEDURE p() BEGIN\n  SELECT 1; -- inside\nEND -- after", true},
        {"SELECT 'it''s -- not' -- but this is", true},
        {"SELECT 'a\\' -- the backslash escapes the quote or ends the literal", true},
        {"SELECT 'a\\' # either way", true},
        {"SELECT 1 -- one\n", false},
        {"SELECT 1 /* -- */", false},
        {"SELECT '-- text'", false},
        {"SELECT `#name`", false},
        {"SELECT 5--1", false},
        {"SELECT 'x\n-- y'", false},
    };
    for (const Case& c : cases) {
        session.ScriptOutput = 1;
        session.Settings.StatementsWithComments = 1;
        const std::string statement = c.statement;
        const std::string lineEnd = c.moved ? "\n" : "";
        EXPECT_EQ(session.FormatStatement(statement, 0, "$$"), statement + lineEnd + "$$") << c.statement;
        EXPECT_EQ(session.FormatStatement(statement, 50003, ";"), "/*!50003 " + statement + lineEnd + " */;")
            << c.statement;
        // Without script output the statement goes out exactly as given: no delimiter, no line
        // feed and no version comment.
        session.ScriptOutput = 0;
        EXPECT_EQ(session.FormatStatement(statement, 0, ";"), statement) << c.statement;
    }
}

// With every switch on, the header first saves the four client character set variables, then sets
// them, and then sends the version-commented toggles. The footer restores CHARACTER_SET_CLIENT
// last, after the other three. SqlNotesSaved = 1 adds the SQL_NOTES pair at both ends. A return of
// 0 means the block ran to its end.
TEST_F(Framing, HeaderAndFooterWithEverySwitchOn) {
    session.Settings = AllSwitches(1);
    session.SqlNotesSaved = 1;
    ASSERT_EQ(session.EmitHeaderSettings("utf8mb4", "utf8mb4_general_ci"), 0);
    ASSERT_EQ(session.EmitFooterSettings(), 0);
    const std::vector<std::string> expected = {
        "SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT;\r\n",
        "SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS;\r\n",
        "SET @OLD_CHARACTER_SET_CONNECTION=@@CHARACTER_SET_CONNECTION;\r\n",
        "SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION;\r\n",
        "SET CHARACTER_SET_CLIENT='utf8mb4';\r\n",
        "SET CHARACTER_SET_RESULTS='utf8mb4';\r\n",
        "SET CHARACTER_SET_CONNECTION='utf8mb4';\r\n",
        "SET COLLATION_CONNECTION='utf8mb4_general_ci';\r\n",
        "/*!40101 SET NAMES 'utf8mb4' */;\r\n",
        "/*!40101 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;\r\n",
        "/*!40101 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;\r\n",
        "/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;\r\n",
        "/*!40103 SET TIME_ZONE='+00:00' */;\r\n",
        "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\r\n",
        "/*!40101 SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0 */;\r\n",
        "/*!40101 SET NAMES DEFAULT */;\r\n",
        "SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS;\r\n",
        "SET CHARACTER_SET_CONNECTION=@OLD_CHARACTER_SET_CONNECTION;\r\n",
        "SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION;\r\n",
        "SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT;\r\n",
        "/*!40101 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;\r\n",
        "/*!40101 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;\r\n",
        "/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;\r\n",
        "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\r\n",
        "/*!40101 SET SQL_NOTES=@OLD_SQL_NOTES */;\r\n",
    };
    EXPECT_EQ(receiver.texts, expected);
}

// With every switch off, only the SQL_MODE frame remains, plus SQL_NOTES when notes were saved.
// These go out without version comments because StatementsWithComments is 0.
TEST_F(Framing, HeaderAndFooterWithEverySwitchOffKeepTheSqlMode) {
    session.Settings = AllSwitches(0);
    for (const int notes : {0, 1}) {
        SCOPED_TRACE(notes);
        receiver.texts.clear();
        session.SqlNotesSaved = notes;
        ASSERT_EQ(session.EmitHeaderSettings("latin1", "latin1_swedish_ci"), 0);
        ASSERT_EQ(session.EmitFooterSettings(), 0);
        std::vector<std::string> expected = {"SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO';\r\n"};
        if (notes) expected.push_back("SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0;\r\n");
        expected.push_back("SET SQL_MODE=@OLD_SQL_MODE;\r\n");
        if (notes) expected.push_back("SET SQL_NOTES=@OLD_SQL_NOTES;\r\n");
        EXPECT_EQ(receiver.texts, expected);
    }
}

// Server output drops the ";" but keeps the version comment, because comments are on, and keeps
// the "\n" terminator. The charset block has no collation line.
TEST_F(Framing, StatementsForAServerGoOutBareWithTheLineTerminator) {
    session.Settings = AllSwitches(1);
    session.ScriptOutput = 0;
    session.LineTerminator = "\n";
    ASSERT_EQ(session.EmitCharsetBlock("latin1"), 0);
    const std::vector<std::string> expected = {
        "SET CHARACTER_SET_CLIENT='latin1'\n",
        "SET CHARACTER_SET_RESULTS='latin1'\n",
        "SET CHARACTER_SET_CONNECTION='latin1'\n",
        "/*!40101 SET NAMES 'latin1' */\n",
    };
    EXPECT_EQ(receiver.texts, expected);
}

// An empty charset name sends nothing and still reports completion with 0.
TEST_F(Framing, CharsetBlockOfAnEmptyNameIsLeftOut) {
    ASSERT_EQ(session.EmitCharsetBlock(""), 0);
    EXPECT_TRUE(receiver.texts.empty());
}

// Each single quote in the name is doubled, so the name stays inside one literal.
TEST_F(Framing, NamesCannotLeaveTheirLiteral) {
    session.Settings = AllSwitches(0);
    ASSERT_EQ(session.EmitCharsetBlock("x';DROP DATABASE d;'"), 0);
    EXPECT_EQ(receiver.texts.front(), "SET CHARACTER_SET_CLIENT='x'';DROP DATABASE d;''';\r\n");
}

// With stopAfter = 2, each block returns 2 once the receiver answers 0 and sends nothing after
// that. Clearing texts restarts the count that stopAfter is compared against, so each block again
// gets exactly two statements.
TEST_F(Framing, AStoppingReceiverEndsEachBlock) {
    session.Settings = AllSwitches(1);
    receiver.stopAfter = 2;
    EXPECT_EQ(session.EmitHeaderSettings("utf8mb4", "utf8mb4_bin"), 2);
    EXPECT_EQ(receiver.texts.size(), 2u);
    receiver.texts.clear();
    EXPECT_EQ(session.EmitCharsetBlock("utf8mb4"), 2);
    receiver.texts.clear();
    EXPECT_EQ(session.EmitFooterSettings(), 2);
    EXPECT_EQ(receiver.texts.size(), 2u);
}

// With no receiver, a statement and a report both come back as 1, meaning go on, and each block
// ends with 0, as if everything had been taken.
TEST_F(Framing, WithoutAReceiverEverythingRunsThrough) {
    session.Receiver = nullptr;
    session.Settings = AllSwitches(1);
    EXPECT_EQ(session.EmitStatement("SELECT 1"), 1);
    EXPECT_EQ(session.Report(DUMP_FAIL_FIELD, "field"), 1);
    EXPECT_EQ(session.EmitCharsetBlock("latin1"), 0);
    EXPECT_EQ(session.EmitHeaderSettings("latin1", "latin1_bin"), 0);
    EXPECT_EQ(session.EmitFooterSettings(), 0);
}

TEST(UnescapeWideText, DecodesTheEscapesOfASeparatorSetting) {
    struct Case {
        const wchar_t* escaped;
        const wchar_t* decoded;
    };
    const Case cases[] = {
        {L"\\r\\n", L"\r\n"}, {L"\\r\\r", L"\r\r"}, {L"\\\\n", L"\\n"},
        {L"\\x", L"\\x"},     {L"ab\\", L"ab\\"},   {L"\\a\\b\\f\\t\\v\\'\\\"\\?", L"\a\b\f\t\v'\"?"},
        {L"", L""},           {L";", L";"},
    };
    // out starts as "left over" to show that UnescapeWideText replaces the text rather than
    // appending to it. The cases show that an unknown escape such as "\\x" and a lone trailing
    // backslash are kept as written.
    for (const Case& c : cases) {
        std::wstring out = L"left over";
        UnescapeWideText(c.escaped, out);
        EXPECT_EQ(out, c.decoded) << "input: " << tw::WideToUtf8(c.escaped);
    }
}

TEST(SetClientCharset, SwitchesTheConnectionOrLeavesIt) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    CMySQLEngine engine;
    TConnection connection = tw::test::PeerConnection(db);
    connection.Charset = L"\r\r";
    ASSERT_EQ(engine.Connect(connection), 0);
    CMySQLDumpSession& session = engine.GetDumpSession();
    const std::string before = session.Charset;

    // An empty name returns -1 and an unknown one returns nonzero. Neither changes the recorded
    // Charset.
    EXPECT_EQ(session.SetClientCharset(""), -1);
    EXPECT_NE(session.SetClientCharset("no_such_charset"), 0);
    EXPECT_EQ(session.Charset, before);

    // Success updates both the session's recorded Charset and the server's CHARACTER_SET_CLIENT,
    // which is read back through the same session.
    ASSERT_EQ(session.SetClientCharset("latin1"), 0);
    EXPECT_EQ(session.Charset, "latin1");
    CMySQLDumpSession::FirstValue value;
    ASSERT_EQ(session.QueryFirstValue("SELECT @@CHARACTER_SET_CLIENT", value), 0);
    EXPECT_EQ(value.Text, "latin1");
}

}  // namespace
