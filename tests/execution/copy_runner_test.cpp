#include "execution/runners/CopyRunners.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <thread>

#include "core/store/TaskStore.h"
#include "execution/FailureMakers.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "stores/BackupHistory.h"
#include "stores/StorePaths.h"

using namespace tw;
using namespace tw::test;

namespace {

class CopyRunner : public RunnerTest {
protected:
    struct OneOfTwo {
        std::string name;   // copied
        std::string other;  // left out
        CTaskListItem* item = nullptr;
    };
    // The source holds `name`.t and `other`.o (both dropped at the end on both servers); an
    // incremental copy of `name` alone into the destination has made its first run, the full
    // copy. No item when that failed.
    OneOfTwo CopyOneOfTwo(const MariaDbPeer& source, const MariaDbPeer& destination, DropDatabases& drop,
                          DropDatabases& drop2, const std::string& prefix) {
        OneOfTwo copy;
        copy.name = drop2.Add(drop.Add(UniqueDatabaseName(prefix)));
        copy.other = drop2.Add(drop.Add(copy.name + "_other"));
        Sql(source, "CREATE DATABASE " + Quoted(copy.name) + "; CREATE TABLE " + Quoted(copy.name) +
                        ".t (id INT PRIMARY KEY) ENGINE=InnoDB; CREATE DATABASE " + Quoted(copy.other) +
                        "; CREATE TABLE " + Quoted(copy.other) + ".o (id INT PRIMARY KEY) ENGINE=InnoDB;");
        WaitForNextServerSecond(source);
        TTask task = MakeTask(1, 4, PeerConnection(source), PeerConnection(destination));
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(copy.name));
        task.BackupOptions.BackupNewDatabases = 0;
        task.BackupOptions.BackupType = 1;
        CTaskListItem* added = AddTaskListItem(MakeItem(task));
        std::wstring errors;
        if (!added || RunBackupToServerTask(errors, g_TaskManager, *added) != 0) {
            ADD_FAILURE() << Joined(Log());
            return copy;
        }
        Log();
        copy.item = added;
        return copy;
    }

    // A server of the test alone, its binary log on, as the source: a commit there of an XA
    // transaction prepared long before ends no other test's chain.
    std::optional<MariaDbPeer> PrivateSource() {
        if (!std::getenv("TW_MARIADB_TEMPLATE")) return std::nullopt;
        const std::filesystem::path folder = temp_.path() / "source";
        const std::string started = private_.Start(
            folder, {"--server-id=9", "--binlog-format=MIXED", "--log-bin=" + (folder / "data" / "binlog").string()});
        EXPECT_EQ(started, "");
        if (!started.empty()) return std::nullopt;
        return private_.Peer();
    }

    PrivateMariaDb private_;
};

TEST_F(CopyRunner, NewDatabaseNamesAreFilledInCutAndKeptAsGiven) {
    struct Case {
        std::wstring taskName;
        std::wstring pattern;
        std::wstring firstDatabase;
        std::wstring expected;
    };
    const std::wstring longName(70, L'd');
    const Case cases[] = {
        {L"t", L"%DATABASE%_copy", L"shop", L"shop_copy"},
        {L"It`s", L"%TASKNAME%_%DATABASE%", L"shop", L"It`s_shop"},
        {L"t", L"%DATABASE%_x", longName, longName.substr(0, 64)},
        // A cut that ends in blanks would name a database the server refuses.
        {L"t", std::wstring(62, L'a') + L"  bc", L"", std::wstring(62, L'a')},
        {L"t", L"%DATE%", L"", L"2026-03-04"},
        // Typed text reaches the server as UTF-8; the first database's name is the source's
        // bytes already. Either way the name is the server's bytes widened one to one.
        {L"t", L"copy \u6771", L"", Cp437ToWide("copy \xE6\x9D\xB1")},
        {L"t", L"%DATABASE%_\u00E9_\u6771", Cp437ToWide("caf\xC3\xA9"),
         Cp437ToWide("caf\xC3\xA9_\xC3\xA9_\xE6\x9D\xB1")},
        // The limit counts characters, and a cut never splits one.
        {L"t", std::wstring(70, L'\u6771'), L"", Cp437ToWide([] {
             std::string name;
             for (int i = 0; i < 64; ++i) name += "\xE6\x9D\xB1";
             return name;
         }())},
    };
    std::tm moment{};
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 2;
    moment.tm_mday = 4;
    moment.tm_hour = 12;
    moment.tm_isdst = -1;
    const std::int64_t when = std::mktime(&moment);
    for (const Case& c : cases) {
        TTask task = MakeTask(2, 1, {}, {});
        task.Name = c.taskName;
        task.ToDestinationNewDB = 1;
        task.DestNewDBName = c.pattern;
        if (!c.firstDatabase.empty()) {
            task.BackupOptions.arrDatabase.push_back(TDatabaseItem{});
            task.BackupOptions.arrDatabase[0].Name = c.firstDatabase;
        }
        CTaskListItem item = MakeItem(task);
        EXPECT_EQ(DestinationDatabaseName(item, when), c.expected) << WideToUtf8(c.pattern);
    }
    TTask existing = MakeTask(2, 1, {}, {});
    existing.DestCurDBName = L"chosen";
    existing.DestNewDBName = L"ignored";
    CTaskListItem item = MakeItem(existing);
    EXPECT_EQ(DestinationDatabaseName(item, when), L"chosen");
}

