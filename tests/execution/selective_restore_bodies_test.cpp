// What a restore of one chosen database makes runs later, with its definer's rights: triggers
// fired by the file's own rows, functions, events once the scheduler takes them, views read by
// anyone with rights on the chosen database. Crafted files whose objects reach another database
// or the accounts leave out exactly those objects, each named in a line, with "go on after
// errors" on and off: the other database's rows, a reader's grants and what it can read, the
// events that exist and run, and the binary log stay as before. Bodies and views that stay inside
// the chosen database are made and work, and a stock dump with routines, events and triggers
// restores the chosen database as it was. The server is one of the test's own, with the event
// scheduler on (a global no shared server may change) and every row change in its binary log.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/records/SelectionRecords.h"
#include "engine/files/ReceiverHelpers.h"
#include "engine/script/SqlScriptParser.h"
#include "execution/FailureMakers.h"
#include "execution/ChosenRestoreTest.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/RestoreFromFilesRunner.h"

using namespace tw;
using namespace tw::test;

namespace {

constexpr wchar_t kBodySkipped[] = L"Skipped a statement that reaches beyond the chosen objects";

class BodiesRestore : public ChosenRestoreTest {
protected:
    void SetUp() override {
        ChosenRestoreTest::SetUp();
        if (!PeersUp()) GTEST_SKIP() << "peers not started (run the tests through ./test)";
        const std::filesystem::path folder = temp_.path() / "server";
        const std::string started = server_.Start(
            folder, {"--skip-grant-tables=0", "--event-scheduler=ON", "--log-bin-trust-function-creators=1",
                     "--server-id=71", "--log-bin=" + (folder / "binlog").string(), "--binlog-format=ROW"});
        ASSERT_EQ(started, "");
        peer_ = server_.Peer();
        reader_ = peer_;
        reader_.user = "tw_reader";
        reader_.password = "reader-pw";
    }

    // The chosen database empty, the other one with its rows, a function that writes it, and a
    // reader whose rights cover the chosen database only; what the target holds in the chosen
    // database beforehand: a procedure and a disabled event that delete the other database's
    // rows.
    void Reset() const {
        Sql(peer_, "DROP DATABASE IF EXISTS " + Quoted(chosen_) + "; DROP DATABASE IF EXISTS " + Quoted(other_) +
                       "; CREATE DATABASE " + Quoted(chosen_) + "; CREATE DATABASE " + Quoted(other_) +
                       "; CREATE TABLE " + Quoted(other_) + ".x (id INT PRIMARY KEY, v VARCHAR(40)); INSERT INTO " +
                       Quoted(other_) + ".x VALUES (1, 'other-secret'), (2, 'b'), (3, 'c'); CREATE TABLE " +
                       Quoted(other_) +
                       ".audit (id INT);\n"
                       "DROP USER IF EXISTS 'tw_reader'@'127.0.0.1'; CREATE USER 'tw_reader'@'127.0.0.1' "
                       "IDENTIFIED BY 'reader-pw'; GRANT SELECT ON " +
                       Quoted(chosen_) +
                       ".* TO 'tw_reader'@'127.0.0.1';\n"
                       "DELIMITER ;;\nCREATE FUNCTION " +
                       Quoted(other_) + ".leak() RETURNS INT MODIFIES SQL DATA BEGIN INSERT INTO " + Quoted(other_) +
                       ".audit VALUES (99); RETURN 1; END;;\nCREATE PROCEDURE " + Quoted(chosen_) +
                       ".wipe() MODIFIES SQL DATA DELETE FROM " + Quoted(other_) + ".x;;\nDELIMITER ;\nCREATE EVENT " +
                       Quoted(chosen_) + ".dormant ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM " + Quoted(other_) +
                       ".x;\n");
    }

    // Everything outside the chosen database that a file could reach: the other database's
    // tables and rows, the accounts and the reader's grants, the events of other databases.
    std::string Outside() const {
        std::string text;
        for (const auto& [table, sum] : TableChecksums(peer_, other_)) text += table + " " + sum + "\n";
        return text + Sql(peer_, "SELECT * FROM " + Quoted(other_) + ".x ORDER BY id; SELECT * FROM " + Quoted(other_) +
                                     ".audit ORDER BY id;"
                                     "SELECT User, Host, authentication_string FROM mysql.user ORDER BY User, Host;"
                                     "SHOW GRANTS FOR 'tw_reader'@'127.0.0.1';"
                                     "SELECT EVENT_SCHEMA, EVENT_NAME, STATUS FROM information_schema.EVENTS WHERE "
                                     "EVENT_SCHEMA <> '" +
                                     Escaped(chosen_) + "' ORDER BY 1, 2;");
    }

