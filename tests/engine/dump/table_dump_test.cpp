// The dump of one table against the test MariaDB: the exact form of values and statements, and
// the real proof, a dump run by the stock client into a scratch database whose CHECKSUM TABLE
// equals the source's, for a table of every common type, odd names and large rows.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/MySqlTestPeer.h"
#include "engine/connection/SqlQuoting.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/dump/session/ReplaceFirst.h"
#include "engine/dump/tables/FloatText.h"
#include "engine/dump/tables/TableColumns.h"
#include "engine/dump/tables/TableRowStream.h"
#include "engine/text/WideTextHelpers.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using tw::test::MariaDbPeer;
using tw::test::ScratchDatabase;

// Keeps every statement and report in order. OnSqlText answers 0, which stops the dump, for the
// first statement that starts with INSERT when stopAtInsert is set, and 1 otherwise. rfind(head,
// 0) == 0 is a starts-with test used throughout the file.
class CollectingReceiver : public CMySQLCallBackBase {
public:
    int OnSqlText(std::string text) override {
        texts.push_back(std::move(text));
        return stopAtInsert && texts.back().rfind("INSERT", 0) == 0 ? 0 : 1;
    }
    int OnReport(int code, std::string text) override {
        reports.emplace_back(code, std::move(text));
        return 0;
    }
    int OnProgress(int, int) override { return 1; }

    std::vector<std::string> texts;
    std::vector<std::pair<int, std::string>> reports;
    bool stopAtInsert = false;
};

// Each collected statement already carries its own terminator, so plain concatenation gives a
// runnable script.
std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += text;
    return all;
}

std::vector<std::string> StartingWith(const std::vector<std::string>& texts, const std::string& head) {
    std::vector<std::string> found;
    for (const std::string& text : texts)
        if (text.rfind(head, 0) == 0) found.push_back(text);
    return found;
}

// The number after the tab of CHECKSUM TABLE's answer line.
std::string ChecksumOf(const ScratchDatabase& database, const std::string& quotedTable) {
    // quotedTable must already be quoted when the name is odd. The last tab is searched for, and a
    // line without one, such as an error, is returned whole, so a comparison fails visibly instead
    // of matching two empty strings.
    const std::string line = database.Query("CHECKSUM TABLE " + quotedTable + ";");
    const auto tab = line.rfind('\t');
    return tab == std::string::npos ? line : line.substr(tab + 1);
}

// Two hex digits per byte value from 0 to 255 in order: for i = 39, i >> 4 is 2 and i & 15 is 7,
// giving "27". Through UNHEX this gives a 256-byte value, which the round trip checks with
// MAX(LENGTH(b)).
std::string AllBytesHex() {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (int i = 0; i < 256; ++i) {
        hex += digits[i >> 4];
        hex += digits[i & 15];
    }
    return hex;
}

class TableDump : public ::testing::Test {
protected:
    // Each call replaces the engine and so starts a fresh session. An empty charset is used by one
    // test to get a session with no requested charset.
    void Connect(const MariaDbPeer& peer, const wchar_t* charset = L"\r\r") {
        TConnection connection = tw::test::PeerConnection(peer);
        connection.Charset = charset;
        engine = std::make_unique<CMySQLEngine>();
        ASSERT_EQ(engine->Connect(connection), 0);
    }
    CMySQLDumpSession& session() { return engine->GetDumpSession(); }

    // What a full dump does around one table: the session prepared and framed as a script.
    int Dump(const ScratchDatabase& source, const std::string& table, const TBackupOptions& options, int records = 1,
             int structure = 1) {
        // Copies the options into the session the way a full dump does, reads the collation before
        // the header needs it, and frames the single table between header and footer. The footer
        // is written only on success, but RestoreSessionSettings always runs, so a failed or
        // stopped table still puts the session back. The result is DumpTable's: 0, 1 on failure, 2
        // when the receiver stopped.
        CMySQLDumpSession& s = session();
        const TAdvancedSettings& settings = options.AdvancedSettings;
        s.ScriptOutput = 1;
        s.Receiver = &receiver;
        s.Settings = settings;
        s.QuoteIdentifiers = settings.QuoteWithSimplePoint;
        s.ContinueOnError = settings.ContinueEvenIfError;
        s.LineTerminator = "\r\n";
        s.GetConnectionCollation(s.Collation);
        EXPECT_EQ(s.SelectDatabase(source.name()), 0);
        s.SetTimeZoneUtc();
        s.DisableSqlNotes();
        s.SetSqlModeNoAutoValueOnZero();
        EXPECT_EQ(s.EmitHeaderSettings(s.Charset, s.Collation), 0);
        const int result = s.DumpTable(options, table, records, structure);
        if (result == 0) {
            EXPECT_EQ(s.EmitFooterSettings(), 0);
        }
        s.RestoreSessionSettings();
        return result;
    }

    // Runs the collected script in `target` through the stock client.
    void Restore(const MariaDbPeer& peer, const ScratchDatabase& target) {
        std::string error;
        // The whole collected script is loaded into the target by the stock client. On failure its
        // error and the first 4000 characters of the script are printed.
        const auto out = tw::test::RunStockClient(peer, Joined(receiver.texts), target.name(), &error);
        ASSERT_TRUE(out) << error << "\n" << Joined(receiver.texts).substr(0, 4000);
    }

    std::unique_ptr<CMySQLEngine> engine;
    CollectingReceiver receiver;
};

