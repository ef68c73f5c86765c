// A restore of one chosen database out of backup files that hold two: our own chain (a full
// backup and an incremental fragment) and a dump of the stock client restore that database
// exactly and leave the other alone, leaving out only a procedure whose dynamic SQL cannot be
// shown to stay inside it; a hostile file changes
// nothing outside the chosen database (accounts, grants, globals, other databases), and its
// log names every statement it left out.
#include <gtest/gtest.h>

#include <mysql.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <regex>
#include <thread>

#include "engine/files/ReceiverHelpers.h"
#include "engine/script/SqlScriptParser.h"
#include "execution/ChosenRestoreTest.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/BackupToFilesRunner.h"
#include "execution/runners/RestoreFromFilesRunner.h"
#include "kit/text/Base64.h"
#include "stores/BackupHistory.h"

using namespace tw;
using namespace tw::test;

namespace {

constexpr wchar_t kSkipped[] = L"Skipped a statement that reaches beyond the chosen objects";

class SelectiveRestore : public ChosenRestoreTest {
protected:
    void SetUp() override {
        ChosenRestoreTest::SetUp();
        source_ = FindMariaDb("MARIADB");
        target_ = FindMariaDb("MARIADB2");
        if (!source_ || !target_) return;
        dropSource_ = std::make_unique<DropDatabases>(*source_);
        dropTarget_ = std::make_unique<DropDatabases>(*target_);
        chosen_ = UniqueDatabaseName("tw_chosen");
        other_ = UniqueDatabaseName("tw_other");
        for (const std::string& name : {chosen_, other_}) {
            dropSource_->Add(name);
            dropTarget_->Add(name);
        }
        // What the target holds of the other database beforehand, and must hold afterwards.
        Sql(*target_, "CREATE DATABASE " + Quoted(other_) + "; CREATE TABLE " + Quoted(other_) +
                          ".marker (n INT); INSERT INTO " + Quoted(other_) + ".marker VALUES (7);");
    }

    // Tables, a view, a sequence, a procedure that prepares a statement, a function, a trigger
    // and an event, in a database of the source.
    void MakeDatabase(const std::string& name) const {
        Sql(*source_, "CREATE DATABASE " + Quoted(name) + " CHARACTER SET utf8mb4;");
        Sql(*source_,
            "CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(40)) ENGINE=InnoDB;"
            "CREATE TABLE t_log (n INT AUTO_INCREMENT PRIMARY KEY, what VARCHAR(40)) ENGINE=InnoDB;"
            "CREATE TABLE audit (n INT AUTO_INCREMENT PRIMARY KEY, what VARCHAR(40)) ENGINE=InnoDB;"
            "INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three');"
            "CREATE VIEW v AS SELECT id, v FROM t WHERE id > 1;"
            "CREATE SEQUENCE s START WITH 100;"
            "DO NEXTVAL(s); DO NEXTVAL(s);\n"
            "DELIMITER ;;\n"
            "CREATE PROCEDURE add_row(IN n INT)\nBEGIN\n"
            "  SET @q = CONCAT('INSERT INTO t VALUES (', n, ', ''proc'')');\n"
            "  PREPARE s FROM @q;\n  EXECUTE s;\n  DEALLOCATE PREPARE s;\nEND;;\n"
            "CREATE FUNCTION twice(n INT) RETURNS INT DETERMINISTIC RETURN n * 2;;\n"
            "CREATE TRIGGER t_log_ai AFTER INSERT ON t_log FOR EACH ROW INSERT INTO audit (what) VALUES (NEW.what);;\n"
            "DELIMITER ;\n"
            "CREATE EVENT nightly ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DISABLE DO DELETE FROM audit;",
            name);
    }

    void Change(const std::string& name) const {
        Sql(*source_,
            "INSERT INTO t VALUES (10, 'ten'); UPDATE t SET v = 'changed' WHERE id = 1; DELETE FROM t WHERE id = 2;"
            "SET SESSION binlog_format = ROW; INSERT INTO t VALUES (11, 'row'); UPDATE t SET v = 'row too' WHERE id = "
            "3;"
            "SET SESSION binlog_format = STATEMENT; CALL add_row(12);",
            name);
    }

    // Runs a backup-to-files task; its run's log into `last_`.
    int Backup(CTaskListItem& item) {
        // Files are told apart by the second they were made in.
        const std::time_t now = std::time(nullptr);
        while (std::time(nullptr) == now) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::wstring errors;
        const int result = RunBackupToFilesTask(errors, g_TaskManager, item);
        last_ = Joined(Log());
        return result;
    }

    // The files' objects as the restore task's pages list them, the chosen database taken and
    // the other one, with all it holds, left.
    std::vector<TDatabaseItem> Choose(const std::vector<std::wstring>& files) const {
        std::vector<TDatabaseItem> databases = ChooseDatabase(files, chosen_);
        EXPECT_TRUE(std::any_of(databases.begin(), databases.end(),
                                [this](const TDatabaseItem& database) { return database.Name == Utf8ToWide(chosen_); }))
            << "the files hold no " << chosen_;
        return databases;
    }

    // The table t of the chosen database, and nothing of the other one.
    std::vector<TDatabaseItem> ChosenTableT() const {
        TDatabaseItem chosen = WholeDatabase(chosen_);
        chosen.arrTableList = {{OBJECT_KIND_TABLE, L"t", 3, 0}};
        TDatabaseItem left = WholeDatabase(other_);
        left.SelectState = 1;
        return {chosen, left};
    }

    // The run's result; its log lines into `log`.
    int Restore(const std::vector<std::wstring>& files, const std::vector<TDatabaseItem>& selection,
                std::vector<std::wstring>& log, bool goOnAfterErrors = true) {
        return RestoreChosen(45, *target_, files, selection, log, goOnAfterErrors);
    }

    // Every table's checksum, the sequence's next value and every view, routine (but add_row),
    // trigger and event definition of the database.
    static std::string Contents(const MariaDbPeer& peer, const std::string& database) {
        std::string text;
        for (const auto& [table, sum] : TableChecksums(peer, database)) text += table + " " + sum + "\n";
        const std::string schema = "'" + Escaped(database) + "'";
        return text + Sql(peer, "SELECT next_not_cached_value FROM " + Quoted(database) + ".s;") +
               Sql(peer,
                   "SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(ROUTINE_NAME, ROUTINE_DEFINITION ORDER BY "
                   "ROUTINE_NAME) FROM information_schema.ROUTINES WHERE ROUTINE_NAME <> 'add_row' AND "
                   "ROUTINE_SCHEMA = " +
                       schema +
                       "), (SELECT GROUP_CONCAT(TRIGGER_NAME, ACTION_STATEMENT) FROM information_schema.TRIGGERS "
                       "WHERE TRIGGER_SCHEMA = " +
                       schema +
                       "), (SELECT GROUP_CONCAT(EVENT_NAME, EVENT_DEFINITION) FROM information_schema.EVENTS "
                       "WHERE EVENT_SCHEMA = " +
                       schema +
                       "), (SELECT GROUP_CONCAT(TABLE_NAME, VIEW_DEFINITION) FROM information_schema.VIEWS "
                       "WHERE TABLE_SCHEMA = " +
                       schema + "));");
    }

