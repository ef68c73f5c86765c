// The collation table and the statement half of the binary-log decoder: events captured from
// the test MariaDB replayed into golden SQL, and built events for the cases the server is not
// asked to write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/binlog/BinlogDecoder.h"
#include "engine/binlog/BinlogGroupBuffer.h"
#include "engine/binlog/BinlogValueText.h"
#include "engine/binlog/CollationTable.h"
#include "engine/binlog/binlog_test_events.h"

namespace {

using namespace tw::test;

// The table holds 199 entries in strictly rising Id order; FindById takes the id plus the lowest
// and highest index to search, here 0 and 198, the whole table. It returns the entry's index, or
// -1 when no entry has that id.
TEST(CollationTable, FindsByIdAndOnlyById) {
    ASSERT_EQ(g_CollationTable.Entries.size(), 199u);
    for (size_t i = 1; i < g_CollationTable.Entries.size(); ++i)
        EXPECT_LT(g_CollationTable.Entries[i - 1].Id, g_CollationTable.Entries[i].Id);
    struct Case {
        int id;
        int index;
        const char* charset;
        const char* collation;
    };
    // An expected index of -2 means only the charset and collation names are checked, not the
    // position. The first and last cases pin both ends of the range: id 1 at index 0 and id 254 at
    // index 198.
    const Case cases[] = {{1, 0, "big5", "big5_chinese_ci"},     {254, 198, "utf8", "utf8_general_cs"},
                          {8, 7, "latin1", "latin1_swedish_ci"}, {63, -2, "binary", "binary"},
                          {17, -2, "filename", "filename"},      {223, -2, "utf8", "utf8_general_mysql500_ci"}};
    for (const Case& c : cases) {
        const int index = g_CollationTable.FindById(c.id, 0, 198);
        ASSERT_GE(index, 0) << c.id;
        if (c.index >= 0) {
            EXPECT_EQ(index, c.index);
        }
        EXPECT_EQ(g_CollationTable.Entries[static_cast<size_t>(index)].Charset, c.charset);
        EXPECT_EQ(g_CollationTable.Entries[static_cast<size_t>(index)].Collation, c.collation);
    }
    // These ids lie below, inside and above the table's range, yet none of them is in it, so each
    // must give -1 rather than a neighbouring entry.
    for (const int absent : {56, 100, 255, 0, -3, 121, 250}) EXPECT_EQ(g_CollationTable.FindById(absent, 0, 198), -1);
}

// AppendPackedDecimal appends the decimal's text to the string and reports whether the bytes were
// enough for the given precision and scale.
TEST(BinlogValueText, PackedDecimals) {
    struct Case {
        std::string bytes;
        int precision, scale;
        const char* text;
    };
    const Case cases[] = {
        {FromHex("7FFFFF84D2"), 10, 2, "-123.45"},
        {FromHex("8000000005"), 10, 2, "0.05"},
        {FromHex("7B"), 1, 1, "-0.4"},                       // -0.4: the digit 4 inverted
        {FromHex("800000010000000C"), 18, 0, "1000000012"},  // a leading group and a full one
        {FromHex("8000000F4240"), 12, 9, "0.001000000"},
    };
    // The ASSERT fails the whole test on the first case that cannot be decoded; the case's text is
    // shown as the failure message.
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(tw::AppendPackedDecimal(out, reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(),
                                            c.precision, c.scale))
            << c.text;
        EXPECT_EQ(out, c.text);
    }
    std::string out;
    // A single byte cannot hold a DECIMAL(10,2), which the valid cases above store in five bytes,
    // so the call must fail.
    EXPECT_FALSE(tw::AppendPackedDecimal(out, reinterpret_cast<const unsigned char*>("\x80"), 1, 10, 2));
}

