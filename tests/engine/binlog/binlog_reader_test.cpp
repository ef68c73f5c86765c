// The binary-log reader against the test MariaDB: a full dump by the stock mariadb-dump plus
// our fragment of the changes after it, restored by the stock client into the second server,
// equals the source; a transaction open across the end of a window lands in exactly one
// fragment; a stop gives 2 and leaves the session as it was. The binary log is shared with
// the other tests, so each test keeps only the transactions of its own database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/MySqlTestPeer.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/dump/binlogrun/BinlogSession.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "support/TestSupport.h"

namespace {

using tw::test::MariaDbPeer;
using tw::test::PeerConnection;

// Each callback returns 1 to let the dump go on; only OnProgress can return 0, which asks the dump
// to stop.
class CollectingReceiver : public CMySQLCallBackBase {
public:
    int OnSqlText(std::string text) override {
        texts.push_back(std::move(text));
        return 1;
    }
    int OnReport(int code, std::string text) override {
        reports.emplace_back(code, std::move(text));
        return 1;
    }
    int OnProgress(int kind, int n) override {
        // The total arrives as its own progress kind; every other call adds a step and counts a
        // poll.
        if (kind == DUMP_PROGRESS_TOTAL) {
            total = n;
            return 1;
        }
        steps += n;
        ++polls;
        // With stopAtPoll at 0 the dump is never stopped; otherwise it is stopped at that poll and
        // every one after.
        return stopAtPoll > 0 && polls >= stopAtPoll ? 0 : 1;
    }

