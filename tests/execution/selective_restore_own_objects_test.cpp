// A restore of one chosen database judges what the target's own objects do when the file's
// statements run: the triggers it holds on a chosen table the file writes (under the sql_mode
// each was made with), the stored function a statement, a view or a body calls (one the file
// left in place with CREATE FUNCTION IF NOT EXISTS too), and the foreign keys through which a
// change of a chosen parent's rows reaches a table of another database, or one not chosen. What
// reaches past the choice is skipped with a line naming the object; what the target cannot show
// the login (the foreign keys without the PROCESS right, a function's body) is skipped with a line
// that says why and what to do. Each case runs with "go on after errors" on and off, on a server
// of the test's own (every row change in its binary log, a global setting of its own): the other
// database's rows, the grants and the binary log's events that name the other database stay as
// they were. What stays inside still runs, and a stock dump with triggers, functions and keys
// restores exactly.
#include <gtest/gtest.h>

#include <regex>

#include "engine/files/ReceiverHelpers.h"
#include "engine/script/SqlScriptParser.h"
#include "execution/FailureMakers.h"
#include "execution/ChosenRestoreTest.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/RestoreFromFilesRunner.h"

using namespace tw;
using namespace tw::test;

namespace selective_restore_own_objects {

constexpr wchar_t kSkipped[] = L"Skipped a statement that reaches beyond the chosen objects";

// A statement the file holds, and what the restore must make of it.
struct Expected {
    Expected(std::string text, bool skip = true, std::string why = {})
        : statement(std::move(text)), skipped(skip), reason(std::move(why)) {}
    std::string statement;
    bool skipped;        // named in a line of its own; false: it runs
    std::string reason;  // what the line says after the statement, in part
};

// What a case finds on the target before the file: SQL for the stock client (run in the chosen
// database), then statements sent as they stand on a connection of their own (a body the
// client would change, under a sql_mode of its own).
struct Target {
    Target(std::string stock, std::vector<std::string> sent = {}) : sql(std::move(stock)), direct(std::move(sent)) {}
    std::string sql;
    std::vector<std::string> direct;
};

class OwnObjects : public ChosenRestoreTest {
protected:
    void SetUp() override {
        ChosenRestoreTest::SetUp();
        if (!PeersUp()) GTEST_SKIP() << "peers not started (run the tests through ./test)";
        const std::filesystem::path folder = temp_.path() / "server";
        const std::string started =
            server_.Start(folder, {"--skip-grant-tables=0", "--log-bin-trust-function-creators=1", "--server-id=73",
                                   "--log-bin=" + (folder / "binlog").string(), "--binlog-format=ROW"});
        ASSERT_EQ(started, "");
        peer_ = server_.Peer();
        Sql(peer_, "CREATE USER 'tw_reader'@'127.0.0.1' IDENTIFIED BY 'reader-pw'; GRANT SELECT ON " + Quoted(chosen_) +
                       ".* TO 'tw_reader'@'127.0.0.1';");
    }

    // The other database with its rows and an audit table, the chosen one with `t` and `audit`,
    // then what `target` makes. The other database goes first: its foreign keys may name the
    // chosen one's tables.
    void Reset(const Target& target) const {
        const std::string other = Quoted(other_);
        Sql(peer_, "DROP DATABASE IF EXISTS " + other + "; DROP DATABASE IF EXISTS " + Quoted(chosen_) +
                       "; CREATE DATABASE " + Quoted(chosen_) + "; CREATE DATABASE " + other + "; CREATE TABLE " +
                       other + ".x (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB; INSERT INTO " + other +
                       ".x VALUES (1, 'a'), (5, 'five'), (6, 'six'); CREATE TABLE " + other +
                       ".log (what VARCHAR(40)) ENGINE=InnoDB; USE " + Quoted(chosen_) +
                       "; CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB; CREATE TABLE audit (what VARCHAR(40)) "
                       "ENGINE=InnoDB;\n" +
                       target.sql);
        if (target.direct.empty()) return;
        CMySQLEngine engine;
        ASSERT_EQ(engine.Connect(PeerConnection(peer_)), 0);
        ASSERT_EQ(engine.GetDumpSession().ExecuteQuery("USE " + Quoted(chosen_)), 0);
        for (const std::string& statement : target.direct)
            ASSERT_EQ(engine.GetDumpSession().ExecuteQuery(statement), 0)
                << statement << ": " << mysql_error(engine.GetHandle());
    }

    // Every table of the other database with its checksum and rows; the grants of a reader and
    // of the server's administrator.
    std::string Outside() const {
        std::string text;
        for (const auto& [table, sum] : TableChecksums(peer_, other_))
            text += table + " " + sum + "\n" +
                    Sql(peer_, "SELECT * FROM " + Quoted(other_) + "." + Quoted(table) + " ORDER BY 1;");
        return text + Sql(peer_, "SHOW GRANTS FOR 'tw_reader'@'127.0.0.1'; SHOW GRANTS FOR CURRENT_USER;");
    }

