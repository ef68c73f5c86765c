#include "engine/binlog/BinlogStatementEditor.h"

#include <zlib.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/binlog/BinlogEventTypes.h"
#include "engine/binlog/BinlogValueText.h"
#include "kit/Base64.h"

namespace tw {
namespace {

constexpr size_t kChecksumBytes = 4;

bool IsRowsType(int type) { return BinlogIsRowsEvent(type) || BinlogIsRowsEvent(BinlogPlainType(type)); }

}  // namespace

const std::string* BinlogStatementEditor::RenameOf(const std::string& database) const {
    const auto found = DatabaseRenames.find(database);
    return found == DatabaseRenames.end() || found->second == database ? nullptr : &found->second;
}

bool BinlogStatementEditor::ChecksumOf(std::string_view event) const {
    if (format_.FormatKnown()) return format_.ChecksumCrc32 != 0;
    // Without the file's format description the checksum tells itself.
    if (event.size() < 19 + kChecksumBytes) return false;
    const size_t covered = event.size() - kChecksumBytes;
    return crc32(0L, reinterpret_cast<const Bytef*>(event.data()), static_cast<uInt>(covered)) ==
           ReadLittleEndian(reinterpret_cast<const unsigned char*>(event.data()) + covered, kChecksumBytes);
}

BinlogStatementEditor::Outcome BinlogStatementEditor::Edit(std::string& statement, const TableFilter& selected) {
    BinlogStatementParts parts;
    if (!ReadBinlogStatement(statement, parts)) return Outcome::Keep;
    if (parts.HasNames && format_.FormatKnown()) {
        // The names tell enough when nothing is renamed and the tables are all in or all out.
        bool renamed = false;
        size_t taken = 0;
        for (const BinlogTableName& table : parts.Tables) {
            renamed = renamed || RenameOf(table.Database);
            if (!selected || selected(table)) ++taken;
        }
        if (!renamed && taken == parts.Tables.size()) return Outcome::Keep;
        if (!renamed && taken == 0) return Outcome::Drop;
    }
    std::string bytes;
    std::vector<std::string_view> events;
    if (!DecodeBase64(parts.Base64, bytes) || !SplitEvents(bytes, events)) return Outcome::Keep;

    const size_t header = static_cast<size_t>(format_.HeaderLength);
    std::set<uint64_t> dropped;
    std::vector<std::string> kept;
    std::vector<BinlogTableName> names;
    bool changed = false;
    bool endDropped = false;
    size_t lastRows = SIZE_MAX;
    for (const std::string_view view : events) {
        const int type = static_cast<unsigned char>(view[4]);
        std::string event(view);
        const auto* raw = reinterpret_cast<const unsigned char*>(event.data());
        if (type == BINLOG_FORMAT_DESCRIPTION_EVENT) {
            format_.TrackEvent(raw, event.size());
        } else if (type == BINLOG_TABLE_MAP_EVENT && event.size() > header + 8) {
            // The names come before anything a table map could lack.
            format_.TrackEvent(raw, event.size());
            const uint64_t id = EventTableId(raw, header, format_.TableIdBytes(type));
            const CMySQLBinlogDecoder::TTableMap& map = format_.TableMaps[id];
            BinlogTableName name{map.Database, map.Table};
            if (selected && !selected(name)) {
                dropped.insert(id);
                changed = true;
                continue;
            }
            if (const std::string* rename = RenameOf(name.Database)) {
                if (!RenameTableMapDatabase(event, header, format_.TableIdBytes(type), *rename, ChecksumOf(view)))
                    return Outcome::Keep;
                name.Database = *rename;
                changed = true;
            }
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        } else if (IsRowsType(type) && event.size() > header + 8) {
            const int plain = BinlogPlainType(type) ? BinlogPlainType(type) : type;
            const size_t idBytes = format_.TableIdBytes(plain);
            if (dropped.count(EventTableId(raw, header, idBytes))) {
                endDropped = endDropped || (RowsEventFlags(event, header, idBytes) & kRowsStatementEnd);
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
            return static_cast<unsigned char>(e[4]) == BINLOG_FORMAT_DESCRIPTION_EVENT;
        });
        if (!format) return Outcome::Drop;
    } else if (endDropped) {
        std::string& last = kept[lastRows];
        const int type = static_cast<unsigned char>(last[4]);
        const size_t idBytes = format_.TableIdBytes(BinlogPlainType(type) ? BinlogPlainType(type) : type);
        SetRowsEventFlags(last, header, idBytes, RowsEventFlags(last, header, idBytes) | kRowsStatementEnd,
                          ChecksumOf(last));
    }
    std::string joined;
    for (const std::string& event : kept) joined += event;
    statement = BuildBinlogStatement(BinlogNamesComment(names), joined);
    return Outcome::Changed;
}

}  // namespace tw
