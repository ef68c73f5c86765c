// A full dump of a replica: the second test MariaDB follows the first for one scratch database
// only, for the length of each test. The dump stops the replica's SQL thread while it reads,
// starts it again afterwards (and leaves alone one that was stopped already), and writes the
// CHANGE MASTER TO statement of where the replica stood.
#include <memory>
#include <optional>
#include <string>

#include "engine/MySqlTestPeer.h"
#include "engine/dump/FullDumpFixture.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/dump/session/NamedRow.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using tw::test::FullDumpReceiver;
using tw::test::MariaDbPeer;
using tw::test::ScratchDatabase;

// The account the replica signs in with. SetUpReplica creates it on the master with REPLICATION
// SLAVE rights and passes the same name and password in CHANGE MASTER TO.
const char kReplicationUser[] = "tw_repl";
const char kReplicationPassword[] = "tw-repl-pw";

// Opens one engine connection to the peer with the test's fixed charset. A failed Connect is only
// a non-fatal expectation, so the engine is still returned, and each later statement on it reports
// its own failure.
std::unique_ptr<CMySQLEngine> Connect(const MariaDbPeer& peer) {
    TConnection connection = tw::test::PeerConnection(peer);
    connection.Charset = L"\r\r";
    auto engine = std::make_unique<CMySQLEngine>();
    EXPECT_EQ(engine->Connect(connection), 0);
    return engine;
}

// Returns an empty string on success and otherwise the statement followed by the server's error
// text. That lets ASSERT_EQ(Statement(...), "") print which statement failed and why. The error
// text is read every time but used only when the result is non-zero.
std::string Statement(CMySQLEngine& engine, const std::string& sql) {
    const int result = engine.Execute(std::string_view(sql), 1, 0);
    std::wstring error;
    engine.GetLastErrorText(error);
    return result == 0 ? std::string() : sql + ": " + tw::WideToUtf8(error);
}

// Reads the first row of a SHOW statement as named columns. A failed query is a non-fatal
// expectation and leaves the row as default-constructed, which callers detect through Found() or
// the "(null)" that Column gives.
tw::NamedRow Status(CMySQLEngine& engine, const char* statement) {
    tw::NamedRow row;
    EXPECT_EQ(tw::QueryNamedRow(engine.GetDumpSession(), statement, row), 0);
    return row;
}

// An absent or NULL column becomes "(null)". Spliced into SQL it makes the statement fail visibly
// instead of quietly using an empty value.
std::string Column(const tw::NamedRow& row, const char* name) { return row.Get(name).value_or("(null)"); }

