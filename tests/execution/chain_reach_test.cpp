// A chain reads each statement of the binary log by the objects it names, whatever database the
// session that ran it had as its default: with none, with the chain's own, or with another.
// Statements that change what the chain holds are kept, those that change other databases are
// left out, and where a restore could not repeat a statement (a chosen table renamed to a name
// the chain does not take, a table made from one it does not hold) the run says so and ends
// the chain, and the next run begins a new one with a full backup. Each chain is restored on
// another server by our restore and, file by file, by the stock client, and compared with the
// source. On a server that folds names (lower_case_table_names=1) names with capitals beyond
// ASCII are the chosen ones as the server folds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

#include "execution/FailureMakers.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/BackupToFilesRunner.h"
#include "execution/runners/CopyRunners.h"
#include "execution/runners/RestoreFromFilesRunner.h"
#include "stores/BackupHistory.h"

using namespace tw;
using namespace tw::test;

namespace chain_reach_test {

// The tables of a database (those of `only` when given), each with its columns and the stock
// client's checksum.
std::string Contents(const MariaDbPeer& peer, const std::string& database, const std::vector<std::string>& only = {}) {
    std::string all;
    for (const auto& [table, sum] : TableChecksums(peer, database)) {
        if (!only.empty() && std::find(only.begin(), only.end(), table) == only.end()) continue;
        all += table + " " + sum + " " +
               Sql(peer,
                   "SELECT GROUP_CONCAT(column_name ORDER BY ordinal_position) FROM information_schema.columns "
                   "WHERE table_schema = '" +
                       Escaped(database) + "' AND table_name = '" + Escaped(table) + "';");
    }
    return all;
}

class ChainReach : public RunnerTest {
protected:
    // The source's database of the chain, `q`, and another, `other`, which no chain takes.
    bool Servers() {
        source_ = FindMariaDb();
        target_ = FindMariaDb("MARIADB2");
        if (!source_ || !target_) return false;
        dropSource_ = std::make_unique<DropDatabases>(*source_);
        dropTarget_ = std::make_unique<DropDatabases>(*target_);
        q_ = dropSource_->Add(UniqueDatabaseName("tw_reach"));
        other_ = dropSource_->Add(UniqueDatabaseName("tw_reach_other"));
        dropTarget_->Add(q_);
        dropTarget_->Add(other_);
        Sql(*source_, "CREATE DATABASE " + Quoted(q_) + "; CREATE DATABASE " + Quoted(other_) + "; CREATE TABLE " +
                          Quoted(other_) + ".t (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB;");
        return true;
    }

    CTaskListItem ChainTask(int id, const TDatabaseItem& database, int backupType = 1) const {
        TTask task = MakeTask(0, id, PeerConnection(*source_), {});
        task.BackupOptions.arrDatabase.push_back(database);
        task.BackupOptions.BackupNewDatabases = 0;
        task.BackupOptions.BackupType = backupType;
        task.BackupOptions.OnlyFirstFullBackupByIncremental = 1;
        task.BackupOptions.OnlyFirstFullBackupByDifferential = 1;
        task.BackupOptions.AdvancedSettings.SingleTransaction = 1;
        task.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / ("out" + std::to_string(id)));
        return MakeItem(task);
    }

