// Row changes in incremental and differential chains replay exactly what the source did: a
// trigger's rows are not written twice, rows of a table without a key are found byte for
// byte, an ALTER later in the window does not bend earlier rows, a SET's 64th member and a
// system-versioned table survive, and a statement across a selected and an unselected
// database keeps exactly the selected one's rows. Every chain is restored twice on another
// server, by this program's restore and by the stock client fed the files one by one, and
// both are compared with the source. Then the restore's side: chosen tables, fragments written
// by earlier versions, and a user who may not replay row events.
#include <gtest/gtest.h>

#include <ctime>

#include "core/text/TextHelpers.h"
#include "engine/binlog/BinlogRowStatement.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/BackupToFilesRunner.h"
#include "execution/runners/RestoreFromFilesRunner.h"
#include "execution/runners/RunnerSupport.h"
#include "stores/BackupHistory.h"

using namespace tw;
using namespace tw::test;

namespace {

class RowEvents : public RunnerTest {
protected:
    bool Peers() {
        source_ = FindMariaDb("MARIADB");
        target_ = FindMariaDb("MARIADB2");
        if (!source_ || !target_) return false;
        dropSource_ = std::make_unique<DropDatabases>(*source_);
        dropTarget_ = std::make_unique<DropDatabases>(*target_);
        database_ = dropSource_->Add(UniqueDatabaseName("tw_rows"));
        dropTarget_->Add(database_);
        Sql(*source_, "CREATE DATABASE " + Quoted(database_) + " CHARACTER SET utf8mb4;");
        return true;
    }

    CTaskListItem ChainTask(int backupType, const std::vector<std::string>& databases) const {
        TTask task = MakeTask(0, 51, PeerConnection(*source_), {});
        for (const std::string& name : databases) task.BackupOptions.arrDatabase.push_back(WholeDatabase(name));
        task.BackupOptions.BackupNewDatabases = 0;
        task.BackupOptions.BackupType = backupType;
        task.BackupOptions.OnlyFirstFullBackupByIncremental = 1;
        task.BackupOptions.OnlyFirstFullBackupByDifferential = 1;
        task.BackupOptions.AdvancedSettings.SingleTransaction = 1;
        task.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / "out");
        return MakeItem(task);
    }

    void Backup(CTaskListItem& item) {
        // Files are told apart by the second they were made in.
        const std::time_t now = std::time(nullptr);
        while (std::time(nullptr) == now) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::wstring errors;
        ASSERT_EQ(RunBackupToFilesTask(errors, g_TaskManager, item), 0) << Joined(Log());
        Log();
    }

    TBackupHistoryEntry Newest(const CTaskListItem& item) const {
        TBackupHistoryEntry entry;
        EXPECT_EQ(ReadLastHistoryEntry(HistoryPathOf(item.Task.HistoryFilePath), entry), 0);
        return entry;
    }

    // Our restore of the files onto the target: its result, the log in `lines`.
    int Restore(const std::vector<std::wstring>& files, std::vector<std::wstring>* lines = nullptr,
                TTask* task = nullptr) {
        CTaskListItem item = MakeItem(task ? *task : RestoreTask(53, PeerConnection(*target_), files));
        std::wstring errors;
        const int result = RunRestoreFromFilesTask(errors, g_TaskManager, item);
        const std::vector<std::wstring> log = Log();
        if (lines) *lines = log;
        last_ = Joined(log);
        return result;
    }

    // Every value of every table of `database` in hexadecimal, rows in order, with each
    // table's checksum.
    std::string Values(const MariaDbPeer& peer, const std::string& database) {
        std::string all;
        for (const auto& [table, sum] : TableChecksums(peer, database)) {
            const std::string columns =
                Sql(peer,
                    "SELECT GROUP_CONCAT(CONCAT('IFNULL(HEX(`', REPLACE(column_name, '`', '``'), '`),''-'')') ORDER BY "
                    "ordinal_position) FROM information_schema.columns WHERE table_schema = '" +
                        Escaped(database) + "' AND table_name = '" + Escaped(table) + "';");
            all += table + " " + sum + "\n" +
                   Sql(peer,
                       "SELECT CONCAT_WS(',', " + columns.substr(0, columns.size() - 1) + ") AS r FROM " +
                           Quoted(table) + " ORDER BY r;",
                       database);
        }
        return all;
    }