// Inputs that once reached undefined behaviour: a server version of many digits, and a
// DATETIME2 of five zero bytes (below the stored offset, so its negation overflowed).
TEST(BinlogDecoder, CraftedVersionAndTemporalValuesStayDefined) {
    // The versions cover an integer part too long for any integer type, a minor part too long, an
    // ordinary MariaDB version and one with no number at all; each must be tracked without error.
    for (const std::string& version : {std::string("99999999999999999999.9.9-MariaDB"), std::string("5.99999999999"),
                                       std::string("10.11.6-MariaDB"), std::string("x")}) {
        std::string body;
        // The body is built field by field: a 2-byte value, then the version cut or zero-padded to
        // exactly 50 bytes so every later field keeps its offset, then a 4-byte zero, a
        // header-length byte and 40 post-header length bytes.
        PutLe(body, 4, 2);
        std::string padded = version.substr(0, 50);
        padded.resize(50, '\0');
        body += padded;
        PutLe(body, 0, 4);
        body += '\x13';
        body += std::string(40, '\x08');
        body += '\x01';  // CRC32
        // A fresh decoder per version, so no state from an earlier format event can hide a
        // failure.
        CMySQLBinlogDecoder decoder;
        const std::string event = MakeEvent(15, body);
        // TrackEvent returns 0 on success; on failure the decoder's LastError is shown next to the
        // version that caused it.
        EXPECT_EQ(decoder.TrackEvent(reinterpret_cast<const unsigned char*>(event.data()), event.size()), 0)
            << version << ": " << decoder.LastError;
    }
    std::string out;
    // With fractional precision 0 the value is five bytes; all of them zero lies below the stored
    // offset, so the call must refuse it.
    EXPECT_FALSE(tw::AppendDateTime2(out, reinterpret_cast<const unsigned char*>("\0\0\0\0\0"), 0));
    // With precision 6 three fraction bytes follow the five base bytes; the base is still all
    // zero, so this case fails as well.
    EXPECT_FALSE(tw::AppendDateTime2(out, reinterpret_cast<const unsigned char*>("\0\0\0\0\0\x80\0\0"), 6));
    // Both failed calls left the output untouched: a refused value appends nothing.
    EXPECT_TRUE(out.empty());
    // A first byte of 0x80 with the rest zero is exactly the stored offset, which prints as the
    // zero date in quotes.
    EXPECT_TRUE(tw::AppendDateTime2(out, reinterpret_cast<const unsigned char*>("\x80\0\0\0\0"), 0));
    EXPECT_EQ(out, "'0000-00-00 00:00:00'");
}

// The captured events of tests/fixtures/binlog/zoo.sql give, event by event, the SQL that
// restores them (statement and row format, user variables, triggers, a stored procedure).
TEST(BinlogDecoder, CapturedEventsGiveGoldenSql) {
    // One decoder reads the whole fixture, because later events need the state that earlier events
    // leave in it, such as the format description and the session values.
    CMySQLBinlogDecoder decoder;
    std::string sql;
    for (const std::string& event : ReadEventFixture("zoo.events")) {
        std::vector<std::string> statements;
        // Decode returns a negative value on failure; each event may give zero, one or several
        // statements.
        ASSERT_GE(Decode(decoder, event, statements), 0) << decoder.LastError;
        // Each statement is joined with ";\n", matching the layout of the golden file byte for
        // byte.
        for (const std::string& statement : statements) sql += statement + ";\n";
    }
    EXPECT_EQ(sql, ReadFileBytes(std::string(TW_SOURCE_DIR) + "/tests/fixtures/binlog/zoo.golden.sql"));
}

