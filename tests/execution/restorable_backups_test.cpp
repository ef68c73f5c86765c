// Backups that a run records restore as recorded, by our restore and by the stock client:
// objects that depend on one another come in an order that creates them (a sequence before the
// tables whose defaults take from it), a database without tables is a backup like any other,
// statements and bodies that end in a comment or need a long delimiter replay alike, a file that
// a history names but that holds another backup of the task is refused by name, and a binary log
// that cannot be read is named with its reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/dump/FullDumpFixture.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/BackupToFilesRun.h"
#include "execution/runners/BackupToFilesRunner.h"
#include "execution/runners/RestoreFromFilesRunner.h"
#include "stores/BackupHistory.h"

using namespace tw;
using namespace tw::test;
namespace fs = std::filesystem;

namespace {

// Both servers: the source of the backups and the target of the restores; the databases made
// are dropped on both when the test ends.
class RestorableBackupsTest : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        source_ = FindMariaDb();
        target_ = FindMariaDb("MARIADB2");
        if (!source_ || !target_) return;
        drop_ = std::make_unique<DropDatabases>(*source_);
        drop2_ = std::make_unique<DropDatabases>(*target_);
    }

    bool PeersMissing() const { return !source_ || !target_; }

    // A new database on the source, dropped on both servers when the test ends.
    std::string NewDatabase(const std::string& prefix) {
        const std::string name = drop_->Add(UniqueDatabaseName(prefix));
        drop2_->Add(name);
        Sql(*source_, "CREATE DATABASE " + Quoted(name) + " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;");
        databases_.push_back(name);
        return name;
    }

    std::optional<MariaDbPeer> source_;
    std::optional<MariaDbPeer> target_;
    std::unique_ptr<DropDatabases> drop_;
    std::unique_ptr<DropDatabases> drop2_;
    std::vector<std::string> databases_;
};

#define REQUIRE_TWO_SERVERS() TW_REQUIRE_PEERS_FOUND(!PeersMissing(), "MARIADB or MARIADB2")

// The database as a restore must give it back: its default character set and collation, then
// every table's checksum (sequences too) and every view, routine, trigger and event.
std::string DatabaseFingerprint(const MariaDbPeer& peer, const std::string& database) {
    std::string error;
    const auto schema = RunClientKeepingComments(
        peer,
        "SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE "
        "SCHEMA_NAME='" + database + "';",
        {}, &error);
    EXPECT_TRUE(schema) << error;
    return (schema ? *schema : std::string()) + Fingerprint(peer, database);
}

struct LayoutCase {
    const char* name;
    bool perDatabase;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class BackupRestoreObjects : public RestorableBackupsTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // A full backup of the databases made so far, in that order, as one file or one per database.
    TBackupHistoryEntry Backup(bool perDatabase) {
        TTask task = MakeTask(0, 31, PeerConnection(*source_), {});
        task.BackupOptions.BackupNewDatabases = 0;
        for (const std::string& name : databases_) task.BackupOptions.arrDatabase.push_back(WholeDatabase(name));
        task.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / "out");
        if (perDatabase) {
            task.BackupFilesOptions.SplitFileWith = 1;
            task.BackupFilesOptions.SplitFileWithNoNameFormat = L"%DATABASE%_%DATE%";
        }
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        BackupToFilesRun run(errors, item);
        const int result = run.Run();
        const std::vector<std::wstring> lines = Log();
        EXPECT_EQ(result, 0) << Joined(lines);
        EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
        EXPECT_FALSE(Logged(lines, L"Failed")) << Joined(lines);
        TBackupHistoryEntry entry;
        EXPECT_EQ(ReadLastHistoryEntry(HistoryPathOf(item.Task.HistoryFilePath), entry), 0);
        EXPECT_EQ(entry.FileList.size(), perDatabase ? databases_.size() : 1u);
        return entry;
    }

    // Restores the files with our restore, then again with the stock client, file by file in
    // the history's order, onto the second server; each must give back every database whole.
    void ExpectBothRestoresExact(const TBackupHistoryEntry& entry) {
        std::vector<std::wstring> files = entry.FileList;
        TTask task = RestoreTask(32, PeerConnection(*target_), files);
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        EXPECT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, item), 0) << Joined(Log());
        EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
        ExpectSameDatabases("our restore");

        for (const std::string& name : databases_) Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(name) + ";");
        for (const std::wstring& file : files) {
            std::string error;
            EXPECT_TRUE(RunClientKeepingComments(*target_, ReadFileBytes(WideToPath(file)), {}, &error))
                << WideToUtf8(file) << ": " << error;
        }
        ExpectSameDatabases("the stock client");
    }

    void ExpectSameDatabases(const char* restorer) {
        for (const std::string& name : databases_)
            EXPECT_EQ(DatabaseFingerprint(*target_, name), DatabaseFingerprint(*source_, name))
                << name << " as " << restorer << " gave it back";
    }

};