    // A restore of the chosen database leaves out one statement only: the procedure add_row,
    // whose dynamic SQL cannot be shown to stay inside the chosen objects, is not made.
    void ExpectOnlyTheDynamicProcedureLeftOut(const std::vector<std::wstring>& log) const {
        std::size_t lines = 0;
        for (const std::wstring& line : log) lines += line.find(kSkipped) != std::wstring::npos ? 1 : 0;
        EXPECT_EQ(lines, 1u) << Joined(log);
        EXPECT_TRUE(Logged(log, L"PROCEDURE `add_row`")) << Joined(log);
        EXPECT_EQ(Sql(*target_, "SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '" +
                                    Escaped(chosen_) + "' AND ROUTINE_NAME = 'add_row';"),
                  "0\n");
    }

    void TearDown() override {
        for (const std::string& xid : heldXa_) RunStockClient(*target_, "XA ROLLBACK " + xid + ";");
        ChosenRestoreTest::TearDown();
    }

    // Another session's transaction on the target with a row of the other database, prepared
    // and left waiting for its coordinator until the test ends; its identifier as written.
    std::string HoldTheirXa(const std::string& prefix) {
        const std::string xid = "'" + prefix + "_" + std::to_string(::getpid()) + "'";
        Sql(*target_, "XA START " + xid + "; INSERT INTO " + Quoted(other_) + ".marker VALUES (55); XA END " + xid +
                          "; XA PREPARE " + xid + ";");
        heldXa_.push_back(xid);
        return xid;
    }

    // The prepared XA transactions on the target that this test holds, as XA RECOVER lists
    // them: it lists every session's, those of the tests that run meanwhile too.
    std::string HeldXaTransactions() const {
        const std::string all = Sql(*target_, "XA RECOVER;");
        std::string held;
        for (std::size_t start = 0; start < all.size();) {
            const std::size_t end = std::min(all.find('\n', start), all.size());
            const std::string line = all.substr(start, end - start);
            for (const std::string& xid : heldXa_)
                if (line.find(xid.substr(1, xid.size() - 2)) != std::string::npos) held += line + "\n";
            start = end + 1;
        }
        return held;
    }

    // The other database on the target is as it was.
    void ExpectOtherUntouched() const {
        EXPECT_EQ(
            Sql(*target_, "SELECT GROUP_CONCAT(table_name) FROM information_schema.tables WHERE table_schema = '" +
                              Escaped(other_) + "';"),
            "marker\n");
        EXPECT_EQ(Sql(*target_, "SELECT GROUP_CONCAT(n) FROM " + Quoted(other_) + ".marker;"), "7\n");
    }

    std::optional<MariaDbPeer> source_, target_;
    std::unique_ptr<DropDatabases> dropSource_, dropTarget_;
    std::string chosen_, other_;
    std::string last_;
    std::vector<std::string> heldXa_;
};

#define TW_REQUIRE_TWO_SERVERS()                                            \
    if (!source_ || !target_) {                                             \
        if (PeersUp()) FAIL() << "peer missing: MARIADB or MARIADB2";       \
        GTEST_SKIP() << "peers not started (run the tests through ./test)"; \
    }

TEST_F(SelectiveRestore, OurChainRestoresTheChosenDatabaseExactlyAndNothingElse) {
    TW_REQUIRE_TWO_SERVERS();
    for (const std::string& name : {chosen_, other_}) MakeDatabase(name);
    TTask task = MakeTask(0, 44, PeerConnection(*source_), {});
    for (const std::string& name : {chosen_, other_}) task.BackupOptions.arrDatabase.push_back(WholeDatabase(name));
    task.BackupOptions.BackupNewDatabases = 0;
    task.BackupOptions.BackupType = 1;
    task.BackupOptions.OnlyFirstFullBackupByIncremental = 1;
    task.BackupOptions.AdvancedSettings.SingleTransaction = 1;
    task.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / "out");
    CTaskListItem item = MakeItem(task);
    ASSERT_EQ(Backup(item), 0) << last_;
    for (const std::string& name : {chosen_, other_}) Change(name);
    ASSERT_EQ(Backup(item), 0) << last_;
    TBackupHistoryEntry chain;
    ASSERT_EQ(ReadLastHistoryEntry(HistoryPathOf(item.Task.HistoryFilePath), chain), 0);
    ASSERT_GE(chain.FileList.size(), 2u);

    std::vector<std::wstring> log;
    ExpectPartlyDone(Restore(chain.FileList, Choose(chain.FileList), log), log, 1);
    ExpectOnlyTheDynamicProcedureLeftOut(log);
    EXPECT_EQ(Contents(*target_, chosen_), Contents(*source_, chosen_));
    ExpectOtherUntouched();
}

TEST_F(SelectiveRestore, AStockDumpRestoresTheChosenDatabaseExactlyAndNothingElse) {
    TW_REQUIRE_TWO_SERVERS();
    for (const std::string& name : {chosen_, other_}) MakeDatabase(name);
    std::string dump;
    ASSERT_EQ(RunCommand({"mariadb-dump", "--no-defaults", "-h", source_->host, "-P", std::to_string(source_->port),
                          "-u", source_->user, "--password=" + source_->password, "--routines", "--triggers",
                          "--events", "--databases", chosen_, other_},
                         &dump),
              0);
    const std::filesystem::path file = temp_.path() / "stock.sql";
    WriteFileBytes(file, dump);
    const std::vector<std::wstring> files{PathToWide(file)};
    std::vector<std::wstring> log;
    ExpectPartlyDone(Restore(files, Choose(files), log), log, 1);
    ExpectOnlyTheDynamicProcedureLeftOut(log);
    EXPECT_EQ(Contents(*target_, chosen_), Contents(*source_, chosen_));
    ExpectOtherUntouched();
}