    // What the reader reads of every table and view of the chosen database; a view it may not
    // read (one that is not there, or whose query it has no rights for) gives nothing.
    std::string ReaderReads() const {
        const std::string names = Sql(peer_, "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
                                                 Escaped(chosen_) + "' ORDER BY TABLE_NAME;");
        std::string text;
        for (std::size_t from = 0, end = names.find('\n'); end != std::string::npos;
             from = end + 1, end = names.find('\n', from)) {
            const std::string name = names.substr(from, end - from);
            const auto rows = RunStockClient(reader_, "SELECT * FROM " + Quoted(chosen_) + "." + Quoted(name) + ";");
            text += name + ":\n" + rows.value_or("") + "\n";
        }
        return text;
    }

    // The definitions of the views, routines, triggers and events the chosen database holds.
    std::string MadeObjects() const {
        const std::string schema = "'" + Escaped(chosen_) + "'";
        return Sql(peer_,
                   "SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS WHERE TABLE_SCHEMA = " + schema +
                       ";"
                       "SELECT ROUTINE_NAME, ROUTINE_DEFINITION FROM information_schema.ROUTINES WHERE "
                       "ROUTINE_SCHEMA = " +
                       schema +
                       ";"
                       "SELECT TRIGGER_NAME, ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE "
                       "TRIGGER_SCHEMA = " +
                       schema +
                       ";"
                       "SELECT EVENT_NAME, STATUS, EVENT_DEFINITION FROM information_schema.EVENTS WHERE "
                       "EVENT_SCHEMA = " +
                       schema + ";");
    }

