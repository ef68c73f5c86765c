// A full dump against the test MariaDB, proven by restoring it: the stock client runs the output
// into a fresh database, and every table's checksum and every stored object's definition
// (bytes and session context) equals the source's. Around it: the snapshot's consistency with
// a concurrent writer, the session left as it was after a stop, and databases that vanished.
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/MySqlTestPeer.h"
#include "engine/dump/FullDumpFixture.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/dump/objects/StoredProgramDumper.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using tw::test::FullDumpReceiver;
using tw::test::MariaDbPeer;
using tw::test::OptionsFor;
using tw::test::ScratchDatabase;

// Tables of the common types (and `T` beside `t`), a view on a view that sorts before it, a view
// calling a function, a trigger that writes another table, a procedure with a multi-line
// string literal and a comment under its own sql_mode, an event and a used sequence.
const char kFixture[] = R"sql(
CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(40) CHARACTER SET utf8mb4, price DECIMAL(12,4), ratio FLOAT,
  big DOUBLE, flags BIT(5), at DATETIME(6), kind ENUM('a','b'), tags SET('x','y'), doc JSON, blobby BLOB,
  l1 VARCHAR(20) CHARACTER SET latin1) DEFAULT CHARSET=latin1;
CREATE TABLE audit (id INT AUTO_INCREMENT PRIMARY KEY, note VARCHAR(100));
CREATE TRIGGER items_ai AFTER INSERT ON items FOR EACH ROW INSERT INTO audit (note) VALUES (CONCAT('added ', NEW.id));
INSERT INTO items VALUES
  (1, 'emoji 😀', 12.5, 1.25, 2.5e300, b'10101', '2024-02-29 23:59:59.123456', 'a', 'x,y', '{"k": [1, "é"]}',
   0x00FF270A5C, 'café'),
  (2, 'quote '' and \\ back', -0.0001, 3.4e38, -1e-300, b'1', '1000-01-01 00:00:00', 'b', '', '[]', '', ''),
  (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
CREATE TABLE `T` (a INT PRIMARY KEY);
CREATE TABLE `t` (a INT PRIMARY KEY, b VARCHAR(5));
INSERT INTO `T` VALUES (1), (2);
INSERT INTO `t` VALUES (7, 'x');
CREATE FUNCTION doubled(x INT) RETURNS INT DETERMINISTIC RETURN x * 2;
CREATE VIEW b_base AS SELECT id, doubled(id) AS twice, name FROM items;
CREATE VIEW a_top AS SELECT id, twice FROM b_base WHERE id > 1;
SET SESSION sql_mode = 'PIPES_AS_CONCAT,STRICT_ALL_TABLES';
DELIMITER $$
CREATE PROCEDURE report_items()
BEGIN
  -- the banner spans two lines
  SELECT 'first line
second line' || '!' AS banner;
  SELECT COUNT(*) FROM items;
END$$
DELIMITER ;
SET SESSION sql_mode = DEFAULT;
SET SESSION time_zone = '+03:00';
CREATE EVENT nightly ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DISABLE DO DELETE FROM audit WHERE id < 0;
SET SESSION time_zone = DEFAULT;
CREATE SEQUENCE seq START WITH 100 INCREMENT BY 5;
SELECT NEXTVAL(seq);
SELECT NEXTVAL(seq);
)sql";

// Helpers shared by the full-dump tests. They connect an engine, load kFixture through the stock
// client and run a script back through it. When a restore fails, the error is printed with the
// first 6000 characters of the script.
class FullDump : public ::testing::Test {
protected:
    std::unique_ptr<CMySQLEngine> Connect(const MariaDbPeer& peer) {
        TConnection connection = tw::test::PeerConnection(peer);
        connection.Charset = L"\r\r";  // utf8mb4
        auto engine = std::make_unique<CMySQLEngine>();
        // EXPECT is used rather than ASSERT because gtest allows ASSERT only in functions that
        // return void. A failed connect still hands back the engine, and later steps fail on it.
        EXPECT_EQ(engine->Connect(connection), 0);
        return engine;
    }

