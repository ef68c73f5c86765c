// On a server that tells the case of names apart, a task that chooses `h2case`.`mixed` takes the
// changes of that table alone into the fragments of its chain and into its incremental copies:
// neither the rows nor the statements of `h2case`.`Mixed` and `H2Case`.`mixed`, nor what runs
// after USE H2Case. Restored by ours and by the stock client onto a target that holds its own
// H2Case, the chosen table comes back exactly and the target's other tables stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/dump/FullDumpFixture.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/BackupToFilesRunner.h"
#include "execution/runners/CopyRunners.h"
#include "execution/runners/RestoreFromFilesRunner.h"
#include "stores/BackupHistory.h"

using namespace tw;
using namespace tw::test;

namespace name_case_test {

class NameCaseTest : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        source_ = FindMariaDb();
        target_ = FindMariaDb("MARIADB2");
        if (!source_ || !target_) return;
        dropSource_ = std::make_unique<DropDatabases>(*source_);
        dropTarget_ = std::make_unique<DropDatabases>(*target_);
        lower_ = UniqueDatabaseName("h2case");
        upper_ = "H2Case" + lower_.substr(6);
        for (const std::string& name : {lower_, upper_}) {
            dropSource_->Add(name);
            dropTarget_->Add(name);
        }
        ASSERT_EQ(Sql(*source_, "SELECT @@lower_case_table_names;"), "0\n") << "the source must tell case apart";
        ASSERT_EQ(Sql(*target_, "SELECT @@lower_case_table_names;"), "0\n") << "the target must tell case apart";
        // Three tables whose names differ from the chosen one in case only, or whose database does.
        const std::string table = " (id INT PRIMARY KEY, v VARCHAR(40)) ENGINE=InnoDB; INSERT INTO ";
        Sql(*source_, "CREATE DATABASE " + Quoted(lower_) + "; CREATE DATABASE " + Quoted(upper_) + "; CREATE TABLE " +
                          Chosen() + table + Chosen() + " VALUES (1, 'one'), (2, 'two'); CREATE TABLE " + OtherTable() +
                          table + OtherTable() + " VALUES (1, 'one'), (2, 'two'); CREATE TABLE " + OtherDatabase() +
                          table + OtherDatabase() + " VALUES (1, 'one'), (2, 'two');");
    }

    bool BothServers() const { return source_ && target_; }
    std::string Chosen() const { return Quoted(lower_) + ".`mixed`"; }
    std::string OtherTable() const { return Quoted(lower_) + ".`Mixed`"; }
    std::string OtherDatabase() const { return Quoted(upper_) + ".`mixed`"; }

    // `h2case`.`mixed` alone, made when its database held no other table: what appears later
    // in it or beside it is not taken.
    TBackupOptions Choice() const {
        TBackupOptions options;
        TDatabaseItem database = WholeDatabase(lower_);
        database.SelectState = 2;
        database.BackupNewContents = 0;
        database.arrTableList = {{OBJECT_KIND_TABLE, L"mixed", 3, 0}};
        options.arrDatabase = {database};
        options.BackupNewDatabases = 0;
        return options;
    }

    // Changes of the three tables, logged as statements (by their default database) and as rows.
    void Change(int round) const {
        const std::string r = std::to_string(round);
        const std::string insert = " VALUES (" + r + "0, 'round " + r + "');";
        Sql(*source_, "SET SESSION binlog_format = STATEMENT; USE " + Quoted(lower_) + "; INSERT INTO mixed" + insert +
                          "UPDATE mixed SET v = CONCAT(v, '+') WHERE id = 1; INSERT INTO Mixed" + insert +
                          "UPDATE Mixed SET v = 'other table'; USE " + Quoted(upper_) + "; INSERT INTO mixed" + insert +
                          "UPDATE mixed SET v = 'other database'; DELETE FROM mixed WHERE id = 2;");
        const std::string rows = " VALUES (" + r + "1, 'rows " + r + "');";
        Sql(*source_, "SET SESSION binlog_format = ROW; USE " + Quoted(lower_) + "; INSERT INTO mixed" + rows +
                          "DELETE FROM mixed WHERE id = 2; INSERT INTO Mixed" + rows + "INSERT INTO " +
                          OtherDatabase() + rows + "UPDATE " + OtherDatabase() + " SET v = 'rows elsewhere';");
    }

    // The target's own tables named like the chosen one, with rows of their own.
    void MakeTargetTwins() const {
        Sql(*target_, "CREATE DATABASE " + Quoted(lower_) + "; CREATE DATABASE " + Quoted(upper_) + "; CREATE TABLE " +
                          OtherTable() + " (id INT PRIMARY KEY, v VARCHAR(40)); INSERT INTO " + OtherTable() +
                          " VALUES (1, 'target'), (10, 'target'); CREATE TABLE " + OtherDatabase() +
                          " (id INT PRIMARY KEY, v VARCHAR(40)); INSERT INTO " + OtherDatabase() +
                          " VALUES (1, 'target'), (2, 'target'), (20, 'target');");
    }

    static std::string Contents(const MariaDbPeer& peer, const std::string& table) {
        return Sql(peer,
                   "CHECKSUM TABLE " + table + "; SELECT GROUP_CONCAT(id, ':', v ORDER BY id) FROM " + table + ";");
    }
    std::string Twins() const { return Contents(*target_, OtherTable()) + Contents(*target_, OtherDatabase()); }

    // The chosen table on the target as on the source, the target's twins as `twins`.
    void ExpectRestored(const std::string& twins, const char* by) const {
        EXPECT_EQ(Contents(*target_, Chosen()), Contents(*source_, Chosen())) << by;
        EXPECT_EQ(Twins(), twins) << by;
    }

    std::optional<MariaDbPeer> source_, target_;
    std::unique_ptr<DropDatabases> dropSource_, dropTarget_;
    std::string lower_, upper_;
};