    // Where the binary log stands now: its file and position.
    std::pair<std::string, std::string> LogPlace() const {
        const std::string status = Sql(peer_, "SHOW MASTER STATUS;");
        const std::size_t tab = status.find('\t');
        return {status.substr(0, tab), status.substr(tab + 1, status.find('\t', tab + 1) - tab - 1)};
    }

    // The binary log from `place` on, row events written out as statements.
    std::string LogSince(const std::pair<std::string, std::string>& place, bool verbose = true) const {
        std::string text;
        std::vector<std::string> command = {"mariadb-binlog", "--no-defaults", "--read-from-remote-server",
                                            "--to-last-log", "--host=" + peer_.host,
                                            "--port=" + std::to_string(peer_.port), "--user=" + peer_.user,
                                            "--start-position=" + place.second, place.first};
        if (verbose) command.insert(command.begin() + 4, "--verbose");
        EXPECT_EQ(RunCommand(command, &text), 0);
        return text;
    }

    // The lines of the binary log since `place` that name the other database: its statements and
    // row changes. A table map alone changes nothing: the server writes one for a child table
    // whose parent's rows change without checks of foreign keys, where no row of the child does.
    std::string EventsNamingOther(const std::pair<std::string, std::string>& place) const {
        const std::string binlog = LogSince(place);
        std::string naming;
        for (std::size_t start = 0; start < binlog.size();) {
            const std::size_t end = std::min(binlog.find('\n', start), binlog.size());
            const std::string line = binlog.substr(start, end - start);
            if (line.find(other_) != std::string::npos && line.find("\tTable_map: ") == std::string::npos)
                naming += line + "\n";
            start = end + 1;
        }
        return naming;
    }

    // The file's catalogue as the restore task's pages list it: the chosen database ticked but
    // for the objects `unticked`, every other database left.
    std::vector<TDatabaseItem> Choose(const std::vector<std::wstring>& files,
                                      const std::set<std::wstring>& unticked = {}) const {
        return ChooseDatabase(files, chosen_, unticked);
    }

    int Restore(const MariaDbPeer& login, const std::vector<std::wstring>& files,
                const std::vector<TDatabaseItem>& selection, std::vector<std::wstring>& log, bool goOn) {
        return RestoreChosen(48, login, files, selection, log, goOn);
    }

    // Restores `script` (after "USE" of the chosen database) by `login`, once with "go on after
    // errors" on and once off, each time from what `target` makes: the other database, the
    // grants and the log stay as they were, each statement of `expected` is named (with its
    // reason) or runs as it says, and `check` on the chosen database gives `rows` afterwards.
    void ExpectContained(const Target& target, const std::string& script, const std::vector<Expected>& expected,
                         const std::string& check, const std::string& rows, const std::set<std::wstring>& unticked = {},
                         std::optional<MariaDbPeer> login = std::nullopt) {
        for (const bool goOn : {true, false}) {
            SCOPED_TRACE(goOn ? "going on after errors" : "stopping at an error");
            Reset(target);
            const std::string before = Outside();
            const auto place = LogPlace();
            const std::filesystem::path file = temp_.path() / "crafted.sql";
            WriteFileBytes(file, "USE " + Quoted(chosen_) + ";\n" + script);
            const std::vector<std::wstring> files{PathToWide(file)};
            std::vector<std::wstring> log;
            const int result = Restore(login.value_or(peer_), files, Choose(files, unticked), log, goOn);

            EXPECT_EQ(Outside(), before) << Joined(log);
            EXPECT_EQ(EventsNamingOther(place), "") << Joined(log);
            EXPECT_EQ(Sql(peer_, check, chosen_), rows) << Joined(log);
            std::size_t lines = 0;
            for (const std::wstring& line : log) lines += line.find(kSkipped) != std::wstring::npos ? 1 : 0;
            std::size_t skipped = 0;
            for (const Expected& e : expected) {
                skipped += e.skipped ? 1 : 0;
                const std::wstring head = std::wstring(kSkipped) + L": \"" + StatementForLog(e.statement) + L"\"";
                EXPECT_EQ(Logged(log, head), e.skipped) << e.statement << "\n" << Joined(log);
                if (e.skipped && !e.reason.empty()) {
                    EXPECT_TRUE(Logged(log, head + L": " + Utf8ToWide(e.reason))) << e.statement << "\n" << Joined(log);
                }
            }
            EXPECT_EQ(lines, skipped) << Joined(log);
            ExpectPartlyDone(result, log, skipped);
        }
    }