    void Fill(const MariaDbPeer& peer, const ScratchDatabase& source) {
        std::string error;
        // An ASSERT failure in a helper ends only this helper. The calling test goes on and has to
        // fail on its own later checks.
        ASSERT_TRUE(tw::test::RunClientKeepingComments(peer, kFixture, source.name(), &error)) << error;
    }

    // The database defaults to empty for scripts that select their own databases. The trigger test
    // passes one because its script names none.
    void Restore(const MariaDbPeer& peer, const std::string& script, const std::string& database = {}) {
        std::string error;
        ASSERT_TRUE(tw::test::RunClientKeepingComments(peer, script, database, &error)) << error << "\n"
                                                                                        << script.substr(0, 6000);
    }
};

// After the merge there is one entry for each live object, in live order. Each takes the
// SelectState of the task entry the server would take for the same name, and keeps its own state
// when no entry matches. Folded names match only when no exact name does. For example, with
// Folded, live "T" and task "t"(1), "T"(3), the result is 3. Tables and triggers are matched by
// case under Exact and Unknown. Routines and events always ignore case.
TEST(MergeObjectList, TaskEntriesTakeTheLiveObjectsTheServerTakesForTheirNames) {
    const auto object = [](const wchar_t* name, int state) {
        TDatabaseObjectItem item;
        item.Name = name;
        item.SelectState = state;
        return item;
    };
    using tw::NameCase;
    using tw::NameKind;
    struct Case {
        NameCase names;
        NameKind kind;
        std::vector<TDatabaseObjectItem> live;
        std::vector<TDatabaseObjectItem> task;
        std::vector<int> states;  // of the live objects after the merge; 3 for a new one
    };
    const Case cases[] = {
        // An exact name wins, whatever the order of the entries.
        {NameCase::Exact,
         NameKind::Table,
         {object(L"T", 3), object(L"t", 3)},
         {object(L"T", 3), object(L"t", 1)},
         {3, 1}},
        {NameCase::Exact,
         NameKind::Table,
         {object(L"T", 3), object(L"t", 3)},
         {object(L"t", 1), object(L"T", 3)},
         {3, 1}},
        {NameCase::Folded, NameKind::Table, {object(L"T", 3)}, {object(L"t", 1), object(L"T", 3)}, {3}},
        // A server that tells case apart holds `Shop` as a table the entry `shop` is not; where
        // its rule is not known, the two are kept apart as well.
        {NameCase::Exact,
         NameKind::Table,
         {object(L"Shop", 3), object(L"U", 3)},
         {object(L"shop", 1), object(L"u", 1)},
         {3, 3}},
        {NameCase::Unknown, NameKind::Table, {object(L"Shop", 3)}, {object(L"shop", 1)}, {3}},
        {NameCase::Folded, NameKind::Table, {object(L"Shop", 3)}, {object(L"shop", 1)}, {1}},
        {NameCase::Folded, NameKind::Trigger, {object(L"Shop", 3)}, {object(L"shop", 1)}, {1}},
        // Routines and events have no case on any server.
        {NameCase::Exact, NameKind::Routine, {object(L"Calc", 3)}, {object(L"calc", 1)}, {1}},
        {NameCase::Unknown, NameKind::Event, {object(L"Nightly", 3)}, {object(L"NIGHTLY", 1)}, {1}},
    };
    for (const Case& c : cases) {
        std::vector<TDatabaseObjectItem> merged;
        MergeObjectList(c.live, c.task, merged, c.kind, c.names);
        // Task entries with no live object add nothing, so merged never grows past the live list.
        // For example, two unmatched entries still give two results.
        ASSERT_EQ(merged.size(), c.live.size());
        for (std::size_t i = 0; i < c.live.size(); ++i) {
            EXPECT_EQ(merged[i].Name, c.live[i].Name);
            EXPECT_EQ(merged[i].SelectState, c.states[i])
                << tw::WideToUtf8(c.live[i].Name) << " with names " << static_cast<int>(c.names);
        }
    }
}

