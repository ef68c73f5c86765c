// The statement classifier and its catalogue: keywords at the start of a statement, whole
// identifiers with their exact bytes, and transactions that commit or roll back what they did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/SqlScriptParser.h"

namespace {

// The return code and the three out-values of one ClassifyStatement call, compared as one value by
// the defaulted equality. In the cases below rc is 0 where a statement was classified and 1 where
// it named no object the parser could place, such as CREATE INDEX or an unqualified table with no
// current database.
struct Result {
    int rc;
    int kind;
    std::string object;
    std::string database;
    bool operator==(const Result&) const = default;
};

// Lets gtest print all four fields of a Result when an expectation fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Result& r) {
    return os << "{rc " << r.rc << ", kind " << r.kind << ", '" << r.object << "', '" << r.database << "'}";
}

// Starts from a zeroed Result and hands its fields to the parser as out-parameters, so each
// expectation compares whatever the call wrote over zeros and empty strings.
Result Classify(CSqlScriptParser& parser, const std::string& statement) {
    Result r{};
    r.rc = parser.ClassifyStatement(r.kind, r.object, statement, r.database);
    return r;
}

// Walks the catalogue's database nodes and their objects with exact byte comparison and returns
// the first match, or nullptr. Names that the parser merged by case can therefore be found only by
// the spelling they were first met with.
const TScriptObjectEntry* Entry(const CSqlScriptParser& parser, const std::string& database, const std::string& name) {
    for (const auto& node : parser.Catalogue)
        if (node.Name == database)
            for (const auto& entry : node.Objects)
                if (entry.Name == name) return &entry;
    return nullptr;
}

// The name field becomes the gtest name through the lambda closing INSTANTIATE_TEST_SUITE_P, so it
// must be unique and a valid identifier.
struct ClassifyCase {
    const char* name;
    std::string statement;
    Result expected;
};

class AfterUseShop : public ::testing::TestWithParam<ClassifyCase> {};

// Every case gets a fresh parser that has first run USE `shop`, so unqualified names resolve to
// "shop". The last two checks require the current database to stay "shop" afterwards, including
// after StockCreateDatabase: CREATE DATABASE reports the new database but does not switch to it.
TEST_P(AfterUseShop, ClassifiesTheStatement) {
    CSqlScriptParser parser;
    ASSERT_EQ(Classify(parser, "USE `shop`"), (Result{0, SQL_KIND_DATABASE, "shop", "shop"}));
    EXPECT_EQ(Classify(parser, GetParam().statement), GetParam().expected);
    ASSERT_NE(parser.CurrentDatabaseName(), nullptr);
    EXPECT_EQ(*parser.CurrentDatabaseName(), "shop");
}

