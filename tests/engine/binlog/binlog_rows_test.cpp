// The row half of the decoder on built table maps and rows events: the BINLOG statement that
// carries a logged statement's events unchanged (but for the statement-end flag of its last
// rows), the rows left out for unselected tables, the pieces of a large statement, and the
// comment that shows every column type's value.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "engine/binlog/BinlogDecoder.h"
#include "engine/binlog/BinlogRowStatement.h"
#include "engine/binlog/BinlogStatementEditor.h"
#include "engine/binlog/binlog_test_events.h"
#include "kit/text/Base64.h"

namespace {

using namespace tw::test;

constexpr int kWriteRows = 23, kUpdateRows = 24, kDeleteRows = 25, kTableMap = 19;

std::vector<std::string> Statements(CMySQLBinlogDecoder& decoder, const std::vector<std::string>& events) {
    std::vector<std::string> all;
    for (const std::string& event : events) {
        std::vector<std::string> statements;
        EXPECT_GE(Decode(decoder, event, statements), 0) << decoder.LastError;
        all.insert(all.end(), statements.begin(), statements.end());
    }
    return all;
}

// The events a BINLOG statement carries, each checked for its size and checksum.
std::vector<std::string> EventsOf(const std::string& statement) {
    tw::BinlogStatementParts parts;
    EXPECT_TRUE(tw::ReadBinlogStatement(statement, parts)) << statement;
    std::string bytes;
    EXPECT_TRUE(tw::DecodeBase64(parts.Base64, bytes));
    std::vector<std::string_view> views;
    EXPECT_TRUE(tw::SplitEvents(bytes, views));
    std::vector<std::string> events;
    for (const std::string_view view : views) {
        const auto* data = reinterpret_cast<const Bytef*>(view.data());
        std::string sum;
        PutLe(sum, crc32(0L, data, static_cast<uInt>(view.size() - 4)), 4);
        EXPECT_EQ(sum, std::string(view.substr(view.size() - 4))) << "checksum";
        events.emplace_back(view);
    }
    return events;
}

// The same event with other rows flags.
std::string WithFlags(const std::string& event, uint16_t flags) {
    std::string copy = event;
    tw::SetRowsEventFlags(copy, 19, 6, flags, true);
    return copy;
}

const std::string kOneInt = std::string(1, '\0') + "\x07";

TEST(BinlogRows, AStatementsEventsGoUnchangedIntoOneBinlogStatement) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    const std::string map = MakeEvent(kTableMap, TableMapBody(1, "d", "t", {{1, ""}}));
    const std::string first = MakeEvent(kWriteRows, RowsBody(1, 1, {kOneInt}, false, 0));
    const std::string last = MakeEvent(kDeleteRows, RowsBody(1, 1, {kOneInt}));
    std::vector<std::string> out;
    EXPECT_EQ(Decode(decoder, map, out), 1);
    EXPECT_EQ(Decode(decoder, first, out), 1);
    ASSERT_EQ(Decode(decoder, last, out), 0);
    // The format description comes first, once.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(EventsOf(out[0]).at(0)[4], 15);
    EXPECT_EQ(EventsOf(out[1]), (std::vector<std::string>{map, first, last}));
    tw::BinlogStatementParts parts;
    ASSERT_TRUE(tw::ReadBinlogStatement(out[1], parts));
    EXPECT_EQ(parts.Tables, (std::vector<tw::BinlogTableName>{{"d", "t"}}));
    EXPECT_EQ(out[1].substr(0, out[1].find("BINLOG")),
              "# INSERT INTO `d`.`t`: 1 row\n# DELETE FROM `d`.`t`: 1 row\n"
              "# INSERT INTO `d`.`t` SET @1=7\n# DELETE FROM `d`.`t` WHERE @1=7\n");

    // Rows whose last event did not end the statement end it at the next other event.
    const std::string open = MakeEvent(kWriteRows, RowsBody(1, 1, {kOneInt}, false, 0));
    EXPECT_EQ(Decode(decoder, map, out), 1);
    EXPECT_EQ(Decode(decoder, open, out), 1);
    ASSERT_EQ(Decode(decoder, MakeEvent(16, std::string(8, '\0')), out), 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(EventsOf(out[0]), (std::vector<std::string>{map, WithFlags(open, tw::kRowsStatementEnd)}));
    EXPECT_EQ(out[1], "COMMIT");
}

// A statement that wrote a selected and an unselected table keeps exactly the selected
// one's events; the last of them ends the statement.
TEST(BinlogRows, RowsOfUnselectedTablesAreLeftOut) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    decoder.TakesRowsOf = [](const std::string& database, const std::string&) { return database == "keep"; };
    const std::string keptMap = MakeEvent(kTableMap, TableMapBody(1, "keep", "a", {{1, ""}}));
    const std::string keptRows = MakeEvent(kUpdateRows, RowsBody(1, 1, {kOneInt, kOneInt}, true, 0));
    const std::vector<std::string> out =
        Statements(decoder, {keptMap, MakeEvent(kTableMap, TableMapBody(2, "other", "b", {{1, ""}})), keptRows,
                             MakeEvent(kUpdateRows, RowsBody(2, 1, {kOneInt, kOneInt}, true))});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(EventsOf(out[1]), (std::vector<std::string>{keptMap, WithFlags(keptRows, tw::kRowsStatementEnd)}));
    EXPECT_EQ(out[1].find("other"), std::string::npos);

