// What a restore of chosen objects can show to stay inside them, as lists of what is known to
// be so: anything not listed is taken to reach beyond the chosen objects.
#pragma once

#include <string_view>

namespace tw {

// A session setting that a dump, a fragment of rows, the stock dump client or the stock
// binary-log reader writes, and whose effect ends with the session and with the objects the
// session changes: character sets and collations, the time zone and time stamp, sql_mode, the
// checks, the ids a replayed statement takes. Settings that act on the server's binary log,
// its GTID position, its replication or its general log are not among them. No case.
bool IsRestorableSessionSetting(std::string_view name);

// A storage engine that keeps a table's rows in the table itself, on the server's own disk, in
// the server's own files for it. Engines whose tables show rows of other tables, files or
// servers (CONNECT, SPIDER, FEDERATED, OQGRAPH, S3, ...) are not among them. No case.
bool IsSelfContainedEngine(std::string_view name);

// A word that names a column's data type (INT, VARCHAR, ...). No case.
bool IsTypeWord(std::string_view name);

// What a call of a function by an unqualified name runs: one of the server's own functions that
// reads only its arguments and the session (or a word of the syntax that stands before "(",
// such as VALUES, IN or a type's length), one of the server's own that reaches beyond the
// session (a file of the host, a lock every session sees, replication's position), or, for
// any other name, a stored function of the current database. No case.
enum class CallReach { Inside, Outside, Stored };
CallReach ReachOfCall(std::string_view name);

}  // namespace tw
