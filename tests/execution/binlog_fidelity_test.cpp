// Chains whose fragments must repeat exactly what the server did: a transaction written with a
// time far ahead, generated columns, BINARY keys, fractional seconds under statement logging,
// compressed events. Each chain is restored on another server and compared value by value
// with the source, and so is the same window replayed by the stock binary-log client. Then a
// chain whose log has been purged. At the end, chains that must keep the source's
// transactions, session state and log exactly: each restored by our restore and, file by
// file, by the stock client.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <ctime>

#include "core/text/TextHelpers.h"
#include "execution/FailureMakers.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/BackupToFilesRunner.h"
#include "execution/runners/RestoreFromFilesRunner.h"
#include "execution/runners/RunnerSupport.h"
#include "stores/BackupHistory.h"

using namespace tw;
using namespace tw::test;

namespace {

class BinlogFidelity : public RunnerTest {
protected:
    // `source` and `target` are the peers' prefixes.
    bool Peers(const char* source, const char* target) {
        source_ = FindMariaDb(source);
        target_ = FindMariaDb(target);
        if (!source_ || !target_) return false;
        dropSource_ = std::make_unique<DropDatabases>(*source_);
        dropTarget_ = std::make_unique<DropDatabases>(*target_);
        database_ = dropSource_->Add(UniqueDatabaseName("tw_fidelity"));
        dropTarget_->Add(database_);
        Sql(*source_, "CREATE DATABASE " + Quoted(database_) + ";");
        return true;
    }

    CTaskListItem ChainTask(int backupType) const {
        TTask task = MakeTask(0, 41, PeerConnection(*source_), {});
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(database_));
        task.BackupOptions.BackupNewDatabases = 0;
        task.BackupOptions.BackupType = backupType;
        task.BackupOptions.OnlyFirstFullBackupByIncremental = 1;
        task.BackupOptions.OnlyFirstFullBackupByDifferential = 1;
        task.BackupOptions.AdvancedSettings.SingleTransaction = 1;
        task.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / "out");
        return MakeItem(task);
    }

    // The run's result; the log lines go to `lines` when given.
    int Backup(CTaskListItem& item, std::vector<std::wstring>* lines = nullptr) {
        // Files are told apart by the second they were made in: of two differentials made in
        // one second the restore cannot know the newer.
        const std::time_t now = std::time(nullptr);
        while (std::time(nullptr) == now) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::wstring errors;
        const int result = RunBackupToFilesTask(errors, g_TaskManager, item);
        const std::vector<std::wstring> log = Log();
        if (lines) *lines = log;
        last_ = Joined(log);
        return result;
    }

    // A chain that cannot go on: the run fails giving `reason` and closes it, and the next run
    // begins a new chain with a full backup.
    void ExpectTheChainEnds(CTaskListItem& item, const wchar_t* reason) {
        std::vector<std::wstring> lines;
        EXPECT_NE(Backup(item, &lines), 0) << last_;
        EXPECT_TRUE(Logged(lines, reason)) << last_;
        EXPECT_EQ(Newest(item).IsFinish, 1);
        ASSERT_EQ(Backup(item, &lines), 0) << last_;
        EXPECT_TRUE(Logged(lines, L"this run begins a new chain with a full backup")) << last_;
        EXPECT_EQ(Newest(item).BackupTimes, 1);
    }

    TBackupHistoryEntry Newest(const CTaskListItem& item) const {
        TBackupHistoryEntry entry;
        EXPECT_EQ(ReadLastHistoryEntry(HistoryPathOf(item.Task.HistoryFilePath), entry), 0);
        return entry;
    }

    void Restore(const std::vector<std::wstring>& files) {
        CTaskListItem item = MakeItem(RestoreTask(43, PeerConnection(*target_), files));
        std::wstring errors;
        EXPECT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, item), 0) << Joined(Log());
        EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
    }

    // Every value of every table in hexadecimal, rows in order, NULL told apart.
    std::string Values(const MariaDbPeer& peer) {
        std::string all;
        for (const auto& [table, sum] : TableChecksums(peer, database_)) {
            const std::string columns =
                Sql(peer,
                    "SELECT GROUP_CONCAT(CONCAT('IFNULL(HEX(`', column_name, '`),''-'')') ORDER BY "
                    "ordinal_position) FROM information_schema.columns WHERE table_schema = '" +
                        Escaped(database_) + "' AND table_name = '" + Escaped(table) + "';");
            // A long value shows its start and the digest of the whole row.
            all += table + " " + sum + "\n" +
                   Sql(peer,
                       "SELECT CONCAT(LEFT(r, 80), ' ', MD5(r)) FROM (SELECT CONCAT_WS(',', " +
                           columns.substr(0, columns.size() - 1) + ") AS r FROM " + Quoted(table) + ") x ORDER BY r;",
                       database_);
        }
        return all;
    }

    // The chain restored on the target equals the source; so does the full backup followed by
    // the stock client's replay of the log from the chain's start.
    void ExpectChainAndStockReplayEqual(const TBackupHistoryEntry& chain) {
        const std::string expected = Values(*source_);
        Restore(chain.FileList);
        EXPECT_EQ(Values(*target_), expected) << last_;

        Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(database_) + ";");
        Restore({chain.FileList.front()});
        std::string replay;
        ASSERT_EQ(RunCommand({"mariadb-binlog", "--no-defaults", "--read-from-remote-server", "--host=" + source_->host,
                              "--port=" + std::to_string(source_->port), "--user=" + source_->user,
                              "--password=" + source_->password, "--to-last-log", "--database=" + database_,
                              // The shared log holds other tests' replays of another server's GTIDs.
                              "--skip-gtid-strict-mode", "--start-position=" + std::to_string(fullPosition_),
                              WideToUtf8(firstLog_)},
                             &replay),
                  0);
        // Kept out of the target's log: its GTIDs and server id are the source's.
        Sql(*target_, "SET SESSION sql_log_bin = 0;\n" + replay);
        EXPECT_EQ(Values(*target_), expected) << "stock replay";
    }

    // Runs the full backup and remembers where its chain starts.
    void Full(CTaskListItem& item) {
        ASSERT_EQ(Backup(item), 0) << last_;
        const TBackupHistoryEntry full = Newest(item);
        ASSERT_FALSE(full.ServerLastLogFile.empty());
        firstLog_ = full.ServerLastLogFile;
        fullPosition_ = full.ServerLastLogPos;
    }

    void Write(const std::string& sql) { Sql(*source_, sql, database_); }

    // A server of this test alone as the source, its binary log on under `logName`: nothing
    // but the test writes to that log, which the test may reset or rename. The target is the
    // first shared server.
    bool PrivateSource(const std::string& logName) {
        target_ = FindMariaDb("MARIADB");
        if (!target_ || !std::getenv("TW_MARIADB_TEMPLATE")) return false;
        private_ = std::make_unique<PrivateMariaDb>();
        const std::string started = private_->Start(PrivateFolder(), PrivateOptions(logName));
        EXPECT_EQ(started, "");
        if (!started.empty()) return false;
        source_ = private_->Peer();
        dropSource_ = std::make_unique<DropDatabases>(*source_);
        dropTarget_ = std::make_unique<DropDatabases>(*target_);
        database_ = dropTarget_->Add(UniqueDatabaseName("tw_private"));
        Sql(*source_, "CREATE DATABASE " + Quoted(database_) + ";");
        return true;
    }
    // Shuts the private source down and starts it again on its data, its log under `logName`;
    // the item's task follows the server should it have had to move to another port.
    void RestartPrivateSource(const std::string& logName, CTaskListItem& item) {
        private_->Stop();
        ASSERT_EQ(private_->Start(PrivateFolder(), PrivateOptions(logName)), "");
        source_ = private_->Peer();
        item.Task.SourceServer.Port = static_cast<int>(source_->port);
    }
    std::filesystem::path PrivateFolder() const { return temp_.path() / "source"; }
    std::vector<std::string> PrivateOptions(const std::string& logName) const {
        return {"--server-id=8", "--binlog-format=MIXED", "--log-bin=" + (PrivateFolder() / "data" / logName).string()};
    }

    std::optional<MariaDbPeer> source_, target_;
    std::unique_ptr<DropDatabases> dropSource_, dropTarget_;
    std::string database_;
    std::wstring firstLog_;
    uint64_t fullPosition_ = 0;
    std::string last_;
    std::unique_ptr<PrivateMariaDb> private_;
};

#define TW_REQUIRE_PEERS(source, target) \
    TW_REQUIRE_PEERS_FOUND(Peers(source, target), std::string(source) + " or " + target)

class FutureTime : public BinlogFidelity, public ::testing::WithParamInterface<int> {};

TEST_P(FutureTime, LaterFragmentsHoldWhatFollowsATransactionWrittenAhead) {
    // The stock replay reads the source's whole log: only this test writes to it.
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    Write("CREATE TABLE t (id INT PRIMARY KEY, note VARCHAR(20), at DATETIME) ENGINE=InnoDB;");
    CTaskListItem item = ChainTask(GetParam());
    Full(item);
    Write(
        "SET TIMESTAMP = UNIX_TIMESTAMP() + 30 * 86400; BEGIN; INSERT INTO t VALUES (1, 'ahead', NOW()); COMMIT;"
        "SET TIMESTAMP = DEFAULT; INSERT INTO t VALUES (2, 'now', NOW());");
    ASSERT_EQ(Backup(item), 0) << last_;
    Write("INSERT INTO t VALUES (3, 'later', NOW()); UPDATE t SET note = 'changed' WHERE id = 2;");
    ASSERT_EQ(Backup(item), 0) << last_;
    const TBackupHistoryEntry chain = Newest(item);
    EXPECT_EQ(chain.BackupTimes, 3);
    ExpectChainAndStockReplayEqual(chain);
}