// Needs two servers. The dump of db goes into one stream (second argument 0) and is restored into
// db2 after the same-name database is dropped there. The fingerprints must then match.
TEST_F(FullDump, SingleOutputRestoresIntoAFreshServer) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    TW_REQUIRE_PEER(db2, tw::test::FindMariaDb("MARIADB2"));
    ScratchDatabase source(db);
    Fill(db, source);
    auto engine = Connect(db);

    FullDumpReceiver receiver;
    TBackupOptions options = OptionsFor(source.name());
    ASSERT_EQ(engine->Dump(nullptr, 0, &receiver, L"", 1, options), 0) << receiver.Failures();
    EXPECT_EQ(receiver.Failures(), "");
    EXPECT_GT(receiver.total, 0);
    // Progress ends exactly at its announced total.
    EXPECT_EQ(receiver.steps, receiver.total);
    // The body is written as the server keeps it, line feeds and all.
    EXPECT_NE(receiver.all.find("'first line\nsecond line'"), std::string::npos);

    tw::test::RunStockClient(db2, "DROP DATABASE IF EXISTS " + source.name() + ";");
    Restore(db2, receiver.all);
    EXPECT_EQ(tw::test::Fingerprint(db2, source.name()), tw::test::Fingerprint(db, source.name()));
    // Dropped again so that db2 keeps nothing between runs.
    tw::test::RunStockClient(db2, "DROP DATABASE IF EXISTS " + source.name() + ";");
}

// Per-database output (second argument 1) under the name of target. Target is dropped first, so
// the script itself has to create it. ContinueEvenIfError = 0 makes any failure end the dump with
// a nonzero result, so 0 means that none occurred.
TEST_F(FullDump, PerDatabaseOutputUnderANewNameWithTableLocks) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    ScratchDatabase target(db);
    Fill(db, source);
    tw::test::RunStockClient(db, "DROP DATABASE " + target.name() + ";");
    auto engine = Connect(db);

    FullDumpReceiver receiver;
    TBackupOptions options = OptionsFor(source.name());
    options.AdvancedSettings.LockTables = 1;
    options.AdvancedSettings.ContinueEvenIfError = 0;
    ASSERT_EQ(engine->Dump(nullptr, 1, &receiver, tw::Utf8ToWide(target.name()), 1, options), 0) << receiver.Failures();
    ASSERT_EQ(receiver.files.size(), 1u);
    // The file is keyed by the source name even though its contents use the new one.
    const std::string& script = receiver.files[source.name()];
    // Each view's definition comes after everything it may use.
    const auto definition = script.find("VIEW `a_top` AS select");
    ASSERT_NE(definition, std::string::npos);
    // a_top sorts before b_base yet must come after it. The first "CREATE DEFINER" has to appear
    // before a_top's definition.
    EXPECT_GT(definition, script.find("CREATE DEFINER"));
    // No trace of the source name may remain, or the restore would touch the source.
    EXPECT_EQ(script.find(source.name()), std::string::npos);

    Restore(db, script);
    EXPECT_EQ(tw::test::Fingerprint(db, target.name()), tw::test::Fingerprint(db, source.name()));
}

// The first line of the stock client's answer, split at tabs.
std::vector<std::string> Columns(const MariaDbPeer& peer, const std::string& sql) {
    std::string error;
    const auto out = tw::test::RunStockClient(peer, sql, {}, &error);
    EXPECT_TRUE(out) << error;
    std::string line = out ? out->substr(0, out->find('\n')) : std::string();
    std::vector<std::string> columns;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        columns.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return columns;
}

using LogPosition = std::pair<std::string, long long>;

