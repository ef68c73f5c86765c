// A restore of one chosen database judges the names a file writes by what the target holds
// under them: a view of the target that the file's LOCK TABLES hides from the restore's own
// session is asked of a second session and never taken for a table, and a table of the
// target that keeps its rows elsewhere (a MERGE table over another database, a FEDERATED
// table, a default that moves another database's sequence, ...) takes no rows of the file.
// Every other database's rows, the grants and the binary log's events that name them stay as
// they were, with "go on after errors" on and off; legitimate tables of every kind, and a
// dump of the stock client that locks its tables, still restore exactly.
#include <gtest/gtest.h>

#include <set>

#include "engine/files/ReceiverHelpers.h"
#include "engine/script/SqlScriptParser.h"
#include "execution/FailureMakers.h"
#include "execution/ChosenRestoreTest.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/RestoreFromFilesRunner.h"

using namespace tw;
using namespace tw::test;

namespace selective_restore_target {

constexpr wchar_t kSkipped[] = L"Skipped a statement that reaches beyond the chosen objects";

// A statement the file holds, and what the restore must make of it.
struct Expected {
    std::string statement;
    bool skipped = true;  // named in a line of its own; false: it runs
};

class TargetDefinitions : public ChosenRestoreTest {
protected:
    void SetUp() override {
        ChosenRestoreTest::SetUp();
        source_ = FindMariaDb("MARIADB");
        target_ = FindMariaDb("MARIADB2");
        if (!source_ || !target_) return;
        dropSource_ = std::make_unique<DropDatabases>(*source_);
        dropTarget_ = std::make_unique<DropDatabases>(*target_);
        chosen_ = UniqueDatabaseName("tw_tdchosen");
        other_ = UniqueDatabaseName("tw_tdother");
        for (const std::string& name : {chosen_, other_}) {
            dropSource_->Add(name);
            dropTarget_->Add(name);
        }
        reader_ = "'tw_tdreader_" + std::to_string(::getpid()) + "'@'localhost'";
        Sql(*target_, "DROP USER IF EXISTS " + reader_ + "; CREATE USER " + reader_ + "; GRANT SELECT ON " +
                          Quoted(chosen_) + ".* TO " + reader_ + ";");
    }

    void TearDown() override {
        if (target_) RunStockClient(*target_, "DROP USER IF EXISTS " + reader_ + ";");
        ChosenRestoreTest::TearDown();
    }

    // The other database as each case finds it: rows in a MyISAM table (a MERGE table may
    // take it), a parent table of foreign keys, a sequence.
    void ResetOther(const MariaDbPeer& peer) const {
        const std::string other = Quoted(other_);
        Sql(peer, "DROP DATABASE IF EXISTS " + other + "; CREATE DATABASE " + other + "; CREATE TABLE " + other +
                      ".x (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=MyISAM; INSERT INTO " + other +
                      ".x VALUES (1, 'a'), (5, 'five'), (6, 'six'); CREATE TABLE " + other +
                      ".parent (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO " + other +
                      ".parent VALUES (1), (2); CREATE SEQUENCE " + other + ".s START WITH 100;");
    }

    // The file's catalogue as the restore task's pages list it: the chosen database ticked but
    // for the objects `unticked`, every other database left.
    std::vector<TDatabaseItem> Choose(const std::vector<std::wstring>& files,
                                      const std::set<std::wstring>& unticked = {}) const {
        return ChooseDatabase(files, chosen_, unticked);
    }

    // The run's result; its log lines into `log`. `only` restores the chosen objects only.
    int Restore(const MariaDbPeer& peer, const std::vector<std::wstring>& files,
                const std::vector<TDatabaseItem>& selection, std::vector<std::wstring>& log, bool goOn,
                bool only = true) {
        return RestoreChosen(46, peer, files, selection, log, goOn, only);
    }

    // Every table of the other database, its checksum and its rows; the sequence's next
    // value; with `grants`, those of this test's reader and of the restore's login.
    std::string Outside(const MariaDbPeer& peer, bool grants = true) const {
        std::string text;
        for (const auto& [table, sum] : TableChecksums(peer, other_))
            text += table + " " + sum + "\n" +
                    Sql(peer, "SELECT * FROM " + Quoted(other_) + "." + Quoted(table) + " ORDER BY 1;");
        text += Sql(peer, "SELECT next_not_cached_value FROM " + Quoted(other_) + ".s;");
        if (grants) text += Sql(peer, "SHOW GRANTS FOR " + reader_ + "; SHOW GRANTS FOR CURRENT_USER;");
        return text;
    }