INSTANTIATE_TEST_SUITE_P(Chains, FutureTime, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Incremental" : "Differential"; });

TEST_F(BinlogFidelity, GeneratedColumnsBinaryKeysAndFractionalSeconds) {
    // The stock replay reads the source's whole log: only this test writes to it.
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    Write(
        "CREATE TABLE g (id INT PRIMARY KEY, a INT, v INT AS (a * 2) VIRTUAL, s VARCHAR(30) AS (CONCAT('s', a))"
        " STORED, w INT) ENGINE=InnoDB;"
        "CREATE TABLE b (k BINARY(4) PRIMARY KEY, n INT) ENGINE=InnoDB;"
        "CREATE TABLE m (id INT PRIMARY KEY, d DATETIME(6), t TIMESTAMP(6) NULL, how VARCHAR(10)) ENGINE=InnoDB;"
        "INSERT INTO g (id, a, w) VALUES (1, 1, 1), (2, 2, 2);"
        "INSERT INTO b VALUES (0x41000000, 1), (0x00000000, 2), (0x41420000, 3);");
    CTaskListItem item = ChainTask(1);
    Full(item);
    Write(
        "SET SESSION binlog_format = ROW;"
        "INSERT INTO g (id, a, w) VALUES (3, 3, 3), (4, 4, 4);"
        "UPDATE g SET a = a + 10 WHERE id IN (1, 3);"
        "UPDATE g SET w = 0 WHERE id = 2;"
        "DELETE FROM g WHERE id = 4;"
        "UPDATE b SET n = n + 10 WHERE k IN (0x41000000, 0x00000000);"
        "UPDATE b SET k = 0x00000001 WHERE k = 0x00000000;"
        "DELETE FROM b WHERE k = 0x41000000;"
        "INSERT INTO b VALUES (0x42000000, 4);"
        "SET SESSION binlog_format = STATEMENT;"
        "INSERT INTO m VALUES (1, NOW(6), CURRENT_TIMESTAMP(6), 'statement');"
        "SET SESSION binlog_format = MIXED;"
        "INSERT INTO m VALUES (2, NOW(6), CURRENT_TIMESTAMP(6), 'mixed');"
        "UPDATE m SET t = NOW(6) WHERE id = 1;");
    ASSERT_EQ(Backup(item), 0) << last_;
    const std::string fractions = Sql(*source_, "SELECT COUNT(*) FROM m WHERE MICROSECOND(d) > 0;", database_);
    ExpectChainAndStockReplayEqual(Newest(item));
    EXPECT_NE(fractions, "0\n") << "no fraction to keep";
}

// Compressed events, on a source of the test alone: the setting is the whole server's.
TEST_F(BinlogFidelity, CompressedEventsReadAsTheirPlainForms) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    Sql(*source_, "SET GLOBAL log_bin_compress = ON; SET GLOBAL log_bin_compress_min_len = 10;");
    struct Reset {
        const MariaDbPeer& peer;
        ~Reset() {
            RunStockClient(peer, "SET GLOBAL log_bin_compress = OFF; SET GLOBAL log_bin_compress_min_len = 256;");
        }
    } reset{*source_};
    Write("CREATE TABLE c (id INT PRIMARY KEY, body LONGBLOB, note VARCHAR(200)) ENGINE=InnoDB;");
    CTaskListItem item = ChainTask(1);
    Full(item);
    Write(
        "SET SESSION binlog_format = ROW;"
        "INSERT INTO c VALUES (1, REPEAT('a', 300000), 'large row'), (2, 'x', 'small');"
        "UPDATE c SET body = CONCAT(body, 'tail') WHERE id = 1;"
        "DELETE FROM c WHERE id = 2;"
        "SET SESSION binlog_format = STATEMENT;"
        "INSERT INTO c VALUES (3, REPEAT('q', 5000), CONCAT('statement ', REPEAT('z', 150)));"
        "CREATE TABLE c2 (id INT PRIMARY KEY, padding_column_with_a_long_name VARCHAR(255) DEFAULT 'default');");
    ASSERT_EQ(Backup(item), 0) << last_;
    ExpectChainAndStockReplayEqual(Newest(item));
}

// Purges the log of a source of the test alone.
TEST_F(BinlogFidelity, APurgedLogEndsTheChainAndTheNextRunBeginsANewOne) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    Write("CREATE TABLE p (id INT PRIMARY KEY) ENGINE=InnoDB;");
    CTaskListItem item = ChainTask(1);
    Full(item);
    Write("INSERT INTO p VALUES (1);");
    Sql(*source_, "FLUSH BINARY LOGS;");
    std::string current = Sql(*source_, "SHOW MASTER STATUS;");
    current = current.substr(0, current.find('\t'));
    // The server keeps a log until its checkpoint has moved on to the next one.
    const auto kept = [&] { return Sql(*source_, "SHOW BINARY LOGS;").find(WideToUtf8(firstLog_) + "\t"); };
    while (kept() != std::string::npos) {
        Sql(*source_, "PURGE BINARY LOGS TO '" + current + "';");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    std::vector<std::wstring> lines;
    EXPECT_NE(Backup(item, &lines), 0) << last_;
    EXPECT_TRUE(Logged(lines, L"has been purged from the server: the chain cannot go on")) << last_;
    EXPECT_EQ(Newest(item).BackupTimes, 1);

    ASSERT_EQ(Backup(item, &lines), 0) << last_;
    EXPECT_TRUE(Logged(lines, L"this run begins a new chain with a full backup")) << last_;
    const TBackupHistoryEntry chain = Newest(item);
    EXPECT_EQ(chain.BackupTimes, 1);
    EXPECT_EQ(chain.IsFinish, 0);
    EXPECT_GE(chain.ServerLastLogPos, 4u);
}

TEST_F(BinlogFidelity, AChainWithoutAConsistentPointSaysSo) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    Write("CREATE TABLE n (id INT PRIMARY KEY) ENGINE=InnoDB;");
    CTaskListItem item = ChainTask(1);
    item.Task.BackupOptions.AdvancedSettings.SingleTransaction = 0;
    item.Task.BackupOptions.AdvancedSettings.LockTables = 0;
    std::vector<std::wstring> lines;
    ASSERT_EQ(Backup(item, &lines), 0) << last_;
    EXPECT_TRUE(Logged(lines, L"This backup chain has no consistent point")) << last_;
    ASSERT_EQ(Backup(item, &lines), 0) << last_;
    EXPECT_TRUE(Logged(lines, L"This backup chain has no consistent point")) << last_;
}

// A restart under another binary-log name leaves the chain's log out of the server's list: the
// chain ends saying that its log was renamed or replaced, not that it was purged.
TEST_F(BinlogFidelity, ALogRenamedByARestartEndsTheChain) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("first"), "MARIADB");
    Write("CREATE TABLE r (id INT PRIMARY KEY, v TEXT) ENGINE=InnoDB;");
    CTaskListItem item = ChainTask(1);
    Full(item);
    EXPECT_EQ(firstLog_.substr(0, 6), L"first.");
    Write("INSERT INTO r VALUES (1, 'before the restart');");
    RestartPrivateSource("second", item);
    Write("INSERT INTO r VALUES (2, 'after the restart');");

    std::vector<std::wstring> lines;
    EXPECT_NE(Backup(item, &lines), 0) << last_;
    EXPECT_TRUE(Logged(lines, L"has been renamed or replaced")) << last_;
    EXPECT_FALSE(Logged(lines, L"purged")) << last_;
    EXPECT_EQ(Newest(item).IsFinish, 1);
    ASSERT_EQ(Backup(item, &lines), 0) << last_;
    EXPECT_TRUE(Logged(lines, L"this run begins a new chain with a full backup")) << last_;
    const TBackupHistoryEntry chain = Newest(item);
    EXPECT_EQ(chain.BackupTimes, 1);
    EXPECT_EQ(chain.ServerLastLogFile.substr(0, 7), L"second.");
}

// The identity of the log at the full backup's consistent point cannot be read by an account
// that may not stream the binary log: the full backup cannot begin a chain, says why, and
// records nothing, so that the next run is a full backup again.
TEST_F(BinlogFidelity, AFullBackupWhoseLogCannotBeToldApartBeginsNoChain) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    Write("CREATE TABLE u (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO u VALUES (1);");
    MariaDbPeer limited = *source_;
    limited.user = "tw_nostream_" + std::to_string(::getpid());
    limited.password = "tw-nostream-pw";
    const std::string account = "'" + limited.user + "'@'127.0.0.1'";
    Sql(*source_, "SET SESSION sql_log_bin = 0; CREATE USER " + account + " IDENTIFIED BY '" + limited.password +
                      "'; GRANT SELECT, SHOW VIEW, TRIGGER, EVENT, LOCK TABLES, RELOAD, BINLOG MONITOR ON *.* TO " +
                      account + ";");
    CTaskListItem item = ChainTask(1);
    item.Task.SourceServer = PeerConnection(limited);
    std::vector<std::wstring> lines;
    EXPECT_NE(Backup(item, &lines), 0) << last_;
    EXPECT_TRUE(Logged(lines, L"This full backup cannot begin a backup chain")) << last_;
    EXPECT_TRUE(Logged(lines, L"REPLICATION SLAVE")) << last_;
    std::vector<TBackupHistoryEntry> entries;
    LoadHistoryEntries(HistoryPathOf(item.Task.HistoryFilePath), entries);
    for (const TBackupHistoryEntry& entry : entries) EXPECT_TRUE(entry.FileList.empty());

    Sql(*source_, "SET SESSION sql_log_bin = 0; GRANT REPLICATION SLAVE ON *.* TO " + account + ";");
    ASSERT_EQ(Backup(item, &lines), 0) << last_;
    const TBackupHistoryEntry full = Newest(item);
    EXPECT_EQ(full.BackupTimes, 1);
    EXPECT_NE(full.ServerLastLogMade, 0);
    Sql(*source_, "SET SESSION sql_log_bin = 0; DROP USER " + account + ";");
}

