// The row-based half of the decoder: table maps, the rows of write, update and delete
// events, their values as SQL literals and the prepared statements that replay them.
#include <algorithm>
#include <cstring>

#include "engine/binlog/BinlogDecoder.h"
#include "engine/binlog/BinlogEventTypes.h"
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

constexpr size_t kTableIdBytes = 6;
constexpr size_t kOldTableIdBytes = 4;
constexpr size_t kRowsFlagsBytes = 2;

bool IsIntegerType(int type) {
    return type == kTypeTiny || type == kTypeShort || type == kTypeInt24 || type == kTypeLong || type == kTypeLongLong;
}

// A piece of text that goes inside the double-quoted CONCAT argument of a prepared row
// statement: as it is when nothing in it can end or bend that string, else as a hex
// argument of its own.
void AppendConcatPiece(std::string& out, std::string_view text) {
    bool plain = true;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || b < 0x20) plain = false;
    }
    if (plain) {
        out += text;
        return;
    }
    out += "\", ";
    tw::AppendHexLiteral(out, text);
    out += ", \"";
}

std::string ResetStatement() { return "SET @sql = CONCAT(\"SHOW VARIABLES;\")"; }

void AppendPrepareAndRun(std::vector<std::string>& out, std::string statement) {
    out.push_back(std::move(statement));
    out.emplace_back("PREPARE TWMRUN FROM @sql");
    out.emplace_back("EXECUTE TWMRUN");
    out.push_back(ResetStatement());
}

}  // namespace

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

int CMySQLBinlogDecoder::ParseTableMap() {
    const size_t idBytes =
        PostHeaderLengths.size() >= BINLOG_TABLE_MAP_EVENT && PostHeaderLengths[BINLOG_TABLE_MAP_EVENT - 1] == 6
            ? kOldTableIdBytes
            : kTableIdBytes;
    if (!Need(idBytes + kRowsFlagsBytes)) return Fail("table map event too short");
    const uint64_t tableId = Take(idBytes);
    Cursor += kRowsFlagsBytes;
    LastTableId = tableId;
    if (StatementEnded) StatementTables.clear();
    StatementEnded = 0;
    if (std::find(StatementTables.begin(), StatementTables.end(), tableId) == StatementTables.end())
        StatementTables.push_back(tableId);
    TTableMap& map = TableMaps[tableId];
    auto readName = [&](std::string& name) {
        if (!Need(1)) return false;
        const size_t size = static_cast<size_t>(Take(1));
        if (!Need(size + 1)) return false;
        if (size > 0) name.assign(reinterpret_cast<const char*>(Event + Cursor), size);
        Cursor += size + 1;
        return true;
    };
    if (!readName(map.Database)) return 0;
    if (!map.Database.empty()) DatabaseName = map.Database;
    if (!readName(map.Table)) return 0;
    if (!map.Table.empty()) TableName = map.Table;
    if (!Need(1)) return 0;
    bool ok = true;
    const uint64_t count = ReadPackedLength(ok);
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
        if (ReadColumnMetadata(column) != 0) result = -1;
    }
    if (Cursor > metadataEnd) return Fail("table map metadata passes its block");
    Cursor = metadataEnd;
    if (Decoding && result == 0) ApplyColumnFacts(map);
    return result;
}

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
    column.Meta = static_cast<unsigned>(Take(bytes));
    return 0;
}

