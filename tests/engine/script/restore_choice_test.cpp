// The choice of statements of a restore limited to chosen objects: with the database "shop"
// chosen (but for its table "secret"), what the dumps of this program and of the stock
// client write runs, what belongs to other databases is left out, and whatever reaches past
// every object (accounts, grants, globals, server files, dynamic SQL) is left out and told.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/RestoreChoice.h"
#include "engine/script/SqlScriptParser.h"
#include "engine/script/StatementReach.h"
#include "kit/text/Base64.h"

namespace {

using Verdict = tw::RestoreChoice::Verdict;

const char* Name(Verdict verdict) {
    switch (verdict) {
        case Verdict::Run:
            return "Run";
        case Verdict::NotChosen:
            return "NotChosen";
        case Verdict::Outside:
            return "Outside";
    }
    return "?";
}

// "shop" is chosen but for its table "secret" and its function "hidden": never whole.
bool Chosen(const std::string& name, const std::string& database, int kind) {
    if (kind == tw::RestoreChoice::kWholeDatabase) return false;
    return database == "shop" && !((kind == OBJECT_KIND_TABLE || kind == OBJECT_KIND_VIEW) && name == "secret") &&
           !(kind == OBJECT_KIND_FUNCTION && name == "hidden");
}

// "shop" chosen whole.
bool ChosenWhole(const std::string& /*name*/, const std::string& database, int /*kind*/) { return database == "shop"; }

// A restore that has read "USE `shop`" and decides statement after statement, with the
// destination's user variables in `variables`, its views' definitions in `views`, its
// session's sql_mode and character set in `session` (asked again after each statement that may
// change them) and its server in `server`.
class Choice {
public:
    explicit Choice(tw::RestoreChoice::Chosen chosen) : Choice(tw::SqlReading{}, {"", "utf8mb4"}, std::move(chosen)) {}
    explicit Choice(tw::SqlReading server = {}, tw::RestoreChoice::Session state = {"", "utf8mb4"},
                    tw::RestoreChoice::Chosen chosen = &Chosen)
        : session(std::move(state)), chosen_(std::move(chosen)) {
        choice_.Follow(
            server, [this] { return session; }, nullptr);
        FollowTarget();
        Decide("USE `shop`");
    }
    // A statement let run runs, with the server's error number `error` (0: it succeeded).
    Verdict Decide(const std::string& statement, unsigned error = 0) {
        const Verdict verdict =
            choice_.Decide(parser_, statement, chosen_, [this](const std::string& name) -> std::optional<std::string> {
                const auto found = variables.find(name);
                if (found == variables.end()) return std::nullopt;
                return found->second;
            });
        if (verdict == Verdict::Run) choice_.Ran(error);
        return verdict;
    }
    // The definitions in `target` ("database.name") and the views in `views` are what the target
    // holds; a name in neither is nothing, one held in `target` as nullopt cannot be told.
    void FollowTarget() {
        choice_.FollowDefinitions(
            [this](const std::string& database,
                   const std::string& name) -> std::optional<tw::RestoreChoice::TargetDefinition> {
                ++asked;
                if (const auto found = target.find(database + "." + name); found != target.end())
                    return found->second;
                if (const auto view = views.find({database, name}); view != views.end())
                    return tw::RestoreChoice::TargetDefinition{tw::RestoreChoice::TargetDefinition::Kind::View,
                                                               view->second};
                return tw::RestoreChoice::TargetDefinition{};
            });
    }
    // The target's own objects: triggers by "database.table", stored functions and the foreign
    // keys that reference a table by "database.name"; one held as nullopt cannot be told, one
    // not held is none.
    void FollowObjects() {
        tw::RestoreChoice::TargetObjects objects;
        objects.triggers = [this](const std::string& database, const std::string& table) {
            ++askedObjects;
            const auto found = triggers.find(database + "." + table);
            if (found == triggers.end()) return Answer<std::vector<Trigger>>{std::vector<Trigger>{}, {}};
            return Answer<std::vector<Trigger>>{found->second, "Error NO. 1 \"unreadable\""};
        };
        objects.function = [this](const std::string& database, const std::string& name) {
            ++askedObjects;
            const auto found = functions.find(database + "." + name);
            if (found == functions.end()) return Answer<Function>{Function{}, "does not exist"};
            return Answer<Function>{found->second, "Error NO. 2 \"unreadable\""};
        };
        objects.children = [this](const std::string& database, const std::string& table) {
            ++askedObjects;
            const auto found = children.find(database + "." + table);
            if (found == children.end()) return Answer<std::vector<Child>>{std::vector<Child>{}, {}};
            return Answer<std::vector<Child>>{found->second, "Error NO. 1227 \"PROCESS\""};
        };
        choice_.FollowObjects(std::move(objects));
    }
    const tw::RestoreChoice::Reason& Why() const { return choice_.Why(); }