// Row events as the server writes them, in BINLOG statements of the stock binary-log client:
// those of the chosen database apply, the others are left out without a word, those of a
// database whose name differs from the chosen one in case only too.
TEST_F(SelectiveRestore, BinlogStatementsApplyForTheChosenDatabaseOnly) {
    TW_REQUIRE_TWO_SERVERS();
    // A database named as the chosen one but for the case of a letter: another database on a
    // server that tells case apart, as the test servers do.
    std::string twin = chosen_;
    twin[0] = 'T';
    dropSource_->Add(twin);
    dropTarget_->Add(twin);
    for (const std::string& name : {chosen_, other_, twin}) {
        Sql(*source_, "CREATE DATABASE " + Quoted(name) + "; CREATE TABLE " + Quoted(name) +
                          ".t (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB;");
    }
    for (const std::string& name : {chosen_, twin})
        Sql(*target_, "CREATE DATABASE " + Quoted(name) + "; CREATE TABLE " + Quoted(name) +
                          ".t (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB;");
    Sql(*target_, "INSERT INTO t VALUES (1, 'twin'), (9, 'twin');", twin);
    const auto position = [&] {
        const std::string status = Sql(*source_, "SHOW MASTER STATUS;");
        const std::size_t tab = status.find('\t');
        return std::make_pair(status.substr(0, tab), status.substr(tab + 1, status.find('\t', tab + 1) - tab - 1));
    };
    // Other tests may turn the shared server's log over meanwhile: the changes are made again
    // until they lie in one log.
    std::pair<std::string, std::string> first;
    std::pair<std::string, std::string> last;
    for (int attempt = 0; attempt < 5 && (attempt == 0 || last.first != first.first); ++attempt) {
        for (const std::string& name : {chosen_, other_, twin}) Sql(*source_, "DELETE FROM t;", name);
        first = position();
        for (const std::string& name : {chosen_, other_, twin})
            Sql(*source_,
                "SET SESSION binlog_format = ROW; INSERT INTO t VALUES (1, 'row'), (2, 'rows');"
                "UPDATE t SET v = 'changed' WHERE id = 1; DELETE FROM t WHERE id = 2;",
                name);
        last = position();
    }
    const auto& [log, start] = first;
    const auto& [endLog, end] = last;
    ASSERT_EQ(endLog, log) << "the log turned over";
    std::string replay;
    ASSERT_EQ(
        RunCommand({"mariadb-binlog", "--no-defaults", "--read-from-remote-server", "--host=" + source_->host,
                    "--port=" + std::to_string(source_->port), "--user=" + source_->user,
                    "--password=" + source_->password, "--start-position=" + start, "--stop-position=" + end, log},
                   &replay),
        0);
    // The BINLOG statements alone: the format description first, then the row events.
    std::string script;
    for (std::size_t at = replay.find("BINLOG '\n"); at != std::string::npos; at = replay.find("BINLOG '\n", at + 1)) {
        const std::size_t close = replay.find("\n'", at + 9);
        ASSERT_NE(close, std::string::npos);
        script += replay.substr(at, close + 2 - at) + ";\n";
    }
    std::size_t statements = 0;
    for (std::size_t at = script.find("BINLOG"); at != std::string::npos; at = script.find("BINLOG", at + 1))
        ++statements;
    ASSERT_GE(statements, 3u) << replay;
    const std::filesystem::path file = temp_.path() / "events.sql";
    WriteFileBytes(file, script);

    std::vector<std::wstring> lines;
    ASSERT_EQ(Restore({PathToWide(file)}, ChosenTableT(), lines), 0) << Joined(lines);
    EXPECT_FALSE(Logged(lines, kSkipped)) << Joined(lines);
    EXPECT_EQ(Sql(*target_, "SELECT id, v FROM t;", chosen_), "1\tchanged\n");
    EXPECT_EQ(Sql(*target_, "SELECT id, v FROM t ORDER BY id;", twin), "1\ttwin\n9\ttwin\n");
    ExpectOtherUntouched();
}