int CMySQLBinlogDecoder::ParseRowsEvent(int type) {
    const bool version2 = type >= BINLOG_WRITE_ROWS_EVENT_V2;
    const size_t idBytes =
        PostHeaderLengths.size() >= static_cast<size_t>(type) && PostHeaderLengths[static_cast<size_t>(type) - 1] == 6
            ? kOldTableIdBytes
            : kTableIdBytes;
    if (!Need(idBytes + kRowsFlagsBytes)) return Fail("rows event too short");
    RowsType = type;
    RowsTableId = Take(idBytes);
    constexpr unsigned kStatementEnd = 1;
    if (Take(kRowsFlagsBytes) & kStatementEnd) StatementEnded = 1;
    Rows.clear();
    RowsAfter.clear();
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
    const bool update = type == BINLOG_UPDATE_ROWS_EVENT_V1 || type == BINLOG_UPDATE_ROWS_EVENT_V2;
    if (!Need(bitmapBytes * (update ? 2 : 1))) return Fail("rows event bitmap passes the event's end");
    Present = ReadBitmap(static_cast<size_t>(count));
    PresentAfter.clear();
    if (update) PresentAfter = ReadBitmap(static_cast<size_t>(count));
    // An image without columns reads nothing: its rows would never end.
    if (Present.empty() || (update && PresentAfter.empty())) return Fail("rows event without any present column");
    while (Cursor < BodyEnd) {
        const size_t before = Cursor;
        Rows.emplace_back();
        if (DecodeRowImage(map, Present, Rows.back()) != 0) return -1;
        if (update) {
            RowsAfter.emplace_back();
            if (DecodeRowImage(map, PresentAfter, RowsAfter.back()) != 0) return -1;
        }
        if (Cursor <= before) return Fail("row image that reads no bytes");
    }
    Cursor = BodyEnd;
    return 0;
}

int CMySQLBinlogDecoder::DecodeRowImage(const TTableMap& map, const std::vector<int>& present,
                                        std::vector<std::string>& values) {
    values.assign(present.size(), "NULL");
    if (!Need((present.size() + 7) / 8)) return Fail("row image passes the event's end");
    const std::vector<int> nulls = ReadBitmap(present.size());
    size_t nextNull = 0;
    for (size_t position = 0; position < present.size(); ++position) {
        if (nextNull < nulls.size() && static_cast<size_t>(nulls[nextNull]) == position) {
            ++nextNull;
            continue;
        }
        const auto column = static_cast<size_t>(present[position]);
        if (column >= map.Columns.size()) return Fail("row column beyond its table map");
        std::string literal;
        if (FormatColumnValue(map.Columns[column], static_cast<int>(column) + 1, literal) != 0) return -1;
        values[position] = std::move(literal);
    }
    return 0;
}

int CMySQLBinlogDecoder::FormatLengthPrefixedValue(size_t lengthBytes, std::string& out, size_t padTo) {
    if (lengthBytes < 1 || lengthBytes > 4 || !Need(lengthBytes)) return Fail("value length passes the event's end");
    const size_t size = static_cast<size_t>(Take(lengthBytes));
    if (!Need(size)) return Fail("value passes the event's end");
    const std::string_view bytes(reinterpret_cast<const char*>(Event + Cursor), size);
    Cursor += size;
    if (size >= padTo) {
        tw::AppendHexLiteral(out, bytes);
        return 0;
    }
    // The server drops the trailing zero bytes of a BINARY value from the row image but
    // compares the column at its declared length.
    std::string padded(bytes);
    padded.resize(padTo, '\0');
    tw::AppendHexLiteral(out, padded);
    return 0;
}

