// The restore executor: statements executed in batches while a script is split, selection
// filtering, failures, stop requests, progress across files, masked passwords in log lines,
// and a stock dump restored by the executor.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/MySqlTestPeer.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/files/ReceiverHelpers.h"
#include "engine/files/RestoreFormFileCallBack.h"
#include "engine/files/RestoreStatementRunner.h"
#include "engine/script/SqlScriptParser.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "platform/ThreadRegistry.h"
#include "support/TestSupport.h"

namespace {

using tw::test::ScratchDatabase;

std::string Inserts(int from, int to, const std::string& table = "log") {
    std::string text;
    for (int n = from; n <= to; ++n) text += "INSERT INTO " + table + " VALUES (" + std::to_string(n) + ");\n";
    return text;
}

// Notes the size of every batch the receiver executes while the text is split.
class BatchRecorder : public CRestoreFormFileCallBack {
public:
    using CRestoreFormFileCallBack::CRestoreFormFileCallBack;
    int OnScriptProgress(int kind, std::int64_t value) override {
        const size_t before = Parser->Statements.size();
        const int answer = CRestoreFormFileCallBack::OnScriptProgress(kind, value);
        if (kind == SCRIPT_PROGRESS_STATEMENTS && Parser->Statements.empty())
            batches.push_back(static_cast<int>(before));
        return answer;
    }
    std::vector<int> batches;
};

class Restore : public tw::test::ScratchDatabaseTest {
protected:
    std::unique_ptr<BatchRecorder> Receiver() {
        auto receiver = std::make_unique<BatchRecorder>(&entry, &item, &errors, &engine, &parser);
        receiver->FileCount = 1;
        return receiver;
    }
    int Finish() { return ExecuteRestoreStatements(&item, &errors, parser, engine, entry); }