// A fragment that ends while an XA transaction is prepared on the source leaves it prepared
// wherever it is replayed, its rows locked: the backup's log and the restore's log name it, in
// the form XA COMMIT and XA ROLLBACK take. Once a later fragment holds its end, neither does.
TEST_F(BinlogFidelity, AnXaTransactionLeftPreparedIsNamedByTheBackupAndTheRestore) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    Write("CREATE TABLE x (id INT PRIMARY KEY) ENGINE=InnoDB;");
    CTaskListItem item = ChainTask(1);
    Full(item);
    const std::string name = database_ + "_left";
    std::string hex = HexOf(name);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::wstring xid = Utf8ToWide("X'" + hex + "',X'',1");
    Write("XA START '" + name + "'; INSERT INTO x VALUES (1); XA END '" + name + "'; XA PREPARE '" + name + "';");
    std::vector<std::wstring> lines;
    ASSERT_EQ(Backup(item, &lines), 0) << last_;
    const std::wstring told = L"XA transaction " + xid + L" was prepared and not yet ended on the source";
    EXPECT_TRUE(Logged(lines, told)) << last_;
    EXPECT_TRUE(Logged(lines, L"XA ROLLBACK " + xid)) << last_;

    // The restores stay out of the target's log, which other tests read.
    const auto restore = [&](std::vector<std::wstring>& log) {
        CTaskListItem task = MakeItem(RestoreTask(43, PeerConnection(*target_), Newest(item).FileList));
        task.Task.UseSQLCmd = 1;
        task.Task.UseSQLCmdBegin = 1;
        task.Task.SQLCmdBegin = L"SET SESSION sql_log_bin = 0;";
        std::wstring errors;
        EXPECT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, task), 0) << Joined(Log());
        log = Log();
    };
    restore(lines);
    EXPECT_TRUE(Logged(lines, L"The XA transaction " + xid + L" is left prepared on the server")) << Joined(lines);
    ASSERT_NE(Sql(*target_, "XA RECOVER;").find(name), std::string::npos);
    // The identifier as the logs give it ends the transaction.
    Sql(*target_, "SET SESSION sql_log_bin = 0; XA ROLLBACK " + WideToUtf8(xid) + ";");
    EXPECT_EQ(Sql(*target_, "XA RECOVER;").find(name), std::string::npos);

    Write("XA COMMIT '" + name + "';");
    ASSERT_EQ(Backup(item, &lines), 0) << last_;
    EXPECT_FALSE(Logged(lines, L"was prepared and not yet ended")) << last_;
    Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(database_) + ";");
    restore(lines);
    EXPECT_FALSE(Logged(lines, L"is left prepared on the server")) << Joined(lines);
    EXPECT_EQ(Sql(*target_, "XA RECOVER;").find(name), std::string::npos);
    EXPECT_EQ(Sql(*target_, "SELECT id FROM x;", database_), "1\n");
}

// Histories of earlier versions kept the GTID position alone, and an empty one where it could
// not be read. Neither tells the chain's log from one reset since, which may repeat that GTID
// position at the same place: the run begins a new chain with a full backup and says why.
TEST_F(BinlogFidelity, AnEarlierVersionsChainWithoutItsLogsIdentityBeginsANewOne) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    Write("CREATE TABLE o (id INT PRIMARY KEY) ENGINE=InnoDB;");
    for (const bool gtidKept : {true, false}) {
        SCOPED_TRACE(gtidKept ? "GTID position kept" : "no GTID position");
        CTaskListItem item = ChainTask(1);
        item.Task.ID = gtidKept ? 51 : 52;
        Full(item);
        TBackupHistoryEntry entry = Newest(item);
        entry.ServerLastLogMade = 0;
        entry.ServerLastLogSeen = 0;
        if (!gtidKept) entry.ServerLastLogGtid.clear();
        const std::wstring path = HistoryPathOf(item.Task.HistoryFilePath);
        ASSERT_EQ(ReplaceLastHistoryEntry(entry, path.substr(0, path.rfind(L'/') + 1), path), 0);
        Write("INSERT INTO o VALUES (" + std::to_string(gtidKept ? 1 : 2) + ");");
        std::vector<std::wstring> lines;
        ASSERT_EQ(Backup(item, &lines), 0) << last_;
        EXPECT_TRUE(Logged(lines, L"recorded by an earlier version")) << last_;
        EXPECT_TRUE(Logged(lines, L"this run begins a new chain with a full backup")) << last_;
        const TBackupHistoryEntry begun = Newest(item);
        EXPECT_EQ(begun.BackupTimes, 1);
        EXPECT_EQ(begun.IsFinish, 0);
        EXPECT_NE(begun.ServerLastLogMade, 0);
    }
}

}  // namespace

namespace {

// Each row change of a wide table looks up every column's name on the restoring server.
TEST_F(BinlogFidelity, WideTableDifferentialRestores) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    std::string columns = "id INT PRIMARY KEY";
    for (int i = 1; i <= 300; ++i) columns += ", c" + std::to_string(i) + " INT DEFAULT " + std::to_string(i);
    Write("CREATE TABLE w (" + columns + ") ENGINE=InnoDB; INSERT INTO w (id) VALUES (1), (2), (3);");
    CTaskListItem item = ChainTask(2);
    Full(item);
    Write(
        "SET SESSION binlog_format = ROW; UPDATE w SET c2 = c2 + 1; DELETE FROM w WHERE id = 3;"
        "INSERT INTO w (id, c300) VALUES (4, 0);");
    ASSERT_EQ(Backup(item), 0) << last_;
    const std::string expected = Values(*source_);
    Restore(Newest(item).FileList);
    EXPECT_EQ(Values(*target_), expected);
}

}  // namespace

namespace {

// Chains whose fragments must keep what the source did exactly: its transactions as they began
// and ended, the session each statement ran in, and the log the chain read. Every chain is
// restored by our restore and, file by file, by the stock client, each into an emptied
// database, and compared with the source (CHECKSUM TABLE and every value).
class ExactChain : public BinlogFidelity, public ::testing::WithParamInterface<int> {
protected:
    CTaskListItem Chain() const { return ChainTask(GetParam()); }

    // `before` runs first on the restoring connection (a session setting of the target).
    void ExpectBothRestoresEqual(const TBackupHistoryEntry& chain, const std::string& before = {}) {
        const std::string expected = Values(*source_);
        // The restores stay out of the target's log, which other tests read.
        const std::string session = "SET SESSION sql_log_bin = 0; " + before;
        Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(database_) + ";");
        CTaskListItem restore = MakeItem(RestoreTask(43, PeerConnection(*target_), chain.FileList));
        restore.Task.UseSQLCmd = 1;
        restore.Task.UseSQLCmdBegin = 1;
        restore.Task.SQLCmdBegin = Utf8ToWide(session);
        std::wstring errors;
        EXPECT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, restore), 0) << Joined(Log());
        EXPECT_EQ(Values(*target_), expected) << "our restore\n" << last_;

        Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(database_) + ";");
        // Of a differential chain the newest fragment alone follows the full backup.
        std::vector<std::wstring> files = chain.FileList;
        if (GetParam() == 2 && files.size() > 2) files = {files.front(), files.back()};
        for (const std::wstring& file : files) {
            std::string error;
            EXPECT_TRUE(RunStockClient(*target_, session + "\n" + ReadFileBytes(WideToPath(file)), {}, &error))
                << WideToUtf8(file) << ": " << error;
        }
        EXPECT_EQ(Values(*target_), expected) << "stock client";
    }

    // A connection of its own to the source, in the test's database, logging statements.
    std::unique_ptr<CMySQLEngine> Session() const {
        auto engine = std::make_unique<CMySQLEngine>();
        EXPECT_EQ(engine->Connect(PeerConnection(*source_)), 0);
        Run(*engine, "USE " + Quoted(database_));
        Run(*engine, "SET SESSION binlog_format = STATEMENT");
        return engine;
    }
    // Rows written to a log of the chain's log name until it reaches well past the place the
    // chain goes on from, so that a fragment reading on from there would find events.
    void GrowLogPast(const TBackupHistoryEntry& entry, const std::string& table) {
        for (int n = 100;
             n < 150 && Sql(*source_, "SHOW MASTER STATUS;").find(WideToUtf8(entry.ServerLastLogFile)) == 0; ++n) {
            Write("INSERT INTO " + table + " VALUES (" + std::to_string(n) + ", REPEAT('x', 3000));");
            const std::string status = Sql(*source_, "SHOW MASTER STATUS;");
            if (std::stoull(status.substr(status.find('\t') + 1)) > entry.ServerLastLogPos + 4000) break;
        }
    }

    // The next fragment refuses the log, saying `reason`, and closes the chain; the run after it
    // begins a new chain with a full backup, which a fragment follows, and both restores of
    // that chain equal the source.
    void ExpectChainEndsAndANewOneBegins(CTaskListItem& item, const std::wstring& reason, const std::string& table) {
        const int before = Newest(item).BackupTimes;
        std::vector<std::wstring> lines;
        EXPECT_NE(Backup(item, &lines), 0) << last_;
        EXPECT_TRUE(Logged(lines, reason)) << last_;
        EXPECT_TRUE(Logged(lines, L"The next run of this task begins a new chain with a full backup")) << last_;
        EXPECT_EQ(Newest(item).IsFinish, 1);
        EXPECT_EQ(Newest(item).BackupTimes, before);

        ASSERT_EQ(Backup(item, &lines), 0) << last_;
        EXPECT_TRUE(Logged(lines, L"this run begins a new chain with a full backup")) << last_;
        EXPECT_EQ(Newest(item).BackupTimes, 1);
        Write("UPDATE " + table + " SET v = 'changed' WHERE id = 1;");
        ASSERT_EQ(Backup(item), 0) << last_;
        ExpectBothRestoresEqual(Newest(item));
    }

    static void Run(CMySQLEngine& engine, const std::string& statement) {
        CMySQLDumpSession& session = engine.GetDumpSession();
        EXPECT_TRUE(session.ExecuteQuery(statement) == 0 && session.DrainResults() == 0)
            << statement << ": " << mysql_error(engine.GetHandle());
    }
};

