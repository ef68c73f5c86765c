// The tables whose rows a BINLOG statement changes: the database and table of every table-map
// event among the events that its Base64 text carries.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/binlog/BinlogRowStatement.h"

namespace tw {

// The tables of the table maps, in order (none for a text that only describes the log's
// format). Nothing when the text is not Base64, an event is cut short, or an event is of a
// kind other than the format description, a table map or rows, which such a statement may
// not carry. The text may join events encoded one by one, each with its padding, as the stock
// binary-log client writes them.
std::optional<std::vector<BinlogTableName>> ReadBinlogStatementTables(std::string_view base64);

}  // namespace tw