// The table default is latin1, so text columns without their own set are latin1. inv is invisible,
// and gen and gens are generated, so the dump must keep the first and leave out the others on
// insert.
const char kEveryTypeTable[] =
    "CREATE TABLE every_type ("
    " id INT PRIMARY KEY, t_latin1 VARCHAR(50) CHARACTER SET latin1, t_utf8 VARCHAR(50) CHARACTER SET utf8mb4,"
    " t_text TEXT CHARACTER SET utf8mb4, b BLOB, vb VARBINARY(300), bin BINARY(4), d DECIMAL(30,10), f FLOAT,"
    " dbl DOUBLE, bits BIT(12), dt DATETIME(6), ts TIMESTAMP(3) NULL, tm TIME(2), dte DATE, yr YEAR,"
    " e ENUM('a','b','c'), st SET('x','y','z'), j JSON, inv INT INVISIBLE, gen INT AS (id * 2) VIRTUAL,"
    " gens VARCHAR(60) CHARACTER SET utf8mb4 AS (CONCAT(t_utf8, '!')) STORED, nn VARCHAR(10) NOT NULL DEFAULT '',"
    " u BIGINT UNSIGNED, ti TINYINT) DEFAULT CHARSET=latin1;";

// Four rows: 1 holds mostly defaults, 2 extremes and escapes, 3 empties and zeros, 4 NULLs. inv is
// 7 only in row 2, 0 in row 3 and unset elsewhere, so SUM(inv) = 7 proves the invisible column was
// dumped, and row 2's b is the 256-byte value.
std::string EveryTypeRows() {
    return "INSERT INTO every_type (id, nn) VALUES (1, '');"
           "INSERT INTO every_type (id, t_latin1, t_utf8, t_text, b, vb, bin, d, f, dbl, bits, dt, ts, tm, dte, yr,"
           " e, st, j, inv, nn, u, ti) VALUES (2, 'caf\xC3\xA9 \xC3\x9F', 'emoji \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E',"
           " 'quote '' dq \" bs \\\\ nl \\n cr \\r tab \\t z \\Z', UNHEX('" +
           AllBytesHex() +
           "'), 0x004142, 0x00FF0A27, 12345678901234567890.0123456789, 1.2345678, 1.7976931348623157e308,"
           " b'101010101010', '2024-02-29 23:59:59.123456', '2021-03-28 01:30:00.123', '-838:59:59.99', '1000-01-01',"
           " 2155, 'b', 'x,z', '{\"k\": [1, \"\xF0\x9F\x98\x80\"]}', 7, 'x', 18446744073709551615, -128);"
           "INSERT INTO every_type (id, t_latin1, t_utf8, t_text, b, vb, bin, d, f, dbl, bits, dt, tm, dte, yr, e, st,"
           " j, inv, nn, u, ti) VALUES (3, '', '', '', '', '', '', 0, 3.40282e38, -0.000001, 0, '2000-01-01 00:00:00',"
           " '00:00:00', '2000-01-01', 1901, 'a', '', '[]', 0, '', 0, 127),"
           " (4, NULL, NULL, NULL, NULL, NULL, NULL, -0.0000000001, 16777216, 2.2250738585072014e-308, b'1',"
           " NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'abc', NULL, NULL);";
}

TEST(SqlQuoting, NamesAndLiteralsKeepWhatTheyHold) {
    const std::pair<std::string, std::string> identifiers[] = {
        {"plain_1", "`plain_1`"}, {"a`b", "`a``b`"}, {"``", "``````"}, {"", "``"}};
    for (const auto& [name, quoted] : identifiers) EXPECT_EQ(tw::QuoteIdentifier(name), quoted);
    // Without quoting only plain words go bare.
    const std::pair<std::string, std::string> bare[] = {{"plain_1", "plain_1"},
                                                        {"$x", "`$x`"},
                                                        {"1abc", "`1abc`"},
                                                        {"a b", "`a b`"},
                                                        {"a`b", "`a``b`"},
                                                        {"", "``"},
                                                        {"caf\xC3\xA9", "`caf\xC3\xA9`"}};
    // Without quoting, a name still gets backticks when it starts with a digit, holds "$", a
    // space, a backtick or a non-ASCII byte, or is empty.
    for (const auto& [name, written] : bare) EXPECT_EQ(tw::QuoteIdentifierIf(name, false), written);
    // The explicit length keeps the NUL in the eight-byte input. The quote is doubled, the
    // backslash doubled, NUL becomes \0 and the line feed becomes \n.
    EXPECT_EQ(tw::QuoteStringLiteral(std::string("a'b\\c\0d\n", 8)), "'a''b\\\\c\\0d\\n'");
}

TEST(ReplaceFirst, ReplacesOnlyTheFirstFromTheStart) {
    std::string out;
    EXPECT_EQ(ReplaceFirst("CREATE TABLE ", out, "CREATE TABLE x CREATE TABLE ", "CREATE TABLE IF NOT EXISTS ", 0), 0);
    EXPECT_EQ(out, "CREATE TABLE IF NOT EXISTS x CREATE TABLE ");
    // The last argument is where the search starts. From 1 the "ab" at 0 is skipped and the one at
    // 2 is replaced, so "abab" becomes "abX".
    EXPECT_EQ(ReplaceFirst("ab", out, "abab", "X", 1), 0);
    EXPECT_EQ(out, "abX");
    // Not found gives -1 and leaves the input in out unchanged. A start past the end also gives
    // -1.
    EXPECT_EQ(ReplaceFirst("zz", out, "abab", "X", 0), -1);
    EXPECT_EQ(out, "abab");
    EXPECT_EQ(ReplaceFirst("ab", out, "abab", "X", 9), -1);
}