// Every statement sets the whole session state it ran in, also what equals the statement
// before it, and a value the server stops logging once it is back at its default (the
// auto-increment steps, the month-name locale, the time zone) is the default again.
TEST(BinlogDecoder, EveryStatementSetsItsWholeSessionState) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    // With MariaDbLog cleared, the MariaDB-only switches that the next test checks stay out of the
    // expected SET line.
    decoder.MariaDbLog = 0;  // MariaDB's own switches: the next test
    // The status block is a run of one-byte codes, each followed by its value, as the expected
    // line traces: code 1 carries the 8-byte sql_mode 1411383296, and code 3 carries the increment
    // 5 and the offset 2.
    std::string status;
    status += '\0';
    PutLe(status, (1u << 19) | (1u << 27), 4);  // not autocommit, relaxed unique checks
    status += '\x01';
    PutLe(status, 1411383296, 8);
    status += '\x03';
    PutLe(status, 5, 2);
    PutLe(status, 2, 2);
    // Code 4 carries three 2-byte collation ids: 33 shows as character_set_client=utf8 and
    // collation_connection=utf8_general_ci, and 8 shows as collation_server=latin1_swedish_ci.
    status += '\x04';
    PutLe(status, 33, 2);
    PutLe(status, 33, 2);
    PutLe(status, 8, 2);
    // Code 5 is followed by a length byte of 6 and the six characters "+02:00", which become the
    // time_zone value and ZoneInEffect.
    status += '\x05';
    status += "\x06+02:00";
    // Code 7 gives lc_time_names=4 and code 8 gives collation_database=45, which stays a number in
    // the output.
    status += '\x07';
    PutLe(status, 4, 2);
    status += '\x08';
    PutLe(status, 45, 2);
    // Code 0x80 carries a 3-byte fraction; 1234 microseconds turn the timestamp into
    // 1384848309.001234.
    status += '\x80';
    PutLe(status, 1234, 3);
    const std::string event = MakeEvent(2, QueryBody("d", "INSERT INTO t VALUES (1)", status));
    // TIMESTAMP 1384848309 and pseudo_thread_id=7 are not in the status block, so they come from
    // the event or the primed decoder rather than from these codes.
    const std::vector<std::string> expected = {
        "USE `d`",
        "SET TIMESTAMP = 1384848309.001234, @@session.pseudo_thread_id=7, @@session.foreign_key_checks=1, "
        "@@session.sql_auto_is_null=0, @@session.unique_checks=0, @@session.autocommit=0, "
        "@@session.sql_mode=1411383296, @@session.auto_increment_increment=5, @@session.auto_increment_offset=2, "
        "@@session.character_set_client=utf8, @@session.collation_connection=utf8_general_ci, "
        "@@session.collation_server=latin1_swedish_ci, @@session.lc_time_names=4, "
        "@@session.collation_database=45, @@session.time_zone='+02:00'",
        "INSERT INTO t VALUES (1)"};
    // The same event is decoded twice; the second time must repeat every value in full, not leave
    // out those that equal the statement before.
    for (int twice = 0; twice < 2; ++twice) {
        std::vector<std::string> statements;
        ASSERT_EQ(Decode(decoder, event, statements), 0) << decoder.LastError;
        EXPECT_EQ(statements, expected);
        EXPECT_EQ(decoder.ZoneInEffect, "+02:00");
    }
    // The same session after SET auto_increment_increment, lc_time_names and time_zone back to
    // their defaults: the server logs none of the three.
    std::string defaults;
    // A block with only code 0 and a zero flags word: no sql_mode, collations, locale or zone at
    // all.
    defaults += '\0';
    PutLe(defaults, 0, 4);
    std::vector<std::string> statements;
    ASSERT_EQ(Decode(decoder, MakeEvent(2, QueryBody("d", "INSERT INTO t VALUES (2)", defaults)), statements), 0);
    // The three statements are USE, SET and the INSERT.
    ASSERT_EQ(statements.size(), 3u);
    // The cleared flags now show as unique_checks=1 and autocommit=1; with no fraction code the
    // timestamp is whole seconds, and the absent database collation is written as DEFAULT.
    EXPECT_EQ(statements[1],
              "SET TIMESTAMP = 1384848309, @@session.pseudo_thread_id=7, @@session.foreign_key_checks=1, "
              "@@session.sql_auto_is_null=0, @@session.unique_checks=1, @@session.autocommit=1, "
              "@@session.auto_increment_increment=1, @@session.auto_increment_offset=1, @@session.lc_time_names=0, "
              "@@session.collation_database=DEFAULT, @@session.time_zone='+00:00'");
    EXPECT_EQ(decoder.ZoneInEffect, "+00:00");
    // A session without a default database: no USE of an earlier statement's database, which
    // may have been dropped since.
    ASSERT_EQ(Decode(decoder, MakeEvent(2, QueryBody("", "DELETE FROM x.t")), statements), 0);
    // Only the SET and the DELETE come back, with no USE line in front.
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[1], "DELETE FROM x.t");
}