    // A statement of unselected rows only gives nothing.
    EXPECT_TRUE(Statements(decoder, {MakeEvent(kTableMap, TableMapBody(2, "other", "b", {{1, ""}})),
                                     MakeEvent(kDeleteRows, RowsBody(2, 1, {kOneInt}))})
                    .empty());
}

// A large statement goes in pieces that each begin with the table maps and end the statement.
TEST(BinlogRows, ALargeStatementGoesInPieces) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    decoder.WithComments = 0;
    const std::string map = MakeEvent(kTableMap, TableMapBody(1, "d", "t", {{1, ""}}));
    std::vector<std::string> events{map};
    for (int i = 0; i < 5; ++i) events.push_back(MakeEvent(kWriteRows, RowsBody(1, 1, {kOneInt, kOneInt}, false, 0)));
    events.push_back(MakeEvent(kWriteRows, RowsBody(1, 1, {kOneInt})));
    decoder.RowStatementLimit = map.size() + 2 * events[1].size();
    const std::vector<std::string> out = Statements(decoder, events);
    ASSERT_EQ(out.size(), 4u);  // the format, then three pieces
    const std::string ended = WithFlags(events[1], tw::kRowsStatementEnd);
    EXPECT_EQ(EventsOf(out[1]), (std::vector<std::string>{map, events[1], ended}));
    EXPECT_EQ(EventsOf(out[2]), (std::vector<std::string>{map, events[1], ended}));
    EXPECT_EQ(EventsOf(out[3]), (std::vector<std::string>{map, events[1], events[6]}));
    EXPECT_EQ(out[1].rfind("BINLOG /* `d`.`t` */ '\n", 0), 0u);
}

// A piece is closed before the event that would take it past the bound, not after it: only an
// event larger than the bound on its own makes a statement larger than the bound. The comment
// of each piece shows its own rows.
TEST(BinlogRows, APieceClosesBeforeTheEventThatWouldPassTheBound) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    const std::string map = MakeEvent(kTableMap, TableMapBody(1, "d", "t", {{1, ""}}));
    const std::string small = MakeEvent(kWriteRows, RowsBody(1, 1, {kOneInt}, false, 0));
    const std::string large = MakeEvent(kWriteRows, RowsBody(1, 1, std::vector<std::string>(60, kOneInt), false, 0));
    const std::string last = MakeEvent(kDeleteRows, RowsBody(1, 1, {kOneInt}));
    decoder.RowStatementLimit = map.size() + 2 * small.size();
    ASSERT_GT(large.size(), decoder.RowStatementLimit);
    const std::vector<std::string> out = Statements(decoder, {map, small, large, last});
    ASSERT_EQ(out.size(), 4u);  // the format, then three pieces
    EXPECT_EQ(EventsOf(out[1]), (std::vector<std::string>{map, WithFlags(small, tw::kRowsStatementEnd)}));
    EXPECT_EQ(EventsOf(out[2]), (std::vector<std::string>{map, WithFlags(large, tw::kRowsStatementEnd)}));
    EXPECT_EQ(EventsOf(out[3]), (std::vector<std::string>{map, last}));
    EXPECT_EQ(out[1].substr(0, out[1].find('\n')), "# INSERT INTO `d`.`t`: 1 row");
    EXPECT_EQ(out[2].substr(0, out[2].find('\n')), "# INSERT INTO `d`.`t`: 60 rows");
}

// The comment's text of a single value of each column type.
std::string ShownValue(const ColumnSpec& column, const std::string& value) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    std::vector<std::string> out;
    EXPECT_EQ(Decode(decoder, MakeEvent(kTableMap, TableMapBody(1, "d", "t", {column})), out), 1);
    if (Decode(decoder, MakeEvent(kWriteRows, RowsBody(1, 1, {std::string(1, '\0') + value})), out) != 0)
        return "<failed: " + decoder.LastError + ">";
    const std::string& text = out.back();
    const size_t at = text.find("SET @1=");
    if (at != std::string::npos) return text.substr(at + 7, text.find('\n', at) - at - 7);
    const size_t problem = text.find("# (rows not shown: ");
    return problem == std::string::npos ? "<none>" : "<not shown>";
}

