/*
 * Streams each row of one statement's result to a callback, unbuffered, through a MySqlResult that
 * releases the result when it leaves scope.
 */
#include "engine/dump/session/SessionRows.h"

#include "engine/connection/MySQLResult.h"
#include "engine/dump/session/MySQLDumpSession.h"

namespace tw {

int ForEachRow(CMySQLDumpSession& session, std::string_view statement,
               const std::function<void(const RowCells&)>& take) {
    const int result = session.ExecuteQuery(statement);
    if (result != 0 || session.Handle == nullptr) return result;
    const MySqlResult rows(mysql_use_result(session.Handle));
    if (!rows) return result;
    const unsigned count = mysql_num_fields(rows.get());
    while (MYSQL_ROW row = mysql_fetch_row(rows.get())) {
        // The RowCells points into the library's current row, which the next fetch replaces, so
        // take must copy whatever it keeps.
        take(RowCells(row, mysql_fetch_lengths(rows.get()), count));
    }
    return result;
}

}  // namespace tw