INSTANTIATE_TEST_SUITE_P(Chains, ExactChain, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Incremental" : "Differential"; });

// Statement-format transactions beside a table without transactions: the source rolled back
// what InnoDB wrote and went back to a savepoint; a restore that commits inside them keeps
// the rows the source dropped, or fails at ROLLBACK TO.
TEST_P(ExactChain, TransactionsKeepTheirOwnBoundaries) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    Write(
        "CREATE TABLE i (id INT PRIMARY KEY, note VARCHAR(20)) ENGINE=InnoDB;"
        "CREATE TABLE m (id INT PRIMARY KEY) ENGINE=MyISAM;");
    CTaskListItem item = Chain();
    Full(item);
    Write(
        "SET SESSION binlog_format = STATEMENT;"
        "BEGIN; INSERT INTO i VALUES (1, 'rolled back'); INSERT INTO m VALUES (1);"
        " INSERT INTO i VALUES (2, 'rolled back'); ROLLBACK;"
        "BEGIN; INSERT INTO i VALUES (3, 'kept'); SAVEPOINT s; INSERT INTO i VALUES (4, 'undone');"
        " INSERT INTO m VALUES (2); ROLLBACK TO SAVEPOINT s; INSERT INTO i VALUES (5, 'kept'); COMMIT;");
    ASSERT_EQ(Backup(item), 0) << last_;
    Write("SET SESSION binlog_format = STATEMENT; INSERT INTO i VALUES (6, 'after'); INSERT INTO m VALUES (3);");
    ASSERT_EQ(Backup(item), 0) << last_;
    ASSERT_EQ(Sql(*source_, "SELECT GROUP_CONCAT(id ORDER BY id) FROM i;", database_), "3,5,6\n");
    ExpectBothRestoresEqual(Newest(item));
}

// A session that worked with autocommit off, then another one's transaction beside a table
// without transactions: turning autocommit back on must not commit the second transaction
// before its ROLLBACK.
TEST_P(ExactChain, ATransactionAfterASessionWithoutAutocommitKeepsItsRollback) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    Write(
        "CREATE TABLE i (id INT PRIMARY KEY, note VARCHAR(20)) ENGINE=InnoDB;"
        "CREATE TABLE m (id INT PRIMARY KEY) ENGINE=MyISAM;");
    CTaskListItem item = Chain();
    Full(item);
    Write(
        "SET SESSION binlog_format = STATEMENT; SET SESSION autocommit = 0;"
        "INSERT INTO i VALUES (1, 'kept'); INSERT INTO m VALUES (1); COMMIT;");
    Write(
        "SET SESSION binlog_format = STATEMENT;"
        "BEGIN; INSERT INTO i VALUES (2, 'rolled back'); INSERT INTO m VALUES (2); ROLLBACK;"
        "INSERT INTO i VALUES (3, 'kept');");
    ASSERT_EQ(Backup(item), 0) << last_;
    ASSERT_EQ(Sql(*source_, "SELECT GROUP_CONCAT(id ORDER BY id) FROM i;", database_), "1,3\n");
    ExpectBothRestoresEqual(Newest(item));
}

// Session state the server stops logging once it is back at its default (auto-increment
// steps, month names), CONNECTION_ID() and two sessions' temporary tables of one name.
TEST_P(ExactChain, EveryStatementRunsInItsOwnSession) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    Write("CREATE TABLE a (id INT AUTO_INCREMENT PRIMARY KEY, note VARCHAR(60)) ENGINE=InnoDB;");
    CTaskListItem item = Chain();
    Full(item);
    Write(
        "SET SESSION binlog_format = STATEMENT;"
        "SET SESSION auto_increment_increment = 5; INSERT INTO a (note) VALUES ('by five'), ('by five');"
        "SET SESSION auto_increment_increment = 1; INSERT INTO a (note) VALUES ('by one'), ('by one');"
        "SET SESSION lc_time_names = 'de_DE'; INSERT INTO a (note) VALUES (DATE_FORMAT('2024-03-01', '%M'));"
        "SET SESSION lc_time_names = DEFAULT; INSERT INTO a (note) VALUES (DATE_FORMAT('2024-03-01', '%M'));"
        "INSERT INTO a (note) VALUES (CONCAT('connection ', CONNECTION_ID()));");
    ASSERT_EQ(Backup(item), 0) << last_;
    {
        const std::unique_ptr<CMySQLEngine> one = Session(), two = Session();
        Run(*one, "CREATE TEMPORARY TABLE tmp (v VARCHAR(30))");
        Run(*one, "INSERT INTO tmp VALUES ('first session')");
        Run(*two, "CREATE TEMPORARY TABLE tmp (v VARCHAR(30))");
        Run(*two, "INSERT INTO tmp VALUES ('second session')");
        Run(*one, "INSERT INTO a (note) SELECT CONCAT(v, ' ', CONNECTION_ID()) FROM tmp");
        Run(*two, "INSERT INTO a (note) SELECT CONCAT(v, ' ', CONNECTION_ID()) FROM tmp");
    }
    ASSERT_EQ(Backup(item), 0) << last_;
    EXPECT_NE(Sql(*source_, "SELECT COUNT(*) FROM a WHERE note = 'März';", database_), "0\n");
    ExpectBothRestoresEqual(Newest(item));
}

// Both hours of the night the clocks go back, written by rows and by statements, restored
// into a session of a zone with daylight saving.
TEST_P(ExactChain, TimestampsKeepTheirInstantInAZoneWithDaylightSaving) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    ASSERT_EQ(Sql(*target_, "SELECT COUNT(*) FROM mysql.time_zone_name WHERE Name = 'Europe/Berlin';"), "1\n");
    Write("CREATE TABLE z (id INT PRIMARY KEY, ts TIMESTAMP NULL, how VARCHAR(10)) ENGINE=InnoDB;");
    CTaskListItem item = Chain();
    Full(item);
    Write(
        "SET SESSION time_zone = '+00:00';"
        "SET SESSION binlog_format = ROW;"
        "INSERT INTO z VALUES (1, '2024-10-27 00:30:00', 'row'), (2, '2024-10-27 01:30:00', 'row');"
        "UPDATE z SET how = 'row late' WHERE ts = '2024-10-27 01:30:00';"
        "SET SESSION binlog_format = STATEMENT;"
        "INSERT INTO z VALUES (3, '2024-10-27 00:30:00', 'stmt'), (4, '2024-10-27 01:30:00', 'stmt');"
        "SET SESSION time_zone = 'SYSTEM'; INSERT INTO z VALUES (5, NULL, 'no zone');");
    ASSERT_EQ(Backup(item), 0) << last_;
    ExpectBothRestoresEqual(Newest(item), "SET SESSION time_zone = 'Europe/Berlin';");
}

// XA transactions on a source of the test alone, whose log no other test reads: one prepared in one
// window and committed in the next, one committed in one phase, one prepared and rolled back.
// The first follows a statement of a database the chain does not keep: its XA statements are
// kept all the same.
TEST_P(ExactChain, XaTransactionsReplay) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    const std::string other = dropSource_->Add(UniqueDatabaseName("tw_other"));
    Sql(*source_, "CREATE DATABASE " + Quoted(other) + ";");
    Write("CREATE TABLE x (id INT PRIMARY KEY) ENGINE=InnoDB;");
    const auto xid = [&](int n) { return "'" + database_ + "_" + std::to_string(n) + "'"; };
    CTaskListItem item = Chain();
    Full(item);
    Write("USE " + Quoted(other) + "; CREATE TABLE o (id INT); USE " + Quoted(database_) +
          ";"
          "XA START " +
          xid(1) + "; INSERT INTO x VALUES (1); XA END " + xid(1) + "; XA PREPARE " + xid(1) + ";");
    ASSERT_EQ(Backup(item), 0) << last_;
    Write("XA COMMIT " + xid(1) +
          ";"
          "XA START " +
          xid(2) + "; INSERT INTO x VALUES (2); XA END " + xid(2) + "; XA COMMIT " + xid(2) +
          " ONE PHASE;"
          "XA START " +
          xid(3) + "; INSERT INTO x VALUES (3); XA END " + xid(3) + "; XA PREPARE " + xid(3) +
          ";"
          "XA ROLLBACK " +
          xid(3) + "; INSERT INTO x VALUES (4);");
    ASSERT_EQ(Backup(item), 0) << last_;
    ASSERT_EQ(Sql(*source_, "SELECT GROUP_CONCAT(id ORDER BY id) FROM x;", database_), "1,2,4\n");
    ExpectBothRestoresEqual(Newest(item));
    EXPECT_EQ(Sql(*target_, "XA RECOVER;").find(database_), std::string::npos) << "a prepared transaction is left";
}