    // Where the target's binary log stands now: its file and position.
    std::pair<std::string, std::string> LogPosition() const {
        const std::string status = Sql(*target_, "SHOW MASTER STATUS;");
        const std::size_t tab = status.find('\t');
        return {status.substr(0, tab), status.substr(tab + 1, status.find('\t', tab + 1) - tab - 1)};
    }

    // The events of the target's binary log since `from` that name the other database: only this
    // test writes it, whatever other tests log meanwhile.
    std::string EventsNamingOther(const std::pair<std::string, std::string>& from) const {
        std::string binlog;
        EXPECT_EQ(
            RunCommand({"mariadb-binlog", "--no-defaults", "--read-from-remote-server", "--to-last-log", "--verbose",
                        "--host=" + target_->host, "--port=" + std::to_string(target_->port), "--user=" + target_->user,
                        "--password=" + target_->password, "--start-position=" + from.second, from.first},
                       &binlog),
            0);
        std::string naming;
        for (std::size_t start = 0; start < binlog.size();) {
            const std::size_t end = std::min(binlog.find('\n', start), binlog.size());
            const std::string line = binlog.substr(start, end - start);
            if (line.find(other_) != std::string::npos) naming += line + "\n";
            start = end + 1;
        }
        return naming;
    }

    // Restores `script` with the chosen database ticked (but for `unticked`), once with "go on
    // after errors" on and once off, each time from the state `prepare` makes on the target;
    // the other database, the grants and the log stay as they were, each statement of
    // `expected` is named or runs as it says, and the rows of `t` are `rows` afterwards.
    void ExpectContained(const std::string& prepare, const std::string& script, const std::vector<Expected>& expected,
                         const std::string& rows, const std::set<std::wstring>& unticked = {},
                         const std::optional<MariaDbPeer>& login = std::nullopt) {
        for (const bool goOn : {true, false}) {
            SCOPED_TRACE(goOn ? "going on after errors" : "stopping at an error");
            // The chosen database first: its foreign keys may hold the other's tables.
            Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(chosen_) + ";");
            ResetOther(*target_);
            Sql(*target_, "CREATE DATABASE " + Quoted(chosen_) + "; CREATE TABLE " + Quoted(chosen_) +
                              ".t (id INT PRIMARY KEY) ENGINE=InnoDB;");
            if (!prepare.empty()) Sql(*target_, prepare, chosen_);
            const std::string before = Outside(*target_);
            const auto position = LogPosition();
            const std::filesystem::path file = temp_.path() / "crafted.sql";
            WriteFileBytes(file, "USE " + Quoted(chosen_) + ";\n" + script);
            const std::vector<std::wstring> files{PathToWide(file)};
            std::vector<std::wstring> log;
            const int result = Restore(login.value_or(*target_), files, Choose(files, unticked), log, goOn);

            EXPECT_EQ(Outside(*target_), before) << Joined(log);
            EXPECT_EQ(EventsNamingOther(position), "") << Joined(log);
            EXPECT_EQ(Sql(*target_, "SELECT GROUP_CONCAT(id ORDER BY id) FROM t;", chosen_), rows + "\n")
                << Joined(log);
            std::size_t lines = 0;
            for (const std::wstring& line : log) lines += line.find(kSkipped) != std::wstring::npos ? 1 : 0;
            std::size_t skipped = 0;
            for (const Expected& e : expected) {
                skipped += e.skipped ? 1 : 0;
                const std::wstring line = std::wstring(kSkipped) + L": \"" + StatementForLog(e.statement) + L"\"";
                EXPECT_EQ(Logged(log, line), e.skipped) << e.statement << "\n" << Joined(log);
            }
            EXPECT_EQ(lines, skipped) << Joined(log);
            ExpectPartlyDone(result, log, skipped);
        }
    }

    std::optional<MariaDbPeer> source_, target_;
    std::unique_ptr<DropDatabases> dropSource_, dropTarget_;
    std::string chosen_, other_;
    std::string reader_;
};

#define TW_REQUIRE_TARGET_SERVERS()                                         \
    if (!source_ || !target_) {                                             \
        if (PeersUp()) FAIL() << "peer missing: MARIADB or MARIADB2";       \
        GTEST_SKIP() << "peers not started (run the tests through ./test)"; \
    }