TEST(TableColumns, GeneratedColumnsAreLeftOutAndInvisibleOnesKept) {
    const tw::TableColumn columns[] = {
        tw::DescribeColumn("id", "int(11)", ""),
        tw::DescribeColumn("f", "float unsigned", ""),
        tw::DescribeColumn("inv", "int(11)", "INVISIBLE"),
        tw::DescribeColumn("v", "int(11)", "VIRTUAL GENERATED"),
        tw::DescribeColumn("rs", "timestamp(6)", "STORED GENERATED, INVISIBLE"),
        tw::DescribeColumn("old", "int(11)", "PERSISTENT"),
        tw::DescribeColumn("ts", "timestamp", "DEFAULT_GENERATED on update CURRENT_TIMESTAMP"),
    };
    const std::vector<tw::TableColumn> list(std::begin(columns), std::end(columns));
    // Generated columns, whether VIRTUAL, STORED or PERSISTENT, are left out and INVISIBLE ones
    // kept. DEFAULT_GENERATED is only a default, so ts stays. A float column is read as `f`+0e0
    // unless false is passed.
    EXPECT_EQ(tw::SelectList(list), "`id`,`f`+0e0,`inv`,`ts`");
    EXPECT_EQ(tw::SelectList(list, false), "`id`,`f`,`inv`,`ts`");
    EXPECT_TRUE(tw::HasFloatColumn(list));
    EXPECT_FALSE(tw::HasFloatColumn({columns[0], columns[2]}));
    EXPECT_EQ(tw::InsertColumnList(list, false), "id,f,inv,ts");
    // True for the full list, which holds invisible and generated columns. False for id, f and ts,
    // none of which is left out or invisible.
    EXPECT_TRUE(tw::NeedsColumnList(list));
    EXPECT_FALSE(tw::NeedsColumnList({columns[0], columns[1], columns[6]}));
}

struct RoundTripCase {
    const char* name;
    void (*adjust)(TAdvancedSettings&);
};

TEST_F(TableDump, EveryTypeRestoresToTheSameChecksum) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    const RoundTripCase cases[] = {
        {"defaults", [](TAdvancedSettings&) {}},
        {"hex, single quotes, bare names, complete inserts, one row each",
         [](TAdvancedSettings& s) {
             s.DumpBinaryColumns = 1;
             s.FieldsEnclosed = L"'";
             s.QuoteWithSimplePoint = 0;
             s.KeywordsColumnNames = 0;
             s.UseCompleteInsert = 1;
             s.MultipleRowNumber = 0;
         }},
        {"every statement option",
         [](TAdvancedSettings& s) {
             s.UseReplaceToInsert = 1;
             s.UseInsertIgnore = 1;
             s.AddDeleteAll = 1;
             s.AddSetAutoCommit = 1;
             s.SortByPrimaryKey = 1;
             s.UseMultipleRowInsert = 0;
             s.FieldsTerminated = L";";
             s.FieldsEnclosed = L"|";
             s.StatementsWithComments = 0;
         }},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The receiver is reset for every case because texts and reports accumulate.
        receiver = CollectingReceiver{};
        ScratchDatabase source(db);
        ScratchDatabase target(db);
        std::string error;
        ASSERT_TRUE(tw::test::RunStockClient(db, "SET NAMES utf8mb4;" + std::string(kEveryTypeTable) + EveryTypeRows(),
                                             source.name(), &error))
            << error;
        Connect(db);
        TBackupOptions options;
        // Each case changes only what its function sets, starting from default options.
        c.adjust(options.AdvancedSettings);
        ASSERT_EQ(Dump(source, "every_type", options), 0);
        EXPECT_TRUE(receiver.reports.empty());
        Restore(db, target);
        EXPECT_EQ(ChecksumOf(target, "every_type"), ChecksumOf(source, "every_type"));
        // 4 rows, SUM(inv) 7 and a 256-byte longest b show that every row, the invisible column
        // and the full byte range came back.
        EXPECT_EQ(target.Query("SELECT COUNT(*), SUM(inv), MAX(LENGTH(b)) FROM every_type;"), "4\t7\t256");
    }
}

TEST_F(TableDump, ValuesAreWrittenByTheirColumnType) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    ASSERT_TRUE(tw::test::RunStockClient(
        db,
        "CREATE TABLE vf (id INT PRIMARY KEY, n INT, d DECIMAL(5,2), s VARCHAR(20) NOT NULL, b VARBINARY(10),"
        " dt DATE, e VARCHAR(5)) DEFAULT CHARSET=utf8mb4;"
        "INSERT INTO vf VALUES (1, NULL, 1.50, 'a''b\"c\\\\d', 0x004142, '2020-01-02', ''), (2, -7, NULL, '', '', NULL,"
        " NULL);",
        source.name()));
    Connect(db);
    struct Case {
        const char* name;
        int hex;
        const wchar_t* enclosure;
        const char* expected;
    };
    // INT values go bare and DECIMAL and DATE values enclosed. With hex on, the utf8mb4 text gets
    // a _utf8mb4 introducer and the varbinary goes bare as 0x..., while empty strings stay
    // enclosed. A backtick enclosure is not used and double quotes are written instead.
    const Case cases[] = {
        {"plain", 0, L"\"",
         "INSERT INTO `vf` VALUES (1,NULL,\"1.50\",\"a\\'b\\\"c\\\\d\",\"\\0AB\",\"2020-01-02\",\"\"),"
         "(2,-7,NULL,\"\",\"\",NULL,NULL);\r\n"},
        {"hexadecimal", 1, L"\"",
         "INSERT INTO `vf` VALUES (1,NULL,\"1.50\",_utf8mb4 0x61276222635C64,0x004142,\"2020-01-02\",\"\"),"
         "(2,-7,NULL,\"\",\"\",NULL,NULL);\r\n"},
        {"single quotes", 0, L"'",
         "INSERT INTO `vf` VALUES (1,NULL,'1.50','a\\'b\\\"c\\\\d','\\0AB','2020-01-02',''),"
         "(2,-7,NULL,'','',NULL,NULL);\r\n"},
        {"no other enclosure", 0, L"`",
         "INSERT INTO `vf` VALUES (1,NULL,\"1.50\",\"a\\'b\\\"c\\\\d\",\"\\0AB\",\"2020-01-02\",\"\"),"
         "(2,-7,NULL,\"\",\"\",NULL,NULL);\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receiver = CollectingReceiver{};
        TBackupOptions options;
        options.AdvancedSettings.DumpBinaryColumns = c.hex;
        options.AdvancedSettings.FieldsEnclosed = c.enclosure;
        // Rows only: records 1, structure 0.
        ASSERT_EQ(Dump(source, "vf", options, 1, 0), 0);
        const auto inserts = StartingWith(receiver.texts, "INSERT");
        ASSERT_EQ(inserts.size(), 1u);
        EXPECT_EQ(inserts[0], c.expected);
    }
}