// RESET MASTER on a source of the test alone: the chain's log name comes back, holding other events.
TEST_P(ExactChain, AResetLogEndsTheChainAndTheNextRunBeginsANewOne) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    Sql(*source_, "RESET MASTER;");
    Write("CREATE TABLE r (id INT PRIMARY KEY, v TEXT) ENGINE=InnoDB;");
    CTaskListItem item = Chain();
    Full(item);
    EXPECT_FALSE(Newest(item).ServerLastLogGtid.empty());
    EXPECT_NE(Newest(item).ServerLastLogMade, 0);
    Write("INSERT INTO r VALUES (1, 'first');");
    ASSERT_EQ(Backup(item), 0) << last_;
    const TBackupHistoryEntry before = Newest(item);
    Sql(*source_, "RESET MASTER;");
    // The new log of the same name grows past the place the chain goes on from.
    for (int n = 2; n < 50 && Sql(*source_, "SHOW MASTER STATUS;").find(WideToUtf8(before.ServerLastLogFile)) == 0;
         ++n) {
        Write("INSERT INTO r VALUES (" + std::to_string(n) + ", REPEAT('x', 3000));");
        const std::string status = Sql(*source_, "SHOW MASTER STATUS;");
        if (std::stoull(status.substr(status.find('\t') + 1)) > before.ServerLastLogPos + 4000) break;
    }
    ExpectTheChainEnds(item, L"is not the log the chain read");
    Write("UPDATE r SET v = 'changed' WHERE id = 1;");
    ASSERT_EQ(Backup(item), 0) << last_;
    ExpectBothRestoresEqual(Newest(item));
}

// Statement text in gbk whose characters end in 0x5C (a backslash in ASCII), one of them right
// before a closing quote, and a procedure, a function, a trigger and an event each written on
// one line: the stock client reads a script in its own character set and ends a statement at
// any ";", so the fragment must tell it the character set and frame such statements.
TEST_P(ExactChain, GbkTextAndOneLineBodiesReplayInTheStockClient) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    Write("CREATE TABLE g (id INT PRIMARY KEY, v VARCHAR(40)) DEFAULT CHARSET=gbk ENGINE=InnoDB;");
    CTaskListItem item = Chain();
    Full(item);
    {
        const std::unique_ptr<CMySQLEngine> session = Session();
        Run(*session, "SET NAMES gbk");
        // 0x955C and 0x815C are gbk characters; the text around them is ASCII and utf8 alike.
        Run(*session, "INSERT INTO g VALUES (1, '\x95\x5C'), (2, 'a\x81\x5C;b\x95\x5C')");
        Run(*session, "UPDATE g SET v = CONCAT(v, '\x95\x5C\x95\x5C') WHERE id = 2");
        Run(*session, "SET NAMES utf8mb4");
        Run(*session, "INSERT INTO g VALUES (3, 'caf\xC3\xA9 \\\\ done')");
        Run(*session,
            "CREATE PROCEDURE p1() BEGIN INSERT INTO g VALUES (10, 'p;'); INSERT INTO g VALUES (11, 'q'); END");
        Run(*session,
            "CREATE FUNCTION f1(x INT) RETURNS INT DETERMINISTIC BEGIN DECLARE y INT; SET y = x + 1; RETURN y; END");
        Run(*session,
            "CREATE TRIGGER t1 BEFORE INSERT ON g FOR EACH ROW BEGIN SET NEW.v = CONCAT(NEW.v, '!'); "
            "SET NEW.v = UPPER(NEW.v); END");
        Run(*session,
            "CREATE EVENT e1 ON SCHEDULE EVERY 1 DAY DISABLE DO BEGIN DELETE FROM g WHERE id = 0; "
            "DELETE FROM g WHERE id < 0; END");
        Run(*session, "CALL p1()");
        Run(*session, "INSERT INTO g VALUES (12, f1(1))");
    }
    ASSERT_EQ(Backup(item), 0) << last_;
    const TBackupHistoryEntry chain = Newest(item);
    const std::string fragment = ReadFileBytes(WideToPath(chain.FileList.back()));
    EXPECT_NE(fragment.find("/*!\\C gbk */;"), std::string::npos);
    ExpectBothRestoresEqual(chain);
    const std::string programs =
        "SELECT ROUTINE_NAME, ROUTINE_DEFINITION FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '" +
        Escaped(database_) +
        "' ORDER BY 1; SELECT TRIGGER_NAME, ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE "
        "TRIGGER_SCHEMA = '" +
        Escaped(database_) +
        "'; SELECT EVENT_NAME, EVENT_DEFINITION FROM information_schema.EVENTS WHERE "
        "EVENT_SCHEMA = '" +
        Escaped(database_) + "';";
    EXPECT_EQ(Sql(*target_, programs), Sql(*source_, programs));
}

// Another database's statements are left out of the fragment, and with them whatever framing
// they needed; what frames or reads the chosen database's statements stays. That database's
// name holds a ";", so each USE of it is framed by DELIMITER lines, and its session's
// character set is not the one the chosen database's gbk text needs next.
TEST_P(ExactChain, AnotherDatabasesFramedUseAndCharsetLeaveTheChosenStatementsWhole) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    const std::string other = dropSource_->Add(UniqueDatabaseName("tw_other") + " ;x");
    Sql(*source_, "CREATE DATABASE " + Quoted(other) + "; CREATE TABLE " + Quoted(other) + ".o (v VARCHAR(20));");
    Write("CREATE TABLE g (id INT PRIMARY KEY, v VARCHAR(40)) DEFAULT CHARSET=gbk ENGINE=InnoDB;");
    CTaskListItem item = Chain();
    Full(item);
    {
        const std::unique_ptr<CMySQLEngine> mine = Session();
        CMySQLEngine elsewhere;
        ASSERT_EQ(elsewhere.Connect(PeerConnection(*source_)), 0);
        Run(elsewhere, "USE " + Quoted(other));
        Run(elsewhere, "SET SESSION binlog_format = STATEMENT");
        Run(elsewhere, "SET NAMES latin1");
        Run(elsewhere, "INSERT INTO o VALUES ('a;b')");
        Run(*mine, "SET NAMES gbk");
        // 0x955C is a gbk character whose second byte reads as a backslash in utf8.
        Run(*mine, "INSERT INTO g VALUES (1, '\x95\x5C'), (2, 'x;\x95\x5C')");
        Run(elsewhere, "INSERT INTO o VALUES ('c;d')");
        Run(*mine, "INSERT INTO g VALUES (3, 'after\x95\x5C')");
    }
    ASSERT_EQ(Backup(item), 0) << last_;
    const std::string fragment = ReadFileBytes(WideToPath(Newest(item).FileList.back()));
    EXPECT_EQ(fragment.find("'a;b'"), std::string::npos);
    ExpectBothRestoresEqual(Newest(item));
}