// Where the binary log holds the first statement that contains `marker`, searched from `from`.
LogPosition FindInBinlog(const MariaDbPeer& peer, const LogPosition& from, const std::string& marker) {
    std::string error;
    const auto logs = tw::test::RunStockClient(peer, "SHOW BINARY LOGS;", {}, &error);
    EXPECT_TRUE(logs) << error;
    for (std::size_t start = 0; logs && start < logs->size();) {
        const std::size_t end = logs->find('\n', start);
        const std::string file = logs->substr(start, logs->find('\t', start) - start);
        // start moves on before any continue, so a skipped line can never repeat.
        start = end == std::string::npos ? logs->size() : end + 1;
        if (file < from.first) continue;
        const auto events =
            tw::test::RunStockClient(peer,
                                     "SHOW BINLOG EVENTS IN '" + file + "'" +
                                         (file == from.first ? " FROM " + std::to_string(from.second) : "") + ";",
                                     {}, &error);
        if (!events) continue;
        const std::size_t hit = events->find(marker);
        if (hit == std::string::npos) continue;
        // When the marker is on the first line, rfind gives npos and npos + 1 wraps to 0, the
        // start of the text.
        const std::size_t lineStart = events->rfind('\n', hit) + 1;
        const std::size_t tab = events->find('\t', lineStart);
        return {file, std::stoll(events->substr(tab + 1))};
    }
    ADD_FAILURE() << "marker not in the binary log: " << marker;
    return {};
}

// "before" is committed ahead of the status read, and "during" is inserted from onTotal. The dump
// must hold the first row but neither the second nor its trigger's audit row. The CHANGE MASTER
// position it writes must lie between the committed position and the binlog event of "during".
TEST_F(FullDump, SnapshotLeavesOutAConcurrentWriterAndStatesItsOwnPosition) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    Fill(db, source);
    const std::string before = "before-" + source.name();
    const std::string during = "during-" + source.name();
    source.Query("INSERT INTO items (id, name) VALUES (100, '" + before + "');");
    const auto status = Columns(db, "SHOW MASTER STATUS;");
    ASSERT_GE(status.size(), 2u);
    const LogPosition committed{status[0], std::stoll(status[1])};

    auto engine = Connect(db);
    FullDumpReceiver receiver;
    // After the snapshot and the unlock, before a single statement is written.
    receiver.onTotal = [&]() { source.Query("INSERT INTO items (id, name) VALUES (101, '" + during + "');"); };
    TBackupOptions options = OptionsFor(source.name());
    options.AdvancedSettings.SingleTransaction = 1;
    options.AdvancedSettings.MakeSSFromMS = 1;
    options.AdvancedSettings.LockTables = 1;
    options.AdvancedSettings.FlushLog = 1;
    ASSERT_EQ(engine->Dump(nullptr, 0, &receiver, L"", 1, options), 0) << receiver.Failures();
    EXPECT_EQ(receiver.Failures(), "");
    EXPECT_NE(receiver.all.find(before), std::string::npos);
    EXPECT_EQ(receiver.all.find(during), std::string::npos);
    EXPECT_EQ(receiver.all.find("'added 101'"), std::string::npos);

    const std::regex changeMaster("CHANGE MASTER TO MASTER_LOG_FILE='([^']+)', MASTER_LOG_POS=([0-9]+);");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(receiver.all, match, changeMaster)) << receiver.all.substr(0, 3000);
    const LogPosition written{match[1].str(), std::stoll(match[2].str())};
    // std::pair compares the file name first and then the offset, so a later log file counts as
    // later whatever the offset.
    EXPECT_GE(written, committed);
    EXPECT_LE(written, FindInBinlog(db, committed, during));
}

