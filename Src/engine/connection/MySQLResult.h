// Ownership of a client-library result set: released with mysql_free_result however the
// scope is left. Freeing an unbuffered result reads its remaining rows; a caller that gives
// up on a large stream stops the connection first (CMySQLDumpSession::AbortConnection).
#pragma once

#include <mysql.h>

#include <memory>

namespace tw {

struct MySqlResultFree {
    void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};

using MySqlResult = std::unique_ptr<MYSQL_RES, MySqlResultFree>;

}  // namespace tw
