// The row half of the decoder on built table maps and rows events: every column type's
// literal, the batches and prepared groups, NULLs, names that must stay names, and tables
// that share one statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/binlog/BinlogDecoder.h"
#include "engine/binlog/binlog_test_events.h"

namespace {

using namespace tw::test;

constexpr int kWriteRows = 23, kUpdateRows = 24, kDeleteRows = 25, kTableMap = 19;

size_t CountStarting(const std::vector<std::string>& statements, const std::string& prefix) {
    return static_cast<size_t>(std::count_if(statements.begin(), statements.end(),
                                             [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

std::vector<std::string> Statements(CMySQLBinlogDecoder& decoder, const std::vector<std::string>& events) {
    std::vector<std::string> all;
    for (const std::string& event : events) {
        std::vector<std::string> statements;
        EXPECT_EQ(Decode(decoder, event, statements), 0) << decoder.LastError;
        all.insert(all.end(), statements.begin(), statements.end());
    }
    return all;
}

// The VALUE list of the one-column insert that a single value gives.
std::string InsertedLiteral(const ColumnSpec& column, const std::string& value, std::string* error = nullptr) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    std::vector<std::string> statements;
    EXPECT_EQ(Decode(decoder, MakeEvent(kTableMap, TableMapBody(1, "d", "t", {column})), statements), 0);
    const int result =
        Decode(decoder, MakeEvent(kWriteRows, RowsBody(1, 1, {std::string(1, '\0') + value})), statements);
    if (result != 0) {
        if (error) *error = decoder.LastError;
        return "<failed>";
    }
    for (const std::string& s : statements) {
        const size_t at = s.find("VALUE(");
        if (at != std::string::npos) return s.substr(at + 6, s.rfind(");\")") - at - 6);
    }
    return "<none>";
}

TEST(BinlogRows, LiteralOfEveryColumnType) {
    std::string date;
    PutLe(date, (2013u << 9) | (11u << 5) | 19u, 3);
    std::string datetime;
    PutLe(datetime, 20131119080509ULL, 8);
    std::string negativeTime;
    PutLe(negativeTime, static_cast<uint32_t>(-123456) & 0xFFFFFF, 3);
    struct Case {
        ColumnSpec column;
        std::string value;
        const char* literal;
    };
    const Case cases[] = {
        {{1, ""}, "\xFF", "IF(@UN1, 255, -1)"},
        {{2, ""}, "\xFF\xFF", "IF(@UN1, 65535, -1)"},  // SMALLINT UNSIGNED keeps its reading
        {{9, ""}, "\xFF\xFF\xFF", "IF(@UN1, 16777215,-1)"},
        {{3, ""}, "\xFF\xFF\xFF\xFF", "IF(@UN1, 4294967295, -1)"},
        {{8, ""}, std::string(8, '\xFF'), "IF(@UN1, 18446744073709551615, -1)"},
        {{16, std::string("\x02\x01", 2)}, std::string("\x02\x01", 2), "b'1000000001'"},
        {{246, std::string("\x0A\x02", 2)}, FromHex("7FFFFF84D2"), "-123.45"},
        {{246, std::string("\x0A\x02", 2)}, FromHex("8000000005"), "0.05"},
        {{12, ""}, datetime, "'2013-11-19 08:05:09'"},
        {{14, ""}, date, "'2013:11:19'"},
        {{10, ""}, date, "'2013-11-19'"},
        {{11, ""}, negativeTime, "'-12:34:56'"},
        {{13, ""}, std::string(1, '\0'), "0"},
        {{13, ""}, "\x71", "2013"},
        {{4, "\x04"}, FromHex("CDCCCC3D"), "0.10000000149011612"},
        {{5, "\x08"}, FromHex("9A9999999999B93F"), "0.10000000000000001"},
        {{7, ""}, FromHex("B5278B52"), "FROM_UNIXTIME(1384851381)"},
        {{254, std::string("\xEE\x2C", 2)},
         std::string("\x02\x00"
                     "ab",
                     4),
         "0x6162"},  // CHAR(300)
        {{254, std::string("\xFE\x0A", 2)},
         "\x02"
         "ab",
         "0x6162"},
        {{254, std::string("\xF7\x01", 2)}, "\x02", "2"},  // ENUM index
        {{254, std::string("\xF8\x01", 2)}, "\x05", "5"},  // SET bits
        {{15, std::string("\x0A\x00", 2)},
         "\x03"
         "a\"b",
         "0x612262"},  // VARCHAR(10)
        {{15, std::string("\x2C\x01", 2)},
         std::string("\x01\x00"
                     "x",
                     3),
         "0x78"},
        {{252, "\x02"}, std::string("\x00\x00", 2), "''"},
        {{255, "\x04"},
         std::string("\x02\x00\x00\x00"
                     "'\\",
                     6),
         "0x275C"},  // GEOMETRY as hex
        {{18, "\x03"}, FromHex("999126814904CE"), "'2013-11-19 08:05:09.123'"},
        {{19, "\x02"}, FromHex("7F3747B2"), "'-12:34:56.78'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(InsertedLiteral(c.column, c.value, &error), c.literal) << "type " << c.column.type << " " << error;
    }
    std::string error;
    EXPECT_EQ(InsertedLiteral({15, std::string("\x0A\x00", 2)}, "\x0B" + std::string(11, 'a'), &error), "<failed>");
    EXPECT_EQ(InsertedLiteral({245, "\x04"}, std::string(4, '\0'), &error), "<failed>");
    EXPECT_EQ(InsertedLiteral({3, ""}, "\x01\x02", &error), "<failed>");  // value past the end
}

TEST(BinlogRows, InsertsGoInBatches) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    decoder.Settings.MultipleRowNumber = 10;
    std::vector<std::string> images;
    for (int i = 0; i < 25; ++i) images.push_back(std::string(1, '\0') + static_cast<char>(i));
    const std::vector<std::string> statements = Statements(
        decoder,
        {MakeEvent(kTableMap, TableMapBody(1, "d", "t", {{1, ""}})), MakeEvent(kWriteRows, RowsBody(1, 1, images))});
    EXPECT_EQ(CountStarting(statements, "PREPARE TWMRUN FROM @sql"), 3u);
    std::vector<size_t> rowsPerInsert;
    for (const std::string& s : statements) {
        if (s.find("INSERT INTO") != std::string::npos)
            rowsPerInsert.push_back(static_cast<size_t>(std::count(s.begin(), s.end(), '@')) - 1);  // @sql
    }
    EXPECT_EQ(rowsPerInsert, (std::vector<size_t>{10, 10, 5}));
    EXPECT_EQ(statements[0], "USE `d`");
    EXPECT_EQ(statements[1].rfind("SELECT @UN1 := IF((`column_type` LIKE '%unsigned%'),1,0)", 0), 0u);
    EXPECT_EQ(statements[3],
              "SET @sql = CONCAT(\"INSERT INTO `d`.`t` VALUE(IF(@UN1, 0, 0)),(IF(@UN1, 1, 1)),(IF(@UN1, 2, "
              "2)),(IF(@UN1, 3, 3)),(IF(@UN1, 4, 4)),(IF(@UN1, 5, 5)),(IF(@UN1, 6, 6)),(IF(@UN1, 7, 7)),(IF("
              "@UN1, 8, 8)),(IF(@UN1, 9, 9));\")");

    // A batch size below 1 writes one row per statement.
    decoder.Settings.MultipleRowNumber = 0;
    const std::vector<std::string> single =
        Statements(decoder, {MakeEvent(kWriteRows, RowsBody(1, 1, {images[0], images[1]}))});
    EXPECT_EQ(CountStarting(single, "PREPARE"), 2u);
}

TEST(BinlogRows, UpdatesAndDeletesAreOneGroupPerRow) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    const std::string row1 = std::string(1, '\0') + "\x01" +
                             "\x01"
                             "a";
    const std::string row1After = std::string(1, '\0') + "\x01" +
                                  "\x01"
                                  "b";
    const std::string nulls = std::string(1, '\x03');
    const std::vector<std::string> statements = Statements(
        decoder, {MakeEvent(kTableMap, TableMapBody(1, "d", "t", {{1, ""}, {15, std::string("\x0A\x00", 2)}})),
                  MakeEvent(kUpdateRows, RowsBody(1, 2, {row1, row1After, nulls, row1}, true))});
    EXPECT_EQ(CountStarting(statements, "SET @sql = CONCAT(\"UPDATE"), 2u);
    EXPECT_EQ(CountStarting(statements, "SELECT @C1 :="), 2u);
    EXPECT_EQ(CountStarting(statements, "SELECT @C2 :="), 2u);
    EXPECT_NE(std::find(statements.begin(), statements.end(),
                        "SET @sql = CONCAT(\"UPDATE `d`.`t` SET `\", @C1, \"` = IF(@UN1, 1, 1), `\", @C2, \"` = 0x62 "
                        "WHERE `\", @C1, \"` = IF(@UN1, 1, 1) AND `\", @C2, \"` = 0x61 LIMIT 1;\")"),
              statements.end());
    EXPECT_NE(std::find(statements.begin(), statements.end(),
                        "SET @sql = CONCAT(\"UPDATE `d`.`t` SET `\", @C1, \"` = IF(@UN1, 1, 1), `\", @C2, \"` = 0x61 "
                        "WHERE `\", @C1, \"` IS NULL AND `\", @C2, \"` IS NULL LIMIT 1;\")"),
              statements.end());

    // A table of one nullable column: every image is a single byte, the last one included.
    const std::vector<std::string> deletes =
        Statements(decoder, {MakeEvent(kTableMap, TableMapBody(2, "d", "one", {{1, ""}})),
                             MakeEvent(kDeleteRows, RowsBody(2, 1, {"\x01", "\x01"}))});
    EXPECT_EQ(CountStarting(deletes, "SELECT @C1 :="), 2u);
    EXPECT_EQ(
        CountStarting(deletes, "SET @sql = CONCAT(\"DELETE FROM `d`.`one` WHERE `\", @C1, \"` IS NULL LIMIT 1;\")"),
        2u);
}

TEST(BinlogRows, NamesStayNames) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    const std::vector<std::string> statements =
        Statements(decoder, {MakeEvent(kTableMap, TableMapBody(1, "d'b", "t\"x`", {{1, ""}})),
                             MakeEvent(kWriteRows, RowsBody(1, 1, {std::string(1, '\0') + "\x01"}))});
    EXPECT_EQ(statements[0], "USE `d'b`");
    EXPECT_NE(statements[1].find("`table_schema` = _utf8 0x642762 AND `table_name` = _utf8 0x74227860"),
              std::string::npos)
        << statements[1];
    // The table name leaves the double-quoted text as a hex argument of CONCAT.
    EXPECT_EQ(statements[3],
              "SET @sql = CONCAT(\"INSERT INTO \", 0x60642762602E60742278606060, \" VALUE(IF(@UN1, 1, 1));\")");
}

TEST(BinlogRows, RowsFollowTheirOwnTableMap) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    const std::vector<std::string> statements =
        Statements(decoder, {MakeEvent(kTableMap, TableMapBody(1, "d", "main", {{1, ""}})),
                             MakeEvent(kTableMap, TableMapBody(2, "d", "log", {{1, ""}, {1, ""}})),
                             MakeEvent(kWriteRows, RowsBody(1, 1, {std::string(1, '\0') + "\x07"})),
                             MakeEvent(kWriteRows, RowsBody(2, 2, {std::string(1, '\0') + "\x01\x07"}))});
    std::vector<std::string> inserts;
    for (const std::string& s : statements) {
        if (s.find("INSERT INTO") != std::string::npos) inserts.push_back(s);
    }
    // Each table's rows are replayed where the other table has no trigger that writes them.
    ASSERT_EQ(inserts.size(), 2u);
    EXPECT_EQ(inserts[0],
              "SET @sql = IF(@TWTRG > 0, 'DO 0', CONCAT(\"INSERT INTO `d`.`main` VALUE(IF(@UN1, 7, 7));\"))");
    EXPECT_EQ(
        inserts[1],
        "SET @sql = IF(@TWTRG > 0, 'DO 0', CONCAT(\"INSERT INTO `d`.`log` VALUE(IF(@UN1, 1, 1),IF(@UN2, 7, 7));\"))");
    EXPECT_EQ(CountStarting(statements,
                            "SELECT @TWTRG := COUNT(*) FROM `information_schema`.`triggers` WHERE "
                            "((`event_object_schema` = 'd' AND `event_object_table` = 'log')) AND "
                            "LOCATE('main', `action_statement`) > 0"),
              1u);

    std::vector<std::string> none;
    EXPECT_EQ(Decode(decoder, MakeEvent(kWriteRows, RowsBody(9, 1, {std::string(2, '\0')})), none), -1);
}

TEST(BinlogRows, TrackedStatementsDoNotLeakIntoTheNext) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    for (const std::string& event : {MakeEvent(kTableMap, TableMapBody(1, "d", "before", {{1, ""}})),
                                     MakeEvent(kWriteRows, RowsBody(1, 1, {std::string(1, '\0') + "\x01"}))})
        ASSERT_EQ(decoder.TrackEvent(reinterpret_cast<const unsigned char*>(event.data()), event.size()), 0);
    const std::vector<std::string> statements =
        Statements(decoder, {MakeEvent(kTableMap, TableMapBody(2, "d", "after", {{1, ""}})),
                             MakeEvent(kWriteRows, RowsBody(2, 1, {std::string(1, '\0') + "\x02"}))});
    EXPECT_EQ(CountStarting(statements, "SELECT @TWTRG"), 0u);
    EXPECT_EQ(CountStarting(statements, "SET @sql = CONCAT(\"INSERT INTO `d`.`after` VALUE(IF(@UN1, 2, 2));\")"), 1u);
}