TEST_F(TableDump, RowsAreBatchedByCountAndOrderedByThePrimaryKey) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    // The primary key is (b, a) and the rows go into a MyISAM table from 25 down to 1, so an
    // unsorted read returns them descending and a sorted one ascending.
    std::string sql = "CREATE TABLE r (a INT, b INT, c INT, PRIMARY KEY (b, a)) ENGINE=MyISAM;";
    for (int i = 25; i >= 1; --i) sql += "INSERT INTO r VALUES (" + std::to_string(i) + ", 0, 0);";
    ASSERT_TRUE(tw::test::RunStockClient(db, sql, source.name()));
    Connect(db);
    struct Case {
        int multiple, number, sort;
        const wchar_t* where;
        std::vector<size_t> rowsPerStatement;
        const char* firstRows;
    };
    // With multiple-row inserts and 10 per statement, 25 rows give 10, 10 and 5. No multiple rows,
    // or a count of 0 or -3, give one row each. Without sorting the first rows are 25 and 24, and
    // a WHERE of a > 20 leaves a single statement of 5 rows.
    const Case cases[] = {
        {1, 10, 1, L"", {10, 10, 5}, "(1,0,0),(2,0,0)"},        {0, 10, 1, L"", std::vector<size_t>(25, 1), "(1,0,0);"},
        {1, 0, 1, L"", std::vector<size_t>(25, 1), "(1,0,0);"}, {1, -3, 1, L"", std::vector<size_t>(25, 1), "(1,0,0);"},
        {1, 10, 0, L"", {10, 10, 5}, "(25,0,0),(24,0,0)"},      {1, 10, 1, L"a > 20", {5}, "(21,0,0),(22,0,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.multiple << "/" << c.number << "/" << c.sort << "/" << c.firstRows);
        receiver = CollectingReceiver{};
        TBackupOptions options;
        options.AdvancedSettings.UseMultipleRowInsert = c.multiple;
        options.AdvancedSettings.MultipleRowNumber = c.number;
        options.AdvancedSettings.SortByPrimaryKey = c.sort;
        options.AdvancedSettings.UseSelectFromWhere = c.where[0] != 0;
        options.AdvancedSettings.Where = c.where;
        ASSERT_EQ(Dump(source, "r", options, 1, 0), 0);
        const auto inserts = StartingWith(receiver.texts, "INSERT");
        std::vector<size_t> rows;
        for (const std::string& insert : inserts) {
            size_t count = 0;
            // Each row opens one parenthesis and the statement has no column list, so counting "("
            // counts rows.
            for (size_t at = insert.find('('); at != std::string::npos; at = insert.find('(', at + 1)) ++count;
            rows.push_back(count);
        }
        EXPECT_EQ(rows, c.rowsPerStatement);
        ASSERT_FALSE(inserts.empty());
        EXPECT_NE(inserts[0].find(std::string("VALUES ") + c.firstRows), std::string::npos) << inserts[0];
    }
}

TEST_F(TableDump, LargeRowsStayBelowThePacketLimit) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    ScratchDatabase target(db);
    // seq_1_to_12 yields twelve rows of 300000 bytes, plus one of 1500000. Four of the smaller
    // rows would be 1200000 bytes, over the 1000000 limit, so three go per statement. The
    // oversized row goes alone, and only that last statement may exceed the limit.
    ASSERT_TRUE(tw::test::RunStockClient(db,
                                         "CREATE TABLE big (id INT PRIMARY KEY, v LONGBLOB);"
                                         "INSERT INTO big SELECT seq, REPEAT(CHAR(65 + seq), 300000) FROM seq_1_to_12;"
                                         "INSERT INTO big VALUES (13, REPEAT('z', 1500000));",
                                         source.name()));
    Connect(db);
    TBackupOptions options;
    ASSERT_EQ(Dump(source, "big", options), 0);
    const auto inserts = StartingWith(receiver.texts, "INSERT");
    ASSERT_EQ(inserts.size(), 5u);  // 3 + 3 + 3 + 3 rows, then the one row that is larger alone
    for (size_t i = 0; i + 1 < inserts.size(); ++i) EXPECT_LE(inserts[i].size(), 1000000u);
    Restore(db, target);
    EXPECT_EQ(ChecksumOf(target, "big"), ChecksumOf(source, "big"));
}

TEST_F(TableDump, OddNamesStayNames) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    // The name holds a backtick, both quotes, a semicolon and a comment marker. If any of them
    // escaped quoting, the restore would drop table x.
    const std::string name = "a`b'c\"d; DROP TABLE x; --";
    for (const int quote : {1, 0}) {
        SCOPED_TRACE(quote);
        receiver = CollectingReceiver{};
        ScratchDatabase source(db);
        ScratchDatabase target(db);
        ASSERT_TRUE(tw::test::RunStockClient(db,
                                             "CREATE TABLE x (i INT);"
                                             "CREATE TABLE `a``b'c\"d; DROP TABLE x; --` (`q``'\"` INT PRIMARY KEY,"
                                             " `gen``` INT AS (`q``'\"` + 1));"
                                             "INSERT INTO `a``b'c\"d; DROP TABLE x; --` (`q``'\"`) VALUES (1), (2);",
                                             source.name()));
        ASSERT_TRUE(tw::test::RunStockClient(db, "CREATE TABLE x (i INT);", target.name()));
        Connect(db);
        TBackupOptions options;
        options.AdvancedSettings.QuoteWithSimplePoint = quote;
        options.AdvancedSettings.KeywordsColumnNames = quote;
        // A complete insert names the columns, which is needed because the generated column `gen``
        // ` is left out.
        options.AdvancedSettings.UseCompleteInsert = 1;
        options.AdvancedSettings.SortByPrimaryKey = 1;
        ASSERT_EQ(Dump(source, name, options), 0);
        EXPECT_TRUE(receiver.reports.empty());
        Restore(db, target);
        // Exactly two tables in the target: x survived and the odd-named table was created.
        EXPECT_EQ(target.Query("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE();"), "2");
        const std::string quoted = "`a``b'c\"d; DROP TABLE x; --`";
        EXPECT_EQ(ChecksumOf(target, quoted), ChecksumOf(source, quoted));
    }
}