    CSqlScriptParser parser;
};

TEST_F(Restore, StatementsRunInBatchesAndTheRestAtTheEnd) {
    struct Case {
        int batchSize;
        int statements;
        std::vector<int> batches;
        int left;
    };
    const Case cases[] = {{2, 5, {2, 2}, 1}, {100, 250, {100, 100}, 50}, {0, 3, {1, 1, 1}, 0}};
    db->Query("CREATE TABLE log (n INT)");
    for (const Case& c : cases) {
        db->Query("DELETE FROM log");
        auto receiver = Receiver();
        receiver->BatchSize = c.batchSize;
        EXPECT_EQ(parser.SplitText(receiver.get(), Inserts(1, c.statements)), c.statements) << c.batchSize;
        EXPECT_EQ(receiver->batches, c.batches) << c.batchSize;
        EXPECT_EQ(db->Query("SELECT COUNT(*) FROM log"), std::to_string(c.statements - c.left));
        EXPECT_EQ(Finish(), 0);
        EXPECT_EQ(db->Query("SELECT COUNT(*) FROM log"), std::to_string(c.statements));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Restore, FailureInsideABatchStopsOrGoesOn) {
    db->Query("CREATE TABLE log (n INT)");
    const std::string text = Inserts(1, 2) + "INSERT INTO nowhere VALUES (3);\n" + Inserts(4, 5);

    auto stopping = Receiver();
    stopping->BatchSize = 5;
    EXPECT_EQ(parser.SplitText(stopping.get(), text), -1);
    EXPECT_EQ(stopping->Cancelled, 0);  // a failure, not a user's stop
    EXPECT_EQ(Rows(), "1,2");
    EXPECT_NE(errors.find(L"Failed to execute the SQL statement : \"INSERT INTO nowhere VALUES (3)\"."),
              std::wstring::npos)
        << errors;

    db->Query("DELETE FROM log");
    parser.Reset();
    errors.clear();
    item.Task.BackupOptions.AdvancedSettings.ContinueEvenIfError = 1;
    auto going = Receiver();
    going->BatchSize = 5;
    EXPECT_EQ(parser.SplitText(going.get(), text), 5);
    EXPECT_EQ(Rows(), "1,2,4,5");
    EXPECT_EQ(std::count(errors.begin(), errors.end(), L'\n'), 1);
}

TEST_F(Restore, ATablesRowsRunInOneTransactionThatTheNextStatementCommits) {
    db->Query("CREATE TABLE other (n INT)");
    db->Query("CREATE TABLE log (n INT)");
    tw::RestoreStatementRunner runner(engine);
    auto receiver = Receiver();
    receiver->Statements = &runner;
    const auto split = [&](const std::string& text) {
        parser.Reset();
        return parser.SplitText(receiver.get(), text);
    };
    const auto status = [&](const std::string& name) {
        return std::stoi(tw::test::Value(engine,
                                         "SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS"
                                         " WHERE VARIABLE_NAME = '" +
                                             name + "'"));
    };
    const auto inserts = [&]() { return status("COM_INSERT"); };
    const int insertsBefore = inserts();
    ASSERT_EQ(split(Inserts(1, 5)), 5);
    EXPECT_EQ(Rows(), "");  // not yet committed: another session sees none
    ASSERT_EQ(split(Inserts(6, 6, "other")), 1);
    EXPECT_EQ(Rows(), "1,2,3,4,5");  // rows of another table end the first table's transaction
    // The first two went as they came; a third showed a table of many rows, and the rest went
    // to the server as one statement.
    EXPECT_EQ(inserts() - insertsBefore, 3);
    EXPECT_EQ(Rows("other"), "");
    const int commitsBefore = status("COM_COMMIT");
    const int setsBefore = status("COM_SET_OPTION");
    ASSERT_EQ(split("SET @x = 1;\n"), 1);
    EXPECT_EQ(Rows("other"), "6");
    // A table's only row statement ran alone: no transaction was opened and committed for it.
    EXPECT_EQ(status("COM_COMMIT"), commitsBefore);
    EXPECT_EQ(status("COM_SET_OPTION") - setsBefore, 1);  // the script's own SET
    // A script that turned autocommit off itself keeps it off, and its rows commit with it.
    ASSERT_EQ(split("SET AUTOCOMMIT=0;\n" + Inserts(7, 9) + "COMMIT;\n"), 5);
    EXPECT_EQ(Rows(), "1,2,3,4,5,7,8,9");
    EXPECT_EQ(tw::test::Value(engine, "SELECT @@AUTOCOMMIT"), "0");
    // Rows are committed even where the script leaves its own transaction open.
    ASSERT_EQ(split(Inserts(10, 10, "other") + "SET @y = 2;\n"), 2);
    EXPECT_EQ(Rows("other"), "6,10");
    EXPECT_EQ(runner.FailedStatements, 0);
    EXPECT_TRUE(errors.empty()) << tw::WideToUtf8(errors);
}

TEST_F(Restore, AJoinedStatementThatFailsIsSentAgainOneByOne) {
    item.Task.BackupOptions.AdvancedSettings.ContinueEvenIfError = 1;
    // MyISAM keeps the rows before a failing one, so its statements are never joined.
    for (const char* engineName : {"InnoDB", "MyISAM"}) {
        SCOPED_TRACE(engineName);
        db->Query(std::string("DROP TABLE IF EXISTS log; CREATE TABLE log (n INT PRIMARY KEY) ENGINE=") + engineName);
        errors.clear();
        tw::RestoreStatementRunner runner(engine);
        auto receiver = Receiver();
        receiver->Statements = &runner;
        parser.Reset();
        ASSERT_EQ(parser.SplitText(receiver.get(), Inserts(1, 2) + Inserts(2, 2) + Inserts(3, 3) + "SET @x = 1;\n"), 5);
        EXPECT_EQ(Rows(), "1,2,3");
        EXPECT_EQ(runner.FailedStatements, 1);
        EXPECT_EQ(std::count(errors.begin(), errors.end(), L'\n'), 1) << tw::WideToUtf8(errors);
        EXPECT_NE(errors.find(L"\"INSERT INTO log VALUES (2)\". Error NO. 1062 "), std::wstring::npos)
            << tw::WideToUtf8(errors);
    }
}

TEST_F(Restore, AFailureNamesTheServersErrorAndALostConnectionStopsEvenWhenGoingOn) {
    db->Query("CREATE TABLE log (n INT)");
    item.Task.BackupOptions.AdvancedSettings.ContinueEvenIfError = 1;
    tw::RestoreStatementRunner runner(engine);
    auto receiver = Receiver();
    receiver->BatchSize = 100;
    receiver->Statements = &runner;
    const std::string text =
        Inserts(1, 1) + "INSERT INTO nowhere VALUES (2);\n" + Inserts(3, 3) + "KILL CONNECTION_ID();\n" + Inserts(5, 6);
    EXPECT_EQ(parser.SplitText(receiver.get(), text), 6);
    EXPECT_EQ(ExecuteRestoreStatements(&item, &errors, parser, engine, entry, &runner), 1);
    EXPECT_NE(
        errors.find(L"Failed to execute the SQL statement : \"INSERT INTO nowhere VALUES (2)\". Error NO. 1146 \""),
        std::wstring::npos)
        << tw::WideToUtf8(errors);
    // The statements after the lost connection are not tried: two failures, two lines.
    EXPECT_EQ(runner.FailedStatements, 2);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), L'\n'), 2) << tw::WideToUtf8(errors);
    EXPECT_NE(errors.find(L"KILL CONNECTION_ID()\". Error NO. "), std::wstring::npos) << tw::WideToUtf8(errors);
}

