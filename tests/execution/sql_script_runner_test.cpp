// The runner of SQL-script tasks against the test server, called on the test's own thread as
// a task thread calls it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "engine/MySqlTestPeer.h"
#include "execution/ExecutionFixture.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/SqlScriptRunner.h"
#include "platform/TextCodec.h"
#include "platform/ThreadRegistry.h"

namespace {

using namespace tw::test;

// Each test shares one task item, a manager and an error string; the runner is called directly on
// the test thread, and its entries are read back with TakePostedEntries.
class SqlScriptRunnerTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        // Drops whatever the base setup posted, so each test's TextsOf sees only the runner's own
        // entries.
        TakePostedEntries();
        // Creating the queue here lets a test post WM_STOP_THREAD to its own thread before the
        // runner starts polling it.
        tw::CurrentThreadQueue();  // stop requests are posted to this thread
        item_.Task.ID = 4;
        item_.Task.Type = 6;
        item_.LogSetId = 8;
    }

    // Runs the statements on the scratch database and returns the runner's result.
    int Run(const ScratchDatabase& db, const MariaDbPeer& peer, std::vector<std::wstring> statements) {
        // The database is switched to the scratch one so every statement lands there; the runner's
        // results seen in these tests are 0 once connected (even when a statement fails), -1 on a
        // failed connect and 2 on a stop.
        item_.Task.SourceServer = PeerConnection(peer);
        item_.Task.SourceServer.DatabaseName = db.wname();
        item_.Task.SQLStatements = std::move(statements);
        return RunExecuteSqlTask(errors_, manager_, item_);
    }

    CTaskManager manager_;
    CTaskListItem item_;
    // Starts non-empty so the tests can tell that the runner replaces it rather than appending to
    // it.
    std::wstring errors_ = L"left from an earlier run";
};

TEST_F(SqlScriptRunnerTest, EmptyListConnectsAndReportsZero) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    EXPECT_EQ(Run(db, peer, {}), 0);
    const auto texts = TextsOf(TakePostedEntries());
    // Exactly four entries: connecting, connected, the start line and the summary, with no
    // per-statement line for an empty list.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], L"Connecting to the source MySQL server (" + PeerConnection(peer).Host + L":" +
                            std::to_wstring(peer.port) + L")... ");
    // rfind with position 0 is a starts-with test, since the server's version text varies.
    EXPECT_EQ(texts[1].rfind(L"Successfully connected to the MySQL server. MySQL version: ", 0), 0u);
    EXPECT_EQ(texts[2], L"Executing the MySQL script: 0 statements...");
    EXPECT_EQ(texts[3], L"Successfully executed: 0 statement(s).");
    EXPECT_TRUE(errors_.empty());
}

TEST_F(SqlScriptRunnerTest, ThirdFailingStopsTheListAndSelectsAreDrained) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    // The SELECT's rows must be read away, or the INSERT after it would fail out of sync.
    EXPECT_EQ(Run(db, peer,
                  {L"CREATE TABLE t (n INT, s VARCHAR(20)) CHARACTER SET utf8mb4",
                   L"SELECT * FROM information_schema.COLLATIONS", L"INSERT INTO missing VALUES (1)",
                   L"INSERT INTO t VALUES (4, 'no')"}),
              0);
    // With 1 as the second argument, TextsOf yields only the failure line here.
    const auto entries = TakePostedEntries();
    EXPECT_EQ(
        TextsOf(entries, 1),
        (std::vector<std::wstring>{L"Failed to execute the SQL statement (3rd): \"INSERT INTO missing VALUES (1)\"."}));
    // Only the two statements before the failure count; the fourth never runs, as the empty table
    // below shows.
    EXPECT_EQ(TextsOf(entries).back(), L"Successfully executed: 2 statement(s).");
    EXPECT_NE(errors_.find(L"(3rd)"), std::wstring::npos);
    EXPECT_EQ(errors_.find(L"left from"), std::wstring::npos);
    EXPECT_EQ(db.Query("SELECT COUNT(*) FROM t"), "0");
    EXPECT_EQ(item_.StepCount, 4);
    // Two of four statements done gives 2 * 100 / 4 = 50.
    EXPECT_EQ(item_.Progress, 50);  // set before the failing third statement
}

TEST_F(SqlScriptRunnerTest, ProgressStaysBelowHundredAndTextGoesAsUtf8) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    std::vector<std::wstring> statements{L"CREATE TABLE t (s VARCHAR(20)) CHARACTER SET utf8mb4"};
    // Adds DO 1 through DO 248, so with the CREATE and the INSERT the list holds 250 statements.
    for (int n = 1; n < 249; ++n) statements.push_back(L"DO " + std::to_wstring(n));
    statements.push_back(L"INSERT INTO t VALUES ('\u00e9\u4e2d')");
    EXPECT_EQ(Run(db, peer, statements), 0);
    // Set before the last statement, progress is 249 * 100 / 250, which integer arithmetic makes
    // 99, so it never reads 100 while a statement is still to run.
    EXPECT_EQ(item_.Progress, 99);
    EXPECT_EQ(TextsOf(TakePostedEntries()).back(), L"Successfully executed: 250 statement(s).");
    // These are the UTF-8 bytes of é and 中: the wide text reached the server as UTF-8.
    EXPECT_EQ(db.Query("SELECT HEX(s) FROM t"), "C3A9E4B8AD");
}