// In these cases the kind is 0 for tables and sequences, 1 for views, 2 for triggers, 3 for
// procedures, 4 for functions and 5 for events, the same numbers ExportCatalogue's lists carry.
// Kinds are found only from leading keywords, comments and version comments, and never from text
// inside names or strings.
INSTANTIATE_TEST_SUITE_P(
    Cases, AfterUseShop,
    ::testing::Values(
        ClassifyCase{"CreateTable", "CREATE TABLE `orders` (", {0, 0, "orders", "shop"}},
        ClassifyCase{"VersionComment", "/*!40000 ALTER TABLE `orders` DISABLE KEYS */", {0, 0, "orders", "shop"}},
        ClassifyCase{"Update", "UPDATE `orders` SET a=1 WHERE id=2", {0, 0, "orders", "shop"}},
        ClassifyCase{"Unlock", "UNLOCK TABLES", {0, SQL_KIND_OTHER, "", ""}},
        ClassifyCase{"CreateIndex", "CREATE INDEX i ON t (a)", {1, SQL_KIND_OTHER, "", ""}},
        // Sequences are tables to the server and to a dump.
        ClassifyCase{"CreateSequence", "CREATE SEQUENCE s START WITH 1", {0, 0, "s", "shop"}},
        ClassifyCase{"CreateOrReplaceSequence",
                     "CREATE OR REPLACE SEQUENCE IF NOT EXISTS `stock`.`s` ENGINE=InnoDB",
                     {0, 0, "s", "stock"}},
        ClassifyCase{"DropSequence", "DROP SEQUENCE IF EXISTS `s`", {0, 0, "s", "shop"}},
        ClassifyCase{"AlterSequence", "ALTER SEQUENCE `s` RESTART WITH 5", {0, 0, "s", "shop"}},
        ClassifyCase{"IndexOnATableNamedLikeAKind", "CREATE INDEX i ON sequence (a)", {1, SQL_KIND_OTHER, "", ""}},
        ClassifyCase{"LockTables", "LOCK TABLES `orders` WRITE", {0, 0, "orders", "shop"}},
        ClassifyCase{"InsertIgnore", "INSERT IGNORE INTO `orders` VALUES (1)", {0, 0, "orders", "shop"}},
        ClassifyCase{"InsertDelayed", "INSERT DELAYED INTO orders VALUES (1)", {0, 0, "orders", "shop"}},
        ClassifyCase{"Replace", "REPLACE INTO `orders` (a) VALUES (1)", {0, 0, "orders", "shop"}},
        ClassifyCase{"DeleteFrom", "DELETE FROM `orders` WHERE 1", {0, 0, "orders", "shop"}},
        ClassifyCase{"DropTable", "DROP TABLE IF EXISTS `orders`", {0, 0, "orders", "shop"}},
        ClassifyCase{"Qualified", "INSERT INTO `stock`.`items` VALUES (1)", {0, 0, "items", "stock"}},
        ClassifyCase{"BareQualified", "INSERT INTO stock.items VALUES (1)", {0, 0, "items", "stock"}},
        // Keywords count only at the start: "warehouse " holds "use ", "INSERT INTO" names a table.
        ClassifyCase{"UseInsideAName", "INSERT INTO warehouse VALUES ('use x')", {0, 0, "warehouse", "shop"}},
        ClassifyCase{"KeywordLaterInText", "SELECT 'create table x (' FROM dual", {0, SQL_KIND_OTHER, "", ""}},
        ClassifyCase{"UnicodeName", "CREATE TABLE `caf\xC3\xA9` (", {0, 0, "caf\xC3\xA9", "shop"}},
        ClassifyCase{"DollarName", "CREATE TABLE a$b (", {0, 0, "a$b", "shop"}},
        ClassifyCase{"BlankInName", "INSERT INTO `order items` VALUES (1)", {0, 0, "order items", "shop"}},
        ClassifyCase{"DotsAndParensInNames", "CREATE TABLE `my.db`.`t(1)` (", {0, 0, "t(1)", "my.db"}},
        ClassifyCase{"DoubledBackquote", "CREATE TABLE `we``ird` (", {0, 0, "we`ird", "shop"}},
        ClassifyCase{"DashCommentLine", "-- CREATE TABLE x (", {0, SQL_KIND_OTHER, "", ""}},
        ClassifyCase{"CommentsBeforeKeyword",
                     "/* note */ -- line\n# other\nINSERT INTO `orders` VALUES (1)",
                     {0, 0, "orders", "shop"}},
        ClassifyCase{"StockTrigger",
                     "/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER `trg` BEFORE INSERT "
                     "ON `orders` FOR EACH ROW SET NEW.a = 1 */",
                     {0, 2, "trg", "shop"}},
        ClassifyCase{"DefinerCurrentUser",
                     "CREATE DEFINER=CURRENT_USER TRIGGER `trg` BEFORE INSERT ON `t`",
                     {0, 2, "trg", "shop"}},
        ClassifyCase{"DefinerWithParens",
                     "CREATE DEFINER=CURRENT_USER() FUNCTION f() RETURNS INT RETURN 1",
                     {0, 4, "f", "shop"}},
        ClassifyCase{"DefinerNamedLikeAKind", "CREATE DEFINER=view@localhost PROCEDURE `p`()", {0, 3, "p", "shop"}},
        ClassifyCase{"StockProcedure",
                     "CREATE DEFINER=`root`@`127.0.0.1` PROCEDURE `p`(IN x INT)\nBEGIN\n  -- note (\n  SELECT 1;\nEND",
                     {0, 3, "p", "shop"}},
        ClassifyCase{"StockView",
                     "/*!50001 CREATE ALGORITHM=UNDEFINED */\n/*!50013 DEFINER=`root`@`localhost` SQL SECURITY "
                     "DEFINER */\n/*!50001 VIEW `v` AS select 1 AS `a` */",
                     {0, 1, "v", "shop"}},
        ClassifyCase{"StockEvent",
                     "/*!50106 CREATE*/ /*!50117 DEFINER=`root`@`localhost`*/ /*!50106 EVENT `e` ON SCHEDULE EVERY 1 "
                     "DAY DO UPDATE t SET a = 1 */",
                     {0, 5, "e", "shop"}},
        ClassifyCase{"StockDropProcedure", "/*!50003 DROP PROCEDURE IF EXISTS `p` */", {0, 3, "p", "shop"}},
        ClassifyCase{"DropFunction", "DROP FUNCTION IF EXISTS f", {0, 4, "f", "shop"}},
        ClassifyCase{"DropEvent", "DROP EVENT IF EXISTS `e`", {0, 5, "e", "shop"}},
        ClassifyCase{"DropView", "/*!50001 DROP VIEW IF EXISTS `v`*/", {0, 1, "v", "shop"}},
        ClassifyCase{
            "BinlogPrefix", "SET @sql = CONCAT(\"UPDATE `stock`.`items` SET \", @a)", {0, 0, "items", "stock"}},
        ClassifyCase{"StockCreateDatabase",
                     "CREATE DATABASE /*!32312 IF NOT EXISTS*/ `new` /*!40100 DEFAULT CHARACTER SET utf8mb4 */",
                     {0, SQL_KIND_DATABASE, "new", "new"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no USE, an unqualified CREATE TABLE returns 1 and adds nothing. A qualified name adds a
// node for db2 and its table, but it still leaves no current database.
TEST(Classifier, NeedsADatabaseForAnObject) {
    CSqlScriptParser parser;
    EXPECT_EQ(Classify(parser, "CREATE TABLE t ("), (Result{1, SQL_KIND_OTHER, "", ""}));
    EXPECT_TRUE(parser.Catalogue.empty());
    EXPECT_EQ(Classify(parser, "CREATE TABLE `db2`.`t` ("), (Result{0, 0, "t", "db2"}));
    EXPECT_EQ(parser.CurrentDatabaseName(), nullptr);
    ASSERT_EQ(parser.Catalogue.size(), 1u);
    EXPECT_NE(Entry(parser, "db2", "t"), nullptr);
}

// The catalogue holds names as one only where the server takes them for one: databases,
// tables, views and triggers that differ in case only are two (lower_case_table_names=0, or no
// server asked, as in the analysis of a file) or one (1 or 2); routines and events are one
// everywhere. Each keeps the spelling it was first met with.
TEST(Classifier, NamesAreComparedAsTheServerComparesThemAndKeptExactly) {
    // For each NameCase, the database nodes and the objects of "shop" that the catalogue should
    // end up with, listed in the order they were first met.
    const struct {
        tw::NameCase names;
        std::string insertedInto;  // the database "INSERT INTO orders" after "use SHOP" is placed in
        std::vector<std::string> databases;
        std::vector<std::string> shopObjects;
    } cases[] = {
        {tw::NameCase::Unknown, "SHOP", {"shop", "SHOP"}, {"Orders", "Twice", "orders", "a-b", "ab", "a b"}},
        {tw::NameCase::Exact, "SHOP", {"shop", "SHOP"}, {"Orders", "Twice", "orders", "a-b", "ab", "a b"}},
        {tw::NameCase::Folded, "shop", {"shop"}, {"Orders", "Twice", "a-b", "ab", "a b"}},
    };
    // A worked trace for Folded: "use SHOP" reports "SHOP" as written, but it resolves to the
    // existing node "shop". "INSERT INTO orders" then lands in "shop", and "orders" merges with
    // "Orders". For Exact and Unknown, a second node "SHOP" takes the unqualified insert, and
    // "shop.orders" adds a separate "orders" entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.names));
        CSqlScriptParser parser;
        // Set before the first statement, so that every name this parser files is compared under
        // one rule.
        parser.Reading.names = c.names;
        Classify(parser, "USE shop");
        Classify(parser, "CREATE TABLE `Orders` (");
        Classify(parser, "CREATE FUNCTION `Twice` (n INT) RETURNS INT RETURN n * 2");
        // The returned object and database keep the spelling written in the statement, even where
        // the catalogue files it under an earlier spelling.
        EXPECT_EQ(Classify(parser, "use SHOP"), (Result{0, SQL_KIND_DATABASE, "SHOP", "SHOP"}));
        EXPECT_EQ(Classify(parser, "INSERT INTO orders VALUES (1)"), (Result{0, 0, "orders", c.insertedInto}));
        EXPECT_EQ(Classify(parser, "INSERT INTO shop.orders VALUES (1)"), (Result{0, 0, "orders", "shop"}));
        // The statement's spelling "TWICE" comes back, yet in every mode the drop must land on the
        // entry spelled "Twice", as the check below confirms.
        EXPECT_EQ(Classify(parser, "DROP FUNCTION shop.TWICE"), (Result{0, OBJECT_KIND_FUNCTION, "TWICE", "shop"}));
        // Names that differ only in characters a cut-down name would lose stay apart.
        for (const char* name : {"a-b", "ab", "a b"})
            Classify(parser, std::string("CREATE TABLE shop.`") + name + "` (");
        // These vectors rely on the catalogue keeping databases, and objects within a database, in
        // the order first met.
        std::vector<std::string> databases;
        for (const auto& node : parser.Catalogue) databases.push_back(node.Name);
        EXPECT_EQ(databases, c.databases);
        std::vector<std::string> names;
        // front() is "shop" because it is the first database met in every case.
        for (const auto& entry : parser.Catalogue.front().Objects) names.push_back(entry.Name);
        EXPECT_EQ(names, c.shopObjects);
        ASSERT_NE(Entry(parser, "shop", "Twice"), nullptr);
        EXPECT_EQ(Entry(parser, "shop", "Twice")->IsDelete, CATALOGUE_DROPPED) << "a function's name has no case";
    }
}

TEST(Classifier, AnExecutableCommentCountsWhereTheServerRunsItAndQuotesFollowTheMode) {
    CSqlScriptParser parser;
    parser.Reading = {.version = 100611, .mariaDb = true};
    Classify(parser, "USE `shop`");
    Classify(parser, "CREATE TABLE `orders` (");
    EXPECT_EQ(Classify(parser, "/*!999999 DROP TABLE `orders` */"), (Result{0, SQL_KIND_OTHER, "", ""}));
    EXPECT_EQ(Entry(parser, "shop", "orders")->IsDelete, 0);
    EXPECT_EQ(Classify(parser, "/*!100000 DROP TABLE `orders` */"), (Result{0, 0, "orders", "shop"}));
    EXPECT_EQ(Entry(parser, "shop", "orders")->IsDelete, 1);
    // Under ANSI_QUOTES a double-quoted name is a name, its doubled quotes made single.
    parser.Reading.ansiQuotes = true;
    EXPECT_EQ(Classify(parser, "CREATE TABLE \"a\"\"b\" ("), (Result{0, 0, "a\"b", "shop"}));
}

// A drop sets CATALOGUE_DROPPED and a later create of the same name clears it back to 0. A CREATE
// VIEW with a table's name changes that entry's Type instead of adding a second entry. A dropped
// database gets CATALOGUE_DROPPED in its Flags, and so do the objects it holds.
TEST(Classifier, DropMarksAndCreateClears) {
    CSqlScriptParser parser;
    Classify(parser, "USE `shop`");
    Classify(parser, "CREATE TABLE `orders` (");
    Classify(parser, "DROP TABLE IF EXISTS `orders`");
    EXPECT_EQ(Entry(parser, "shop", "orders")->IsDelete, CATALOGUE_DROPPED);
    Classify(parser, "CREATE TABLE `orders` (");
    EXPECT_EQ(Entry(parser, "shop", "orders")->IsDelete, 0);
    Classify(parser, "CREATE VIEW `orders` AS SELECT 1");
    EXPECT_EQ(Entry(parser, "shop", "orders")->Type, OBJECT_KIND_VIEW);
    EXPECT_EQ(parser.Catalogue.front().Objects.size(), 1u);
    Classify(parser, "DROP DATABASE `shop`");
    EXPECT_EQ(parser.Catalogue.front().Flags, CATALOGUE_DROPPED);
    EXPECT_EQ(Entry(parser, "shop", "orders")->IsDelete, CATALOGUE_DROPPED);
}

// After BEGIN, TransactionMode is 1 and a drop is only CATALOGUE_DROP_PENDING. COMMIT turns it
// into CATALOGUE_DROPPED and ROLLBACK returns it to 0. Both end the transaction, and only a commit
// keeps "fresh", which was first met inside it.
TEST(Classifier, TransactionCommitsOrRollsBackADrop) {
    for (const bool commit : {true, false}) {
        CSqlScriptParser parser;
        Classify(parser, "USE `shop`");
        Classify(parser, "CREATE TABLE `a` (");
        Classify(parser, "BEGIN");
        EXPECT_EQ(parser.TransactionMode, 1);
        Classify(parser, "DROP TABLE `a`");
        Classify(parser, "INSERT INTO `fresh` VALUES (1)");
        EXPECT_EQ(Entry(parser, "shop", "a")->IsDelete, CATALOGUE_DROP_PENDING);
        Classify(parser, commit ? "COMMIT" : "ROLLBACK");
        EXPECT_EQ(parser.TransactionMode, 0);
        EXPECT_EQ(Entry(parser, "shop", "a")->IsDelete, commit ? CATALOGUE_DROPPED : 0);
        // A table first met inside a rolled-back transaction is not kept.
        EXPECT_EQ(Entry(parser, "shop", "fresh") != nullptr, commit);
    }
}

// A database created inside the transaction stays out of Catalogue until the transaction ends, and
// either ending empties PendingCatalogue. On commit, CurrentDatabase must point at the node now in
// Catalogue, so that later unqualified statements still resolve to "n". On rollback, no current
// database is left.
TEST(Classifier, DatabaseCreatedInATransaction) {
    for (const bool commit : {true, false}) {
        CSqlScriptParser parser;
        Classify(parser, "BEGIN");
        Classify(parser, "CREATE DATABASE `n`");
        Classify(parser, "USE `n`");
        Classify(parser, "CREATE TABLE `x` (");
        EXPECT_TRUE(parser.Catalogue.empty());
        Classify(parser, commit ? "COMMIT" : "ROLLBACK");
        EXPECT_TRUE(parser.PendingCatalogue.empty());
        if (commit) {
            ASSERT_EQ(parser.Catalogue.size(), 1u);
            EXPECT_EQ(parser.Catalogue.front().Flags, 0);
            ASSERT_NE(Entry(parser, "n", "x"), nullptr);
            EXPECT_EQ(Entry(parser, "n", "x")->IsDelete, 0);
            ASSERT_NE(parser.CurrentDatabaseName(), nullptr);
            EXPECT_EQ(parser.CurrentDatabase, &parser.Catalogue.front());
            // The current database still takes later statements.
            EXPECT_EQ(Classify(parser, "INSERT INTO y VALUES (1)"), (Result{0, 0, "y", "n"}));
        } else {
            EXPECT_TRUE(parser.Catalogue.empty());
            EXPECT_EQ(parser.CurrentDatabaseName(), nullptr);
        }
    }
}

// Only the committed catalogue is exported, so "pending", created after the open BEGIN, is absent.
// The dropped "gone" is still listed, with its last field 1 where live objects have 0.
TEST(Classifier, ExportListsTheCommittedCatalogue) {
    CSqlScriptParser parser;
    for (const char* statement :
         {"USE `shop`", "CREATE TABLE `orders` (", "CREATE TABLE `gone` (", "DROP TABLE `gone`",
          "CREATE VIEW `v` AS SELECT 1", "CREATE TRIGGER `t1` BEFORE INSERT ON `orders` FOR EACH ROW SET @a = 1",
          "CREATE PROCEDURE `p`()", "CREATE FUNCTION `f`() RETURNS INT RETURN 1", "CREATE EVENT `e` ON SCHEDULE",
          "CREATE DATABASE `caf\x82`", "BEGIN", "CREATE TABLE `pending` ("})
        Classify(parser, statement);
    // Sized to three beforehand, so the size check shows ExportCatalogue replaces the vector's
    // contents rather than appending to them.
    std::vector<TDatabaseItem> out(3);
    parser.ExportCatalogue(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Name, L"shop");
    ASSERT_EQ(out[0].arrTableList.size(), 2u);
    EXPECT_EQ(out[0].arrTableList[0], (TDatabaseObjectItem{0, L"orders", 3, 0}));
    EXPECT_EQ(out[0].arrTableList[1], (TDatabaseObjectItem{0, L"gone", 3, 1}));
    EXPECT_EQ(out[0].arrViewList, (std::vector<TDatabaseObjectItem>{{1, L"v", 3, 0}}));
    EXPECT_EQ(out[0].arrTriggerList, (std::vector<TDatabaseObjectItem>{{2, L"t1", 3, 0}}));
    EXPECT_EQ(out[0].arrStoredProcedures, (std::vector<TDatabaseObjectItem>{{3, L"p", 3, 0}}));
    EXPECT_EQ(out[0].arrFunctions, (std::vector<TDatabaseObjectItem>{{4, L"f", 3, 0}}));
    EXPECT_EQ(out[0].arrEvents, (std::vector<TDatabaseObjectItem>{{5, L"e", 3, 0}}));
    // Names are widened by the code page 437 rule, byte for character.
    EXPECT_EQ(out[1].Name, L"caf\u00e9");
    EXPECT_TRUE(out[1].arrTableList.empty());

    // Clearing also ends the still-open transaction and forgets the current database, as the
    // checks below require.
    parser.ClearCatalogue();
    parser.ExportCatalogue(out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(parser.TransactionMode, 0);
    EXPECT_EQ(parser.CurrentDatabaseName(), nullptr);
}

}  // namespace