TEST_F(Restore, LastStatementWithoutDelimiterRunsAsWithTheStockClient) {
    db->Query("CREATE TABLE log (n INT)");
    const struct {
        const char* end;  // what follows two terminated statements at the end of the file
        const char* rows;
        bool fails;
    } cases[] = {
        {"INSERT INTO log VALUES (3)", "1,2,3", false},
        {"INSERT INTO log VALUES (3);", "1,2,3", false},
        {"INSERT INTO log\nVALUES (3)\n\n", "1,2,3", false},
        {"INSERT INTO log VALUES (3)\r\n", "1,2,3", false},
        {"DELIMITER $$\nINSERT INTO log VALUES (3)$$", "1,2,3", false},
        {"-- a closing comment", "1,2", false},
        {"  \n\t", "1,2", false},
        {"INSERT INTO log VALUES (3", "1,2", true},  // cut short: the server refuses it, the run says so
    };
    tw::test::TempDir dir;
    for (const auto& c : cases) {
        for (const int chunk : {10000000, 1}) {  // read whole, and in views
            db->Query("DELETE FROM log");
            errors.clear();
            tw::test::WriteFileBytes(dir.path() / "s.sql", Inserts(1, 2) + c.end);
            auto receiver = Receiver();
            receiver->BatchSize = 10;
            EXPECT_GT(parser.ReadAndSplitFile(tw::PathToWide(dir.path() / "s.sql"), receiver.get(), chunk), 0);
            Finish();
            EXPECT_EQ(Rows(), c.rows) << c.end << " / " << chunk;
            EXPECT_EQ(errors.find(L"Error NO. 1064") != std::wstring::npos, c.fails) << tw::WideToUtf8(errors);
        }
    }
}