    // The chain restored by our restore, and again by the stock client fed each file, equals
    // the source in every database named. Each differential holds all since the full backup:
    // the stock client gets the full backup and the newest one.
    void ExpectBothRestoresEqual(const std::vector<std::wstring>& files, const std::vector<std::string>& databases,
                                 bool differential = false) {
        std::map<std::string, std::string> expected;
        for (const std::string& name : databases) expected[name] = Values(*source_, name);
        const auto clear = [&] {
            for (const std::string& name : databases) Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(name) + ";");
        };
        clear();
        EXPECT_EQ(Restore(files), 0) << last_;
        for (const std::string& name : databases) EXPECT_EQ(Values(*target_, name), expected[name]) << "ours: " << name;
        clear();
        const std::vector<std::wstring> fed =
            differential ? std::vector<std::wstring>{files.front(), files.back()} : files;
        for (const std::wstring& file : fed) {
            std::string error;
            EXPECT_TRUE(RunStockClient(*target_, ReadFileBytes(WideToPath(file)), {}, &error))
                << WideToUtf8(file) << ": " << error;
        }
        for (const std::string& name : databases)
            EXPECT_EQ(Values(*target_, name), expected[name]) << "stock client: " << name;
    }

    void Write(const std::string& sql) { Sql(*source_, "SET SESSION binlog_format = ROW;" + sql, database_); }

    std::optional<MariaDbPeer> source_, target_;
    std::unique_ptr<DropDatabases> dropSource_, dropTarget_;
    std::string database_;
    std::string last_;
};

#define TW_REQUIRE_PEERS()                                                  \
    if (!Peers()) {                                                         \
        if (PeersUp()) FAIL() << "peer missing: MARIADB or MARIADB2";       \
        GTEST_SKIP() << "peers not started (run the tests through ./test)"; \
    }

std::string SixtyFourMembers() {
    std::string members;
    for (int i = 1; i <= 64; ++i) members += (i > 1 ? ",'m" : "'m") + std::to_string(i) + "'";
    return members;
}

class Chains : public RowEvents, public ::testing::WithParamInterface<int> {};