TEST_F(CopyRunner, IntoOneDatabaseCopiesEveryTableAndQuotesAnOddNewName) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    DropDatabases drop(peer);
    const std::string source = drop.Add(UniqueDatabaseName("tw_cp_src"));
    MakeSampleDatabase(peer, source);

    for (const int type : {2, 5}) {
        SCOPED_TRACE(type);
        TTask task = MakeTask(type, 3, PeerConnection(peer), PeerConnection(peer));
        task.Name = L"It`s; DROP";
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(source));
        task.BackupOptions.BackupNewDatabases = 0;
        task.ToDestinationNewDB = 1;
        task.DestNewDBName = L"%TASKNAME%_" + std::to_wstring(type) + L"_%DATABASE%";
        const std::string target = drop.Add("It`s; DROP_" + std::to_string(type) + "_" + source);
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        EXPECT_EQ((type == 2 ? RunBackupToDatabaseTask : RunRestoreFromDatabaseTask)(errors, g_TaskManager, item), 0)
            << Joined(Log());
        EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
        EXPECT_EQ(TableChecksums(peer, target), TableChecksums(peer, source));
        EXPECT_EQ(TableChecksums(peer, source).size(), 2u);
        EXPECT_EQ(Sql(peer, "SELECT COUNT(*) FROM v1;", target), Sql(peer, "SELECT COUNT(*) FROM v1;", source));
    }
}

TEST_F(CopyRunner, ToAnotherServerKeepsTheNamesAndGoesOnIncrementally) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    TW_REQUIRE_PEER(peer2, FindMariaDb("MARIADB2"));
    DropDatabases drop(peer);
    DropDatabases drop2(peer2);
    const std::string name = drop.Add(UniqueDatabaseName("tw_cp_inc"));
    drop2.Add(name);
    MakeSampleDatabase(peer, name);
    WaitForNextServerSecond(peer);

    TTask task = MakeTask(1, 4, PeerConnection(peer), PeerConnection(peer2));
    // Only t1 is copied: the incremental copy must leave t2's changes out.
    TDatabaseItem database = WholeDatabase(name);
    database.BackupNewContents = 0;
    database.arrTableList.push_back(TDatabaseObjectItem{});
    database.arrTableList[0].Name = L"t1";
    task.BackupOptions.arrDatabase.push_back(database);
    task.BackupOptions.BackupNewDatabases = 0;
    task.BackupOptions.BackupType = 1;
    // A failed statement before the copy is logged and the copy goes on.
    task.UseSQLCmd = 1;
    task.SQLCmdBegin = L"SELECT * FROM tw_no_such_table;";
    task.UseSQLCmdEnd = 0;
    CTaskListItem* added = AddTaskListItem(MakeItem(task));
    ASSERT_NE(added, nullptr);
    CTaskListItem& item = *added;
    ASSERT_EQ(SaveTaskList(TaskListFilePath(), g_DataFolder), 0);

    std::wstring errors;
    ASSERT_EQ(RunBackupToServerTask(errors, g_TaskManager, item), 0) << Joined(Log());
    EXPECT_NE(errors.find(L"tw_no_such_table"), std::wstring::npos) << WideToUtf8(errors);
    ASSERT_FALSE(item.Task.HistoryFilePath.empty());
    std::vector<TTask> stored;
    ASSERT_EQ(LoadTaskList(stored, TaskListFilePath()), 0);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].HistoryFilePath, item.Task.HistoryFilePath);
    TBackupHistoryEntry entry;
    ASSERT_EQ(ReadLastHistoryEntry(HistoryPathOf(item.Task.HistoryFilePath), entry), 0);
    EXPECT_EQ(entry.BackupTimes, 1);
    EXPECT_EQ(entry.IsFinish, 0);
    EXPECT_NE(entry.ServerDate, 0);
    EXPECT_EQ(TableChecksums(peer2, name).count("t2"), 0u);
    Log();

    item.Task.UseSQLCmd = 0;
    for (int round = 1; round <= 2; ++round) {
        ChangeSampleDatabase(peer, name, round);
        WaitForNextServerSecond(peer);
        ASSERT_EQ(RunBackupToServerTask(errors, g_TaskManager, item), 0) << Joined(Log());
        const auto lines = Log();
        EXPECT_TRUE(Logged(lines, L"Backing up the datas between")) << Joined(lines);
        EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
        EXPECT_EQ(TableChecksums(peer2, name).at("t1"), TableChecksums(peer, name).at("t1"));
        EXPECT_EQ(TableChecksums(peer2, name).count("t2"), 0u);
    }
    ASSERT_EQ(ReadLastHistoryEntry(HistoryPathOf(item.Task.HistoryFilePath), entry), 0);
    EXPECT_EQ(entry.BackupTimes, 3);
}