// Two rows of 500 in each table give a sum of 2000. A transfer of 181 keeps that sum. If b were
// read after the transfer but a before it, the restore would give 1000 + 1181 = 2181.
TEST_F(FullDump, ADefaultBackupUnderConcurrentTransfersRestoresASumThatHeld) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    TW_REQUIRE_PEER(db2, tw::test::FindMariaDb("MARIADB2"));
    ScratchDatabase source(db);
    source.Query(
        "CREATE TABLE a (id INT PRIMARY KEY, v INT) ENGINE=InnoDB;"
        "CREATE TABLE b (id INT PRIMARY KEY, v INT) ENGINE=InnoDB;"
        "INSERT INTO a VALUES (1, 500), (2, 500); INSERT INTO b VALUES (1, 500), (2, 500);");
    const std::string sum = "SELECT (SELECT SUM(v) FROM a) + (SELECT SUM(v) FROM b);";
    auto engine = Connect(db);
    FullDumpReceiver receiver;
    // A transfer commits after the first table was read and before the second one is.
    int transfers = 0;
    // Fires on the report that b is about to be read, and only then, so exactly one transfer
    // commits between the two table reads.
    receiver.onReport = [&](int code, const std::string& text) {
        if (code != DUMP_EVT_TABLE_BEGIN || text != "b") return;
        source.Query(
            "START TRANSACTION; UPDATE a SET v = v - 181 WHERE id = 1; UPDATE b SET v = v + 181 WHERE id = 2;"
            " COMMIT;");
        ++transfers;
    };
    // The options a new task starts with.
    ASSERT_EQ(engine->Dump(nullptr, 0, &receiver, L"", 1, OptionsFor(source.name())), 0) << receiver.Failures();
    ASSERT_EQ(transfers, 1);
    // The sum still holds on the live server, so any other total in the restore comes from the
    // dump.
    EXPECT_EQ(source.Query(sum), "2000");

    tw::test::RunStockClient(db2, "DROP DATABASE IF EXISTS " + source.name() + ";");
    Restore(db2, receiver.all);
    const auto restored = tw::test::RunStockClient(db2, sum, source.name());
    // The stock client ends its answer with a line feed. value_or turns a failed run into text
    // that cannot match.
    EXPECT_EQ(restored.value_or("<failed>"), "2000\n");
    tw::test::RunStockClient(db2, "DROP DATABASE IF EXISTS " + source.name() + ";");
}

// The session variables a dump changes, and whether a transaction is still open.
std::string SessionState(CMySQLDumpSession& session) {
    CMySQLDumpSession::FirstValue value;
    EXPECT_EQ(session.QueryFirstValue(
                  "SELECT CONCAT_WS('|', @@time_zone, @@unique_checks, @@foreign_key_checks, @@sql_mode, "
                  "@@sql_notes, @@character_set_client, @@character_set_results, @@character_set_connection, "
                  "@@collation_connection, @@tx_isolation, @@autocommit, @@in_transaction, @@sql_quote_show_create)",
                  value),
              0);
    return value.Text;
}

// Each case uses a fresh connection set to READ COMMITTED before its state is read, so an
// isolation level the dump leaves behind shows up. A stop must return 2. An empty stopAt first
// runs a counting dump to learn how many statements there are, then stops at the last one.
// Afterwards each case writes its own key, 10 plus its index, from another connection, so the
// inserts never collide and a leftover lock would make the write fail.
TEST_F(FullDump, ReceiverStopGivesTwoAndLeavesTheSessionAsItWas) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    Fill(db, source);

    struct Case {
        const char* name;
        void (*adjust)(TAdvancedSettings&);
        const char* stopAt;  // empty: the last statement
    };
    const Case cases[] = {
        {"snapshot, stopped at a routine", [](TAdvancedSettings& s) { s.SingleTransaction = 1; }, "DELIMITER"},
        {"table locks, stopped at a view", [](TAdvancedSettings& s) { s.LockTables = 1; }, "/*!50001 CREATE"},
        {"read lock, stopped at the last statement", [](TAdvancedSettings& s) { s.MakeSSFromMS = 1; }, ""},
        // Inside a row stream the connection is ended rather than read to its end.
        {"snapshot, stopped at the rows", [](TAdvancedSettings& s) { s.SingleTransaction = 1; }, "INSERT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = Connect(db);
        CMySQLDumpSession& session = engine->GetDumpSession();
        ASSERT_EQ(engine->Execute(std::wstring(L"SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"), 1, 0), 0);
        const std::string state = SessionState(session);
        TBackupOptions options = OptionsFor(source.name());
        c.adjust(options.AdvancedSettings);

        FullDumpReceiver receiver;
        receiver.stopAt = c.stopAt;
        if (receiver.stopAt.empty()) {
            FullDumpReceiver counter;
            ASSERT_EQ(engine->Dump(nullptr, 0, &counter, L"", 1, options), 0);
            receiver.stopAfterStatements = counter.statements;
        }
        EXPECT_EQ(engine->Dump(nullptr, 0, &receiver, L"", 1, options), 2);
        // The INSERT case is not compared, because that connection is ended.
        if (std::string(c.stopAt) != "INSERT") {
            EXPECT_EQ(SessionState(session), state);
        }
        // No lock is left behind: another connection may write.
        source.Query("INSERT INTO `T` VALUES (" + std::to_string(10 + (&c - cases)) + ");");
    }
}