// MariaDB's own session switches are set only from a MariaDB log, each in a comment that only
// a server that has the variable runs.
TEST(BinlogDecoder, MariaDbSessionSwitchesInVersionComments) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    ASSERT_EQ(decoder.MariaDbLog, 1);
    std::string status;
    status += '\0';
    PutLe(status, (1u << 15) | (1u << 28) | (1u << 30), 4);
    std::vector<std::string> statements;
    ASSERT_EQ(Decode(decoder, MakeEvent(2, QueryBody("d", "SELECT 1", status)), statements), 0);
    // The three statements are USE, SET and the SELECT.
    ASSERT_EQ(statements.size(), 3u);
    for (const char* part :
         {" /*M!100201 , @@session.check_constraint_checks=0 */", " /*M!100502 , @@session.sql_if_exists=1 */",
          " /*M!100108 , @@session.explicit_defaults_for_timestamp=0 */",
          " /*M!101100 , @@session.system_versioning_insert_history=1 */"})
        EXPECT_NE(statements[1].find(part), std::string::npos) << part << "\n" << statements[1];
    // Once the decoder no longer treats the log as MariaDB's, the same event must give no version
    // comment at all.
    decoder.MariaDbLog = 0;
    ASSERT_EQ(Decode(decoder, MakeEvent(2, QueryBody("d", "SELECT 1", status)), statements), 0);
    EXPECT_EQ(statements[1].find("/*M!"), std::string::npos) << statements[1];
}

TEST(BinlogDecoder, StatusCodesOfNewerServers) {
    struct Case {
        std::string status;
        int result;
    };
    // Code 0x0C is followed by a count of 2 and two NUL-terminated names; std::string with an
    // explicit length keeps the NUL bytes that a plain literal would cut.
    std::string updatedDatabases = "\x0C\x02";
    updatedDatabases += std::string("a\0b\0", 4);
    const Case cases[] = {
        {std::string("\x80\x01\x02\x03", 4), 0},               // MariaDB high-resolution time
        {std::string("\x81", 1) + std::string(8, '\x07'), 0},  // MariaDB transaction id
        {std::string("\x82\x01", 2), 0},                       // MariaDB GTID flags
        {updatedDatabases, 0},                                 // MySQL updated databases
        {std::string("\x12\x2D\x00", 3), 0},                   // MySQL default utf8mb4 collation
        {std::string("\x0E", 1) + std::string(8, '\0'), -1},   // a code of unknown size
        {std::string("\x80\x01", 2), -1},                      // a value past the block
    };
    // Each case gets a fresh primed decoder, so a failed case leaves nothing behind for the next.
    for (const Case& c : cases) {
        CMySQLBinlogDecoder decoder;
        Prime(decoder);
        std::vector<std::string> statements;
        EXPECT_EQ(Decode(decoder, MakeEvent(2, QueryBody("d", "SELECT 1", c.status)), statements), c.result)
            << decoder.LastError;
        // A code the decoder knows but does not replay must be skipped by its size, leaving the
        // SELECT as the last statement. A code of unknown size, or a value that runs past the
        // block, makes Decode return -1.
        if (c.result == 0) {
            ASSERT_FALSE(statements.empty());
            EXPECT_EQ(statements.back(), "SELECT 1");
        }
    }
}

TEST(BinlogDecoder, CharacterSetNumbersOutsideTheTableStayNumbers) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    // Code 4 again, but the middle collation id 2048 is not in the collation table.
    std::string status = "\x04";
    PutLe(status, 33, 2);
    PutLe(status, 2048, 2);
    PutLe(status, 8, 2);
    std::vector<std::string> statements;
    ASSERT_EQ(Decode(decoder, MakeEvent(2, QueryBody("d", "SELECT 1", status)), statements), 0);
    ASSERT_EQ(statements.size(), 3u);
    // An id outside the table is written as its number; the trailing comma in the search proves
    // the whole value is 2048 and not just a prefix of it.
    EXPECT_NE(statements[1].find(", @@session.collation_connection=2048,"), std::string::npos) << statements[1];
}

