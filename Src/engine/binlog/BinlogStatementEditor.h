// What a restore does to the BINLOG statements of a fragment before it runs them: a restore
// of chosen tables keeps exactly their row events, and a database restored under another
// name gets that name inside its table maps (and their checksums), as the stock
// binary-log client's database rewrite does. The events of a statement are read with the
// format description the file gave before them.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/binlog/BinlogDecoder.h"
#include "engine/binlog/BinlogRowStatement.h"

namespace tw {

class BinlogStatementEditor {
public:
    enum class Outcome { Keep, Drop, Changed };
    using TableFilter = std::function<bool(const BinlogTableName& table)>;

    // Old database name to new one (the server's bytes).
    std::map<std::string, std::string> DatabaseRenames;

    // `statement` is a BINLOG statement (see IsBinlogStatement). `selected` (may be null: all)
    // says which tables' rows stay. Keep leaves the statement as it is, Drop says nothing of it
    // is to run, Changed put the edited statement in its place. A statement that cannot be
    // read is kept: the server judges it.
    Outcome Edit(std::string& statement, const TableFilter& selected);

private:
    bool ChecksumOf(std::string_view event) const;
    const std::string* RenameOf(const std::string& database) const;

    CMySQLBinlogDecoder format_;
};

}  // namespace tw
