// The receivers that copy a dump straight into another database or server: batches, failures,
// the terminator taken off, the incremental filter, stop requests, and a table copied into a
// second database and into a second server.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/MySqlTestPeer.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/files/BackupToDatabaseCallBack.h"
#include "engine/files/RestoreToDatabaseCallBack.h"
#include "platform/TextCodec.h"
#include "platform/ThreadRegistry.h"
#include "support/TestSupport.h"

namespace {

using tw::test::ScratchDatabase;

// One statement in the form a dump hands to a receiver, with its CRLF terminator, inserting n into
// the fixture's log table. For example, Insert(3) gives "INSERT INTO log VALUES (3)\r\n".
std::string Insert(int n) { return "INSERT INTO log VALUES (" + std::to_string(n) + ")\r\n"; }

class ServerCopy : public tw::test::ScratchDatabaseTest {
protected:
    void SetUp() override {
        ScratchDatabaseTest::SetUp();
        // The base fixture may skip the test when no server is found, or fail while setting up.
        // Returning here keeps the table from being created in either case.
        if (IsSkipped() || HasFatalFailure()) return;
        db->Query("CREATE TABLE log (n INT)");
    }
    template <typename Receiver>
    std::unique_ptr<Receiver> Make() {
        // Each receiver writes into the fixture's errors text and reads its settings from item. So
        // an option set on item before Make, such as ContinueEvenIfError, governs the receiver
        // made after it. Destination defaults to the fixture's engine, on the scratch database.
        auto receiver = std::make_unique<Receiver>(&errors, &item, &entry);
        receiver->Destination = &engine;
        return receiver;
    }
};

// With BatchSize 2 a batch runs only when the next statement finds the queue full. Rows 1 and 2
// stay queued until statement 3 arrives, which runs them and queues 3. Statement 5 runs 3 and 4.
// ExecuteQueued then runs 5, and a second call finds nothing and still answers 0.
TEST_F(ServerCopy, BatchesAreExecutedWhenTheNextStatementFindsTheQueueFull) {
    auto receiver = Make<CBackupToDatabaseCallBack>();
    receiver->BatchSize = 2;
    const char* after[] = {"", "", "1,2", "1,2", "1,2,3,4"};
    for (int n = 1; n <= 5; ++n) {
        ASSERT_EQ(receiver->OnSqlText(Insert(n)), 1);
        EXPECT_EQ(Rows(), after[n - 1]) << n;
    }
    EXPECT_EQ(receiver->ExecuteQueued(), 0);
    EXPECT_EQ(Rows(), "1,2,3,4,5");
    EXPECT_EQ(receiver->ExecuteQueued(), 0);  // nothing left
    EXPECT_TRUE(errors.empty());
}

TEST_F(ServerCopy, FailedStatementInABatch) {
    // BatchSize 4 holds all three statements, so the failure is met inside ExecuteQueued. Without
    // going on, the batch stops at the failed statement, leaves only 1 and answers 1. With going
    // on, 1 and 3 are kept and it answers 0. Either way the queue and its count are emptied, and
    // the error names the statement.
    for (const int goOn : {0, 1}) {
        db->Query("DELETE FROM log");
        errors.clear();
        item.Task.BackupOptions.AdvancedSettings.ContinueEvenIfError = goOn;
        auto receiver = Make<CRestoreToDatabaseCallBack>();
        receiver->BatchSize = 4;
        for (const std::string& text : {Insert(1), std::string("INSERT INTO nowhere VALUES (2)\r\n"), Insert(3)})
            ASSERT_EQ(receiver->OnSqlText(text), 1);
        EXPECT_EQ(receiver->ExecuteQueued(), goOn ? 0 : 1);
        EXPECT_TRUE(receiver->Queue.empty());
        EXPECT_EQ(receiver->QueuedCount, 0);
        EXPECT_EQ(Rows(), goOn ? "1,3" : "1");
        EXPECT_NE(errors.find(L"Failed to execute the SQL statement : \"INSERT INTO nowhere VALUES (2)\"."),
                  std::wstring::npos);
    }

    // Without buffering a full copy's statements run beside the dump: a failure the copy does
    // not go on after stops it with one of the next statements or at the end, and nothing
    // handed over after it runs.
    errors.clear();
    item.Task.BackupOptions.AdvancedSettings.ContinueEvenIfError = 0;
    auto receiver = Make<CBackupToDatabaseCallBack>();
    // The failure can surface as a 0 from a later OnSqlText, which ends the loop, or only at
    // ExecuteQueued, which then answers 1. Rows stays "1,3" from the last pass above, so none of 5
    // to 7 ran.
    int answer = receiver->OnSqlText("INSERT INTO nowhere VALUES (2)\r\n");
    for (int n = 5; answer == 1 && n <= 7; ++n) answer = receiver->OnSqlText(Insert(n));
    EXPECT_TRUE(answer == 0 || receiver->ExecuteQueued() == 1);
    // StopExecuting ends the background execution. A failed statement is not a cancel, so
    // Cancelled stays 0. Exactly one error line is written, carrying server error 1146 (no such
    // table).
    receiver->StopExecuting();
    EXPECT_EQ(receiver->Cancelled, 0);
    EXPECT_EQ(Rows(), "1,3");
    EXPECT_EQ(std::count(errors.begin(), errors.end(), L'\n'), 1);
    EXPECT_NE(errors.find(L"(2)\". Error NO. 1146 \""), std::wstring::npos) << tw::WideToUtf8(errors);

    // A lost destination ends the copy even when it goes on after errors.
    item.Task.BackupOptions.AdvancedSettings.ContinueEvenIfError = 1;
    auto going = Make<CBackupToDatabaseCallBack>();
    EXPECT_EQ(going->OnSqlText(Insert(4)), 1);
    // The destination's own connection is killed. The 4 sent before it stays committed and nothing
    // sent after it runs, even though errors are being gone on after.
    answer = going->OnSqlText("KILL CONNECTION_ID()\r\n");
    for (int n = 8; answer == 1 && n <= 10; ++n) answer = going->OnSqlText(Insert(n));
    EXPECT_TRUE(answer == 0 || going->ExecuteQueued() == 1);
    going->StopExecuting();
    EXPECT_EQ(Rows(), "1,3,4");
}

TEST_F(ServerCopy, OneCharacterTerminatorIsTakenOff) {
    // A one-character terminator is stripped before execution. The second statement, ending in a
    // bare line feed, runs as well.
    item.Task.BackupOptions.AdvancedSettings.LinesTerminated = L"|";
    auto receiver = Make<CBackupToDatabaseCallBack>();
    EXPECT_EQ(receiver->OnSqlText("INSERT INTO log VALUES (7)|"), 1);
    EXPECT_EQ(receiver->OnSqlText("INSERT INTO log VALUES (8)\n"), 1);
    // A full copy's rows are committed with their table's, at the latest by the end of the copy.
    EXPECT_EQ(receiver->ExecuteQueued(), 0);
    EXPECT_EQ(Rows(), "7,8");
    EXPECT_TRUE(errors.empty()) << tw::WideToUtf8(errors);
}

TEST_F(ServerCopy, IncrementalCopyDropsRowsOfUnselectedTables) {
    db->Query("CREATE TABLE secret (n INT)");
    TDatabaseItem selected;
    selected.Name = db->wname();
    // Only these two table entries are selected for the database. The USE statement sent first
    // tells the receiver which database the following table names belong to.
    selected.arrTableList = {{OBJECT_KIND_TABLE, L"log", 3, 0}, {OBJECT_KIND_TABLE, L"secret", 1, 0}};
    item.Task.BackupOptions.arrDatabase = {selected};
    const std::string use = "USE `" + db->name() + "`\r\n";
    const std::string secret = "INSERT INTO secret VALUES (9)\r\n";

    auto backup = Make<CBackupToDatabaseCallBack>();
    backup->Incremental = 1;
    // In an incremental backup copy the row for secret is dropped while the row for log runs. The
    // restore receiver below runs both.
    for (const std::string& text : {use, Insert(1), secret}) ASSERT_EQ(backup->OnSqlText(text), 1);
    EXPECT_EQ(Rows(), "1");
    EXPECT_EQ(db->Query("SELECT COUNT(*) FROM secret"), "0");

    // A full copy, and the restore kind, take everything.
    auto restore = Make<CRestoreToDatabaseCallBack>();
    restore->Incremental = 1;
    for (const std::string& text : {use, secret}) ASSERT_EQ(restore->OnSqlText(text), 1);
    EXPECT_EQ(db->Query("SELECT COUNT(*) FROM secret"), "1");
}

TEST_F(ServerCopy, StopRequestAndReports) {
    auto receiver = Make<CRestoreToDatabaseCallBack>();
    // Progress is step over total as a percentage: 1 of 4 gives 25.
    receiver->OnProgress(DUMP_PROGRESS_TOTAL, 4);
    receiver->OnProgress(DUMP_PROGRESS_STEP, 1);
    EXPECT_EQ(item.Progress.load(), 25);
    // Of these six reports exactly three write an error line. The table failure names "orders",
    // taken from the earlier TABLE_BEGIN report, not from the report's own text.
    receiver->OnReport(DUMP_EVT_FILE_BEGIN, "x");
    receiver->OnReport(DUMP_EVT_TABLE_BEGIN, "orders");
    receiver->OnReport(DUMP_FAIL_SELECT_TABLE, "select table");
    receiver->OnReport(DUMP_FAIL_DATABASE_FRAME, "database frame");
    receiver->OnReport(DUMP_FAIL_SHOW_CREATE_TRIGGER, "show create trigger");
    receiver->OnReport(DUMP_FAIL_CHARSET, "charset");
    EXPECT_NE(errors.find(L"Failed to restore the tables: \"orders\"!"), std::wstring::npos);
    EXPECT_NE(errors.find(L"Failed to get any databases in the restore queue!"), std::wstring::npos);
    EXPECT_NE(errors.find(L"Failed to set source MySQL server!"), std::wstring::npos);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), L'\n'), 3);

    // A stop message posted to the current thread makes the next OnSqlText answer 0 and set
    // Cancelled, and the statement it was given never runs.
    ASSERT_TRUE(tw::PostThreadMessage(tw::CurrentThreadId(), WM_STOP_THREAD));
    EXPECT_EQ(receiver->OnSqlText(Insert(1)), 0);
    EXPECT_EQ(receiver->Cancelled, 1);
    EXPECT_EQ(Rows(), "");
}