    // A run in a second of its own (files are told apart by the second they were made in).
    int Backup(CTaskListItem& item, std::vector<std::wstring>* lines = nullptr) {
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

    // The run fails saying why and closes the chain; the next run begins a new one with a full
    // backup.
    void ExpectTheChainEnds(CTaskListItem& item, const std::wstring& why) {
        std::vector<std::wstring> lines;
        EXPECT_NE(Backup(item, &lines), 0) << last_;
        EXPECT_TRUE(Logged(lines, why)) << last_;
        EXPECT_TRUE(Logged(lines, L"The next run of this task begins a new chain with a full backup")) << last_;
        EXPECT_EQ(Newest(item).IsFinish, 1);
        ASSERT_EQ(Backup(item, &lines), 0) << last_;
        EXPECT_TRUE(Logged(lines, L"this run begins a new chain with a full backup")) << last_;
        EXPECT_EQ(Newest(item).BackupTimes, 1);
    }

    // The chain restored on `target` by our restore and, file by file, by the stock client gives
    // `expected` of `database` there; `clear` empties the target before each.
    void ExpectBothRestores(const MariaDbPeer& target, const TBackupHistoryEntry& chain, const std::string& database,
                            const std::string& expected, const std::function<void()>& clear,
                            const std::vector<std::string>& only = {}) {
        // The restores stay out of the target's log, which other tests read.
        const std::string session = "SET NAMES utf8mb4; SET SESSION sql_log_bin = 0;";
        clear();
        CTaskListItem restore = MakeItem(RestoreTask(90, PeerConnection(target), chain.FileList));
        restore.Task.UseSQLCmd = 1;
        restore.Task.UseSQLCmdBegin = 1;
        restore.Task.SQLCmdBegin = Utf8ToWide(session);
        std::wstring errors;
        EXPECT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, restore), 0) << Joined(Log());
        EXPECT_EQ(Contents(target, database, only), expected) << "our restore";
        clear();
        for (const std::wstring& file : chain.FileList) {
            std::string error;
            EXPECT_TRUE(RunStockClient(target, session + "\n" + ReadFileBytes(WideToPath(file)), {}, &error))
                << WideToUtf8(file) << ": " << error;
        }
        EXPECT_EQ(Contents(target, database, only), expected) << "the stock client";
    }

    // On the second server, which holds neither database of the source.
    void ExpectRestoredOnTarget(const TBackupHistoryEntry& chain) {
        ExpectBothRestores(*target_, chain, q_, Contents(*source_, q_), [this] {
            Sql(*target_,
                "DROP DATABASE IF EXISTS " + Quoted(q_) + "; DROP DATABASE IF EXISTS " + Quoted(other_) + ";");
        });
    }

    std::optional<MariaDbPeer> source_, target_;
    std::unique_ptr<DropDatabases> dropSource_, dropTarget_;
    std::string q_, other_;
    std::string last_;
};

#define TW_REQUIRE_SERVERS() TW_REQUIRE_PEERS_FOUND(Servers(), "MARIADB or MARIADB2")

// Where the statements run: in a session without a default database, in the chain's database,
// or in another one.
enum class Use { None, Same, Other };

class StatementKinds : public ChainReach, public ::testing::WithParamInterface<Use> {
protected:
    // Runs `sql` in the session of the case, logged as statements; `name` gives a table of the
    // chain's database as the case names it.
    void Run(const std::string& sql) const {
        const std::string database = GetParam() == Use::None ? "" : GetParam() == Use::Same ? q_ : other_;
        Sql(*source_, "SET SESSION binlog_format = STATEMENT; " + sql, database);
    }
    std::string T(const std::string& table) const { return GetParam() == Use::Same ? table : Quoted(q_) + "." + table; }
};

