// Scripts before and after a run, against the test server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "engine/MySqlTestPeer.h"
#include "engine/dump/MySQLEngine.h"
#include "execution/ExecutionFixture.h"
#include "execution/runners/ScriptsBeforeAfter.h"
#include "platform/ThreadRegistry.h"

namespace {

using namespace tw::test;

class ScriptsTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        // Drains any entries already posted, so later TakePostedEntries calls return only the
        // lines the script run posts.
        TakePostedEntries();
        tw::CurrentThreadQueue();  // stop requests are posted to this thread
        target_.LogID = 3;
        target_.CurrentTaskID = 9;
    }

    // Every entry a run posts should carry this target's LogID 3 and CurrentTaskID 9.
    TLogEntry target_;
    // The runners append their failure text here; the tests look for the statement ordinals in it.
    std::wstring errors_;
};

// Every number past 3 takes "th", so 21, 22 and 23 read "21th", "22th" and "23th"; the failure
// lines in the tests below rely on that spelling.
TEST(StatementOrdinalTest, NamesStatementsAsTheLogAlwaysHas) {
    const std::pair<int, const wchar_t*> cases[] = {{1, L"1st"},   {2, L"2nd"},   {3, L"3rd"},   {4, L"4th"},
                                                    {11, L"11th"}, {21, L"21th"}, {22, L"22th"}, {23, L"23th"}};
    for (const auto& [number, text] : cases) EXPECT_EQ(tw::StatementOrdinal(number), text) << number;
}

// An empty script counts zero statements, yet it still logs both the start line and the summary
// line, and it returns 0.
TEST_F(ScriptsTest, EmptyScriptLogsBothLinesWithZero) {
    CMySQLEngine engine;  // never connected: an empty script sends nothing
    EXPECT_EQ(RunAfterScript(engine, L"", errors_, target_), 0);
    const auto entries = TakePostedEntries();
    EXPECT_EQ(TextsOf(entries), (std::vector<std::wstring>{L"Executing the MySQL script after running: 0 statements...",
                                                           L"Successfully executed: 0 statement(s)."}));
    EXPECT_TRUE(errors_.empty());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].LogID, 3);
    EXPECT_EQ(entries[0].CurrentTaskID, 9);
}

TEST_F(ScriptsTest, FailingStatementsAreNamedAndTheOthersStillRun) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    CMySQLEngine engine;
    TConnection connection = PeerConnection(peer);
    connection.DatabaseName = db.wname();
    ASSERT_EQ(engine.Connect(connection), 0);

    // 24 statements: the 2nd and the 23rd fail, a comment line sits between two of them, and
    // text after the last delimiter is not a statement.
    std::wstring script = L"CREATE TABLE t (n INT);\nINSERT INTO no_such_table VALUES (1);\n-- a comment\n";
    // Statements 3 to 22 insert n = 3 to 22, so the table ends with 20 rows and a maximum of 22,
    // which is what the final query checks.
    for (int n = 3; n <= 22; ++n) script += L"INSERT INTO t VALUES (" + std::to_wstring(n) + L");\n";
    // This adds the 23rd (failing) and 24th statements. The INSERT of 99 has no closing delimiter,
    // so it is neither counted nor run: 24 counted, 2 failed, 22 succeeded, and the run still
    // returns 0.
    script += L"SELECT * FROM no_such_table;\nSELECT COUNT(*) FROM t;\nINSERT INTO t VALUES (99)";
    EXPECT_EQ(RunBeforeScript(engine, script, errors_, target_), 0);

    const auto entries = TakePostedEntries();
    // With 0 as the second argument, TextsOf yields the start and summary lines; with 1 it yields
    // the failure lines.
    EXPECT_EQ(TextsOf(entries, 0),
              (std::vector<std::wstring>{L"Executing the MySQL script before running: 24 statements...",
                                         L"Successfully executed: 22 statement(s)."}));
    EXPECT_EQ(TextsOf(entries, 1),
              (std::vector<std::wstring>{
                  L"Failed to execute the SQL statement (2nd): \"INSERT INTO no_such_table VALUES (1)\".",
                  L"Failed to execute the SQL statement (23th): \"SELECT * FROM no_such_table\"."}));
    EXPECT_NE(errors_.find(L"(2nd)"), std::wstring::npos);
    EXPECT_NE(errors_.find(L"(23th)"), std::wstring::npos);
    EXPECT_EQ(db.Query("SELECT COUNT(*), MAX(n) FROM t"), "20\t22");
}

TEST_F(ScriptsTest, LongStatementIsCutInItsErrorLine) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    CMySQLEngine engine;
    ASSERT_EQ(engine.Connect(PeerConnection(peer)), 0);
    // The statement is 7 + 120 + 13 = 140 characters. Its error line keeps the first 97 and adds
    // "...", so 100 characters sit between the quotes.
    const std::wstring statement = L"SELECT " + std::wstring(120, L'x') + L" FROM nowhere";
    EXPECT_EQ(RunAfterScript(engine, statement + L";", errors_, target_), 0);
    const auto errors = TextsOf(TakePostedEntries(), 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], L"Failed to execute the SQL statement (1st): \"" + statement.substr(0, 97) + L"...\".");
}

TEST_F(ScriptsTest, StopDuringTheDelayCancelsBeforeTheNextStatement) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    ASSERT_TRUE(RunStockClient(peer, "CREATE TABLE t (n INT);", db.name()));
    CMySQLEngine engine;
    TConnection connection = PeerConnection(peer);
    connection.DatabaseName = db.wname();
    ASSERT_EQ(engine.Connect(connection), 0);
    TOptions options;
    options.Delay = std::numeric_limits<int>::max();  // a pause only a stop ends
    tw::ReplaceOptions(options);

    // The stop comes once the first statement is in: the pause after it must not hold it up.
    const std::uint32_t self = tw::CurrentThreadId();
    std::atomic<bool> posted{false};
    std::thread stopper([&] {
        // The stopper waits on the table rather than on the log, so the stop arrives while the
        // runner is pausing after statement 1.
        WaitUntil([&] { return db.Query("SELECT COUNT(*) FROM t") == "1"; });
        posted = tw::PostThreadMessage(self, WM_STOP_THREAD);
    });
    const int result =
        RunBeforeScript(engine, L"INSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);", errors_, target_);
    // Joining first makes sure posted holds its final value before it is checked.
    stopper.join();
    EXPECT_TRUE(posted);
    // A stopped run returns 2. The second INSERT never runs, and no summary line follows the start
    // line.
    EXPECT_EQ(result, 2);
    EXPECT_EQ(db.Query("SELECT COUNT(*) FROM t"), "1");
    const auto texts = TextsOf(TakePostedEntries());
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Executing the MySQL script before running: 2 statements..."}));
}

}  // namespace
