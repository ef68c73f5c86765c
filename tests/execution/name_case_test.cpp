// On a server that tells the case of names apart, a task that chooses `h2case`.`mixed` takes the
// changes of that table alone into the fragments of its chain and into its incremental copies:
// neither the rows nor the statements of `h2case`.`Mixed` and `H2Case`.`mixed`, nor what runs
// after USE H2Case. Restored by ours and by the stock client onto a target that holds its own
// H2Case, the chosen table comes back exactly and the target's other tables stay as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "engine/dump/FullDumpFixture.h"
#include "execution/BackupToFilesRunner.h"
#include "execution/CopyRunners.h"
#include "execution/RestoreFromFilesRunner.h"
#include "execution/RunnerTestSupport.h"
#include "execution/TaskManager.h"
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

class NameCaseChain : public NameCaseTest, public ::testing::WithParamInterface<int> {
protected:
    // The run's result; its log goes to `last_`.
    int Backup(CTaskListItem& item) {
        // Runs are told apart by the second they begin in.
        const std::time_t now = std::time(nullptr);
        while (std::time(nullptr) == now) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::wstring errors;
        const int result = RunBackupToFilesTask(errors, g_TaskManager, item);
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

}  // namespace name_case_test