TEST_P(Chains, TriggersKeylessRowsAlterSetsAndVersionedTablesReplayExactly) {
    TW_REQUIRE_PEERS();
    Sql(*source_,
        "CREATE TABLE trg (id INT PRIMARY KEY, v VARCHAR(40)) ENGINE=InnoDB;"
        "CREATE TRIGGER trg_bi BEFORE INSERT ON trg FOR EACH ROW SET NEW.v = CONCAT('C-', NEW.v);"
        "CREATE TABLE src (id INT PRIMARY KEY, n INT) ENGINE=InnoDB;"
        "CREATE TABLE audit (k INT AUTO_INCREMENT PRIMARY KEY, src_id INT, at DATETIME(6), who VARCHAR(100))"
        " ENGINE=InnoDB;"
        "CREATE TRIGGER src_au AFTER UPDATE ON src FOR EACH ROW"
        " INSERT INTO audit (src_id, at, who) VALUES (NEW.id, NOW(6), USER());"
        "CREATE TABLE nk (s VARCHAR(10), n INT) ENGINE=InnoDB DEFAULT CHARSET utf8mb4 COLLATE utf8mb4_general_ci;"
        "CREATE TABLE al (id INT PRIMARY KEY, a INT, b VARCHAR(5)) ENGINE=InnoDB;"
        "CREATE TABLE s64 (id INT PRIMARY KEY, s SET(" +
            SixtyFourMembers() +
            ")) ENGINE=InnoDB;"
            "CREATE TABLE ver (id INT PRIMARY KEY, v INT) ENGINE=InnoDB WITH SYSTEM VERSIONING;"
            "INSERT INTO src VALUES (1, 0), (2, 0);"
            // Rows that differ only where the collation sees no difference.
            "INSERT INTO nk VALUES ('abc', 1), ('ABC', 1), ('x', 1), ('x ', 1), ('e', 1), ('\xC3\xA9', 1);"
            "INSERT INTO al VALUES (1, 1, 'one'), (2, 2, 'two');"
            "INSERT INTO s64 VALUES (1, 'm64'), (2, 'm1,m64'), (3, 'm2');"
            "INSERT INTO ver VALUES (1, 1), (2, 2);",
        database_);
    CTaskListItem item = ChainTask(GetParam(), {database_});
    Backup(item);
    Write(
        "INSERT INTO trg VALUES (1, 'one'), (2, 'two');"
        "UPDATE src SET n = n + 1;"
        "UPDATE src, trg SET src.n = src.n + 10, trg.v = 'both' WHERE src.id = 1 AND trg.id = 1;"
        "UPDATE nk SET n = 2 WHERE HEX(s) = '414243';"
        "DELETE FROM nk WHERE HEX(s) = '7820';"
        "UPDATE nk SET n = 3 WHERE HEX(s) = 'C3A9';"
        "UPDATE al SET a = a + 1, b = 'upd';"
        "DELETE FROM al WHERE id = 2;"
        "UPDATE s64 SET id = id + 10 WHERE FIND_IN_SET('m64', s);"
        "DELETE FROM s64 WHERE id = 12;"
        "UPDATE ver SET v = v + 1; DELETE FROM ver WHERE id = 2; INSERT INTO ver VALUES (3, 3);"
        // Later in the same window the table changes its columns.
        "ALTER TABLE al ADD COLUMN c INT DEFAULT 7 FIRST, DROP COLUMN a,"
        " ADD COLUMN g VARCHAR(20) AS (CONCAT(b, '!')) VIRTUAL;"
        "INSERT INTO al (id, b) VALUES (3, 'three'); UPDATE al SET c = 8 WHERE id = 1;");
    Backup(item);
    Write(
        "INSERT INTO trg VALUES (3, 'three'); UPDATE src SET n = n * 2 WHERE id = 2;"
        "DELETE FROM nk WHERE HEX(s) = '616263';"
        "ALTER TABLE al MODIFY b VARCHAR(10) FIRST; UPDATE al SET b = 'longer one' WHERE id = 3;"
        "UPDATE s64 SET s = 'm63,m64' WHERE id = 3; DELETE FROM ver WHERE id = 1;");
    Backup(item);
    const TBackupHistoryEntry chain = Newest(item);
    ASSERT_EQ(chain.BackupTimes, 3);
    // The prefix was written once, by the source's trigger.
    EXPECT_EQ(Sql(*source_, "SELECT v FROM trg WHERE id = 2;", database_), "C-two\n");
    ExpectBothRestoresEqual(chain.FileList, {database_}, GetParam() == 2);
    EXPECT_EQ(Sql(*target_, "SELECT v FROM trg ORDER BY id;", database_), "both\nC-two\nC-three\n");
}

// The chain selects one database; one statement changes a table of each.
TEST_P(Chains, AStatementAcrossDatabasesKeepsTheSelectedOnesRows) {
    TW_REQUIRE_PEERS();
    const std::string other = dropSource_->Add(UniqueDatabaseName("tw_rows_other"));
    dropTarget_->Add(other);
    const std::string both = "CREATE TABLE t (id INT PRIMARY KEY, n INT) ENGINE=InnoDB; INSERT INTO t VALUES (1, 1);";
    Sql(*source_, both, database_);
    Sql(*source_, "CREATE DATABASE " + Quoted(other) + ";" + "USE " + Quoted(other) + ";" + both);
    CTaskListItem item = ChainTask(GetParam(), {database_});
    Backup(item);
    Write("UPDATE t, " + Quoted(other) +
          ".t AS o SET t.n = 2, o.n = 2;"
          "UPDATE " +
          Quoted(other) + ".t AS o, t SET o.n = 3, t.n = 3;");
    Backup(item);
    Write("UPDATE " + Quoted(other) + ".t AS o, t SET o.n = 4, t.n = 4;");
    Backup(item);
    const TBackupHistoryEntry chain = Newest(item);
    const std::string fragment = ReadFileBytes(WideToPath(chain.FileList.back()));
    EXPECT_EQ(fragment.find(other), std::string::npos) << "the unselected database is named";

    // The unselected database stands on the target as it was before the window.
    Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(other) + "; CREATE DATABASE " + Quoted(other) + ";" + "USE " +
                      Quoted(other) + ";" + both);
    ExpectBothRestoresEqual(chain.FileList, {database_}, GetParam() == 2);
    EXPECT_EQ(Sql(*target_, "SELECT n FROM t;", database_), "4\n");
    EXPECT_EQ(Sql(*target_, "SELECT n FROM t;", other), "1\n");
}