#define TW_REQUIRE_BOTH_SERVERS() TW_REQUIRE_PEERS_FOUND(BothServers(), "MARIADB or MARIADB2")

// A run of a backup task into files once the clock is past the second of the run before (runs
// are told apart by the second they begin in); its result.
int RunInANewSecond(CTaskListItem& item) {
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) == now) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::wstring errors;
    return RunBackupToFilesTask(errors, g_TaskManager, item);
}

class NameCaseChain : public NameCaseTest, public ::testing::WithParamInterface<int> {
protected:
    // The run's result; its log goes to `last_`.
    int Backup(CTaskListItem& item) {
        const int result = RunInANewSecond(item);
        last_ = Joined(Log());
        return result;
    }

    std::string last_;
};

TEST_P(NameCaseChain, FragmentsHoldTheChosenTableAloneAndRestoreItExactly) {
    TW_REQUIRE_BOTH_SERVERS();
    TTask task = MakeTask(0, 61, PeerConnection(*source_), {});
    task.BackupOptions = Choice();
    task.BackupOptions.BackupType = GetParam();
    task.BackupOptions.OnlyFirstFullBackupByIncremental = 1;
    task.BackupOptions.OnlyFirstFullBackupByDifferential = 1;
    task.BackupOptions.AdvancedSettings.SingleTransaction = 1;
    task.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / "out");
    CTaskListItem item = MakeItem(task);
    ASSERT_EQ(Backup(item), 0) << last_;
    for (int round = 1; round <= 2; ++round) {
        Change(round);
        ASSERT_EQ(Backup(item), 0) << last_;
    }
    TBackupHistoryEntry chain;
    ASSERT_EQ(ReadLastHistoryEntry(HistoryPathOf(item.Task.HistoryFilePath), chain), 0);
    ASSERT_EQ(chain.FileList.size(), 3u);
    // A differential holds all since the full backup: the newest goes on from the full one.
    std::vector<std::wstring> files = chain.FileList;
    if (GetParam() == 2) files.erase(files.begin() + 1);
    for (std::size_t i = 1; i < files.size(); ++i) {
        const std::string fragment = ReadFileBytes(WideToPath(files[i]));
        EXPECT_NE(fragment.find("'round "), std::string::npos) << fragment;
        EXPECT_EQ(fragment.find(upper_), std::string::npos) << fragment;
        EXPECT_EQ(fragment.find("Mixed"), std::string::npos) << fragment;
        EXPECT_EQ(fragment.find("other"), std::string::npos) << fragment;
    }

    MakeTargetTwins();
    const std::string twins = Twins();
    CTaskListItem restore = MakeItem(RestoreTask(62, PeerConnection(*target_), files));
    std::wstring errors;
    EXPECT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, restore), 0) << Joined(Log());
    EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
    ExpectRestored(twins, "our restore");

    Sql(*target_, "DROP TABLE " + Chosen() + ";");
    for (const std::wstring& file : files) {
        std::string error;
        EXPECT_TRUE(RunClientKeepingComments(*target_, ReadFileBytes(WideToPath(file)), {}, &error))
            << WideToUtf8(file) << ": " << error;
    }
    ExpectRestored(twins, "the stock client");
}