TEST(BinlogDecoder, SuppressedUseAndQuotedNames) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    std::vector<std::string> statements;
    // MakeEvent's third argument sets the event flags; 0x8 keeps the decoder from writing a USE,
    // so the SET line comes first and only two statements come back.
    ASSERT_EQ(Decode(decoder, MakeEvent(2, QueryBody("x`y", "CREATE DATABASE z"), 0x8), statements), 0);
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0].rfind("SET TIMESTAMP = 1384848309, ", 0), 0u) << statements[0];
    EXPECT_EQ(statements[1], "CREATE DATABASE z");
    // Without the flag the database name appears, and its backtick is doubled inside the quoting
    // backticks.
    ASSERT_EQ(Decode(decoder, MakeEvent(2, QueryBody("x`y", "SELECT 2")), statements), 0);
    EXPECT_EQ(statements[0], "USE `x``y`");
    // With QuoteWithSimplePoint cleared, names are written without backticks.
    decoder.Settings.QuoteWithSimplePoint = 0;
    ASSERT_EQ(Decode(decoder, MakeEvent(2, QueryBody("plain", "SELECT 3")), statements), 0);
    EXPECT_EQ(statements[0], "USE plain");
}

TEST(BinlogDecoder, UserVariables) {
    // A user-variable body starts with the name length as 4 bytes, then the name, then the tail: a
    // lone 0x01 byte gives NULL, and otherwise value() supplies it.
    auto userVariable = [](const std::string& name, const std::string& tail) {
        std::string body;
        PutLe(body, name.size(), 4);
        return body + name + tail;
    };
    // A value tail is a zero null byte, a type byte, a 4-byte collation id, a 4-byte length, the
    // bytes, and optional flags after them.
    auto value = [](int type, int collation, const std::string& bytes, const std::string& flags = {}) {
        std::string tail = std::string(1, '\0') + static_cast<char>(type);
        PutLe(tail, collation, 4);
        PutLe(tail, bytes.size(), 4);
        return tail + bytes + flags;
    };
    std::string maxUnsigned(8, '\xFF');
    struct Case {
        std::string body;
        const char* statement;
    };
    // Type 0 is a string, written as hex with its charset introducer and COLLATE from collation 8.
    // Type 4 is a decimal: precision and scale bytes, then the same packed form as the
    // PackedDecimals test. Type 2 is an integer that reads as unsigned only with the 0x01 flag.
    // Type 1 is a double, printed with 17 significant digits so it reads back exactly.
    const Case cases[] = {
        {userVariable("v", std::string(1, '\x01')), "SET @`v`:=NULL"},
        {userVariable("v", value(0, 8, "ab")), "SET @`v`:=_latin1 0x6162 COLLATE `latin1_swedish_ci`"},
        {userVariable("v", value(4, 8, std::string("\x0A\x02", 2) + FromHex("7FFFFF84D2"))), "SET @`v`:=-123.45"},
        {userVariable("v", value(4, 8, std::string("\x0A\x02", 2) + FromHex("8000000005"))), "SET @`v`:=0.05"},
        {userVariable("v", value(2, 8, maxUnsigned, "\x01")), "SET @`v`:=18446744073709551615"},
        {userVariable("v", value(2, 8, maxUnsigned)), "SET @`v`:=-1"},
        {userVariable("v", value(1, 8, FromHex("9A9999999999B93F"))), "SET @`v`:=0.10000000000000001"},
        {userVariable("a`b", std::string(1, '\x01')), "SET @`a``b`:=NULL"},
    };
    for (const Case& c : cases) {
        CMySQLBinlogDecoder decoder;
        Prime(decoder);
        std::vector<std::string> statements;
        // Event type 14 carries one user variable and gives exactly one SET statement.
        ASSERT_EQ(Decode(decoder, MakeEvent(14, c.body), statements), 0) << decoder.LastError;
        EXPECT_EQ(statements, std::vector<std::string>{c.statement});
    }
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    std::vector<std::string> statements;
    // Collation 300 is not in the table; unlike a session collation, which stays a number, a user
    // variable string cannot be written without a charset name, so Decode fails.
    EXPECT_EQ(Decode(decoder, MakeEvent(14, userVariable("v", value(0, 300, "ab"))), statements), -1);
}

