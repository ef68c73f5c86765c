// What a restore does to the BINLOG statements of a fragment before it runs them: a restore
// of chosen tables keeps exactly their row events. The events of a statement are read with the
// format description the file gave before them, as the server reads them: never by the names
// comment a statement may carry, and a format description whose lengths differ from those
// every server writes (a common header of 19 bytes, the post-headers of table maps and rows
// events) is refused, since the server would read its events other than this reading does.
// The same reading tells a restore of chosen objects which tables a statement changes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/binlog/BinlogDecoder.h"
#include "engine/binlog/BinlogRowStatement.h"

namespace tw {

// What the rows events of a BINLOG statement do to one table of its table maps: whether they
// add, update or delete rows, and whether updates or deletes among them leave the foreign-key
// checks on (their flags say so, whatever the session's setting), so that what references the
// table changes with it.
struct BinlogTableRows {
    BinlogTableName Name;
    bool Adds = false;
    bool Updates = false;
    bool Deletes = false;
    bool CheckedUpdates = false;
    bool CheckedDeletes = false;
};

class BinlogStatementEditor {
public:
    enum class Outcome { Keep, Drop, Changed, Refused };
    using TableFilter = std::function<bool(const BinlogTableName& table)>;

    // `statement` is a BINLOG statement (see IsBinlogStatement). `selected` (may be null: all)
    // says which tables' rows stay. Keep leaves the statement as it is, Drop says nothing of it
    // is to run, Changed put the edited statement in its place. A statement that is not Base64
    // events is kept: the server refuses it. Refused: its events cannot be read as the server
    // will read them (see above), so its tables cannot be trusted.
    Outcome Edit(std::string& statement, const TableFilter& selected);

    // The tables of the table maps among the events of `base64`, read with the format so far
    // (a format description among them counts for the events after it). Nothing when they are
    // not Base64 events, when one is of a kind other than a format description, a table map or
    // rows, or when the format is refused or a table map cannot be read.
    std::optional<std::vector<BinlogTableName>> Tables(std::string_view base64);
    // The same tables, with what the rows events after their table maps do to them.
    std::optional<std::vector<BinlogTableRows>> TableRows(std::string_view base64);

private:
    // One event as the reading found it: for a table map or rows event its table id, and for a
    // table map the table it names.
    struct ReadEvent {
        std::string_view bytes;
        int type = 0;
        uint64_t tableId = 0;
        BinlogTableName name;
    };
    // Decodes and splits the events into `bytes` and `events`, keeping the format and table maps.
    // 1 when read, 0 when they are not Base64 events, -1 when refused.
    int ReadEvents(std::string_view base64, std::string& bytes, std::vector<ReadEvent>& events);
    // Whether the format's lengths are those of every server.
    bool StandardLengths() const;

    bool ChecksumOf(std::string_view event) const;

    CMySQLBinlogDecoder format_;
    bool refusedFormat_ = false;  // the last format description was refused
};

}  // namespace tw