TEST(BinlogRows, TheCommentShowsEveryColumnType) {
    std::string date;
    PutLe(date, (2013u << 9) | (11u << 5) | 19u, 3);
    std::string datetime;
    PutLe(datetime, 20131119080509ULL, 8);
    std::string negativeTime;
    PutLe(negativeTime, static_cast<uint32_t>(-123456) & 0xFFFFFF, 3);
    // A long value shows its head and its length.
    std::string longBlob = "0x";
    for (int i = 0; i < 64; ++i) longBlob += "7A";
    longBlob += "...(72 bytes)";
    struct Case {
        ColumnSpec column;
        std::string value;
        const char* shown;
    };
    const Case cases[] = {
        {{1, ""}, "\xFF", "-1 (255)"},
        {{2, ""}, "\xFF\xFF", "-1 (65535)"},
        {{9, ""}, "\xFF\xFF\xFF", "-1 (16777215)"},
        {{3, ""}, std::string("\x05\0\0\0", 4), "5"},
        {{8, ""}, std::string(8, '\xFF'), "-1 (18446744073709551615)"},
        {{16, std::string("\x02\x01", 2)}, std::string("\x02\x01", 2), "b'1000000001'"},
        {{246, std::string("\x0A\x02", 2)}, FromHex("7FFFFF84D2"), "-123.45"},
        {{12, ""}, datetime, "'2013-11-19 08:05:09'"},
        {{10, ""}, date, "'2013-11-19'"},
        {{11, ""}, negativeTime, "'-12:34:56'"},
        {{13, ""}, "\x71", "2013"},
        {{4, "\x04"}, FromHex("CDCCCC3D"), "0.10000000149011612"},
        {{5, "\x08"}, FromHex("9A9999999999B93F"), "0.10000000000000001"},
        {{7, ""}, FromHex("B5278B52"), "1384851381"},
        {{254, std::string("\xEE\x2C", 2)},
         std::string("\x02\x00"
                     "ab",
                     4),
         "0x6162"},                                        // CHAR(300)
        {{254, std::string("\xF7\x01", 2)}, "\x02", "2"},  // ENUM index
        // A SET of 64 members with the last one set: the bits as the log holds them.
        {{254, std::string("\xF8\x08", 2)}, std::string("\0\0\0\0\0\0\0\x80", 8), "9223372036854775808"},
        {{15, std::string("\x0A\x00", 2)},
         "\x03"
         "a\"b",
         "0x612262"},
        {{252, "\x02"}, std::string("\x00\x00", 2), "''"},
        {{252, "\x02"}, std::string("\x48\x00", 2) + std::string(72, 'z'), longBlob.c_str()},
        {{245, "\x04"}, std::string("\x01\0\0\0", 4) + "x", "0x78"},  // MySQL's JSON, as its bytes
        {{18, "\x03"}, FromHex("999126814904CE"), "'2013-11-19 08:05:09.123'"},
        {{19, "\x02"}, FromHex("7F3747B2"), "'-12:34:56.78'"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownValue(c.column, c.value), c.shown) << "type " << c.column.type;
    // A value past the end of its event is a broken event; a type this decoder does not know
    // is only not shown: the target reads it.
    EXPECT_EQ(ShownValue({3, ""}, "\x01\x02").rfind("<failed", 0), 0u);
    EXPECT_EQ(ShownValue({15, std::string("\x2C\x01", 2)}, std::string("\xC8\x00", 2) + "ab").rfind("<failed", 0), 0u);
}

TEST(BinlogRows, NamesThatCannotStandInTheCommentAreLeftToTheEvents) {
    const std::vector<std::pair<tw::BinlogTableName, std::string>> cases = {
        {{"d", "t"}, "/* `d`.`t` */"},
        {{"d`b", "t x"}, "/* `d``b`.`t x` */"},
        {{"d", "a*/b"}, ""},
        {{"d", "a\nb"}, ""},
    };
    for (const auto& [name, comment] : cases) {
        EXPECT_EQ(tw::BinlogNamesComment({name}), comment);
        if (comment.empty()) continue;
        tw::BinlogStatementParts parts;
        ASSERT_TRUE(tw::ReadBinlogStatement("# c\nBINLOG " + comment + " '\nAAAA\n'", parts));
        EXPECT_EQ(parts.Tables, std::vector<tw::BinlogTableName>{name});
    }
}

// A restore's edit of a statement that wrote two tables: the rows of the table left out go,
// the last rows kept end the statement.
TEST(BinlogRows, ARestoreEditsTheEventsOfAStatement) {
    CMySQLBinlogDecoder decoder;
    Prime(decoder);
    const std::string mapA = MakeEvent(kTableMap, TableMapBody(1, "d", "a", {{1, ""}}));
    const std::string mapB = MakeEvent(kTableMap, TableMapBody(2, "d", "b", {{1, ""}}));
    const std::string rowsA = MakeEvent(kWriteRows, RowsBody(1, 1, {kOneInt}, false, 0));
    const std::string rowsB = MakeEvent(kWriteRows, RowsBody(2, 1, {kOneInt}));
    const std::vector<std::string> out = Statements(decoder, {mapA, mapB, rowsA, rowsB});
    ASSERT_EQ(out.size(), 2u);
    const auto only = [](const char* table) {
        return [table](const tw::BinlogTableName& name) { return name.Table == table; };
    };
    struct Case {
        const char* name;
        tw::BinlogStatementEditor::TableFilter selected;
        tw::BinlogStatementEditor::Outcome outcome;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"all kept", nullptr, tw::BinlogStatementEditor::Outcome::Keep, {}},
        {"none kept", only("c"), tw::BinlogStatementEditor::Outcome::Drop, {}},
        {"a kept", only("a"), tw::BinlogStatementEditor::Outcome::Changed, {mapA, WithFlags(rowsA, tw::kRowsStatementEnd)}},
        {"b kept", only("b"), tw::BinlogStatementEditor::Outcome::Changed, {mapB, rowsB}},
    };
    for (const Case& c : cases) {
        tw::BinlogStatementEditor editor;
        std::string format = out[0];
        EXPECT_EQ(editor.Edit(format, c.selected), tw::BinlogStatementEditor::Outcome::Keep) << c.name;
        std::string statement = out[1];
        EXPECT_EQ(editor.Edit(statement, c.selected), c.outcome) << c.name;
        if (c.outcome != tw::BinlogStatementEditor::Outcome::Changed) continue;
        EXPECT_EQ(EventsOf(statement), c.events) << c.name;
        tw::BinlogStatementParts parts;
        ASSERT_TRUE(tw::ReadBinlogStatement(statement, parts));
        EXPECT_EQ(parts.Tables.size(), 1u) << c.name;
        EXPECT_EQ(parts.Tables.at(0).Database, "d") << c.name;
    }

    // The stock client writes each event as base64 of its own, padded, one after the other.
    std::string chunked = "BINLOG '\n";
    for (const std::string* event : {&mapA, &mapB, &rowsA, &rowsB}) chunked += tw::EncodeBase64(*event) + "\n";
    chunked += "'";
    ASSERT_NE(chunked.find("=\n"), chunked.rfind("=\n")) << "a padded piece before the last";
    tw::BinlogStatementEditor editor;
    std::string format = out[0];
    editor.Edit(format, only("a"));
    EXPECT_EQ(editor.Edit(chunked, only("a")), tw::BinlogStatementEditor::Outcome::Changed);
    EXPECT_EQ(EventsOf(chunked), (std::vector<std::string>{mapA, WithFlags(rowsA, tw::kRowsStatementEnd)}));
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
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_NE(statements[1].find("# INSERT INTO `d`.`t` SET @1=5\n"), std::string::npos);
}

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
        {"value length past the end",
         {{15, std::string("\x2C\x01", 2)}},
         rows(kWriteRows, 1, "\x01", std::string("\x00\xC8\x00", 3) + "ab")},
        {"blob length past the end",
         {{252, "\x04"}},
         rows(kWriteRows, 1, "\x01", std::string("\x00\xFF\xFF\xFF\xFF", 5))},
        {"bitmap longer than the event", wide, rows(kWriteRows, 200, "\xFF\xFF", "")},
        {"more columns than the table map", {{1, ""}}, rows(kWriteRows, 2, "\x03", std::string("\x00\x01\x02", 3))},
        {"rows of a table without its map", {{1, ""}}, MakeEvent(kDeleteRows, RowsBody(9, 1, {kOneInt}))},
        {"compressed rows that do not inflate", {{1, ""}}, rows(166, 1, "\x01", "\x81\x02xyz")},
        {"compressed rows claiming 2 GB", {{1, ""}}, rows(166, 1, "\x01", "\x84\x7F\xFF\xFF\xFFxyz")},
        {"compressed with another algorithm", {{1, ""}}, rows(166, 1, "\x01", "\x91\x02xyz")},
    };
    for (const Case& c : cases) {
        CMySQLBinlogDecoder decoder;
        Prime(decoder);
        std::vector<std::string> statements;
        ASSERT_EQ(Decode(decoder, MakeEvent(kTableMap, TableMapBody(1, "d", "t", c.columns)), statements), 1)
            << c.name << ": " << decoder.LastError;
        EXPECT_EQ(Decode(decoder, c.event, statements), -1) << c.name;
        EXPECT_FALSE(decoder.LastError.empty()) << c.name;
        EXPECT_TRUE(statements.empty()) << c.name;
    }
}

}  // namespace