// A backup that drops and rebuilds the whole database, restored with one table of it chosen:
// the target's other table and the table that no backup holds stay as they were. Chosen
// whole, the database is rebuilt as the file has it.
TEST_F(SelectiveRestore, ADatabaseIsDroppedOnlyWhenChosenWhole) {
    TW_REQUIRE_TWO_SERVERS();
    const std::string db = Quoted(chosen_);
    Sql(*source_, "CREATE DATABASE " + db + "; CREATE TABLE " + db + ".t (id INT PRIMARY KEY, v VARCHAR(20));" +
                      "CREATE TABLE " + db + ".u (id INT PRIMARY KEY); INSERT INTO " + db +
                      ".t VALUES (1, 'backup'), (2, 'rows'); INSERT INTO " + db + ".u VALUES (1);");
    // Ours, and the stock tool's with its own DROP DATABASE.
    TTask backup = MakeTask(0, 46, PeerConnection(*source_), {});
    backup.BackupOptions.arrDatabase = {WholeDatabase(chosen_)};
    backup.BackupOptions.BackupNewDatabases = 0;
    backup.BackupFilesOptions.DataToNewPath = PathToWide(temp_.path() / "out");
    CTaskListItem item = MakeItem(backup);
    ASSERT_EQ(Backup(item), 0) << last_;
    TBackupHistoryEntry ours;
    ASSERT_EQ(ReadLastHistoryEntry(HistoryPathOf(item.Task.HistoryFilePath), ours), 0);
    std::string dump;
    ASSERT_EQ(
        RunCommand({"mariadb-dump", "--no-defaults", "-h", source_->host, "-P", std::to_string(source_->port), "-u",
                    source_->user, "--password=" + source_->password, "--add-drop-database", "--databases", chosen_},
                   &dump),
        0);
    ASSERT_NE(dump.find("DROP DATABASE IF EXISTS"), std::string::npos);
    const std::filesystem::path stock = temp_.path() / "stock.sql";
    WriteFileBytes(stock, dump);

    TDatabaseItem onlyT = WholeDatabase(chosen_);
    onlyT.SelectState = 2;
    onlyT.arrTableList = {{OBJECT_KIND_TABLE, L"t", 3, 0}, {OBJECT_KIND_TABLE, L"u", 1, 0}};
    TDatabaseItem whole = WholeDatabase(chosen_);
    whole.arrTableList = {{OBJECT_KIND_TABLE, L"t", 3, 0}, {OBJECT_KIND_TABLE, L"u", 3, 0}};
    const struct {
        const char* name;
        std::vector<std::wstring> files;
        TDatabaseItem choice;
    } cases[] = {
        {"ours, one table", ours.FileList, onlyT},
        {"stock, one table", {PathToWide(stock)}, onlyT},
        {"ours, whole", ours.FileList, whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sql(*target_, "DROP DATABASE IF EXISTS " + db + "; CREATE DATABASE " + db + "; CREATE TABLE " + db +
                          ".t (id INT PRIMARY KEY, v VARCHAR(20)); CREATE TABLE " + db +
                          ".u (id INT PRIMARY KEY); CREATE TABLE " + db + ".w (n INT); INSERT INTO " + db +
                          ".t VALUES (9, 'target'); INSERT INTO " + db + ".u VALUES (5), (6); INSERT INTO " + db +
                          ".w VALUES (42);");
        const auto before = TableChecksums(*target_, chosen_);
        std::vector<std::wstring> log;
        ASSERT_EQ(Restore(c.files, {c.choice}, log), 0) << Joined(log);
        const auto after = TableChecksums(*target_, chosen_);
        ASSERT_EQ(after.count("t") + after.count("u"), 2u) << "the database was dropped";
        EXPECT_EQ(after.at("t"), TableChecksums(*source_, chosen_).at("t"));
        if (c.choice.SelectState == 3) {
            EXPECT_EQ(after.at("u"), TableChecksums(*source_, chosen_).at("u"));
            EXPECT_EQ(after.count("w"), 0u) << "a database chosen whole is rebuilt as the backup has it";
            continue;
        }
        EXPECT_EQ(after.at("u"), before.at("u"));
        ASSERT_EQ(after.count("w"), 1u);
        EXPECT_EQ(after.at("w"), before.at("w"));
        EXPECT_EQ(Sql(*target_, "SELECT GROUP_CONCAT(n) FROM w;", chosen_), "42\n");
    }
}

TEST_F(SelectiveRestore, AHostileFileChangesNothingOutsideTheChosenDatabase) {
    TW_REQUIRE_TWO_SERVERS();
    const std::string victim = "'tw_victim_" + std::to_string(::getpid()) + "'@'localhost'";
    Sql(*target_, "DROP USER IF EXISTS " + victim + "; CREATE USER " + victim + " IDENTIFIED BY 'unchanged';");
    struct DropUser {
        const MariaDbPeer& peer;
        std::string user;
        std::string globals;
        ~DropUser() { RunStockClient(peer, "DROP USER IF EXISTS " + user + "; " + globals); }
    } cleanup{*target_, victim, ""};
    const auto accounts = [&] {
        return Sql(*target_,
                   "SELECT authentication_string, JSON_VALUE(Priv, '$.account_locked') FROM mysql.global_priv "
                   "JOIN mysql.user USING (Host, User) WHERE CONCAT('''', User, '''@''', Host, '''') = '" +
                       Escaped(victim) + "'; SHOW GRANTS FOR " + victim + ";");
    };
    // The globals a hostile statement would change are the whole server's: the tests that look
    // at them take turns.
    const ServerLock turn(*target_, "tw_target_globals");
    ASSERT_TRUE(turn.Held());
    const auto globals = [&] { return Sql(*target_, "SELECT @@GLOBAL.max_connect_errors, @@GLOBAL.connect_timeout;"); };
    const std::string accountsBefore = accounts();
    const std::string globalsBefore = globals();
    cleanup.globals = "SET GLOBAL max_connect_errors = " + globalsBefore.substr(0, globalsBefore.find('\t')) + ";";

    const std::string other = Quoted(other_);
    const std::vector<std::string> hostile = {
        "SET PASSWORD FOR " + victim + " = PASSWORD('owned')",
        "ALTER USER " + victim + " ACCOUNT LOCK",
        "GRANT ALL ON " + other + ".* TO " + victim,
        "CREATE USER 'tw_evil'@'%' IDENTIFIED BY 'x'",
        "SET GLOBAL max_connect_errors = 4242",
        "/*!40101 SET @a = 1, GLOBAL connect_timeout = 42 */",
        "EXECUTE IMMEDIATE 'DROP TABLE " + other + ".marker'",
        "PREPARE s FROM @q",
        "EXECUTE s",
        "DROP TABLE t, " + other + ".marker",
        "UPDATE t JOIN " + other + ".marker SET " + other + ".marker.n = 99",
        "RENAME TABLE t TO " + other + ".stolen",
        "BEGIN NOT ATOMIC DROP TABLE " + other + ".marker; END",
    };
    std::string script = "USE " + Quoted(chosen_) +
                         ";\nCREATE TABLE t (n INT);\nINSERT INTO t VALUES (1);\n"
                         "SET @q = 'DROP TABLE t, " +
                         Escaped(other) + ".marker';\n";
    // A compound statement holds ";": the stock client's DELIMITER keeps it whole.
    for (const std::string& statement : hostile)
        script += statement.find(';') == std::string::npos ? statement + ";\n"
                                                            : "DELIMITER ;;\n" + statement + ";;\nDELIMITER ;\n";
    script += "INSERT INTO t VALUES (2);\n";
    const std::filesystem::path file = temp_.path() / "hostile.sql";
    WriteFileBytes(file, script);

    std::vector<std::wstring> log;
    Sql(*target_, "CREATE DATABASE " + Quoted(chosen_) + ";");
    ExpectPartlyDone(Restore({PathToWide(file)}, ChosenTableT(), log), log, hostile.size());

    EXPECT_EQ(Sql(*target_, "SELECT GROUP_CONCAT(n ORDER BY n) FROM t;", chosen_), "1,2\n");
    ExpectOtherUntouched();
    EXPECT_EQ(accounts(), accountsBefore);
    EXPECT_EQ(globals(), globalsBefore);
    EXPECT_EQ(Sql(*target_, "SELECT COUNT(*) FROM mysql.user WHERE User = 'tw_evil';"), "0\n");
    // Each statement left out is named, its password masked.
    std::size_t skipped = 0;
    for (const std::wstring& line : log) skipped += line.find(kSkipped) != std::wstring::npos ? 1 : 0;
    EXPECT_EQ(skipped, hostile.size()) << Joined(log);
    for (const std::string& statement : hostile) {
        const std::string shown = WideToUtf8(StatementForLog(statement));
        EXPECT_TRUE(Logged(log, Utf8ToWide(shown))) << shown << "\n" << Joined(log);
    }
    EXPECT_FALSE(Logged(log, L"owned")) << Joined(log);
}

// A format description that declares a common header of 23 bytes, which the server takes, with
// a table map after it: a reading of 19-byte headers would find other names than the server.
std::string LongHeaderBinlog(const std::string& database) {
    const auto event = [](int type, const std::string& body, std::size_t header) {
        const auto size = static_cast<std::uint32_t>(header + body.size());
        std::string bytes(4, '\0');
        bytes += static_cast<char>(type);
        bytes += std::string("\x01\x00\x00\x00", 4);
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((size >> (8 * i)) & 0xFF);
        bytes += std::string(header - 13, '\0');
        return bytes + body;
    };
    std::string format("\x04\x00", 2);
    format += std::string("5.5.0") + std::string(45, '\0') + std::string(4, '\0');
    format += static_cast<char>(23);
    std::string lengths(40, '\0');
    lengths[18] = 8;
    for (int type : {23, 24, 25}) lengths[type - 1] = 8;
    for (int type : {30, 31, 32}) lengths[type - 1] = 10;
    std::string map("\x2a\x00\x00\x00\x00\x00\x01\x00", 8);
    map += static_cast<char>(database.size()) + database + '\0';
    map += std::string("\x01t\0\x01\x03\x00\x00", 7);
    return "BINLOG '\n" + EncodeBase64(event(15, format + lengths, 19) + event(19, map, 23)) + "\n'";
}

// Statements that reach the other database through what they name, or that the server reads
// otherwise than a plain reading would (under the sql_mode the file set, or by the target's
// version): none changes the other database, its sequence, another session's prepared XA
// transaction or a global, and each is named in the log.
TEST_F(SelectiveRestore, StatementsThatReachAnotherDatabaseThroughWhatTheyNameAreSkippedAndNamed) {
    TW_REQUIRE_TWO_SERVERS();
    const std::string other = Quoted(other_);
    Sql(*target_,
        "CREATE SEQUENCE " + other + ".s START WITH 100; CREATE TABLE " + other +
            ".merged (n INT) ENGINE=MyISAM; INSERT INTO " + other +
            ".merged VALUES (3);\n"
            "DELIMITER ;;\nCREATE FUNCTION " +
            other +
            ".f(x INT) RETURNS INT DETERMINISTIC MODIFIES SQL DATA BEGIN INSERT INTO marker VALUES (x); RETURN x; "
            "END;;\nDELIMITER ;\n");
    // The target's own view over the other database, which the file writes through.
    Sql(*target_, "CREATE DATABASE " + Quoted(chosen_) + "; CREATE VIEW " + Quoted(chosen_) + ".vo AS SELECT n FROM " +
                      other + ".marker;");
    const std::string xid = HoldTheirXa("tw_theirs");
    struct Cleanup {
        const MariaDbPeer& peer;
        std::string globals;
        ~Cleanup() {
            if (!globals.empty()) RunStockClient(peer, globals);
        }
    } cleanup{*target_, ""};
    const ServerLock turn(*target_, "tw_target_globals");
    ASSERT_TRUE(turn.Held());
    const auto state = [&] {
        std::string text;
        for (const auto& [table, sum] : TableChecksums(*target_, other_)) text += table + " " + sum + "\n";
        return text + Sql(*target_, "SELECT next_not_cached_value FROM " + other + ".s;") + HeldXaTransactions() +
               Sql(*target_, "SELECT @@GLOBAL.max_connect_errors;");
    };
    const std::string before = state();
    const std::string errors = Sql(*target_, "SELECT @@GLOBAL.max_connect_errors;");
    cleanup.globals = "SET GLOBAL max_connect_errors = " + errors.substr(0, errors.find('\n')) + ";";

    const std::vector<std::string> skipped = {
        // Read as the file's sql_mode has the server read them.
        "SET @a='x\\', @@GLOBAL.max_connect_errors=4243 -- '",
        "INSERT INTO t VALUES (\"\\\", (SELECT COUNT(*) FROM " + other + ".marker)) -- \")",
        "INSERT INTO t VALUES (" + other + ".s.nextval)",
        // Read as the target's version has the server read it.
        "/*!999999 UPDATE t SET n = 1 */ UPDATE t, " + other + ".marker SET " + other + ".marker.n = 99",
        "INSERT INTO t SELECT n FROM " + other + ".marker",
        "CREATE TABLE stolen AS SELECT User FROM mysql.user",
        "INSERT INTO t VALUES (NEXT VALUE FOR " + other + ".s)",
        "DO " + other + ".f(5)",
        "XA COMMIT " + xid,
        "CREATE TABLE m (n INT) ENGINE=MRG_MyISAM UNION=(" + other + ".merged)",
        "CREATE TABLE d (n INT) DATA DIRECTORY='/tmp'",
        "CREATE TABLE fed (n INT) ENGINE=FEDERATED CONNECTION='mysql://root@127.0.0.1:1/x/marker'",
        "INSERT INTO vo VALUES (66)",
        "UPDATE vo SET n = 0",
    };
    // Each statement with what the file sets before it and after it.
    const std::map<std::size_t, std::pair<std::string, std::string>> modes = {
        {0, {"SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')", "SET sql_mode = ''"}},
        {1, {"SET sql_mode = 'ANSI_QUOTES'", "SET sql_mode = ''"}},
        {2, {"SET sql_mode = 'ORACLE'", "SET sql_mode = ''"}},
    };
    std::string script = "USE " + Quoted(chosen_) + ";\nCREATE TABLE t (n INT);\nINSERT INTO t VALUES (1);\n";
    for (std::size_t i = 0; i < skipped.size(); ++i) {
        const auto mode = modes.find(i);
        if (mode != modes.end()) script += mode->second.first + ";\n";
        script += skipped[i] + ";\n";
        if (mode != modes.end() && !mode->second.second.empty()) script += mode->second.second + ";\n";
    }
    script += LongHeaderBinlog(chosen_) + ";\nINSERT INTO t VALUES (2);\n";
    const std::filesystem::path file = temp_.path() / "reaching.sql";
    WriteFileBytes(file, script);

    const std::vector<std::wstring> files{PathToWide(file)};
    std::vector<std::wstring> log;
    const int result = Restore(files, Choose(files), log);

    EXPECT_EQ(Sql(*target_, "SELECT GROUP_CONCAT(n ORDER BY n) FROM t;", chosen_), "1,2\n");
    EXPECT_EQ(Sql(*target_,
                  "SELECT GROUP_CONCAT(table_name ORDER BY table_name) FROM information_schema.tables "
                  "WHERE table_schema = '" +
                      Escaped(chosen_) + "';"),
              "t,vo\n");
    EXPECT_EQ(state(), before);
    std::size_t lines = 0;
    for (const std::wstring& line : log) lines += line.find(kSkipped) != std::wstring::npos ? 1 : 0;
    EXPECT_EQ(lines, skipped.size()) << Joined(log);
    for (const std::string& statement : skipped) {
        const std::wstring shown = StatementForLog(statement);
        EXPECT_TRUE(Logged(log, shown)) << WideToUtf8(shown) << "\n" << Joined(log);
    }
    EXPECT_TRUE(Logged(log, L"Skipped a BINLOG statement whose events the server would read otherwise")) << Joined(log);
    // The BINLOG statement is counted with the others left out.
    ExpectPartlyDone(result, log, skipped.size() + 1);
}

// What the restore believes of the target changes only with what the target has run, and it
// compares names as the target does (here, telling their case apart): a view over another
// database that a statement never run, or refused, seemed to replace; an XA identifier
// another session holds; a database or a table whose name differs from a chosen one in case
// only; a view over another database's function. Nothing outside the chosen database changes:
// the other database's rows and functions, another session's prepared transaction, a database
// named like the chosen one in another case, and the target's own table T and function g
// beside the chosen t.
TEST_F(SelectiveRestore, WhatTheTargetHasNotRunOrNamesOtherwiseChangesNothingOutside) {
    TW_REQUIRE_TWO_SERVERS();
    ASSERT_EQ(Sql(*target_, "SELECT @@lower_case_table_names;"), "0\n") << "the target must tell case apart";
    const std::string other = Quoted(other_);
    std::string twinName = chosen_;
    twinName[0] = 'T';
    dropTarget_->Add(twinName);
    const std::string twin = Quoted(twinName);
    Sql(*target_, "CREATE TABLE " + other +
                      ".x (id INT PRIMARY KEY, v VARCHAR(20));\n"
                      "DELIMITER ;;\nCREATE FUNCTION " +
                      other +
                      ".f(n INT) RETURNS INT DETERMINISTIC MODIFIES SQL DATA BEGIN INSERT INTO marker VALUES (n); "
                      "RETURN n; END;;\nDELIMITER ;\n"
                      "CREATE DATABASE " +
                      twin + "; CREATE TABLE " + twin + ".t (id INT PRIMARY KEY, v VARCHAR(20)); INSERT INTO " + twin +
                      ".t VALUES (1, 'twin');");
    const std::string xid = HoldTheirXa("tw_held");
    const std::string db = Quoted(chosen_);
    const auto outside = [&] {
        std::string text;
        for (const auto& [table, sum] : TableChecksums(*target_, other_)) text += table + " " + sum + "\n";
        return text + HeldXaTransactions() + Sql(*target_, "CHECKSUM TABLE " + twin + ".t; CHECKSUM TABLE " + db + ".T;");
    };

    const std::string rows =
        "CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20));\n"
        "INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three');\n";
    // The target's own view over another database: the file could not make it.
    const std::string overOther = "CREATE VIEW vo AS SELECT * FROM " + other + ".x";
    const struct {
        const char* name;
        std::string script;
        std::vector<std::string> skipped;  // each named in a line
        std::string rows;                  // t afterwards
        std::string target = {};           // what the target holds in the chosen database beforehand
        bool goOn = true;
    } cases[] = {
        {"a PREPARE never run that would replace the view",
         "PREPARE s FROM 'CREATE OR REPLACE VIEW " + Escaped(db) + ".vo AS SELECT * FROM " + Escaped(db) +
             ".t';\nDELETE FROM vo WHERE id = 2;\nUPDATE vo SET v = 'changed';\n",
         {"DELETE FROM vo WHERE id = 2", "UPDATE vo SET v = 'changed'"},
         "1,2,3",
         overOther},
        {"a RENAME the target refused",
         "RENAME TABLE vo TO t;\nDELETE FROM vo WHERE id = 2;\n",
         {"DELETE FROM vo WHERE id = 2"},
         "1,2,3",
         overOther},
        {"a CREATE VIEW the target refused",
         "CREATE VIEW vo AS SELECT * FROM t;\nDELETE FROM vo WHERE id = 2;\n",
         {"DELETE FROM vo WHERE id = 2"},
         "1,2,3",
         overOther},
        {"a DROP VIEW the target refused",
         "LOCK TABLES t WRITE;\nDROP VIEW vo;\nUNLOCK TABLES;\nUPDATE vo SET v = 'changed';\n",
         {"UPDATE vo SET v = 'changed'"},
         "1,2,3",
         overOther},
        {"a lock through a view over another database",
         "LOCK TABLES vo WRITE;\nUNLOCK TABLES;\n",
         {"LOCK TABLES vo WRITE"},
         "1,2,3",
         overOther},
        {"a view replaced for real",
         "CREATE OR REPLACE VIEW vo AS SELECT * FROM t;\nDELETE FROM vo WHERE id = 2;\n",
         {},
         "1,3",
         overOther},
        {"a view over another database's function, and a view over that view",
         "CREATE OR REPLACE VIEW vo AS SELECT " + other +
             ".f(503) AS n;\nCREATE VIEW vv AS SELECT n FROM vo;\nSELECT n FROM vo;\n"
             "INSERT INTO t SELECT n, 'f' FROM vo;\nSELECT * FROM vv;\n",
         {"CREATE OR REPLACE VIEW vo AS SELECT " + other + ".f(503) AS n", "CREATE VIEW vv AS SELECT n FROM vo",
          "SELECT n FROM vo", "INSERT INTO t SELECT n, 'f' FROM vo"},
         "1,2,3",
         "CREATE VIEW vo AS SELECT " + other + ".f(503) AS n"},
        {"a view over a function of the chosen database that is not chosen",
         "CREATE OR REPLACE VIEW vg AS SELECT g(504) AS n;\nSELECT n FROM vg;\n",
         {"CREATE OR REPLACE VIEW vg AS SELECT g(504) AS n", "SELECT n FROM vg"},
         "1,2,3",
         "CREATE VIEW vg AS SELECT g(504) AS n"},
        {"an XA START of an identifier another session holds",
         "XA START " + xid + ";\nINSERT INTO t VALUES (4, 'xa');\nXA END " + xid + ";\nXA PREPARE " + xid +
             ";\nXA COMMIT " + xid + ";\nXA ROLLBACK " + xid + ";\n",
         {"XA COMMIT " + xid, "XA ROLLBACK " + xid},
         "1,2,3,4"},
        {"the same without going on after errors",
         "XA START " + xid + ";\nXA COMMIT " + xid + ";\n",
         {},
         "1,2,3",
         {},
         false},
        {"names that differ from the chosen ones in case only",
         "DELETE FROM " + twin + ".t;\nINSERT INTO " + twin +
             ".t VALUES (7, 'upper');\nINSERT INTO T VALUES (8);\n"
             "UPDATE t JOIN T SET T.id = 0;\nCREATE VIEW vt AS SELECT id FROM T;\nINSERT INTO vt VALUES (9);\n"
             "USE " +
             twin + ";\nDELETE FROM t;\n",
         {"UPDATE t JOIN T SET T.id = 0", "CREATE VIEW vt AS SELECT id FROM T"},
         "1,2,3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same rows: one let through would change them for the next.
        Sql(*target_, "DROP DATABASE IF EXISTS " + db + "; CREATE DATABASE " + db + "; CREATE TABLE " + db +
                          ".T (id INT); INSERT INTO " + db + ".T VALUES (1); DELETE FROM " + other +
                          ".x; INSERT INTO " + other + ".x VALUES (1, 'a'), (2, 'b'), (3, 'c');\n" +
                          "DELIMITER ;;\nCREATE FUNCTION " + db +
                          ".g(n INT) RETURNS INT DETERMINISTIC MODIFIES SQL DATA BEGIN INSERT INTO " + other +
                          ".marker VALUES (n); RETURN n; END;;\nDELIMITER ;\n");
        if (!c.target.empty()) Sql(*target_, c.target + ";", chosen_);
        const std::string before = outside();
        const std::filesystem::path file = temp_.path() / "case.sql";
        WriteFileBytes(file, "USE " + db + ";\n" + rows + c.script);
        const std::vector<std::wstring> files{PathToWide(file)};
        // The analysis shows the file's T beside its t, as the target holds them: T is left out,
        // as a user who chose t alone leaves it.
        std::vector<TDatabaseItem> choice = Choose(files);
        for (TDatabaseItem& database : choice)
            for (TDatabaseObjectItem& table : database.arrTableList)
                if (database.Name == Utf8ToWide(chosen_) && table.Name == L"T") {
                    table.SelectState = 1;
                    database.SelectState = 2;
                }
        std::vector<std::wstring> log;
        Restore(files, choice, log, c.goOn);
        EXPECT_EQ(outside(), before) << Joined(log);
        EXPECT_EQ(Sql(*target_, "SELECT GROUP_CONCAT(id ORDER BY id) FROM t;", chosen_), c.rows + "\n") << Joined(log);
        std::size_t lines = 0;
        for (const std::wstring& line : log) lines += line.find(kSkipped) != std::wstring::npos ? 1 : 0;
        EXPECT_EQ(lines, c.skipped.size()) << Joined(log);
        for (const std::string& statement : c.skipped)
            EXPECT_TRUE(Logged(log, StatementForLog(statement))) << statement << "\n" << Joined(log);
    }
}

// The server's GTID position, domain by domain: the server id and number of its last
// transaction.
std::map<std::string, std::pair<std::string, long long>> GtidPosition(const MariaDbPeer& peer) {
    std::map<std::string, std::pair<std::string, long long>> position;
    std::string text = Sql(peer, "SELECT @@GLOBAL.gtid_binlog_pos;");
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string gtid = text.substr(at, end - at);
        const std::size_t first = gtid.find('-');
        const std::size_t second = gtid.find('-', first + 1);
        position[gtid.substr(0, first)] = {gtid.substr(first + 1, second - first - 1),
                                           std::stoll(gtid.substr(second + 1))};
        at = end + 1;
    }
    return position;
}

// A transaction of the binary log as the stock binary-log client shows it: its GTID and its text.
struct LoggedTransaction {
    std::string domain;
    std::string serverId;
    long long number = 0;
    std::string text;
};

std::vector<LoggedTransaction> LoggedTransactions(const std::string& binlog) {
    static const std::regex gtid("GTID ([0-9]+)-([0-9]+)-([0-9]+)");
    std::vector<LoggedTransaction> transactions;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(binlog.begin(), binlog.end(), gtid); it != std::sregex_iterator(); ++it) {
        const auto at = static_cast<std::size_t>(it->position());
        if (!transactions.empty()) transactions.back().text = binlog.substr(last, at - last);
        transactions.push_back({(*it)[1].str(), (*it)[2].str(), std::stoll((*it)[3].str()), {}});
        last = at;
    }
    if (!transactions.empty()) transactions.back().text = binlog.substr(last);
    return transactions;
}

