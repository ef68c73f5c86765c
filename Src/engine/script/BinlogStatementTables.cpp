#include "engine/script/BinlogStatementTables.h"

#include "engine/binlog/BinlogEventTypes.h"
#include "kit/Base64.h"

namespace tw {
namespace {

// The common header of an event: time 4, type 1, server id 4, size 4, next position 4, flags 2.
constexpr std::size_t kHeaderBytes = 19;
constexpr std::size_t kTypeAt = 4;
// A table map's fixed part after the header: the table id (6 bytes) and flags (2).
constexpr std::size_t kTableMapFixedBytes = 8;

bool IsAllowedEvent(int type) {
    return type == BINLOG_FORMAT_DESCRIPTION_EVENT || type == BINLOG_TABLE_MAP_EVENT || BinlogIsRowsEvent(type) ||
           BinlogIsRowsEvent(BinlogPlainType(type));
}

// A length-prefixed name followed by a zero byte, read at `cursor` of the event's body.
std::optional<std::string> ReadName(std::string_view body, std::size_t& cursor) {
    if (cursor >= body.size()) return std::nullopt;
    const std::size_t length = static_cast<unsigned char>(body[cursor++]);
    if (length + 1 > body.size() - cursor) return std::nullopt;
    std::string name(body.substr(cursor, length));
    cursor += length + 1;
    return name;
}

}  // namespace

std::optional<std::vector<BinlogTableName>> ReadBinlogStatementTables(std::string_view base64) {
    const std::optional<std::string> decoded = DecodeBase64(base64);
    if (!decoded || decoded->empty()) return std::nullopt;
    std::vector<std::string_view> events;
    if (!SplitEvents(*decoded, events, kHeaderBytes)) return std::nullopt;
    std::vector<BinlogTableName> tables;
    for (const std::string_view event : events) {
        const int type = static_cast<unsigned char>(event[kTypeAt]);
        if (!IsAllowedEvent(type)) return std::nullopt;
        if (type == BINLOG_TABLE_MAP_EVENT) {
            const std::string_view body = event.substr(kHeaderBytes);
            std::size_t cursor = kTableMapFixedBytes;
            std::optional<std::string> database = ReadName(body, cursor);
            std::optional<std::string> table = database ? ReadName(body, cursor) : std::nullopt;
            if (!table) return std::nullopt;
            tables.push_back({std::move(*database), std::move(*table)});
        }
    }
    return tables;
}

}  // namespace tw