// An incremental copy of chosen databases leaves out another database's XA transactions whole,
// logged as statements or as rows: their boundaries alone would be empty transactions on the
// destination, which the server rolls back at XA PREPARE so that the XA COMMIT after it fails.
TEST_F(CopyRunner, AnotherDatabasesXaTransactionsLeaveNoTraceOnTheDestination) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    TW_REQUIRE_PEER(peer2, FindMariaDb("MARIADB2"));
    DropDatabases drop(peer);
    DropDatabases drop2(peer2);
    const OneOfTwo copy = CopyOneOfTwo(peer, peer2, drop, drop2, "tw_cp_xa");
    ASSERT_NE(copy.item, nullptr);
    const std::string& name = copy.name;
    CTaskListItem* added = copy.item;
    std::wstring errors;

    const std::string tag = name.substr(name.size() - 8);
    const auto xid = [&](const std::string& what) { return "'" + what + tag + "'"; };
    const std::string o = Quoted(copy.other) + ".o";
    Sql(peer, "XA START " + xid("committed") + "; INSERT INTO " + o + " VALUES (1); XA END " + xid("committed") +
                  "; XA PREPARE " + xid("committed") + "; XA COMMIT " + xid("committed") + ";");
    Sql(peer, "XA START " + xid("undone") + "; INSERT INTO " + o + " VALUES (2); XA END " + xid("undone") +
                  "; XA PREPARE " + xid("undone") + "; XA ROLLBACK " + xid("undone") + ";");
    Sql(peer, "XA START " + xid("onephase") + "; INSERT INTO " + o + " VALUES (3); XA END " + xid("onephase") +
                  "; XA COMMIT " + xid("onephase") + " ONE PHASE;");
    // Logged as rows, which are left out by their table.
    Sql(peer, "SET SESSION binlog_format = ROW; XA START " + xid("rows") + "; INSERT INTO " + o +
                  " VALUES (4); XA END " + xid("rows") + "; XA PREPARE " + xid("rows") + "; XA COMMIT " + xid("rows") +
                  ";");
    Sql(peer, "INSERT INTO " + Quoted(name) + ".t VALUES (1); XA START " + xid("mine") + "; INSERT INTO " +
                  Quoted(name) + ".t VALUES (2); XA END " + xid("mine") + "; XA PREPARE " + xid("mine") +
                  "; XA COMMIT " + xid("mine") + ";");
    WaitForNextServerSecond(peer);
    ASSERT_EQ(RunBackupToServerTask(errors, g_TaskManager, *added), 0) << Joined(Log());
    EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
    EXPECT_EQ(Sql(peer2, "SELECT GROUP_CONCAT(id ORDER BY id) FROM t;", name), "1,2\n");
    EXPECT_EQ(Sql(peer2, "XA RECOVER;").find(tag), std::string::npos);
}

// Another database's XA transactions ended in a later run of an incremental copy than the one
// they were prepared in, or rolled back after being prepared before its full copy: the
// destination never received them, so their ends are not run there, where they could end the
// destination's own transaction of that identifier.
TEST_F(CopyRunner, EndsOfXaTransactionsTheCopyDidNotPrepareAreNotRun) {
    TW_REQUIRE_PEER(peer, PrivateSource());
    TW_REQUIRE_PEER(peer2, FindMariaDb("MARIADB2"));
    DropDatabases drop(peer);
    DropDatabases drop2(peer2);
    const std::string early = drop2.Add(drop.Add(UniqueDatabaseName("tw_cp_xa_early")));
    const std::string e = Quoted(early) + ".o";
    for (const MariaDbPeer* server : {&peer, &peer2})
        Sql(*server, "SET SESSION sql_log_bin = 0; CREATE DATABASE " + Quoted(early) + "; CREATE TABLE " + e +
                         " (id INT PRIMARY KEY) ENGINE=InnoDB;");
    const std::string tag = early.substr(early.size() - 8);
    const auto xid = [&](const char* name) { return "x" + tag + "_" + name; };
    const char* const names[] = {"early_undone", "early_done", "undone", "done"};
    PreparedXa onSource(peer);
    onSource.Prepare(xid("early_undone"), "INSERT INTO " + e + " VALUES (1);");
    onSource.Prepare(xid("early_done"), "INSERT INTO " + e + " VALUES (2);");
    const OneOfTwo copy = CopyOneOfTwo(peer, peer2, drop, drop2, "tw_cp_xa2");
    ASSERT_NE(copy.item, nullptr);
    const std::string o = Quoted(copy.other) + ".o";
    onSource.Prepare(xid("undone"), "INSERT INTO " + o + " VALUES (1);");
    onSource.Prepare(xid("done"), "INSERT INTO " + o + " VALUES (2);");
    WaitForNextServerSecond(peer);
    std::wstring errors;
    ASSERT_EQ(RunBackupToServerTask(errors, g_TaskManager, *copy.item), 0) << Joined(Log());
    EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
    Log();

    // The destination holds a transaction of each identifier, prepared by a session of its own.
    PreparedXa onDestination(peer2);
    int row = 10;
    for (const char* name : names)
        onDestination.Prepare(xid(name), "INSERT INTO " + e + " VALUES (" + std::to_string(++row) + ");",
                              "SET SESSION sql_log_bin = 0; ");
    Sql(peer, "XA ROLLBACK '" + xid("early_undone") + "'; XA ROLLBACK '" + xid("undone") + "'; XA COMMIT '" +
                  xid("done") + "'; INSERT INTO " + Quoted(copy.name) + ".t VALUES (1);");
    WaitForNextServerSecond(peer);
    ASSERT_EQ(RunBackupToServerTask(errors, g_TaskManager, *copy.item), 0) << Joined(Log());
    EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
    const std::vector<std::wstring> lines = Log();
    EXPECT_FALSE(Logged(lines, L"Passed over XA ROLLBACK")) << Joined(lines);
    EXPECT_EQ(Sql(peer2, "SELECT GROUP_CONCAT(id) FROM t;", copy.name), "1\n");
    const std::string recovered = Sql(peer2, "XA RECOVER;");
    for (const char* name : names) EXPECT_NE(recovered.find(xid(name)), std::string::npos) << name << " was ended";
}