    std::vector<std::string> texts;
    std::vector<std::pair<int, std::string>> reports;
    int64_t total = -1;
    int64_t steps = 0;
    int polls = 0;
    int stopAtPoll = 0;
};

std::string UniqueName(const char* prefix) {
    static std::atomic<int> counter{0};
    // The process id and a counter keep names apart between test processes and between calls in
    // one process.
    return std::string(prefix) + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

std::string Sql(const MariaDbPeer& peer, const std::string& sql) {
    std::string error;
    // Any failure of the stock client fails the test with its error and the first 2000 characters
    // of the SQL, and yields an empty string.
    const auto out = tw::test::RunStockClient(peer, sql, {}, &error);
    EXPECT_TRUE(out) << error << "\n" << sql.substr(0, 2000);
    return out ? *out : std::string();
}

// std::stoll ignores the newline the client prints after the number.
int64_t ServerNow(const MariaDbPeer& peer) { return std::stoll(Sql(peer, "SELECT UNIX_TIMESTAMP();")); }

// Event times have whole seconds: a bound is only clean once the server's clock has moved on.
int64_t NextSecond(const MariaDbPeer& peer) {
    const int64_t now = ServerNow(peer);
    int64_t later = now;
    while (later <= now) {
        // Polling every 100 ms returns the first whole second after the call began, so no event of
        // the previous second can carry the returned time.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        later = ServerNow(peer);
    }
    return later;
}

TBackupOptions ScriptOptions() {
    TBackupOptions options;
    options.AdvancedSettings.LinesTerminated = L"\\n";  // the stock client reads "DELIMITER x\r" as x\r
    // With ContinueEvenIfError at 0, the script the dump writes stops at its first failing
    // statement.
    options.AdvancedSettings.ContinueEvenIfError = 0;
    return options;
}

// rfind from position 0 tests for a prefix without searching the rest of the text.
bool IsStatement(const std::string& text, const char* statement) { return text.rfind(statement, 0) == 0; }

// The transactions of the fragment that touch `database` (the other tests write into the same
// log), and the format description of its row events. A transaction runs from BEGIN to COMMIT; outside one, each
// statement other than the session's SET and USE ends its own.
std::string KeepDatabase(const std::vector<std::string>& texts, const std::string& database) {
    // group collects the texts of the current transaction until it ends; kept receives every ended
    // group that mentions the database.
    std::string kept, group;
    // framed is true between a DELIMITER other than ";" and the "DELIMITER ;" that ends it;
    // endAfterFrame holds back the end of a group until that frame closes, so the delimiter line
    // stays with its statement.
    bool inTransaction = false, framed = false, endAfterFrame = false;
    auto close = [&] {
        // A plain substring search, so a group that names the database anywhere, even in a string,
        // is kept.
        if (group.find(database) != std::string::npos) kept += group;
        group.clear();
    };
    for (const std::string& text : texts) {
        // The format description of the row events names no table, and every row statement
        // after it needs it, whichever transaction it came in.
        if (const size_t at = text.find("BINLOG ");
            at != std::string::npos && text.find("/*", at) == std::string::npos) {
            kept += text;
            continue;
        }
        group += text;
        if (IsStatement(text, "DELIMITER ")) {
            // Only "DELIMITER ;\n" ends the frame; any other delimiter starts or continues one.
            framed = !IsStatement(text, "DELIMITER ;\n");
            if (!framed && endAfterFrame) {
                endAfterFrame = false;
                close();
            }
            continue;
        }
        if (IsStatement(text, "BEGIN;")) {
            inTransaction = true;
        } else if (IsStatement(text, "COMMIT;")) {
            inTransaction = false;
            close();
        } else if (!inTransaction && !IsStatement(text, "SET ") && !IsStatement(text, "USE ")) {
            if (framed)
                endAfterFrame = true;
            else
                close();
        }
    }
    return kept;
}

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    // The search restarts one past the last match, so overlapping occurrences are counted too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

class BinlogReader : public ::testing::Test {
protected:
    // An empty fromFile reads by time from start to end; otherwise the run continues from that
    // file and position, with the log identity kept from the previous call.
    int Dump(const MariaDbPeer& peer, int64_t start, int64_t end, CollectingReceiver& receiver,
             const std::string& fromFile = {}, uint64_t fromPosition = 0) {
        CMySQLEngine engine;
        EXPECT_EQ(engine.Connect(PeerConnection(peer)), 0);
        engine.GetBinlogSession().StartFile = fromFile;
        engine.GetBinlogSession().StartPosition = fromPosition;
        // A position is read on from only with the identity of its log, as the run before found it.
        engine.GetBinlogSession().StartMade = fromFile.empty() ? 0 : reachedMade;
        engine.GetBinlogSession().StartGtid = fromFile.empty() ? std::string() : reachedGtid;
        engine.GetBinlogSession().StartSeen = fromFile.empty() ? 0 : reachedSeen;
        const int result = engine.DumpBinlog(start, end, &receiver, 1, ScriptOptions());
        // The place reached is copied into the fixture so that a later call can continue from it.
        reachedFile = engine.GetBinlogSession().ReachedFile;
        reachedPosition = engine.GetBinlogSession().ReachedPosition;
        reachedMade = engine.GetBinlogSession().ReachedMade;
        reachedGtid = engine.GetBinlogSession().ReachedGtid;
        reachedSeen = engine.GetBinlogSession().ReachedSeen;
        // A run by the clock hands no GTID position on, nor the clock read before its place; a
        // full backup would record them there.
        if (fromFile.empty() && !reachedFile.empty()) {
            reachedSeen = ServerNow(peer);
            std::string error;
            EXPECT_TRUE(reachedGtid.empty());
            // ReadLogGtidPosition fills reachedGtid for the reached file and position; it returns
            // 0 on success and sets error otherwise.
            EXPECT_EQ(engine.GetDumpSession().ReadLogGtidPosition(reachedFile, reachedPosition, reachedGtid, error), 0)
                << error;
        }
        return result;
    }

    std::string reachedFile;
    uint64_t reachedPosition = 0;
    int64_t reachedMade = 0;
    std::string reachedGtid;
    int64_t reachedSeen = 0;
};

TEST_F(BinlogReader, FullDumpPlusFragmentRestoresTheSource) {
    TW_REQUIRE_PEER(source, tw::test::FindMariaDb());
    TW_REQUIRE_PEER(target, tw::test::FindMariaDb("MARIADB2"));
    const std::string db = UniqueName("twbl_zoo_");
    Sql(source,
        "DROP DATABASE IF EXISTS " + db + "; CREATE DATABASE " + db + " CHARACTER SET utf8mb4; USE " + db +
            ";"
            "CREATE TABLE zoo (id INT UNSIGNED PRIMARY KEY, dt DATETIME(3), ts TIMESTAMP NULL, tm TIME(2), d DATE,"
            " e ENUM('red','green','blue'), s SET('a','b','c'), b BIT(10), dc DECIMAL(10,2), dbl DOUBLE, f FLOAT,"
            " si SMALLINT UNSIGNED, ti TINYINT, bi BIGINT UNSIGNED, g GEOMETRY, bl BLOB, vc VARCHAR(300)) "
            "ENGINE=InnoDB;"
            "CREATE TABLE audit (n INT AUTO_INCREMENT PRIMARY KEY, zoo_id INT UNSIGNED, what VARCHAR(10)) "
            "ENGINE=InnoDB;"
            "CREATE TRIGGER zoo_ai AFTER INSERT ON zoo FOR EACH ROW INSERT INTO audit (zoo_id, what) VALUES (NEW.id, "
            "'ins');"
            "INSERT INTO zoo (id, dbl, f, si) VALUES (1, 0.1, 1.1, 65535), (2, 1e300, -3.3, 1);");
    std::string full;
    // The full dump is taken before the window opens, so the fragment only needs to cover what
    // follows.
    ASSERT_EQ(tw::test::RunCommand({"mariadb-dump", "-h", source.host, "-P", std::to_string(source.port), "-u",
                                    source.user, "-p" + source.password, "--single-transaction", "--routines",
                                    "--triggers", "--hex-blob", "--databases", db},
                                   &full),
              0);

    // Every change below lands in seconds at or after start and before end, because NextSecond
    // waits for the clock to move on.
    const int64_t start = NextSecond(source);
    const std::string rowChanges =
        "USE " + db +
        "; SET SESSION binlog_format = 'ROW';"
        "INSERT INTO zoo VALUES (3, '2013-11-19 08:05:09.123', '2013-11-19 08:05:09', '-12:34:56.78', '2013-11-19',"
        " 'green', 'a,c', b'1000000001', -123.45, 0.1, 1.1, 65535, -1, 18446744073709551615,"
        " ST_GeomFromText('POINT(1 2)'), 0x00FF27225C5C, REPEAT('x', 300));"
        "UPDATE zoo SET si = si - 1, f = f * 2, dbl = dbl / 3 WHERE id IN (1, 3);"
        "DELETE FROM zoo WHERE id = 2;";
    Sql(source, rowChanges);
    // Rotating the log between the row changes and the statement changes makes the window span two
    // log files.
    Sql(source, "FLUSH BINARY LOGS;");
    Sql(source, "USE " + db +
                    "; SET SESSION binlog_format = 'STATEMENT';"
                    "SET @v = 'stmt;\\nline', @n = 18446744073709551615;"
                    "INSERT INTO audit (zoo_id, what) VALUES (@n - 18446744073709551000, @v);\n"
                    "DELIMITER //\n"
                    "CREATE PROCEDURE add_two()\nBEGIN\n  INSERT INTO audit (what) VALUES ('p1');\n"
                    "  INSERT INTO audit (what) VALUES ('p2');\nEND//\n"
                    "DELIMITER ;\n"
                    "CALL add_two();"
                    "CREATE TABLE later (k INT PRIMARY KEY, v VARCHAR(20));"
                    "INSERT INTO later VALUES (1, 'one'), (2, 'two');");
    Sql(source, "USE " + db +
                    "; SET SESSION binlog_format = 'ROW'; INSERT INTO zoo (id, vc) VALUES (4, 'after rotate');"
                    "UPDATE later SET v = 'zwei' WHERE k = 2;");
    const int64_t end = NextSecond(source);

    CollectingReceiver receiver;
    ASSERT_EQ(Dump(source, start, end, receiver), 0);
    // The only report allowed is DUMP_EVT_BINLOG_DAY, and only as the first one.
    EXPECT_TRUE(receiver.reports.empty() || receiver.reports[0].first == DUMP_EVT_BINLOG_DAY);
    EXPECT_EQ(receiver.steps, receiver.total);
    const std::string fragment = KeepDatabase(receiver.texts, db);
    // The stored procedure reaches the fragment framed by the DELIMITER ;; that the reader writes.
    EXPECT_NE(fragment.find("DELIMITER ;;"), std::string::npos);

    Sql(target, "DROP DATABASE IF EXISTS " + db + ";");
    // The target gets the full dump first and the fragment second, as a restore would apply them.
    Sql(target, full);
    Sql(target, fragment);
    for (const char* table : {"zoo", "audit", "later"}) {
        const std::string checksum = "CHECKSUM TABLE " + db + "." + table + ";";
        EXPECT_EQ(Sql(target, checksum), Sql(source, checksum)) << table;
    }
    EXPECT_EQ(Sql(target, "SELECT COUNT(*) FROM " + db + ".audit;"),
              Sql(source, "SELECT COUNT(*) FROM " + db + ".audit;"));
    // Calling the restored procedure once more adds a second p2 row, so the count is 2 only if the
    // procedure came through intact.
    EXPECT_EQ(Sql(target, "CALL " + db + ".add_two(); SELECT COUNT(*) FROM " + db + ".audit WHERE what = 'p2';"),
              "2\n");
    Sql(source, "DROP DATABASE IF EXISTS " + db + ";");
    Sql(target, "DROP DATABASE IF EXISTS " + db + ";");
}

TEST_F(BinlogReader, TransactionAcrossTheWindowEndLandsInOneFragment) {
    TW_REQUIRE_PEER(source, tw::test::FindMariaDb());
    const std::string db = UniqueName("twbl_txn_");
    Sql(source, "DROP DATABASE IF EXISTS " + db + "; CREATE DATABASE " + db + "; CREATE TABLE " + db +
                    ".t (id INT PRIMARY KEY, v VARCHAR(40)) ENGINE=InnoDB;");
    CMySQLEngine writer;
    ASSERT_EQ(writer.Connect(PeerConnection(source)), 0);
    // Statement format keeps the inserted text readable in the fragment, so Occurrences can find
    // it.
    ASSERT_EQ(writer.Execute(std::string_view("SET SESSION binlog_format = 'STATEMENT'"), 1, 0), 0);

    const int64_t start = NextSecond(source);
    // The transaction opens inside the first window and stays open past its end.
    ASSERT_EQ(writer.Execute(std::string_view("BEGIN"), 1, 0), 0);
    ASSERT_EQ(writer.Execute("INSERT INTO " + db + ".t VALUES (1, 'across-the-window')", 1, 0), 0);
    const int64_t firstEnd = NextSecond(source);
    CollectingReceiver first;
    ASSERT_EQ(Dump(source, start, firstEnd, first), 0);
    const std::string firstFile = reachedFile;
    const uint64_t firstPosition = reachedPosition;
    const int64_t firstMade = reachedMade;
    const std::string firstGtid = reachedGtid;
    // The first run must record the identity of its log so that the position run below can
    // continue from it.
    EXPECT_NE(firstMade, 0);
    ASSERT_FALSE(firstFile.empty());
    ASSERT_EQ(writer.Execute(std::string_view("COMMIT"), 1, 0), 0);
    const int64_t secondEnd = NextSecond(source);

    CollectingReceiver second;
    ASSERT_EQ(Dump(source, firstEnd, secondEnd, second), 0);
    CollectingReceiver fromPosition;
    // The values are reset from the first run because the second Dump call overwrote them.
    reachedMade = firstMade;
    reachedGtid = firstGtid;
    ASSERT_EQ(Dump(source, 0, secondEnd, fromPosition, firstFile, firstPosition), 0);

    // The open transaction is left out of the first window, and both continuations, by time and by
    // position, carry it exactly once.
    EXPECT_EQ(Occurrences(KeepDatabase(first.texts, db), "across-the-window"), 0u);
    EXPECT_EQ(Occurrences(KeepDatabase(second.texts, db), "across-the-window"), 1u);
    EXPECT_EQ(Occurrences(KeepDatabase(fromPosition.texts, db), "across-the-window"), 1u);
    Sql(source, "DROP DATABASE IF EXISTS " + db + ";");
}

TEST_F(BinlogReader, EmptyWindowStillFramesTheScript) {
    TW_REQUIRE_PEER(source, tw::test::FindMariaDb());
    // A window far in the future holds no events.
    const int64_t future = ServerNow(source) + 100000;
    CollectingReceiver receiver;
    ASSERT_EQ(Dump(source, future, future + 50, receiver), 0);
    // Opened and closed as the stock client frames a replay: as a replica's session.
    ASSERT_GE(receiver.texts.size(), 4u);
    EXPECT_EQ(receiver.texts[0], "/*!50530 SET @@SESSION.PSEUDO_SLAVE_MODE=1 */;\n");
    EXPECT_EQ(receiver.texts[1], "/*!40019 SET @OLD_COMPLETION_TYPE=@@COMPLETION_TYPE,COMPLETION_TYPE=0 */;\n");
    EXPECT_EQ(receiver.texts[receiver.texts.size() - 2], "/*!40019 SET COMPLETION_TYPE = @OLD_COMPLETION_TYPE */;\n");
    EXPECT_EQ(receiver.texts.back(), "/*!50530 SET @@SESSION.PSEUDO_SLAVE_MODE=0 */;\n");
    // The window is 50 seconds wide, and the progress total and steps are both 50.
    EXPECT_EQ(receiver.total, 50);
    EXPECT_EQ(receiver.steps, 50);
}

TEST_F(BinlogReader, StopGivesTwoAndRestoresTheSession) {
    TW_REQUIRE_PEER(source, tw::test::FindMariaDb());
    // Stopping at the first, third and sixth poll checks the stop at several stages of the run.
    for (const int stopAt : {1, 3, 6}) {
        CMySQLEngine engine;
        ASSERT_EQ(engine.Connect(PeerConnection(source)), 0);
        CollectingReceiver receiver;
        receiver.stopAtPoll = stopAt;
        // A stopped dump returns 2.
        EXPECT_EQ(engine.DumpBinlog(0, ServerNow(source) + 10, &receiver, 1, ScriptOptions()), 2) << stopAt;
        CMySQLDumpSession::FirstValue value;
        ASSERT_EQ(
            engine.GetDumpSession().QueryFirstValue(
                "SELECT CONCAT(@@session.unique_checks + 0, @@session.foreign_key_checks + 0, @@session.time_zone)",
                value),
            0);
        // The concatenation reads unique_checks 1, foreign_key_checks 1 and time_zone SYSTEM: the
        // session values from before the dump are back in place.
        EXPECT_EQ(value.Text, "11SYSTEM");
    }
}

TEST_F(BinlogReader, StopThroughTheStopperGivesTwo) {
    TW_REQUIRE_PEER(source, tw::test::FindMariaDb());
    CMySQLEngine engine;
    ASSERT_EQ(engine.Connect(PeerConnection(source)), 0);
    // The stop is asked for before the dump starts, so DumpBinlog must see it and return 2 without
    // any callback stopping it.
    engine.GetStopper()->Stop();
    CollectingReceiver receiver;
    EXPECT_EQ(engine.DumpBinlog(0, ServerNow(source) + 10, &receiver, 1, ScriptOptions()), 2);
}

}  // namespace