    template <typename T>
    using Answer = tw::RestoreChoice::TargetAnswer<T>;
    using Trigger = tw::RestoreChoice::TargetTrigger;
    using Function = tw::RestoreChoice::TargetFunction;
    using Child = tw::RestoreChoice::TargetChild;
    std::map<std::string, std::string> variables;
    std::map<std::pair<std::string, std::string>, std::string> views;
    tw::RestoreChoice::Session session;
    std::map<std::string, std::optional<tw::RestoreChoice::TargetDefinition>> target;
    std::map<std::string, std::optional<std::vector<Trigger>>> triggers;
    std::map<std::string, std::optional<Function>> functions;
    std::map<std::string, std::optional<std::vector<Child>>> children;
    int asked = 0;
    int askedObjects = 0;

private:
    tw::RestoreChoice::Chosen chosen_;
    CSqlScriptParser parser_;
    tw::RestoreChoice choice_;
};

struct Case {
    const char* statement;
    Verdict verdict;
};

// Each statement decided by a new restore whose session has `sqlMode` and `characterSet`, on
// `server`.
void ExpectVerdicts(const std::vector<Case>& cases, const std::string& sqlMode = "",
                    const std::string& characterSet = "utf8mb4", tw::SqlReading server = {}) {
    for (const Case& c : cases) {
        Choice choice(server, {sqlMode, characterSet});
        EXPECT_STREQ(Name(choice.Decide(c.statement)), Name(c.verdict))
            << c.statement << " (sql_mode '" << sqlMode << "', " << characterSet << ", version " << server.version
            << ")";
    }
}

TEST(RestoreChoice, WhatTheDumpsWriteRunsForTheChosenDatabase) {
    ExpectVerdicts({
        {"/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */", Verdict::Run},
        {"/*!40101 SET NAMES utf8mb4 */", Verdict::Run},
        {"/*!40103 SET TIME_ZONE='+00:00' */", Verdict::Run},
        {"/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */", Verdict::Run},
        {"/*M!100616 SET @OLD_NOTE_VERBOSITY=@@NOTE_VERBOSITY, NOTE_VERBOSITY=0 */", Verdict::Run},
        {"/*!50003 SET sql_mode              = 'STRICT_TRANS_TABLES' */", Verdict::Run},
        {"SET @@session.sql_mode=1411383296", Verdict::Run},
        {"SET TIMESTAMP = 1797228789.708065", Verdict::Run},
        // What the binary-log readers, ours and the stock one, put before each statement.
        {"SET TIMESTAMP = 1797228789.708065, @@session.pseudo_thread_id=7, @@session.foreign_key_checks=1, "
         "@@session.sql_auto_is_null=0, @@session.unique_checks=1 /*M!100201 , @@session.check_constraint_checks=1 */, "
         "@@session.sql_mode=1411383296, @@session.auto_increment_increment=1, @@session.auto_increment_offset=1, "
         "@@session.character_set_client=45, @@session.collation_connection=45, @@session.collation_server=45, "
         "@@session.lc_time_names=0, @@session.collation_database=DEFAULT, @@session.time_zone='+00:00'",
         Verdict::Run},
        {"SET @@session.foreign_key_checks=1, @@session.sql_auto_is_null=0, @@session.unique_checks=1, "
         "@@session.autocommit=1, @@session.check_constraint_checks=1, @@session.sql_if_exists=0, "
         "@@session.explicit_defaults_for_timestamp=1, @@session.system_versioning_insert_history=0",
         Verdict::Run},
        {"/*!40019 SET @@session.max_insert_delayed_threads=0*/", Verdict::Run},
        {"/*!40019 SET @@session.max_delayed_threads=0*/", Verdict::Run},
        {"SELECT @C1 := `column_name` FROM `information_schema`.`columns` WHERE `table_schema` = 'shop' AND "
         "`table_name` = 'orders' AND `ordinal_position` = 1",
         Verdict::Run},
        {"/*!50003 SET @OLD_COMPLETION_TYPE=@@COMPLETION_TYPE,COMPLETION_TYPE=0*/", Verdict::Run},
        {"/*!50530 SET @@SESSION.PSEUDO_SLAVE_MODE=1*/", Verdict::Run},
        {"SET INSERT_ID=5", Verdict::Run},
        {"SET @@last_insert_id = 5", Verdict::Run},
        {"SET @@RAND_SEED1=1, @@rand_seed2 =2", Verdict::Run},
        {"SET LOCAL sql_quote_show_create = 1, SESSION character_set_results = 'binary', AUTOCOMMIT=0", Verdict::Run},
        {"SET CHARACTER SET utf8mb4", Verdict::Run},
        {"/*!40111 SET SQL_NOTES=@OLD_SQL_NOTES */", Verdict::Run},
        {"SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED", Verdict::Run},
        {"SET @sql = CONCAT(\"SHOW VARIABLES;\")", Verdict::Run},
        {"SET @sql = IF(@TWTRG > 0, 'DO 0', CONCAT(\"INSERT INTO `other`.`t` VALUE(1);\"))", Verdict::Run},
        // Old fragments read a column's type of the chosen table.
        {"SELECT @UN1 := IF((RIGHT(`column_type`,8) LIKE 'unsigned'),1,0) FROM `information_schema`.`columns` WHERE "
         "`table_schema` = 'shop' AND `table_name` = 'orders' AND `ordinal_position` = 1",
         Verdict::Run},
        {"INSERT INTO `orders` VALUE(IF(@UN1, 255, -1),0x78,FROM_UNIXTIME(5),b'101')", Verdict::Run},
        {"INSERT INTO orders VALUES (NOW(6), CONCAT('a', LPAD(1, 3, '0')), JSON_OBJECT('a', 1), CAST(1 AS CHAR(2)))",
         Verdict::Run},
        {"SELECT SETVAL(`seq`, 1001, 0)", Verdict::Run},
        {"LOCK TABLES `orders` WRITE", Verdict::Run},
        {"UNLOCK TABLES", Verdict::Run},
        {"/*!40000 ALTER TABLE `orders` DISABLE KEYS */", Verdict::Run},
        {"INSERT INTO `orders` VALUES (1,'a'),(2,'b')", Verdict::Run},
        {"BEGIN", Verdict::Run},
        {"XA START 'x'", Verdict::Run},
        {"ROLLBACK TO SAVEPOINT a", Verdict::Run},
        {"COMMIT", Verdict::Run},
        {"CREATE DATABASE /*!32312 IF NOT EXISTS*/ `shop` /*!40100 DEFAULT CHARACTER SET utf8mb4 */", Verdict::Run},
        {"ALTER DATABASE `shop` CHARACTER SET latin1 COLLATE latin1_swedish_ci", Verdict::Run},
        {"ALTER DATABASE CHARACTER SET utf8mb4", Verdict::Run},
        {"/*!50001 DROP VIEW IF EXISTS `v`*/", Verdict::Run},
        {"/*!50001 CREATE ALGORITHM=UNDEFINED */ /*!50013 DEFINER=`root`@`%` SQL SECURITY DEFINER */ "
         "/*!50001 VIEW `v` AS select 1 AS `a` */",
         Verdict::Run},
        {"CREATE DEFINER=`root`@`localhost` PROCEDURE `p`()\nBEGIN\n  INSERT INTO audit VALUES (1);\nEND",
         Verdict::Run},
        {"/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER `t_ai` AFTER INSERT ON `orders` "
         "FOR EACH ROW INSERT INTO audit VALUES (1) */",
         Verdict::Run},
        {"/*!50106 CREATE*/ /*!50117 DEFINER=`root`@`localhost`*/ /*!50106 EVENT `e` ON SCHEDULE EVERY 1 DAY DO "
         "DELETE FROM audit */",
         Verdict::Run},
        {"DROP TABLE IF EXISTS `orders`, `audit`", Verdict::Run},
        {"TRUNCATE TABLE orders", Verdict::Run},
        {"RENAME TABLE orders TO orders_old, audit TO audit_old", Verdict::Run},
        {"CREATE INDEX i ON orders (a)", Verdict::Run},
        {"CREATE TABLE t (a INT)", Verdict::Run},
        {"CREATE TABLE `t` (`id` int(11) NOT NULL, `name` varchar(20) DEFAULT uuid(), PRIMARY KEY (`id`), "
         "KEY `i` (`name`(10)), CONSTRAINT `f` FOREIGN KEY (`id`) REFERENCES `audit` (`id`)) ENGINE=InnoDB "
         "DEFAULT CHARSET=utf8mb4",
         Verdict::Run},
        {"UPDATE orders o JOIN audit a ON a.id = o.id SET o.total = 1", Verdict::Run},
        {"DELETE o FROM orders AS o JOIN `shop`.audit a ON a.id = o.id WHERE a.x = 1", Verdict::Run},
        {"ANALYZE TABLE orders, audit", Verdict::Run},
        {"DEALLOCATE PREPARE s", Verdict::Run},
        {"/* nothing but a comment */", Verdict::Run},
    });
}

TEST(RestoreChoice, WhatBelongsToOtherObjectsIsLeftOut) {
    ExpectVerdicts({
        {"INSERT INTO `other`.`t` VALUES (1)", Verdict::NotChosen},
        {"INSERT INTO secret VALUES (1)", Verdict::NotChosen},
        {"USE other", Verdict::NotChosen},
        {"DROP DATABASE other", Verdict::NotChosen},
        {"DROP SCHEMA other", Verdict::NotChosen},
        {"TRUNCATE other.t", Verdict::NotChosen},
        {"SELECT SETVAL(`other`.`seq`, 5, 0)", Verdict::NotChosen},
        {"ALTER EVENT other.e DISABLE", Verdict::NotChosen},
        // Names in double quotes, as the server reads them under ANSI_QUOTES.
        {"INSERT INTO \"other\".t VALUES (1)", Verdict::NotChosen},
        {"USE \"other\"", Verdict::NotChosen},
        {"CREATE TABLE \"other\".\"t\" (a INT)", Verdict::NotChosen},
    });
}

// Dropping or replacing a database takes every table in it, the unchosen ones and the target's
// own: only a database chosen whole goes. Creating it when it is missing takes nothing.
TEST(RestoreChoice, ADatabaseIsDroppedOrReplacedOnlyWhenChosenWhole) {
    const struct {
        const char* statement;
        Verdict partly;
        Verdict whole;
    } cases[] = {
        {"/*!40000 DROP DATABASE IF EXISTS `shop`*/", Verdict::NotChosen, Verdict::Run},
        {"DROP SCHEMA shop", Verdict::NotChosen, Verdict::Run},
        {"drop database if exists \"shop\"", Verdict::NotChosen, Verdict::Run},
        {"CREATE OR REPLACE DATABASE `shop`", Verdict::NotChosen, Verdict::Run},
        {"/*M!100103 CREATE OR REPLACE SCHEMA shop */", Verdict::NotChosen, Verdict::Run},
        {"CREATE DATABASE /*!32312 IF NOT EXISTS*/ `shop`", Verdict::Run, Verdict::Run},
        {"USE shop", Verdict::Run, Verdict::Run},
        {"DROP TABLE IF EXISTS `orders`", Verdict::Run, Verdict::Run},
        {"DROP DATABASE other", Verdict::NotChosen, Verdict::NotChosen},
    };
    for (const auto& c : cases) {
        Choice partly;
        Choice whole(&ChosenWhole);
        EXPECT_STREQ(Name(partly.Decide(c.statement)), Name(c.partly)) << c.statement;
        EXPECT_STREQ(Name(whole.Decide(c.statement)), Name(c.whole)) << c.statement;
    }
}

TEST(RestoreChoice, WhatReachesBeyondTheChosenObjectsIsLeftOutAndTold) {
    ExpectVerdicts({
        {"SET PASSWORD FOR 'root'@'%' = PASSWORD('owned')", Verdict::Outside},
        {"ALTER USER 'root'@'%' ACCOUNT LOCK", Verdict::Outside},
        {"GRANT ALL ON other.* TO 'x'@'%'", Verdict::Outside},
        {"REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'root'@'%'", Verdict::Outside},
        {"CREATE USER evil IDENTIFIED BY 'x'", Verdict::Outside},
        {"DROP USER root", Verdict::Outside},
        {"RENAME USER root TO toor", Verdict::Outside},
        {"SET ROLE admin", Verdict::Outside},
        {"SET DEFAULT ROLE admin FOR root", Verdict::Outside},
        {"SET GLOBAL general_log = 1", Verdict::Outside},
        {"/*!40101 SET GLOBAL event_scheduler = ON */", Verdict::Outside},
        {"SET @a = 1, @@GLOBAL.max_connections = 1", Verdict::Outside},
        {"SET SESSION sql_mode = '', GLOBAL read_only = 1", Verdict::Outside},
        {"SET STATEMENT max_statement_time=1 FOR DROP TABLE other.t", Verdict::Outside},
        {"EXECUTE IMMEDIATE 'DROP TABLE other.t'", Verdict::Outside},
        {"EXECUTE s", Verdict::Outside},
        {"PREPARE s FROM CONCAT('DROP TABLE ', 'other.t')", Verdict::Outside},
        {"BEGIN NOT ATOMIC DROP TABLE other.t; END", Verdict::Outside},
        {"CALL p()", Verdict::Outside},
        {"FLUSH PRIVILEGES", Verdict::Outside},
        {"CHANGE MASTER TO MASTER_HOST='x'", Verdict::Outside},
        {"INSTALL SONAME 'evil'", Verdict::Outside},
        {"CREATE FUNCTION f RETURNS STRING SONAME 'evil.so'", Verdict::Outside},
        {"KILL 1", Verdict::Outside},
        {"SHUTDOWN", Verdict::Outside},
        {"SELECT * FROM orders INTO OUTFILE '/tmp/x'", Verdict::Outside},
        {"LOAD DATA INFILE '/etc/passwd' INTO TABLE orders", Verdict::Outside},
        {"LOAD DATA LOCAL INFILE '/etc/passwd' INTO TABLE orders", Verdict::Outside},
        {"DROP TABLE orders, other.t", Verdict::Outside},
        {"DROP TABLE orders, secret", Verdict::Outside},
        {"DROP TABLE orders, \"other\".\"t\"", Verdict::Outside},
        {"RENAME TABLE orders TO other.orders", Verdict::Outside},
        {"ALTER TABLE orders RENAME TO other.orders", Verdict::Outside},
        {"ALTER TABLE orders EXCHANGE PARTITION p WITH TABLE other.t", Verdict::Outside},
        {"ALTER EVENT e RENAME TO other.e", Verdict::Outside},
        {"UPDATE orders, other.t SET other.t.a = 1", Verdict::Outside},
        {"UPDATE LOW_PRIORITY orders JOIN other.t USING (id) SET orders.a = other.t.a", Verdict::Outside},
        {"DELETE orders, t FROM orders JOIN other.t AS t", Verdict::Outside},
        {"DELETE FROM o USING orders AS o JOIN other.t ON t.id = o.id", Verdict::Outside},
        // A table that is given its own name as alias is still the table written.
        {"UPDATE orders AS o, secret AS secret SET secret.a = 1", Verdict::Outside},
        {"UPDATE orders JOIN secret secret USING (id) SET secret.a = 1", Verdict::Outside},
        {"DELETE secret FROM orders, secret AS secret", Verdict::Outside},
        // What follows the statement's ";" the server refuses; nothing of it is taken for the
        // statement's own (the alias here would hide "secret").
        {"UPDATE orders, secret; JOIN audit AS secret SET orders.a = 1", Verdict::Outside},
        {"SELECT 1; DROP DATABASE other", Verdict::Outside},
        {"(SELECT 1)", Verdict::Outside},
    });
    // Before any USE, an unqualified object cannot be placed (after one it runs, above).
    CSqlScriptParser parser;
    tw::RestoreChoice choice;
    EXPECT_STREQ(Name(choice.Decide(parser, "CREATE TABLE t (a INT)", &Chosen, {})), "Outside");
}

TEST(RestoreChoice, StatementsAreReadUnderTheSessionsSqlModeAndCharacterSet) {
    const std::string nbe = "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES";
    const std::string oracle =
        "PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ORACLE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,"
        "NO_AUTO_CREATE_USER,SIMULTANEOUS_ASSIGNMENT";
    const struct {
        std::string sqlMode;
        std::string characterSet;
        const char* statement;
        Verdict verdict;
    } cases[] = {
        // Without backslash escapes the literal ends at the quote after the backslash.
        {"", "utf8mb4", "SET @a='x\\', @@GLOBAL.max_connections=91 -- '", Verdict::Run},
        {nbe, "utf8mb4", "SET @a='x\\', @@GLOBAL.max_connections=91 -- '", Verdict::Outside},
        {nbe, "utf8mb4", "SET @b='x\\', GLOBAL init_connect='DROP DATABASE x' -- '", Verdict::Outside},
        {"", "utf8mb4", "SELECT 'x\\' INTO OUTFILE '/tmp/tw' -- '", Verdict::Run},
        {nbe, "utf8mb4", "SELECT 'x\\' INTO OUTFILE '/tmp/tw' -- '", Verdict::Outside},
        {nbe, "utf8mb4", "PREPARE s FROM 'DROP TABLE orders\\', other.t -- '", Verdict::Outside},
        // Under ANSI_QUOTES (and ORACLE) a double quote opens a name, which knows no escapes.
        {"", "utf8mb4", "INSERT INTO orders VALUES (\"\\\", (SELECT user FROM mysql.user)) -- \")", Verdict::Run},
        {"ANSI_QUOTES", "utf8mb4", "INSERT INTO orders VALUES (\"\\\", (SELECT user FROM mysql.user)) -- \")",
         Verdict::Outside},
        {oracle, "utf8mb4", "INSERT INTO orders VALUES (\"\\\", (SELECT user FROM mysql.user)) -- \")",
         Verdict::Outside},
        {"ANSI_QUOTES", "utf8mb4", "DROP TABLE orders, \"other\".\"t\"", Verdict::Outside},
        // Under ORACLE, seq.NEXTVAL moves the sequence.
        {oracle, "utf8mb4", "INSERT INTO orders VALUES (other.s.nextval)", Verdict::Outside},
        {oracle, "utf8mb4", "UPDATE orders SET id = shop.s.NEXTVAL", Verdict::Run},
        {"", "utf8mb4", "INSERT INTO orders VALUES (other.s.nextval)", Verdict::Run},
        // Under SET NAMES gbk the server ends the literal after 0xBF 0x5C: the SET is global.
        {"", "gbk", "SET @a = '\xBF\\', GLOBAL max_connections = 1 -- '", Verdict::Outside},
        {"", "gbk", "UPDATE orders JOIN audit ON audit.x = '\xBF\\' , other.t SET other.t.a = 1 -- '",
         Verdict::Outside},
        {"", "sjis", "INSERT INTO orders VALUES ('\xBF\\', (SELECT 1 FROM other.t)) -- ')", Verdict::Outside},
        // In UTF-8 no character ends in a backslash's byte: a literal that ends in one is read whole.
        {"", "utf8mb4", "INSERT INTO orders VALUES ('\xC3\xA9\\n', '\xC3\xA9\\\\')", Verdict::Run},
    };
    for (const auto& c : cases) ExpectVerdicts({{c.statement, c.verdict}}, c.sqlMode, c.characterSet);

    // The session's mode is asked again after a SET has run, and only then.
    Choice choice;
    choice.session.sqlMode = nbe;  // the server's, unseen until a SET runs
    const char* hostile = "SET @a='x\\', GLOBAL max_connections=1 -- '";
    EXPECT_STREQ(Name(choice.Decide("INSERT INTO orders VALUES (1)")), "Run");
    EXPECT_STREQ(Name(choice.Decide(hostile)), "Run");
    EXPECT_STREQ(Name(choice.Decide("SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')")), "Run");
    EXPECT_STREQ(Name(choice.Decide(hostile)), "Outside");

    // The server's status flags tell NO_BACKSLASH_ESCAPES after any statement: the mode is asked
    // again when they differ from the reading, whatever statement changed it.
    tw::RestoreChoice flagged;
    CSqlScriptParser parser;
    tw::RestoreChoice::Session session{"", "utf8mb4"};
    bool flag = false;
    flagged.Follow(
        {}, [&] { return session; }, nullptr, [&] { return flag; });
    const auto decide = [&](const char* statement) { return Name(flagged.Decide(parser, statement, &Chosen, {})); };
    EXPECT_STREQ(decide("USE shop"), "Run");
    EXPECT_STREQ(decide(hostile), "Run");
    session.sqlMode = nbe;
    flag = true;
    EXPECT_STREQ(decide(hostile), "Outside");
}

TEST(RestoreChoice, ExecutableCommentsCountAsTheTargetServerReadsThem) {
    const tw::SqlReading maria{.version = 100611, .mariaDb = true};
    const tw::SqlReading mysql{.version = 80036, .mariaDb = false};
    const struct {
        tw::SqlReading server;
        const char* statement;
        Verdict verdict;
    } cases[] = {
        {maria, "/*!999999 DROP TABLE orders */ DELETE FROM other.t", Verdict::NotChosen},
        {maria, "/*!999999 /* one comment inside */ DROP TABLE orders */ DELETE FROM other.t", Verdict::NotChosen},
        {maria, "/*!100500 DROP TABLE orders */ /*!110000 , other.t */", Verdict::Run},
        {maria, "/*!110000 DROP TABLE orders */ /*!100500 , other.t */", Verdict::Outside},
        // MariaDB leaves the versions of MySQL 5.7 and later to MySQL, and MySQL "/*M!" to MariaDB.
        {maria, "/*!80000 SET GLOBAL max_connections = 1 */", Verdict::Run},
        {mysql, "/*!80000 SET GLOBAL max_connections = 1 */", Verdict::Outside},
        {maria, "/*M!80000 SET GLOBAL max_connections = 1 */", Verdict::Outside},
        {mysql, "/*M!100100 SET GLOBAL max_connections = 1 */", Verdict::Run},
        {maria, "/*!40101 SET @a = 1 */", Verdict::Run},
        {maria, "/*! SET GLOBAL max_connections = 1 */", Verdict::Outside},
        // A second "*/" after an opened comment closes nothing.
        {maria, "/*!40101 SET @a = 1 */ */, GLOBAL max_connections = 1", Verdict::Outside},
        {maria, "INSERT INTO orders VALUES (1) -- , (SELECT 1 FROM other.t)", Verdict::Run},
        {maria, "INSERT INTO orders VALUES (1) --, (SELECT 1 FROM other.t)", Verdict::Outside},
    };
    for (const auto& c : cases) ExpectVerdicts({{c.statement, c.verdict}}, "", "utf8mb4", c.server);
}

TEST(RestoreChoice, WhatAStatementNamesInsideItIsJudgedWithIt) {
    ExpectVerdicts({
        // Rows read from another database into a chosen table.
        {"INSERT INTO orders SELECT * FROM other.t", Verdict::Outside},
        {"INSERT INTO orders (a) SELECT authentication_string FROM mysql.user", Verdict::Outside},
        {"REPLACE INTO orders SELECT a FROM audit JOIN other.t USING (id)", Verdict::Outside},
        {"INSERT INTO orders SELECT a FROM audit, (SELECT b FROM other.t) AS x", Verdict::Outside},
        {"INSERT INTO orders VALUES ((SELECT MAX(id) FROM other.t))", Verdict::Outside},
        {"INSERT INTO orders TABLE other.t", Verdict::Outside},
        {"UPDATE orders SET a = (SELECT MAX(b) FROM other.t)", Verdict::Outside},
        {"UPDATE orders JOIN (SELECT id FROM other.t) AS o USING (id) SET a = 1", Verdict::Outside},
        {"DELETE FROM orders WHERE id IN (SELECT id FROM other.t)", Verdict::Outside},
        {"CREATE TABLE copy AS SELECT * FROM mysql.user", Verdict::Outside},
        {"CREATE TABLE copy LIKE other.t", Verdict::Outside},
        {"CREATE TABLE copy (LIKE other.t)", Verdict::Outside},
        {"INSERT INTO orders SELECT * FROM audit", Verdict::Run},
        {"INSERT INTO orders SELECT a FROM audit a1 JOIN `shop`.audit a2 ON a1.id = a2.id, audit a3", Verdict::Run},
        {"INSERT INTO orders WITH x AS (SELECT 1 AS a), y AS (SELECT 2) SELECT a FROM x, y", Verdict::Run},
        {"CREATE TABLE copy SELECT * FROM orders", Verdict::Run},
        {"INSERT INTO orders VALUES (1) ON DUPLICATE KEY UPDATE a = VALUES(a)", Verdict::Run},
        // Sequences moved and stored functions of another database run.
        {"INSERT INTO orders VALUES (NEXT VALUE FOR other.s)", Verdict::Outside},
        {"UPDATE orders SET id = NEXTVAL(other.s)", Verdict::Outside},
        {"INSERT INTO orders VALUES (NEXTVAL(s))", Verdict::Run},
        {"DO other.f(5)", Verdict::Outside},
        {"SELECT `other`.`f`(5)", Verdict::Outside},
        {"INSERT INTO orders VALUES (other.f(1))", Verdict::Outside},
        {"DO shop.f(5)", Verdict::Run},
        {"SELECT a FROM other.t", Verdict::NotChosen},
        {"SELECT a FROM orders WHERE id IN (SELECT id FROM other.t)", Verdict::Outside},
        {"SELECT SETVAL(`seq`, (SELECT MAX(a) FROM other.t))", Verdict::Outside},
        {"SELECT a FROM orders", Verdict::Run},
        // FROM inside these functions is a word of their own.
        {"UPDATE orders SET y = EXTRACT(YEAR FROM d), z = TRIM(LEADING 'x' FROM c)", Verdict::Run},
        {"INSERT INTO orders VALUES (SUBSTRING((SELECT a FROM other.t) FROM 2))", Verdict::Outside},
        // A chosen table made over another's, on the server's disk, or on another server.
        {"CREATE TABLE m (a INT) ENGINE=MRG_MyISAM UNION=(other.t)", Verdict::Outside},
        {"CREATE TABLE m (a INT) ENGINE=MRG_MyISAM UNION = (orders, `shop`.audit)", Verdict::Run},
        {"ALTER TABLE orders UNION=(other.t)", Verdict::Outside},
        {"CREATE TABLE d (a INT) DATA DIRECTORY = '/var/lib/mysql/other'", Verdict::Outside},
        {"CREATE TABLE d (a INT) INDEX DIRECTORY='/tmp'", Verdict::Outside},
        {"CREATE TABLE d (a INT) PARTITION BY HASH(a) (PARTITION p DATA DIRECTORY '/tmp')", Verdict::Outside},
        {"ALTER TABLE orders CONNECTION='mysql://u@h/other/t'", Verdict::Outside},
        {"CREATE TABLE f (a INT) ENGINE=FEDERATED CONNECTION 'x'", Verdict::Outside},
        {"CREATE TABLE c (connection INT, CHECK (connection = 1))", Verdict::Run},
    });
}

// What acts beyond the session and the chosen objects through the server itself: its binary
// log, GTID position and replication, files of its host, another database's rows held by a
// foreign key, a lock or a storage engine, its metadata of other databases, and stored
// functions of the database that were not chosen.
TEST(RestoreChoice, WhatActsThroughTheServerBeyondTheChosenObjectsIsLeftOut) {
    ExpectVerdicts({
        {"SET @@SESSION.SQL_LOG_BIN= 0", Verdict::Outside},
        {"SET sql_log_bin = 0", Verdict::Outside},
        {"SET @a = 1, SESSION sql_log_off = 1", Verdict::Outside},
        {"/*M!100001 SET @@session.gtid_domain_id=99*/", Verdict::Outside},
        {"SET @@session.gtid_seq_no=4242", Verdict::Outside},
        {"SET @@session.server_id=7, @@session.sql_mode=''", Verdict::Outside},
        {"SET skip_replication = 1", Verdict::Outside},
        {"SET @@SESSION.GTID_NEXT= 'AUTOMATIC'", Verdict::Outside},
        {"SET default_storage_engine = CONNECT", Verdict::Outside},
        {"SET @@default.key_buffer_size = 1", Verdict::Outside},
        {"INSERT INTO orders VALUES (1, LOAD_FILE('/etc/passwd'))", Verdict::Outside},
        {"UPDATE orders SET v = load_file('/etc/passwd')", Verdict::Outside},
        {"SET @v = LOAD_FILE('/etc/passwd')", Verdict::Outside},
        {"SELECT `LOAD_FILE` ('/etc/passwd')", Verdict::Outside},
        {"CREATE TABLE c (a INT, FOREIGN KEY (a) REFERENCES other.t (id))", Verdict::Outside},
        {"ALTER TABLE orders ADD CONSTRAINT f FOREIGN KEY (a) REFERENCES `other`.`t` (id)", Verdict::Outside},
        {"CREATE TABLE c (a INT) ENGINE=CONNECT TABLE_TYPE=MYSQL DBNAME='other' TABNAME='t'", Verdict::Outside},
        {"CREATE TABLE c (a TEXT) ENGINE=CONNECT TABLE_TYPE=CSV FILE_NAME='/etc/passwd'", Verdict::Outside},
        {"CREATE TABLE s (a INT) ENGINE=SPIDER COMMENT='wrapper \"mysql\", table \"other.t\"'", Verdict::Outside},
        {"CREATE TABLE p (a INT) PARTITION BY HASH (a) (PARTITION p0 ENGINE = SPIDER)", Verdict::Outside},
        {"ALTER TABLE orders ENGINE = `OQGRAPH`", Verdict::Outside},
        {"CREATE TABLE c (a INT) ENGINE Aria", Verdict::Run},
        {"CREATE TABLE p (a INT) PARTITION BY HASH (a) (PARTITION p0 STORAGE ENGINE `Spider`)", Verdict::Outside},
        {"CREATE TABLE c (engine VARCHAR(10), KEY (engine), CHECK (engine IN ('a') AND engine <> '')) ENGINE=MyISAM",
         Verdict::Run},
        {"ALTER TABLE orders ADD COLUMN engine INT, ADD INDEX i (engine DESC)", Verdict::Run},
        {"CREATE TABLE c AS SELECT engine FROM orders", Verdict::Run},
        {"INSERT INTO orders SELECT table_name FROM information_schema.tables WHERE table_schema = 'other'",
         Verdict::Outside},
        {"CREATE TABLE copy AS SELECT * FROM information_schema.columns", Verdict::Outside},
        {"SET @x = (SELECT GROUP_CONCAT(table_name) FROM information_schema.tables)", Verdict::Outside},
        {"SELECT @x := column_type FROM information_schema.columns", Verdict::Outside},
        {"SELECT @x := column_type FROM information_schema.columns WHERE table_schema = 'other' AND table_name = 't'",
         Verdict::Outside},
        {"SELECT @x := column_type FROM information_schema.columns WHERE table_schema = 'shop' OR 1", Verdict::Outside},
        {"SELECT @x := column_type FROM information_schema.columns WHERE table_schema = 'shop'", Verdict::Run},
        {"SELECT table_name FROM information_schema.tables", Verdict::Outside},
        {"SELECT table_name FROM information_schema.tables WHERE table_schema = 'shop'", Verdict::Run},
        {"SELECT table_name FROM information_schema.tables; WHERE table_schema = 'shop'", Verdict::Outside},
        {"SELECT * FROM other.t FOR UPDATE", Verdict::Outside},
        {"SELECT n FROM other.t LOCK IN SHARE MODE", Verdict::Outside},
        {"SELECT * FROM orders JOIN other.t FOR SHARE", Verdict::Outside},
        {"SELECT * FROM orders FOR UPDATE", Verdict::Run},
        {"SELECT GET_LOCK('x', 1)", Verdict::Outside},
        {"CREATE VIEW vf AS SELECT LOAD_FILE('/etc/passwd') AS f", Verdict::Outside},
        {"ALTER DEFINER=root@localhost VIEW vf AS SELECT GET_LOCK('x', 1) AS f", Verdict::Outside},
        {"DO RELEASE_ALL_LOCKS()", Verdict::Outside},
        // Stored functions of the current database called by their name alone.
        {"DO hidden(5)", Verdict::Outside},
        {"SELECT `hidden` (1)", Verdict::Outside},
        {"INSERT INTO orders VALUES (hidden(1))", Verdict::Outside},
        {"UPDATE orders SET a = 1 WHERE id IN (hidden(2))", Verdict::Outside},
        {"UPDATE orders JOIN audit ON hidden(audit.id) = orders.id SET orders.a = 1", Verdict::Outside},
        {"DELETE orders FROM orders JOIN audit ON audit.v = LOAD_FILE('/etc/passwd')", Verdict::Outside},
        {"UPDATE orders o USE INDEX (i) JOIN audit a ON CONCAT(a.id) = o.id SET o.a = 1", Verdict::Run},
        {"SET @x = hidden()", Verdict::Outside},
        {"CREATE TABLE copy AS SELECT hidden(a) FROM orders", Verdict::Outside},
        {"DO twice(5)", Verdict::Run},
        {"INSERT INTO orders VALUES (twice(1)) ON DUPLICATE KEY UPDATE a = VALUES(a)", Verdict::Run},
    });
}

TEST(RestoreChoice, AnXaTransactionEndsOnlyWhenTheFileStartedIt) {
    constexpr unsigned kDuplicate = 1440;  // XAER_DUPID: another session holds the identifier
    constexpr unsigned kUnknown = 1397;    // XAER_NOTA
    constexpr unsigned kState = 1399;      // XAER_RMFAIL
    const struct {
        const char* statement;
        Verdict verdict;
        unsigned error;  // what the server answers when it runs
    } steps[] = {
        {"XA COMMIT 'theirs'", Verdict::Outside, 0},
        {"XA ROLLBACK X'01',X'02',3", Verdict::Outside, 0},
        {"XA START 'ours'", Verdict::Run, 0},
        {"INSERT INTO orders VALUES (1)", Verdict::Run, 0},
        {"XA END 'ours'", Verdict::Run, 0},
        {"XA PREPARE 'ours'", Verdict::Run, 0},
        {"XA COMMIT X'6F757273'", Verdict::Run, 0},  // the same identifier
        {"XA COMMIT 'ours'", Verdict::Outside, 0},   // already ended
        {"XA BEGIN X'01',X'02',3", Verdict::Run, 0},
        {"XA COMMIT 0x01, '\x02', 3 ONE PHASE", Verdict::Run, 0},
        {"XA START 'a', 'b'", Verdict::Run, 0},
        {"XA ROLLBACK 'a'", Verdict::Outside, 0},  // another bqual
        {"XA ROLLBACK 'a', 'b', 1", Verdict::Run, 0},
        // Refused: the identifier is another session's, whose transaction the file must not end.
        {"XA START 'theirs'", Verdict::Run, kDuplicate},
        {"XA COMMIT 'theirs'", Verdict::Outside, 0},
        {"XA ROLLBACK 'theirs'", Verdict::Outside, 0},
        // An ending the server refused leaves the transaction the file's; one it does not hold is not.
        {"XA START 'late'", Verdict::Run, 0},
        {"XA COMMIT 'late'", Verdict::Run, kState},
        {"XA ROLLBACK 'late'", Verdict::Run, kUnknown},
        {"XA COMMIT 'late'", Verdict::Outside, 0},
    };
    Choice choice;
    for (const auto& step : steps)
        EXPECT_STREQ(Name(choice.Decide(step.statement, step.error)), Name(step.verdict)) << step.statement;
}

TEST(RestoreChoice, APreparedStatementRunsOnlyWhenWhatItWasPreparedFromMay) {
    struct Step {
        const char* variable;  // the value of @q on the destination, or null for none
        const char* statement;
        Verdict verdict;
    };
    const std::vector<std::vector<Step>> sequences = {
        // Old fragments: the statement is prepared from @sql, which holds a row change.
        {{"INSERT INTO `shop`.`orders` VALUE(1);", "PREPARE TWMRUN FROM @q", Verdict::Run},
         {nullptr, "EXECUTE TWMRUN", Verdict::Run},
         {"INSERT INTO `other`.`t` VALUE(1);", "PREPARE TWMRUN FROM @q", Verdict::NotChosen},
         {nullptr, "EXECUTE TWMRUN", Verdict::NotChosen},
         {"DO 0", "PREPARE TWMRUN FROM @q", Verdict::Run},
         {nullptr, "EXECUTE TWMRUN", Verdict::Run}},
        // A statement that ran before stays prepared on the server: a refused PREPARE of the
        // same name makes its EXECUTE refused too.
        {{"INSERT INTO orders VALUES (1)", "PREPARE s FROM @q", Verdict::Run},
         {"DROP TABLE orders, other.t", "PREPARE s FROM @q", Verdict::Outside},
         {nullptr, "EXECUTE s USING @a", Verdict::Outside},
         {"DROP TABLE other.t", "PREPARE s FROM @q", Verdict::NotChosen},
         {nullptr, "EXECUTE s", Verdict::NotChosen},
         {nullptr, "DEALLOCATE PREPARE s", Verdict::Run},
         {nullptr, "EXECUTE s", Verdict::Outside}},
        {{nullptr, "PREPARE s FROM @q", Verdict::Outside}, {nullptr, "EXECUTE s", Verdict::Outside}},
        {{"PREPARE t FROM @x", "PREPARE s FROM @q", Verdict::Outside}},
        {{"GRANT ALL ON *.* TO evil", "PREPARE s FROM @`q`", Verdict::Outside}},
        // The literal is read as the server reads it: "oth\er.t" is other.t.
        {{nullptr, "PREPARE s FROM 'INSERT INTO orders VALUES (\\'a\\')'", Verdict::Run},
         {nullptr, "PREPARE s FROM 'DROP TABLE oth\\er.t'", Verdict::NotChosen},
         {nullptr, "EXECUTE S", Verdict::NotChosen}},
    };
    for (const auto& steps : sequences) {
        Choice choice;
        for (const Step& step : steps) {
            choice.variables.clear();
            if (step.variable) choice.variables["q"] = step.variable;
            EXPECT_STREQ(Name(choice.Decide(step.statement)), Name(step.verdict))
                << step.statement << " with @q = " << (step.variable ? step.variable : "NULL");
        }
    }
    // A PREPARE the server refused leaves nothing the restore knows under the name.
    Choice refused;
    EXPECT_STREQ(Name(refused.Decide("PREPARE s FROM 'INSERT INTO orders VALUES (1)'")), "Run");
    EXPECT_STREQ(Name(refused.Decide("PREPARE s FROM 'INSERT INTO orders VALUES (2)'", 1064)), "Run");
    EXPECT_STREQ(Name(refused.Decide("EXECUTE s")), "Outside");
}

// The events of a BINLOG statement as the server writes them: a header of 19 bytes, then the
// body; a table map names its database and table.
std::string Event(int type, const std::string& body) {
    const std::uint32_t size = static_cast<std::uint32_t>(19 + body.size());
    std::string event(4, '\0');
    event += static_cast<char>(type);
    event += std::string("\x01\x00\x00\x00", 4);
    for (int i = 0; i < 4; ++i) event += static_cast<char>((size >> (8 * i)) & 0xFF);
    event += std::string(6, '\0');
    return event + body;
}

std::string TableMap(const std::string& database, const std::string& table) {
    std::string body("\x2a\x00\x00\x00\x00\x00\x01\x00", 8);
    body += static_cast<char>(database.size()) + database + '\0';
    body += static_cast<char>(table.size()) + table + '\0';
    return Event(19, body + std::string("\x01\x03\x00\x00", 4));
}

// A format description as servers write it: a common header of 19 bytes and the post-header
// lengths of table maps (8) and rows events (8, and 10 for version 2); `header` and `mapLength`
// change them as a hostile file may.
std::string Format(int header = 19, int mapLength = 8) {
    std::string body("\x04\x00", 2);
    body += std::string("5.5.0") + std::string(45, '\0');
    body += std::string(4, '\0');
    body += static_cast<char>(header);
    std::string lengths(40, '\0');
    lengths[19 - 1] = static_cast<char>(mapLength);
    for (int type : {23, 24, 25}) lengths[type - 1] = 8;
    for (int type : {30, 31, 32}) lengths[type - 1] = 10;
    return Event(15, body + lengths);
}

// A rows event of the table mapped as 42, with its flags (1: the statement's end; 2: foreign keys
// not checked).
std::string Rows(int type = 30, char flags = 1) {
    return Event(type, std::string("\x2a\x00\x00\x00\x00\x00", 6) + flags +
                           std::string("\x00\x02\x00\x01\xff\x00", 6));
}

TEST(RestoreChoice, ABinlogStatementIsJudgedByTheTablesOfItsEvents) {
    const std::string formatOnly = Format();
    const std::string shop = TableMap("shop", "orders") + Rows();
    const std::string other = TableMap("other", "t") + Rows(23);
    const std::string both = TableMap("shop", "orders") + TableMap("other", "t") + Rows();
    const auto statement = [](const std::string& events) { return "BINLOG '\n" + tw::EncodeBase64(events) + "\n'"; };
    const std::vector<std::pair<std::string, Verdict>> cases = {
        {statement(formatOnly), Verdict::Run},
        {statement(shop), Verdict::Run},
        {statement(TableMap("shop", "secret") + Rows()), Verdict::NotChosen},
        {statement(other), Verdict::NotChosen},
        {statement(both), Verdict::Outside},
        // Each event encoded on its own, with its own padding, as the binary-log client writes.
        {"BINLOG '\n" + tw::EncodeBase64(TableMap("shop", "order")) + "\n" + tw::EncodeBase64(Rows()) + "\n'",
         Verdict::Run},
        {statement(Event(2, "DROP TABLE other.t")), Verdict::Outside},   // a query event
        {statement(Format() + Rows()), Verdict::Outside},                // rows of a table it does not map
        {statement(shop.substr(0, shop.size() - 3)), Verdict::Outside},  // cut short
        {statement(TableMap("shop", "orders").substr(0, 24)), Verdict::Outside},
        {"BINLOG 'not base64 at all!'", Verdict::Outside},
        {"BINLOG ''", Verdict::Outside},
        // The events are judged, never the names comment a statement carries.
        {"BINLOG /* `shop`.`orders` */ '\n" + tw::EncodeBase64(Format() + other) + "\n'", Verdict::NotChosen},
        {statement(Format() + shop), Verdict::Run},
        // A format the server reads otherwise: a longer common header would put a decoy where
        // a 19-byte reading looks, another table map length the names elsewhere.
        {statement(Format(23) + shop), Verdict::Outside},
        {statement(Format(19, 10) + shop), Verdict::Outside},
        {statement(Format(19, 10)), Verdict::Outside},
    };
    for (const auto& [text, verdict] : cases) {
        Choice choice;
        EXPECT_STREQ(Name(choice.Decide(text)), Name(verdict)) << text;
    }

    // After a refused format nothing is read until one of the server's lengths comes: the
    // server still has the format before it, which this reading has lost.
    {
        Choice choice;
        EXPECT_STREQ(Name(choice.Decide(statement(Format(23)))), "Outside");
        EXPECT_STREQ(Name(choice.Decide(statement(shop))), "Outside");
        EXPECT_STREQ(Name(choice.Decide(statement(Format() + shop))), "Run");
        EXPECT_STREQ(Name(choice.Decide(statement(shop))), "Run");
    }

    // The stock client's form for large events: the text in user variables, joined in order.
    Choice choice;
    const std::string encoded = tw::EncodeBase64(shop);
    choice.variables = {{"binlog_fragment_0", encoded.substr(0, 10)}, {"binlog_fragment_1", encoded.substr(10)}};
    EXPECT_STREQ(Name(choice.Decide("BINLOG @binlog_fragment_0, @binlog_fragment_1")), "Run");
    choice.variables.erase("binlog_fragment_1");
    EXPECT_STREQ(Name(choice.Decide("BINLOG @binlog_fragment_0, @binlog_fragment_1")), "Outside");
}

// A table of the target as SHOW CREATE TABLE shows it: its columns and what follows them.
tw::RestoreChoice::TargetDefinition ShownTable(const std::string& name, const std::string& columns,
                                               const std::string& options) {
    return {tw::RestoreChoice::TargetDefinition::Kind::Table,
            "CREATE TABLE `" + name + "` (\n  `id` int(11) NOT NULL" + columns + "\n) " + options};
}

// Rows written, locked, emptied, worked on or read are judged by what the target holds under
// the name: a table by where it keeps its rows and what they reach, as the server shows it.
TEST(RestoreChoice, ATableOfTheTargetIsJudgedByItsDefinition) {
    const std::string innodb = "ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci";
    const struct {
        const char* what;
        tw::RestoreChoice::TargetDefinition table;
        Verdict verdict;
    } tables[] = {
        {"InnoDB", ShownTable("m", "", innodb), Verdict::Run},
        {"partitioned",
         ShownTable("m", "",
                    innodb + "\n PARTITION BY RANGE (`id`)\n(PARTITION `p0` VALUES LESS THAN (10) ENGINE = InnoDB,\n"
                             " PARTITION `p1` VALUES LESS THAN MAXVALUE ENGINE = InnoDB)"),
         Verdict::Run},
        {"system-versioned", ShownTable("m", "", innodb + " WITH SYSTEM VERSIONING"), Verdict::Run},
        {"generated and computed defaults",
         ShownTable("m",
                    ",\n  `w` int(11) GENERATED ALWAYS AS (`id` * 2) VIRTUAL,\n  `v` varchar(9) DEFAULT "
                    "concat('a',trim(leading 'x' from 'xa')),\n  `e` int(11) DEFAULT extract(year from "
                    "current_timestamp()),\n  CONSTRAINT `CONSTRAINT_1` CHECK (`id` > 0)",
                    innodb),
         Verdict::Run},
        {"a sequence", ShownTable("m", ",\n  `cycle_count` bigint(21) NOT NULL", "ENGINE=InnoDB SEQUENCE=1"),
         Verdict::Run},
        {"Aria", ShownTable("m", "", "ENGINE=Aria DEFAULT CHARSET=utf8mb4 PAGE_CHECKSUM=1"), Verdict::Run},
        {"a foreign key in its database",
         ShownTable("m", ",\n  CONSTRAINT `f` FOREIGN KEY (`id`) REFERENCES `orders` (`id`)", innodb), Verdict::Run},
        {"a sequence of its database", ShownTable("m", ",\n  `n` int(11) DEFAULT nextval(`shop`.`s`)", innodb),
         Verdict::Run},
        {"a MERGE table over chosen tables",
         ShownTable("m", "", "ENGINE=MRG_MyISAM DEFAULT CHARSET=latin1 INSERT_METHOD=LAST UNION=(`a`,`shop`.`b`)"),
         Verdict::Run},
        {"a MERGE table over another database",
         ShownTable("m", "", "ENGINE=MRG_MyISAM DEFAULT CHARSET=latin1 INSERT_METHOD=LAST UNION=(`a`,`other`.`x`)"),
         Verdict::Outside},
        {"a MERGE table over a table not chosen",
         ShownTable("m", "", "ENGINE=MRG_MyISAM DEFAULT CHARSET=latin1 UNION=(`secret`)"), Verdict::Outside},
        {"a sequence of another database", ShownTable("m", ",\n  `n` int(11) DEFAULT nextval(`other`.`s`)", innodb),
         Verdict::Outside},
        {"a foreign key into another database",
         ShownTable("m", ",\n  CONSTRAINT `f` FOREIGN KEY (`id`) REFERENCES `other`.`p` (`id`)", innodb),
         Verdict::Outside},
        {"FEDERATED", ShownTable("m", "", "ENGINE=FEDERATED DEFAULT CHARSET=latin1 CONNECTION='mysql://u@h/d/t'"),
         Verdict::Outside},
        {"CONNECT", ShownTable("m", "", "ENGINE=CONNECT DEFAULT CHARSET=latin1 `TABLE_TYPE`='MYSQL' `DBNAME`='other'"),
         Verdict::Outside},
        {"SPIDER", ShownTable("m", "", "ENGINE=SPIDER DEFAULT CHARSET=latin1 COMMENT='wrapper \"mysql\", srv \"s\"'"),
         Verdict::Outside},
        {"S3", ShownTable("m", "", "ENGINE=S3 DEFAULT CHARSET=latin1"), Verdict::Outside},
        {"an engine of no known kind", ShownTable("m", "", "ENGINE=Whatever"), Verdict::Outside},
        {"CONNECTION", ShownTable("m", "", innodb + " CONNECTION='mysql://u@h/d/t'"), Verdict::Outside},
        {"DATA DIRECTORY", ShownTable("m", "", innodb + " DATA DIRECTORY='/tmp/x/'"), Verdict::Outside},
        {"INDEX DIRECTORY", ShownTable("m", "", "ENGINE=MyISAM INDEX DIRECTORY='/tmp/x/'"), Verdict::Outside},
        {"a partition's DATA DIRECTORY",
         ShownTable("m", "",
                    innodb + "\n PARTITION BY HASH (`id`)\n(PARTITION `a` DATA DIRECTORY = '/tmp/x' ENGINE = InnoDB)"),
         Verdict::Outside},
    };
    const tw::RestoreChoice::TargetDefinition table = ShownTable("a", "", "ENGINE=MyISAM");
    // What uses the rows where the table keeps them; what makes, drops or renames it does not.
    const std::vector<std::string> rows = {"INSERT INTO m VALUES (1)",
                                           "REPLACE INTO shop.m VALUES (1)",
                                           "UPDATE m SET id = 2",
                                           "DELETE FROM m",
                                           "TRUNCATE TABLE m",
                                           "LOCK TABLES orders WRITE, m WRITE",
                                           "ALTER TABLE m DISABLE KEYS",
                                           "OPTIMIZE TABLE m",
                                           "INSERT INTO orders SELECT * FROM m",
                                           "CREATE TABLE c AS SELECT * FROM m"};
    const std::vector<std::string> definitions = {"DROP TABLE m", "CREATE OR REPLACE TABLE m (id INT)",
                                                  "RENAME TABLE m TO m2"};
    for (const auto& t : tables) {
        SCOPED_TRACE(t.what);
        for (const std::string& statement : rows) {
            Choice choice;
            choice.FollowTarget();
            choice.target = {{"shop.m", t.table}, {"shop.a", table}, {"shop.b", table}};
            EXPECT_STREQ(Name(choice.Decide(statement)), Name(t.verdict)) << statement;
        }
        for (const std::string& statement : definitions) {
            Choice choice;
            choice.FollowTarget();
            choice.target = {{"shop.m", t.table}};
            EXPECT_STREQ(Name(choice.Decide(statement)), "Run") << statement;
        }
    }

    // Through a view of the target, and through a MERGE table's table in turn.
    Choice choice;
    choice.FollowTarget();
    choice.target = {{"shop.m", ShownTable("m", "", "ENGINE=MRG_MyISAM UNION=(`other`.`x`)")},
                     {"shop.v",
                      tw::RestoreChoice::TargetDefinition{
                          tw::RestoreChoice::TargetDefinition::Kind::View,
                          "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`localhost` SQL SECURITY DEFINER VIEW "
                          "`v` AS select `m`.`id` AS `id` from `m`"}},
                     {"shop.n", ShownTable("n", "", "ENGINE=MRG_MyISAM UNION=(`m`)")}};
    EXPECT_STREQ(Name(choice.Decide("INSERT INTO v VALUES (1)")), "Outside");
    EXPECT_STREQ(Name(choice.Decide("DELETE FROM n")), "Outside");
}

// An answer of the target that tells nothing (a lock hides the name, a right is missing) is no
// table: what uses the name is left out, and the name is asked again next time.
TEST(RestoreChoice, WhatTheTargetCannotTellIsNoTable) {
    Choice choice;
    choice.FollowTarget();
    choice.target = {{"shop.v", std::nullopt}};
    EXPECT_STREQ(Name(choice.Decide("LOCK TABLES v WRITE")), "Outside");
    EXPECT_STREQ(Name(choice.Decide("DELETE FROM v WHERE id = 5")), "Outside");
    const int asked = choice.asked;
    EXPECT_STREQ(Name(choice.Decide("INSERT INTO v VALUES (66)")), "Outside");
    EXPECT_EQ(choice.asked, asked + 1);
    choice.target["shop.v"] = ShownTable("v", "", "ENGINE=InnoDB");
    EXPECT_STREQ(Name(choice.Decide("INSERT INTO v VALUES (66)")), "Run");
    // A definition told is kept until a statement may change it.
    EXPECT_STREQ(Name(choice.Decide("INSERT INTO v VALUES (67)")), "Run");
    EXPECT_EQ(choice.asked, asked + 2);
}

// A trigger, a routine or an event runs its body later, with its definer's rights: it is made
// only when every statement and expression of its body (and an event's schedule) stays inside
// the chosen objects, read as any statement of the file is read. Dynamic SQL, CALL, XA and
// forms the body reader does not follow are not made.
TEST(RestoreChoice, TheBodyOfWhatTheFileMakesIsJudgedStatementByStatement) {
    ExpectVerdicts({
        // Bodies that stay inside "shop".
        {"CREATE TRIGGER t_bi BEFORE INSERT ON orders FOR EACH ROW BEGIN\n"
         "  DECLARE n INT DEFAULT 0;\n"
         "  IF NEW.total < 0 THEN SET NEW.total = 0;\n"
         "  ELSEIF NEW.total > 100 THEN SET NEW.total := 100, n = twice(NEW.total);\n"
         "  ELSE INSERT INTO audit VALUES (NEW.id);\n"
         "  END IF;\n"
         "END",
         Verdict::Run},
        {"CREATE DEFINER=`root`@`localhost` PROCEDURE `sums`(IN lim INT, OUT total INT)\n"
         "BEGIN\n"
         "  DECLARE done INT DEFAULT FALSE;\n"
         "  DECLARE a INT;\n"
         "  DECLARE c CURSOR FOR SELECT id FROM orders WHERE id < lim;\n"
         "  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = TRUE;\n"
         "  DECLARE EXIT HANDLER FOR SQLSTATE '23000', 1062, SQLEXCEPTION\n"
         "    BEGIN GET DIAGNOSTICS CONDITION 1 @m = MESSAGE_TEXT; RESIGNAL; END;\n"
         "  SET total = 0;\n"
         "  OPEN c;\n"
         "  read_loop: LOOP\n"
         "    FETCH c INTO a;\n"
         "    IF done THEN LEAVE read_loop; END IF;\n"
         "    SET total = total + a;\n"
         "    ITERATE read_loop;\n"
         "  END LOOP read_loop;\n"
         "  CLOSE c;\n"
         "  START TRANSACTION; UPDATE audit SET n = total; COMMIT;\n"
         "END",
         Verdict::Run},
        {"CREATE FUNCTION `grade`(n INT) RETURNS varchar(20) CHARSET utf8mb4 COLLATE utf8mb4_general_ci\n"
         "    READS SQL DATA\n    DETERMINISTIC\n    COMMENT 'a grade'\n"
         "BEGIN\n"
         "  DECLARE i, s INT DEFAULT (SELECT COUNT(*) FROM orders);\n"
         "  w: WHILE i > 0 DO SET i = i - 1; END WHILE w;\n"
         "  REPEAT SET s = s + 1; UNTIL s > CASE WHEN n > 1 THEN 2 ELSE 3 END END REPEAT;\n"
         "  CASE n WHEN 1 THEN RETURN 'one';\n"
         "    WHEN 2 THEN BEGIN DECLARE x INT; SET x = 2; RETURN x; END;\n"
         "    ELSE SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no grade';\n"
         "  END CASE;\n"
         "  RETURN (SELECT MAX(total) FROM audit);\n"
         "END",
         Verdict::Run},
        {"CREATE AGGREGATE FUNCTION agg(x INT) RETURNS INT BEGIN DECLARE s INT DEFAULT 0; "
         "DECLARE CONTINUE HANDLER FOR NOT FOUND RETURN s; LOOP FETCH GROUP NEXT ROW; SET s = s + x; END LOOP; END",
         Verdict::Run},
        {"CREATE PROCEDURE p() SELECT * FROM orders", Verdict::Run},
        {"CREATE PROCEDURE p() CREATE OR REPLACE VIEW vv AS SELECT * FROM orders", Verdict::Run},
        {"/*!50106 CREATE*/ /*!50117 DEFINER=`root`@`localhost`*/ /*!50106 EVENT `e` ON SCHEDULE EVERY 1 DAY STARTS "
         "CURRENT_TIMESTAMP + INTERVAL 1 HOUR ENDS '2031-01-01' ON COMPLETION NOT PRESERVE DISABLE ON SLAVE "
         "COMMENT 'nightly' DO DELETE FROM audit */",
         Verdict::Run},
        {"ALTER EVENT e ON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 DAY DO INSERT INTO audit VALUES (1)",
         Verdict::Run},
        {"ALTER EVENT e RENAME TO e2 DISABLE COMMENT 'kept'", Verdict::Run},
        // A trigger that changes or copies another database's rows, or account hashes.
        {"CREATE TRIGGER d AFTER INSERT ON orders FOR EACH ROW DELETE FROM other.x", Verdict::Outside},
        {"CREATE TRIGGER c BEFORE INSERT ON orders FOR EACH ROW INSERT INTO audit SELECT * FROM other.x",
         Verdict::Outside},
        {"CREATE TRIGGER h BEFORE INSERT ON orders FOR EACH ROW "
         "SET NEW.note = (SELECT authentication_string FROM mysql.user WHERE User = 'root' LIMIT 1)",
         Verdict::Outside},
        {"CREATE TRIGGER a AFTER UPDATE ON orders FOR EACH ROW BEGIN IF NEW.total <> OLD.total THEN "
         "INSERT INTO other.audit VALUES (NEW.id); END IF; END",
         Verdict::Outside},
        {"/*!50003 CREATE*/ /*!50003 TRIGGER t AFTER INSERT ON orders FOR EACH ROW BEGIN /*!40000 DELETE FROM "
         "other.x; */ END */",
         Verdict::Outside},
        {"CREATE TRIGGER t AFTER INSERT ON other.x FOR EACH ROW INSERT INTO audit VALUES (1)", Verdict::Outside},
        // What runs a procedure, dynamic SQL, XA, or another body.
        {"CREATE FUNCTION f() RETURNS INT MODIFIES SQL DATA BEGIN CALL shop.p(); RETURN 1; END", Verdict::Outside},
        {"CREATE DEFINER=`root`@`localhost` PROCEDURE `p`()\nBEGIN\n  PREPARE s FROM @q;\n  EXECUTE s;\nEND",
         Verdict::Outside},
        {"CREATE PROCEDURE p() EXECUTE IMMEDIATE 'DROP TABLE other.x'", Verdict::Outside},
        {"CREATE PROCEDURE p() BEGIN XA START 'x'; INSERT INTO audit VALUES (1); XA END 'x'; END", Verdict::Outside},
        {"CREATE PROCEDURE p() CREATE EVENT e ON SCHEDULE AT NOW() DO DELETE FROM audit", Verdict::Outside},
        // Every part of a body is read: handlers, defaults, cursors, conditions, values.
        {"CREATE PROCEDURE p() BEGIN DECLARE EXIT HANDLER FOR SQLEXCEPTION DELETE FROM other.x; "
         "INSERT INTO audit VALUES (1); END",
         Verdict::Outside},
        {"CREATE PROCEDURE p() BEGIN DECLARE n INT DEFAULT (SELECT COUNT(*) FROM other.x); END", Verdict::Outside},
        {"CREATE PROCEDURE p() BEGIN DECLARE c CURSOR FOR SELECT * FROM secret; OPEN c; END", Verdict::Outside},
        {"CREATE FUNCTION f() RETURNS INT RETURN (SELECT COUNT(*) FROM other.x)", Verdict::Outside},
        {"CREATE FUNCTION f() RETURNS INT RETURN hidden()", Verdict::Outside},
        {"CREATE PROCEDURE p() BEGIN IF hidden() THEN SELECT 1; END IF; END", Verdict::Outside},
        {"CREATE PROCEDURE p() BEGIN IF CASE WHEN 1 THEN 1 END THEN DELETE FROM other.x; END IF; END",
         Verdict::Outside},
        {"CREATE PROCEDURE p() BEGIN WHILE (SELECT COUNT(*) FROM other.x) > 0 DO SELECT 1; END WHILE; END",
         Verdict::Outside},
        {"CREATE PROCEDURE p() BEGIN REPEAT SELECT 1; UNTIL other.f() END REPEAT; END", Verdict::Outside},
        {"CREATE PROCEDURE p() BEGIN CASE (SELECT 1 FROM other.x) WHEN 1 THEN SELECT 1; END CASE; END",
         Verdict::Outside},
        {"CREATE PROCEDURE p() SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
         "(SELECT authentication_string FROM mysql.user LIMIT 1)",
         Verdict::Outside},
        {"CREATE PROCEDURE p() BEGIN DECLARE x INT; SET x = 1, @y = (SELECT 1 FROM other.x); END", Verdict::Outside},
        // A SET of what is no variable of the body is a SET of the session's settings.
        {"CREATE PROCEDURE p() BEGIN SET sql_log_bin = 0; DELETE FROM audit; END", Verdict::Outside},
        {"CREATE PROCEDURE p() BEGIN BEGIN DECLARE sql_log_bin INT; END; SET sql_log_bin = 0; END", Verdict::Outside},
        {"CREATE PROCEDURE p() BEGIN DECLARE a INT; SET a = 1, GLOBAL max_connections = 1; END", Verdict::Outside},
        {"CREATE PROCEDURE p() BEGIN DECLARE sql_log_bin INT; SET SESSION sql_mode = '', sql_log_bin = 0; END",
         Verdict::Outside},
        // An event's schedule is computed as it is made; its body runs later.
        {"CREATE EVENT e ON SCHEDULE AT CURRENT_TIMESTAMP DO INSERT INTO other.x VALUES (1)", Verdict::Outside},
        {"CREATE EVENT e ON SCHEDULE AT hidden() DO DELETE FROM audit", Verdict::Outside},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY STARTS other.f() DO DELETE FROM audit", Verdict::Outside},
        {"ALTER EVENT e DO DELETE FROM other.x", Verdict::Outside},
        {"ALTER EVENT e ON SCHEDULE AT (SELECT MAX(d) FROM other.x)", Verdict::Outside},
        // The body the target holds, which the file does not show, woken.
        {"ALTER EVENT e ENABLE", Verdict::Outside},
        {"ALTER EVENT e ON SCHEDULE AT CURRENT_TIMESTAMP", Verdict::Outside},
        // Forms the body reader does not follow.
        {"CREATE PROCEDURE p() FOR i IN 1..3 DO INSERT INTO audit VALUES (i); END FOR", Verdict::Outside},
        {"CREATE PROCEDURE p() BEGIN END; DELETE FROM other.x", Verdict::Outside},
        {"CREATE PROCEDURE p(IN a INT DEFAULT 1) SELECT a", Verdict::Outside},
        {"CREATE PROCEDURE p() BEGIN INSERT INTO audit VALUES (1) END", Verdict::Outside},
        // What a procedure shows goes to its caller, read with its definer's rights.
        {"CREATE PROCEDURE p() SHOW GRANTS FOR 'root'@'localhost'", Verdict::Outside},
    });
    // Under ORACLE a body is another language.
    ExpectVerdicts({{"CREATE PROCEDURE p AS BEGIN NULL; END", Verdict::Outside}}, "ORACLE");
    // Executable comments count in a body as the server counts them.
    const tw::SqlReading maria{.version = 100611, .mariaDb = true};
    ExpectVerdicts({{"CREATE TRIGGER t BEFORE INSERT ON orders FOR EACH ROW BEGIN /*!999999 DELETE FROM other.x; */ "
                     "INSERT INTO audit VALUES (1); END",
                     Verdict::Run},
                    {"CREATE TRIGGER t BEFORE INSERT ON orders FOR EACH ROW BEGIN /*!100000 DELETE FROM other.x; */ "
                     "INSERT INTO audit VALUES (1); END",
                     Verdict::Outside}},
                   "", "utf8mb4", maria);
}

// A view's query runs whenever the view is read, with its definer's rights: the view is made
// only when what the query reads and runs is chosen, and what it reads stays inside as the
// destination holds it.
TEST(RestoreChoice, AViewIsMadeOnlyWhenWhatItsQueryReadsAndRunsIsChosen) {
    const std::vector<Case> cases = {
        {"CREATE VIEW v AS SELECT User, authentication_string FROM mysql.user", Verdict::Outside},
        {"CREATE OR REPLACE VIEW v AS SELECT * FROM other.x", Verdict::Outside},
        {"ALTER VIEW v AS SELECT * FROM secret", Verdict::Outside},
        {"CREATE VIEW v AS SELECT hidden(1) AS h", Verdict::Outside},
        {"CREATE VIEW v AS SELECT `other`.`f`(1) AS h", Verdict::Outside},
        {"CREATE VIEW v AS SELECT NEXTVAL(other.s)", Verdict::Outside},
        {"CREATE VIEW v AS SELECT * FROM information_schema.tables", Verdict::Outside},
        {"CREATE VIEW v AS SELECT id FROM orders WHERE id IN (SELECT id FROM other.x)", Verdict::Outside},
        {"CREATE VIEW v AS SELECT * FROM vo", Verdict::Outside},
        {"CREATE VIEW v AS SELECT * FROM vin", Verdict::Run},
        {"CREATE VIEW v AS SELECT o.id, twice(a.n) FROM orders o JOIN audit a USING (id)", Verdict::Run},
        {"CREATE VIEW v AS WITH c AS (SELECT 1 AS n) SELECT n FROM c", Verdict::Run},
        {"/*!50001 CREATE ALGORITHM=UNDEFINED */ /*!50013 DEFINER=`root`@`%` SQL SECURITY DEFINER */ "
         "/*!50001 VIEW `v` AS select `t`.`id` AS `id`,`twice`(`t`.`id`) AS `d` from `orders` `t` where `t`.`id` > 1 "
         "*/",
         Verdict::Run},
    };
    for (const Case& c : cases) {
        Choice choice;
        // The destination's views: one over another database, one over a chosen table.
        choice.views[{"shop", "vo"}] =
            "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`%` SQL SECURITY DEFINER VIEW `shop`.`vo` AS "
            "select `other`.`x`.`id` AS `id` from `other`.`x`";
        choice.views[{"shop", "vin"}] =
            "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`%` SQL SECURITY DEFINER VIEW `shop`.`vin` AS "
            "select `shop`.`orders`.`id` AS `id` from `shop`.`orders`";
        EXPECT_STREQ(Name(choice.Decide(c.statement)), Name(c.verdict)) << c.statement;
    }
    // What a body writes through a view is what the view reads.
    Choice body;
    body.views[{"shop", "vo"}] = "CREATE VIEW `shop`.`vo` AS select `other`.`x`.`id` AS `id` from `other`.`x`";
    EXPECT_STREQ(Name(body.Decide("CREATE TRIGGER t AFTER INSERT ON orders FOR EACH ROW DELETE FROM vo")), "Outside");
    EXPECT_STREQ(Name(body.Decide("CREATE TRIGGER t AFTER INSERT ON orders FOR EACH ROW DELETE FROM audit")), "Run");
}

TEST(StringLiteralValue, ReadsEscapesAsTheServerDoes) {
    const std::pair<std::string, std::string> cases[] = {
        {"'plain'", "plain"},   {"'it''s'", "it's"},
        {"\"a\\\"b\"", "a\"b"}, {"'a\\nb\\tc\\0'", std::string("a\nb\tc\0", 6)},
        {"'oth\\er'", "other"}, {"'50\\%'", "50\\%"},
        {"'cut", "cut"},
    };
    for (const auto& [literal, value] : cases) EXPECT_EQ(tw::StringLiteralValue(literal), value) << literal;
}

}  // namespace