// The second server replicates the scratch database of the first while the fixture lives. A
// server-side lock keeps other tests that make the second server a replica from overlapping.
class Replica : public ::testing::Test {
protected:
    // Order matters. The lock is taken first and its connection is kept until TearDown, so a
    // second test waits here until the first has cleaned up. The master's binary-log position is
    // read only after the account exists, and the replica is then reset and pointed exactly there,
    // so nothing older is replayed.
    void SetUpReplica(const MariaDbPeer& master, const MariaDbPeer& replicaPeer, const ScratchDatabase& database) {
        replica = Connect(replicaPeer);
        // GET_LOCK belongs to the session that takes it. This separate connection holds the lock
        // for the whole test, independent of the statements run on the replica connection.
        lock = Connect(replicaPeer);
        tw::NamedRow locked;
        ASSERT_EQ(tw::QueryNamedRow(lock->GetDumpSession(), "SELECT GET_LOCK('tw_replica_setup', 31536000)", locked), 0);
        // GET_LOCK answers 1 when acquired, 0 on timeout and NULL on error. value_or("0") folds
        // NULL into the failing case. The long timeout makes a test wait for another holder rather
        // than give up.
        ASSERT_EQ(locked.At(0).value_or("0"), "1");

        auto source = Connect(master);
        const std::string user = std::string("'") + kReplicationUser + "'@'%'";
        // Kept out of the shared binary log: other tests replay their windows of it on the
        // second server, where this account does not exist.
        ASSERT_EQ(Statement(*source, "SET SESSION sql_log_bin = 0"), "");
        // IF NOT EXISTS lets the account survive from an earlier run without failing setup.
        ASSERT_EQ(
            Statement(*source, "CREATE USER IF NOT EXISTS " + user + " IDENTIFIED BY '" + kReplicationPassword + "'"),
            "");
        ASSERT_EQ(Statement(*source, "GRANT REPLICATION SLAVE ON *.* TO " + user), "");
        // Logging is turned back on for this session before the position is read, so later
        // statements on it reach the binary log again.
        ASSERT_EQ(Statement(*source, "SET SESSION sql_log_bin = 1"), "");
        // File and Position name the current end of the master's binary log. SHOW MASTER STATUS
        // gives no row when binary logging is off, which Found() catches.
        const tw::NamedRow position = Status(*source, "SHOW MASTER STATUS");
        ASSERT_TRUE(position.Found());

        // The replica threads are stopped before RESET SLAVE ALL and before the global filter is
        // changed. RESET SLAVE ALL also drops any earlier master settings the second server held.
        ASSERT_EQ(Statement(*replica, "STOP SLAVE"), "");
        ASSERT_EQ(Statement(*replica, "RESET SLAVE ALL"), "");
        // The database is recreated empty on the replica because replication starts after its
        // creation on the master and would never bring it over.
        ASSERT_EQ(Statement(*replica, "DROP DATABASE IF EXISTS " + database.name()), "");
        ASSERT_EQ(Statement(*replica, "CREATE DATABASE " + database.name()), "");
        // replicate_do_db makes the replica apply only events for the scratch database, so other
        // tests' traffic on the master is ignored.
        ASSERT_EQ(Statement(*replica, "SET GLOBAL replicate_do_db='" + database.name() + "'"), "");
        // MASTER_USE_GTID=no makes the file and position read above the starting point, rather
        // than any GTID state.
        ASSERT_EQ(Statement(*replica, "CHANGE MASTER TO MASTER_HOST='" + master.host +
                                          "', MASTER_PORT=" + std::to_string(master.port) + ", MASTER_USER='" +
                                          kReplicationUser + "', MASTER_PASSWORD='" + kReplicationPassword +
                                          "', MASTER_LOG_FILE='" + Column(position, "File") +
                                          "', MASTER_LOG_POS=" + Column(position, "Position") + ", MASTER_USE_GTID=no"),
                  "");
        ASSERT_EQ(Statement(*replica, "START SLAVE"), "");
        // This is set only once every step has succeeded, so TearDown undoes the replication state
        // only after a complete setup. The lock is still released whenever it was taken.
        replicating = true;
        databaseName = database.name();
        // Only a pointer is kept. The peer object must outlive every call to WriteAndWait; in the
        // tests it lives for the whole test body.
        masterPeer = &master;
    }

    // Writes a row on the master and waits until the replica has applied it.
    void WriteAndWait(const ScratchDatabase& database, int id) {
        database.Query("INSERT INTO items VALUES (" + std::to_string(id) + ");");
        auto source = Connect(*masterPeer);
        // The position is read on a fresh connection after the insert has returned, so it lies at
        // or beyond the insert's event.
        const tw::NamedRow position = Status(*source, "SHOW MASTER STATUS");
        tw::NamedRow waited;
        // With no timeout given, MASTER_POS_WAIT blocks until the replica's SQL thread has applied
        // up to that position, then answers the number of events waited for. It answers -1 on
        // timeout, and NULL when it cannot wait, which value_or turns into "-1".
        ASSERT_EQ(tw::QueryNamedRow(replica->GetDumpSession(),
                                    "SELECT MASTER_POS_WAIT('" + Column(position, "File") + "', " +
                                        Column(position, "Position") + ")",
                                    waited),
                  0);
        ASSERT_NE(waited.At(0).value_or("-1"), "-1");
    }

    // Undoes SetUpReplica in reverse: replication stopped and forgotten, filter cleared, replica
    // copy dropped. The lock is released last, so the next test cannot begin setup while the
    // second server is still a replica.
    void TearDown() override {
        if (replicating) {
            EXPECT_EQ(Statement(*replica, "STOP SLAVE"), "");
            EXPECT_EQ(Statement(*replica, "RESET SLAVE ALL"), "");
            EXPECT_EQ(Statement(*replica, "SET GLOBAL replicate_do_db=''"), "");
            EXPECT_EQ(Statement(*replica, "DROP DATABASE IF EXISTS " + databaseName), "");
        }
        // lock is null only when the test ended before setup, for example when a peer was not
        // found. The release result is ignored.
        if (lock) Statement(*lock, "DO RELEASE_LOCK('tw_replica_setup')");
    }

    // Dumps only the scratch database and no databases created later. IncludeMasterHostAndPort
    // puts host and port into the written CHANGE MASTER TO. ContinueEvenIfError=0 ends the dump at
    // its first failure.
    TBackupOptions ReplicaDumpOptions() const {
        TBackupOptions options;
        options.BackupNewDatabases = 0;
        TDatabaseItem item;
        item.Name = tw::Utf8ToWide(databaseName);
        options.arrDatabase.push_back(item);
        options.AdvancedSettings.MakeNewSSFromOriginalSS = 1;
        options.AdvancedSettings.IncludeMasterHostAndPort = 1;
        options.AdvancedSettings.ContinueEvenIfError = 0;
        return options;
    }