// The script as typed runs statement by statement wherever they stand, as the stock client runs
// it: also for a task that an earlier version saved, whose list holds a line of two statements
// as one, which the server refuses.
TEST_F(SqlScriptRunnerTest, EachStatementOfTheScriptRunsAloneWhereverItStands) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    // The typed script has three statements on one line, a semicolon inside a quoted string, a
    // DELIMITER block and a closing comment with no line end; it counts as five statements below,
    // though the saved list has only three entries.
    item_.Task.SQLCmdMid =
        L"CREATE TABLE t (n INT, s VARCHAR(20)); INSERT INTO t VALUES (1, 'a;b'); INSERT INTO t VALUES (2, 'c');\n"
        L"DELIMITER //\nCREATE PROCEDURE p() BEGIN INSERT INTO t VALUES (3, 'p;'); END//\nDELIMITER ;\n"
        L"CALL p(); -- the last line, without its line end";
    EXPECT_EQ(Run(db, peer,
                  {L"CREATE TABLE t (n INT, s VARCHAR(20)); INSERT INTO t VALUES (1, 'a;b'); INSERT INTO t VALUES "
                   L"(2, 'c')",
                   L"CREATE PROCEDURE p() BEGIN INSERT INTO t VALUES (3, 'p;'); END", L"CALL p()"}),
              0);
    EXPECT_TRUE(errors_.empty()) << tw::WideToUtf8(errors_);
    EXPECT_EQ(TextsOf(TakePostedEntries()).back(), L"Successfully executed: 5 statement(s).");
    // Row 3 comes from the procedure, so the semicolon inside its body did not end the CREATE
    // PROCEDURE.
    EXPECT_EQ(db.Query("SELECT GROUP_CONCAT(n, s ORDER BY n) FROM t"), "1a;b,2c,3p;");
}

TEST_F(SqlScriptRunnerTest, ErrorLineCutsLongStatementsAndHidesPasswords) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    const std::wstring longOne = L"SELECT " + std::wstring(150, L'y') + L" FROM nowhere";
    EXPECT_EQ(Run(db, peer, {longOne}), 0);
    // The quoted text is the first 97 characters of this 170-character statement plus three dots,
    // 100 in all.
    EXPECT_EQ(TextsOf(TakePostedEntries(), 1),
              (std::vector<std::wstring>{L"Failed to execute the SQL statement (1st): \"" + longOne.substr(0, 97) +
                                         L"...\"."}));

    // The trailing word makes the statement fail, so its text, password included, would reach the
    // error line unless hidden.
    EXPECT_EQ(Run(db, peer, {L"CREATE USER tw_nobody IDENTIFIED BY 'hunter2' WRONG"}), 0);
    const auto errors = TextsOf(TakePostedEntries(), 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].find(L"hunter2"), std::wstring::npos) << errors[0];
    EXPECT_EQ(errors_.find(L"hunter2"), std::wstring::npos);
}

TEST_F(SqlScriptRunnerTest, FailedConnectIsAnError) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    item_.Task.SourceServer = PeerConnection(peer);
    item_.Task.SourceServer.Password = L"not the password";
    item_.Task.SQLStatements = {L"DO 1"};
    // Called directly rather than through Run, since no scratch database is needed when the
    // connect itself fails.
    EXPECT_EQ(RunExecuteSqlTask(errors_, manager_, item_), -1);
    const auto errors = TextsOf(TakePostedEntries(), 1);
    ASSERT_EQ(errors.size(), 1u);
    // 1045 is the server's access-denied error number.
    EXPECT_EQ(errors[0].rfind(L"Failed to connect to the MySQL server! Error NO. 1045 \"", 0), 0u) << errors[0];
    EXPECT_FALSE(errors_.empty());
}

TEST_F(SqlScriptRunnerTest, StopBeforeConnectingOrBetweenStatementsCancels) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    // The stop is already queued when the runner starts, so it is seen before connecting: result 2
    // and just two entries.
    ASSERT_TRUE(tw::PostThreadMessage(tw::CurrentThreadId(), WM_STOP_THREAD));
    EXPECT_EQ(Run(db, peer, {L"CREATE TABLE early (n INT)"}), 2);
    auto texts = TextsOf(TakePostedEntries());
    EXPECT_EQ(texts.back(), L"Stopped by the user.");
    EXPECT_EQ(texts.size(), 2u);

    TOptions options;
    options.Delay = std::numeric_limits<int>::max();  // a pause only a stop ends
    tw::ReplaceOptions(options);
    const std::uint32_t self = tw::CurrentThreadId();
    // Waits, over its own connection, until the first table exists, so the runner is in the pause
    // before the second statement, and only then posts the stop to the test thread.
    std::thread stopper([&] {
        WaitUntil([&] { return db.Query("SHOW TABLES LIKE 'first'") == "first"; });
        tw::PostThreadMessage(self, WM_STOP_THREAD);
    });
    const int result = Run(db, peer, {L"CREATE TABLE first (n INT)", L"CREATE TABLE second (n INT)"});
    stopper.join();
    EXPECT_EQ(result, 2);
    EXPECT_EQ(db.Query("SHOW TABLES LIKE 'second'"), "");
    texts = TextsOf(TakePostedEntries());
    EXPECT_EQ(texts.back(), L"Stopped by the user.");
    // A stopped run posts no summary line, even for the statement it completed.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), L"Successfully executed: 1 statement(s)."), 0);
}

}  // namespace