INSTANTIATE_TEST_SUITE_P(Chains, NameCaseChain, ::testing::Values(1, 2), [](const ::testing::TestParamInfo<int>& info) {
    return std::string(info.param == 1 ? "Incremental" : "Differential");
});

TEST_F(NameCaseTest, AnIncrementalCopyWritesTheChosenTableAlone) {
    TW_REQUIRE_BOTH_SERVERS();
    MakeTargetTwins();
    const std::string twins = Twins();
    WaitForNextServerSecond(*source_);
    TTask task = MakeTask(1, 63, PeerConnection(*source_), PeerConnection(*target_));
    task.BackupOptions = Choice();
    task.BackupOptions.BackupType = 1;
    CTaskListItem* item = AddTaskListItem(MakeItem(task));
    ASSERT_NE(item, nullptr);
    std::wstring errors;
    ASSERT_EQ(RunBackupToServerTask(errors, g_TaskManager, *item), 0) << Joined(Log());
    ExpectRestored(twins, "the full copy");
    for (int round = 1; round <= 2; ++round) {
        Change(round);
        WaitForNextServerSecond(*source_);
        EXPECT_EQ(RunBackupToServerTask(errors, g_TaskManager, *item), 0) << Joined(Log());
        EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
        ExpectRestored(twins, "the incremental copy");
    }
}