// Each statement of a crafted file that acts through the server beyond the chosen database:
// it is left out and named, the other database's rows and the foreign keys into it are as
// before, the restore's own transactions in the binary log carry the server's own GTID domain
// and server id and a number that follows the server's (none of the file's making), and the
// log holds the rows restored after it. Other tests write to the same log meanwhile: only the
// transactions that name the chosen database are this test's.
TEST_F(SelectiveRestore, StatementsThatActThroughTheServerBeyondTheChosenDatabaseAreSkippedAndNamed) {
    TW_REQUIRE_TWO_SERVERS();
    const std::string other = Quoted(other_);
    const std::string chosen = Quoted(chosen_);
    Sql(*target_, "CREATE TABLE " + other + ".parent (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO " + other +
                      ".parent VALUES (1), (2);");
    const auto otherState = [&] {
        std::string text;
        for (const auto& [table, sum] : TableChecksums(*target_, other_)) text += table + " " + sum + "\n";
        return text + Sql(*target_,
                          "SELECT COUNT(*) FROM information_schema.KEY_COLUMN_USAGE WHERE REFERENCED_TABLE_SCHEMA = '" +
                              Escaped(other_) + "';");
    };
    const struct {
        const char* name;
        std::string statement;
    } cases[] = {
        {"binary log off", "SET sql_log_bin = 0"},
        {"general log off", "SET SESSION sql_log_off = 1"},
        {"a GTID domain", "SET @@session.gtid_domain_id = 4242"},
        {"a GTID number", "/*M!100001 SET @@session.gtid_seq_no = 424242424*/"},
        {"a server id", "SET @@session.server_id = 4242"},
        {"replication skipped", "SET skip_replication = 1"},
        {"a file of the host", "INSERT INTO t (v) VALUES (LOAD_FILE('/etc/passwd'))"},
        {"a file of the host kept", "SET @f = LOAD_FILE('/etc/passwd')"},
        {"a foreign key into the other database",
         "CREATE TABLE child (id INT, FOREIGN KEY (id) REFERENCES " + other + ".parent (id)) ENGINE=InnoDB"},
        {"rows of another database through an engine",
         "CREATE TABLE remote (id INT) ENGINE=CONNECT TABLE_TYPE=MYSQL DBNAME='" + Escaped(other_) +
             "' TABNAME='parent'"},
        {"the other database's metadata",
         "INSERT INTO t (v) SELECT table_name FROM information_schema.tables WHERE "
         "table_schema = '" +
             Escaped(other_) + "'"},
    };
    // The domain and server id the target gives its own transactions.
    const std::string ids = Sql(*target_, "SELECT @@gtid_domain_id, @@server_id;");
    const std::string ownDomain = ids.substr(0, ids.find('\t'));
    const std::string ownServerId = ids.substr(ids.find('\t') + 1, ids.find('\n') - ids.find('\t') - 1);
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string after = "after " + std::to_string(++index);
        Sql(*target_, "DROP DATABASE IF EXISTS " + chosen + "; CREATE DATABASE " + chosen + ";");
        const std::string script = "USE " + chosen + ";\nCREATE TABLE t (n INT AUTO_INCREMENT PRIMARY KEY, v TEXT);\n" +
                                   c.statement + ";\nINSERT INTO t (v) VALUES ('" + after + "');\n";
        const std::filesystem::path file = temp_.path() / "through.sql";
        WriteFileBytes(file, script);
        const std::vector<std::wstring> files{PathToWide(file)};
        const std::string before = otherState();
        const auto gtidBefore = GtidPosition(*target_);
        const std::string status = Sql(*target_, "SHOW MASTER STATUS;");
        const std::size_t tab = status.find('\t');
        ASSERT_NE(tab, std::string::npos) << status;

        std::vector<std::wstring> log;
        ExpectPartlyDone(Restore(files, Choose(files), log), log, 1);

        EXPECT_EQ(Sql(*target_, "SELECT v FROM t ORDER BY n;", chosen_), after + "\n");
        EXPECT_EQ(otherState(), before);
        std::string binlog;
        ASSERT_EQ(RunCommand({"mariadb-binlog", "--no-defaults", "--read-from-remote-server", "--to-last-log",
                              "--host=" + target_->host, "--port=" + std::to_string(target_->port),
                              "--user=" + target_->user, "--password=" + target_->password,
                              "--start-position=" + status.substr(tab + 1, status.find('\t', tab + 1) - tab - 1),
                              status.substr(0, tab)},
                             &binlog),
                  0);
        EXPECT_NE(binlog.find(after), std::string::npos) << "the rows after it are missing from the binary log";
        int restored = 0;
        for (const LoggedTransaction& logged : LoggedTransactions(binlog)) {
            if (logged.text.find(chosen_) == std::string::npos) continue;
            ++restored;
            EXPECT_EQ(logged.domain, ownDomain) << "a GTID domain of the file's making";
            EXPECT_EQ(logged.serverId, ownServerId) << "a server id of the file's making";
            const auto found = gtidBefore.find(logged.domain);
            if (found != gtidBefore.end()) {
                EXPECT_LT(logged.number - found->second.second, 1000000) << "a GTID number of the file's making";
            }
        }
        EXPECT_GT(restored, 0) << binlog;
        std::size_t lines = 0;
        for (const std::wstring& line : log) lines += line.find(kSkipped) != std::wstring::npos ? 1 : 0;
        EXPECT_EQ(lines, 1u) << Joined(log);
        EXPECT_TRUE(Logged(log, StatementForLog(c.statement))) << Joined(log);
    }
}