namespace {

// A trigger of the target on `table` of "shop", as the catalogue shows it.
tw::RestoreChoice::TargetTrigger ShownTrigger(const std::string& table, const std::string& name, unsigned events,
                                              const std::string& body, const std::string& sqlMode = "") {
    return {table, name, events, sqlMode,
            "CREATE TRIGGER `" + name + "` AFTER INSERT ON `" + table + "` FOR EACH ROW " + body};
}

tw::RestoreChoice::TargetFunction ShownFunction(const std::string& name, const std::string& body) {
    return {true, "", "CREATE DEFINER=`root`@`localhost` FUNCTION `" + name + "`() RETURNS int(11)\n" + body};
}

using Why = tw::RestoreChoice::Reason::Kind;

}  // namespace

// The target's triggers on a table whose rows a statement writes run with it: one that fires on
// what the statement does to the rows must stay inside, read under its own sql_mode; one that
// cannot be told of leaves the statement out. The cause is told.
TEST(RestoreChoice, TheTargetsTriggersOnTheRowsWrittenAreJudged) {
    const auto added = tw::kRowsAdded;
    const auto deleted = tw::kRowsDeleted;
    const tw::SqlReading sensitive{.version = 101100, .mariaDb = true, .names = tw::NameCase::Exact};
    const struct {
        const char* what;
        std::vector<tw::RestoreChoice::TargetTrigger> triggers;
        std::vector<Case> cases;
    } tables[] = {
        {"on deletes, reaching another database",
         {ShownTrigger("orders", "gone", deleted, "DELETE FROM other.x")},
         {{"INSERT INTO orders VALUES (1)", Verdict::Run},
          {"UPDATE orders SET id = 2", Verdict::Run},
          {"TRUNCATE TABLE orders", Verdict::Run},
          {"DELETE FROM orders", Verdict::Outside},
          {"REPLACE INTO orders VALUES (1)", Verdict::Outside},
          {"DELETE o FROM orders AS o JOIN audit USING (id)", Verdict::Outside}}},
        {"on inserts, through a function that reaches another database",
         {ShownTrigger("orders", "copy", added, "INSERT INTO audit VALUES (leaky())")},
         {{"INSERT INTO orders VALUES (1)", Verdict::Outside},
          {"INSERT INTO orders VALUES (1) ON DUPLICATE KEY UPDATE id = 2", Verdict::Outside},
          {"DELETE FROM orders", Verdict::Run}}},
        {"on inserts, writing the chosen database only",
         {ShownTrigger("orders", "note", added, "BEGIN INSERT INTO audit VALUES (NEW.id); SET NEW.total = twice(1); END")},
         {{"INSERT INTO orders VALUES (1)", Verdict::Run}, {"INSERT INTO vorders VALUES (1)", Verdict::Run}}},
        {"on a table the server tells apart",
         {ShownTrigger("Orders", "other_case", added, "DELETE FROM other.x")},
         {{"INSERT INTO orders VALUES (1)", Verdict::Run}}},
        {"made under NO_BACKSLASH_ESCAPES, where the backslash ends the literal",
         {ShownTrigger("orders", "mode", added, "BEGIN SET @a = 'p\\'; DELETE FROM other.x; SET @b = 2 # '\n; END",
                       "NO_BACKSLASH_ESCAPES")},
         {{"INSERT INTO orders VALUES (1)", Verdict::Outside}}},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.what);
        for (const Case& c : t.cases) {
            Choice choice(sensitive);
            choice.FollowTarget();
            choice.FollowObjects();
            choice.views[{"shop", "vorders"}] = "CREATE VIEW `vorders` AS select `id` AS `id` from `shop`.`orders`";
            choice.target["shop.orders"] = ShownTable("orders", "", "ENGINE=InnoDB");
            choice.triggers["shop.orders"] = t.triggers;
            choice.functions["shop.leaky"] = ShownFunction("leaky", "RETURN (SELECT COUNT(*) FROM other.x)");
            choice.functions["shop.twice"] = ShownFunction("twice", "RETURN 2");
            EXPECT_STREQ(Name(choice.Decide(c.statement)), Name(c.verdict)) << c.statement;
            if (c.verdict == Verdict::Outside) {
                EXPECT_EQ(choice.Why().kind, Why::Trigger) << c.statement;
                EXPECT_EQ(choice.Why().name, t.triggers.front().name) << c.statement;
            }
        }
    }

    // What cannot be read of the triggers is no "none", and is asked again.
    Choice choice;
    choice.FollowObjects();
    choice.target["shop.orders"] = ShownTable("orders", "", "ENGINE=InnoDB");
    choice.triggers["shop.orders"] = std::nullopt;
    EXPECT_STREQ(Name(choice.Decide("INSERT INTO orders VALUES (1)")), "Outside");
    EXPECT_EQ(choice.Why().kind, Why::TriggersUnknown);
    EXPECT_EQ(choice.Why().failure, "Error NO. 1 \"unreadable\"");
    choice.triggers["shop.orders"] = std::vector<tw::RestoreChoice::TargetTrigger>{};
    EXPECT_STREQ(Name(choice.Decide("INSERT INTO orders VALUES (1)")), "Run");
    // Told once, kept until a statement may change the triggers.
    const int asked = choice.askedObjects;
    choice.triggers["shop.orders"] = {{ShownTrigger("orders", "late", added, "DELETE FROM other.x")}};
    EXPECT_STREQ(Name(choice.Decide("INSERT INTO orders VALUES (2)")), "Run");
    EXPECT_EQ(choice.askedObjects, asked);
    EXPECT_STREQ(Name(choice.Decide("CREATE TRIGGER t2 BEFORE INSERT ON audit FOR EACH ROW SET NEW.n = 1")), "Run");
    EXPECT_STREQ(Name(choice.Decide("INSERT INTO orders VALUES (3)")), "Outside");
}