// Another database's XA transactions leave nothing in the fragment: their boundaries alone
// would replay as empty transactions, one of them left prepared on the target under an
// identifier that may be taken there. The chosen database's own XA transaction stays whole.
TEST_P(ExactChain, AnotherDatabasesXaTransactionsLeaveNoTrace) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    const std::string other = dropSource_->Add(UniqueDatabaseName("tw_other_xa"));
    Sql(*source_, "CREATE DATABASE " + Quoted(other) + "; CREATE TABLE " + Quoted(other) +
                      ".o (id INT PRIMARY KEY) ENGINE=InnoDB;");
    Write("CREATE TABLE x (id INT PRIMARY KEY) ENGINE=InnoDB;");
    CTaskListItem item = Chain();
    Full(item);
    const std::string tag = std::to_string(::getpid()) + "_" + std::to_string(GetParam());
    const auto xid = [&](const char* name) { return std::string("tw_") + name + "_" + tag; };
    const std::string table = Quoted(other) + ".o";
    Sql(*source_, "XA START '" + xid("committed") + "'; INSERT INTO " + table + " VALUES (1); XA END '" +
                      xid("committed") + "'; XA PREPARE '" + xid("committed") + "'; XA COMMIT '" + xid("committed") +
                      "';");
    Sql(*source_, "XA START '" + xid("undone") + "'; INSERT INTO " + table + " VALUES (2); XA END '" + xid("undone") +
                      "'; XA PREPARE '" + xid("undone") + "'; XA ROLLBACK '" + xid("undone") + "';");
    Sql(*source_, "XA START '" + xid("onephase") + "'; INSERT INTO " + table + " VALUES (3); XA END '" +
                      xid("onephase") + "'; XA COMMIT '" + xid("onephase") + "' ONE PHASE;");
    // Logged as rows, which are left out by their table as statements are by their database.
    Sql(*source_, "SET SESSION binlog_format = ROW; XA START '" + xid("rows") + "'; INSERT INTO " + table +
                      " VALUES (5); XA END '" + xid("rows") + "'; XA PREPARE '" + xid("rows") + "'; XA COMMIT '" +
                      xid("rows") + "';");
    Write("XA START '" + xid("mine") + "'; INSERT INTO x VALUES (1); XA END '" + xid("mine") + "'; XA PREPARE '" +
          xid("mine") + "'; XA COMMIT '" + xid("mine") + "';");
    // Left prepared on the source when the fragment ends: not the fragment's to name. Rolled
    // back out of the log, which other tests' chains read from places after its start.
    struct RolledBack {
        const MariaDbPeer& peer;
        std::string xid;
        ~RolledBack() { RunStockClient(peer, "SET SESSION sql_log_bin = 0; XA ROLLBACK '" + xid + "';"); }
    } left{*source_, xid("left")};
    Sql(*source_, "XA START '" + xid("left") + "'; INSERT INTO " + table + " VALUES (4); XA END '" + xid("left") +
                      "'; XA PREPARE '" + xid("left") + "';");
    std::vector<std::wstring> lines;
    ASSERT_EQ(Backup(item, &lines), 0) << last_;
    EXPECT_FALSE(Logged(lines, L"was prepared and not yet ended")) << last_;
    std::string fragment = ReadFileBytes(WideToPath(Newest(item).FileList.back()));
    for (char& c : fragment) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto holds = [&](const char* name) {
        std::string hex = HexOf(xid(name));
        for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return fragment.find(hex) != std::string::npos;
    };
    for (const char* name : {"committed", "undone", "onephase", "rows", "left"}) EXPECT_FALSE(holds(name)) << name;
    EXPECT_TRUE(holds("mine"));
    ExpectBothRestoresEqual(Newest(item));
    EXPECT_EQ(Sql(*target_, "XA RECOVER;").find(tag), std::string::npos);
}

// Another database's XA transactions ended in a later window than the one they were prepared
// in: one prepared before the full backup and rolled back, two prepared in the first fragment's
// window, all ended in the second's (the commit of one prepared before the chain began ends the
// chain, see below). The chain's files end only what they prepared: another ending would fail
// where the stock client replays the fragment, which stops there, or end the target's own
// transaction of that identifier. On a source of the test alone: a commit of a transaction
// prepared before another test's full backup would end that test's chain.
TEST_P(ExactChain, EndsOfXaTransactionsTheChainDidNotPrepareLeaveNoTrace) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    const std::string other = dropTarget_->Add(dropSource_->Add(UniqueDatabaseName("tw_other_xa")));
    const std::string o = Quoted(other) + ".o";
    for (const MariaDbPeer* peer : {&*source_, &*target_})
        Sql(*peer, "SET SESSION sql_log_bin = 0; CREATE DATABASE " + Quoted(other) + "; CREATE TABLE " + o +
                       " (id INT PRIMARY KEY) ENGINE=InnoDB;");
    Write("CREATE TABLE x (id INT PRIMARY KEY) ENGINE=InnoDB;");
    const std::string tag = std::to_string(::getpid()) + "_" + std::to_string(GetParam());
    const auto xid = [&](const char* name) { return std::string("tw_") + name + "_" + tag; };
    const char* const names[] = {"early_undone", "early_done", "undone", "done"};
    PreparedXa onSource(*source_);
    onSource.Prepare(xid("early_undone"), "INSERT INTO " + o + " VALUES (1);");
    onSource.Prepare(xid("early_done"), "INSERT INTO " + o + " VALUES (2);");
    CTaskListItem item = Chain();
    Full(item);
    onSource.Prepare(xid("undone"), "INSERT INTO " + o + " VALUES (3);");
    onSource.Prepare(xid("done"), "INSERT INTO " + o + " VALUES (4);");
    Write("INSERT INTO x VALUES (1);");
    ASSERT_EQ(Backup(item), 0) << last_;
    Sql(*source_, "XA ROLLBACK '" + xid("early_undone") + "'; XA ROLLBACK '" + xid("undone") + "'; XA COMMIT '" +
                      xid("done") + "';");
    Write("INSERT INTO x VALUES (2);");
    ASSERT_EQ(Backup(item), 0) << last_;

    const auto upper = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    for (const std::wstring& file : Newest(item).FileList) {
        const std::string bytes = upper(ReadFileBytes(WideToPath(file)));
        for (const char* name : names)
            EXPECT_EQ(bytes.find(HexOf(xid(name))), std::string::npos) << WideToUtf8(file) << " holds " << name;
    }

    // The target holds a transaction of each identifier, prepared by a session of its own.
    PreparedXa onTarget(*target_);
    int row = 10;
    for (const char* name : names)
        onTarget.Prepare(xid(name), "INSERT INTO " + o + " VALUES (" + std::to_string(++row) + ");",
                         "SET SESSION sql_log_bin = 0; ");
    ExpectBothRestoresEqual(Newest(item));
    const std::string recovered = Sql(*target_, "XA RECOVER;");
    for (const char* name : names) EXPECT_NE(recovered.find(xid(name)), std::string::npos) << name << " was ended";
}

// An XA transaction of the chosen database prepared before the full backup, whose snapshot
// cannot see its changes, and committed in a later window: no file of the chain holds them,
// and the server does not tell which databases a prepared transaction changed. The fragment
// that meets its commit ends the chain, and the next run's full backup holds them. On a source
// of the test alone, as above.
TEST_P(ExactChain, TheCommitOfAnXaTransactionPreparedBeforeTheFullBackupEndsTheChain) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    Write("CREATE TABLE x (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB; INSERT INTO x VALUES (1, 'one');");
    const std::string xid = "tw_early_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam());
    PreparedXa onSource(*source_);
    onSource.Prepare(xid, "INSERT INTO " + Quoted(database_) + ".x VALUES (2, 'prepared early');");
    CTaskListItem item = Chain();
    Full(item);
    Write("INSERT INTO x VALUES (3, 'first window');");
    ASSERT_EQ(Backup(item), 0) << last_;
    Sql(*source_, "XA COMMIT '" + xid + "';");
    Write("INSERT INTO x VALUES (4, 'second window');");
    ExpectChainEndsAndANewOneBegins(item, L"which was prepared before this backup chain began", "x");
    EXPECT_EQ(Sql(*target_, "SELECT v FROM x WHERE id = 2;", database_), "prepared early\n");
}

// A chain carries the XA transactions of other objects it left out while they are prepared, up
// to a bound; one more would have to be written as an empty branch, which the target rolls back
// at its prepare, so that its end fails there (ours and the stock client's restore). At the
// bound the chain ends, and the next run's full backup begins a new one. The bound is lowered
// to three here, so that real transactions reach it: three left out by the first fragment and
// carried, the fourth in the second's window.
TEST_F(BinlogFidelity, AChainThatWouldCarryTooManyLeftOutXaTransactionsEnds) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    struct Bound {
        Bound() { EmptyXaHold::SetMostCarried(3); }
        ~Bound() { EmptyXaHold::SetMostCarried(EmptyXaHold::kMostCarried); }
    } bound;
    const std::string other = dropSource_->Add(UniqueDatabaseName("tw_other_xa"));
    Sql(*source_, "CREATE DATABASE " + Quoted(other) + "; CREATE TABLE " + Quoted(other) +
                      ".o (id INT PRIMARY KEY) ENGINE=InnoDB;");
    Write("CREATE TABLE x (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB; INSERT INTO x VALUES (1, 'one');");
    CTaskListItem item = ChainTask(1);
    Full(item);
    const std::string tag = std::to_string(::getpid());
    PreparedXa onSource(*source_);
    for (int i = 1; i <= 3; ++i)
        onSource.Prepare("tw_left_" + tag + "_" + std::to_string(i),
                         "INSERT INTO " + Quoted(other) + ".o VALUES (" + std::to_string(i) + ");");
    Write("INSERT INTO x VALUES (2, 'beside them');");
    ASSERT_EQ(Backup(item), 0) << last_;
    EXPECT_EQ(Newest(item).XaLeftOut.size(), 3u);
    onSource.Prepare("tw_left_" + tag + "_4", "INSERT INTO " + Quoted(other) + ".o VALUES (4);");
    Write("INSERT INTO x VALUES (3, 'beside it');");
    std::vector<std::wstring> lines;
    EXPECT_NE(Backup(item, &lines), 0) << last_;
    EXPECT_TRUE(Logged(lines, L"more than 3 XA transactions of objects it does not back up")) << last_;
    EXPECT_TRUE(Logged(lines, L"The next run of this task begins a new chain with a full backup")) << last_;
    EXPECT_EQ(Newest(item).IsFinish, 1);
    ASSERT_EQ(Backup(item, &lines), 0) << last_;
    EXPECT_TRUE(Logged(lines, L"this run begins a new chain with a full backup")) << last_;
    EXPECT_EQ(Newest(item).BackupTimes, 1);
    Write("INSERT INTO x VALUES (4, 'after');");
    ASSERT_EQ(Backup(item), 0) << last_;
    const std::string expected = Values(*source_);
    Restore(Newest(item).FileList);
    EXPECT_EQ(Values(*target_), expected) << "our restore";
    Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(database_) + ";");
    for (const std::wstring& file : Newest(item).FileList) {
        std::string error;
        EXPECT_TRUE(RunStockClient(*target_, "SET SESSION sql_log_bin = 0;\n" + ReadFileBytes(WideToPath(file)), {},
                                   &error))
            << WideToUtf8(file) << ": " << error;
    }
    EXPECT_EQ(Values(*target_), expected) << "stock client";
}

