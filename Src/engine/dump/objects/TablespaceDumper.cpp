// Disk-data log-file groups and tablespaces, as a clustered storage engine keeps them, written
// as the CREATE and ALTER statements that make tables stored in them restorable.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "engine/connection/SqlQuoting.h"
#include "engine/dump/objects/TablespaceDumper.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/dump/session/SessionRows.h"
#include "platform/TextCodec.h"

namespace {

// The subquery that limits both listings to what partitions of the listed databases use.
std::string PartitionFilter(const std::string& databaseList) {
    // An empty list adds no filter, so every log-file group and tablespace is listed. The subquery
    // is returned open, and each caller closes it.
    if (databaseList.empty()) return {};
    return "AND TABLESPACE_NAME IN (SELECT DISTINCT TABLESPACE_NAME FROM INFORMATION_SCHEMA.PARTITIONS "
           "WHERE TABLE_SCHEMA IN (" +
           databaseList + ")";
}

// Returns one row per undo file of each log-file group that some data file uses, ordered by group
// so that a group's files come together.
std::string LogFileGroupQuery(const std::string& databaseList) {
    std::string query =
        "SELECT LOGFILE_GROUP_NAME, FILE_NAME, TOTAL_EXTENTS, INITIAL_SIZE, ENGINE, EXTRA "
        "FROM INFORMATION_SCHEMA.FILES WHERE FILE_TYPE = 'UNDO LOG' AND FILE_NAME IS NOT NULL AND "
        "LOGFILE_GROUP_NAME IN (SELECT DISTINCT LOGFILE_GROUP_NAME FROM INFORMATION_SCHEMA.FILES "
        "WHERE FILE_TYPE = 'DATAFILE' ";
    // The first ")" closes the partition subquery; the one added next closes the log-file group
    // subquery.
    if (!databaseList.empty()) query += PartitionFilter(databaseList) + ")";
    query += ") GROUP BY LOGFILE_GROUP_NAME, FILE_NAME, ENGINE ORDER BY LOGFILE_GROUP_NAME";
    return query;
}

// Data files are ordered by tablespace so that each tablespace's files are consecutive, which
// RowWriter needs to tell a CREATE from an ALTER.
std::string TablespaceQuery(const std::string& databaseList) {
    std::string query =
        "SELECT DISTINCT TABLESPACE_NAME, FILE_NAME, LOGFILE_GROUP_NAME, EXTENT_SIZE, INITIAL_SIZE, ENGINE "
        "FROM INFORMATION_SCHEMA.FILES WHERE FILE_TYPE = 'DATAFILE' ";
    if (!databaseList.empty()) query += PartitionFilter(databaseList) + ") ";
    query += "ORDER BY TABLESPACE_NAME, LOGFILE_GROUP_NAME";
    return query;
}

// The text must be digits only: a sign, a blank or an empty value fails, which keeps what is
// spliced into SQL a plain number.
bool IsNumber(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The undo buffer size that EXTRA states ("UNDO_BUFFER_SIZE=n", entries separated by ";").
std::string UndoBufferSize(std::string_view extra) {
    // Example: "UNDO_BUFFER_SIZE=8388608;" gives "8388608". With no ";" after the value, the rest
    // of EXTRA is taken. A missing key or a value that is not all digits gives empty, so the
    // clause is left out.
    constexpr std::string_view key = "UNDO_BUFFER_SIZE=";
    const std::size_t found = extra.find(key);
    if (found == std::string_view::npos) return {};
    std::string_view value = extra.substr(found + key.size());
    value = value.substr(0, value.find(';'));
    return IsNumber(value) ? std::string(value) : std::string();
}

// A clause of a number; left out when the server gave none, so the statement stays valid.
std::string SizeClause(std::string_view name, std::string_view value, const std::string& lt) {
    if (!IsNumber(value)) return {};
    // `lt` is the session's inner line break, and each clause goes on its own line indented by two
    // spaces.
    return lt + "  " + std::string(name) + " " + std::string(value);
}

std::string EngineClause(std::string_view engine, const std::string& lt) {
    // An engine name that is not a plain word is left out rather than spliced into the statement
    // unquoted.
    if (!tw::IsPlainWord(engine)) return {};
    return lt + "  ENGINE=" + std::string(engine);
}

// Emits one statement per row: "CREATE" for the first row of each name, "ALTER" after it.
// 0, or 2 when the receiver stopped.
struct RowWriter {
    // Previous is the last name created, empty before the first row. Once Stopped is set, later
    // rows write nothing, though the listing still runs to its end.
    CMySQLDumpSession& Session;
    std::string Previous;
    bool Stopped = false;

    // This holds only because the queries order rows by name; a name seen again after another name
    // would be created a second time.
    bool Opens(std::string_view name) const { return name != Previous; }
    void Write(const std::string& statement) {
        if (Stopped) return;
        if (Session.EmitStatement(Session.FormatStatement(statement, 0, ";")) == 0) Stopped = true;
    }
};

int WriteLogFileGroups(CMySQLDumpSession& session, const std::string& databaseList, bool& stopped) {
    RowWriter writer{session, {}};
    const bool quote = session.QuoteIdentifiers != 0;
    const std::string lt(CMySQLDumpSession::kInnerLineBreak);
    const int result = tw::ForEachRow(session, LogFileGroupQuery(databaseList), [&](const tw::RowCells& row) {
        // A row with no name or no file is passed over, since neither can be left out of the
        // statement.
        if (writer.Stopped || row.IsNull(0) || row.IsNull(1)) return;
        const bool create = writer.Opens(row.At(0));
        std::string statement = std::string(create ? "CREATE" : "ALTER") + " LOGFILE GROUP " +
                                tw::QuoteIdentifierIf(row.At(0), quote) + lt + "  ADD UNDOFILE " +
                                tw::QuoteStringLiteral(row.At(1));
        // UNDO_BUFFER_SIZE belongs to the group, so it goes only on the CREATE; each later undo
        // file gets its own INITIAL_SIZE.
        if (create) statement += SizeClause("UNDO_BUFFER_SIZE", UndoBufferSize(row.At(5)), lt);
        statement += SizeClause("INITIAL_SIZE", row.At(3), lt) + EngineClause(row.At(4), lt);
        writer.Write(statement);
        // After an ALTER, the name is already the previous one.
        if (create) writer.Previous.assign(row.At(0));
    });
    // The return value is the query's outcome, and a stop by the receiver is reported apart
    // through `stopped`.
    stopped = writer.Stopped;
    return result;
}

int WriteTablespaces(CMySQLDumpSession& session, const std::string& databaseList, bool& stopped) {
    RowWriter writer{session, {}};
    const bool quote = session.QuoteIdentifiers != 0;
    const std::string lt(CMySQLDumpSession::kInnerLineBreak);
    const int result = tw::ForEachRow(session, TablespaceQuery(databaseList), [&](const tw::RowCells& row) {
        if (writer.Stopped || row.IsNull(0) || row.IsNull(1)) return;
        const bool create = writer.Opens(row.At(0));
        std::string statement = std::string(create ? "CREATE" : "ALTER") + " TABLESPACE " +
                                tw::QuoteIdentifierIf(row.At(0), quote) + lt + "  ADD DATAFILE " +
                                tw::QuoteStringLiteral(row.At(1));
        if (create) {
            // The log-file group and extent size are set once, when the tablespace is created.
            if (!row.IsNull(2)) statement += lt + "  USE LOGFILE GROUP " + tw::QuoteIdentifierIf(row.At(2), quote);
            statement += SizeClause("EXTENT_SIZE", row.At(3), lt);
        }
        statement += SizeClause("INITIAL_SIZE", row.At(4), lt) + EngineClause(row.At(5), lt);
        writer.Write(statement);
        if (create) writer.Previous.assign(row.At(0));
    });
    stopped = writer.Stopped;
    return result;
}

// "'a','b'": the databases whose tablespaces are written.
void AppendDatabase(std::string& list, const std::string& database) {
    if (!list.empty()) list += ',';
    list += tw::QuoteStringLiteral(database);
}

}  // namespace

namespace tw {

int TablespaceDumper::DumpTablespaces(const std::string& databaseList) {
    bool stopped = false;
    // Log-file groups are written first because a tablespace's CREATE names the group it uses.
    if (WriteLogFileGroups(session_, databaseList, stopped) != 0) {
        session_.Report(DUMP_FAIL_TABLESPACES, "tables spaces");
        if (!session_.ContinueOnError) return 1;
    }
    // A stop ends the dump here, before the tablespaces. A failure that is let through still goes
    // on to them.
    if (stopped) return 2;
    if (WriteTablespaces(session_, databaseList, stopped) != 0) {
        session_.Report(DUMP_FAIL_TABLESPACES, "tables spaces");
        if (!session_.ContinueOnError) return 1;
    }
    return stopped ? 2 : 0;
}

int TablespaceDumper::DumpTablespacesForSelection(const std::vector<TDatabaseItem>& selection,
                                                  const TBackupOptions& options, const std::vector<int>& order) {
    // BackupTablespaces 0 writes none and 1 only those that the chosen databases use. Any other
    // value leaves the list empty, so every tablespace is written.
    if (options.BackupTablespaces == 0) return 0;
    std::string list;
    if (options.BackupTablespaces == 1) {
        // Database names are given in dump order, as the Cp437 bytes the server compares.
        for (const int index : order) AppendDatabase(list, tw::WideToCp437(selection[index].Name));
    }
    session_.Report(DUMP_EVT_TABLESPACES_BEGIN, {});
    // On a failure or a stop, the END event is not reported.
    if (const int result = DumpTablespaces(list); result != 0) return result;
    session_.Report(DUMP_EVT_TABLESPACES_END, {});
    return 0;
}

int TablespaceDumper::DumpTablespacesForDatabase(const TBackupOptions& options, const std::string& database) {
    if (options.BackupTablespaces == 0) return 0;
    std::string list;
    // The list holds just this database, so only tablespaces its partitions use are written.
    if (options.BackupTablespaces == 1) AppendDatabase(list, database);
    session_.Report(DUMP_EVT_TABLESPACES_BEGIN, database);
    if (const int result = DumpTablespaces(list); result != 0) return result;
    session_.Report(DUMP_EVT_TABLESPACES_END, database);
    return 0;
}

}  // namespace tw