// A chosen stored function runs the body the target holds under its name, with its definer's
// rights: a call from a statement, a view or a body stays inside only when that body does, all
// the way down. One the target does not show its body of, or that uses itself, does not.
TEST(RestoreChoice, TheTargetsStoredFunctionsAreJudgedByTheirBodies) {
    const std::vector<Case> cases = {
        {"INSERT INTO orders VALUES (leaky())", Verdict::Outside},
        {"SELECT calls_leaky() INTO @n", Verdict::Outside},
        {"INSERT INTO orders SELECT n FROM vleaky", Verdict::Outside},
        {"CREATE VIEW v AS SELECT calls_leaky() AS n", Verdict::Outside},
        {"CREATE TRIGGER t BEFORE INSERT ON orders FOR EACH ROW SET NEW.total = leaky()", Verdict::Outside},
        {"DO loops()", Verdict::Outside},
        {"DO unshown()", Verdict::Outside},
        {"INSERT INTO orders VALUES (calls_twice())", Verdict::Run},
        {"CREATE VIEW v AS SELECT calls_twice() AS n", Verdict::Run},
        // Not there: the call fails, unless a definition of the target makes it.
        {"DO nowhere()", Verdict::Run},
        {"INSERT INTO orders SELECT n FROM vnowhere", Verdict::Outside},
    };
    for (const Case& c : cases) {
        Choice choice;
        choice.FollowTarget();
        choice.FollowObjects();
        choice.functions["shop.leaky"] = ShownFunction("leaky", "BEGIN DELETE FROM other.x; RETURN 1; END");
        choice.functions["shop.calls_leaky"] = ShownFunction("calls_leaky", "RETURN leaky() + 1");
        choice.functions["shop.twice"] = ShownFunction("twice", "RETURN (SELECT COUNT(*) * 2 FROM orders)");
        choice.functions["shop.calls_twice"] = ShownFunction("calls_twice", "RETURN twice() + twice()");
        choice.functions["shop.loops"] = ShownFunction("loops", "RETURN loops2()");
        choice.functions["shop.loops2"] = ShownFunction("loops2", "RETURN loops()");
        choice.functions["shop.unshown"] = std::nullopt;
        choice.views[{"shop", "vleaky"}] = "CREATE VIEW `vleaky` AS select `leaky`() AS `n`";
        choice.views[{"shop", "vnowhere"}] = "CREATE VIEW `vnowhere` AS select `nowhere`() AS `n`";
        EXPECT_STREQ(Name(choice.Decide(c.statement)), Name(c.verdict)) << c.statement;
    }
    Choice choice;
    choice.FollowObjects();
    choice.functions["shop.leaky"] = ShownFunction("leaky", "BEGIN DELETE FROM other.x; RETURN 1; END");
    choice.functions["shop.calls_leaky"] = ShownFunction("calls_leaky", "RETURN leaky() + 1");
    EXPECT_STREQ(Name(choice.Decide("DO calls_leaky()")), "Outside");
    EXPECT_EQ(choice.Why().kind, Why::Function);
    EXPECT_EQ(choice.Why().name, "calls_leaky");
    choice.functions["shop.unshown"] = std::nullopt;
    EXPECT_STREQ(Name(choice.Decide("DO unshown()")), "Outside");
    EXPECT_EQ(choice.Why().kind, Why::FunctionUnknown);
    EXPECT_EQ(choice.Why().failure, "Error NO. 2 \"unreadable\"");
}