// A table dumped with bare statements through the receiver into another database.
void CopyTable(const tw::test::MariaDbPeer& sourcePeer, const ScratchDatabase& source, CMySQLCallBackBase& receiver) {
    // Dumps the table from its own engine on the source database. ScriptOutput 0 gives bare
    // statements without script framing, and the two trailing 1s ask for rows and structure.
    // Receiver is cleared afterwards, so the session keeps no pointer to a receiver that may be
    // destroyed first.
    CMySQLEngine engine;
    ASSERT_EQ(engine.Connect(tw::test::PeerConnection(sourcePeer)), 0);
    ASSERT_EQ(engine.SelectDatabase(source.wname()), 0);
    CMySQLDumpSession& session = engine.GetDumpSession();
    session.Receiver = &receiver;
    session.ScriptOutput = 0;
    session.LineTerminator = "\r\n";
    TBackupOptions options;
    ASSERT_EQ(session.DumpTable(options, "goods", 1, 1), 0);
    session.Receiver = nullptr;
}

TEST_F(ServerCopy, TableCopiedIntoAnotherDatabaseAndAnotherServer) {
    ScratchDatabase source(*peer);
    source.Query(
        "CREATE TABLE goods (id INT PRIMARY KEY, name VARCHAR(40) CHARACTER SET utf8mb4, blob_col BLOB);"
        "INSERT INTO goods VALUES (1,'plain',NULL),(2,'quote''s; semi',UNHEX('00FF27')),"
        "(3,'ünïcödé',REPEAT('x',5000))");
    // CHECKSUM TABLE answers a line starting with the database-qualified table name. For example,
    // "src.goods\t123" becomes ".goods\t123" once the database name is cut off, so checksums from
    // differently named databases compare directly.
    const std::string expected = source.Query("CHECKSUM TABLE goods").substr(source.name().size());

    {
        auto receiver = Make<CBackupToDatabaseCallBack>();
        // Three rows with BatchSize 2 leave a tail in the queue, which ExecuteQueued flushes
        // before the checksum.
        receiver->BatchSize = 2;
        CopyTable(*peer, source, *receiver);
        ASSERT_EQ(receiver->ExecuteQueued(), 0) << tw::WideToUtf8(errors);
        EXPECT_EQ(db->Query("CHECKSUM TABLE goods").substr(db->name().size()), expected);
    }

    const auto second = tw::test::FindMariaDb("MARIADB2");
    // The copy into a second server needs a second MariaDB; this check stops the test here when it
    // is not found.
    TW_REQUIRE_PEERS_FOUND(second, "MARIADB2");
    ScratchDatabase remote(*second);
    CMySQLEngine remoteEngine;
    ASSERT_EQ(remoteEngine.Connect(tw::test::PeerConnection(*second)), 0);
    ASSERT_EQ(remoteEngine.SelectDatabase(remote.wname()), 0);
    auto receiver = Make<CRestoreToDatabaseCallBack>();
    // Make pointed Destination at the fixture's engine; it is redirected to the engine on the
    // second server.
    receiver->Destination = &remoteEngine;
    CopyTable(*peer, source, *receiver);
    ASSERT_EQ(receiver->ExecuteQueued(), 0);
    EXPECT_EQ(remote.Query("CHECKSUM TABLE goods").substr(remote.name().size()), expected);
    EXPECT_TRUE(errors.empty()) << tw::WideToUtf8(errors);
}

}  // namespace