// A task made where the tables of `open` were spelt `Shop`, `Cart` and `Item`, run against a
// server that tells case apart and holds `shop`, `cart`, `Item` and `item`. The entries take
// nothing of the tables whose names differ from theirs in case: those count as appeared since
// and follow the task's defaults, in the full backup as in the fragments of its chain. `shut`
// takes nothing new; no entry is spelt as `lone`, whose name a test may list as `H3case..._lone`.
class NameCaseAgreement : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        source_ = FindMariaDb();
        target_ = FindMariaDb("MARIADB2");
        if (!source_ || !target_) return;
        dropSource_ = std::make_unique<DropDatabases>(*source_);
        dropTarget_ = std::make_unique<DropDatabases>(*target_);
        const std::string base = UniqueDatabaseName("h3case");
        open_ = base + "_open";
        shut_ = base + "_shut";
        lone_ = base + "_lone";
        for (const std::string& name : {open_, shut_, lone_, LoneEntry()}) {
            dropSource_->Add(name);
            dropTarget_->Add(name);
        }
        ASSERT_EQ(Sql(*source_, "SELECT @@lower_case_table_names;"), "0\n") << "the source must tell case apart";
        ASSERT_EQ(Sql(*target_, "SELECT @@lower_case_table_names;"), "0\n") << "the target must tell case apart";
        std::string sql;
        for (const auto& [database, tables] : Live()) {
            sql += "CREATE DATABASE " + Quoted(database) + ";";
            for (const std::string& table : tables)
                sql += "CREATE TABLE " + Name(database, table) + " (id INT PRIMARY KEY, v VARCHAR(40)); INSERT INTO " +
                       Name(database, table) + " VALUES (1, '" + Mark(database, table) + " one'), (2, '" +
                       Mark(database, table) + " two');";
        }
        Sql(*source_, sql);
    }

    bool BothServers() const { return source_ && target_; }
    std::string LoneEntry() const { return "H" + lone_.substr(1); }

    // The tables of each database on the source.
    std::map<std::string, std::vector<std::string>> Live() const {
        return {{open_, {"Item", "cart", "item", "keep", "shop", "skip"}},
                {shut_, {"Item", "item", "keep", "shop"}},
                {lone_, {"t"}}};
    }

    static TDatabaseObjectItem Table(const wchar_t* name, int state) { return {OBJECT_KIND_TABLE, name, state, 0}; }

    TBackupOptions Choice() const {
        TBackupOptions options;
        options.BackupNewDatabases = 0;
        TDatabaseItem open = WholeDatabase(open_);
        open.SelectState = 2;
        open.arrTableList = {Table(L"keep", 3), Table(L"Shop", 3), Table(L"Cart", 1), Table(L"Item", 1),
                             Table(L"skip", 1)};
        TDatabaseItem shut = WholeDatabase(shut_);
        shut.SelectState = 2;
        shut.BackupNewContents = 0;
        shut.arrTableList = {Table(L"keep", 3), Table(L"Item", 3)};
        options.arrDatabase = {open, shut};
        return options;
    }

    // What the full backup and the fragments of Choice() both take.
    std::map<std::string, std::vector<std::string>> Taken() const {
        return {{open_, {"cart", "item", "keep", "shop"}}, {shut_, {"Item", "keep"}}, {lone_, {}}};
    }
    bool IsTaken(const std::string& database, const std::string& table) const {
        const std::vector<std::string> taken = Taken().at(database);
        return std::find(taken.begin(), taken.end(), table) != taken.end();
    }

    static std::string Name(const std::string& database, const std::string& table) {
        return Quoted(database) + "." + Quoted(table);
    }
    // The text in the rows of the table, which names it in a file wherever they go.
    std::string Mark(const std::string& database, const std::string& table) const {
        return "[" + database.substr(database.rfind('_') + 1) + "." + table + "]";
    }

    // Changes of every table, logged as statements (by their default database) and as rows.
    void Change(int round) const {
        const std::string r = std::to_string(round);
        for (const std::string format : {"STATEMENT", "ROW"}) {
            std::string sql = "SET SESSION binlog_format = " + format + ";";
            for (const auto& [database, tables] : Live()) {
                sql += "USE " + Quoted(database) + ";";
                for (const std::string& table : tables)
                    sql += "INSERT INTO " + Quoted(table) + " VALUES (" + r + (format == "ROW" ? "1" : "0") + ", '" +
                           Mark(database, table) + " " + format + " " + r + "'); UPDATE " + Quoted(table) +
                           " SET v = CONCAT(v, '+') WHERE id = 1;";
            }
            Sql(*source_, sql);
        }
    }

    // The tables of the database on the server, in byte order.
    static std::vector<std::string> TablesOf(const MariaDbPeer& peer, const std::string& database) {
        std::vector<std::string> tables;
        const std::string list = Sql(
            peer, "SELECT table_name FROM information_schema.tables WHERE table_schema='" + Escaped(database) + "';");
        std::size_t from = 0;
        for (std::size_t end = list.find('\n'); end != std::string::npos; end = list.find('\n', from)) {
            tables.push_back(list.substr(from, end - from));
            from = end + 1;
        }
        std::sort(tables.begin(), tables.end());
        return tables;
    }

    static std::string Contents(const MariaDbPeer& peer, const std::string& table) {
        return Sql(peer,
                   "CHECKSUM TABLE " + table + "; SELECT GROUP_CONCAT(id, ':', v ORDER BY id) FROM " + table + ";");
    }

    // The target holds what was taken, as the source does, and nothing else of the databases
    // (which it did not hold before).
    void ExpectRestored(const char* by) const {
        for (const auto& [database, taken] : Taken()) {
            EXPECT_EQ(TablesOf(*target_, database), taken) << by << ": " << database;
            for (const std::string& table : taken)
                EXPECT_EQ(Contents(*target_, Name(database, table)), Contents(*source_, Name(database, table)))
                    << by << ": " << database << "." << table;
        }
    }

    std::optional<MariaDbPeer> source_, target_;
    std::unique_ptr<DropDatabases> dropSource_, dropTarget_;
    std::string open_, shut_, lone_;
};

