/*
 * Matches the three log tables by exact, case-sensitive names in the mysql database only.
 */
#include "engine/dump/tables/ServerLogTables.h"

namespace tw {

bool IsServerLogTable(std::string_view database, std::string_view table) {
    if (database != "mysql") return false;
    return table == "general_log" || table == "slow_log" || table == "transaction_registry";
}

}  // namespace tw