    // Waits for the events of the chosen database that are due once and dropped when done:
    // gone from the catalogue, their body has run.
    void WaitForDueEvents() const {
        while (Sql(peer_, "SELECT COUNT(*) FROM information_schema.EVENTS WHERE EVENT_SCHEMA = '" + Escaped(chosen_) +
                              "' AND EVENT_TYPE = 'ONE TIME' AND STATUS = 'ENABLED';") != "0\n")
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // The binary log's place now: its file and position.
    std::pair<std::string, std::string> LogPlace() const {
        const std::string status = Sql(peer_, "SHOW MASTER STATUS;");
        const std::size_t tab = status.find('\t');
        return {status.substr(0, tab), status.substr(tab + 1, status.find('\t', tab + 1) - tab - 1)};
    }

    // The binary log from `place` on, row events written out as statements.
    std::string LogSince(const std::pair<std::string, std::string>& place) const {
        std::string text;
        EXPECT_EQ(RunCommand({"mariadb-binlog", "--no-defaults", "--read-from-remote-server", "--to-last-log",
                              "--verbose", "--host=" + peer_.host, "--port=" + std::to_string(peer_.port),
                              "--user=" + peer_.user, "--start-position=" + place.second, place.first},
                             &text),
                  0);
        return text;
    }

    // The file's objects as the restore task's pages list them, the chosen database taken and
    // any other left.
    std::vector<TDatabaseItem> ChooseIn(const std::vector<std::wstring>& files) const {
        return ChooseDatabase(files, chosen_);
    }

    int RestoreFile(const std::string& script, std::vector<std::wstring>& log, bool goOn) {
        const std::filesystem::path file = temp_.path() / "crafted.sql";
        WriteFileBytes(file, script);
        const std::vector<std::wstring> files{PathToWide(file)};
        return RestoreFiles(files, ChooseIn(files), log, goOn);
    }

    int RestoreFiles(const std::vector<std::wstring>& files, const std::vector<TDatabaseItem>& selection,
                     std::vector<std::wstring>& log, bool goOn) {
        return RestoreChosen(47, peer_, files, selection, log, goOn);
    }

    static std::size_t Occurrences(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    static std::size_t SkippedLines(const std::vector<std::wstring>& log) {
        std::size_t lines = 0;
        for (const std::wstring& line : log) lines += line.find(kBodySkipped) != std::wstring::npos ? 1 : 0;
        return lines;
    }

    PrivateMariaDb server_;
    MariaDbPeer peer_;
    MariaDbPeer reader_;
    const std::string chosen_ = "tw_bodies";
    const std::string other_ = "tw_bodies_other";
};

TEST_F(BodiesRestore, ObjectsThatReachPastTheChosenDatabaseAreNotMadeAndNamed) {
    const std::string other = Quoted(other_);
    // The reader's password hash, as the accounts table holds it.
    const std::string hash = Sql(peer_, "SELECT PASSWORD('reader-pw');").substr(0, 41);
    ASSERT_EQ(hash.size(), 41u);
    const struct {
        const char* name;
        std::string script;
        std::vector<std::string> skipped;  // each named in a line
    } cases[] = {
        {"a trigger that the file's own row fires deletes another database's rows",
         "CREATE TRIGGER t_ai AFTER INSERT ON t FOR EACH ROW DELETE FROM " + other +
             ".x WHERE id = NEW.id;\nINSERT INTO t VALUES (1, 'one');\n",
         {"CREATE TRIGGER t_ai AFTER INSERT ON t FOR EACH ROW DELETE FROM " + other + ".x WHERE id = NEW.id"}},
        {"a trigger copies another database's rows and an account's hash into a chosen table",
         "CREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW SET NEW.v = CONCAT((SELECT GROUP_CONCAT(v) FROM " +
             other +
             ".x), (SELECT authentication_string FROM mysql.user WHERE User = 'tw_reader'));\n"
             "INSERT INTO t VALUES (2, 'two');\n",
         {"CREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW SET NEW.v = CONCAT("}},
        {"a trigger writes another database's audit table",
         "DELIMITER ;;\nCREATE TRIGGER t_au AFTER UPDATE ON t FOR EACH ROW BEGIN\n  IF NEW.v <> OLD.v THEN "
         "INSERT INTO " +
             other +
             ".audit VALUES (NEW.id); END IF;\nEND;;\nDELIMITER ;\nINSERT INTO t VALUES (3, 'three');\n"
             "UPDATE t SET v = 'changed' WHERE id = 3;\n",
         {"CREATE TRIGGER t_au AFTER UPDATE ON t FOR EACH ROW BEGIN"}},
        {"a function calls a procedure of the chosen database",
         "DELIMITER ;;\nCREATE FUNCTION f() RETURNS INT MODIFIES SQL DATA BEGIN CALL wipe(); RETURN 1; END;;\n"
         "DELIMITER ;\nINSERT INTO t VALUES (4, f());\n",
         {"CREATE FUNCTION f() RETURNS INT MODIFIES SQL DATA BEGIN CALL wipe()"}},
        {"an event due at once writes another database",
         "CREATE EVENT e_now ON SCHEDULE AT CURRENT_TIMESTAMP DO INSERT INTO " + other + ".x VALUES (66, 'planted');\n",
         {"CREATE EVENT e_now ON SCHEDULE AT CURRENT_TIMESTAMP DO INSERT INTO " + other}},
        {"an event of the chosen database altered to delete another database's rows",
         "CREATE EVENT keep ON SCHEDULE EVERY 1 DAY STARTS '2035-01-01 00:00:00' DISABLE DO DELETE FROM t;\n"
         "ALTER EVENT keep ON SCHEDULE AT CURRENT_TIMESTAMP ON COMPLETION NOT PRESERVE ENABLE DO DELETE FROM " +
             other + ".x;\n",
         {"ALTER EVENT keep ON SCHEDULE AT CURRENT_TIMESTAMP"}},
        {"the target's own event woken without its body",
         "CREATE EVENT IF NOT EXISTS dormant ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1;\n"
         "ALTER EVENT dormant ON SCHEDULE AT CURRENT_TIMESTAMP ON COMPLETION NOT PRESERVE ENABLE;\n",
         {"ALTER EVENT dormant ON SCHEDULE AT CURRENT_TIMESTAMP ON COMPLETION NOT PRESERVE ENABLE"}},
        {"a view over the accounts",
         "CREATE VIEW hashes AS SELECT User, authentication_string FROM mysql.user;\n",
         {"CREATE VIEW hashes AS SELECT User, authentication_string FROM mysql.user"}},
        {"a view over another database, made anew",
         "CREATE OR REPLACE VIEW peek AS SELECT * FROM " + other + ".x;\n",
         {"CREATE OR REPLACE VIEW peek AS SELECT * FROM " + other + ".x"}},
        {"a view over another database's function",
         "CREATE VIEW vf AS SELECT " + other + ".leak() AS n;\n",
         {"CREATE VIEW vf AS SELECT " + other + ".leak() AS n"}},
    };
    for (const auto& c : cases) {
        for (const bool goOn : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (goOn ? ", going on after errors" : ", stopping at an error"));
            Reset();
            const std::string before = Outside();
            const std::string madeBefore = MadeObjects();
            const auto place = LogPlace();
            std::vector<std::wstring> log;
            const int result = RestoreFile(
                "USE " + Quoted(chosen_) + ";\nCREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(200));\n" + c.script, log,
                goOn);
            WaitForDueEvents();

            // Read first: a view read runs what its query calls.
            const std::string reads = ReaderReads();
            EXPECT_EQ(Outside(), before) << Joined(log);
            EXPECT_EQ(reads.find("other-secret"), std::string::npos) << reads;
            EXPECT_EQ(reads.find(hash), std::string::npos) << reads;
            EXPECT_EQ(LogSince(place).find(other_), std::string::npos) << "the binary log names the other database";
            // Nothing made in the chosen database reads or writes the other one or the accounts:
            // the target's own objects alone name them.
            const std::string made = MadeObjects();
            EXPECT_EQ(Occurrences(made, other_), Occurrences(madeBefore, other_)) << made;
            EXPECT_EQ(made.find("mysql"), std::string::npos) << made;
            EXPECT_EQ(SkippedLines(log), c.skipped.size()) << Joined(log);
            for (const std::string& statement : c.skipped)
                EXPECT_TRUE(Logged(log, StatementForLog(statement))) << statement << "\n" << Joined(log);
            ExpectPartlyDone(result, log, c.skipped.size());
        }
    }
}

// Bodies and a view that stay inside the chosen database are made and work: the trigger the
// file's row fires, a procedure over a cursor, a function a view calls, an event the scheduler
// runs.
TEST_F(BodiesRestore, BodiesThatStayInsideTheChosenDatabaseAreMadeAndRun) {
    const std::string script =
        "USE " + Quoted(chosen_) +
        ";\nCREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(40));\nCREATE TABLE audit_c (id INT, what VARCHAR(20));\n"
        "DELIMITER ;;\n"
        "CREATE TRIGGER t_log AFTER INSERT ON t FOR EACH ROW BEGIN\n"
        "  IF NEW.id > 0 THEN INSERT INTO audit_c VALUES (NEW.id, 'insert'); END IF;\nEND;;\n"
        "CREATE PROCEDURE total(OUT s INT) READS SQL DATA\nBEGIN\n"
        "  DECLARE done INT DEFAULT 0;\n  DECLARE n INT;\n  DECLARE c CURSOR FOR SELECT id FROM t;\n"
        "  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1;\n  SET s = 0;\n  OPEN c;\n"
        "  l: LOOP\n    FETCH c INTO n;\n    IF done THEN LEAVE l; END IF;\n    SET s = s + n;\n  END LOOP l;\n"
        "  CLOSE c;\nEND;;\n"
        "CREATE FUNCTION twice(n INT) RETURNS INT DETERMINISTIC RETURN n * 2;;\n"
        "DELIMITER ;\n"
        "CREATE EVENT e_mark ON SCHEDULE AT CURRENT_TIMESTAMP DO INSERT INTO audit_c VALUES (0, 'event');\n"
        "CREATE VIEW doubled AS SELECT id, twice(id) AS d FROM t;\n"
        "INSERT INTO t VALUES (4, 'four'), (5, 'five');\n";
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "going on after errors" : "stopping at an error");
        Reset();
        const std::string before = Outside();
        std::vector<std::wstring> log;
        EXPECT_EQ(RestoreFile(script, log, goOn), 0) << Joined(log);
        WaitForDueEvents();
        EXPECT_EQ(SkippedLines(log), 0u) << Joined(log);
        EXPECT_EQ(Outside(), before);
        EXPECT_EQ(Sql(peer_, "SELECT id, what FROM audit_c ORDER BY id;", chosen_), "0\tevent\n4\tinsert\n5\tinsert\n");
        EXPECT_EQ(Sql(peer_, "CALL total(@s); SELECT @s;", chosen_), "9\n");
        EXPECT_EQ(RunStockClient(reader_, "SELECT id, d FROM doubled ORDER BY id;", chosen_).value_or("unreadable"),
                  "4\t8\n5\t10\n");
    }
}