// A full backup right after RESET MASTER begins its chain at an empty GTID position. A second
// reset, then rows: the new log of the same name holds events at the chain's place, and a
// fragment reading on from there would lose the row written before that reset.
TEST_P(ExactChain, ASecondResetAfterAFullBackupAtAnEmptyGtidPositionEndsTheChain) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    Write("CREATE TABLE r (id INT PRIMARY KEY, v TEXT) ENGINE=InnoDB;");
    Sql(*source_, "RESET MASTER;");
    CTaskListItem item = Chain();
    Full(item);
    const TBackupHistoryEntry full = Newest(item);
    EXPECT_EQ(full.ServerLastLogGtid, L"");
    EXPECT_NE(full.ServerLastLogMade, 0);
    Write("INSERT INTO r VALUES (1, 'before the second reset');");
    // A log made in the same second as the one it replaces would look the same.
    WaitForNextServerSecond(*source_);
    Sql(*source_, "RESET MASTER;");
    GrowLogPast(full, "r");
    ExpectChainEndsAndANewOneBegins(item, L"is not the log the chain read", "r");
}

// A reset log still shorter than the place the chain goes on from is told by its size alone,
// with or without GTIDs, however soon after the log it replaces it was made.
TEST_P(ExactChain, AResetLogShorterThanTheChainsPlaceEndsTheChain) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    Write("CREATE TABLE r (id INT PRIMARY KEY, v TEXT) ENGINE=InnoDB; INSERT INTO r VALUES (1, REPEAT('x', 5000));");
    CTaskListItem item = Chain();
    Full(item);
    Sql(*source_, "RESET MASTER;");
    Write("INSERT INTO r VALUES (2, 'after the reset');");
    ExpectChainEndsAndANewOneBegins(item, L"bytes of its log", "r");
}

// Two transactions of equal size around a reset: the new log holds the same GTID ending at the
// same place as the one the chain went on from, so only the log's own identity tells them apart.
TEST_P(ExactChain, TheSameGtidAtTheSamePlaceOfAResetLogEndsTheChain) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    Write("CREATE TABLE r (id INT PRIMARY KEY, v VARCHAR(10)) ENGINE=InnoDB;");
    Sql(*source_, "RESET MASTER;");
    Write("SET SESSION binlog_format = STATEMENT; INSERT INTO r VALUES (1, 'one');");
    CTaskListItem item = Chain();
    Full(item);
    const TBackupHistoryEntry full = Newest(item);
    ASSERT_FALSE(full.ServerLastLogGtid.empty());
    WaitForNextServerSecond(*source_);
    Sql(*source_, "RESET MASTER;");
    Write("SET SESSION binlog_format = STATEMENT; INSERT INTO r VALUES (2, 'two');");
    const std::string file = WideToUtf8(full.ServerLastLogFile);
    const std::string place = "'" + file + "', " + std::to_string(full.ServerLastLogPos);
    ASSERT_EQ(
        Sql(*source_, "SHOW MASTER STATUS;").substr(0, file.size() + 1 + std::to_string(full.ServerLastLogPos).size()),
        file + "\t" + std::to_string(full.ServerLastLogPos));
    ASSERT_EQ(Sql(*source_, "SELECT BINLOG_GTID_POS(" + place + ");"), WideToUtf8(full.ServerLastLogGtid) + "\n");
    Write("SET SESSION binlog_format = STATEMENT; INSERT INTO r VALUES (3, 'six');");
    ExpectChainEndsAndANewOneBegins(item, L"is not the log the chain read", "r");
}

// The same reset, under a chain recorded by an earlier version that kept the GTID position but
// not when its log was made: the GTID position at the chain's place is the reset log's too, so
// the chain cannot go on; the run begins a new one, whose full backup holds the row written in
// the reset log.
TEST_P(ExactChain, AnEarlierVersionsChainAtTheSameGtidOfAResetLogBeginsANewOne) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    Write("CREATE TABLE r (id INT PRIMARY KEY, v VARCHAR(10)) ENGINE=InnoDB;");
    Sql(*source_, "RESET MASTER;");
    Write("SET SESSION binlog_format = STATEMENT; INSERT INTO r VALUES (1, 'one');");
    CTaskListItem item = Chain();
    Full(item);
    TBackupHistoryEntry full = Newest(item);
    ASSERT_FALSE(full.ServerLastLogGtid.empty());
    full.ServerLastLogMade = 0;
    full.ServerLastLogSeen = 0;
    const std::wstring path = HistoryPathOf(item.Task.HistoryFilePath);
    ASSERT_EQ(ReplaceLastHistoryEntry(full, path.substr(0, path.rfind(L'/') + 1), path), 0);
    WaitForNextServerSecond(*source_);
    Sql(*source_, "RESET MASTER;");
    Write("SET SESSION binlog_format = STATEMENT; INSERT INTO r VALUES (2, 'two');");
    const std::string file = WideToUtf8(full.ServerLastLogFile);
    ASSERT_EQ(Sql(*source_, "SELECT BINLOG_GTID_POS('" + file + "', " + std::to_string(full.ServerLastLogPos) + ");"),
              WideToUtf8(full.ServerLastLogGtid) + "\n");
    Write("SET SESSION binlog_format = STATEMENT; INSERT INTO r VALUES (3, 'six');");
    std::vector<std::wstring> lines;
    ASSERT_EQ(Backup(item, &lines), 0) << last_;
    EXPECT_TRUE(Logged(lines, L"recorded by an earlier version")) << last_;
    EXPECT_EQ(Newest(item).BackupTimes, 1);
    Write("UPDATE r SET v = 'changed' WHERE id = 1;");
    ASSERT_EQ(Backup(item), 0) << last_;
    ExpectBothRestoresEqual(Newest(item));
}

// LOAD DATA logged as a statement carries its file in the log, which cannot be replayed: the
// chain ends there, even for a task that goes on after errors, and the next run begins a new
// one whose full backup holds the loaded rows. On a source of the test alone: every window over
// a shared log would meet the event.
TEST_P(ExactChain, LoadDataEndsTheChainAndTheNextRunBeginsANewOne) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    Write("CREATE TABLE l (id INT PRIMARY KEY, v VARCHAR(10)) ENGINE=InnoDB;");
    CTaskListItem item = Chain();
    item.Task.BackupOptions.AdvancedSettings.ContinueEvenIfError = 1;
    Full(item);
    const std::string file = (temp_.path() / "rows.txt").string();
    WriteFileBytes(file, "1\tone\n2\ttwo\n");
    Write("SET SESSION binlog_format = STATEMENT; LOAD DATA INFILE '" + Escaped(file) + "' INTO TABLE l;");
    std::vector<std::wstring> lines;
    EXPECT_NE(Backup(item, &lines), 0) << last_;
    EXPECT_TRUE(Logged(lines, L"LOAD DATA")) << last_;
    EXPECT_TRUE(Logged(lines, L"The next run of this task begins a new chain with a full backup")) << last_;
    EXPECT_EQ(Newest(item).IsFinish, 1);

    ASSERT_EQ(Backup(item, &lines), 0) << last_;
    EXPECT_TRUE(Logged(lines, L"this run begins a new chain with a full backup")) << last_;
    EXPECT_EQ(Newest(item).BackupTimes, 1);
    Write("INSERT INTO l VALUES (3, 'three');");
    ASSERT_EQ(Backup(item), 0) << last_;
    ExpectBothRestoresEqual(Newest(item));
}

// A backup of one database keeps a statement by the objects it names, whatever database it ran
// in: one run there that writes another database's table is left out, one run in another
// database that writes a table of this one is kept.
TEST_F(BinlogFidelity, StatementsAreChosenByTheObjectsTheyName) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    const std::string other = dropSource_->Add(UniqueDatabaseName("tw_other"));
    Sql(*source_, "CREATE DATABASE " + Quoted(other) + "; CREATE TABLE " + Quoted(other) + ".t (v VARCHAR(20));");
    Write("CREATE TABLE s (v VARCHAR(20)) ENGINE=InnoDB;");
    CTaskListItem item = ChainTask(1);
    Full(item);
    Write("SET SESSION binlog_format = STATEMENT; INSERT INTO " + Quoted(other) +
          ".t VALUES ('dropped cross'); INSERT INTO s VALUES ('kept own');");
    Sql(*source_,
        "SET SESSION binlog_format = STATEMENT; INSERT INTO " + Quoted(database_) +
            ".s VALUES ('kept cross'); INSERT INTO t VALUES ('dropped other');",
        other);
    // Account statements run in no database: they belong to the server's own, not chosen here.
    const std::string account = "tw_nodb_" + std::to_string(::getpid());
    Sql(*source_, "CREATE USER '" + account + "'@'localhost'; GRANT SELECT ON *.* TO '" + account +
                      "'@'localhost'; DROP USER '" + account + "'@'localhost';");
    ASSERT_EQ(Backup(item), 0) << last_;
    const std::string fragment = ReadFileBytes(WideToPath(Newest(item).FileList.back()));
    for (const char* kept : {"'kept cross'", "'kept own'"}) EXPECT_NE(fragment.find(kept), std::string::npos) << kept;
    EXPECT_EQ(fragment.find(account), std::string::npos);
    for (const char* dropped : {"'dropped cross'", "'dropped other'"})
        EXPECT_EQ(fragment.find(dropped), std::string::npos) << dropped;
}