// An XA transaction of the copied database prepared before the full copy, whose snapshot could
// not see its changes, and committed later: the copy run that meets its commit ends the chain,
// and the next run's full copy brings the destination to what the source holds.
TEST_F(CopyRunner, TheCommitOfAnXaTransactionPreparedBeforeTheFullCopyEndsTheChain) {
    TW_REQUIRE_PEER(peer, PrivateSource());
    TW_REQUIRE_PEER(peer2, FindMariaDb("MARIADB2"));
    DropDatabases drop(peer);
    DropDatabases drop2(peer2);
    const std::string name = drop2.Add(drop.Add(UniqueDatabaseName("tw_cp_xa_before")));
    Sql(peer, "CREATE DATABASE " + Quoted(name) + "; CREATE TABLE " + Quoted(name) +
                  ".t (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO " + Quoted(name) + ".t VALUES (1);");
    const std::string xid = "tw_cp_early_" + std::to_string(::getpid());
    PreparedXa onSource(peer);
    onSource.Prepare(xid, "INSERT INTO " + Quoted(name) + ".t VALUES (2);");
    TTask task = MakeTask(1, 5, PeerConnection(peer), PeerConnection(peer2));
    task.BackupOptions.arrDatabase.push_back(WholeDatabase(name));
    task.BackupOptions.BackupNewDatabases = 0;
    task.BackupOptions.BackupType = 1;
    task.BackupOptions.OnlyFirstFullBackupByIncremental = 1;
    CTaskListItem* item = AddTaskListItem(MakeItem(task));
    ASSERT_NE(item, nullptr);
    const auto history = [&] {
        TBackupHistoryEntry entry;
        EXPECT_EQ(ReadLastHistoryEntry(HistoryPathOf(item->Task.HistoryFilePath), entry), 0);
        return entry;
    };
    const auto rows = [&](const MariaDbPeer& server) {
        return Sql(server, "SELECT GROUP_CONCAT(id ORDER BY id) FROM t;", name);
    };
    std::wstring errors;
    ASSERT_EQ(RunBackupToServerTask(errors, g_TaskManager, *item), 0) << Joined(Log());
    Sql(peer, "INSERT INTO " + Quoted(name) + ".t VALUES (3);");
    WaitForNextServerSecond(peer);
    ASSERT_EQ(RunBackupToServerTask(errors, g_TaskManager, *item), 0) << Joined(Log());
    EXPECT_EQ(rows(peer2), "1,3\n");

    Sql(peer, "XA COMMIT '" + xid + "'; INSERT INTO " + Quoted(name) + ".t VALUES (4);");
    WaitForNextServerSecond(peer);
    EXPECT_NE(RunBackupToServerTask(errors, g_TaskManager, *item), 0);
    std::vector<std::wstring> lines = Log();
    EXPECT_TRUE(Logged(lines, L"which was prepared before this backup chain began")) << Joined(lines);
    EXPECT_TRUE(Logged(lines, L"The next run of this task begins a new chain")) << Joined(lines);
    EXPECT_EQ(history().IsFinish, 1);

    ASSERT_EQ(RunBackupToServerTask(errors, g_TaskManager, *item), 0) << Joined(Log());
    EXPECT_EQ(history().BackupTimes, 1);
    EXPECT_EQ(rows(peer2), "1,2,3,4\n");
    Sql(peer, "INSERT INTO " + Quoted(name) + ".t VALUES (5);");
    WaitForNextServerSecond(peer);
    ASSERT_EQ(RunBackupToServerTask(errors, g_TaskManager, *item), 0) << Joined(Log());
    EXPECT_EQ(history().BackupTimes, 2);
    EXPECT_EQ(rows(peer2), rows(peer));
}

TEST_F(CopyRunner, RestoreFromServerKeepsTheSourceNames) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    TW_REQUIRE_PEER(peer2, FindMariaDb("MARIADB2"));
    DropDatabases drop(peer);
    DropDatabases drop2(peer2);
    const std::string name = drop.Add(UniqueDatabaseName("tw_cp_rs"));
    drop2.Add(name);
    MakeSampleDatabase(peer, name);
    TTask task = MakeTask(4, 5, PeerConnection(peer), PeerConnection(peer2));
    task.BackupOptions.arrDatabase.push_back(WholeDatabase(name));
    task.BackupOptions.BackupNewDatabases = 0;
    CTaskListItem item = MakeItem(task);
    std::wstring errors;
    ASSERT_EQ(RunRestoreFromServerTask(errors, g_TaskManager, item), 0) << Joined(Log());
    EXPECT_TRUE(Logged(Log(), L"Restoring the selected databases and tables..."));
    EXPECT_EQ(TableChecksums(peer2, name), TableChecksums(peer, name));
}