TEST_F(TableDump, EveryOptionInItsPlace) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    ASSERT_TRUE(tw::test::RunStockClient(db, "CREATE TABLE o (i INT) DEFAULT CHARSET=latin1; INSERT INTO o VALUES (1);",
                                         source.name()));
    Connect(db);
    TBackupOptions options;
    TAdvancedSettings& s = options.AdvancedSettings;
    s.AddDropTables = 1;
    s.SurroundInsertWithAlterTbale = 1;
    s.AddLockTables = 1;
    s.AddSetAutoCommit = 1;
    s.AddDeleteAll = 1;
    s.AddSetNamesCharacter = 1;
    s.UseReplaceToInsert = 1;
    s.UseInsertDelayed = 1;
    s.UseInsertIgnore = 1;
    s.FlushLog = 1;
    // DumpTable is called without the Dump wrapper, so there is no header and the 17 statements
    // are the table's own. Each is cut at its first "(" or line break for comparison.
    ASSERT_EQ(session().SelectDatabase(source.name()), 0);
    session().Receiver = &receiver;
    session().Settings = s;
    session().LineTerminator = "\r\n";
    ASSERT_EQ(session().DumpTable(options, "o", 1, 1), 0);
    ASSERT_EQ(receiver.texts.size(), 17u);
    std::vector<std::string> heads;
    for (const std::string& text : receiver.texts) heads.push_back(text.substr(0, text.find_first_of("(\r\n")));
    // REPLACE wins over IGNORE and takes DELAYED; no statement for FlushLog appears among the 17.
    const std::vector<std::string> expected = {
        "DROP TABLE IF EXISTS `o`;",
        "/*!40101 SET @OLD_TEMP_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;",
        "/*!40101 SET CHARACTER_SET_CLIENT=utf8 */;",
        "CREATE TABLE IF NOT EXISTS `o` ",
        "/*!40101 SET CHARACTER_SET_CLIENT = @OLD_TEMP_CHARACTER_SET_CLIENT */;",
        "/*!40000 ALTER TABLE `o` DISABLE KEYS */;",
        "LOCK TABLES `o` WRITE;",
        "SET AUTOCOMMIT=0;",
        "DELETE FROM `o`;",
        "SET CHARACTER_SET_CLIENT='utf8mb4';",
        "SET CHARACTER_SET_RESULTS='utf8mb4';",
        "SET CHARACTER_SET_CONNECTION='utf8mb4';",
        "/*!40101 SET NAMES 'utf8mb4' */;",
        "REPLACE DELAYED INTO `o` VALUES ",
        "UNLOCK TABLES;",
        "/*!40000 ALTER TABLE `o` ENABLE KEYS */;",
        "COMMIT;",
    };
    EXPECT_EQ(heads, expected);
    // The create text is the server's, line feeds as they are, its options kept; the line
    // terminator only follows it.
    const std::string& create = receiver.texts[3];
    EXPECT_NE(create.find("\n) ENGINE="), std::string::npos);
    // The only carriage return is in the trailing ";\r\n". Line feeds inside the server's create
    // text are left alone.
    EXPECT_EQ(create.find('\r'), create.size() - 2);
    EXPECT_EQ(receiver.texts[3].substr(receiver.texts[3].size() - 3), ";\r\n");

    // A copy's statements go bare, and without what only a client loading a file needs: the
    // copy runs the rows in transactions itself, and its session keeps the header's
    // character set.
    receiver = CollectingReceiver{};
    session().ScriptOutput = 0;
    ASSERT_EQ(session().DumpTable(options, "o", 1, 1), 0);
    std::vector<std::string> bare;
    for (const std::string& text : receiver.texts) bare.push_back(text.substr(0, text.find_first_of("(\r\n")));
    std::vector<std::string> copied;
    for (std::string head : expected) {
        if (head.rfind("SET AUTOCOMMIT", 0) == 0 || head == "COMMIT;" || head.find("SET CHARACTER_SET_") == 0 ||
            head.find("SET NAMES") != std::string::npos)
            continue;
        if (head.back() == ';') head.pop_back();
        copied.push_back(head);
    }
    EXPECT_EQ(bare, copied);
}

TEST_F(TableDump, LineFeedsInsideADefinitionStayLineFeedsWhateverTheTerminator) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    ScratchDatabase target(db);
    // Line feeds sit in the table and column names, a default, comments and a check constraint.
    // Identical SHOW CREATE TABLE output shows that each survived as a line feed.
    const std::string create =
        "CREATE TABLE `line\nfeed` (`col\nname` VARCHAR(20) DEFAULT 'a\nb' COMMENT 'one\ntwo',"
        " n INT, CONSTRAINT `no\nzero` CHECK (n <> 0 OR `col\nname` <> 'x\ny'))"
        " COMMENT 'table\ncomment';";
    ASSERT_TRUE(tw::test::RunStockClient(db, create + "INSERT INTO `line\nfeed` VALUES ('r\nr', 1);", source.name()));
    Connect(db);
    ASSERT_EQ(Dump(source, "line\nfeed", TBackupOptions{}), 0);
    Restore(db, target);
    const std::string show = "SHOW CREATE TABLE `line\nfeed`;";
    EXPECT_EQ(target.Query(show), source.Query(show));
    EXPECT_EQ(ChecksumOf(target, "`line\nfeed`"), ChecksumOf(source, "`line\nfeed`"));
}