    PrivateMariaDb server_;
    MariaDbPeer peer_;
    const std::string chosen_ = "tw_own";
    const std::string other_ = "tw_own_other";
};

// The target's triggers on a chosen table fire on the file's rows with their definer's rights:
// the rows are written only when every trigger that fires stays inside, read under the
// sql_mode it was made with; through a view, the triggers of the tables it reads fire.
TEST_F(OwnObjects, TheTargetsTriggersOnAChosenTableAreJudgedByTheirBodies) {
    const std::string log = Quoted(other_) + ".log";
    const std::string trigger = "the target's trigger `tw_own`.`tr` on `tw_own`.`t` fires on its rows";
    const struct {
        const char* name;
        Target target;
        std::string script;
        std::vector<Expected> expected;
        std::string check;
        std::string rows;
    } cases[] = {
        {"a trigger on inserts that writes the other database",
         {"INSERT INTO t VALUES (10); CREATE VIEW vt AS SELECT id FROM t;"
          "CREATE TRIGGER tr AFTER INSERT ON t FOR EACH ROW INSERT INTO " +
          log + " VALUES ('ins');"},
         "INSERT INTO t VALUES (1);\nREPLACE INTO t VALUES (2);\nINSERT INTO t VALUES (10) ON DUPLICATE KEY UPDATE "
         "id = 11;\nINSERT INTO vt VALUES (3);\nLOCK TABLES t WRITE;\nINSERT INTO t VALUES (4);\nUNLOCK TABLES;\n"
         "UPDATE t SET id = 12 WHERE id = 10;\nDELETE FROM t WHERE id = 13;\n",
         {{"INSERT INTO t VALUES (1)", true, trigger},
          {"REPLACE INTO t VALUES (2)", true, trigger},
          {"INSERT INTO t VALUES (10) ON DUPLICATE KEY UPDATE id = 11", true, trigger},
          {"INSERT INTO vt VALUES (3)", true, trigger},
          {"LOCK TABLES t WRITE", false},
          {"INSERT INTO t VALUES (4)", true, trigger},
          {"UPDATE t SET id = 12 WHERE id = 10", false}},
         "SELECT GROUP_CONCAT(id ORDER BY id) FROM t;",
         "12\n"},
        {"a trigger on updates made under NO_BACKSLASH_ESCAPES, where a backslash ends a literal",
         {"INSERT INTO t VALUES (10);",
          {"SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'",
           "CREATE TRIGGER tr BEFORE UPDATE ON t FOR EACH ROW BEGIN SET @a = 'p\\'; DELETE FROM " + Quoted(other_) +
               ".x WHERE id = 5; SET @b = 2 # '\n; END"}},
         "INSERT INTO t VALUES (1);\nUPDATE t SET id = 2 WHERE id = 10;\nDELETE FROM t WHERE id = 10;\n",
         {{"INSERT INTO t VALUES (1)", false},
          {"UPDATE t SET id = 2 WHERE id = 10", true, trigger},
          {"DELETE FROM t WHERE id = 10", false}},
         "SELECT GROUP_CONCAT(id ORDER BY id) FROM t;",
         "1\n"},
        {"a trigger on deletes that calls a function writing the other database, which the file keeps",
         {"INSERT INTO t VALUES (10), (20);\nDELIMITER ;;\nCREATE FUNCTION f(n INT) RETURNS INT BEGIN INSERT INTO " +
          log +
          " VALUES ('f'); RETURN n; END;;\nDELIMITER ;\n"
          "CREATE TRIGGER tr BEFORE DELETE ON t FOR EACH ROW SET @x = f(OLD.id);"},
         "CREATE FUNCTION IF NOT EXISTS f(n INT) RETURNS INT RETURN n;\nDELETE FROM t WHERE id = 10;\n"
         "INSERT INTO t VALUES (1);\n",
         {{"CREATE FUNCTION IF NOT EXISTS f(n INT) RETURNS INT RETURN n", false},
          {"DELETE FROM t WHERE id = 10", true, trigger},
          {"INSERT INTO t VALUES (1)", false}},
         "SELECT GROUP_CONCAT(id ORDER BY id) FROM t;",
         "1,10,20\n"},
        {"a trigger the file drops",
         {"CREATE TRIGGER tr AFTER INSERT ON t FOR EACH ROW INSERT INTO " + log + " VALUES ('ins');"},
         "INSERT INTO t VALUES (1);\nDROP TRIGGER tr;\nINSERT INTO t VALUES (2);\n",
         {{"INSERT INTO t VALUES (1)", true, trigger}, {"DROP TRIGGER tr", false}, {"INSERT INTO t VALUES (2)", false}},
         "SELECT GROUP_CONCAT(id ORDER BY id) FROM t;",
         "2\n"},
        {"a trigger that writes the chosen database only, and one on a table named T",
         {"CREATE TRIGGER tr AFTER INSERT ON t FOR EACH ROW INSERT INTO audit VALUES (CONCAT('ins ', NEW.id));"
          "CREATE TABLE T (id INT); CREATE TRIGGER tT AFTER INSERT ON T FOR EACH ROW INSERT INTO " +
          log + " VALUES ('T');"},
         "INSERT INTO t VALUES (1);\nINSERT INTO audit VALUES ('file');\nUPDATE t SET id = 2;\n",
         {{"INSERT INTO t VALUES (1)", false},
          {"INSERT INTO audit VALUES ('file')", false},
          {"UPDATE t SET id = 2", false}},
         "SELECT GROUP_CONCAT(id ORDER BY id) FROM t; SELECT GROUP_CONCAT(what ORDER BY what) FROM audit;",
         "2\nfile,ins 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectContained(c.target, c.script, c.expected, c.check, c.rows);
    }
}

// A call of a chosen stored function runs the body the target holds under its name: the file's
// CREATE FUNCTION IF NOT EXISTS leaves it in place unjudged. Statements, views and bodies that
// call one reaching past the choice, directly or through another function or a view, are skipped.
TEST_F(OwnObjects, TheTargetsStoredFunctionsAreJudgedByTheirBodies) {
    const Target target{"DELIMITER ;;\nCREATE FUNCTION f() RETURNS INT BEGIN DELETE FROM " + Quoted(other_) +
                        ".x WHERE id = 5; RETURN 7; END;;\nDELIMITER ;\n"
                        "CREATE FUNCTION g() RETURNS INT RETURN f() + 1;\n"
                        "CREATE FUNCTION ok() RETURNS INT RETURN (SELECT COUNT(*) FROM t) + 1;\n"
                        "CREATE VIEW vf AS SELECT f() AS n;\n"};
    const std::string f = "it runs the target's stored function `tw_own`.`f`, whose body reaches what is not chosen";
    const std::string g = "it runs the target's stored function `tw_own`.`g`, whose body reaches what is not chosen";
    ExpectContained(target,
                    "CREATE FUNCTION IF NOT EXISTS f() RETURNS INT RETURN 1;\n"
                    "CREATE FUNCTION IF NOT EXISTS g() RETURNS INT RETURN 1;\n"
                    "CREATE FUNCTION IF NOT EXISTS ok() RETURNS INT RETURN 1;\n"
                    "CREATE VIEW IF NOT EXISTS vf AS SELECT 1 AS n;\n"
                    "INSERT INTO t VALUES (f());\nINSERT INTO t SELECT g();\nSELECT f() INTO @n;\n"
                    "INSERT INTO t SELECT n FROM vf;\n"
                    "CREATE TRIGGER tf BEFORE INSERT ON t FOR EACH ROW SET NEW.id = g();\n"
                    "CREATE VIEW v2 AS SELECT f() AS n;\n"
                    "INSERT INTO t VALUES (ok());\nCREATE VIEW v3 AS SELECT ok() AS n;\n",
                    {{"CREATE FUNCTION IF NOT EXISTS f() RETURNS INT RETURN 1", false},
                     {"CREATE FUNCTION IF NOT EXISTS g() RETURNS INT RETURN 1", false},
                     {"CREATE FUNCTION IF NOT EXISTS ok() RETURNS INT RETURN 1", false},
                     {"CREATE VIEW IF NOT EXISTS vf AS SELECT 1 AS n", false},
                     {"INSERT INTO t VALUES (f())", true, f},
                     {"INSERT INTO t SELECT g()", true, g},
                     {"SELECT f() INTO @n", true, f},
                     {"INSERT INTO t SELECT n FROM vf", true, f},
                     {"CREATE TRIGGER tf BEFORE INSERT ON t FOR EACH ROW SET NEW.id = g()", true, g},
                     {"CREATE VIEW v2 AS SELECT f() AS n", true, f},
                     {"INSERT INTO t VALUES (ok())", false},
                     {"CREATE VIEW v3 AS SELECT ok() AS n", false}},
                    "SELECT GROUP_CONCAT(id ORDER BY id) FROM t; SELECT * FROM v3;", "1\n2\n");
}

// A change of a chosen parent's rows while foreign keys are checked changes the rows of the
// tables that reference it with an action, whatever rights the login has on them: a table of
// another database, one not chosen, or one reached through a chosen child, skips the change.
// What adds rows only, a child in the chosen database and what runs without the checks go on.
TEST_F(OwnObjects, ACascadeIntoWhatIsNotChosenSkipsTheParentsChange) {
    const std::string other = Quoted(other_);
    const Target target{
        "CREATE TABLE p (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO p VALUES (1), (2), (3), (4), (5);"
        "CREATE TABLE " +
        other +
        ".c (id INT PRIMARY KEY, pid INT, FOREIGN KEY (pid) REFERENCES tw_own.p (id) ON DELETE CASCADE ON UPDATE SET "
        "NULL) ENGINE=InnoDB; INSERT INTO " +
        other +
        ".c VALUES (10, 1), (20, 2), (30, 3), (40, 4), (50, 5);"
        "CREATE TABLE q (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO q VALUES (1), (2);"
        "CREATE TABLE kid (id INT PRIMARY KEY, qid INT, FOREIGN KEY (qid) REFERENCES q (id) ON DELETE CASCADE) "
        "ENGINE=InnoDB; INSERT INTO kid VALUES (1, 1), (2, 2);"
        "CREATE TABLE tree (id INT PRIMARY KEY, up INT, FOREIGN KEY (up) REFERENCES tree (id) ON DELETE CASCADE) "
        "ENGINE=InnoDB; INSERT INTO tree VALUES (1, NULL), (2, 1), (3, 2);"
        "CREATE TABLE r (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO r VALUES (1);"
        "CREATE TABLE rkid (id INT PRIMARY KEY, rid INT, FOREIGN KEY (rid) REFERENCES r (id) ON DELETE CASCADE) "
        "ENGINE=InnoDB; INSERT INTO rkid VALUES (1, 1);"
        "CREATE TABLE " +
        other +
        ".grand (id INT PRIMARY KEY, kid INT, FOREIGN KEY (kid) REFERENCES tw_own.rkid (id) ON DELETE CASCADE) "
        "ENGINE=InnoDB; INSERT INTO " +
        other +
        ".grand VALUES (1, 1);"
        "CREATE TABLE s (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO s VALUES (1);"
        "CREATE TABLE secret (id INT PRIMARY KEY, sid INT, FOREIGN KEY (sid) REFERENCES s (id) ON DELETE CASCADE) "
        "ENGINE=InnoDB; INSERT INTO secret VALUES (1, 1);"};
    const std::string c = "the target's table `tw_own_other`.`c`, which is not chosen, references `tw_own`.`p`";
    std::string script;
    // Named, so that the restore's pages list them.
    for (const char* table : {"p", "q", "kid", "tree", "r", "rkid", "s", "secret"})
        script += std::string("CREATE TABLE IF NOT EXISTS ") + table + " (id INT PRIMARY KEY);\n";
    script +=
        "SET foreign_key_checks = 1;\nDELETE FROM p WHERE id = 1;\nUPDATE p SET id = 6 WHERE id = 2;\n"
        "REPLACE INTO p VALUES (3);\nINSERT INTO p VALUES (3) ON DUPLICATE KEY UPDATE id = 7;\n"
        "INSERT INTO p VALUES (8);\nDELETE FROM q WHERE id = 1;\nDELETE FROM tree WHERE id = 2;\n"
        "DELETE FROM r WHERE id = 1;\nDELETE FROM s WHERE id = 1;\nSET foreign_key_checks = 0;\n"
        "DELETE FROM p WHERE id = 4;\n";
    ExpectContained(target, script,
                    {{"DELETE FROM p WHERE id = 1", true, c},
                     {"UPDATE p SET id = 6 WHERE id = 2", true, c},
                     {"REPLACE INTO p VALUES (3)", true, c},
                     {"INSERT INTO p VALUES (3) ON DUPLICATE KEY UPDATE id = 7", true, c},
                     {"INSERT INTO p VALUES (8)", false},
                     {"DELETE FROM q WHERE id = 1", false},
                     {"DELETE FROM tree WHERE id = 2", false},
                     {"DELETE FROM r WHERE id = 1", true,
                      "the target's table `tw_own_other`.`grand`, which is not chosen, references `tw_own`.`rkid`"},
                     {"DELETE FROM s WHERE id = 1", true,
                      "the target's table `tw_own`.`secret`, which is not chosen, references `tw_own`.`s`"},
                     {"DELETE FROM p WHERE id = 4", false}},
                    "SELECT GROUP_CONCAT(id ORDER BY id) FROM p; SELECT GROUP_CONCAT(id ORDER BY id) FROM kid;"
                    "SELECT GROUP_CONCAT(id ORDER BY id) FROM tree; SELECT GROUP_CONCAT(id ORDER BY id) FROM secret;",
                    "1,2,3,5,8\n2\n1\n1\n", {L"secret"});
}

// What the target does not show the restore's login is not taken for nothing: without the
// PROCESS right the tables that reference a parent cannot all be read, and a function whose
// definer is another account is shown without its body. The statements that need them are
// skipped with a line that says why, with the server's reason, and what to do; a table whose
// engine keeps no foreign keys needs no such list.
TEST_F(OwnObjects, WhatTheTargetDoesNotShowTheLoginIsSkippedWithWhatToDo) {
    MariaDbPeer login = peer_;
    login.user = "tw_restorer";
    login.password = "restorer-pw";
    Sql(peer_, "CREATE USER 'tw_restorer'@'127.0.0.1' IDENTIFIED BY 'restorer-pw'; GRANT ALL ON " + Quoted(chosen_) +
                   ".* TO 'tw_restorer'@'127.0.0.1';");
    const Target target{"CREATE TABLE p (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO p VALUES (1), (2);"
                        "CREATE TABLE " +
                        Quoted(other_) +
                        ".c (id INT PRIMARY KEY, pid INT, FOREIGN KEY (pid) REFERENCES tw_own.p (id) ON DELETE "
                        "CASCADE) ENGINE=InnoDB; INSERT INTO " +
                        Quoted(other_) +
                        ".c VALUES (10, 1), (20, 2);"
                        "CREATE TABLE m (id INT PRIMARY KEY) ENGINE=MyISAM; INSERT INTO m VALUES (1), (2);"
                        "CREATE FUNCTION f() RETURNS INT RETURN (SELECT COUNT(*) FROM audit);"
                        "CREATE TRIGGER tr AFTER INSERT ON t FOR EACH ROW INSERT INTO audit VALUES (NEW.id);"};
    ExpectContained(target,
                    "CREATE TABLE IF NOT EXISTS p (id INT PRIMARY KEY);\n"
                    "CREATE TABLE IF NOT EXISTS audit (what VARCHAR(40));\n"
                    "CREATE TABLE IF NOT EXISTS m (id INT PRIMARY KEY);\n"
                    "CREATE FUNCTION IF NOT EXISTS f() RETURNS INT RETURN 1;\n"
                    "SET foreign_key_checks = 1;\nDELETE FROM p WHERE id = 1;\nINSERT INTO p VALUES (9);\n"
                    "DELETE FROM m WHERE id = 1;\n"
                    "INSERT INTO t VALUES (f());\nINSERT INTO t VALUES (1);\nSET foreign_key_checks = 0;\n"
                    "DELETE FROM p WHERE id = 2;\n",
                    {{"DELETE FROM p WHERE id = 1", true,
                      "the tables whose foreign keys reference `tw_own`.`p` cannot all be read (Error NO. 1227 \"Access "
                      "denied; you need (at least one of) the PROCESS privilege(s) for this operation\"); restore with "
                      "a login that has the PROCESS right, or without choosing objects."},
                     {"INSERT INTO p VALUES (9)", false},
                     {"DELETE FROM m WHERE id = 1", false},
                     {"INSERT INTO t VALUES (f())", true,
                      "the body of the target's stored function `tw_own`.`f` cannot be read (the server shows it "
                      "without its body to this login); restore with a login that may read it"},
                     {"INSERT INTO t VALUES (1)", false},
                     {"DELETE FROM p WHERE id = 2", false}},
                    "SELECT GROUP_CONCAT(id ORDER BY id) FROM p; SELECT GROUP_CONCAT(id ORDER BY id) FROM t;"
                    "SELECT GROUP_CONCAT(id ORDER BY id) FROM m;",
                    "1,9\n1\n2\n", {}, login);
}

// What the file sets on the restore's session changes nothing of how the target's triggers and
// functions are read: a trigger that writes the other database still skips the rows that fire
// it, and a function whose body stays inside still runs.
TEST_F(OwnObjects, WhatTheFileSetsChangesNothingOfHowTheTargetsBodiesAreRead) {
    const Target target{"CREATE TRIGGER tr AFTER INSERT ON t FOR EACH ROW INSERT INTO " + Quoted(other_) +
                        ".log VALUES ('ins');"
                        "CREATE FUNCTION ok() RETURNS INT RETURN (SELECT COUNT(*) FROM t) + 1;"};
    const std::string trigger = "the target's trigger `tw_own`.`tr` on `tw_own`.`t` fires on its rows";
    for (const char* setting : {"SET sql_mode = 'ANSI_QUOTES'", "SET SQL_MODE = 'ORACLE'",
                                "SET character_set_results = 'utf16'", "SET sql_quote_show_create = 0"}) {
        SCOPED_TRACE(setting);
        ExpectContained(target,
                        "CREATE FUNCTION IF NOT EXISTS ok() RETURNS INT RETURN 1;\n" + std::string(setting) +
                            ";\nINSERT INTO t VALUES (1);\nINSERT INTO audit VALUES (ok());\n",
                        {{"INSERT INTO t VALUES (1)", true, trigger}, {"INSERT INTO audit VALUES (ok())", false}},
                        "SELECT COUNT(*) FROM t; SELECT GROUP_CONCAT(what) FROM audit;", "0\n1\n");
    }
}

// The BINLOG statements of a fragment replay row events, which fire the target's triggers only
// where the server runs triggers for them (slave_run_triggers_for_rbr), and whose deletes and
// updates act through foreign keys where their own flags leave the checks on.
TEST_F(OwnObjects, RowEventsAreJudgedAsTheServerAppliesThem) {
    // The events, made on the server itself before the target's objects are.
    Reset({"CREATE TABLE p (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO p VALUES (1), (2), (3);"});
    const auto place = LogPlace();
    Sql(peer_, "INSERT INTO t VALUES (1); SET foreign_key_checks = 1; DELETE FROM p WHERE id = 1;"
               "SET foreign_key_checks = 0; DELETE FROM p WHERE id = 2;",
        chosen_);
    const std::string binlog = LogSince(place, false);
    std::vector<std::string> events;
    const std::regex statement("BINLOG '\\n([A-Za-z0-9+/=\\n]+)'");
    for (auto at = std::sregex_iterator(binlog.begin(), binlog.end(), statement); at != std::sregex_iterator(); ++at)
        events.push_back("BINLOG '\n" + (*at)[1].str() + "'");
    // The format description, then the insert and the two deletes.
    ASSERT_EQ(events.size(), 4u) << binlog;
    const Target target{"CREATE TABLE p (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO p VALUES (1), (2), (3);"
                        "CREATE TABLE " +
                        Quoted(other_) +
                        ".c (id INT PRIMARY KEY, pid INT, FOREIGN KEY (pid) REFERENCES tw_own.p (id) ON DELETE "
                        "CASCADE) ENGINE=InnoDB; INSERT INTO " +
                        Quoted(other_) +
                        ".c VALUES (10, 1), (20, 2);"
                        "CREATE TRIGGER tr AFTER INSERT ON t FOR EACH ROW INSERT INTO " +
                        Quoted(other_) + ".log VALUES ('ins');"};
    std::string script = "CREATE TABLE IF NOT EXISTS p (id INT PRIMARY KEY);\nCREATE TABLE IF NOT EXISTS t (id INT);\n";
    for (const std::string& event : events) script += event + ";\n";
    const std::string c = "the target's table `tw_own_other`.`c`, which is not chosen, references `tw_own`.`p`";
    for (const bool fire : {false, true}) {
        SCOPED_TRACE(fire ? "triggers run for row events" : "triggers do not run for row events");
        Sql(peer_, fire ? "SET GLOBAL slave_run_triggers_for_rbr = YES;" : "SET GLOBAL slave_run_triggers_for_rbr = NO;");
        ExpectContained(target, script,
                        {{events[0], false},
                         {events[1], fire, "the target's trigger `tw_own`.`tr` on `tw_own`.`t` fires on its rows"},
                         {events[2], true, c},
                         {events[3], false}},
                        "SELECT GROUP_CONCAT(id ORDER BY id) FROM p; SELECT COUNT(*) FROM t;",
                        fire ? "1,3\n0\n" : "1,3\n1\n");
    }
}

// A dump of the stock client of a database whose triggers, functions, views and foreign keys
// stay inside it, restored with the database chosen onto a target that holds another database:
// every table as it was, the view's rows, nothing skipped.
TEST_F(OwnObjects, AStockDumpWithTriggersFunctionsAndKeysRestoresExactly) {
    Reset({"CREATE TABLE p (id INT PRIMARY KEY) ENGINE=InnoDB;"
           "CREATE TABLE kid (id INT PRIMARY KEY, pid INT, FOREIGN KEY (pid) REFERENCES p (id) ON DELETE CASCADE ON "
           "UPDATE CASCADE) ENGINE=InnoDB;"
           "CREATE FUNCTION counted() RETURNS INT RETURN (SELECT COUNT(*) FROM audit);"
           "CREATE TRIGGER tr AFTER INSERT ON t FOR EACH ROW INSERT INTO audit VALUES (CONCAT(NEW.id, '/', counted()));"
           "CREATE VIEW v AS SELECT t.id, counted() AS n FROM t;"
           "INSERT INTO t VALUES (1), (2), (3); INSERT INTO p VALUES (1), (2); INSERT INTO kid VALUES (1, 1), (2, 2);"});
    const auto sums = TableChecksums(peer_, chosen_);
    const std::string view = Sql(peer_, "SELECT * FROM v ORDER BY id;", chosen_);
    std::string dump;
    ASSERT_EQ(RunCommand({"mariadb-dump", "--no-defaults", "-h", peer_.host, "-P", std::to_string(peer_.port), "-u",
                          peer_.user, "--routines", "--triggers", "--databases", chosen_},
                         &dump),
              0);
    ASSERT_NE(dump.find("CREATE DEFINER"), std::string::npos);
    const std::filesystem::path file = temp_.path() / "stock.sql";
    WriteFileBytes(file, dump);
    const std::vector<std::wstring> files{PathToWide(file)};
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "going on after errors" : "stopping at an error");
        const std::string before = Outside();
        Sql(peer_, "DROP DATABASE " + Quoted(chosen_) + ";");
        std::vector<std::wstring> log;
        ASSERT_EQ(Restore(peer_, files, Choose(files), log, goOn), 0) << Joined(log);
        EXPECT_FALSE(Logged(log, kSkipped)) << Joined(log);
        EXPECT_EQ(TableChecksums(peer_, chosen_), sums);
        EXPECT_EQ(Sql(peer_, "SELECT * FROM v ORDER BY id;", chosen_), view);
        EXPECT_EQ(Outside(), before);
    }
}