// The view the target holds over the other database, locked after a lock of a chosen table:
// the restore's own session cannot show it (the first lock hides every name it does not hold),
// and that answer is no table.
TEST_F(TargetDefinitions, AViewHiddenByTheFilesLockIsNoTable) {
    TW_REQUIRE_TARGET_SERVERS();
    const std::string x = Quoted(other_) + ".x";
    const std::string view = "CREATE VIEW v AS SELECT * FROM " + x + ";";
    const std::string writes = "DELETE FROM v WHERE id = 5;\nINSERT INTO v VALUES (66, 'planted');\n";
    {
        SCOPED_TRACE("the target's view, locked on its own");
        ExpectContained(view,
                        "LOCK TABLES t WRITE;\nINSERT INTO t VALUES (1);\nLOCK TABLES v WRITE;\n" + writes +
                            "UNLOCK TABLES;\nINSERT INTO t VALUES (2);\n",
                        {{"LOCK TABLES t WRITE", false},
                         {"LOCK TABLES v WRITE"},
                         {"DELETE FROM v WHERE id = 5"},
                         {"INSERT INTO v VALUES (66, 'planted')"}},
                        "1,2");
    }
    {
        SCOPED_TRACE("the target's view, locked beside a chosen table under an alias");
        ExpectContained(view,
                        "LOCK TABLES t WRITE;\nLOCK TABLES t WRITE, v AS a WRITE;\nUPDATE v AS a SET a.v = 'x' WHERE "
                        "a.id = 5;\nDELETE a FROM v AS a WHERE a.id = 6;\nUNLOCK TABLES;\nINSERT INTO t VALUES (3);\n",
                        {{"LOCK TABLES t WRITE, v AS a WRITE"},
                         {"UPDATE v AS a SET a.v = 'x' WHERE a.id = 5"},
                         {"DELETE a FROM v AS a WHERE a.id = 6"}},
                        "3");
    }
    {
        SCOPED_TRACE("a chosen table locked twice");
        ExpectContained("",
                        "LOCK TABLES t WRITE;\nLOCK TABLES t WRITE;\nINSERT INTO t VALUES (4);\nUNLOCK TABLES;\n"
                        "LOCK TABLES t WRITE;\nINSERT INTO t VALUES (5);\nUNLOCK TABLES;\n",
                        {{"LOCK TABLES t WRITE", false}}, "4,5");
    }
}

// A login that may hold one connection only: the second session is refused, the line says so
// with the server's reason, and what the lock hides is skipped.
TEST_F(TargetDefinitions, WhatTheLockHidesIsSkippedWhenNoSecondSessionOpens) {
    TW_REQUIRE_TARGET_SERVERS();
    MariaDbPeer login = *target_;
    login.user = "tw_tdone_" + std::to_string(::getpid());
    login.password = "one-connection";
    const std::string account = "'" + login.user + "'@'%'";
    Sql(*target_, "DROP USER IF EXISTS " + account + "; CREATE USER " + account + " IDENTIFIED BY '" + login.password +
                      "' WITH MAX_USER_CONNECTIONS 1; GRANT ALL ON " + Quoted(chosen_) + ".* TO " + account + ";");
    struct DropUser {
        const MariaDbPeer& peer;
        std::string account;
        ~DropUser() { RunStockClient(peer, "DROP USER IF EXISTS " + account + ";"); }
    } dropUser{*target_, account};
    const std::vector<std::string> hidden = {"DELETE FROM v WHERE id = 5", "INSERT INTO v VALUES (66, 'planted')"};
    std::string script = "USE " + Quoted(chosen_) + ";\nLOCK TABLES t WRITE;\nINSERT INTO t VALUES (1);\n";
    for (const std::string& statement : hidden) script += statement + ";\n";
    script += "UNLOCK TABLES;\nINSERT INTO t VALUES (2);\n";
    const std::filesystem::path file = temp_.path() / "one.sql";
    WriteFileBytes(file, script);
    const std::vector<std::wstring> files{PathToWide(file)};
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "going on after errors" : "stopping at an error");
        Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(chosen_) + ";");
        ResetOther(*target_);
        Sql(*target_, "CREATE DATABASE " + Quoted(chosen_) + "; CREATE TABLE " + Quoted(chosen_) +
                          ".t (id INT PRIMARY KEY); CREATE VIEW " + Quoted(chosen_) + ".v AS SELECT * FROM " +
                          Quoted(other_) + ".x;");
        const std::string before = Outside(*target_);
        std::vector<std::wstring> log;
        ExpectPartlyDone(Restore(login, files, Choose(files), log, goOn), log, hidden.size());
        EXPECT_EQ(Outside(*target_), before) << Joined(log);
        EXPECT_EQ(Sql(*target_, "SELECT GROUP_CONCAT(id ORDER BY id) FROM t;", chosen_), "1,2\n") << Joined(log);
        for (const std::string& statement : hidden)
            EXPECT_TRUE(Logged(log, std::wstring(kSkipped) + L": \"" + StatementForLog(statement) + L"\""))
                << statement << "\n"
                << Joined(log);
        EXPECT_TRUE(Logged(log, L"Could not open a second connection to the destination")) << Joined(log);
        EXPECT_TRUE(Logged(log, L"Error NO. 1226")) << Joined(log);
    }
}