TEST(BinlogDecoder, EventsThatCannotBeReplayedAreRefusedWithAReason) {
    struct Case {
        int type;
        uint16_t flags;
        int result;
        const char* reason;
    };
    // Each event has a 12-byte zero body. The flag 0x80 turns an unknown type into one that is
    // skipped, and the two GTID-list types are skipped too; the others fail with a message
    // containing the reason.
    const Case cases[] = {
        {17, 0, -1, "LOAD DATA"},
        {18, 0, -1, "LOAD DATA"},
        {26, 0, -1, "incident"},
        {165, 0, -1, "compressed"},
        {99, 0, -1, "unknown event type 99"},
        {99, 0x80, 0, ""},  // ignorable
        {163, 0, 0, ""},    // GTID list
        {35, 0, 0, ""},     // previous GTIDs
    };
    for (const Case& c : cases) {
        CMySQLBinlogDecoder decoder;
        Prime(decoder);
        std::vector<std::string> statements;
        EXPECT_EQ(Decode(decoder, MakeEvent(c.type, std::string(12, '\0'), c.flags), statements), c.result) << c.type;
        // An empty reason is found in any string, so the skipped cases only check that decoding
        // succeeded.
        EXPECT_NE(decoder.LastError.find(c.reason), std::string::npos) << decoder.LastError;
        // Neither a refusal nor a skip produces a statement.
        EXPECT_TRUE(statements.empty());
    }
}

TEST(BinlogDecoder, DamagedEventsFail) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    std::string event = MakeEvent(2, QueryBody("d", "SELECT 1"));
    std::vector<std::string> statements;
    std::string wrongChecksum = event;
    // Flipping one bit in the last byte changes only the trailing checksum, so the mismatch is the
    // only fault.
    wrongChecksum.back() ^= 1;
    EXPECT_EQ(Decode(decoder, wrongChecksum, statements), -1);
    EXPECT_EQ(decoder.LastError, "event checksum mismatch");
    EXPECT_EQ(Decode(decoder, event.substr(0, event.size() - 1), statements), -1);    // size field disagrees
    // A valid intvar body is 9 bytes, a type byte and an 8-byte value, as the next test builds it;
    // an xid body is exactly 8 bytes, so 3 bytes is too short and 9 too long.
    EXPECT_EQ(Decode(decoder, MakeEvent(5, std::string(3, '\0')), statements), -1);   // intvar too short
    EXPECT_EQ(Decode(decoder, MakeEvent(16, std::string(9, '\0')), statements), -1);  // xid too long
}

TEST(BinlogDecoder, IntvarRandXidAndGtid) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    std::vector<std::string> statements;
    // Type byte 2 followed by the 8-byte value 42 becomes SET @@insert_id.
    std::string intvar = "\x02";
    PutLe(intvar, 42, 8);
    ASSERT_EQ(Decode(decoder, MakeEvent(5, intvar), statements), 0);
    EXPECT_EQ(statements, std::vector<std::string>{"SET @@insert_id = 42"});
    // The rand event holds two 8-byte seeds in order, each written as its own SET.
    std::string rand;
    PutLe(rand, 123, 8);
    PutLe(rand, 456, 8);
    ASSERT_EQ(Decode(decoder, MakeEvent(13, rand), statements), 0);
    EXPECT_EQ(statements, (std::vector<std::string>{"SET @@rand_seed1 =123", "SET @@rand_seed2 =456"}));
    // An 8-byte xid ends the transaction with COMMIT.
    ASSERT_EQ(Decode(decoder, MakeEvent(16, std::string(8, '\0')), statements), 0);
    EXPECT_EQ(statements, std::vector<std::string>{"COMMIT"});
    // The GTID body is 13 bytes with the flags at offset 12; with flags 0 it opens a transaction.
    std::string gtid(13, '\0');
    ASSERT_EQ(Decode(decoder, MakeEvent(162, gtid), statements), 0);
    EXPECT_EQ(statements, std::vector<std::string>{"BEGIN"});
    gtid[12] = 1;  // standalone: a DDL statement without a transaction
    ASSERT_EQ(Decode(decoder, MakeEvent(162, gtid), statements), 0);
    EXPECT_TRUE(statements.empty());
}

