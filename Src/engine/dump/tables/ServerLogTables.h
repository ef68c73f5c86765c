// Tables the server writes itself and keeps from every client: it refuses their rows and any
// lock on them, and while it logs into them it refuses to drop them.
#pragma once

#include <string_view>

namespace tw {

// Whether `table` of `database` is one of the server's own log tables (the general and slow
// query logs, and the registry of committed transactions that versioned tables read).
bool IsServerLogTable(std::string_view database, std::string_view table);

}  // namespace tw