int CMySQLBinlogDecoder::FormatColumnValue(const TColumn& column, int columnNumber, std::string& out) {
    const std::string number = std::to_string(columnNumber);
    auto integer = [&](size_t bytes, const char* separator) {
        if (!Need(bytes)) return Fail("value passes the event's end");
        const uint64_t raw = Take(bytes);
        const unsigned shift = static_cast<unsigned>(64 - 8 * bytes);
        const int64_t sign = static_cast<int64_t>(raw << shift) >> shift;
        out += "IF(@UN" + number + ", " + std::to_string(raw) + separator + std::to_string(sign) + ")";
        return 0;
    };
    auto fixed = [&](size_t bytes) { return Need(bytes) ? 0 : Fail("value passes the event's end"); };
    switch (column.Type) {
        case kTypeTiny:
            return integer(1, ", ");
        case kTypeShort:
            return integer(2, ", ");
        case kTypeLong:
            return integer(4, ", ");
        case kTypeLongLong:
            return integer(8, ", ");
        case kTypeInt24:
            return integer(3, ",");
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
            const auto seconds = static_cast<int32_t>(Take(4));
            out += seconds == 0 ? std::string("0") : "FROM_UNIXTIME(" + std::to_string(seconds) + ")";
            return 0;
        }
        case kTypeDate:
        case kTypeNewDate: {
            if (fixed(3) != 0) return -1;
            const auto u = static_cast<unsigned>(Take(3));
            char text[32];
            std::snprintf(text, sizeof text, column.Type == kTypeDate ? "'%04u-%02u-%02u'" : "'%04u:%02u:%02u'", u >> 9,
                          (u >> 5) & 15, u & 31);
            out += text;
            return 0;
        }
        case kTypeTime: {
            if (fixed(3) != 0) return -1;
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
            out += year == 0 ? std::string("0") : std::to_string(1900 + year);
            return 0;
        }
        case kTypeVarchar:
        case kTypeVarString: {
            const size_t lengthBytes = column.Type == kTypeVarString ? (column.Meta >> 8) : (column.Meta > 255 ? 2 : 1);
            if (column.Type == kTypeVarchar && column.Meta == 0) return Fail("VARCHAR column without its length");
            const size_t start = Cursor;
            if (FormatLengthPrefixedValue(lengthBytes, out) != 0) return -1;
            if (column.Type == kTypeVarchar && Cursor - start - lengthBytes > column.Meta)
                return Fail("VARCHAR value longer than its column");
            return 0;
        }
        case kTypeBit: {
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
            return FormatLengthPrefixedValue(column.Meta, out);
        case kTypeString:
        case kTypeEnum:
        case kTypeSet: {
            if (column.RealType == kTypeEnum || column.RealType == kTypeSet) {
                // The index of an ENUM and the bit set of a SET: numbers both columns read back.
                const size_t bytes = column.Meta & 0xFF;
                if (bytes < 1 || bytes > 8 || fixed(bytes) != 0) return Fail("ENUM or SET value malformed");
                out += std::to_string(Take(bytes));
                return 0;
            }
            return FormatLengthPrefixedValue(column.Meta > 255 ? 2 : 1, out, column.Binary ? column.Meta : 0);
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
        case kTypeJson:
            return Fail("JSON columns in MySQL's binary form are not supported");
        default:
            return Fail("column type " + std::to_string(column.Type) + " has no literal form");
    }
}

void CMySQLBinlogDecoder::BuildRowStatements(std::vector<std::string>& out) const {
    if (EventType == BINLOG_TABLE_MAP_EVENT) {
        const auto found = TableMaps.find(LastTableId);
        if (found != TableMaps.end() && !found->second.Database.empty())
            out.push_back("USE " + tw::QuoteIdentifierIf(found->second.Database, !Quote().empty()));
        return;
    }
    const auto found = TableMaps.find(RowsTableId);
    if (found == TableMaps.end()) return;
    const TTableMap& map = found->second;
    if (RowsType == BINLOG_WRITE_ROWS_EVENT_V1 || RowsType == BINLOG_WRITE_ROWS_EVENT_V2) {
        BuildInsertGroup(map, out);
        return;
    }
    for (size_t row = 0; row < Rows.size(); ++row) BuildRowChangeGroup(map, row, out);
}

void CMySQLBinlogDecoder::AppendUnsignedLookups(const TTableMap& map, std::vector<std::string>& out) const {
    // Every integer column of the table, so that no row of the event meets a lookup that an
    // earlier event (or another table) left behind.
    for (size_t i = 0; i < map.Columns.size(); ++i) {
        if (!IsIntegerType(map.Columns[i].Type)) continue;
        const std::string n = std::to_string(i + 1);
        out.push_back("SELECT @UN" + n +
                      " := IF((`column_type` LIKE '%unsigned%'),1,0) FROM `information_schema`.`columns` WHERE "
                      "`table_schema` = " +
                      tw::NameTextLiteral(map.Database) + " AND `table_name` = " + tw::NameTextLiteral(map.Table) +
                      " AND `ordinal_position` = " + n);
    }
}

void CMySQLBinlogDecoder::AppendColumnLookups(const TTableMap& map, const std::vector<int>& columns,
                                              std::vector<std::string>& out) const {
    const std::string q = Quote();
    // The names go between backquotes into the prepared text: their own backquotes are doubled.
    const std::string name = q.empty() ? "column_name" : "REPLACE(`column_name`,'`','``')";
    for (const int column : columns) {
        const std::string n = std::to_string(column + 1);
        out.push_back("SELECT @C" + n + " := " + name + " FROM " + q + "information_schema" + q + "." + q + "columns" +
                      q + " WHERE " + q + "table_schema" + q + " = " + tw::NameTextLiteral(map.Database) + " AND " + q +
                      "table_name" + q + " = " + tw::NameTextLiteral(map.Table) + " AND " + q + "ordinal_position" + q +
                      " = " + n);
    }
}

void CMySQLBinlogDecoder::BuildInsertGroup(const TTableMap& map, std::vector<std::string>& out) const {
    const std::string q = Quote();
    // Positions in Present of the columns that take a value: the server computes generated ones.
    const std::vector<size_t> written = WrittenPositions(map, Present);
    if (written.empty()) return;
    const bool everyColumn = written.size() == map.Columns.size();
    AppendUnsignedLookups(map, out);
    std::vector<int> named;
    for (const size_t position : written) named.push_back(Present[position]);
    if (!everyColumn) AppendColumnLookups(map, named, out);

    std::string prefix = "SET @sql = CONCAT(\"";
    prefix += Settings.UseReplaceToInsert ? "REPLACE " : "INSERT ";
    if (Settings.UseInsertDelayed) prefix += "DELAYED ";
    if (Settings.UseInsertIgnore) prefix += "IGNORE ";
    prefix += "INTO ";
    AppendConcatPiece(
        prefix, tw::QuoteIdentifierIf(map.Database, !q.empty()) + "." + tw::QuoteIdentifierIf(map.Table, !q.empty()));
    if (!everyColumn) {
        prefix += " (";
        for (size_t i = 0; i < named.size(); ++i) {
            if (i > 0) prefix += ",";
            prefix += "`\", @C" + std::to_string(named[i] + 1) + ", \"`";
        }
        prefix += ")";
    }
    prefix += " VALUE";
    std::string separator = ",";
    if (Settings.UseFieldsTerminated) {
        separator.clear();
        AppendConcatPiece(separator, tw::WideToCp437(Settings.FieldsTerminated));
    }
    const bool conditional = AppendTriggerLookup(out);
    const size_t batch = Settings.MultipleRowNumber < 1 ? 1 : static_cast<size_t>(Settings.MultipleRowNumber);
    for (size_t first = 0; first < Rows.size(); first += batch) {
        out.push_back(ResetStatement());
        std::string statement = prefix;
        const size_t last = std::min(Rows.size(), first + batch);
        for (size_t r = first; r < last; ++r) {
            if (r > first) statement += separator;
            statement += "(";
            bool firstValue = true;
            for (const size_t position : written) {
                if (!firstValue) statement += ",";
                firstValue = false;
                statement += Rows[r][position];
            }
            statement += ")";
        }
        statement += ";\")";
        AppendPrepareAndRun(out, conditional ? UnlessTriggered(std::move(statement)) : std::move(statement));
    }
}

std::vector<size_t> CMySQLBinlogDecoder::WrittenPositions(const TTableMap& map, const std::vector<int>& present) {
    std::vector<size_t> positions;
    for (size_t position = 0; position < present.size(); ++position) {
        if (!map.Columns[static_cast<size_t>(present[position])].Generated) positions.push_back(position);
    }
    return positions;
}

void CMySQLBinlogDecoder::BuildRowChangeGroup(const TTableMap& map, size_t row, std::vector<std::string>& out) const {
    const std::string q = Quote();
    const std::string table =
        tw::QuoteIdentifierIf(map.Database, !q.empty()) + "." + tw::QuoteIdentifierIf(map.Table, !q.empty());
    // The columns a generated one is made of find the row as well; it stays in the condition
    // only when the image holds nothing else.
    std::vector<size_t> compared = WrittenPositions(map, Present);
    if (compared.empty()) {
        for (size_t position = 0; position < Present.size(); ++position) compared.push_back(position);
    }
    auto condition = [&](std::string& text, const std::vector<std::string>& values) {
        bool first = true;
        for (const size_t position : compared) {
            const std::string& value = values[position];
            if (!first) text += " AND " + q + "\"";
            first = false;
            text += ", @C" + std::to_string(Present[position] + 1) + ", \"" + q + (value == "NULL" ? " IS " : " = ") +
                    value;
        }
    };
    std::string statement = "SET @sql = CONCAT(\"";
    const bool update = RowsType == BINLOG_UPDATE_ROWS_EVENT_V1 || RowsType == BINLOG_UPDATE_ROWS_EVENT_V2;
    if (update) {
        const std::vector<size_t> assigned = WrittenPositions(map, PresentAfter);
        if (assigned.empty()) return;
        statement += "UPDATE ";
        AppendConcatPiece(statement, table);
        statement += " SET " + q + "\"";
        bool first = true;
        for (const size_t position : assigned) {
            if (!first) statement += ", " + q + "\"";
            first = false;
            statement += ", @C" + std::to_string(PresentAfter[position] + 1) + ", \"" + q + " = " +
                         RowsAfter[row][position];
        }
        statement += " WHERE " + q + "\"";
        condition(statement, Rows[row]);
    } else {
        statement += "DELETE FROM ";
        AppendConcatPiece(statement, table);
        statement += " WHERE " + q + "\"";
        condition(statement, Rows[row]);
    }
    statement += " LIMIT 1;\")";
    AppendPreparedRowStatement(map, out, std::move(statement));
}

void CMySQLBinlogDecoder::AppendPreparedRowStatement(const TTableMap& map, std::vector<std::string>& out,
                                                     std::string statement) const {
    AppendUnsignedLookups(map, out);
    if (AppendTriggerLookup(out)) statement = UnlessTriggered(std::move(statement));
    out.push_back(ResetStatement());
    std::vector<int> every(map.Columns.size());
    for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<int>(i);
    if (every.empty()) every.push_back(0);
    AppendColumnLookups(map, every, out);
    out.push_back(ResetStatement());
    AppendPrepareAndRun(out, std::move(statement));
}

bool CMySQLBinlogDecoder::AppendTriggerLookup(std::vector<std::string>& out) const {
    std::string tables;
    for (const uint64_t id : StatementTables) {
        const auto found = TableMaps.find(id);
        if (id == RowsTableId || found == TableMaps.end()) continue;
        if (!tables.empty()) tables += " OR ";
        tables += "(`event_object_schema` = " + tw::NameTextLiteral(found->second.Database) +
                  " AND `event_object_table` = " + tw::NameTextLiteral(found->second.Table) + ")";
    }
    if (tables.empty()) return false;
    // Only a trigger whose body names this table can have written its rows.
    const auto self = TableMaps.find(RowsTableId);
    const std::string named = self == TableMaps.end() ? std::string()
                                                      : " AND LOCATE(" + tw::NameTextLiteral(self->second.Table) +
                                                            ", `action_statement`) > 0";
    out.push_back("SELECT @TWTRG := COUNT(*) FROM `information_schema`.`triggers` WHERE (" + tables + ")" + named);
    return true;
}

std::string CMySQLBinlogDecoder::UnlessTriggered(std::string statement) {
    static constexpr std::string_view kPrefix = "SET @sql = CONCAT(";
    return "SET @sql = IF(@TWTRG > 0, 'DO 0', CONCAT(" + statement.substr(kPrefix.size()) + ")";
}