TEST_P(StatementKinds, AWholeDatabaseChainKeepsWhatItsStatementsNameAndRestoresExactly) {
    TW_REQUIRE_SERVERS();
    std::string tables;
    for (const char* table : {"a", "b", "d", "f", "h", "j", "l", "n", "o", "p", "r"})
        tables += "CREATE TABLE " + Quoted(q_) + "." + table + " (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB; " +
                  "INSERT INTO " + Quoted(q_) + "." + table + " VALUES (1, '" + table + "1'), (2, '" + table + "2'); ";
    Sql(*source_, tables);
    CTaskListItem item = ChainTask(71, WholeDatabase(q_));
    ASSERT_EQ(Backup(item), 0) << last_;

    Run("TRUNCATE TABLE " + T("a") + "; RENAME TABLE " + T("b") + " TO " + T("c") + "; RENAME TABLE " + T("d") +
        " TO " + T("e") + ", " + T("f") + " TO " + T("g") + "; ALTER TABLE " + T("h") + " RENAME TO " + T("i") +
        "; DROP TABLE " + T("j") + "; CREATE TABLE " + T("k") + " LIKE " + T("l") + "; CREATE TABLE " + T("m") +
        " ENGINE=InnoDB AS SELECT * FROM " + T("l") + "; UPDATE " + T("n") + " JOIN " + T("o") + " ON " + T("n") +
        ".id = " + T("o") + ".id SET " + T("n") + ".v = " + T("o") + ".v; DELETE " + T("p") + " FROM " + T("p") +
        " JOIN " + T("o") + " ON " + T("p") + ".id = " + T("o") + ".id WHERE " + T("o") + ".id = 2; INSERT INTO " +
        T("r") + " SELECT id + 10, v FROM " + T("o") + "; INSERT INTO " + Quoted(other_) +
        ".t VALUES (1, 'elsewhere');");
    ASSERT_EQ(Backup(item), 0) << last_;
    // Later writes to the tables the window renamed and made.
    std::string writes;
    for (const char* table : {"c", "e", "g", "i", "k", "m"})
        writes += "INSERT INTO " + T(table) + " VALUES (30, 'later'); ";
    Run(writes);
    ASSERT_EQ(Backup(item), 0) << last_;
    ExpectRestoredOnTarget(Newest(item));
}

INSTANTIATE_TEST_SUITE_P(Sessions, StatementKinds, ::testing::Values(Use::None, Use::Same, Use::Other),
                         [](const auto& info) {
                             return info.param == Use::None   ? "NoDefaultDatabase"
                                    : info.param == Use::Same ? "ItsOwnDatabase"
                                                              : "AnotherDatabase";
                         });

// An incremental copy into another server judges the statements as the fragments do: a table
// moved out of the database ends its chain, and the next run copies the database whole.
TEST_F(ChainReach, AnIncrementalCopyJudgesStatementsAsTheFragmentsDo) {
    TW_REQUIRE_SERVERS();
    Sql(*source_, "CREATE TABLE " + Quoted(q_) + ".a (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO " + Quoted(q_) +
                      ".a VALUES (1), (2); CREATE TABLE " + Quoted(q_) + ".b (id INT PRIMARY KEY) ENGINE=InnoDB;");
    WaitForNextServerSecond(*source_);
    TTask task = MakeTask(1, 72, PeerConnection(*source_), PeerConnection(*target_));
    task.BackupOptions.arrDatabase.push_back(WholeDatabase(q_));
    task.BackupOptions.BackupNewDatabases = 0;
    task.BackupOptions.BackupType = 1;
    CTaskListItem* item = AddTaskListItem(MakeItem(task));
    ASSERT_NE(item, nullptr);
    std::wstring errors;
    ASSERT_EQ(RunBackupToServerTask(errors, g_TaskManager, *item), 0) << Joined(Log());
    int round = 0;
    for (const std::string& database : {std::string(), other_}) {
        const std::string value = std::to_string(++round);
        Sql(*source_,
            "SET SESSION binlog_format = STATEMENT; TRUNCATE TABLE " + Quoted(q_) + ".a; RENAME TABLE " + Quoted(q_) +
                ".b TO " + Quoted(q_) + ".c; INSERT INTO " + Quoted(q_) + ".c VALUES (" + value + "); RENAME TABLE " +
                Quoted(q_) + ".c TO " + Quoted(q_) + ".b;",
            database);
        WaitForNextServerSecond(*source_);
        EXPECT_EQ(RunBackupToServerTask(errors, g_TaskManager, *item), 0) << Joined(Log());
        EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
        EXPECT_EQ(Contents(*target_, q_), Contents(*source_, q_)) << (database.empty() ? "no USE" : "USE other");
    }
    Sql(*source_, "RENAME TABLE " + Quoted(q_) + ".b TO " + Quoted(other_) + ".b;");
    WaitForNextServerSecond(*source_);
    EXPECT_NE(RunBackupToServerTask(errors, g_TaskManager, *item), 0);
    const std::vector<std::wstring> lines = Log();
    EXPECT_TRUE(Logged(lines, L"which it does not")) << Joined(lines);
    EXPECT_TRUE(Logged(lines, L"The next run of this task begins a new chain with a full backup")) << Joined(lines);
    WaitForNextServerSecond(*source_);
    errors.clear();
    EXPECT_EQ(RunBackupToServerTask(errors, g_TaskManager, *item), 0) << Joined(Log());
    EXPECT_EQ(Contents(*target_, q_), Contents(*source_, q_)) << "the full copy after the chain's end";
}