// A change of a parent's rows under checked foreign keys changes the rows of the tables that
// reference it with an action: each must be chosen, and so on along their own keys. What adds
// rows, or runs with the checks off, asks nothing.
TEST(RestoreChoice, ACascadeReachesOnlyChosenTables) {
    using Child = tw::RestoreChoice::TargetChild;
    const auto deleted = tw::kRowsDeleted;
    const auto updated = tw::kRowsUpdated;
    const std::map<std::string, std::optional<std::vector<Child>>> keys = {
        {"shop.orders", {{{"other", "lines", "shop", "orders", deleted, 0}}}},
        {"shop.tree", {{{"shop", "tree", "shop", "tree", deleted, updated}}}},
        {"shop.a", {{{"shop", "b", "shop", "a", deleted, updated}}}},
        {"shop.b", {{{"shop", "secret", "shop", "b", deleted, 0}}}},
        {"shop.c", {{{"other", "lines", "shop", "C", deleted, 0}}}},
        {"shop.unknown", std::nullopt},
    };
    const struct {
        const char* statement;
        bool checks;
        Verdict verdict;
        Why why;
    } cases[] = {
        {"DELETE FROM orders", true, Verdict::Outside, Why::Child},
        {"REPLACE INTO orders VALUES (1)", true, Verdict::Outside, Why::Child},
        {"UPDATE orders SET id = 2", true, Verdict::Run, Why::None},
        {"DELETE FROM orders", false, Verdict::Run, Why::None},
        {"INSERT INTO orders VALUES (1)", true, Verdict::Run, Why::None},
        {"DELETE FROM tree", true, Verdict::Run, Why::None},
        {"UPDATE a SET id = 2", true, Verdict::Run, Why::None},
        {"DELETE FROM a", true, Verdict::Outside, Why::Child},
        {"DELETE FROM c", true, Verdict::Run, Why::None},
        {"DELETE FROM unknown", true, Verdict::Outside, Why::ChildrenUnknown},
        // Made, it deletes nothing: it is judged as it fires (below).
        {"CREATE TRIGGER t AFTER INSERT ON audit FOR EACH ROW DELETE FROM orders", true, Verdict::Run, Why::None},
    };
    const tw::SqlReading sensitive{.version = 101100, .mariaDb = true, .names = tw::NameCase::Exact};
    for (const auto& c : cases) {
        Choice choice(sensitive, {"", "utf8mb4", c.checks});
        choice.FollowObjects();
        choice.children = keys;
        for (const char* table : {"orders", "tree", "a", "b", "c", "unknown"})
            choice.target[std::string("shop.") + table] = ShownTable(table, "", "ENGINE=InnoDB");
        EXPECT_STREQ(Name(choice.Decide(c.statement)), Name(c.verdict)) << c.statement;
        EXPECT_EQ(choice.Why().kind, c.why) << c.statement;
    }
    // A trigger of the target fires in the session that writes its table, under its checks,
    // unless its body turns them on.
    const struct {
        const char* body;
        bool checks;
        Verdict verdict;
    } fired[] = {
        {"DELETE FROM orders", true, Verdict::Outside},
        {"DELETE FROM orders", false, Verdict::Run},
        {"BEGIN SET foreign_key_checks = 1; DELETE FROM orders; END", false, Verdict::Outside},
    };
    for (const auto& f : fired) {
        Choice choice(sensitive, {"", "utf8mb4", f.checks});
        choice.FollowObjects();
        choice.children = keys;
        for (const char* table : {"orders", "audit"})
            choice.target[std::string("shop.") + table] = ShownTable(table, "", "ENGINE=InnoDB");
        choice.triggers["shop.audit"] =
            std::vector<tw::RestoreChoice::TargetTrigger>{ShownTrigger("audit", "t", tw::kRowsAdded, f.body)};
        EXPECT_STREQ(Name(choice.Decide("INSERT INTO audit VALUES (1)")), Name(f.verdict)) << f.body;
        EXPECT_EQ(choice.Why().kind, f.verdict == Verdict::Run ? Why::None : Why::Trigger) << f.body;
    }
    Choice choice;
    choice.FollowObjects();
    choice.target["shop.orders"] = ShownTable("orders", "", "ENGINE=InnoDB");
    EXPECT_STREQ(Name(choice.Decide("INSERT INTO orders VALUES (1)")), "Run");
    EXPECT_EQ(choice.askedObjects, 1);  // its triggers only

    // The rows events of a BINLOG statement check foreign keys as their own flags say, whatever
    // the session's setting.
    for (const bool checked : {true, false}) {
        Choice events(sensitive, {"", "utf8mb4", !checked});
        events.FollowObjects();
        events.children = keys;
        events.target["shop.orders"] = ShownTable("orders", "", "ENGINE=InnoDB");
        const std::string deletes = Format() + TableMap("shop", "orders") + Rows(32, checked ? 1 : 3);
        EXPECT_STREQ(Name(events.Decide("BINLOG '\n" + tw::EncodeBase64(deletes) + "\n'")),
                     checked ? "Outside" : "Run");
    }
}