// The GTID event of an XA transaction carries its XA START (prepared) or comes before its
// XA COMMIT or ROLLBACK statement (completed); the XA PREPARE event ends the prepared part.
TEST(BinlogDecoder, XaTransactions) {
    // Flag 64 marks a prepared XA transaction and 128 a completed one. Flag 2 inserts an 8-byte
    // commit id before the XA fields, which are a 4-byte format id of 1 and one length byte each
    // for gtrid and bqual, followed by the two strings.
    const auto xaGtid = [](unsigned flags, const std::string& gtrid, const std::string& bqual) {
        std::string body(12, '\0');
        body += static_cast<char>(flags);
        if (flags & 2) body += std::string(8, '\x01');  // commit id
        PutLe(body, 1, 4);
        body += static_cast<char>(gtrid.size());
        body += static_cast<char>(bqual.size());
        return MakeEvent(162, body + gtrid + bqual);
    };
    // The XA PREPARE event has a one-phase byte, a 4-byte format id and 4-byte gtrid and bqual
    // lengths, then the two strings.
    const auto xaPrepare = [](bool onePhase, const std::string& gtrid, const std::string& bqual) {
        std::string body(1, onePhase ? '\x01' : '\0');
        PutLe(body, 1, 4);
        PutLe(body, gtrid.size(), 4);
        PutLe(body, bqual.size(), 4);
        return MakeEvent(38, body + gtrid + bqual);
    };
    struct Case {
        std::string event;
        std::vector<std::string> statements;
        CMySQLBinlogDecoder::TGroupRole role;
    };
    // gtrid and bqual come out as hex literals, e.g. "x1" as X'7831' and an empty bqual as X''.
    // The completed GTID writes nothing and leaves the XA COMMIT or ROLLBACK to the statement
    // after it, but it still begins a group. A one-phase prepare becomes XA COMMIT ... ONE PHASE.
    const Case cases[] = {
        {xaGtid(64, "x1", ""), {"XA START X'7831',X'',1"}, CMySQLBinlogDecoder::GROUP_BEGIN},
        {xaGtid(64 | 2, "g", "b\x01"), {"XA START X'67',X'6201',1"}, CMySQLBinlogDecoder::GROUP_BEGIN},
        {xaGtid(128, "x1", ""), {}, CMySQLBinlogDecoder::GROUP_BEGIN},
        {xaPrepare(false, "x1", ""), {"XA PREPARE X'7831',X'',1"}, CMySQLBinlogDecoder::GROUP_END},
        {xaPrepare(true, "x1", "q"), {"XA COMMIT X'7831',X'71',1 ONE PHASE"}, CMySQLBinlogDecoder::GROUP_END},
    };
    for (const Case& c : cases) {
        CMySQLBinlogDecoder decoder;
        Prime(decoder);
        std::vector<std::string> statements;
        ASSERT_EQ(Decode(decoder, c.event, statements), 0) << decoder.LastError;
        EXPECT_EQ(statements, c.statements);
        // GroupRole classifies an event on its own bytes, apart from Decode's output.
        EXPECT_EQ(decoder.GroupRole(reinterpret_cast<const unsigned char*>(c.event.data()), c.event.size()), c.role);
    }
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    std::vector<std::string> statements;
    EXPECT_EQ(Decode(decoder, xaGtid(64, std::string(70, 'a'), ""), statements), -1);  // longer than XA allows
    // Ten bytes are shorter than the 13 fixed bytes the XA PREPARE layout needs before its
    // strings.
    EXPECT_EQ(Decode(decoder, MakeEvent(38, std::string(10, '\0')), statements), -1);
}