// A chain of the chosen table `a` alone: a rename to a name it does not take ends the chain, and
// so does the copy-and-swap of online schema changes, whose new table the chain does not hold.
// The next run's full backup restores what the source holds.
TEST_F(ChainReach, AChosenTableRenamedInsideAWindowEndsTheChain) {
    TW_REQUIRE_SERVERS();
    struct Case {
        const char* name;
        std::string sql;
    };
    const std::vector<Case> cases = {
        {"renamed and back", "RENAME TABLE a TO A; INSERT INTO A VALUES (3, 'under A'); RENAME TABLE A TO a;"},
        {"copy and swap",
         "CREATE TABLE _a_new LIKE a; ALTER TABLE _a_new ADD COLUMN w INT NOT NULL DEFAULT 7; INSERT INTO _a_new "
         "SELECT id, v, 7 FROM a; RENAME TABLE a TO _a_old, _a_new TO a; DROP TABLE _a_old;"},
        {"renamed without a default database", "RENAME TABLE " + Quoted(q_) + ".a TO " + Quoted(q_) +
                                                   ".a2; RENAME TABLE " + Quoted(q_) + ".a2 TO " + Quoted(q_) + ".a;"},
    };
    Sql(*source_,
        "CREATE TABLE a (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB; INSERT INTO a VALUES (1, 'one');"
        "CREATE TABLE z (id INT PRIMARY KEY) ENGINE=InnoDB;",
        q_);
    TDatabaseItem chosen = WholeDatabase(q_);
    chosen.SelectState = 2;
    chosen.BackupNewContents = 0;
    chosen.arrTableList = {{OBJECT_KIND_TABLE, L"a", 3, 0}};
    int id = 73;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sql(*source_, "DROP TABLE IF EXISTS _a_old, _a_new, A, a2;", q_);
        CTaskListItem item = ChainTask(id++, chosen);
        ASSERT_EQ(Backup(item), 0) << last_;
        const bool noUse = std::string_view(c.name).find("without") != std::string_view::npos;
        Sql(*source_, "SET SESSION binlog_format = STATEMENT; " + c.sql, noUse ? std::string() : q_);
        ExpectTheChainEnds(item, L"which it does not");
        Sql(*source_, "INSERT INTO a (id, v) VALUES (" + std::to_string(id * 10) + ", 'after');", q_);
        ASSERT_EQ(Backup(item), 0) << last_;
        ExpectBothRestores(*target_, Newest(item), q_, Contents(*source_, q_, {"a"}),
                           [this] { Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(q_) + ";"); }, {"a"});
    }
}

// The same copy-and-swap in a chain of a database that takes its new tables: the chain follows
// the swap, as every name the statements write is one it takes.
TEST_F(ChainReach, ACopyAndSwapIsFollowedWhereTheNewTableIsTaken) {
    TW_REQUIRE_SERVERS();
    Sql(*source_, "CREATE TABLE a (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB; INSERT INTO a VALUES (1, 'one');",
        q_);
    CTaskListItem item = ChainTask(76, WholeDatabase(q_));
    ASSERT_EQ(Backup(item), 0) << last_;
    Sql(*source_, "SET SESSION binlog_format = STATEMENT; CREATE TABLE " + Quoted(q_) + "._a_new LIKE " + Quoted(q_) +
                      ".a; ALTER TABLE " + Quoted(q_) + "._a_new ADD COLUMN w INT NOT NULL DEFAULT 7; INSERT INTO " +
                      Quoted(q_) + "._a_new SELECT id, v, 7 FROM " + Quoted(q_) + ".a; RENAME TABLE " + Quoted(q_) +
                      ".a TO " + Quoted(q_) + "._a_old, " + Quoted(q_) + "._a_new TO " + Quoted(q_) +
                      ".a; DROP TABLE " + Quoted(q_) + "._a_old; INSERT INTO " + Quoted(q_) +
                      ".a VALUES (2, 'two', 8);");
    ASSERT_EQ(Backup(item), 0) << last_;
    ExpectRestoredOnTarget(Newest(item));
}