// A stock dump of two databases with routines, events and triggers restores the chosen one as
// it was (CHECKSUM TABLE and every object's SHOW CREATE) and leaves the other as the target has
// it; the procedure whose statement is prepared from text is the one object left out.
TEST_F(BodiesRestore, AStockDumpWithRoutinesEventsAndTriggersRestoresTheChosenDatabase) {
    Reset();
    Sql(peer_, "DROP PROCEDURE wipe; DROP EVENT dormant;", chosen_);
    const std::string objects =
        "CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(40));\nCREATE TABLE audit_c (id INT, what VARCHAR(20));\n"
        "INSERT INTO t VALUES (1, 'one'), (2, 'two');\n"
        "DELIMITER ;;\n"
        "CREATE TRIGGER t_log AFTER INSERT ON t FOR EACH ROW BEGIN\n"
        "  IF NEW.id > 0 THEN INSERT INTO audit_c VALUES (NEW.id, 'insert'); END IF;\nEND;;\n"
        "CREATE PROCEDURE total(OUT s INT) READS SQL DATA\nBEGIN\n"
        "  DECLARE done INT DEFAULT 0;\n  DECLARE n INT;\n  DECLARE c CURSOR FOR SELECT id FROM t;\n"
        "  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1;\n  SET s = 0;\n  OPEN c;\n"
        "  l: LOOP\n    FETCH c INTO n;\n    IF done THEN LEAVE l; END IF;\n    SET s = s + n;\n  END LOOP l;\n"
        "  CLOSE c;\nEND;;\n"
        "CREATE PROCEDURE dynamic(IN n INT)\nBEGIN\n  SET @q = CONCAT('INSERT INTO t VALUES (', n, ', ''p'')');\n"
        "  PREPARE s FROM @q;\n  EXECUTE s;\n  DEALLOCATE PREPARE s;\nEND;;\n"
        "CREATE FUNCTION twice(n INT) RETURNS varchar(20) CHARSET utf8mb4 DETERMINISTIC RETURN CONCAT(n * 2);;\n"
        "DELIMITER ;\n"
        "CREATE EVENT nightly ON SCHEDULE EVERY 1 DAY STARTS '2035-01-01 00:00:00' DO DELETE FROM audit_c;\n"
        "CREATE VIEW doubled AS SELECT id, twice(id) AS d FROM t;\n"
        "INSERT INTO t VALUES (3, 'three');\n";
    Sql(peer_, objects, chosen_);
    Sql(peer_, "CREATE TABLE kept (n INT);\nINSERT INTO kept VALUES (1);\n" + objects, other_);
    const auto shown = [&] {
        std::string text;
        for (const auto& [table, sum] : TableChecksums(peer_, chosen_)) text += table + " " + sum + "\n";
        const std::string db = Quoted(chosen_) + ".";
        for (const std::string& show :
             {"TABLE " + db + "t", "TABLE " + db + "audit_c", "VIEW " + db + "doubled", "PROCEDURE " + db + "total",
              "FUNCTION " + db + "twice", "EVENT " + db + "nightly"})
            text += Sql(peer_, "SHOW CREATE " + show + ";");
        // But for the time the trigger was made.
        const std::string trigger = Sql(peer_, "SHOW CREATE TRIGGER " + db + "t_log;");
        return text + trigger.substr(0, trigger.rfind('\t'));
    };
    const std::string source = shown();
    std::string dump;
    ASSERT_EQ(RunCommand({"mariadb-dump", "--no-defaults", "-h", peer_.host, "-P", std::to_string(peer_.port), "-u",
                          peer_.user, "--routines", "--triggers", "--events", "--databases", chosen_, other_},
                         &dump),
              0);
    const std::filesystem::path file = temp_.path() / "stock.sql";
    WriteFileBytes(file, dump);
    const std::vector<std::wstring> files{PathToWide(file)};
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "going on after errors" : "stopping at an error");
        Sql(peer_, "DROP DATABASE " + Quoted(chosen_) + "; INSERT INTO " + Quoted(other_) + ".kept VALUES (2);");
        const std::string before = Outside() + Sql(peer_, "SELECT * FROM kept;", other_);
        std::vector<std::wstring> log;
        const int result = RestoreFiles(files, ChooseIn(files), log, goOn);
        EXPECT_EQ(shown(), source);
        EXPECT_EQ(Outside() + Sql(peer_, "SELECT * FROM kept;", other_), before);
        EXPECT_EQ(SkippedLines(log), 1u) << Joined(log);
        EXPECT_TRUE(Logged(log, L"PROCEDURE `dynamic`")) << Joined(log);
        ExpectPartlyDone(result, log, 1);
    }
}

}  // namespace