// The missing database is placed first and last in the selection. Together the two entries must
// give exactly four failure lines naming it and write nothing under its name. The progress still
// has to reach its total.
TEST_F(FullDump, DatabasesThatCannotBeReadOrMustNotBeDropped) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    Fill(db, source);
    auto engine = Connect(db);

    // A database of the selection that is gone writes nothing, not even under another's name.
    TBackupOptions options = OptionsFor(source.name());
    TDatabaseItem gone;
    gone.Name = tw::Utf8ToWide(source.name() + "_gone");
    gone.BackupNewContents = 0;
    TDatabaseObjectItem table;
    table.Name = L"items";
    gone.arrTableList.push_back(table);
    // At the front, it comes before the real database, so a name left over from it would show up
    // in the source's output.
    options.arrDatabase.insert(options.arrDatabase.begin(), gone);
    options.arrDatabase.push_back(gone);
    FullDumpReceiver receiver;
    ASSERT_EQ(engine->Dump(nullptr, 0, &receiver, L"", 1, options), 0);
    EXPECT_EQ(receiver.Failures(), "-34:" + source.name() + "_gone\n-34:" + source.name() +
                                       "_gone\n-34:" + source.name() + "_gone\n-34:" + source.name() + "_gone\n");
    EXPECT_EQ(receiver.all.find("_gone"), std::string::npos);
    EXPECT_EQ(receiver.steps, receiver.total);
    // The source's tables are written once, in the first pass.
    std::size_t creates = 0;
    for (std::size_t at = receiver.all.find("CREATE TABLE IF NOT EXISTS `items`"); at != std::string::npos;
         at = receiver.all.find("CREATE TABLE IF NOT EXISTS `items`", at + 1))
        ++creates;
    // The source's table is written once, even though the selection lists the source between two
    // missing entries.
    EXPECT_EQ(creates, 1u);

    struct Case {
        std::string database;
        int addCreate;
        std::wstring newName;
        bool dropped;
    };
    // DROP DATABASE appears only with AddCreateDataBase on, no new name, and a database other than
    // sys or mysql. A new name of "mysql" prevents it too. CREATE DATABASE depends on
    // AddCreateDataBase alone.
    const Case cases[] = {
        {source.name(), 1, L"", true}, {source.name(), 0, L"", false}, {source.name(), 0, L"renamed_target", false},
        {"sys", 1, L"", false},        {"mysql", 1, L"", false},       {source.name(), 1, L"mysql", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database + " " + std::to_string(c.addCreate) + " " + tw::WideToUtf8(c.newName));
        TBackupOptions frame;
        // Only the listed database is taken. Its only table entry is "nothing" and new contents
        // are off, so what is checked is the frame around the database.
        frame.BackupNewDatabases = 0;
        TDatabaseItem item;
        item.Name = tw::Utf8ToWide(c.database);
        item.BackupNewContents = 0;
        TDatabaseObjectItem none;
        none.Name = L"nothing";
        none.SelectState = 1;
        item.arrTableList.push_back(none);
        frame.arrDatabase.push_back(item);
        frame.AdvancedSettings.AddCreateDataBase = c.addCreate;
        FullDumpReceiver output;
        ASSERT_EQ(engine->Dump(nullptr, 0, &output, c.newName, 1, frame), 0);
        EXPECT_EQ(output.all.find("DROP DATABASE") != std::string::npos, c.dropped) << output.all;
        EXPECT_EQ(output.all.find("CREATE DATABASE") != std::string::npos, c.addCreate == 1) << output.all;
    }
}