// A script is split as the stock client splits it, and each statement runs alone: several on a
// line, a delimiter inside literals and comments, a literal read as the statements before it
// left the session (NO_BACKSLASH_ESCAPES, ANSI_QUOTES) also when they wait in a batch, a
// routine under another delimiter, and gbk text whose characters end in a backslash after the
// client's charset command. The stock client restores the same file to the same rows.
TEST_F(Restore, AScriptRunsStatementByStatementAsTheStockClientSplitsIt) {
    const std::string script =
        "CREATE TABLE v (n INT PRIMARY KEY, s VARBINARY(40));\n"
        "INSERT INTO v VALUES (1, 'a;b'); INSERT INTO v VALUES (2, \"c;d\"); /* e; */ INSERT INTO v VALUES (3, 'f');\n"
        "SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES');\n"
        "INSERT INTO v VALUES (4, 'C:\\'); INSERT INTO v VALUES (5, 'g');\n"
        "SET sql_mode = 'ANSI_QUOTES';\n"
        "INSERT INTO v VALUES (6, 'h\\';'); SELECT 1 AS \"x\\\"; INSERT INTO v VALUES (7, 'i');\n"
        "SET sql_mode = DEFAULT;\n"
        "DELIMITER ;;\n"
        "CREATE PROCEDURE p() BEGIN INSERT INTO v VALUES (8, 'j;'); END;; CALL p();;\n"
        "DELIMITER ;\n"
        "/*!\\C gbk */;\n"
        "SET NAMES gbk; INSERT INTO v VALUES (9, '\x95\\'); INSERT INTO v VALUES (10, 'k');\n"
        "SET NAMES utf8mb4;\n"
        "/*!\\C utf8mb4 */;\n";
    tw::test::TempDir dir;
    tw::test::WriteFileBytes(dir.path() / "s.sql", script);
    const std::string rows = "SELECT GROUP_CONCAT(n, ':', HEX(s) ORDER BY n) FROM v";

    ScratchDatabase stock(*peer);
    std::string error;
    ASSERT_TRUE(tw::test::RunStockClient(*peer, script, stock.name(), &error)) << error;
    const std::string expected = stock.Query(rows);
    ASSERT_EQ(stock.Query("SELECT COUNT(*) FROM v"), "10");

    for (const int batch : {0, 100}) {
        ScratchDatabase target(*peer);
        ASSERT_EQ(engine.SelectDatabase(target.wname()), 0);
        ASSERT_EQ(engine.Execute(std::string_view("SET sql_mode = DEFAULT, NAMES utf8mb4"), 1, 0), 0);
        parser.Quoting = tw::QuotingOfServerStatus(engine.GetHandle()->server_status);
        errors.clear();
        auto receiver = Receiver();
        receiver->BatchSize = batch;
        EXPECT_GT(parser.ReadAndSplitFile(tw::PathToWide(dir.path() / "s.sql"), receiver.get(), 0), 0);
        EXPECT_EQ(Finish(), 0);
        EXPECT_TRUE(errors.empty()) << tw::WideToUtf8(errors);
        EXPECT_EQ(target.Query(rows), expected) << batch;
    }
}

TEST_F(Restore, StopRequestBetweenBatches) {
    db->Query("CREATE TABLE log (n INT)");
    auto receiver = Receiver();
    receiver->BatchSize = 2;
    ASSERT_EQ(parser.SplitText(receiver.get(), Inserts(1, 3)), 3);
    ASSERT_TRUE(tw::PostThreadMessage(tw::CurrentThreadId(), WM_STOP_THREAD));
    EXPECT_EQ(Finish(), 2);
    EXPECT_EQ(Rows(), "1,2");

    // Seen by the receiver: it stops the reading and tells the caller it was a stop.
    ASSERT_TRUE(tw::PostThreadMessage(tw::CurrentThreadId(), WM_STOP_THREAD));
    EXPECT_EQ(parser.SplitText(receiver.get(), Inserts(4, 5)), -1);
    EXPECT_EQ(receiver->Cancelled, 1);
    EXPECT_EQ(Rows(), "1,2");
}

TEST_F(Restore, OnlySelectedObjectsAreRestored) {
    ScratchDatabase other(*peer);
    db->Query(
        "CREATE TABLE kept (n INT); CREATE TABLE secret (n INT); CREATE TABLE fresh (n INT);"
        "INSERT INTO kept VALUES (0)");
    TDatabaseItem selected;
    selected.Name = db->wname();
    selected.BackupNewContents = 1;
    selected.arrTableList = {{OBJECT_KIND_TABLE, L"kept", 3, 0}, {OBJECT_KIND_TABLE, L"secret", 1, 0}};
    TDatabaseItem unselected;
    unselected.Name = other.wname();
    unselected.SelectState = 1;
    item.Task.BackupOptions.arrDatabase = {selected, unselected};
    item.Task.NotUseAllSoureFile = 1;

    const std::string text = "USE `" + db->name() + "`;\n" + Inserts(1, 1, "kept") + Inserts(2, 2, "secret") +
                             Inserts(3, 3, "fresh") + "SET @marker = 1;\n" + "USE `" + other.name() + "`;\n" +
                             "TRUNCATE TABLE kept;\n" + "SET @after = 2;\n";
    auto receiver = Receiver();
    EXPECT_EQ(parser.SplitText(receiver.get(), text), 8);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(Rows("kept"), "0,1");
    EXPECT_EQ(Rows("secret"), "");
    EXPECT_EQ(Rows("fresh"), "");  // not in the selection: skipped even though new contents are taken
    EXPECT_TRUE(errors.empty()) << tw::WideToUtf8(errors);
}