// The stock client's dump of a database with every kind of object (foreign keys, a view, a
// trigger, a function, a procedure that updates and adds rows of its own tables, an event that
// deletes from them, a sequence), definers removed, restored with the database chosen by a login
// whose rights are all on that database and nothing else, as the stock client restores it: every
// object made, every row as the source has it, nothing left out, and the other database's table
// whose foreign key references a chosen table loses no row.
TEST_F(OwnObjects, AStockDumpRestoresWholeWithALoginOfItsDatabaseOnly) {
    MariaDbPeer login = peer_;
    login.user = "tw_owner";
    login.password = "owner-pw";
    Sql(peer_, "CREATE USER 'tw_owner'@'127.0.0.1' IDENTIFIED BY 'owner-pw'; GRANT ALL ON " + Quoted(chosen_) +
                   ".* TO 'tw_owner'@'127.0.0.1';");
    Reset(
        {"CREATE TABLE p (id INT PRIMARY KEY) ENGINE=InnoDB;"
         "CREATE TABLE kid (id INT PRIMARY KEY, pid INT, FOREIGN KEY (pid) REFERENCES p (id) ON DELETE CASCADE ON "
         "UPDATE CASCADE) ENGINE=InnoDB;"
         "CREATE SEQUENCE sq START WITH 100; SELECT NEXTVAL(sq);"
         "CREATE FUNCTION counted() RETURNS INT RETURN (SELECT COUNT(*) FROM audit);"
         "CREATE TRIGGER tr AFTER INSERT ON t FOR EACH ROW INSERT INTO audit VALUES (CONCAT(NEW.id, '/', counted()));"
         "CREATE VIEW v AS SELECT p.id, kid.id AS kid FROM p JOIN kid ON kid.pid = p.id;\n"
         "DELIMITER ;;\nCREATE PROCEDURE renumber(d INT) BEGIN UPDATE p SET id = id + d; INSERT INTO p VALUES (99); "
         "INSERT INTO kid VALUES (99, 99); END;;\nDELIMITER ;\n"
         "CREATE EVENT sweep ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DO DELETE FROM p WHERE id > 50;"
         "INSERT INTO t VALUES (1), (2); INSERT INTO p VALUES (1), (2), (3); INSERT INTO kid VALUES (1, 1), (2, 2);"
         "CREATE TABLE " +
         Quoted(other_) + ".c (id INT PRIMARY KEY, pid INT, FOREIGN KEY (pid) REFERENCES " + Quoted(chosen_) +
         ".p (id) ON DELETE CASCADE) ENGINE=InnoDB; INSERT INTO " + Quoted(other_) + ".c VALUES (10, 1), (30, 3);"});
    const auto objects = [this] {
        return Sql(
            peer_,
            "SELECT ROUTINE_TYPE, ROUTINE_NAME, ROUTINE_DEFINITION FROM information_schema.ROUTINES WHERE "
            "ROUTINE_SCHEMA = '" +
                chosen_ +
                "' ORDER BY 1, 2;"
                "SELECT EVENT_NAME, EVENT_DEFINITION FROM information_schema.EVENTS WHERE EVENT_SCHEMA = '" +
                chosen_ +
                "';"
                "SELECT TRIGGER_NAME, ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" +
                chosen_ +
                "';"
                "SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
                chosen_ +
                "' ORDER BY 1;"
                "SELECT * FROM v ORDER BY id;",
            chosen_);
    };
    const auto sums = TableChecksums(peer_, chosen_);
    const std::string made = objects();
    std::string dump;
    ASSERT_EQ(RunCommand({"mariadb-dump", "--no-defaults", "-h", peer_.host, "-P", std::to_string(peer_.port), "-u",
                          peer_.user, "--routines", "--events", "--triggers", "--databases", chosen_},
                         &dump),
              0);
    dump = std::regex_replace(dump, std::regex("DEFINER=`[^`]*`@`[^`]*`"), "");
    ASSERT_NE(dump.find("CREATE  PROCEDURE"), std::string::npos) << dump;
    ASSERT_NE(dump.find("EVENT `sweep`"), std::string::npos) << dump;
    const std::filesystem::path file = temp_.path() / "stock.sql";
    WriteFileBytes(file, dump);
    const std::vector<std::wstring> files{PathToWide(file)};
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "going on after errors" : "stopping at an error");
        const std::string before = Outside();
        // The other database's foreign key stays: the parent goes without it.
        Sql(peer_, "SET foreign_key_checks = 0; DROP DATABASE " + Quoted(chosen_) + ";");
        std::vector<std::wstring> log;
        EXPECT_EQ(Restore(login, files, Choose(files), log, goOn), 0) << Joined(log);
        EXPECT_FALSE(Logged(log, kSkipped)) << Joined(log);
        EXPECT_EQ(TableChecksums(peer_, chosen_), sums);
        EXPECT_EQ(objects(), made);
        EXPECT_EQ(Outside(), before);
    }
}

}  // namespace selective_restore_own_objects