TEST_F(TableDump, BareTableNameWithQuotedColumnNames) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    ASSERT_TRUE(tw::test::RunStockClient(db, "CREATE TABLE k (i INT); INSERT INTO k VALUES (1);", source.name()));
    Connect(db);
    TBackupOptions options;
    options.AdvancedSettings.QuoteWithSimplePoint = 0;
    options.AdvancedSettings.KeywordsColumnNames = 1;
    options.AdvancedSettings.UseCompleteInsert = 1;
    ASSERT_EQ(Dump(source, "k", options), 0);
    // The table name goes bare while KeywordsColumnNames still quotes the column. The CREATE text
    // is the server's, so it keeps the server's backticks either way.
    EXPECT_EQ(StartingWith(receiver.texts, "INSERT"), std::vector<std::string>{"INSERT INTO k (`i`) VALUES (1);\r\n"});
    EXPECT_EQ(StartingWith(receiver.texts, "CREATE").at(0).substr(0, 32), "CREATE TABLE IF NOT EXISTS `k` (");
}

TEST_F(TableDump, StructureAndRowsAreChosenApart) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    ASSERT_TRUE(tw::test::RunStockClient(db,
                                         "CREATE TABLE p (i INT); CREATE TABLE empty_one (i INT);"
                                         "INSERT INTO p VALUES (1);",
                                         source.name()));
    Connect(db);
    TBackupOptions options;
    options.AdvancedSettings.AddSetNamesCharacter = 0;
    // Records 1 with structure 0 gives rows without CREATE. The next call, records 0 with
    // structure 1, gives CREATE without rows.
    ASSERT_EQ(Dump(source, "p", options, 1, 0), 0);
    EXPECT_TRUE(StartingWith(receiver.texts, "CREATE").empty());
    EXPECT_EQ(StartingWith(receiver.texts, "INSERT").size(), 1u);
    receiver = CollectingReceiver{};
    ASSERT_EQ(Dump(source, "p", options, 0, 1), 0);
    EXPECT_EQ(StartingWith(receiver.texts, "CREATE").size(), 1u);
    EXPECT_TRUE(StartingWith(receiver.texts, "INSERT").empty());
    receiver = CollectingReceiver{};
    ASSERT_EQ(Dump(source, "empty_one", options), 0);
    EXPECT_EQ(StartingWith(receiver.texts, "CREATE").size(), 1u);
    // An empty table still gets its LOCK TABLES but no INSERT.
    EXPECT_EQ(StartingWith(receiver.texts, "LOCK TABLES").size(), 1u);
    EXPECT_TRUE(StartingWith(receiver.texts, "INSERT").empty());
}

TEST_F(TableDump, AReceiverThatStopsEndsTheTable) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    ASSERT_TRUE(tw::test::RunStockClient(db, "CREATE TABLE s (i INT); INSERT INTO s SELECT seq FROM seq_1_to_5000;",
                                         source.name()));
    Connect(db);
    receiver.stopAtInsert = true;
    TBackupOptions options;
    options.AdvancedSettings.AddSetAutoCommit = 1;
    // The stopping receiver ends the table at its first INSERT with result 2, so nothing follows
    // it, neither the unlock nor the COMMIT asked for by AddSetAutoCommit.
    ASSERT_EQ(Dump(source, "s", options), 2);
    EXPECT_EQ(receiver.texts.back().rfind("INSERT", 0), 0u);
    EXPECT_EQ(StartingWith(receiver.texts, "INSERT").size(), 1u);
}

TEST_F(TableDump, FailuresAreReportedAndEndTheTableUnlessTheDumpGoesOn) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    Connect(db);
    TBackupOptions options;
    options.AdvancedSettings.ContinueEvenIfError = 0;
    options.AdvancedSettings.SortByPrimaryKey = 1;
    // Without going on, the first failure ends the table with result 1 and a single report.
    EXPECT_EQ(Dump(source, "missing", options), 1);
    const std::vector<std::pair<int, std::string>> stopped = {{DUMP_FAIL_SHOW_CREATE_TABLE, "show create table"}};
    EXPECT_EQ(receiver.reports, stopped);

    receiver = CollectingReceiver{};
    options.AdvancedSettings.ContinueEvenIfError = 1;
    // Going on, each later step fails in turn for the missing table: four reports in order, result
    // 0, and no rows.
    EXPECT_EQ(Dump(source, "missing", options), 0);
    const std::vector<std::pair<int, std::string>> continued = {{DUMP_FAIL_SHOW_CREATE_TABLE, "show create table"},
                                                                {DUMP_FAIL_SHOW_FIELDS, "show fields from"},
                                                                {DUMP_FAIL_SHOW_KEYS, "show keys from"},
                                                                {DUMP_FAIL_SELECT_TABLE, "select table"}};
    EXPECT_EQ(receiver.reports, continued);
    EXPECT_TRUE(StartingWith(receiver.texts, "INSERT").empty());
}