// A database ticked whole in a restore task's tree (which has no box for new contents) means
// every table it holds at run time, those made after the task was saved too; ticked in part,
// only what was ticked.
TEST_F(CopyRunner, RestoreFromServerOfAWholeDatabaseTakesTablesMadeAfterTheTask) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    TW_REQUIRE_PEER(peer2, FindMariaDb("MARIADB2"));
    DropDatabases drop(peer);
    DropDatabases drop2(peer2);
    const std::string name = drop.Add(UniqueDatabaseName("tw_cp_later"));
    drop2.Add(name);
    Sql(peer, "CREATE DATABASE " + Quoted(name) + "; CREATE TABLE " + Quoted(name) + ".saved (n INT);" +
                  "INSERT INTO " + Quoted(name) + ".saved VALUES (1);");
    TDatabaseItem ticked = WholeDatabase(name);
    ticked.BackupNewContents = 0;
    ticked.arrTableList = {{OBJECT_KIND_TABLE, L"saved", 3, 0}};
    // Made after the task was saved.
    Sql(peer,
        "CREATE TABLE later (id INT PRIMARY KEY, v VARCHAR(10)); INSERT INTO later VALUES (1, 'new');"
        "CREATE VIEW later_view AS SELECT v FROM later;",
        name);
    for (const int state : {3, 2}) {
        SCOPED_TRACE(state == 3 ? "whole" : "in part");
        Sql(peer2, "DROP DATABASE IF EXISTS " + Quoted(name) + ";");
        ticked.SelectState = state;
        TTask task = MakeTask(4, 14, PeerConnection(peer), PeerConnection(peer2));
        task.BackupOptions.arrDatabase = {ticked};
        task.BackupOptions.BackupNewDatabases = 0;
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        ASSERT_EQ(RunRestoreFromServerTask(errors, g_TaskManager, item), 0) << Joined(Log());
        const auto copied = TableChecksums(peer2, name);
        if (state == 3) {
            EXPECT_EQ(copied, TableChecksums(peer, name));
            EXPECT_EQ(Sql(peer2, "SELECT v FROM later_view;", name), "new\n");
        } else {
            EXPECT_EQ(copied.size(), 1u);
            EXPECT_EQ(copied.count("saved"), 1u);
        }
    }
}

// A table whose name, column name, comment, default and CHECK hold line feeds, with rows, and a
// view, routines and a trigger whose texts hold them too.
void MakeLineFeedDefinitions(const MariaDbPeer& peer, const std::string& name) {
    Sql(peer,
        "CREATE DATABASE " + Quoted(name) +
            " CHARACTER SET utf8mb4;"
            "USE " +
            Quoted(name) +
            ";"
            "CREATE TABLE `line\nfeed` (`col\nname` VARCHAR(20) DEFAULT 'a\nb' COMMENT 'one\ntwo', n INT NOT NULL,"
            " CONSTRAINT `no\nzero` CHECK (n <> 0 OR `col\nname` <> 'x\ny')) COMMENT 'table\ncomment';"
            "INSERT INTO `line\nfeed` VALUES ('r\nr', 1), (DEFAULT, 2);"
            "CREATE VIEW v AS SELECT 'x\ny' AS `a\nb`, n FROM `line\nfeed`;"
            "CREATE PROCEDURE p() SELECT 'in\nbody' AS x;"
            "CREATE FUNCTION f() RETURNS VARCHAR(20) DETERMINISTIC RETURN 'f\nx';"
            "CREATE TRIGGER tr BEFORE INSERT ON `line\nfeed` FOR EACH ROW SET NEW.n = NEW.n\n + 1;");
}

// Every definition of that database as the server shows it (the trigger without its creation time).
std::string LineFeedDefinitions(const MariaDbPeer& peer, const std::string& database) {
    return Sql(peer,
               "SHOW CREATE TABLE `line\nfeed`; SHOW CREATE VIEW v; SHOW CREATE PROCEDURE p; SHOW CREATE FUNCTION f;"
               "SELECT TRIGGER_NAME, ACTION_TIMING, EVENT_MANIPULATION, ACTION_STATEMENT, SQL_MODE"
               " FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE();",
               database);
}

TEST_F(CopyRunner, CopiesKeepDefinitionsThatHoldLineFeedsByteForByte) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    TW_REQUIRE_PEER(peer2, FindMariaDb("MARIADB2"));
    DropDatabases drop(peer);
    DropDatabases drop2(peer2);
    const std::string source = drop.Add(UniqueDatabaseName("tw_cp_lf"));
    MakeLineFeedDefinitions(peer, source);
    const std::string expected = LineFeedDefinitions(peer, source);
    ASSERT_NE(expected.find("col\\nname"), std::string::npos) << expected;

    struct Case {
        int type;
        bool intoOneDatabase;
    };
    for (const Case c : {Case{1, false}, Case{5, true}}) {
        SCOPED_TRACE(c.type);
        const MariaDbPeer& destination = c.intoOneDatabase ? peer : peer2;
        TTask task = MakeTask(c.type, 11, PeerConnection(peer), PeerConnection(destination));
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(source));
        task.BackupOptions.BackupNewDatabases = 0;
        std::string target = source;
        if (c.intoOneDatabase) {
            target = drop.Add(source + "_into");
            task.ToDestinationNewDB = 1;
            task.DestNewDBName = L"%DATABASE%_into";
        } else {
            drop2.Add(source);
        }
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        const auto run = c.type == 1 ? RunBackupToServerTask : RunRestoreFromDatabaseTask;
        ASSERT_EQ(run(errors, g_TaskManager, item), 0) << Joined(Log());
        EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
        EXPECT_EQ(LineFeedDefinitions(destination, target), expected);
        EXPECT_EQ(TableChecksums(destination, target), TableChecksums(peer, source));
    }
}