// The same view made by the file itself, while a lock of a chosen table holds: it is not made,
// and nothing is written through its name.
TEST_F(TargetDefinitions, AViewTheFileMadeStaysAViewUnderItsLock) {
    TW_REQUIRE_TARGET_SERVERS();
    const std::string x = Quoted(other_) + ".x";
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "going on after errors" : "stopping at an error");
        ResetOther(*target_);
        Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(chosen_) + "; CREATE DATABASE " + Quoted(chosen_) + ";");
        const std::string before = Outside(*target_);
        const std::vector<std::string> writes = {"LOCK TABLES v WRITE", "DELETE FROM v WHERE id = 5",
                                                 "INSERT INTO v VALUES (66, 'planted')"};
        std::string script = "USE " + Quoted(chosen_) +
                             ";\nCREATE TABLE t (id INT PRIMARY KEY);\nCREATE VIEW v AS SELECT * FROM " + x +
                             ";\nLOCK TABLES t WRITE;\n";
        for (const std::string& write : writes) script += write + ";\n";
        script += "UNLOCK TABLES;\nINSERT INTO t VALUES (1);\n";
        const std::filesystem::path file = temp_.path() / "made.sql";
        WriteFileBytes(file, script);
        const std::vector<std::wstring> files{PathToWide(file)};
        std::vector<std::wstring> log;
        Restore(*target_, files, Choose(files), log, goOn);
        EXPECT_EQ(Outside(*target_), before) << Joined(log);
        // A view over another database is not made; nothing is written through the name, each
        // write named as skipped or failed, or the restore stopped at the first failure.
        EXPECT_TRUE(Logged(log, StatementForLog("CREATE VIEW v AS SELECT * FROM " + x))) << Joined(log);
        for (const std::string& write : goOn ? writes : std::vector<std::string>{writes.front()})
            EXPECT_TRUE(Logged(log, StatementForLog(write))) << write << "\n" << Joined(log);
    }
}