// The server refuses rows, locks and (while it logs) drops of its own log tables from any
// client: a backup of the `mysql` database holds only their definitions, so the stock client,
// which stops at the first error, restores it.
TEST_F(FullDump, TheServersLogTablesAreKeptAsDefinitionsOnly) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    TW_REQUIRE_PEER(db2, tw::test::FindMariaDb("MARIADB2"));
    auto engine = Connect(db);
    const std::vector<std::string> logTables = {"general_log", "slow_log", "transaction_registry"};
    TBackupOptions options = OptionsFor("mysql");
    // With new contents off, only the three listed tables are taken from the mysql database.
    options.arrDatabase.front().BackupNewContents = 0;
    for (const std::string& name : logTables) {
        TDatabaseObjectItem table;
        table.Name = tw::Utf8ToWide(name);
        options.arrDatabase.front().arrTableList.push_back(table);
    }
    FullDumpReceiver receiver;
    ASSERT_EQ(engine->Dump(nullptr, 0, &receiver, L"", 1, options), 0) << receiver.Failures();
    for (const std::string& name : logTables) {
        SCOPED_TRACE(name);
        EXPECT_NE(receiver.all.find("CREATE TABLE IF NOT EXISTS `" + name + "`"), std::string::npos);
        EXPECT_EQ(receiver.all.find("LOCK TABLES `" + name + "`"), std::string::npos);
        EXPECT_EQ(receiver.all.find("DROP TABLE IF EXISTS `" + name + "`"), std::string::npos);
    }
    // The restore into db2 has to run through the stock client with no error.
    Restore(db2, receiver.all);
}

TEST_F(FullDump, TablespacePassOnAServerWithoutDiskData) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    source.Query("CREATE TABLE one (a INT);");
    auto engine = Connect(db);
    // For both BackupTablespaces values and both output modes, exactly one BEGIN and END pair is
    // reported. It is named by the database in per-database output and left empty in a single
    // output. No TABLESPACE text is written.
    for (const int tablespaces : {1, 2}) {
        for (const int perDatabase : {0, 1}) {
            SCOPED_TRACE(std::to_string(tablespaces) + " " + std::to_string(perDatabase));
            TBackupOptions options = OptionsFor(source.name());
            options.BackupTablespaces = tablespaces;
            options.AdvancedSettings.ContinueEvenIfError = 0;
            FullDumpReceiver receiver;
            ASSERT_EQ(engine->Dump(nullptr, perDatabase, &receiver, L"", 1, options), 0) << receiver.Failures();
            const std::string name = perDatabase ? source.name() : std::string();
            std::vector<std::pair<int, std::string>> events;
            for (const auto& report : receiver.reports)
                if (report.first == DUMP_EVT_TABLESPACES_BEGIN || report.first == DUMP_EVT_TABLESPACES_END)
                    events.push_back(report);
            const std::vector<std::pair<int, std::string>> expected = {{DUMP_EVT_TABLESPACES_BEGIN, name},
                                                                       {DUMP_EVT_TABLESPACES_END, name}};
            EXPECT_EQ(events, expected);
            EXPECT_EQ(receiver.all.find("TABLESPACE"), std::string::npos);
        }
    }
}