TEST_F(CopyRunner, ADestinationDatabaseNamedInAnyScriptIsCreatedUnderThatName) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    DropDatabases drop(peer);
    const std::string source = drop.Add(UniqueDatabaseName("tw_cp_cjk"));
    MakeSampleDatabase(peer, source);
    for (const std::wstring prefix : {L"copy \u6771 ", L"copy_\u00E9_\u6771_"}) {
        TTask task = MakeTask(2, 12, PeerConnection(peer), PeerConnection(peer));
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(source));
        task.BackupOptions.BackupNewDatabases = 0;
        task.ToDestinationNewDB = 1;
        task.DestNewDBName = prefix + L"%DATABASE%";
        const std::string target = drop.Add(WideToUtf8(prefix) + source);
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        ASSERT_EQ(RunBackupToDatabaseTask(errors, g_TaskManager, item), 0) << Joined(Log());
        EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
        EXPECT_EQ(Sql(peer, "SHOW DATABASES LIKE '" + Escaped(target) + "';"), target + "\n");
        EXPECT_EQ(TableChecksums(peer, target), TableChecksums(peer, source));
    }
}

TEST_F(CopyRunner, RowsTheDestinationRefusesAreNamedWithItsOwnError) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    TW_REQUIRE_PEER(peer2, FindMariaDb("MARIADB2"));
    DropDatabases drop(peer);
    DropDatabases drop2(peer2);
    const std::string name = drop.Add(UniqueDatabaseName("tw_cp_refused"));
    drop2.Add(name);
    Sql(peer, "CREATE DATABASE " + Quoted(name) + "; USE " + Quoted(name) +
                  ";"
                  "CREATE TABLE t (id INT PRIMARY KEY, v LONGBLOB) ENGINE=InnoDB;"
                  "INSERT INTO t SELECT seq, 'small' FROM seq_1_to_50;"
                  "CREATE TABLE u (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO u VALUES (1);");
    TTask task = MakeTask(4, 13, PeerConnection(peer), PeerConnection(peer2));
    task.BackupOptions.arrDatabase.push_back(WholeDatabase(name));
    task.BackupOptions.BackupNewDatabases = 0;

    // A row the destination's key refuses: the copy goes on after its statement, as the task
    // says, every other statement's rows arrive, and the run fails naming the statement and the
    // destination's error.
    Sql(peer2, "CREATE DATABASE " + Quoted(name) + "; USE " + Quoted(name) +
                   "; CREATE TABLE t (id INT PRIMARY KEY, v LONGBLOB) ENGINE=InnoDB;"
                   "INSERT INTO t VALUES (7, 'there before');");
    task.BackupOptions.AdvancedSettings.AddCreateDataBase = 0;
    task.BackupOptions.AdvancedSettings.AddDropTables = 0;
    task.BackupOptions.AdvancedSettings.MultipleRowNumber = 10;
    CTaskListItem item = MakeItem(task);
    std::wstring errors;
    EXPECT_EQ(RunRestoreFromServerTask(errors, g_TaskManager, item), -1) << Joined(Log());
    std::string text = WideToUtf8(errors);
    EXPECT_NE(text.find("Error NO. 1062"), std::string::npos) << text;
    // Rows 1 to 10 came in one statement, which the destination refused whole.
    EXPECT_EQ(Sql(peer2, "SELECT COUNT(*), MIN(id) FROM t WHERE id <> 7; SELECT COUNT(*) FROM u;", name),
              "40\t11\n1\n");

    // A row above the destination's packet limit ends the copy at once; the destination's
    // error says why, and nothing blames the source.
    Sql(peer2, "DROP DATABASE " + Quoted(name) + ";");
    Sql(peer, "UPDATE t SET v = REPEAT('x', 3 * 1024 * 1024) WHERE id = 20;", name);
    item.Task.BackupOptions.AdvancedSettings = TAdvancedSettings{};
    {
        // A destination of this test alone: a shared server's packet limit is every test's.
        PrivateMariaDb small;
        ASSERT_EQ(small.Start(temp_.path() / "small", {"--max-allowed-packet=2M"}), "");
        item.Task.DestinationServer = PeerConnection(small.Peer());
        EXPECT_EQ(RunRestoreFromServerTask(errors, g_TaskManager, item), -1) << Joined(Log());
    }
    text = WideToUtf8(errors);
    // The server refuses the packet and drops the connection; the client library sees its
    // answer or only the drop, and then the sizes say why.
    EXPECT_NE(text.find("INSERT INTO `t` VALUES (20,"), std::string::npos) << text;
    EXPECT_TRUE(
        text.find("Error NO. 1153 \"Got a packet bigger than 'max_allowed_packet' bytes\"") != std::string::npos ||
        text.find("bytes are more than the destination's max_allowed_packet, 2097152 bytes)") != std::string::npos)
        << text;
    EXPECT_EQ(text.find("Failed to set source MySQL server!"), std::string::npos) << text;
    EXPECT_NE(text.find("Failed to restore."), std::string::npos) << text;
    // The database was dropped before the failure: what it held before is gone, and the line says so.
    EXPECT_NE(text.find("The destination database " + name +
                        " was dropped before the copy failed and is left partly replaced"),
              std::string::npos)
        << text;
}

