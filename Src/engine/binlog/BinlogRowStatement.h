// Row events travel in a fragment as the server's own events, in the statement the server
// replays them with: BINLOG '<base64 of the events>'. The target then applies them as
// replication does: no trigger fires, a row is found by its before image byte for byte, and
// the columns are read with the table map's layout of the time the event was written.
//
// A statement holds the table maps and rows events of one logged statement (or a piece of a
// very large one, each piece with its own table maps) and names the tables it writes in a
// comment right after the keyword, so that the backup that wrote it can filter it without
// decoding it (a restore reads the events themselves, since a file may say anything there):
//
//     BINLOG /* `db`.`t`,`db2`.`t2` */ '
//     <base64, 76 characters a line>
//     '
//
// A statement without that comment (the format description, or a table whose name cannot
// stand in a comment) is judged by its events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/binlog/BinlogLayout.h"

namespace tw {

// A database and table named by a table map.
struct BinlogTableName {
    std::string Database;
    std::string Table;
    bool operator==(const BinlogTableName&) const = default;
};

// The names comment for `tables`, or an empty text when a name cannot stand in it (a "*/" or
// a line end inside it).
std::string BinlogNamesComment(const std::vector<BinlogTableName>& tables);

// The statement that replays `events` (whole events, one after the other), with the names
// comment (may be empty) and without a terminator.
std::string BuildBinlogStatement(const std::string& names, const std::string& events);
// The same statement appended to `out`.
void AppendBinlogStatement(std::string& out, const std::string& names, const std::string& events);

// What a BINLOG statement holds, read from its text (leading blanks and whole-line comments
// skipped). Views point into the statement.
struct BinlogStatementParts {
    bool HasNames = false;  // the names comment is there
    std::vector<BinlogTableName> Tables;
    std::string_view Base64;
};
// True when the statement is a BINLOG statement with a quoted literal; `parts` then says what
// it holds.
bool ReadBinlogStatement(std::string_view statement, BinlogStatementParts& parts);
// Whether the statement's first word (after blanks and whole-line comments) is BINLOG.
bool IsBinlogStatement(std::string_view statement);

// Event edits. `event` is one whole event; `checksum` says whether it ends with a CRC32, which
// each edit computes afresh, together with the size in the header.
constexpr uint16_t kRowsStatementEnd = 0x0001;
// The session that wrote the rows had foreign_key_checks off: the server applies them so.
constexpr uint16_t kRowsNoForeignKeyChecks = 0x0002;
// Sets the flags of a rows event (after its table id of `idBytes`).
void SetRowsEventFlags(std::string& event, size_t headerLength, size_t idBytes, uint16_t flags, bool checksum);
uint16_t RowsEventFlags(const std::string& event, size_t headerLength, size_t idBytes);
// The table id of a table map or rows event.
uint64_t EventTableId(const unsigned char* event, size_t headerLength, size_t idBytes);
// Writes the event's size into its header and its checksum over everything before it.
void SealEvent(std::string& event, bool checksum);

// Splits concatenated events; false when a size field runs past the end or is too small.
bool SplitEvents(std::string_view bytes, std::vector<std::string_view>& events,
                 size_t headerLength = kBinlogHeaderBytes);

}  // namespace tw