// A table whose default takes from a sequence is created after that sequence, whether the
// sequence's name comes later in its own database or it lies in a database the backup writes
// later: the task lists the database of the tables first.
TEST_P(BackupRestoreObjects, SequencesComeBeforeTheTablesWhoseDefaultsTakeFromThem) {
    REQUIRE_TWO_SERVERS();
    const std::string tables = NewDatabase("tw_sqa");
    const std::string sequences = NewDatabase("tw_sqb");
    Sql(*source_, "CREATE SEQUENCE " + Quoted(sequences) + ".shared START WITH 500 INCREMENT BY 5;");
    Sql(*source_,
        "CREATE SEQUENCE zz_own START WITH 100;"
        "CREATE TABLE a_own (id INT DEFAULT NEXTVAL(zz_own), v INT) ENGINE=InnoDB;"
        "CREATE TABLE b_other (id INT DEFAULT NEXTVAL(" +
            Quoted(sequences) +
            ".shared), v INT) ENGINE=InnoDB;"
            "INSERT INTO a_own (v) VALUES (1), (2), (3); INSERT INTO b_other (v) VALUES (1), (2);",
        tables);
    ExpectBothRestoresExact(Backup(GetParam().perDatabase));
}

// A database without tables (new, or holding only a view, routines and an event) is backed up
// and restored as such, alone and beside databases with tables.
TEST_P(BackupRestoreObjects, ADatabaseWithoutTablesIsABackupLikeAnyOther) {
    REQUIRE_TWO_SERVERS();
    NewDatabase("tw_empty");
    ExpectBothRestoresExact(Backup(GetParam().perDatabase));

    const std::string objects = NewDatabase("tw_notables");
    Sql(*source_,
        "CREATE VIEW v AS SELECT 1 AS one;"
        "CREATE PROCEDURE p() SELECT 2;"
        "CREATE FUNCTION f() RETURNS INT DETERMINISTIC RETURN 3;"
        "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 4;",
        objects);
    const std::string rows = NewDatabase("tw_rows");
    Sql(*source_, "CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO t VALUES (1), (2);", rows);
    for (const std::string& name : databases_) Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(name) + ";");
    ExpectBothRestoresExact(Backup(GetParam().perDatabase));
}