// A copy that would destroy what it reads, write into a server's own schema, or drop a database
// the destination's login could not create again fails before any statement reaches the
// destination, the statements to run before the copy too: every table is as it was.
TEST_F(CopyRunner, ACopyThatCannotEndWellChangesNothing) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    TW_REQUIRE_PEER(peer2, FindMariaDb("MARIADB2"));
    DropDatabases drop(peer);
    DropDatabases drop2(peer2);
    const std::string name = drop.Add(UniqueDatabaseName("tw_cp_refuse"));
    drop2.Add(name);
    const std::string marker = drop.Add(UniqueDatabaseName("tw_cp_before"));
    drop2.Add(marker);
    for (const MariaDbPeer* server : {&peer, &peer2}) MakeSampleDatabase(*server, name);
    // A second source database, for the copies into one database that are given two.
    const std::string second = drop.Add(UniqueDatabaseName("tw_cp_second"));
    MakeSampleDatabase(peer, second);
    Sql(peer2, "INSERT INTO t1 (name) VALUES ('only on the destination');", name);
    // A login that may do all a copy does but drop.
    const std::string user = "tw_nodrop_" + std::to_string(::getpid());
    const std::string account = "'" + user + "'@'%'";
    Sql(peer2, "DROP USER IF EXISTS " + account + "; CREATE USER " + account +
                   " IDENTIFIED BY 'pw'; GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, INDEX, CREATE VIEW, "
                   "LOCK TABLES, CREATE ROUTINE, ALTER ROUTINE, TRIGGER, EVENT, SHOW VIEW, SET USER ON *.* TO " +
                   account + ";");
    struct DropUser {
        const MariaDbPeer& peer;
        std::string account;
        ~DropUser() { RunStockClient(peer, "DROP USER IF EXISTS " + account + ";"); }
    } dropUser{peer2, account};
    TConnection noDrop = PeerConnection(peer2);
    noDrop.Username = Utf8ToWide(user);
    noDrop.Password = L"pw";
    // The source server again, through its socket rather than its port.
    TConnection sameBySocket = PeerConnection(peer);
    sameBySocket.Host = L"localhost";
    sameBySocket.UseSocketFile = 1;
    sameBySocket.SocketFilePath = Utf8ToWide(peer.socket);

    const struct {
        const char* why;
        int type;
        TConnection destination;
        std::wstring into;  // types 2 and 5
        const wchar_t* refusal;
        std::string alsoCopied = {};  // a second source database
    } cases[] = {
        {"onto itself", 4, PeerConnection(peer), L"", L"the destination is the source server itself"},
        {"onto itself by another way in", 4, sameBySocket, L"", L"the destination is the source server itself"},
        {"into its own name", 5, PeerConnection(peer), Utf8ToWide(name),
         L"the destination is the source server itself"},
        {"a backup into its own name", 2, sameBySocket, Utf8ToWide(name),
         L"the destination is the source server itself"},
        {"without the right to drop", 4, noDrop, L"", L"may not drop and create again the database"},
        {"into a server's own schema", 5, PeerConnection(peer2), L"mysql", L"is one of the server's own"},
        // Each source would replace the one before it in the destination database.
        {"a backup of two databases into one", 2, PeerConnection(peer2), Utf8ToWide(name),
         L"a copy into one database takes one source database", second},
        {"a restore of two databases into one", 5, PeerConnection(peer2), Utf8ToWide(name),
         L"a copy into one database takes one source database", second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const MariaDbPeer& written = c.destination.Port == PeerConnection(peer2).Port ? peer2 : peer;
        const auto before = TableChecksums(written, name);
        TTask task = MakeTask(c.type, 15, PeerConnection(peer), c.destination);
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(name));
        if (!c.alsoCopied.empty()) task.BackupOptions.arrDatabase.push_back(WholeDatabase(c.alsoCopied));
        task.BackupOptions.BackupNewDatabases = 0;
        task.DestCurDBName = c.into;
        task.UseSQLCmd = 1;
        task.UseSQLCmdBegin = 1;
        task.SQLCmdBegin = Utf8ToWide("CREATE DATABASE " + Quoted(marker) + ";");
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        const int result = c.type == 2   ? RunBackupToDatabaseTask(errors, g_TaskManager, item)
                           : c.type == 4 ? RunRestoreFromServerTask(errors, g_TaskManager, item)
                                         : RunRestoreFromDatabaseTask(errors, g_TaskManager, item);
        EXPECT_EQ(result, -1) << Joined(Log());
        EXPECT_NE(errors.find(c.refusal), std::wstring::npos) << WideToUtf8(errors);
        EXPECT_NE(errors.find(L"Nothing was changed on the destination."), std::wstring::npos) << WideToUtf8(errors);
        if (!c.alsoCopied.empty()) {
            EXPECT_NE(errors.find(Utf8ToWide(c.alsoCopied)), std::wstring::npos) << WideToUtf8(errors);
        }
        EXPECT_EQ(TableChecksums(written, name), before);
        EXPECT_EQ(Sql(peer, "SHOW DATABASES LIKE '" + Escaped(marker) + "';"), "");
    }
    // The same login with the right to drop copies.
    Sql(peer2, "GRANT DROP ON *.* TO " + account + ";");
    TTask task = MakeTask(4, 15, PeerConnection(peer), noDrop);
    task.BackupOptions.arrDatabase.push_back(WholeDatabase(name));
    task.BackupOptions.BackupNewDatabases = 0;
    CTaskListItem item = MakeItem(task);
    std::wstring errors;
    EXPECT_EQ(RunRestoreFromServerTask(errors, g_TaskManager, item), 0) << Joined(Log());
    EXPECT_EQ(TableChecksums(peer2, name), TableChecksums(peer, name));
}