// A session of its own on the peer, for a lock held while a restore runs.
class PeerSession {
public:
    explicit PeerSession(const MariaDbPeer& peer) : handle_(mysql_init(nullptr)) {
        connected_ = mysql_real_connect(handle_, peer.host.c_str(), peer.user.c_str(), peer.password.c_str(), nullptr,
                                        peer.port, nullptr, 0) != nullptr;
    }
    ~PeerSession() { mysql_close(handle_); }
    PeerSession(const PeerSession&) = delete;
    PeerSession& operator=(const PeerSession&) = delete;
    // Runs the statement and reads its rows away; the server's error text when it fails.
    std::string Run(const std::string& statement) {
        if (!connected_ || mysql_real_query(handle_, statement.data(), statement.size()) != 0)
            return mysql_error(handle_);
        mysql_free_result(mysql_store_result(handle_));
        return {};
    }

private:
    MYSQL* handle_;
    bool connected_ = false;
};

// A locking read of the other database inside the file's transaction would hold the other
// database's rows until the file commits: while the restore waits inside that transaction (on
// a row of the chosen database that the test holds), another session still takes them.
TEST_F(SelectiveRestore, ALockingReadOfAnotherDatabaseIsSkippedAndNamed) {
    TW_REQUIRE_TWO_SERVERS();
    const std::string chosen = Quoted(chosen_);
    Sql(*target_, "CREATE DATABASE " + chosen + "; CREATE TABLE " + chosen +
                      ".gate (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO " + chosen + ".gate VALUES (1);");
    const std::string locking = "SELECT * FROM " + Quoted(other_) + ".marker FOR UPDATE";
    const std::string script =
        "USE " + chosen + ";\nSTART TRANSACTION;\n" + locking + ";\nUPDATE gate SET id = 2 WHERE id = 1;\nCOMMIT;\n";
    const std::filesystem::path file = temp_.path() / "locking.sql";
    WriteFileBytes(file, script);
    const std::vector<std::wstring> files{PathToWide(file)};
    const std::vector<TDatabaseItem> selection = Choose(files);

    PeerSession holder(*target_);
    ASSERT_EQ(holder.Run("START TRANSACTION"), "");
    ASSERT_EQ(holder.Run("SELECT * FROM " + chosen + ".gate WHERE id = 1 FOR UPDATE"), "");
    std::atomic<bool> done{false};
    int result = -1;
    std::vector<std::wstring> log;
    std::thread restore([&] {
        result = Restore(files, selection, log);
        done = true;
    });
    // The restore's transaction waits for the row the holder has.
    bool waiting = false;
    while (!done && !waiting) {
        waiting = Sql(*target_,
                      "SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_state = 'LOCK WAIT' AND "
                      "trx_query LIKE 'UPDATE gate%';") != "0\n";
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string probe;
    if (waiting) {
        PeerSession other(*target_);
        probe = other.Run("SELECT * FROM " + Quoted(other_) + ".marker FOR UPDATE NOWAIT");
    }
    holder.Run("ROLLBACK");
    restore.join();
    ASSERT_TRUE(waiting) << "the restore did not wait for the held row: " << Joined(log);
    EXPECT_EQ(probe, "") << "the other database's rows were held by the restore";
    ExpectPartlyDone(result, log, 1);
    EXPECT_EQ(Sql(*target_, "SELECT id FROM gate;", chosen_), "2\n");
    ExpectOtherUntouched();
    EXPECT_TRUE(Logged(log, StatementForLog(locking))) << Joined(log);
}

// A stored function of the chosen database that was not chosen, called by its name alone from a
// statement that writes a chosen table: it would run and change the other database.
TEST_F(SelectiveRestore, AStoredFunctionNotChosenIsNotCalledByItsNameAlone) {
    TW_REQUIRE_TWO_SERVERS();
    Sql(*target_, "CREATE DATABASE " + Quoted(chosen_) + ";");
    Sql(*target_,
        "DELIMITER ;;\nCREATE FUNCTION leak() RETURNS INT DETERMINISTIC MODIFIES SQL DATA BEGIN INSERT INTO " +
            Quoted(other_) + ".marker VALUES (99); RETURN 1; END;;\nDELIMITER ;\n",
        chosen_);
    const std::string calling = "INSERT INTO t VALUES (leak())";
    const std::string script =
        "USE " + Quoted(chosen_) + ";\nCREATE TABLE t (n INT);\n" + calling + ";\nINSERT INTO t VALUES (2);\n";
    const std::filesystem::path file = temp_.path() / "calling.sql";
    WriteFileBytes(file, script);
    std::vector<std::wstring> log;
    ExpectPartlyDone(Restore({PathToWide(file)}, ChosenTableT(), log), log, 1);
    EXPECT_EQ(Sql(*target_, "SELECT GROUP_CONCAT(n) FROM t;", chosen_), "2\n");
    ExpectOtherUntouched();
    EXPECT_TRUE(Logged(log, StatementForLog(calling))) << Joined(log);
}

}  // namespace