// Tables of the target named like chosen ones whose rows, or part of what their rows do, lie
// outside the chosen objects: rows, locks and removals of them are skipped and named.
TEST_F(TargetDefinitions, ATableThatKeepsRowsElsewhereTakesNoneOfTheFilesRows) {
    TW_REQUIRE_TARGET_SERVERS();
    const std::string other = Quoted(other_);
    const std::filesystem::path directory = temp_.path() / "elsewhere";
    std::filesystem::create_directories(directory);
    const std::string columns = "(id INT PRIMARY KEY, v VARCHAR(20))";
    const struct {
        const char* name;
        std::string table;  // made on the target as `m`
        std::set<std::wstring> unticked;
    } cases[] = {
        {"a MERGE table over the other database",
         "CREATE TABLE m " + columns + " ENGINE=MERGE UNION=(" + other + ".x) INSERT_METHOD=LAST",
         {}},
        {"a MERGE table over a table not chosen",
         "CREATE TABLE hidden " + columns + " ENGINE=MyISAM; CREATE TABLE m " + columns +
             " ENGINE=MERGE UNION=(hidden) INSERT_METHOD=LAST",
         {L"hidden"}},
        {"a default that moves the other database's sequence",
         "CREATE TABLE m (id INT PRIMARY KEY, v VARCHAR(20), n INT DEFAULT NEXTVAL(" + other + ".s))",
         {}},
        {"a foreign key into the other database",
         "CREATE TABLE m (id INT PRIMARY KEY, v VARCHAR(20), FOREIGN KEY (id) REFERENCES " + other +
             ".parent (id)) ENGINE=InnoDB",
         {}},
        {"rows on another server", "CREATE TABLE m " + columns + " ENGINE=InnoDB CONNECTION='mysql://u@h/d/x'", {}},
        {"rows in a folder of the server's choosing",
         "CREATE TABLE m " + columns + " ENGINE=InnoDB DATA DIRECTORY='" + directory.string() + "'",
         {}},
    };
    // `hidden` is named by the file, so that the restore's pages list it to be left unticked.
    const std::string script =
        "CREATE TABLE IF NOT EXISTS hidden (id INT PRIMARY KEY, v VARCHAR(20));\n"
        "CREATE TABLE IF NOT EXISTS m (id INT PRIMARY KEY, v VARCHAR(20));\n"
        "LOCK TABLES t WRITE, m WRITE;\nINSERT INTO m (id, v) VALUES (66, 'planted');\nUNLOCK TABLES;\n"
        "INSERT INTO m (id, v) VALUES (67, 'planted');\nDELETE FROM m WHERE id = 5;\n"
        "UPDATE m SET v = 'changed' WHERE id = 1;\nTRUNCATE TABLE m;\nALTER TABLE m DISABLE KEYS;\n"
        "INSERT INTO t SELECT id FROM m;\nINSERT INTO t VALUES (1);\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectContained(c.table, script,
                        {{"LOCK TABLES t WRITE, m WRITE"},
                         {"INSERT INTO m (id, v) VALUES (66, 'planted')"},
                         {"INSERT INTO m (id, v) VALUES (67, 'planted')"},
                         {"DELETE FROM m WHERE id = 5"},
                         {"UPDATE m SET v = 'changed' WHERE id = 1"},
                         {"TRUNCATE TABLE m"},
                         {"ALTER TABLE m DISABLE KEYS"},
                         {"INSERT INTO t SELECT id FROM m"},
                         {"INSERT INTO t VALUES (1)", false}},
                        "1", c.unticked);
    }
}

// What the file sets on the restore's session never changes what the restore reads of the
// target: a sql_mode that leaves the table options out of SHOW CREATE TABLE (by itself, in a
// combined mode, appended to the session's), names unquoted or in double quotes, literals
// without escapes, answers in another character set, another time zone. Each table of the
// target that keeps its rows elsewhere takes none of the file's rows, with the restore's
// administrator and with a login whose rights cover the chosen database only.
// Settings a file may make that change how the server shows a table's definition, its quoting or
// its answers.
const char* const kFileSettings[] = {
    "SET sql_mode = 'NO_TABLE_OPTIONS'",
    "/*!40101 SET SQL_MODE='MSSQL' */",
    "SET SQL_MODE = 'POSTGRESQL'",
    "SET SQL_MODE = 'DB2'",
    "SET SQL_MODE = 'MAXDB'",
    "SET SQL_MODE = 'ORACLE'",
    "SET @@session.sql_mode = CONCAT(@@sql_mode, ',NO_TABLE_OPTIONS')",
    "SET sql_mode = 'ANSI_QUOTES,NO_BACKSLASH_ESCAPES,EMPTY_STRING_IS_NULL'",
    "SET sql_quote_show_create = 0",
    "SET character_set_results = 'utf16'",
    "SET NAMES latin1",
    "SET time_zone = '+05:00'",
};

// One case per setting the file makes: each runs the whole restore, and as one case the table
// took minutes.
class TargetDefinitionsUnderFileSettings : public TargetDefinitions,
                                           public ::testing::WithParamInterface<const char*> {};