// A server that folds names (lower_case_table_names=1) keeps `Äpfel` as `äpfel` and `ÄBC` as
// `äbc`; statements spelt `ÄPFEL`, `Élan` and `ÄBC.t`, logged as statements in MIXED (the server's
// default format), belong to the chains of those tables and of that database. The chains are
// restored on the same server, into a database emptied before each restore.
TEST_F(ChainReach, NamesWithCapitalsBeyondAsciiAreFoldedAsTheServerFoldsThem) {
    if (!std::getenv("TW_MARIADB_TEMPLATE")) GTEST_SKIP() << "TW_MARIADB_TEMPLATE is not set";
    PrivateMariaDb server;
    const std::filesystem::path folder = temp_.path() / "folding";
    ASSERT_EQ(server.Start(folder, {"--lower-case-table-names=1", "--server-id=9", "--binlog-format=MIXED",
                                    "--log-bin=" + (folder / "data" / "binlog").string()}),
              "");
    source_ = server.Peer();
    const std::string names = "SET NAMES utf8mb4; ";
    Sql(*source_, names +
                      "CREATE DATABASE ÄBC; USE ÄBC; CREATE TABLE Äpfel (id INT PRIMARY KEY, v VARCHAR(20)); "
                      "CREATE TABLE Élan (id INT PRIMARY KEY, v VARCHAR(20)); CREATE TABLE t (id INT PRIMARY KEY); "
                      "INSERT INTO Äpfel VALUES (1, 'one'); INSERT INTO Élan VALUES (1, 'one');");
    ASSERT_EQ(Sql(*source_, "SELECT @@lower_case_table_names;"), "1\n");
    const std::string database =
        "\xC3\xA4"
        "bc";  // äbc, as the server keeps it
    TDatabaseItem tables = WholeDatabase(database);
    tables.SelectState = 2;
    tables.BackupNewContents = 0;
    // Names of the task are the server's bytes, widened one to one.
    tables.Name = Cp437ToWide(database);
    tables.arrTableList = {{OBJECT_KIND_TABLE, Cp437ToWide("\xC3\xA4pfel"), 3, 0},
                           {OBJECT_KIND_TABLE, Cp437ToWide("\xC3\xA9lan"), 3, 0}};
    TDatabaseItem whole = WholeDatabase(database);
    whole.Name = Cp437ToWide(database);
    CTaskListItem chains[] = {ChainTask(77, tables), ChainTask(78, whole)};
    for (CTaskListItem& chain : chains) ASSERT_EQ(Backup(chain), 0) << last_;

    Sql(*source_, names +
                      "USE ÄBC; INSERT INTO ÄPFEL VALUES (2, 'two'); UPDATE Élan SET v = 'changed'; "
                      "INSERT INTO ÄBC.t VALUES (1);");
    Sql(*source_, names + "INSERT INTO ÄBC.ÄPFEL VALUES (3, 'three'); UPDATE ÄBC.ÉLAN SET v = 'again';");
    for (CTaskListItem& chain : chains) ASSERT_EQ(Backup(chain), 0) << last_;

    const std::vector<std::string> chosen = {"\xC3\xA4pfel", "\xC3\xA9lan"};
    const std::string all = Contents(*source_, database);
    const std::string ofChosen = Contents(*source_, database, chosen);
    const auto clear = [&] {
        Sql(*source_, names + "SET SESSION sql_log_bin = 0; DROP DATABASE IF EXISTS `" + database + "`;");
    };
    ExpectBothRestores(*source_, Newest(chains[1]), database, all, clear);
    ExpectBothRestores(*source_, Newest(chains[0]), database, ofChosen, clear, chosen);
}

}  // namespace chain_reach_test
