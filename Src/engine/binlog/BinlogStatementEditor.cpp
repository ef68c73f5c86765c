#include "engine/binlog/BinlogStatementEditor.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/binlog/BinlogEventTypes.h"
#include "engine/binlog/BinlogLayout.h"
#include "engine/binlog/BinlogValueText.h"
#include "kit/text/Base64.h"

namespace tw {
namespace {

bool IsRowsType(int type) { return BinlogIsRowsEvent(type) || BinlogIsRowsEvent(BinlogPlainType(type)); }

}  // namespace

bool BinlogStatementEditor::ChecksumOf(std::string_view event) const {
    if (format_.FormatKnown()) return format_.ChecksumCrc32 != 0;
    // Without the file's format description the checksum tells itself.
    if (event.size() < kBinlogHeaderBytes + kBinlogChecksumBytes) return false;
    const size_t covered = event.size() - kBinlogChecksumBytes;
    return crc32(0L, reinterpret_cast<const Bytef*>(event.data()), static_cast<uInt>(covered)) ==
           ReadLittleEndian(reinterpret_cast<const unsigned char*>(event.data()) + covered, kBinlogChecksumBytes);
}

bool BinlogStatementEditor::StandardLengths() const {
    if (!format_.FormatKnown()) return true;  // the server's own reading, 19 and 6, holds
    // The common header's length: a format description that says otherwise is refused.
    if (format_.HeaderLength != static_cast<int>(kBinlogHeaderBytes)) return false;
    // The post-headers every server writes: a table map's and a rows event's table id (6
    // bytes) and flags (2), and a version 2 rows event's extra-data length (2).
    const auto standardLength = [this](int type, int standard) {
        const int length = format_.PostHeaderLength(type);
        return length < 0 || length == standard;
    };
    if (!standardLength(BINLOG_TABLE_MAP_EVENT, 8)) return false;
    for (const int type : kBinlogRowsEvents)
        if (!standardLength(type, type >= BINLOG_WRITE_ROWS_EVENT_V2 ? 10 : 8)) return false;
    for (int type = BINLOG_QUERY_COMPRESSED_EVENT + 1; type <= BINLOG_DELETE_ROWS_COMPRESSED_EVENT; ++type) {
        const int length = format_.PostHeaderLength(type);
        if (length >= 0 && length != format_.PostHeaderLength(BinlogPlainType(type))) return false;
    }
    return true;
}

int BinlogStatementEditor::ReadEvents(std::string_view base64, std::string& bytes, std::vector<ReadEvent>& events) {
    events.clear();
    std::vector<std::string_view> views;
    if (!DecodeBase64(base64, bytes) || bytes.empty() || !SplitEvents(bytes, views)) return 0;
    for (const std::string_view view : views) {
        ReadEvent event;
        event.bytes = view;
        event.type = static_cast<unsigned char>(view[kBinlogTypeOffset]);
        const auto* raw = reinterpret_cast<const unsigned char*>(view.data());
        const int plain = BinlogPlainType(event.type) ? BinlogPlainType(event.type) : event.type;
        if (event.type == BINLOG_FORMAT_DESCRIPTION_EVENT)
            refusedFormat_ = format_.TrackEvent(raw, view.size()) != 0 || !StandardLengths();
        // The server keeps the format it had when the statement is skipped, but this reading
        // cannot go back to it: nothing is read until a format of its own lengths comes.
        if (refusedFormat_) return -1;
        if (event.type == BINLOG_TABLE_MAP_EVENT) {
            // A map this reading cannot take would leave an earlier map of its id in force here,
            // where the server may read it.
            if (format_.TrackEvent(raw, view.size()) != 0) return -1;
            const size_t idBytes = format_.TableIdBytes(plain);
            event.tableId = EventTableId(raw, kBinlogHeaderBytes, idBytes);
            const CMySQLBinlogDecoder::TTableMap& map = format_.TableMaps[event.tableId];
            event.name = {map.Database, map.Table};
            // Both names whole: the decoder takes a map cut short after them.
            const size_t named = kBinlogHeaderBytes + idBytes + 2 + map.Database.size() + map.Table.size() + 4;
            if (map.Database.empty() || map.Table.empty() || view.size() < named) return -1;
        } else if (IsRowsType(event.type)) {
            if (view.size() < kBinlogHeaderBytes + format_.TableIdBytes(plain) + 2) return -1;
            event.tableId = EventTableId(raw, kBinlogHeaderBytes, format_.TableIdBytes(plain));
        }
        events.push_back(std::move(event));
    }
    return 1;
}

std::optional<std::vector<BinlogTableName>> BinlogStatementEditor::Tables(std::string_view base64) {
    const auto rows = TableRows(base64);
    if (!rows) return std::nullopt;
    std::vector<BinlogTableName> tables;
    for (const BinlogTableRows& table : *rows) tables.push_back(table.Name);
    return tables;
}

std::optional<std::vector<BinlogTableRows>> BinlogStatementEditor::TableRows(std::string_view base64) {
    std::string bytes;
    std::vector<ReadEvent> events;
    if (ReadEvents(base64, bytes, events) != 1) return std::nullopt;
    std::vector<BinlogTableRows> tables;
    // The table each id maps to, as the server reads the rows events after the map.
    std::map<uint64_t, std::size_t> mapped;
    for (const ReadEvent& event : events) {
        if (event.type == BINLOG_TABLE_MAP_EVENT) {
            mapped[event.tableId] = tables.size();
            tables.push_back({event.name});
        } else if (IsRowsType(event.type)) {
            const auto found = mapped.find(event.tableId);
            // Rows of a table that no map of the statement names: which table they change is
            // not told here.
            if (found == mapped.end()) return std::nullopt;
            BinlogTableRows& table = tables[found->second];
            const int plain = BinlogPlainType(event.type) ? BinlogPlainType(event.type) : event.type;
            const auto* raw = reinterpret_cast<const unsigned char*>(event.bytes.data());
            const auto flags = ReadLittleEndian(raw + kBinlogHeaderBytes + format_.TableIdBytes(plain), 2);
            const bool checked = (flags & kRowsNoForeignKeyChecks) == 0;
            if (plain == BINLOG_WRITE_ROWS_EVENT_V1 || plain == BINLOG_WRITE_ROWS_EVENT_V2) {
                table.Adds = true;
            } else if (plain == BINLOG_UPDATE_ROWS_EVENT_V1 || plain == BINLOG_UPDATE_ROWS_EVENT_V2) {
                table.Updates = true;
                table.CheckedUpdates = table.CheckedUpdates || checked;
            } else {
                table.Deletes = true;
                table.CheckedDeletes = table.CheckedDeletes || checked;
            }
        } else if (event.type != BINLOG_FORMAT_DESCRIPTION_EVENT) {
            return std::nullopt;  // a statement replays only these
        }
    }
    return tables;
}

BinlogStatementEditor::Outcome BinlogStatementEditor::Edit(std::string& statement, const TableFilter& selected) {
    BinlogStatementParts parts;
    if (!ReadBinlogStatement(statement, parts)) return Outcome::Keep;
    std::string bytes;
    std::vector<ReadEvent> events;
    const int read = ReadEvents(parts.Base64, bytes, events);
    if (read == 0) return Outcome::Keep;
    if (read < 0) return Outcome::Refused;

    std::set<uint64_t> dropped;
    std::vector<std::string> kept;
    std::vector<BinlogTableName> names;
    bool changed = false;
    bool endDropped = false;
    size_t lastRows = SIZE_MAX;
    for (const ReadEvent& read : events) {
        std::string event(read.bytes);
        const int plain = BinlogPlainType(read.type) ? BinlogPlainType(read.type) : read.type;
        const size_t idBytes = format_.TableIdBytes(plain);
        if (read.type == BINLOG_TABLE_MAP_EVENT) {
            const BinlogTableName& name = read.name;
            if (selected && !selected(name)) {
                dropped.insert(read.tableId);
                changed = true;
                continue;
            }
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        } else if (IsRowsType(read.type)) {
            if (dropped.count(read.tableId)) {
                endDropped = endDropped || (RowsEventFlags(event, kBinlogHeaderBytes, idBytes) & kRowsStatementEnd);
                continue;
            }
            lastRows = kept.size();
        }
        kept.push_back(std::move(event));
    }
    if (!changed) return Outcome::Keep;
    if (lastRows == SIZE_MAX) {
        // Table maps without rows do nothing; a format description alone still counts.
        const bool format = std::any_of(kept.begin(), kept.end(), [](const std::string& e) {
            return static_cast<unsigned char>(e[kBinlogTypeOffset]) == BINLOG_FORMAT_DESCRIPTION_EVENT;
        });
        if (!format) return Outcome::Drop;
    } else if (endDropped) {
        std::string& last = kept[lastRows];
        const int type = static_cast<unsigned char>(last[kBinlogTypeOffset]);
        const size_t idBytes = format_.TableIdBytes(BinlogPlainType(type) ? BinlogPlainType(type) : type);
        SetRowsEventFlags(last, kBinlogHeaderBytes, idBytes,
                          RowsEventFlags(last, kBinlogHeaderBytes, idBytes) | kRowsStatementEnd, ChecksumOf(last));
    }
    std::string joined;
    for (const std::string& event : kept) joined += event;
    statement = BuildBinlogStatement(BinlogNamesComment(names), joined);
    return Outcome::Changed;
}

}  // namespace tw