TEST(BinlogDecoder, TrackingKeepsStateButNotStatements) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    const std::string query = MakeEvent(2, QueryBody("tracked", "SELECT 1"));
    // The query, an xid and a type-4 event are tracked one after another; tracking returns 0 for
    // each but collects no statements.
    for (const std::string& event : {query, MakeEvent(16, std::string(8, '\0')), MakeEvent(4, std::string(12, 'x'))})
        EXPECT_EQ(decoder.TrackEvent(reinterpret_cast<const unsigned char*>(event.data()), event.size()), 0);
    // After the three events neither the query's database name nor its text is left in the
    // decoder.
    EXPECT_TRUE(decoder.DatabaseName.empty());
    EXPECT_TRUE(decoder.StatementText.empty());
    std::string rand;
    PutLe(rand, 5, 8);
    PutLe(rand, 6, 8);
    const std::string randEvent = MakeEvent(13, rand);
    EXPECT_EQ(decoder.TrackEvent(reinterpret_cast<const unsigned char*>(randEvent.data()), randEvent.size()), 0);
    // Tracked rand seeds are kept as text for the statements that may follow.
    EXPECT_EQ(decoder.RandSeed1, "5");
    // Four bytes are too short to be an event, so tracking fails.
    EXPECT_EQ(decoder.TrackEvent(reinterpret_cast<const unsigned char*>("abcd"), 4), -1);
}

TEST(BinlogDecoder, GroupRoles) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    struct Case {
        std::string event;
        CMySQLBinlogDecoder::TGroupRole role;
    };
    // A query is judged by its whole first word: BEGIN begins a group and COMMIT or ROLLBACK end
    // it, while ROLLBACK TO SAVEPOINT and a word merely starting with BEGIN stay ordinary
    // statements. An xid ends a group, an intvar belongs inside one, and a GTID begins one.
    const Case cases[] = {
        {MakeEvent(2, QueryBody("", "BEGIN")), CMySQLBinlogDecoder::GROUP_BEGIN},
        {MakeEvent(2, QueryBody("d", "COMMIT")), CMySQLBinlogDecoder::GROUP_END},
        {MakeEvent(2, QueryBody("d", "ROLLBACK")), CMySQLBinlogDecoder::GROUP_END},
        {MakeEvent(2, QueryBody("d", "ROLLBACK TO SAVEPOINT s")), CMySQLBinlogDecoder::GROUP_STATEMENT},
        {MakeEvent(2, QueryBody("d", "BEGINNING_TABLE_DROP")), CMySQLBinlogDecoder::GROUP_STATEMENT},
        {MakeEvent(16, std::string(8, '\0')), CMySQLBinlogDecoder::GROUP_END},
        {MakeEvent(5, std::string(9, '\0')), CMySQLBinlogDecoder::GROUP_INSIDE},
        {MakeEvent(162, std::string(13, '\0')), CMySQLBinlogDecoder::GROUP_BEGIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decoder.GroupRole(reinterpret_cast<const unsigned char*>(c.event.data()), c.event.size()), c.role);
}

}  // namespace

namespace {

TEST(BinlogGroupBuffer, LargeTransactionsMoveToAFileAndComeBackInOrder) {
    // The constructor value 10 is the size above which, as the test name says, the buffered events
    // move to a file; the 40-byte event passes it partway through.
    tw::BinlogGroupBuffer buffer(10);
    // The empty event must be kept and come back as an empty entry in its place.
    const std::vector<std::string> events = {"first event", std::string(40, 'x'), "", "last"};
    for (const std::string& event : events)
        ASSERT_EQ(buffer.Append(reinterpret_cast<const unsigned char*>(event.data()), event.size()), 0);
    std::vector<std::string> back;
    // ForEach hands each event to the callback in the order it was appended; a return of 0 goes on
    // to the next event.
    ASSERT_EQ(buffer.ForEach([&](const unsigned char* event, size_t length) {
        back.emplace_back(reinterpret_cast<const char*>(event), length);
        return 0;
    }),
              0);
    EXPECT_EQ(back, events);
    // A nonzero return from the callback stops the walk and becomes ForEach's result.
    EXPECT_EQ(buffer.ForEach([](const unsigned char*, size_t) { return 7; }), 7);
    buffer.Clear();
    EXPECT_TRUE(buffer.Empty());
}

}  // namespace