// A transaction larger than a statement of rows may be (it goes out in pieces, each with its
// table maps) is written while it is read; one that also wrote an unselected database keeps
// the selected one's rows only, and one rolled back keeps what a table without transactions
// kept.
TEST_P(Chains, ALargeTransactionAcrossDatabasesAndARollbackReplayExactly) {
    TW_REQUIRE_PEERS();
    const std::string other = dropSource_->Add(UniqueDatabaseName("tw_rows_other"));
    dropTarget_->Add(other);
    const std::string big = "CREATE TABLE big (id INT PRIMARY KEY, pad VARCHAR(200)) ENGINE=InnoDB;";
    Sql(*source_,
        big +
            "CREATE TABLE t (id INT PRIMARY KEY, n INT) ENGINE=InnoDB; INSERT INTO t VALUES (1, 1);"
            "CREATE TABLE plain (id INT PRIMARY KEY, n INT) ENGINE=MyISAM;",
        database_);
    Sql(*source_, "CREATE DATABASE " + Quoted(other) + "; USE " + Quoted(other) + ";" + big);
    CTaskListItem item = ChainTask(GetParam(), {database_});
    Backup(item);
    // About 12 MB of row events in one transaction.
    Write(
        "START TRANSACTION;"
        "INSERT INTO big SELECT seq, REPEAT(CHAR(65 + seq % 26), 150) FROM seq_1_to_70000;"
        "INSERT INTO " +
        Quoted(other) +
        ".big SELECT seq, 'other' FROM seq_1_to_1000;"
        "UPDATE big SET pad = 'changed' WHERE id <= 20000;"
        "COMMIT;"
        "START TRANSACTION; UPDATE t SET n = 2; INSERT INTO plain VALUES (1, 1); ROLLBACK;");
    Backup(item);
    const TBackupHistoryEntry chain = Newest(item);
    const std::string fragment = ReadFileBytes(WideToPath(chain.FileList.back()));
    EXPECT_EQ(fragment.find(other), std::string::npos) << "the unselected database is named";
    // Every statement of rows fits the packet the most sparing servers take by default (4 MB).
    std::size_t statements = 0;
    for (std::size_t at = fragment.find("\nBINLOG "); at != std::string::npos;
         at = fragment.find("\nBINLOG ", at + 1)) {
        const std::size_t end = fragment.find("\n'", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LT(end - at, std::size_t{4} << 20) << "a statement of rows of " << end - at << " bytes";
        ++statements;
    }
    EXPECT_GT(statements, 4u) << "the transaction was not cut into pieces";

    Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(other) + "; CREATE DATABASE " + Quoted(other) + "; USE " +
                      Quoted(other) + ";" + big);
    ExpectBothRestoresEqual(chain.FileList, {database_}, GetParam() == 2);
    EXPECT_EQ(Sql(*target_, "SELECT COUNT(*), SUM(pad = 'changed') FROM big;", database_), "70000\t20000\n");
    EXPECT_EQ(Sql(*target_, "SELECT n FROM t; SELECT n FROM plain;", database_), "1\n1\n");
    EXPECT_EQ(Sql(*target_, "SELECT COUNT(*) FROM big;", other), "0\n");
}