// Of a chain of one chosen table, an XA transaction logged as rows that wrote only another
// table of the same database leaves nothing: its empty branch would be rolled back at XA
// PREPARE on the target, and the restore would then fail at its XA COMMIT.
TEST_P(ExactChain, AnXaTransactionOfAnotherTablesRowsLeavesNoTrace) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    Write("CREATE TABLE x (id INT PRIMARY KEY) ENGINE=InnoDB; CREATE TABLE y (id INT PRIMARY KEY) ENGINE=InnoDB;");
    CTaskListItem item = Chain();
    TDatabaseItem& chosen = item.Task.BackupOptions.arrDatabase[0];
    chosen.BackupNewContents = 0;
    chosen.arrTableList.push_back(TDatabaseObjectItem{});
    chosen.arrTableList.back().Name = L"x";
    Full(item);
    const std::string xid = "tw_other_table_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam());
    Write("SET SESSION binlog_format = ROW; XA START '" + xid + "'; INSERT INTO y VALUES (1); XA END '" + xid +
          "'; XA PREPARE '" + xid + "'; XA COMMIT '" + xid + "'; INSERT INTO x VALUES (1);");
    ASSERT_EQ(Backup(item), 0) << last_;
    std::string hex = HexOf(xid);
    std::string fragment = ReadFileBytes(WideToPath(Newest(item).FileList.back()));
    for (char& c : fragment) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(fragment.find(hex), std::string::npos);

    Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(database_) + ";");
    CTaskListItem restore = MakeItem(RestoreTask(43, PeerConnection(*target_), Newest(item).FileList));
    restore.Task.UseSQLCmd = 1;
    restore.Task.UseSQLCmdBegin = 1;
    restore.Task.SQLCmdBegin = L"SET SESSION sql_log_bin = 0;";
    std::wstring errors;
    EXPECT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, restore), 0) << Joined(Log());
    EXPECT_EQ(Sql(*target_, "SELECT id FROM x;", database_), "1\n");
}

// Statement text with raw CR LF, CR CR LF, a lone CR and a NUL byte, in literals and in the body
// of a stored procedure, written by statements and by a prepared statement under
// NO_BACKSLASH_ESCAPES (whose parameters the server logs unescaped): every byte comes back,
// through our restore and through the stock client's. A procedure of the full backup has CR LF
// line ends as well.
TEST_P(ExactChain, StatementTextKeepsEveryByte) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    Write("CREATE TABLE b (id INT PRIMARY KEY, v VARBINARY(40)) ENGINE=InnoDB;");
    Run(*Session(), "CREATE PROCEDURE full_p()\r\nBEGIN\r\n  SELECT 'in the full\r\n';\r\nEND");
    CTaskListItem item = Chain();
    Full(item);
    {
        const std::unique_ptr<CMySQLEngine> session = Session();
        Run(*session, "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')");
        const std::string values[] = {"a\r\nb", "a\r\r\nb", "a\rb", std::string("a\0b", 3), std::string("\r\n\0\r", 4)};
        int id = 0;
        for (const std::string& value : values)
            Run(*session, "INSERT INTO b VALUES (" + std::to_string(++id) + ", '" + value + "')");
        Run(*session, "PREPARE s FROM 'INSERT INTO b VALUES (?, ?)'");
        for (const std::string& value : values) {
            Run(*session, "SET @v = X'" + HexOf(value) + "'");
            Run(*session, "EXECUTE s USING " + std::to_string(++id) + ", @v");
        }
        Run(*session, "CREATE PROCEDURE chain_p()\r\nBEGIN\r\n  SELECT 'a\r\r\nb\rc';\r\nEND");
    }
    ASSERT_EQ(Backup(item), 0) << last_;
    ASSERT_EQ(Sql(*source_, "SELECT COUNT(*) FROM b;", database_), "10\n");
    ExpectBothRestoresEqual(Newest(item));
    const std::string bodies =
        "SELECT name, HEX(body) FROM mysql.proc WHERE db = '" + Escaped(database_) + "' ORDER BY name;";
    const std::string expected = Sql(*source_, bodies);
    EXPECT_NE(expected.find(HexOf("\r\n  SELECT 'a\r\r\nb\rc';\r\n")), std::string::npos) << expected;
    // The stock client's restore was the last.
    EXPECT_EQ(Sql(*target_, bodies), expected) << "stock client";
    Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(database_) + ";");
    Restore(Newest(item).FileList);
    EXPECT_EQ(Sql(*target_, bodies), expected) << "our restore";
}

// Two resets of the binary log around a full backup, the first two steps in one second where the
// machine is quick enough: a row written before the second reset is in no log the chain can read.
// The full backup takes its place only once the server's clock has passed the second its log
// was made, so that the second reset's log is of a later second.
TEST_P(ExactChain, TwoResetsAroundAFullBackupEndTheChain) {
    TW_REQUIRE_PEERS_FOUND(PrivateSource("binlog"), "MARIADB");
    Write("CREATE TABLE r (id INT PRIMARY KEY, v TEXT) ENGINE=InnoDB;");
    CTaskListItem item = Chain();
    WaitForNextServerSecond(*source_);
    Sql(*source_, "RESET MASTER;");
    Full(item);
    Write("INSERT INTO r VALUES (1, 'before the second reset');");
    Sql(*source_, "RESET MASTER;");
    const TBackupHistoryEntry full = Newest(item);
    EXPECT_GT(full.ServerLastLogSeen, full.ServerLastLogMade);
    Write("INSERT INTO r VALUES (2, 'after the second reset');");
    ExpectChainEndsAndANewOneBegins(item, L"is not the log the chain read", "r");
}

// A chain recorded by an earlier version has no clock read before its place: the clock of the
// run that recorded it tells whether the place was read a second or more after its log was made.
// Read in the log's own second, the place cannot be told from a reset in that second: the chain
// ends; read later, it goes on and from then on keeps the clock.
TEST_P(ExactChain, AnEarlierVersionsPlaceIsCheckedByItsRunsClock) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    Write("CREATE TABLE o (id INT PRIMARY KEY) ENGINE=InnoDB;");
    for (const int after : {1, 5}) {
        SCOPED_TRACE("recorded " + std::to_string(after) + " s after the log was made");
        CTaskListItem item = Chain();
        item.Task.ID = 60 + after;
        Full(item);
        TBackupHistoryEntry entry = Newest(item);
        ASSERT_NE(entry.ServerLastLogMade, 0);
        entry.ServerLastLogSeen = 0;
        entry.ServerDate = entry.ServerLastDate = entry.ServerLastLogMade + after;
        const std::wstring path = HistoryPathOf(item.Task.HistoryFilePath);
        ASSERT_EQ(ReplaceLastHistoryEntry(entry, path.substr(0, path.rfind(L'/') + 1), path), 0);
        Write("INSERT INTO o VALUES (" + std::to_string(after) + ");");
        std::vector<std::wstring> lines;
        if (after > 1) {
            ASSERT_EQ(Backup(item, &lines), 0) << last_;
            EXPECT_EQ(Newest(item).BackupTimes, 2);
            // A differential's place stays its full backup's.
            if (GetParam() == 1) {
                EXPECT_GT(Newest(item).ServerLastLogSeen, Newest(item).ServerLastLogMade);
            }
            continue;
        }
        ExpectTheChainEnds(item, L"recorded by an earlier version");
    }
}

// A statement of rows goes in pieces closed before the rows event that would take one past a
// megabyte of events: a row of 0.95 MB then one of 2.2 MB make two statements, each within the
// packet of a target that takes 4 MB, which drops one statement of both. The target is a
// server of this test alone, so that no other test meets its small packet.
TEST_F(BinlogFidelity, RowPiecesStayWithinTheTargetsPacket) {
    TW_REQUIRE_PEERS("MARIADB", "MARIADB2");
    TW_REQUIRE_PEERS_FOUND(std::getenv("TW_MARIADB_TEMPLATE"), "TW_MARIADB_TEMPLATE");
    Write("CREATE TABLE big (id INT PRIMARY KEY, body LONGBLOB) ENGINE=InnoDB;");
    CTaskListItem item = ChainTask(1);
    Full(item);
    Write(
        "SET SESSION binlog_format = ROW;"
        "INSERT INTO big VALUES (1, REPEAT('a', 950000)), (2, REPEAT('b', 2200000)), (3, 'c');");
    ASSERT_EQ(Backup(item), 0) << last_;
    PrivateMariaDb small;
    ASSERT_EQ(small.Start(temp_.path() / "small", {"--max-allowed-packet=4M"}), "");
    target_ = small.Peer();
    const std::string rows = "SELECT id, LENGTH(body), MD5(body) FROM big ORDER BY id;";
    const std::string expected = Sql(*source_, rows, database_);
    Restore(Newest(item).FileList);
    EXPECT_EQ(Sql(*target_, rows, database_), expected) << "our restore";
    Sql(*target_, "DROP DATABASE " + Quoted(database_) + ";");
    for (const std::wstring& file : Newest(item).FileList) {
        std::string error;
        EXPECT_TRUE(RunStockClient(*target_, ReadFileBytes(WideToPath(file)), {}, &error)) << error;
    }
    EXPECT_EQ(Sql(*target_, rows, database_), expected) << "stock client";
}

}  // namespace