// A backup file cannot make the program send a file of this machine to the server.
TEST_F(Restore, ALocalFileNamedInABackupFileIsNeverRead) {
    tw::test::TempDir dir;
    tw::test::WriteFileBytes(dir.path() / "secret.txt", "tw-secret-line\n");
    item.Task.BackupOptions.AdvancedSettings.ContinueEvenIfError = 1;
    const std::string text = "CREATE TABLE loaded (line TEXT);\nLOAD DATA LOCAL INFILE '" +
                             (dir.path() / "secret.txt").string() + "' INTO TABLE loaded;\n";
    auto receiver = Receiver();
    EXPECT_EQ(parser.SplitText(receiver.get(), text), 2);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(db->Query("SELECT COUNT(*) FROM loaded"), "0");
    EXPECT_NE(errors.find(L"LOAD DATA LOCAL INFILE"), std::wstring::npos) << tw::WideToUtf8(errors);
}

TEST_F(Restore, PasswordsNeverReachTheLog) {
    const std::string statement = "ALTER USER 'tw_nobody_" + db->name() + "'@'%' IDENTIFIED BY 'hunter2'";
    auto receiver = Receiver();
    EXPECT_EQ(parser.SplitText(receiver.get(), statement + ";\n"), -1);
    EXPECT_EQ(errors.find(L"hunter2"), std::wstring::npos);
    EXPECT_NE(errors.find(L"IDENTIFIED BY '***'"), std::wstring::npos) << tw::WideToUtf8(errors);
}

