// The row-based half of the decoder: table maps and the rows of write, update and delete
// events, gathered per logged statement into the BINLOG statement that replays them, with
// their values as text in the comment before it.
#include <algorithm>
#include <cstring>

#include "engine/binlog/BinlogDecoder.h"
#include "engine/binlog/BinlogEventTypes.h"
#include "engine/binlog/BinlogRowStatement.h"
#include "engine/binlog/BinlogValueText.h"
#include "engine/connection/SqlQuoting.h"
#include "platform/TextCodec.h"

namespace {

using tw::ReadLittleEndian;

enum : int {
    kTypeDecimal = 0,
    kTypeTiny = 1,
    kTypeShort = 2,
    kTypeLong = 3,
    kTypeFloat = 4,
    kTypeDouble = 5,
    kTypeTimestamp = 7,
    kTypeLongLong = 8,
    kTypeInt24 = 9,
    kTypeDate = 10,
    kTypeTime = 11,
    kTypeDateTime = 12,
    kTypeYear = 13,
    kTypeNewDate = 14,
    kTypeVarchar = 15,
    kTypeBit = 16,
    kTypeTimestamp2 = 17,
    kTypeDateTime2 = 18,
    kTypeTime2 = 19,
    kTypeJson = 245,
    kTypeNewDecimal = 246,
    kTypeEnum = 247,
    kTypeSet = 248,
    kTypeBlob = 252,
    kTypeVarString = 253,
    kTypeString = 254,
    kTypeGeometry = 255
};

// The two flag bytes that follow the table id in both table map and rows events.
constexpr size_t kRowsFlagsBytes = 2;

// The comment shows at most this many bytes of rows per statement, each row cut to a line of
// kRowLineBytes: enough to read a small change, and no weight on a large one.
constexpr size_t kRowCommentBytes = 2048;
constexpr size_t kRowLineBytes = 512;
// What a piece may pass its limit by: the rows event that reaches it (the server writes them
// at about 8 KB unless a single row is larger).
constexpr size_t kRowsEventRoom = size_t{64} << 10;

// Every type that is neither an update nor a write is taken as a delete by CommentRow and
// KeepRowsEvent.
bool IsUpdate(int type) { return type == BINLOG_UPDATE_ROWS_EVENT_V1 || type == BINLOG_UPDATE_ROWS_EVENT_V2; }
bool IsWrite(int type) { return type == BINLOG_WRITE_ROWS_EVENT_V1 || type == BINLOG_WRITE_ROWS_EVENT_V2; }

// A name as the comment shows it: on one line.
std::string CommentName(const std::string& database, const std::string& table) {
    // A quoted name can hold a line break, which would end the "#" line and leave the rest in the
    // script as SQL, so breaks become spaces.
    std::string out = tw::QuoteIdentifier(database) + "." + tw::QuoteIdentifier(table);
    for (char& c : out) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

}  // namespace

// Bit i lies in byte i / 8 at bit i % 8, lowest first, so three bits in the byte 0x05 give {0, 2}.
// When the bytes run short it returns an empty set without moving Cursor, and ParseRowsEvent
// treats an empty set as a failure.
std::vector<int> CMySQLBinlogDecoder::ReadBitmap(size_t bits) {
    std::vector<int> set;
    const size_t bytes = (bits + 7) / 8;
    if (!Need(bytes)) return set;
    for (size_t i = 0; i < bits; ++i) {
        if (Event[Cursor + i / 8] & (1u << (i % 8))) set.push_back(static_cast<int>(i));
    }
    Cursor += bytes;
    return set;
}

// Reads the table id, the flags, each name as a length byte with the name and one byte after it, a
// packed column count, one type byte per column, and a packed length with its metadata block. The
// entry for the id is reset first, so a reused id keeps none of its earlier columns.
int CMySQLBinlogDecoder::ParseTableMap() {
    const size_t idBytes = TableIdBytes(BINLOG_TABLE_MAP_EVENT);
    if (!Need(idBytes + kRowsFlagsBytes)) return Fail("table map event too short");
    const uint64_t tableId = Take(idBytes);
    Cursor += kRowsFlagsBytes;
    LastTableId = tableId;
    TTableMap& map = TableMaps[tableId];
    map = TTableMap{};
    auto readName = [&](std::string& name) {
        if (!Need(1)) return false;
        const size_t size = static_cast<size_t>(Take(1));
        if (!Need(size + 1)) return false;
        if (size > 0) name.assign(reinterpret_cast<const char*>(Event + Cursor), size);
        Cursor += size + 1;
        return true;
    };
    if (!readName(map.Database)) return 0;
    // Only a non-empty name replaces the last database and table names seen.
    if (!map.Database.empty()) DatabaseName = map.Database;
    if (!readName(map.Table)) return 0;
    if (!map.Table.empty()) TableName = map.Table;
    if (!Need(1)) return 0;
    bool ok = true;
    const uint64_t count = ReadPackedLength(ok);
    // Each column takes at least one type byte, so a count larger than the body cannot be right.
    if (!ok || count > BodyEnd - static_cast<size_t>(HeaderLength)) return Fail("table map column count malformed");
    map.Columns.assign(static_cast<size_t>(count), TColumn{});
    for (TColumn& column : map.Columns) {
        if (!Need(1)) return 0;
        column.Type = static_cast<int>(Take(1));
        column.RealType = column.Type;
    }
    if (!Need(1)) return 0;
    const uint64_t metadataLength = ReadPackedLength(ok);
    if (!ok || !Need(static_cast<size_t>(metadataLength))) return Fail("table map metadata passes the event's end");
    const size_t metadataEnd = Cursor + static_cast<size_t>(metadataLength);
    int result = 0;
    for (TColumn& column : map.Columns) {
        if (Cursor > metadataEnd) return Fail("table map metadata passes its block");
        // A column of unknown type makes the result -1, but the map stays stored with the columns
        // read so far.
        if (ReadColumnMetadata(column) != 0) result = -1;
    }
    if (Cursor > metadataEnd) return Fail("table map metadata passes its block");
    // Any bytes the block holds past the columns' own metadata are passed over.
    Cursor = metadataEnd;
    return result;
}

// Gives each column the metadata its type needs, from 0 to 2 bytes; types with none return without
// reading.
int CMySQLBinlogDecoder::ReadColumnMetadata(TColumn& column) {
    size_t bytes = 0;
    switch (column.Type) {
        case kTypeFloat:
        case kTypeDouble:
        case kTypeBlob:
        case kTypeGeometry:
        case kTypeJson:
        case kTypeTimestamp2:
        case kTypeDateTime2:
        case kTypeTime2:
            bytes = 1;
            break;
        case kTypeVarchar:
        case kTypeBit:
        case kTypeNewDecimal:
        case kTypeVarString:
        case kTypeString:
        case kTypeEnum:
        case kTypeSet:
            bytes = 2;
            break;
        case kTypeDecimal:
        case kTypeTiny:
        case kTypeShort:
        case kTypeLong:
        case 6:
        case kTypeTimestamp:
        case kTypeLongLong:
        case kTypeInt24:
        case kTypeDate:
        case kTypeTime:
        case kTypeDateTime:
        case kTypeYear:
        case kTypeNewDate:
            return 0;
        default:
            return Fail("column type " + std::to_string(column.Type) + " unknown");
    }
    if (!Need(bytes)) return Fail("table map metadata passes the event's end");
    // Example: a first byte of 0xEE gives a real type of 0xFE, and the bits it lacks become 0x100
    // in the length, so a second byte of 0x2C makes Meta 300. With a first byte of 0xFE, Meta is
    // the second byte alone.
    if (column.Type == kTypeString || column.Type == kTypeEnum || column.Type == kTypeSet) {
        // Real type first, then the length's low byte; a long CHAR keeps two more length
        // bits in the real-type byte.
        const unsigned b0 = Event[Cursor];
        const unsigned b1 = Event[Cursor + 1];
        Cursor += 2;
        if ((b0 & 0x30) != 0x30) {
            column.RealType = static_cast<int>(b0 | 0x30);
            column.Meta = b1 | (((b0 & 0x30) ^ 0x30) << 4);
        } else {
            column.RealType = static_cast<int>(b0);
            column.Meta = b1;
        }
        return 0;
    }
    // For NEWDECIMAL, SkipColumnValue and FormatColumnValue read the low byte of this as the
    // precision and the high byte as the scale.
    column.Meta = static_cast<unsigned>(Take(bytes));
    return 0;
}

int CMySQLBinlogDecoder::ParseRowsEvent(int type) {
    // Treats every type code from the V2 write code up as a version 2 event, which carries an
    // extra data block.
    const bool version2 = type >= BINLOG_WRITE_ROWS_EVENT_V2;
    RowsIdBytes = TableIdBytes(type);
    if (!Need(RowsIdBytes + kRowsFlagsBytes)) return Fail("rows event too short");
    RowsType = type;
    RowsTableId = Take(RowsIdBytes);
    RowsFlags = static_cast<uint16_t>(Take(kRowsFlagsBytes));
    RowsCount = 0;
    // The extra data length counts its own two bytes, so it must be at least 2, and the rest of it
    // is skipped.
    if (version2) {
        if (!Need(2)) return Fail("rows event too short");
        const size_t extra = static_cast<size_t>(Take(2));
        if (extra < 2 || !Need(extra - 2)) return Fail("rows event extra data passes the event's end");
        Cursor += extra - 2;
    }
    const auto found = TableMaps.find(RowsTableId);
    if (found == TableMaps.end())
        return Fail("rows event for table id " + std::to_string(RowsTableId) + " without its table map");
    const TTableMap& map = found->second;
    bool ok = true;
    const uint64_t count = ReadPackedLength(ok);
    if (!ok) return Fail("rows event too short");
    if (count == 0) return Fail("rows event without columns");
    if (count > map.Columns.size()) return Fail("rows event has more columns than its table map");
    const size_t bitmapBytes = (static_cast<size_t>(count) + 7) / 8;
    const bool update = IsUpdate(type);
    // An update carries two column bitmaps, one for the image before and one for the image after.
    if (!Need(bitmapBytes * (update ? 2 : 1))) return Fail("rows event bitmap passes the event's end");
    Present = ReadBitmap(static_cast<size_t>(count));
    PresentAfter.clear();
    if (update) PresentAfter = ReadBitmap(static_cast<size_t>(count));
    // An image without columns reads nothing: its rows would never end.
    if (Present.empty() || (update && PresentAfter.empty())) return Fail("rows event without any present column");
    // A piece is closed before the rows that would take it past the bound, so that only one rows
    // event larger than the bound makes a larger statement. Its comment then shows these rows
    // in the next piece.
    if (map.Taken && HeldRows && RowEvents.size() + EventLength > RowStatementLimit)
        FlushRowStatement(ClosedPieces, true);
    // The rows matter to the comment only: the target reads them itself.
    if (!WithComments || !map.Taken || !CommentProblem.empty()) {
        Cursor = BodyEnd;
        return 0;
    }
    // Only a row the comment shows is turned into text; the others are passed over.
    std::vector<std::string> before, after;
    // Each pass reads one row: the image before and, for an update, the image after, formatted
    // only while the comment has room.
    while (Cursor < BodyEnd) {
        const size_t start = Cursor;
        const bool format = RowLinesLeft > 0;
        const bool read = ReadRowImage(map, Present, format ? &before : nullptr) == 0 &&
                          (!update || ReadRowImage(map, PresentAfter, format ? &after : nullptr) == 0);
        // Only an unknown column type, whose messages begin "column type ", is a soft failure. A
        // value that runs past the event's end fails the whole event.
        if (!read && LastError.rfind("column type ", 0) != 0) return -1;
        // A row that moves Cursor nowhere would repeat forever, so it ends the rows' display just
        // as an unknown type does.
        if (!read || Cursor <= start) {
            // The server reads a type this decoder does not know: the rows stay, the comment
            // says that it cannot show them.
            CommentProblem = read ? "row image that reads no bytes" : LastError;
            LastError.clear();
            Cursor = BodyEnd;
            return 0;
        }
        // Counts every row that was read, shown or not; KeepRowsEvent adds the count into the
        // summary runs.
        ++RowsCount;
        if (format)
            CommentRow(map, before, after);
        else
            ++RowsNotShown;
    }
    Cursor = BodyEnd;
    return 0;
}

// The null bitmap has one bit per present column, not per table column, and a set bit marks NULL.
// For example, present {0, 2, 3} with a null byte of 0x02 makes column 2 NULL. Values are indexed
// by position in present.
int CMySQLBinlogDecoder::ReadRowImage(const TTableMap& map, const std::vector<int>& present,
                                      std::vector<std::string>* values) {
    // Filled with "NULL" first, so a NULL column needs no write.
    if (values) values->assign(present.size(), "NULL");
    if (!Need((present.size() + 7) / 8)) return Fail("row image passes the event's end");
    const size_t nullBytes = (present.size() + 7) / 8;
    const unsigned char* nulls = Event + Cursor;
    Cursor += nullBytes;
    for (size_t position = 0; position < present.size(); ++position) {
        if (nulls[position / 8] & (1u << (position % 8))) continue;
        const auto column = static_cast<size_t>(present[position]);
        if (column >= map.Columns.size()) return Fail("row column beyond its table map");
        // Without a values vector, each value is passed over by its size alone.
        if (!values) {
            if (SkipColumnValue(map.Columns[column]) != 0) return -1;
            continue;
        }
        std::string literal;
        if (FormatColumnValue(map.Columns[column], literal) != 0) return -1;
        (*values)[position] = std::move(literal);
    }
    return 0;
}

// Takes a 1- to 4-byte length and then the value, but shows only its first 64 bytes. A 100-byte
// value prints as 0x, then 128 hex digits, then "...(100 bytes)", while Cursor still moves past
// all 100 bytes.
int CMySQLBinlogDecoder::FormatLengthPrefixedValue(size_t lengthBytes, std::string& out) {
    if (lengthBytes < 1 || lengthBytes > 4 || !Need(lengthBytes)) return Fail("value length passes the event's end");
    const size_t size = static_cast<size_t>(Take(lengthBytes));
    if (!Need(size)) return Fail("value passes the event's end");
    // The comment shows the head of a long value only.
    constexpr size_t kShownBytes = 64;
    const std::string_view bytes(reinterpret_cast<const char*>(Event + Cursor), std::min(size, kShownBytes));
    Cursor += size;
    tw::AppendHexLiteral(out, bytes);
    if (size > kShownBytes) out += "...(" + std::to_string(size) + " bytes)";
    return 0;
}

// Moves Cursor past one non-NULL value by its stored size only. It must agree with
// FormatColumnValue on every size, or the rows after it would be read out of step.
int CMySQLBinlogDecoder::SkipColumnValue(const TColumn& column) {
    auto fixed = [&](size_t bytes) {
        if (!Need(bytes)) return Fail("value passes the event's end");
        Cursor += bytes;
        return 0;
    };
    auto prefixed = [&](size_t lengthBytes) {
        if (lengthBytes < 1 || lengthBytes > 4 || !Need(lengthBytes))
            return Fail("value length passes the event's end");
        const size_t size = static_cast<size_t>(Take(lengthBytes));
        return fixed(size);
    };
    switch (column.Type) {
        case kTypeTiny:
        case kTypeYear:
            return fixed(1);
        case kTypeShort:
            return fixed(2);
        case kTypeInt24:
        case kTypeDate:
        case kTypeNewDate:
        case kTypeTime:
            return fixed(3);
        case kTypeLong:
        case kTypeFloat:
        case kTypeTimestamp:
            return fixed(4);
        case kTypeLongLong:
        case kTypeDouble:
        case kTypeDateTime:
            return fixed(8);
        case kTypeVarchar:
            // A VARCHAR whose maximum length is over 255 takes a two-byte length.
            return prefixed(column.Meta > 255 ? 2 : 1);
        case kTypeVarString:
            return prefixed(column.Meta >> 8);
        case kTypeBit:
            // Meta holds whole bytes in its high byte and extra bits in its low byte, so 1 and 2
            // give 10 bits, which take 2 bytes.
            return fixed(((column.Meta >> 8) * 8 + (column.Meta & 0xFF) + 7) / 8);
        case kTypeNewDecimal: {
            const int size =
                tw::PackedDecimalSize(static_cast<int>(column.Meta & 0xFF), static_cast<int>(column.Meta >> 8));
            return size < 0 ? Fail("DECIMAL value malformed") : fixed(static_cast<size_t>(size));
        }
        case kTypeBlob:
        case kTypeGeometry:
        case kTypeJson:
            // For these types, Meta is the size of the length prefix.
            return prefixed(column.Meta);
        case kTypeString:
        case kTypeEnum:
        case kTypeSet:
            if (column.RealType == kTypeEnum || column.RealType == kTypeSet) return fixed(column.Meta & 0xFF);
            return prefixed(column.Meta > 255 ? 2 : 1);
        case kTypeTimestamp2:
        case kTypeDateTime2:
        case kTypeTime2: {
            // The integer part takes 4, 5 or 3 bytes before the fraction, so a DATETIME2 with fsp
            // 3 takes 5 + 2 = 7 bytes.
            const size_t base = column.Type == kTypeTimestamp2 ? 4 : column.Type == kTypeDateTime2 ? 5 : 3;
            if (column.Meta > 6) return Fail("temporal value malformed");
            return fixed(base + static_cast<size_t>(tw::TemporalFractionBytes(static_cast<int>(column.Meta))));
        }
        default:
            return Fail("column type " + std::to_string(column.Type) + " has no known size");
    }
}

int CMySQLBinlogDecoder::FormatColumnValue(const TColumn& column, std::string& out) {
    auto integer = [&](size_t bytes) {
        if (!Need(bytes)) return Fail("value passes the event's end");
        const uint64_t raw = Take(bytes);
        // Sign-extends from the value's own width: the single byte 0xFF shifts to the top and back
        // as -1, and prints "-1 (255)".
        const unsigned shift = static_cast<unsigned>(64 - 8 * bytes);
        const int64_t sign = static_cast<int64_t>(raw << shift) >> shift;
        out += std::to_string(sign);
        // The log does not say whether the column is unsigned: both readings, as the stock
        // client shows them.
        if (sign < 0) out += " (" + std::to_string(raw) + ")";
        return 0;
    };
    auto fixed = [&](size_t bytes) { return Need(bytes) ? 0 : Fail("value passes the event's end"); };
    switch (column.Type) {
        case kTypeTiny:
            return integer(1);
        case kTypeShort:
            return integer(2);
        case kTypeLong:
            return integer(4);
        case kTypeLongLong:
            return integer(8);
        case kTypeInt24:
            return integer(3);
        case kTypeFloat: {
            if (fixed(4) != 0) return -1;
            const auto bits = static_cast<uint32_t>(Take(4));
            float value = 0;
            std::memcpy(&value, &bits, sizeof value);
            tw::AppendDouble(out, static_cast<double>(value));
            return 0;
        }
        case kTypeDouble: {
            if (fixed(8) != 0) return -1;
            const uint64_t bits = Take(8);
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            tw::AppendDouble(out, value);
            return 0;
        }
        case kTypeTimestamp: {
            if (fixed(4) != 0) return -1;
            // The seconds print as a bare number.
            out += std::to_string(static_cast<uint32_t>(Take(4)));
            return 0;
        }
        case kTypeDate:
        case kTypeNewDate: {
            if (fixed(3) != 0) return -1;
            const auto u = static_cast<unsigned>(Take(3));
            char text[32];
            // The day takes the low 5 bits, the month the next 4, and the year the rest.
            std::snprintf(text, sizeof text, "'%04u-%02u-%02u'", u >> 9, (u >> 5) & 15, u & 31);
            out += text;
            return 0;
        }
        case kTypeTime: {
            if (fixed(3) != 0) return -1;
            // A signed number read as decimal HHMMSS: 123456 gives '12:34:56', and -1 gives
            // '-00:00:01'.
            int32_t value = static_cast<int32_t>(Take(3));
            if (value & 0x800000) value -= 0x1000000;
            const bool negative = value < 0;
            const int32_t u = negative ? -value : value;
            char text[32];
            std::snprintf(text, sizeof text, "'%s%02d:%02d:%02d'", negative ? "-" : "", u / 10000, u % 10000 / 100,
                          u % 100);
            out += text;
            return 0;
        }
        case kTypeDateTime: {
            if (fixed(8) != 0) return -1;
            const uint64_t v = Take(8);
            // The eight bytes hold a decimal number, with the date above 10^6 and HHMMSS below it.
            const uint64_t date = v / 1000000, time = v % 1000000;
            char text[48];
            std::snprintf(text, sizeof text, "'%04u-%02u-%02u %02u:%02u:%02u'", static_cast<unsigned>(date / 10000),
                          static_cast<unsigned>(date % 10000 / 100), static_cast<unsigned>(date % 100),
                          static_cast<unsigned>(time / 10000), static_cast<unsigned>(time % 10000 / 100),
                          static_cast<unsigned>(time % 100));
            out += text;
            return 0;
        }
        case kTypeYear: {
            if (fixed(1) != 0) return -1;
            const auto year = static_cast<unsigned>(Take(1));
            // 0 stays 0; any other byte counts years from 1900, so 100 gives 2000.
            out += year == 0 ? std::string("0") : std::to_string(1900 + year);
            return 0;
        }
        case kTypeVarchar:
        case kTypeVarString: {
            const size_t lengthBytes = column.Type == kTypeVarString ? (column.Meta >> 8) : (column.Meta > 255 ? 2 : 1);
            if (column.Type == kTypeVarchar && column.Meta == 0) return Fail("VARCHAR column without its length");
            return FormatLengthPrefixedValue(lengthBytes, out);
        }
        case kTypeBit: {
            // Prints exactly as many binary digits as the column is wide, highest first; a BIT(10)
            // of 5 gives b'0000000101'.
            const unsigned bits = (column.Meta >> 8) * 8 + (column.Meta & 0xFF);
            const size_t bytes = (bits + 7) / 8;
            if (bits > 64) return Fail("BIT column wider than 64 bits");
            if (fixed(bytes) != 0) return -1;
            const uint64_t value = tw::ReadBigEndian(Event + Cursor, bytes > 8 ? 8 : bytes);
            Cursor += bytes;
            out += "b'";
            for (unsigned i = bits; i > 0; --i) out += ((value >> (i - 1)) & 1) ? '1' : '0';
            out += '\'';
            return 0;
        }
        case kTypeNewDecimal: {
            const int precision = static_cast<int>(column.Meta & 0xFF), scale = static_cast<int>(column.Meta >> 8);
            const int size = tw::PackedDecimalSize(precision, scale);
            if (size < 0 || fixed(static_cast<size_t>(size)) != 0) return Fail("DECIMAL value malformed");
            tw::AppendPackedDecimal(out, Event + Cursor, static_cast<size_t>(size), precision, scale);
            Cursor += static_cast<size_t>(size);
            return 0;
        }
        case kTypeBlob:
        case kTypeGeometry:
        case kTypeJson:
            return FormatLengthPrefixedValue(column.Meta, out);
        case kTypeString:
        case kTypeEnum:
        case kTypeSet: {
            // ENUM and SET show as numbers, because the names of their members are not in the log.
            if (column.RealType == kTypeEnum || column.RealType == kTypeSet) {
                // The index of an ENUM and the bit set of a SET, as the log stores them.
                const size_t bytes = column.Meta & 0xFF;
                if (bytes < 1 || bytes > 8 || fixed(bytes) != 0) return Fail("ENUM or SET value malformed");
                out += std::to_string(Take(bytes));
                return 0;
            }
            return FormatLengthPrefixedValue(column.Meta > 255 ? 2 : 1, out);
        }
        case kTypeTimestamp2:
        case kTypeDateTime2:
        case kTypeTime2: {
            const int fsp = static_cast<int>(column.Meta);
            const size_t base = column.Type == kTypeTimestamp2 ? 4 : column.Type == kTypeDateTime2 ? 5 : 3;
            const size_t bytes = base + static_cast<size_t>(tw::TemporalFractionBytes(fsp));
            if (fsp > 6 || fixed(bytes) != 0) return Fail("temporal value malformed");
            const unsigned char* at = Event + Cursor;
            Cursor += bytes;
            if (column.Type == kTypeTimestamp2) return tw::AppendTimestamp2(out, at, fsp) ? 0 : -1;
            if (column.Type == kTypeDateTime2) return tw::AppendDateTime2(out, at, fsp) ? 0 : -1;
            return tw::AppendTime2(out, at, fsp) ? 0 : -1;
        }
        default:
            return Fail("column type " + std::to_string(column.Type) + " has no literal form");
    }
}

// Builds one line per row, with column numbers counted from 1 by each value's place in the present
// set. For example, present {0, 2} with values {"5", "NULL"} gives " @1=5 @3=NULL".
void CMySQLBinlogDecoder::CommentRow(const TTableMap& map, const std::vector<std::string>& before,
                                     const std::vector<std::string>& after) {
    auto image = [](std::string& line, const std::vector<int>& present, const std::vector<std::string>& values) {
        for (size_t i = 0; i < values.size(); ++i) line += " @" + std::to_string(present[i] + 1) + "=" + values[i];
    };
    const std::string table = CommentName(map.Database, map.Table);
    std::string line;
    if (IsWrite(RowsType)) {
        line = "# INSERT INTO " + table + " SET";
        image(line, Present, before);
    } else if (IsUpdate(RowsType)) {
        line = "# UPDATE " + table + " WHERE";
        image(line, Present, before);
        line += " SET";
        image(line, PresentAfter, after);
    } else {
        line = "# DELETE FROM " + table + " WHERE";
        image(line, Present, before);
    }
    // A long line is cut to 512 bytes and marked with " ...".
    if (line.size() > kRowLineBytes) {
        line.resize(kRowLineBytes);
        line += " ...";
    }
    // A line that ended in the delimiter would make the script need another one.
    while (!line.empty() && (line.back() == ';' || line.back() == ' ')) line.pop_back();
    RowLines += line + "\n";
    // When the lines reach 2048 bytes the room drops to 0, and later rows are only counted. The
    // check comes before a row, so the last line shown may pass the bound by up to one line.
    RowLinesLeft = RowLines.size() >= kRowCommentBytes ? 0 : kRowCommentBytes - RowLines.size();
}

// Resets everything that one statement gathers and gives the comment its full room again.
void CMySQLBinlogDecoder::ClearRowStatement() {
    RowEvents.clear();
    RowMaps.clear();
    RowTables.clear();
    RowRuns.clear();
    RowLines.clear();
    RowLinesLeft = kRowCommentBytes;
    RowsNotShown = 0;
    CommentProblem.clear();
    LastRowsAt = LastRowsLength = 0;
    HeldRows = false;
}

int CMySQLBinlogDecoder::KeepTableMap(std::vector<std::string>& out) {
    // A table map after rows begins another statement, even when the last rows did not say so.
    if (HeldRows) FlushRowStatement(out);
    // Nothing held yet means a new statement begins here, so its state starts empty.
    if (RowEvents.empty()) ClearRowStatement();
    TTableMap& map = TableMaps[LastTableId];
    // With no filter set, every table is taken. The rows of a table that is not taken are later
    // passed over by its Taken flag.
    map.Taken = !TakesRowsOf || TakesRowsOf(map.Database, map.Table);
    if (!map.Taken) return 1;
    const std::string_view event(reinterpret_cast<const char*>(Event), EventLength);
    // The map goes into the statement body and also into RowMaps, which starts every later piece.
    RowEvents += event;
    RowMaps += event;
    const tw::BinlogTableName name{map.Database, map.Table};
    // Each table is named once in the names comment, however many maps it has.
    if (std::find(RowTables.begin(), RowTables.end(), name) == RowTables.end()) RowTables.push_back(name);
    return 1;
}

int CMySQLBinlogDecoder::KeepRowsEvent(std::vector<std::string>& out) {
    const TTableMap& map = TableMaps[RowsTableId];
    const bool ends = (RowsFlags & tw::kRowsStatementEnd) != 0;
    if (map.Taken) {
        if (RowEvents.empty()) ClearRowStatement();
        // Where the last kept rows event lies, so that FlushRowStatement can set its statement-end
        // flag.
        LastRowsAt = RowEvents.size();
        LastRowsLength = EventLength;
        // A statement of many rows grows to a piece: room for one at once, instead of copying
        // what it holds at every doubling.
        if (RowEvents.capacity() - RowEvents.size() < EventLength)
            RowEvents.reserve(std::max(RowEvents.size() + EventLength, RowStatementLimit + kRowsEventRoom));
        RowEvents.append(reinterpret_cast<const char*>(Event), EventLength);
        HeldRows = true;
        // An index into kKinds in FlushRowStatement: 0 for insert, 1 for update, 2 for delete.
        const int kind = IsWrite(RowsType) ? 0 : IsUpdate(RowsType) ? 1 : 2;
        // Rows events in a row with the same kind and table merge into one run, so three writes of
        // 10 rows each to one table give a single summary line of 30 rows.
        if (!RowRuns.empty() && RowRuns.back().Kind == kind && RowRuns.back().TableId == RowsTableId)
            RowRuns.back().Rows += RowsCount;
        else
            RowRuns.push_back({kind, RowsTableId, RowsCount});
    }
    // The log's statement-end flag closes the statement even when this event's table was not
    // taken; reaching the size limit closes only a piece.
    if (ends) {
        FlushRowStatement(out);
    } else if (HeldRows && RowEvents.size() >= RowStatementLimit) {
        FlushRowStatement(out, true);
    }
    return 1;
}

void CMySQLBinlogDecoder::FlushRowStatement(std::vector<std::string>& out, bool piece) {
    // With no rows held, a full flush still drops the gathered maps, while a piece keeps them.
    if (!HeldRows) {
        if (!piece) ClearRowStatement();
        return;
    }
    // The last rows kept end the statement for the server, whichever rows the log ended it with.
    std::string last = RowEvents.substr(LastRowsAt, LastRowsLength);
    const uint16_t flags = tw::RowsEventFlags(last, static_cast<size_t>(HeaderLength), RowsIdBytes);
    if (!(flags & tw::kRowsStatementEnd)) {
        tw::SetRowsEventFlags(last, static_cast<size_t>(HeaderLength), RowsIdBytes, flags | tw::kRowsStatementEnd,
                              ChecksumCrc32 != 0);
        RowEvents.replace(LastRowsAt, LastRowsLength, last);
    }
    // The pending format event goes out once, as its own statement, before the first rows that
    // follow it.
    if (FormatPending && !FormatEvent.empty()) {
        std::string format = WithComments ? "# The format of the row events that follow\n" : "";
        out.push_back(format + tw::BuildBinlogStatement(std::string(), FormatEvent));
        FormatPending = false;
    }
    // Takes SpareText's buffer, cleared, rather than starting a new one.
    std::string text = std::move(SpareText);
    text.clear();
    // Room for the statement and its terminators, so that nothing after copies it again.
    text.reserve(RowEvents.size() / 3 * 4 + RowEvents.size() / 57 + RowLines.size() + 1024);
    if (WithComments) {
        static constexpr const char* kKinds[] = {"INSERT INTO", "UPDATE", "DELETE FROM"};
        // One summary line per run, then the sample lines, the count of rows not shown, and the
        // reason any rows could not be shown.
        for (const RowRun& run : RowRuns) {
            const TTableMap& map = TableMaps[run.TableId];
            text += "# " + std::string(kKinds[run.Kind]) + " " + CommentName(map.Database, map.Table) + ": " +
                    std::to_string(run.Rows) + (run.Rows == 1 ? " row\n" : " rows\n");
        }
        text += RowLines;
        if (RowsNotShown > 0) text += "# ... " + std::to_string(RowsNotShown) + " more rows not shown\n";
        if (!CommentProblem.empty()) {
            std::string problem = CommentProblem;
            for (char& c : problem) {
                if (c == '\n' || c == '\r') c = ' ';
            }
            text += "# (rows not shown: " + problem + ")\n";
        }
    }
    tw::AppendBinlogStatement(text, tw::BinlogNamesComment(RowTables), RowEvents);
    out.push_back(std::move(text));
    if (!piece) {
        ClearRowStatement();
        return;
    }
    // The next piece begins with the same table maps.
    std::string maps = std::move(RowMaps);
    std::vector<tw::BinlogTableName> tables = std::move(RowTables);
    ClearRowStatement();
    RowEvents = maps;
    RowMaps = std::move(maps);
    RowTables = std::move(tables);
}