TEST_F(CopyRunner, AStopDuringTheDumpCancels) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    DropDatabases drop(peer);
    const std::string source = drop.Add(UniqueDatabaseName("tw_cp_stop"));
    const std::string target = drop.Add(source + "_to");
    MakeSampleDatabase(peer, source);
    TOptions options;
    options.Delay = 50;
    ReplaceOptions(options);
    TTask task = MakeTask(2, 8, PeerConnection(peer), PeerConnection(peer));
    task.BackupOptions.arrDatabase.push_back(WholeDatabase(source));
    task.BackupOptions.BackupNewDatabases = 0;
    task.DestCurDBName = Utf8ToWide(target);
    CTaskListItem item = MakeItem(task);

    // The stop comes once the copy has begun to write into the destination.
    const std::uint32_t runner = CurrentThreadId();
    CurrentThreadQueue();
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        while (!done && Sql(peer, "SHOW DATABASES LIKE '" + Escaped(target) + "';").empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PostThreadMessage(runner, WM_STOP_THREAD);
    });
    std::wstring errors;
    const int result = RunBackupToDatabaseTask(errors, g_TaskManager, item);
    done = true;
    stopper.join();
    EXPECT_EQ(result, 2) << Joined(Log());
    EXPECT_TRUE(Logged(Log(), L"Stopped by the user."));
    EXPECT_EQ(errors.find(L"Failed to Back up."), std::wstring::npos) << WideToUtf8(errors);
}

TEST_F(CopyRunner, StopAndConnectFailuresEndTheRun) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    TTask task = MakeTask(2, 6, PeerConnection(peer), PeerConnection(peer));
    task.BackupOptions.arrDatabase.push_back(WholeDatabase("tw_never_there"));
    CTaskListItem item = MakeItem(task);
    std::wstring errors = L"left from before";
    RequestStop();
    EXPECT_EQ(RunBackupToDatabaseTask(errors, g_TaskManager, item), 2);
    EXPECT_TRUE(Logged(Log(), L"Stopped by the user."));
    EXPECT_TRUE(errors.empty());

    item.Task.DestinationServer.Password = L"wrong password";
    EXPECT_EQ(RunBackupToDatabaseTask(errors, g_TaskManager, item), -1);
    EXPECT_TRUE(Logged(Log(), L"Failed to connect to the MySQL server! Error NO. 1045"));
    EXPECT_NE(errors.find(L"Failed to connect"), std::wstring::npos);
}

}  // namespace

namespace {

// A copy whose source dies mid-dump says that the connection was lost, with the client's own
// reason, and never that it went on after errors.
TEST_F(CopyRunner, ASourceThatDiesMidCopySaysTheConnectionWasLost) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    PrivateMariaDb server;
    ASSERT_EQ(server.Start(temp_.path() / "server"), "");
    const MariaDbPeer own = server.Peer();
    DropDatabases drop(peer);
    const std::string name = drop.Add(UniqueDatabaseName("tw_cp_lost"));
    Sql(own, "CREATE DATABASE " + Quoted(name) + ";");
    Sql(own,
        "CREATE TABLE a_small (id INT PRIMARY KEY); INSERT INTO a_small VALUES (1);"
        "CREATE TABLE big (id INT PRIMARY KEY, pad VARCHAR(100)) ENGINE=InnoDB;"
        "INSERT INTO big SELECT seq, REPEAT('x', 100) FROM seq_1_to_300000;"
        "CREATE TABLE z_after (id INT PRIMARY KEY);",
        name);
    TTask task = MakeTask(1, 9, PeerConnection(own), PeerConnection(peer));
    task.BackupOptions.arrDatabase.push_back(WholeDatabase(name));
    task.BackupOptions.BackupNewDatabases = 0;
    task.BackupOptions.AdvancedSettings.ContinueEvenIfError = 1;
    CTaskListItem item = MakeItem(task);

    // The source dies while it sends the rows of the big table.
    std::atomic<bool> done{false};
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        while (!done) {
            const auto reading = RunStockClient(own,
                                                "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                                                "'SELECT%FROM `big`%' AND ID <> CONNECTION_ID();");
            if (reading && !reading->empty() && reading->front() != '0') {
                server.Kill();
                killed = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::wstring errors;
    const int result = RunBackupToServerTask(errors, g_TaskManager, item);
    done = true;
    killer.join();
    ASSERT_TRUE(killed) << "the copy ended before the source could be killed";
    EXPECT_EQ(result, -1) << Joined(Log());
    EXPECT_NE(errors.find(L"Error NO. 2013"), std::wstring::npos) << WideToUtf8(errors);
    EXPECT_NE(errors.find(L"connection to the source MySQL server was lost"), std::wstring::npos) << WideToUtf8(errors);
    EXPECT_EQ(errors.find(L"went on after errors"), std::wstring::npos) << WideToUtf8(errors);
}

}  // namespace