INSTANTIATE_TEST_SUITE_P(RowChanges, Chains, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Incremental" : "Differential"; });

// A restore of chosen tables keeps the row events of exactly those tables, a statement that
// wrote two tables included.
TEST_F(RowEvents, ARestoreOfChosenTablesKeepsTheirRowEventsOnly) {
    TW_REQUIRE_PEERS();
    Sql(*source_,
        "CREATE TABLE a (id INT PRIMARY KEY, n INT) ENGINE=InnoDB; CREATE TABLE b (id INT PRIMARY KEY, n INT)"
        " ENGINE=InnoDB; INSERT INTO a VALUES (1, 1); INSERT INTO b VALUES (1, 1);",
        database_);
    CTaskListItem item = ChainTask(1, {database_});
    Backup(item);
    Write("UPDATE a, b SET a.n = 2, b.n = 2; INSERT INTO b VALUES (2, 2); INSERT INTO a VALUES (2, 2);");
    Backup(item);
    const TBackupHistoryEntry chain = Newest(item);

    TTask task = RestoreTask(54, PeerConnection(*target_), chain.FileList);
    task.NotUseAllSoureFile = 1;
    TDatabaseItem chosen = WholeDatabase(database_);
    TDatabaseObjectItem table;
    table.Name = L"a";
    chosen.arrTableList.push_back(table);
    task.BackupOptions.arrDatabase = {chosen};
    Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(database_) + ";");
    // Table b is not restored, so a row event of it left in would fail the restore.
    ASSERT_EQ(Restore(chain.FileList, nullptr, &task), 0) << last_;
    EXPECT_EQ(Sql(*target_, "SHOW TABLES; SELECT * FROM a ORDER BY id;", database_), "a\n1\t2\n2\t2\n");
}

// Fragments an earlier version wrote replay their rows as prepared statements; they still
// restore, into what the statements that made their events gave.
TEST_F(RowEvents, FragmentsOfEarlierVersionsStillRestore) {
    TW_REQUIRE_PEERS();
    const std::string fixtures = std::string(TW_SOURCE_DIR) + "/tests/fixtures/binlog/";
    std::string error;
    // The statements themselves, on the source, give what the restore must give.
    ASSERT_TRUE(RunStockClient(*source_, ReadFileBytes(fixtures + "zoo.sql"), {}, &error)) << error;
    dropSource_->Add("twzoo");
    dropTarget_->Add("twzoo");
    const std::string expected = Values(*source_, "twzoo");
    ASSERT_EQ(Restore({Utf8ToWide(fixtures + "zoo.earlier.sql")}), 0) << last_;
    EXPECT_EQ(Values(*target_, "twzoo"), expected);
}

// A restoring user without the right to replay row events is told which privilege it needs,
// and the restore fails rather than go on without the rows.
TEST_F(RowEvents, AUserWhoMayNotReplayRowEventsIsToldWhichPrivilege) {
    TW_REQUIRE_PEERS();
    Sql(*source_, "CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB;", database_);
    CTaskListItem item = ChainTask(1, {database_});
    Backup(item);
    Write("INSERT INTO t VALUES (1), (2);");
    Backup(item);
    const std::string user = "tw_rows_" + std::to_string(::getpid());
    Sql(*target_, "DROP USER IF EXISTS '" + user + "'@'%'; CREATE USER '" + user +
                      "'@'%' IDENTIFIED BY 'pw';"
                      "GRANT ALL ON *.* TO '" +
                      user + "'@'%'; REVOKE SUPER, BINLOG REPLAY ON *.* FROM '" + user + "'@'%';");
    struct DropUser {
        const MariaDbPeer& peer;
        std::string user;
        ~DropUser() { RunStockClient(peer, "DROP USER IF EXISTS '" + user + "'@'%';"); }
    } dropUser{*target_, user};
    Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(database_) + ";");
    TTask task = RestoreTask(55, PeerConnection(*target_), Newest(item).FileList);
    task.DestinationServer.Username = Utf8ToWide(user);
    task.DestinationServer.Password = L"pw";
    std::vector<std::wstring> lines;
    EXPECT_NE(Restore({}, &lines, &task), 0) << last_;
    EXPECT_TRUE(Logged(lines, L"the user needs the BINLOG REPLAY privilege")) << last_;
}

}  // namespace