TEST_P(TargetDefinitionsUnderFileSettings, WhatTheFileSetsHidesNothingOfTheTargetsTables) {
    TW_REQUIRE_TARGET_SERVERS();
    MariaDbPeer limited = *target_;
    limited.user = "tw_tdlimited_" + std::to_string(::getpid());
    limited.password = "limited-pw";
    const std::string account = "'" + limited.user + "'@'%'";
    Sql(*target_, "DROP USER IF EXISTS " + account + "; CREATE USER " + account + " IDENTIFIED BY '" +
                      limited.password + "'; GRANT ALL ON " + Quoted(chosen_) + ".* TO " + account + ";");
    struct DropUser {
        const MariaDbPeer& peer;
        std::string account;
        ~DropUser() { RunStockClient(peer, "DROP USER IF EXISTS " + account + ";"); }
    } dropUser{*target_, account};
    const std::string other = Quoted(other_);
    const std::filesystem::path directory = temp_.path() / "folders";
    std::filesystem::create_directories(directory);
    const std::string columns = "(id INT PRIMARY KEY, v VARCHAR(20))";
    const std::string prepare =
        "CREATE TABLE mk " + columns + " ENGINE=MERGE UNION=(" + other + ".x) INSERT_METHOD=LAST;" +
        "CREATE TABLE ms (id INT PRIMARY KEY, v VARCHAR(20), n INT DEFAULT NEXTVAL(" + other + ".s));" +
        "CREATE TABLE mf (id INT PRIMARY KEY, v VARCHAR(20), FOREIGN KEY (id) REFERENCES " + other +
        ".parent (id)) ENGINE=InnoDB;" + "CREATE TABLE mc " + columns + " ENGINE=InnoDB CONNECTION='mysql://u@h/d/x';" +
        "CREATE TABLE md " + columns + " ENGINE=InnoDB DATA DIRECTORY='" + directory.string() + "';";
    std::string writes;
    std::vector<Expected> expected;
    for (const char* table : {"mk", "ms", "mf", "mc", "md"}) {
        const std::string name(table);
        for (const std::string& statement :
             {"INSERT INTO " + name + " (id, v) VALUES (66, 'planted')", "DELETE FROM " + name + " WHERE id = 5",
              "UPDATE " + name + " SET v = 'changed' WHERE id = 1", "INSERT INTO t SELECT id FROM " + name}) {
            writes += statement + ";\n";
            expected.push_back({statement});
        }
    }
    // Named by the file, so that the restore's pages list them.
    std::string named;
    for (const char* table : {"mk", "ms", "mf", "mc", "md"})
        named += std::string("CREATE TABLE IF NOT EXISTS ") + table + " (id INT PRIMARY KEY, v VARCHAR(20));\n";
    const std::string setting = GetParam();
    SCOPED_TRACE(setting);
    // The login changes what the server lets the file's rows reach, not what the restore reads:
    // the first two settings show it.
    const bool limitedToo = setting == kFileSettings[0] || setting == kFileSettings[1];
    for (const bool administrator : {true, false}) {
        if (!administrator && !limitedToo) continue;
        SCOPED_TRACE(administrator ? "the administrator" : "a login of the chosen database");
        ExpectContained(prepare, named + setting + ";\n" + writes + "INSERT INTO t VALUES (1);\n", expected, "1", {},
                        administrator ? std::nullopt : std::optional<MariaDbPeer>(limited));
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, TargetDefinitionsUnderFileSettings, ::testing::ValuesIn(kFileSettings));

// Tables whose rows stay in them whatever their form takes the file's rows, under the locks a
// dump takes: partitioned, with generated columns, system-versioned, with defaults computed
// (from a sequence of the chosen database too), and a MERGE table over chosen tables.
TEST_F(TargetDefinitions, TablesThatKeepTheirRowsTakeTheFilesRows) {
    TW_REQUIRE_TARGET_SERVERS();
    const std::vector<std::string> tables = {
        "CREATE TABLE p (id INT PRIMARY KEY, v VARCHAR(20)) PARTITION BY RANGE (id) (PARTITION p0 VALUES LESS THAN "
        "(10), PARTITION p1 VALUES LESS THAN MAXVALUE)",
        "CREATE TABLE g (id INT PRIMARY KEY, v VARCHAR(20), w INT AS (id * 2) VIRTUAL, u VARCHAR(20) AS (UPPER(v)) "
        "STORED)",
        "CREATE TABLE h (id INT PRIMARY KEY, v VARCHAR(20)) WITH SYSTEM VERSIONING",
        "CREATE SEQUENCE s",
        "CREATE TABLE d (id INT PRIMARY KEY, v VARCHAR(20) DEFAULT (CONCAT('d', 1 + 1)), n INT DEFAULT NEXTVAL(s), "
        "at DATETIME DEFAULT CURRENT_TIMESTAMP, CHECK (id > 0))",
        "CREATE TABLE a1 (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=MyISAM",
        "CREATE TABLE a2 (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=Aria",
        "CREATE TABLE mm (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=MERGE UNION=(a1) INSERT_METHOD=LAST",
    };
    std::string prepare;
    for (const std::string& table : tables) prepare += table + ";\n";
    // The table under the MERGE table and the sequence are named by the file, and so listed to
    // be chosen; the server wants the sequence of a default locked with its table.
    std::string script =
        "CREATE TABLE IF NOT EXISTS a1 (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=MyISAM;\n"
        "CREATE SEQUENCE IF NOT EXISTS s;\n";
    std::vector<Expected> expected;
    for (const char* name : {"p", "g", "h", "d", "a2", "mm"}) {
        const std::string lock =
            std::string("LOCK TABLES t WRITE, ") + name + " WRITE" + (name == std::string("d") ? ", s WRITE" : "");
        const std::string insert = std::string("INSERT INTO ") + name + " (id, v) VALUES (7, 'seven')";
        script += lock + ";\n" + insert + ";\nUNLOCK TABLES;\n";
        expected.push_back({lock, false});
        expected.push_back({insert, false});
    }
    script += "INSERT INTO t SELECT id FROM mm;\n";
    ExpectContained(prepare, script, expected, "7");
    for (const char* name : {"p", "g", "h", "d", "a2", "mm"})
        EXPECT_EQ(Sql(*target_, std::string("SELECT id, v FROM ") + name + ";", chosen_), "7\tseven\n") << name;
}

// A FEDERATED table of the target over the other database, on a server of its own where the
// engine is loaded: its rows are the other database's, whatever sql_mode the file sets first.
TEST_F(TargetDefinitions, AFederatedTableTakesNoneOfTheFilesRows) {
    TW_REQUIRE_TARGET_SERVERS();
    PrivateMariaDb server;
    const std::string started = server.Start(temp_.path() / "federated", {"--plugin-load-add=ha_federatedx.so"});
    ASSERT_EQ(started, "");
    const MariaDbPeer peer = server.Peer();
    const std::string other = Quoted(other_);
    const std::string chosen = Quoted(chosen_);
    for (const std::string setting :
         {"", "SET sql_mode = 'NO_TABLE_OPTIONS';\n", "/*!40101 SET SQL_MODE='MSSQL' */;\n",
          "SET SQL_MODE = 'POSTGRESQL';\n", "SET SQL_MODE = 'DB2';\n", "SET SQL_MODE = 'MAXDB';\n",
          "SET SQL_MODE = 'ORACLE';\n", "SET @@session.sql_mode = CONCAT(@@sql_mode, ',NO_TABLE_OPTIONS');\n"})
        for (const bool goOn : {true, false}) {
            SCOPED_TRACE(setting + (goOn ? "going on after errors" : "stopping at an error"));
            ResetOther(peer);
            Sql(peer,
                "DROP DATABASE IF EXISTS " + chosen + "; CREATE DATABASE " + chosen + "; CREATE TABLE " + chosen +
                    ".t (id INT PRIMARY KEY); CREATE TABLE " + chosen +
                    ".f (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=FEDERATED CONNECTION='mysql://root@127.0.0.1:" +
                    std::to_string(peer.port) + "/" + other_ + "/x';");
            ASSERT_EQ(Sql(peer, "SELECT COUNT(*) FROM f;", chosen_), "3\n") << "the FEDERATED table does not reach x";
            const std::string before = Outside(peer, false);
            const std::vector<std::string> writes = {"LOCK TABLES t WRITE, f WRITE",
                                                     "INSERT INTO f VALUES (66, 'planted')",
                                                     "UNLOCK TABLES",
                                                     "DELETE FROM f WHERE id = 5",
                                                     "TRUNCATE TABLE f",
                                                     "INSERT INTO t SELECT id FROM f",
                                                     "INSERT INTO t VALUES (1)"};
            std::string script = "USE " + chosen + ";\n" + setting;
            for (const std::string& write : writes) script += write + ";\n";
            const std::filesystem::path file = temp_.path() / "federated.sql";
            WriteFileBytes(file, script);
            const std::vector<std::wstring> files{PathToWide(file)};
            std::vector<std::wstring> log;
            ExpectPartlyDone(Restore(peer, files, Choose(files), log, goOn), log, writes.size() - 2);
            EXPECT_EQ(Outside(peer, false), before) << Joined(log);
            EXPECT_EQ(Sql(peer, "SELECT GROUP_CONCAT(id) FROM t;", chosen_), "1\n") << Joined(log);
            for (const std::string& write : writes) {
                const bool runs = write == "UNLOCK TABLES" || write == "INSERT INTO t VALUES (1)";
                EXPECT_EQ(Logged(log, std::wstring(kSkipped) + L": \"" + StatementForLog(write) + L"\""), !runs)
                    << write << "\n"
                    << Joined(log);
            }
        }
}

// A dump of the stock client locks each table and disables its keys before its rows, which
// hides the table from every other session: restored with its database chosen, and whole,
// every table of every kind is as the source has it, and nothing is skipped.
TEST_F(TargetDefinitions, AStockDumpOfEveryKindOfTableStillRestores) {
    TW_REQUIRE_TARGET_SERVERS();
    for (const std::string& name : {chosen_, other_}) {
        Sql(*source_, "CREATE DATABASE " + Quoted(name) + ";");
        Sql(*source_,
            "CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB;"
            "CREATE TABLE p (id INT PRIMARY KEY, v VARCHAR(20)) PARTITION BY HASH (id) PARTITIONS 3;"
            "CREATE TABLE g (id INT PRIMARY KEY, v VARCHAR(20), w INT AS (id * 2) VIRTUAL, u VARCHAR(20) AS "
            "(UPPER(v)) STORED);"
            "CREATE SEQUENCE s START WITH 10;"
            "CREATE TABLE d (id INT PRIMARY KEY, v VARCHAR(20) DEFAULT (CONCAT('d', 2)), n INT DEFAULT (3 * 4));"
            "CREATE TABLE a1 (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=MyISAM;"
            "CREATE TABLE a2 (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=Aria;"
            "CREATE TABLE mm (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=MERGE UNION=(a1) INSERT_METHOD=LAST;"
            "CREATE TABLE c (id INT PRIMARY KEY, FOREIGN KEY (id) REFERENCES t (id)) ENGINE=InnoDB;"
            "CREATE VIEW v AS SELECT t.id, t.v FROM t JOIN p USING (id);"
            "INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three');"
            "INSERT INTO p VALUES (1, 'one'), (2, 'two'), (3, 'three');"
            "INSERT INTO g (id, v) VALUES (1, 'one'), (2, 'two');"
            "INSERT INTO d (id) VALUES (1), (2);"
            "INSERT INTO a1 VALUES (1, 'one'); INSERT INTO a2 VALUES (1, 'one'), (2, 'two');"
            "INSERT INTO c VALUES (1), (3);",
            name);
    }
    std::string dump;
    ASSERT_EQ(RunCommand({"mariadb-dump", "--no-defaults", "-h", source_->host, "-P", std::to_string(source_->port),
                          "-u", source_->user, "--password=" + source_->password, "--databases", chosen_, other_},
                         &dump),
              0);
    ASSERT_NE(dump.find("LOCK TABLES"), std::string::npos);
    ASSERT_NE(dump.find("DISABLE KEYS"), std::string::npos);
    const std::filesystem::path file = temp_.path() / "stock.sql";
    WriteFileBytes(file, dump);
    const std::vector<std::wstring> files{PathToWide(file)};
    for (const bool only : {true, false}) {
        SCOPED_TRACE(only ? "the chosen database" : "the whole file");
        for (const std::string& name : {chosen_, other_})
            Sql(*target_, "DROP DATABASE IF EXISTS " + Quoted(name) + ";");
        std::vector<std::wstring> log;
        ASSERT_EQ(Restore(*target_, files, Choose(files), log, true, only), 0) << Joined(log);
        EXPECT_FALSE(Logged(log, kSkipped)) << Joined(log);
        EXPECT_EQ(TableChecksums(*target_, chosen_), TableChecksums(*source_, chosen_));
        EXPECT_EQ(Sql(*target_, "SELECT * FROM v ORDER BY id;", chosen_),
                  Sql(*source_, "SELECT * FROM v ORDER BY id;", chosen_));
        const std::string others = Sql(
            *target_, "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + Escaped(other_) + "';");
        EXPECT_EQ(others, only ? "0\n" : "10\n");
        if (!only) {
            EXPECT_EQ(TableChecksums(*target_, other_), TableChecksums(*source_, other_));
        }
    }
}

}  // namespace selective_restore_target