// A table with FLOAT columns is read in binary form: every other value must still be the text
// the text protocol gives, byte for byte, and each FLOAT the text the server gives the value
// widened to DOUBLE, for every type and for values longer than the first buffer.
TEST_F(TableDump, BinaryRowsGiveTheTextProtocolsText) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    // The new columns get values only where id > 2, so rows 1 and 2 hold their NULLs. sql_mode is
    // emptied so the zero datetime is accepted.
    ASSERT_TRUE(tw::test::RunStockClient(
        db,
        "SET NAMES utf8mb4;" + std::string(kEveryTypeTable) + EveryTypeRows() +
            "ALTER TABLE every_type ADD zf INT(6) ZEROFILL, ADD dmd DOUBLE(10,3), ADD fmd FLOAT(7,2),"
            " ADD fz FLOAT UNSIGNED ZEROFILL, ADD tm0 TIME, ADD dt0 DATETIME, ADD ip INET6, ADD uu UUID,"
            " ADD g POINT, ADD lb LONGBLOB;"
            "SET sql_mode='';"
            "UPDATE every_type SET zf = id, dmd = id * 1.0005, fmd = -id / 3, fz = id / 7, tm0 = '-00:00:01',"
            " dt0 = '0000-00-00 00:00:00', ip = '::1', uu = '123e4567-e89b-12d3-a456-426655440000',"
            " g = POINT(id, 2), lb = REPEAT(CHAR(id + 40), 100000) WHERE id > 2;",
        source.name()));
    Connect(db);
    ASSERT_EQ(session().SelectDatabase(source.name()), 0);
    // "%W" follows each FLOAT column.
    const std::string columns =
        "id,t_latin1,t_utf8,t_text,b,vb,bin,d,f%W,dbl,bits,dt,ts,tm,dte,yr,e,st,j,inv,gens,nn,"
        "u,ti,zf,dmd,fmd%W,fz%W,tm0,dt0,ip,uu,g,lb";
    const auto query = [&](const char* widened) {
        return "SELECT " + ReplaceAll(columns, "%W", widened) + " FROM every_type ORDER BY id";
    };
    // The reference cells come through the text protocol, with every FLOAT widened by +0e0. The
    // block releases that result before the binary query reuses the handle.
    ASSERT_EQ(session().ExecuteQuery(query("+0e0")), 0);
    std::vector<std::vector<std::string>> text;
    {
        tw::TextRowStream rows(session().Handle);
        const char* const* cells = nullptr;
        const unsigned long* lengths = nullptr;
        while (rows.Next(cells, lengths)) {
            auto& row = text.emplace_back();
            for (unsigned i = 0; i < rows.Count(); ++i)
                row.push_back(cells[i] ? std::string(cells[i], lengths[i]) : std::string("(null)"));
        }
        EXPECT_FALSE(rows.Broken());
    }
    ASSERT_EQ(text.size(), 4u);
    tw::BinaryRowStream rows;
    // The same columns without widening, read through the binary stream. Each cell must equal its
    // reference, with NULL written as "(null)" on both sides.
    ASSERT_EQ(rows.Open(session().Handle, query("")), 0);
    const char* const* cells = nullptr;
    const unsigned long* lengths = nullptr;
    size_t row = 0;
    for (; rows.Next(cells, lengths); ++row) {
        ASSERT_LT(row, text.size());
        for (unsigned i = 0; i < rows.Count(); ++i)
            EXPECT_EQ(cells[i] ? std::string(cells[i], lengths[i]) : std::string("(null)"), text[row][i])
                << "row " << row << ", column " << rows.Fields()[i].name;
    }
    EXPECT_FALSE(rows.Broken());
    EXPECT_EQ(row, text.size());
    // The result is released before the placeholder query uses the handle.
    rows.Release();
    // A query with a placeholder is left to the text protocol.
    tw::BinaryRowStream placeholder;
    // Open answers -1 for a query with a placeholder, leaving it to the text protocol.
    EXPECT_EQ(placeholder.Open(session().Handle, "SELECT f FROM every_type WHERE id = ?"), -1);
}

// FLOAT values come back bit for bit, extremes and any bit pattern, and their text is the one
// the server gives the value widened to DOUBLE, as the dump wrote it before.
TEST_F(TableDump, FloatValuesKeepEveryBit) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    std::vector<float> values = {
        3.4028235e38f, -3.4028235e38f, 1e-38f, 0.1f,  1.17549435e-38f, 1.4e-45f, 16777216.0f, 123456789.0f, 1e10f,
        1e-5f,         -2.5f,          0.5f,   1e15f, 1e16f,           1e-15f,   1.5e-14f,    0.0f,         100.0f};
    // The fixed seed makes the random bit patterns the same in every run. Only finite values are
    // kept, so NaN and infinity never reach the table.
    std::mt19937 random(38);
    while (values.size() < 600) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(value)) values.push_back(value);
    }
    std::string inserts = "CREATE TABLE fl (id INT PRIMARY KEY, f FLOAT);INSERT INTO fl VALUES ";
    std::string expected;
    for (size_t i = 0; i < values.size(); ++i) {
        std::string text;
        // The expected text comes from AppendFloatText, and the check against the server's f+0e0
        // below first proves that it matches the server.
        tw::AppendFloatText(text, values[i]);
        inserts += (i ? ",(" : "(") + std::to_string(i) + "," + text + ")";
        expected += (i ? " " : "") + text;
    }
    inserts += ";";
    const std::string widened = "SELECT GROUP_CONCAT(f+0e0 ORDER BY id SEPARATOR ' ') FROM fl;";
    ScratchDatabase source(db);
    ScratchDatabase target(db);
    ASSERT_TRUE(tw::test::RunStockClient(db, inserts, source.name()));
    ASSERT_EQ(source.Query(widened), expected);

    Connect(db);
    ASSERT_EQ(Dump(source, "fl", TBackupOptions{}), 0);
    EXPECT_TRUE(receiver.reports.empty());
    // The largest FLOAT is written as its widened double text, 3.4028234663852886e38, in both
    // signs.
    EXPECT_NE(Joined(receiver.texts).find("(0,3.4028234663852886e38),(1,-3.4028234663852886e38),(2,"),
              std::string::npos);
    Restore(db, target);
    EXPECT_EQ(target.Query(widened), expected);
    EXPECT_EQ(ChecksumOf(target, "fl"), ChecksumOf(source, "fl"));
}

TEST(FloatText, LaysOutDigitsAsTheServerDoes) {
    // Text is appended to what out holds. Negative zero is "-0e0". 1e15 takes an exponent while
    // 1e14 is written out in full. 1e-15 is written as a decimal while 1.5e-16 takes an exponent.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {-0.0, "-0e0"},
        {1.5, "1.5"},
        {1e15, "1e15"},
        {1e14, "100000000000000"},
        {1234567890123456.8, "1234567890123456.8"},
        {1.5e16, "1.5e16"},
        {1e-15, "0.000000000000001"},
        {1.5e-16, "1.5e-16"},
        {-0.25, "-0.25"},
        {3.4028234663852886e38, "3.4028234663852886e38"},
        {5e-324, "5e-324"},
    };
    for (const auto& [value, text] : cases) {
        std::string out = "x";
        tw::AppendDoubleText(out, value);
        EXPECT_EQ(out, std::string("x") + text);
    }
}