INSTANTIATE_TEST_SUITE_P(Layouts, BackupRestoreObjects,
                         ::testing::Values(LayoutCase{"OneFile", false}, LayoutCase{"OneFilePerDatabase", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A chain of one database, restored from the files its history names.
class ChainFilesRestore : public RestorableBackupsTest {
protected:
    void SetUp() override {
        RestorableBackupsTest::SetUp();
        if (!PeersMissing()) database_ = NewDatabase("tw_chainfiles");
    }

    // Statements through the stock client with their comments kept, as an application sends them.
    void Write(const std::string& sql) {
        std::string error;
        ASSERT_TRUE(RunClientKeepingComments(*source_, sql, database_, &error)) << error << "\nSQL: " << sql;
    }

    CTaskListItem ChainTask(int backupType) const {
        TTask task = MakeTask(0, 51, PeerConnection(*source_), {});
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(database_));
        task.BackupOptions.BackupNewDatabases = 0;
        task.BackupOptions.BackupType = backupType;
        task.BackupOptions.OnlyFirstFullBackupByIncremental = 1;
        task.BackupOptions.OnlyFirstFullBackupByDifferential = 1;
        task.BackupOptions.AdvancedSettings.SingleTransaction = 1;
        task.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / "out");
        return MakeItem(task);
    }

    // The run's result; its log lines go to `lines` when given.
    int Backup(CTaskListItem& item, std::vector<std::wstring>* lines = nullptr) {
        // Runs are told apart by the second they begin in.
        const std::time_t now = std::time(nullptr);
        while (std::time(nullptr) == now) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::wstring errors;
        const int result = RunBackupToFilesTask(errors, g_TaskManager, item);
        const std::vector<std::wstring> log = Log();
        if (lines) *lines = log;
        last_ = Joined(log);
        return result;
    }

    TBackupHistoryEntry Newest(const CTaskListItem& item) const {
        TBackupHistoryEntry entry;
        EXPECT_EQ(ReadLastHistoryEntry(HistoryPathOf(item.Task.HistoryFilePath), entry), 0);
        return entry;
    }

    // Our restore of the files onto the second server: the run's result; its error text goes to
    // `errors` when given.
    int Restore(const std::vector<std::wstring>& files, std::wstring* errors = nullptr) {
        CTaskListItem item = MakeItem(RestoreTask(52, PeerConnection(*target_), files));
        std::wstring text;
        const int result = RunRestoreFromFilesTask(text, g_TaskManager, item);
        last_ = Joined(Log());
        if (errors) *errors = text;
        return result;
    }

    std::string database_;
    std::string last_;
};

// Routines, a trigger and an event whose bodies end in a "-- " or "#" comment, and statements
// logged with such a comment at their end: the full backup and the fragment replay by our
// restore and, file by file, by the stock client to the same tables and definitions.
TEST_F(ChainFilesRestore, StatementsEndingInACommentReplayByEitherClient) {
    REQUIRE_TWO_SERVERS();
    Write(
        "CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20), n INT DEFAULT 0) ENGINE=InnoDB;\n"
        "DELIMITER $$\n"
        "CREATE PROCEDURE p() BEGIN SELECT 1; END -- the procedure's end\n$$\n"
        "CREATE FUNCTION f() RETURNS INT DETERMINISTIC BEGIN RETURN 2; END # the function's end\n$$\n"
        "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.n = NEW.id * 10 -- the trigger's end\n$$\n"
        "CREATE EVENT ev ON SCHEDULE EVERY 1 DAY DISABLE DO UPDATE t SET n = 0 # the event's end\n$$\n"
        "DELIMITER ;\n");
    CTaskListItem item = ChainTask(1);
    ASSERT_EQ(Backup(item), 0) << last_;

    Write(
        "SET SESSION binlog_format = 'STATEMENT';\n"
        "INSERT INTO t (id, v) VALUES (1, 'one') -- after the row\n;\n"
        "INSERT INTO t (id, v) VALUES (2, 'two') # after the row\n;\n"
        "UPDATE t SET v = 'changed' WHERE id = 1 --\n;\n"
        "DELIMITER $$\n"
        "CREATE PROCEDURE q() BEGIN SELECT 3; END -- made in the window\n$$\n"
        "DELIMITER ;\n");
    ASSERT_EQ(Backup(item), 0) << last_;
    const TBackupHistoryEntry chain = Newest(item);
    ASSERT_EQ(chain.FileList.size(), 2u);
    const std::string expected = Fingerprint(*source_, database_);

    std::wstring errors;
    EXPECT_EQ(Restore(chain.FileList, &errors), 0) << last_;
    EXPECT_EQ(Fingerprint(*target_, database_), expected) << "our restore";

    Sql(*target_, "DROP DATABASE " + Quoted(database_) + ";");
    for (const std::wstring& file : chain.FileList) {
        std::string error;
        EXPECT_TRUE(RunClientKeepingComments(*target_, ReadFileBytes(WideToPath(file)), {}, &error))
            << WideToUtf8(file) << ": " << error;
    }
    EXPECT_EQ(Fingerprint(*target_, database_), expected) << "the stock client";
}

// Bodies that hold fifteen "$" (the stock client keeps 15 characters of a delimiter) with every
// shorter delimiter tried before, and bodies that end in a "$" (a "$$" after them would match one
// character early), made before the full backup and in a fragment's window: both files replay by
// our restore and, file by file, by the stock client.
TEST_F(ChainFilesRestore, BodiesThatNeedAnotherDelimiterReplayByEitherClient) {
    REQUIRE_TWO_SERVERS();
    const std::string fifteen(15, '$');
    const auto routines = [&fifteen](const std::string& suffix) {
        return "DELIMITER ~~\n"
               "CREATE PROCEDURE long_" + suffix + "() BEGIN SELECT '" + fifteen + " ;; // $$$$ ;;;;;;;;' AS v; "
               "SELECT 1 AS a$; END~~\n"
               "CREATE FUNCTION ends_" + suffix + "() RETURNS INT DETERMINISTIC RETURN (SELECT 1 AS a$)~~\n"
               "DELIMITER ;\n";
    };
    Write("CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB;\n" + routines("full"));
    CTaskListItem item = ChainTask(1);
    ASSERT_EQ(Backup(item), 0) << last_;
    Write("SET SESSION binlog_format = 'STATEMENT';\nINSERT INTO t VALUES (1);\n" + routines("fragment"));
    ASSERT_EQ(Backup(item), 0) << last_;
    const TBackupHistoryEntry chain = Newest(item);
    ASSERT_EQ(chain.FileList.size(), 2u);
    const std::string expected = Fingerprint(*source_, database_);

    EXPECT_EQ(Restore(chain.FileList), 0) << last_;
    EXPECT_EQ(Fingerprint(*target_, database_), expected) << "our restore";

    Sql(*target_, "DROP DATABASE " + Quoted(database_) + ";");
    for (const std::wstring& file : chain.FileList) {
        std::string error;
        EXPECT_TRUE(RunClientKeepingComments(*target_, ReadFileBytes(WideToPath(file)), {}, &error))
            << WideToUtf8(file) << ": " << error;
    }
    EXPECT_EQ(Fingerprint(*target_, database_), expected) << "the stock client";
}

// A differential file replaced by an older differential of the same task would restore without
// the newest changes: the history names the file, so the restore checks that it holds the run the
// history recorded, and fails naming it. The same files chosen from a folder that no history
// names restore as what they hold.
TEST_F(ChainFilesRestore, AFileReplacedByAnotherBackupOfItsTaskIsRefused) {
    REQUIRE_TWO_SERVERS();
    Write("CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO t VALUES (1);");
    CTaskListItem item = ChainTask(2);
    ASSERT_EQ(Backup(item), 0) << last_;
    Write("INSERT INTO t VALUES (2);");
    ASSERT_EQ(Backup(item), 0) << last_;
    Write("INSERT INTO t VALUES (3);");
    ASSERT_EQ(Backup(item), 0) << last_;
    const TBackupHistoryEntry chain = Newest(item);
    ASSERT_EQ(chain.FileList.size(), 3u);
    const fs::path older = WideToPath(chain.FileList[1]);
    const fs::path newest = WideToPath(chain.FileList[2]);
    ASSERT_EQ(Restore(chain.FileList), 0) << last_;
    EXPECT_EQ(Sql(*target_, "SELECT GROUP_CONCAT(id ORDER BY id) FROM t;", database_), "1,2,3\n");

    // The newest differential's name now holds the older one.
    fs::copy_file(older, newest, fs::copy_options::overwrite_existing);
    Sql(*target_, "DROP DATABASE " + Quoted(database_) + ";");
    std::wstring errors;
    EXPECT_EQ(Restore(chain.FileList, &errors), -1) << last_;
    EXPECT_NE(errors.find(L"The backup file " + ShortenPathForLog(chain.FileList[2]) +
                          L" is not the backup that its task's history recorded under that name"),
              std::wstring::npos)
        << WideToUtf8(errors);
    EXPECT_NE(errors.find(L"the history records the chain of the full backup made at"), std::wstring::npos)
        << WideToUtf8(errors);
    EXPECT_EQ(Sql(*target_, "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='" + database_ + "';"),
              "0\n");

    // Chosen by hand from elsewhere, the files restore as what they hold.
    const fs::path copies = temp_.path() / "copies";
    fs::create_directories(copies);
    std::vector<std::wstring> chosen;
    for (const std::wstring& file : chain.FileList) {
        fs::copy_file(WideToPath(file), copies / WideToPath(file).filename());
        chosen.push_back(PathToWide(copies / WideToPath(file).filename()));
    }
    EXPECT_EQ(Restore(chosen, &errors), 0) << last_;
    EXPECT_EQ(Sql(*target_, "SELECT GROUP_CONCAT(id ORDER BY id) FROM t;", database_), "1,2\n");
}

// A chain whose next run may not read the server's binary log says why, in the server's words.
TEST_F(ChainFilesRestore, ABinaryLogThatCannotBeReadIsNamedWithItsReason) {
    REQUIRE_TWO_SERVERS();
    Write("CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO t VALUES (1);");
    CTaskListItem item = ChainTask(1);
    ASSERT_EQ(Backup(item), 0) << last_;
    MariaDbPeer limited = *source_;
    limited.user = "tw_nolog_" + std::to_string(::getpid());
    limited.password = "tw-nolog-pw";
    const std::string account = "'" + limited.user + "'@'127.0.0.1'";
    Sql(*source_, "SET SESSION sql_log_bin = 0; DROP USER IF EXISTS " + account + "; CREATE USER " + account +
                      " IDENTIFIED BY '" + limited.password +
                      "'; GRANT SELECT, SHOW VIEW, TRIGGER, EVENT, LOCK TABLES, RELOAD, REPLICATION SLAVE ON *.* TO " +
                      account + ";");
    item.Task.SourceServer = PeerConnection(limited);
    Write("INSERT INTO t VALUES (2);");
    std::vector<std::wstring> lines;
    EXPECT_NE(Backup(item, &lines), 0) << last_;
    EXPECT_TRUE(Logged(lines, L"Failed to read the binary log of the MySQL server: ")) << last_;
    EXPECT_TRUE(Logged(lines, L"BINLOG MONITOR")) << last_;
    EXPECT_FALSE(Logged(lines, L"Failed to set MySQL server!")) << last_;
    Sql(*source_, "SET SESSION sql_log_bin = 0; DROP USER " + account + ";");
}

}  // namespace