TEST_F(NameCaseAgreement, AFullBackupTakesTheTablesTheFragmentsTake) {
    TW_REQUIRE_PEERS_FOUND(BothServers(), "MARIADB or MARIADB2");
    // An entry `H3case..._lone` takes nothing of `h3case..._lone`: without new databases that
    // stays out chosen or not, with them it comes in as new even where the entry is unchosen.
    for (const int newDatabases : {0, 1}) {
        SCOPED_TRACE("new databases " + std::to_string(newDatabases));
        TBackupOptions options = Choice();
        options.BackupNewDatabases = newDatabases;
        TDatabaseItem lone = WholeDatabase(LoneEntry());
        if (newDatabases) DeselectDatabaseItem(lone);
        options.arrDatabase.push_back(lone);
        CMySQLEngine engine;
        ASSERT_EQ(engine.Connect(PeerConnection(*source_)), 0);
        std::vector<TDatabaseItem> resolved;
        engine.GetDumpSession().ResolveSelection(options, resolved, options.BackupNewDatabases,
                                                 options.DefaultBackupRecords, options.DefaultBackupStruct);
        for (const auto& [database, tables] : Live()) {
            const auto item = std::find_if(resolved.begin(), resolved.end(), [&](const TDatabaseItem& listed) {
                return listed.Name == Utf8ToWide(database) && listed.SelectState > 1;
            });
            for (const std::string& table : tables) {
                bool full = false;
                if (item != resolved.end())
                    for (const TDatabaseObjectItem& object : item->arrTableList)
                        full = full || (object.Name == Utf8ToWide(table) && object.SelectState > 1);
                const bool fragments = IsObjectSelected(Utf8ToWide(table), Utf8ToWide(database), OBJECT_KIND_TABLE,
                                                        options, 1, NameCase::Exact) == 1;
                EXPECT_EQ(full, fragments) << database << "." << table;
                EXPECT_EQ(full, IsTaken(database, table) || (newDatabases == 1 && database == lone_))
                    << database << "." << table;
            }
        }
    }
}

TEST_F(NameCaseAgreement, AChainTakesTheSameTablesInItsFullBackupAndItsFragments) {
    TW_REQUIRE_PEERS_FOUND(BothServers(), "MARIADB or MARIADB2");
    TTask task = MakeTask(0, 64, PeerConnection(*source_), {});
    task.BackupOptions = Choice();
    task.BackupOptions.BackupType = 1;
    task.BackupOptions.OnlyFirstFullBackupByIncremental = 1;
    task.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / "out");
    CTaskListItem item = MakeItem(task);
    ASSERT_EQ(RunInANewSecond(item), 0) << Joined(Log());
    for (int round = 1; round <= 2; ++round) {
        Change(round);
        ASSERT_EQ(RunInANewSecond(item), 0) << Joined(Log());
    }
    TBackupHistoryEntry chain;
    ASSERT_EQ(ReadLastHistoryEntry(HistoryPathOf(item.Task.HistoryFilePath), chain), 0);
    ASSERT_EQ(chain.FileList.size(), 3u);
    // The rows of a table go into the full backup and its changes into the fragments, or neither.
    std::vector<std::string> files;
    for (const std::wstring& file : chain.FileList) files.push_back(ReadFileBytes(WideToPath(file)));
    for (const auto& [database, tables] : Live()) {
        for (const std::string& table : tables) {
            const std::string mark = Mark(database, table);
            EXPECT_EQ(files[0].find(mark + " one") != std::string::npos, IsTaken(database, table)) << mark;
            for (std::size_t i = 1; i < files.size(); ++i)
                EXPECT_EQ(files[i].find(mark + " STATEMENT") != std::string::npos, IsTaken(database, table))
                    << mark << " in fragment " << i;
        }
    }

    CTaskListItem restore = MakeItem(RestoreTask(65, PeerConnection(*target_), chain.FileList));
    std::wstring errors;
    EXPECT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, restore), 0) << Joined(Log());
    EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
    ExpectRestored("our restore");

    for (const std::string& database : {open_, shut_}) Sql(*target_, "DROP DATABASE " + Quoted(database) + ";");
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string error;
        EXPECT_TRUE(RunClientKeepingComments(*target_, files[i], {}, &error)) << "file " << i << ": " << error;
    }
    ExpectRestored("the stock client");
}

}  // namespace name_case_test