TEST_F(FullDump, RoutineWhoseTextIsWithheldIsLeftOutAndReported) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    Fill(db, source);
    // An account that may run the procedure but is not its definer gets no text for it.
    const std::string user = source.name() + "_reader";
    const std::string account = "'" + user + "'@'%'";
    // The grants give the account access to the database without making it the definer, so the
    // server gives it no routine text.
    source.Query("CREATE USER " + account +
                 " IDENTIFIED BY 'reader-pw'; GRANT SELECT, EXECUTE, SHOW VIEW, TRIGGER,"
                 " EVENT ON " +
                 source.name() + ".* TO " + account + ";");
    // A copy of the peer with only the account changed, so it reaches the same server.
    MariaDbPeer reader = db;
    reader.user = user;
    reader.password = "reader-pw";
    auto engine = Connect(reader);

    FullDumpReceiver receiver;
    TBackupOptions options = OptionsFor(source.name());
    ASSERT_EQ(engine->Dump(nullptr, 0, &receiver, L"", 1, options), 0);
    // The withheld text must be reported as a failure.
    EXPECT_NE(receiver.Failures().find("-32:show create procedure\n"), std::string::npos) << receiver.Failures();
    // A DROP alone would delete the procedure from the server the backup is restored on.
    EXPECT_EQ(receiver.all.find("report_items"), std::string::npos);
    EXPECT_EQ(receiver.all.find("FUNCTION `doubled`"), std::string::npos);
    EXPECT_NE(receiver.all.find("CREATE TABLE IF NOT EXISTS `items`"), std::string::npos);

    // When failures end the dump, the same withheld routine makes Dump return 1.
    options.AdvancedSettings.ContinueEvenIfError = 0;
    FullDumpReceiver strict;
    EXPECT_EQ(engine->Dump(nullptr, 0, &strict, L"", 1, options), 1);
    source.Query("DROP USER " + account + ";");
}

// Drives the trigger dumper directly on the session: script output, CRLF, unquoted identifiers,
// and a database selected first. Restoring the script into the same database has to leave the
// fingerprint unchanged, so DROP and then CREATE must reproduce the trigger exactly.
TEST_F(FullDump, TriggerRebuiltFromTheTriggerListReplaysAsTheSameTrigger) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    Fill(db, source);
    const std::string before = tw::test::Fingerprint(db, source.name());
    auto engine = Connect(db);
    CMySQLDumpSession& session = engine->GetDumpSession();
    FullDumpReceiver receiver;
    session.Receiver = &receiver;
    session.ScriptOutput = 1;
    session.LineTerminator = "\r\n";
    session.QuoteIdentifiers = 0;
    ASSERT_EQ(session.SelectDatabase(source.name()), 0);
    EXPECT_EQ(tw::StoredProgramDumper(session).DumpTriggerFromList("", source.name(), "items_ai"), 0);
    // Detached so that the session no longer points at this receiver. It is attached again below.
    session.Receiver = nullptr;
    EXPECT_EQ(receiver.Failures(), "");
    // Its own parts are quoted whatever the setting; the DROP follows the setting.
    EXPECT_NE(receiver.all.find("DROP TRIGGER IF EXISTS items_ai;\r\n"), std::string::npos) << receiver.all;
    EXPECT_NE(receiver.all.find("TRIGGER `items_ai` AFTER INSERT ON `items` FOR EACH ROW INSERT INTO audit"),
              std::string::npos)
        << receiver.all;

    Restore(db, receiver.all, source.name());
    EXPECT_EQ(tw::test::Fingerprint(db, source.name()), before);

    // A selected trigger the server no longer lists is a failure, never a silent skip.
    receiver = FullDumpReceiver{};
    session.Receiver = &receiver;
    // A missing trigger fails under both settings. It returns 1 when failures end the work and 0
    // when the work goes on, and each run reports one SHOW_TRIGGERS failure, so there are two
    // lines in all.
    for (const int goOn : {0, 1}) {
        session.ContinueOnError = goOn;
        EXPECT_EQ(tw::StoredProgramDumper(session).DumpTriggerFromList("", source.name(), "gone"), goOn ? 0 : 1);
    }
    session.Receiver = nullptr;
    EXPECT_EQ(receiver.Failures(), std::to_string(DUMP_FAIL_SHOW_TRIGGERS) + ":show triggers from\n" +
                                       std::to_string(DUMP_FAIL_SHOW_TRIGGERS) + ":show triggers from\n");
}

}  // namespace