TEST(MaskQuotedPasswords, HidesEveryPasswordForm) {
    const std::pair<std::string, std::string> cases[] = {
        {"CREATE USER 'u'@'h' IDENTIFIED BY 'secret'", "CREATE USER 'u'@'h' IDENTIFIED BY '***'"},
        {"GRANT ALL ON *.* TO u IDENTIFIED BY PASSWORD '*ABCD'", "GRANT ALL ON *.* TO u IDENTIFIED BY PASSWORD '***'"},
        {"ALTER USER u IDENTIFIED VIA ed25519 USING PASSWORD(\"p'w\")",
         "ALTER USER u IDENTIFIED VIA ed25519 USING PASSWORD(\"***\")"},
        {"SET PASSWORD FOR u = 'it''s'", "SET PASSWORD FOR u = '***'"},
        {"CREATE USER u identified by 'cut in the midd", "CREATE USER u identified by '***"},
        {"INSERT INTO t VALUES ('IDENTIFIED', 'kept')", "INSERT INTO t VALUES ('IDENTIFIED', 'kept')"},
        {"SELECT `password`, 'x' FROM t", "SELECT `password`, 'x' FROM t"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(tw::MaskQuotedPasswords(in), out) << in;
}

TEST(RestoreProgress, PercentRunsAcrossFilesArchivesAndChunks) {
    CTaskListItem item;
    TLogEntry entry;
    std::wstring errors;
    CRestoreFormFileCallBack receiver(&entry, &item, &errors, nullptr, nullptr);
    // Three backup files, the second an archive of two SQL files: halfway through its second
    // file the run is at 100/3 + 100/6 + 100/12.
    receiver.FileCount = 3;
    receiver.FileIndex = 1;
    receiver.PartCount = 2;
    receiver.PartIndex = 1;
    EXPECT_EQ(receiver.OnScriptProgress(SCRIPT_PROGRESS_TEXT_LENGTH, 1000), 1);
    EXPECT_EQ(receiver.OnScriptProgress(SCRIPT_PROGRESS_POSITION, 500), 1);
    EXPECT_EQ(item.Progress.load(), 58);

    // A file read in chunks: positions restart in every chunk, the percent keeps rising.
    receiver.FileCount = 1;
    receiver.FileIndex = 0;
    receiver.PartCount = 0;
    receiver.PartIndex = 0;
    receiver.Chunked = 0;
    EXPECT_EQ(receiver.OnScriptProgress(SCRIPT_PROGRESS_FILE_SIZE, 300), 1);
    int last = -1;
    for (int chunk = 0; chunk < 3; ++chunk) {
        receiver.OnScriptProgress(SCRIPT_PROGRESS_TEXT_LENGTH, 100);
        for (int position : {40, 100}) {
            receiver.OnScriptProgress(SCRIPT_PROGRESS_POSITION, position);
            EXPECT_GT(item.Progress.load(), last);
            last = item.Progress.load();
        }
    }
    EXPECT_EQ(last, 100);

    // Units of one (the analysis' statements) and an empty text leave no undefined percent.
    receiver.OnScriptProgress(SCRIPT_PROGRESS_TEXT_LENGTH, 0);
    EXPECT_EQ(receiver.OnScriptProgress(SCRIPT_PROGRESS_POSITION, 1), 1);
    EXPECT_EQ(item.Progress.load(), 100);
    EXPECT_EQ(receiver.OnScriptProgress(SCRIPT_PROGRESS_COUNT, 7), 1);
}

TEST_F(Restore, StockDumpRestoredByTheExecutorMatchesTheSource) {
    ScratchDatabase source(*peer);
    const std::string fixture =
        tw::test::ReadFileBytes(std::filesystem::path(TW_SOURCE_DIR) / "tests/fixtures/backup/shop_fixture.sql");
    std::string error;
    ASSERT_TRUE(tw::test::RunStockClient(*peer, fixture, source.name(), &error)) << error;
    // One statement far longer than a view of the reader, so that it spans views.
    source.Query("INSERT INTO customers (name, note) VALUES ('big', REPEAT('0123456789', 20000))");

    tw::test::TempDir dir;
    const auto dumpPath = dir.path() / "stock.sql";
    std::string dump;
    ASSERT_EQ(tw::test::RunCommand(
                  {"mariadb-dump", "--no-defaults", "-h", peer->host, "-P", std::to_string(peer->port), "-u",
                   peer->user, "--password=" + peer->password, "--routines", "--triggers", "--events", source.name()},
                  &dump),
              0);
    tw::test::WriteFileBytes(dumpPath, dump);
    ASSERT_GT(dump.size(), 3u * 65536u);

    for (const int chunk : {0, 65536}) {
        ScratchDatabase target(*peer);
        ASSERT_EQ(engine.SelectDatabase(target.wname()), 0);
        item.Progress = 0;
        auto receiver = Receiver();
        receiver->BatchSize = 7;
        ASSERT_GT(parser.ReadAndSplitFile(tw::PathToWide(dumpPath), receiver.get(), chunk), 0);
        ASSERT_EQ(Finish(), 0) << tw::WideToUtf8(errors);
        EXPECT_EQ(receiver->Chunked, chunk > 0 ? 1 : 0);
        EXPECT_EQ(item.Progress.load(), 100);

        for (const char* table : {"customers", "orders", "audit"}) {
            const std::string sql = std::string("CHECKSUM TABLE ") + table;
            EXPECT_EQ(target.Query(sql).substr(target.name().size()), source.Query(sql).substr(source.name().size()))
                << table;
        }
        const auto definitions = [&](const ScratchDatabase& d) {
            return d.Query(
                "SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(ROUTINE_NAME, ROUTINE_DEFINITION ORDER BY "
                "ROUTINE_NAME) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE()), "
                "(SELECT GROUP_CONCAT(TRIGGER_NAME, ACTION_STATEMENT) FROM information_schema.TRIGGERS "
                "WHERE TRIGGER_SCHEMA = DATABASE()), (SELECT GROUP_CONCAT(EVENT_NAME, EVENT_DEFINITION) "
                "FROM information_schema.EVENTS WHERE EVENT_SCHEMA = DATABASE()), (SELECT COUNT(*) FROM "
                "information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE()))");
        };
        const std::string expected = definitions(source);
        EXPECT_NE(expected.find("add_customer"), std::string::npos) << expected;
        EXPECT_EQ(definitions(target), expected);
        EXPECT_EQ(target.Query("SELECT COUNT(*) FROM big_orders"), source.Query("SELECT COUNT(*) FROM big_orders"));
    }
    EXPECT_TRUE(errors.empty()) << tw::WideToUtf8(errors);
}

}  // namespace
