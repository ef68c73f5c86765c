// What a full backup holds restores as it was, by our restore and by the stock client: objects
// that depend on one another come in an order that creates them (a sequence before the tables
// whose defaults take from it), and a database without tables is a backup like any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/dump/FullDumpFixture.h"
#include "execution/BackupToFilesRun.h"
#include "execution/RestoreFromFilesRunner.h"
#include "execution/RunnerTestSupport.h"
#include "execution/TaskManager.h"
#include "stores/BackupHistory.h"

using namespace tw;
using namespace tw::test;
namespace fs = std::filesystem;

namespace {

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

class BackupRestoreObjects : public RunnerTest, public ::testing::WithParamInterface<LayoutCase> {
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

    std::optional<MariaDbPeer> source_;
    std::optional<MariaDbPeer> target_;
    std::unique_ptr<DropDatabases> drop_;
    std::unique_ptr<DropDatabases> drop2_;
    std::vector<std::string> databases_;
};

#define REQUIRE_TWO_SERVERS() TW_REQUIRE_PEERS_FOUND(!PeersMissing(), "MARIADB or MARIADB2")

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

}  // namespace