    std::unique_ptr<CMySQLEngine> replica;
    std::unique_ptr<CMySQLEngine> lock;
    bool replicating = false;
    std::string databaseName;
    const MariaDbPeer* masterPeer = nullptr;
};

TEST_F(Replica, DumpStopsTheSqlThreadWritesWhereItStoodAndStartsItAgain) {
    TW_REQUIRE_PEER(master, tw::test::FindMariaDb());
    TW_REQUIRE_PEER(second, tw::test::FindMariaDb("MARIADB2"));
    ScratchDatabase database(master);
    SetUpReplica(master, second, database);
    database.Query("CREATE TABLE items (id INT PRIMARY KEY);");
    WriteAndWait(database, 1);

    auto engine = Connect(second);
    FullDumpReceiver receiver;
    tw::NamedRow during;
    // Before the first statement: the replica's state while the dump reads.
    receiver.onTotal = [&]() { during = Status(*replica, "SHOW SLAVE STATUS"); };
    ASSERT_EQ(engine->Dump(nullptr, 0, &receiver, L"", 1, ReplicaDumpOptions()), 0) << receiver.Failures();
    EXPECT_EQ(receiver.Failures(), "");

    // Stopped during the dump and running again after it. The expected statement is built from the
    // coordinates seen during the dump, Relay_Master_Log_File and Exec_Master_Log_Pos, and holds
    // neither user nor password.
    EXPECT_EQ(Column(during, "Slave_SQL_Running"), "No");
    EXPECT_EQ(Column(Status(*replica, "SHOW SLAVE STATUS"), "Slave_SQL_Running"), "Yes");
    const std::string expected = "CHANGE MASTER TO MASTER_HOST='" + master.host +
                                 "', MASTER_PORT=" + std::to_string(master.port) + ", MASTER_LOG_FILE='" +
                                 Column(during, "Relay_Master_Log_File") +
                                 "', MASTER_LOG_POS=" + Column(during, "Exec_Master_Log_Pos") + ";\r\n";
    // On failure the expected statement and the first 3000 characters of the dump are printed.
    EXPECT_NE(receiver.all.find(expected), std::string::npos) << expected << receiver.all.substr(0, 3000);
    EXPECT_NE(receiver.all.find("INSERT INTO `items` VALUES (1);"), std::string::npos);

    // The replica goes on applying what the master writes.
    WriteAndWait(database, 2);

    // A dump the receiver stops starts the replica again too.
    FullDumpReceiver stopping;
    // A receiver that stops the dump makes Dump return 2. The check after it shows that the SQL
    // thread is started again on that path too.
    stopping.stopAt = "INSERT";
    EXPECT_EQ(engine->Dump(nullptr, 0, &stopping, L"", 1, ReplicaDumpOptions()), 2);
    EXPECT_EQ(Column(Status(*replica, "SHOW SLAVE STATUS"), "Slave_SQL_Running"), "Yes");
}

// Here the SQL thread is already stopped before the dump. Two runs show that neither run starts
// it, while each still writes CHANGE MASTER TO.
TEST_F(Replica, AlreadyStoppedReplicaStaysStopped) {
    TW_REQUIRE_PEER(master, tw::test::FindMariaDb());
    TW_REQUIRE_PEER(second, tw::test::FindMariaDb("MARIADB2"));
    ScratchDatabase database(master);
    SetUpReplica(master, second, database);
    database.Query("CREATE TABLE items (id INT PRIMARY KEY);");
    WriteAndWait(database, 1);
    ASSERT_EQ(Statement(*replica, "STOP SLAVE SQL_THREAD"), "");

    auto engine = Connect(second);
    for (int run = 0; run < 2; ++run) {
        FullDumpReceiver receiver;
        ASSERT_EQ(engine->Dump(nullptr, 0, &receiver, L"", 1, ReplicaDumpOptions()), 0) << receiver.Failures();
        EXPECT_EQ(receiver.Failures(), "");
        EXPECT_NE(receiver.all.find("CHANGE MASTER TO MASTER_HOST="), std::string::npos);
        EXPECT_EQ(Column(Status(*replica, "SHOW SLAVE STATUS"), "Slave_SQL_Running"), "No");
    }
}

}  // namespace