TEST_F(TableDump, TableCharsetIsTheTablesOwnOrNone) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    ASSERT_TRUE(tw::test::RunStockClient(db,
                                         "CREATE TABLE l (i INT COMMENT 'x charset=evil'';--') DEFAULT CHARSET=latin1"
                                         " COMMENT 'y charset=other';"
                                         "CREATE TABLE u (i INT) DEFAULT CHARSET=utf8mb4;"
                                         "CREATE SEQUENCE sq;",
                                         source.name()));
    Connect(db);
    ASSERT_EQ(session().SelectDatabase(source.name()), 0);
    // The charset is the table's default, not fooled by "charset=" inside either comment. A
    // sequence and a missing table give an empty string, which overwrites the "left over" start
    // value.
    const std::pair<const char*, const char*> cases[] = {{"l", "latin1"}, {"u", "utf8mb4"}, {"sq", ""}, {"none", ""}};
    for (const auto& [table, charset] : cases) {
        std::string found = "left over";
        EXPECT_EQ(session().GetTableCharset(table, found), 0);
        EXPECT_EQ(found, charset) << table;
    }
}

TEST_F(TableDump, WithoutARequestedCharsetRowsAreReadInUtf8WhateverTheTablesOwnSet) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase source(db);
    ScratchDatabase target(db);
    // The table's own set holds neither column's characters.
    ASSERT_TRUE(tw::test::RunStockClient(
        db,
        "SET NAMES utf8mb4; CREATE TABLE w (s VARCHAR(300), u VARCHAR(20) CHARACTER SET utf8mb4,"
        " g VARCHAR(20) CHARACTER SET gbk) DEFAULT CHARSET=latin1;"
        "INSERT INTO w VALUES ('caf\xC3\xA9 \xC3\x9F', '\xE6\x9D\xB1\xE4\xBA\xAC\xF0\x9F\x98\x80',"
        " '\xE4\xB8\xAD\xE6\x96\x87'), (CONVERT(UNHEX('" +
            AllBytesHex() + "') USING latin1), '', '');",
        source.name()));
    // An empty charset leaves the session with no requested set, and latin1 is set as the client
    // set by hand before the dump.
    Connect(db, L"");
    ASSERT_EQ(session().NoCharset, 1);
    ASSERT_EQ(session().SetClientCharset("latin1"), 0);
    TBackupOptions options;
    ASSERT_EQ(Dump(source, "w", options), 0);
    EXPECT_EQ(session().Charset, "latin1");  // put back after the table
    const auto insert = std::find_if(receiver.texts.begin(), receiver.texts.end(),
                                     [](const std::string& text) { return text.rfind("INSERT", 0) == 0; });
    ASSERT_NE(insert, receiver.texts.begin());
    ASSERT_NE(insert, receiver.texts.end());
    // The statement just before the first INSERT switches the client to utf8mb4 for the rows.
    // Afterwards the session is back to latin1.
    EXPECT_EQ(*(insert - 1), "/*!40101 SET NAMES 'utf8mb4' */;\r\n");
    // latin1 stays readable text; the gbk column keeps its bytes under its own name.
    EXPECT_NE(insert->find("(\"caf\xC3\xA9 \xC3\x9F\",\"\xE6\x9D\xB1\xE4\xBA\xAC\xF0\x9F\x98\x80\","),
              std::string::npos)
        << *insert;
    EXPECT_EQ(insert->find("_latin1"), std::string::npos) << *insert;
    // The gbk column is written in hex under its own introducer, while latin1 and utf8mb4 text is
    // written as plain UTF-8 with no introducer.
    EXPECT_NE(insert->find("_gbk 0xD6D0CEC4"), std::string::npos) << *insert;
    Restore(db, target);
    EXPECT_EQ(ChecksumOf(target, "w"), ChecksumOf(source, "w"));
    const std::string hex = "SELECT GROUP_CONCAT(CONCAT_WS(',', HEX(s), HEX(u), HEX(g))) FROM w;";
    // Comparing hex per column shows that the bytes themselves came back, not only the checksum.
    EXPECT_EQ(target.Query(hex), source.Query(hex));
}

TEST_F(TableDump, ValuesOfSetsWithABackslashSecondByteLoadInTheStockClient) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    // A character per set whose second byte is "\" (0x5C), beside a quote and a backslash.
    const std::pair<const wchar_t*, const char*> sets[] = {
        {L"sjis", "955C"}, {L"cp932", "955C"}, {L"big5", "A55C"}, {L"gbk", "955C"}};
    for (const auto& [charset, character] : sets) {
        const std::string name = tw::WideToUtf8(charset);
        const std::string value = std::string("_") + name + " 0x" + character;
        ScratchDatabase source(db);
        ScratchDatabase target(db);
        // Row 1 holds the character alone, row 2 the character around a quote and a backslash, row
        // 3 plain escaped text. The table's default and the connection both use the set under
        // test.
        ASSERT_TRUE(tw::test::RunStockClient(db,
                                             "CREATE TABLE m (id INT PRIMARY KEY, s VARCHAR(20)) DEFAULT CHARSET=" +
                                                 name + ";" + "INSERT INTO m VALUES (1, " + value + "), (2, " + value +
                                                 "275C41" + character + "), (3, 'plain \\'text\\'');",
                                             source.name()));
        Connect(db, charset);
        receiver = CollectingReceiver{};
        TBackupOptions options;
        ASSERT_EQ(Dump(source, "m", options), 0) << name;
        Restore(db, target);
        const std::string hex = "SELECT GROUP_CONCAT(HEX(s) ORDER BY id) FROM m;";
        EXPECT_EQ(target.Query(hex), source.Query(hex)) << name;
    }
}

}  // namespace