TEST(BinlogRows, VersionTwoRowsEvents) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    std::string body;
    PutLe(body, 1, 6);
    PutLe(body, 1, 2);
    body += std::string("\x04\x00\xAA\xBB", 4);  // extra data: its length counts itself
    body += std::string("\x01\xFF\x00\x05", 4);
    const std::vector<std::string> statements =
        Statements(decoder, {MakeEvent(kTableMap, TableMapBody(1, "d", "t", {{1, ""}})), MakeEvent(30, body)});
    EXPECT_EQ(CountStarting(statements, "SET @sql = CONCAT(\"INSERT INTO `d`.`t` VALUE(IF(@UN1, 5, 5));\")"), 1u);
}

}  // namespace

namespace {

// Rows events a broken or hostile server could send: each must fail the event, quickly and
// without taking memory in proportion to anything but its own bytes.
TEST(BinlogRows, CraftedRowsEventsFailCleanly) {
    auto rows = [](int type, uint64_t count, const std::string& bitmaps, const std::string& rest) {
        std::string body;
        PutLe(body, 1, 6);
        PutLe(body, 1, 2);
        body += static_cast<char>(count);
        return MakeEvent(type, body + bitmaps + rest);
    };
    std::vector<ColumnSpec> wide(200, ColumnSpec{1, ""});
    struct Case {
        const char* name;
        std::vector<ColumnSpec> columns;
        std::string event;
    };
    const Case cases[] = {
        {"no present column", {{1, ""}}, rows(kWriteRows, 1, std::string(1, '\0'), "\x01")},
        {"no present column after", {{1, ""}}, rows(kUpdateRows, 1, std::string("\x01\x00", 2), "\x00\x05\x00")},
        {"column count 0", {{1, ""}}, rows(kWriteRows, 0, "", std::string(40, '\0'))},
        {"value length past the end", {{15, std::string("\x2C\x01", 2)}},
         rows(kWriteRows, 1, "\x01", std::string("\x00\xC8\x00", 3) + "ab")},
        {"blob length past the end", {{252, "\x04"}}, rows(kWriteRows, 1, "\x01", std::string("\x00\xFF\xFF\xFF\xFF", 5))},
        {"bitmap longer than the event", wide, rows(kWriteRows, 200, "\xFF\xFF", "")},
        {"more columns than the table map", {{1, ""}}, rows(kWriteRows, 2, "\x03", std::string("\x00\x01\x02", 3))},
        {"compressed rows that do not inflate", {{1, ""}}, rows(166, 1, "\x01", "\x81\x02xyz")},
        {"compressed rows claiming 2 GB", {{1, ""}}, rows(166, 1, "\x01", "\x84\x7F\xFF\xFF\xFFxyz")},
        {"compressed with another algorithm", {{1, ""}}, rows(166, 1, "\x01", "\x91\x02xyz")},
    };
    for (const Case& c : cases) {
        CMySQLBinlogDecoder decoder;
        Prime(decoder);
        std::vector<std::string> statements;
        ASSERT_EQ(Decode(decoder, MakeEvent(kTableMap, TableMapBody(1, "d", "t", c.columns)), statements), 0)
            << c.name << ": " << decoder.LastError;
        EXPECT_EQ(Decode(decoder, c.event, statements), -1) << c.name;
        EXPECT_FALSE(decoder.LastError.empty()) << c.name;
        EXPECT_TRUE(statements.empty()) << c.name;
    }
}

// Generated columns take no value and BINARY values keep their declared length, as the
// server's column list says.
TEST(BinlogRows, GeneratedColumnsAndBinaryValuesFollowTheColumnList) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    CMySQLBinlogDecoder::TColumnFacts facts;
    facts.Generated = {0, 1, 0};
    facts.Binary = {1, 0, 0};
    decoder.ColumnFacts[std::string("d\0t", 3)] = facts;
    const std::vector<ColumnSpec> columns = {{254, std::string("\xFE\x04", 2)}, {3, ""}, {3, ""}};
    const std::string image = std::string(1, '\0') + "\x01" + "A" + std::string("\x02\0\0\0", 4) + std::string("\x01\0\0\0", 4);
    // 0x00000000 as the row image holds it: no bytes at all.
    const std::string after = std::string(2, '\0') + std::string("\x02\0\0\0", 4) + std::string("\x02\0\0\0", 4);
    const std::vector<std::string> statements =
        Statements(decoder, {MakeEvent(kTableMap, TableMapBody(1, "d", "t", columns)),
                             MakeEvent(kWriteRows, RowsBody(1, 3, {image})),
                             MakeEvent(kUpdateRows, RowsBody(1, 3, {image, after}, true))});
    EXPECT_EQ(CountStarting(statements, "SET @sql = CONCAT(\"INSERT INTO `d`.`t` (`\", @C1, \"`,`\", @C3, \"`) "
                                        "VALUE(0x41000000,IF(@UN3, 1, 1));\")"),
              1u);
    EXPECT_EQ(CountStarting(statements, "SET @sql = CONCAT(\"UPDATE `d`.`t` SET `\", @C1, \"` = 0x00000000, `\", @C3, "
                                        "\"` = IF(@UN3, 2, 2) WHERE `\", @C1, \"` = 0x41000000 AND `\", @C3, "
                                        "\"` = IF(@UN3, 1, 1) LIMIT 1;\")"),
              1u);
}

}  // namespace
