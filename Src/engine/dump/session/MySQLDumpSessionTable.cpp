// One table into the dump: its CREATE statement made safe to replay, then its rows as batched
// INSERT (or REPLACE) statements whose values restore exactly what the server stores.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/NoCase.h"
#include "engine/connection/MySQLResult.h"
#include "engine/connection/SqlQuoting.h"
#include "engine/dump/objects/SequenceDumper.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/dump/session/ReplaceFirst.h"
#include "engine/dump/session/SessionRows.h"
#include "engine/dump/tables/ServerLogTables.h"
#include "engine/dump/tables/TableColumns.h"
#include "engine/dump/tables/TableRowStream.h"
#include "engine/dump/tables/TableValueEncoder.h"
#include "engine/text/UnescapeWideText.h"
#include "engine/text/WideTextHelpers.h"
#include "platform/TextCodec.h"

namespace {

constexpr int kFirstResultsCharsetVersion = 40100;
constexpr int kVersion40000 = 40000;
constexpr int kVersion40101 = 40101;

// A row statement stays below the smallest max_allowed_packet a restoring server is likely to
// have (1 MiB on old servers); only a single row larger than this makes a larger statement.
constexpr std::size_t kMaxStatementBytes = 1000000;

// Outcome of a step: go on, or end the table with this result.
constexpr int kGoOn = -1;

// What one call works with besides the session.
struct TableJob {
    const TAdvancedSettings& Settings;
    std::string Table;       // the name as the server has it
    std::string OutputName;  // the name as the dump writes it
    bool ServerLog = false;  // one of the server's own log tables
    // LOCK TABLES around the rows. Not for a table whose defaults take from a sequence: under a
    // lock of the table alone the server refuses every insert, since it wants the sequence locked
    // too.
    bool LockTables = false;
};

// 1 when a failed step ends the table, kGoOn when the dump continues on errors.
int FailedStep(const CMySQLDumpSession& session) { return session.ContinueOnError ? kGoOn : 1; }

// The table's options follow the column list's closing parenthesis at the start of a line;
// searching there keeps column comments from being taken for the table's character set.
std::string CharsetFromCreateText(const std::string& createText) {
    const std::size_t optionsStart = createText.rfind("\n)");
    const std::string lower = ToLowerCopy(createText);
    const std::size_t found = lower.find(" charset=", optionsStart == std::string::npos ? 0 : optionsStart);
    if (found == std::string::npos) return {};
    const std::size_t begin = found + std::string_view(" charset=").size();
    std::size_t end = createText.find(' ', begin);
    if (end == std::string::npos) end = createText.find('\r', begin);
    if (end == std::string::npos) end = createText.find('\n', begin);
    std::string name = createText.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    return tw::IsCharsetName(name) ? name : std::string();
}

// The second column of SHOW CREATE TABLE's row; false when the statement failed or gave none.
bool ReadCreateText(CMySQLDumpSession& session, const std::string& table, std::string& text, int& result) {
    bool found = false;
    text.clear();
    result = tw::ForEachRow(session, "SHOW CREATE TABLE " + tw::QuoteIdentifier(table), [&](const tw::RowCells& row) {
        if (found) return;
        found = true;
        text.assign(row.At(1));
    });
    return found;
}

// The server's text as it is, line feeds included: they may stand inside a name, a comment, a
// default or a CHECK, where another line ending would change the definition.
std::string ReplayableCreateText(const std::string& text) {
    std::string out;
    if (ReplaceFirst("CREATE TABLE ", out, text, "CREATE TABLE IF NOT EXISTS ", 0) != 0)
        ReplaceFirst("CREATE TEMPORARY TABLE ", out, text, "CREATE TEMPORARY TABLE IF NOT EXISTS ", 0);
    return out;
}

int EmitStructure(CMySQLDumpSession& session, const TableJob& job, const std::string& createText) {
    // The target's own log table is kept: the server refuses to drop it while it logs, and its
    // rows could not be written back anyway.
    if (job.Settings.AddDropTables && !job.ServerLog &&
        session.EmitVersioned("DROP TABLE IF EXISTS " + job.OutputName, 0) == 0)
        return 2;
    if (session.EmitVersioned("SET @OLD_TEMP_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT", kVersion40101) == 0)
        return 2;
    if (session.EmitVersioned("SET CHARACTER_SET_CLIENT=utf8", kVersion40101) == 0) return 2;
    if (session.EmitVersioned(ReplayableCreateText(createText), 0) == 0) return 2;
    if (session.EmitVersioned("SET CHARACTER_SET_CLIENT = @OLD_TEMP_CHARACTER_SET_CLIENT", kVersion40101) == 0)
        return 2;
    return kGoOn;
}

int DumpStructure(CMySQLDumpSession& session, const TableJob& job, std::string& createText) {
    const bool quoted = job.Settings.KeywordsColumnNames || session.QuoteIdentifiers;
    if (session.ExecuteQuery(quoted ? "SET SQL_QUOTE_SHOW_CREATE=1" : "SET SQL_QUOTE_SHOW_CREATE=0") != 0) {
        session.Report(DUMP_FAIL_SQL_QUOTE_SHOW_CREATE, "sql quote show create");
        if (FailedStep(session) != kGoOn) return 1;
    }
    // The definition passes as the server's raw bytes; the results character set is put back
    // before anything is emitted, so a stop leaves the session as it was.
    session.SetResultsCharsetBinary();
    int shown = 0;
    const bool found = ReadCreateText(session, job.Table, createText, shown);
    if (shown != 0) session.Report(DUMP_FAIL_SHOW_CREATE_TABLE, "show create table");
    const int restored = session.SetResultsCharset(session.Charset);
    if (shown != 0 && FailedStep(session) != kGoOn) return 1;
    if (found) {
        if (const int emitted = EmitStructure(session, job, createText); emitted != kGoOn) return emitted;
    }
    if (restored != 0 && FailedStep(session) != kGoOn) return 1;
    return kGoOn;
}

// The columns as SHOW FIELDS lists them, read in the connection's character set: the names go
// back to this server in the row query and into INSERT statements replayed under that same
// character set. `listed` is false when the listing failed and the dump goes on without it.
int ReadColumns(CMySQLDumpSession& session, const TableJob& job, std::vector<tw::TableColumn>& columns, bool& listed) {
    columns.clear();
    const int result = tw::ForEachRow(
        session, "SHOW FIELDS FROM " + tw::QuoteIdentifier(job.Table),
        [&](const tw::RowCells& row) { columns.push_back(tw::DescribeColumn(row.At(0), row.At(1), row.At(5))); });
    listed = result == 0 && !columns.empty();
    if (result != 0) {
        session.Report(DUMP_FAIL_SHOW_FIELDS, "show fields from");
        return FailedStep(session);
    }
    return kGoOn;
}

// " ORDER BY" and the primary key's columns in key order; empty for a table without one.
int ReadOrderClause(CMySQLDumpSession& session, const TableJob& job, std::string& clause) {
    clause.clear();
    std::string columns;
    const int result =
        tw::ForEachRow(session, "SHOW KEYS FROM " + tw::QuoteIdentifier(job.Table), [&](const tw::RowCells& row) {
            if (row.At(2) != "PRIMARY") return;
            if (!columns.empty()) columns += ',';
            columns += tw::QuoteIdentifier(row.At(4));
        });
    if (result != 0) {
        session.Report(DUMP_FAIL_SHOW_KEYS, "show keys from");
        return FailedStep(session);
    }
    if (!columns.empty()) clause = " ORDER BY " + columns;
    return kGoOn;
}

std::string InsertPrefix(const TableJob& job, const std::vector<tw::TableColumn>& columns, bool listed,
                         bool quoteColumns) {
    const TAdvancedSettings& settings = job.Settings;
    std::string prefix = settings.UseReplaceToInsert ? "REPLACE " : "INSERT ";
    if (settings.UseInsertDelayed) prefix += "DELAYED ";
    // REPLACE takes no IGNORE: it already settles every duplicate.
    if (settings.UseInsertIgnore && !settings.UseReplaceToInsert) prefix += "IGNORE ";
    prefix += "INTO " + job.OutputName + " ";
    if (listed && (settings.UseCompleteInsert || tw::NeedsColumnList(columns)))
        prefix += "(" + tw::InsertColumnList(columns, quoteColumns) + ") ";
    prefix += "VALUES ";
    return prefix;
}

std::string RowQuery(const TableJob& job, const std::vector<tw::TableColumn>& columns, bool listed,
                     const std::string& orderClause, bool widenFloats) {
    const std::string selected = listed ? tw::SelectList(columns, widenFloats) : std::string();
    std::string query = "SELECT /*!40001 SQL_NO_CACHE */ ";
    query += selected.empty() ? std::string("*") : selected;
    query += " FROM " + tw::QuoteIdentifier(job.Table);
    if (job.Settings.UseSelectFromWhere) query += " WHERE " + tw::WideToCp437(job.Settings.Where);
    query += orderClause;
    return query;
}

char Enclosure(const TAdvancedSettings& settings) {
    if (!settings.UseFieldsEnclosed) return '"';
    std::wstring decoded;
    UnescapeWideText(settings.FieldsEnclosed, decoded);
    return tw::CTableValueEncoder::ChooseEnclosure(decoded);
}

int RowsPerStatement(const TAdvancedSettings& settings) {
    return settings.UseMultipleRowInsert ? std::max(1, settings.MultipleRowNumber) : 1;
}

// Gives up on a row stream the dump no longer reads. Releasing it would first read every
// remaining row of the table, so the connection is ended instead, unless the session still has
// to restart the replica it stopped on this connection.
void AbandonRowStream(CMySQLDumpSession& session, tw::TableRowStream& rows) {
    if (!session.SlaveStopped) session.AbortConnection();
    rows.Release();
}

// Batches rows into statements of at most rows-per-statement rows and about
// kMaxStatementBytes bytes. 0 when the stream ended, 2 when the receiver stopped, 1 when
// reading failed and the dump does not continue on errors.
int EmitRowStatements(CMySQLDumpSession& session, const TableJob& job, tw::TableRowStream& rows,
                      const std::string& prefix) {
    const unsigned count = rows.Count();
    const MYSQL_FIELD* fields = rows.Fields();
    tw::CTableValueEncoder encoder(session.Handle, Enclosure(job.Settings), job.Settings.DumpBinaryColumns != 0);
    const int rowsPerStatement = RowsPerStatement(job.Settings);

    // Rows are encoded straight into the statement, which goes to the receiver in its own
    // memory; a row that would make it too long is moved into the next one.
    std::string statement;
    const auto startStatement = [&](std::size_t lastSize) {
        statement = std::string();
        statement.reserve(std::max<std::size_t>(lastSize, 4096) + 2 + session.LineTerminator.size());
        statement.assign(prefix);
    };
    startStatement(0);
    int batched = 0;
    const auto flush = [&]() {
        const std::size_t size = statement.size();
        const int answer = session.EmitPlainStatement(std::move(statement));
        startStatement(size);
        batched = 0;
        return answer;
    };
    std::string carried;
    const char* const* cells = nullptr;
    const unsigned long* lengths = nullptr;
    while (rows.Next(cells, lengths)) {
        const std::size_t rowStart = statement.size();
        if (batched > 0) statement += ',';
        statement += '(';
        for (unsigned i = 0; i < count; ++i) {
            if (i > 0) statement += ',';
            encoder.Append(statement, cells[i], lengths[i], fields[i]);
        }
        statement += ')';
        if (batched > 0 && statement.size() > kMaxStatementBytes) {
            carried.assign(statement, rowStart + 1);
            statement.resize(rowStart);
            if (flush() == 0) return 2;
            statement += carried;
        }
        if (++batched >= rowsPerStatement && flush() == 0) return 2;
    }
    // The rows read before a broken stream are still written, then the break is a failure.
    const bool broken = rows.Broken();
    if (batched > 0 && flush() == 0) return 2;
    if (broken) {
        session.Report(DUMP_FAIL_SELECT_TABLE, "select table");
        return FailedStep(session) == kGoOn ? 0 : 1;
    }
    return 0;
}

// SET AUTOCOMMIT and COMMIT around the rows serve a client that loads a file; a copy runs its
// rows in transactions of its own, and the two statements would only cost it round trips.
bool AutocommitAroundRows(const CMySQLDumpSession& session, const TAdvancedSettings& settings) {
    return settings.AddSetAutoCommit && session.ScriptOutput == 1;
}

int EmitBeforeRows(CMySQLDumpSession& session, const TableJob& job) {
    const TAdvancedSettings& settings = job.Settings;
    if (settings.SurroundInsertWithAlterTbale &&
        session.EmitVersioned("ALTER TABLE " + job.OutputName + " DISABLE KEYS", kVersion40000) == 0)
        return 2;
    if (job.LockTables && session.EmitVersioned("LOCK TABLES " + job.OutputName + " WRITE", 0) == 0) return 2;
    if (AutocommitAroundRows(session, settings) && session.EmitVersioned("SET AUTOCOMMIT=0", 0) == 0) return 2;
    if (settings.AddDeleteAll && session.EmitVersioned("DELETE FROM " + job.OutputName, 0) == 0) return 2;
    return kGoOn;
}

int EmitAfterRows(CMySQLDumpSession& session, const TableJob& job) {
    const TAdvancedSettings& settings = job.Settings;
    if (job.LockTables && session.EmitVersioned("UNLOCK TABLES", 0) == 0) return 2;
    if (settings.SurroundInsertWithAlterTbale &&
        session.EmitVersioned("ALTER TABLE " + job.OutputName + " ENABLE KEYS", kVersion40000) == 0)
        return 2;
    if (AutocommitAroundRows(session, settings) && session.EmitVersioned("COMMIT", 0) == 0) return 2;
    return kGoOn;
}

// The rows read from the open stream, between the statements that surround them.
int DumpRowStream(CMySQLDumpSession& session, const TableJob& job, tw::TableRowStream& rows,
                  const std::string& prefix) {
    if (const int before = EmitBeforeRows(session, job); before != kGoOn) {
        AbandonRowStream(session, rows);
        return before;
    }
    if (rows.Count() == 0 || rows.Fields() == nullptr) {
        session.Report(DUMP_FAIL_FIELD, "field");
        if (FailedStep(session) != kGoOn) {
            rows.Release();
            return 1;
        }
    } else {
        // The rows arrive in the connection's character set, so that is what replays them; a
        // copy's session has it from the header on, as every object puts back what it changed.
        if (job.Settings.AddSetNamesCharacter && session.ScriptOutput == 1 &&
            session.EmitCharsetBlock(session.Charset) == 2) {
            AbandonRowStream(session, rows);
            return 2;
        }
        const int emitted = EmitRowStatements(session, job, rows, prefix);
        if (emitted == 2) {
            AbandonRowStream(session, rows);
            return 2;
        }
        if (emitted == 1) {
            rows.Release();
            return 1;
        }
    }
    rows.Release();
    return EmitAfterRows(session, job);
}

// What the row query is made of.
struct RowQueryParts {
    const std::vector<tw::TableColumn>& Columns;
    bool Listed;
    const std::string& OrderClause;
};

// Runs the row query and dumps its rows.
int SelectAndDumpRows(CMySQLDumpSession& session, const TableJob& job, const RowQueryParts& parts,
                      const std::string& prefix) {
    // The server's text of a FLOAT loses bits, and widening it there costs the server for every
    // row: such a table is read in binary form, where the exact value arrives as it is stored.
    if (parts.Listed && tw::HasFloatColumn(parts.Columns)) {
        tw::BinaryRowStream rows;
        const int opened =
            rows.Open(session.Handle, RowQuery(job, parts.Columns, parts.Listed, parts.OrderClause, false));
        if (opened == 0) return DumpRowStream(session, job, rows, prefix);
        if (opened == 1) {
            session.Report(DUMP_FAIL_SELECT_TABLE, "select table");
            return FailedStep(session);
        }
    }
    if (session.ExecuteQuery(RowQuery(job, parts.Columns, parts.Listed, parts.OrderClause, true)) != 0) {
        session.Report(DUMP_FAIL_SELECT_TABLE, "select table");
        return FailedStep(session);
    }
    tw::TextRowStream rows(session.Handle);
    if (!rows.Opened()) return kGoOn;
    return DumpRowStream(session, job, rows, prefix);
}

int DumpRows(CMySQLDumpSession& session, const TableJob& job) {
    const bool quoteColumns = job.Settings.KeywordsColumnNames || session.QuoteIdentifiers;
    std::vector<tw::TableColumn> columns;
    bool listed = false;
    if (const int step = ReadColumns(session, job, columns, listed); step != kGoOn) return step;
    const std::string prefix = InsertPrefix(job, columns, listed, quoteColumns);

    std::string orderClause;
    if (session.Settings.SortByPrimaryKey) {
        if (const int step = ReadOrderClause(session, job, orderClause); step != kGoOn) return step;
    }
    // Each column's values arrive with their own bytes and character set (see the encoder);
    // the connection's results character set is put back once the rows are read.
    session.SetResultsUnconverted();
    const int read = SelectAndDumpRows(session, job, RowQueryParts{columns, listed, orderClause}, prefix);
    // A stop or a broken stream may have ended the connection: nothing more to put back then.
    if (read != 2) session.SetResultsCharset(session.Charset);
    return read;
}

// Switches a session without a requested character set to UTF-8 for one table and back.
class Utf8ForTable {
public:
    explicit Utf8ForTable(CMySQLDumpSession& session) : session_(session) {
        if (!session_.NoCharset || session_.IsUtf8ForDump()) return;
        kept_ = session_.Charset;
        session_.UseUtf8ForDump();
    }
    ~Utf8ForTable() {
        if (!kept_.empty()) session_.SetClientCharset(kept_);
    }
    Utf8ForTable(const Utf8ForTable&) = delete;
    Utf8ForTable& operator=(const Utf8ForTable&) = delete;

private:
    CMySQLDumpSession& session_;
    std::string kept_;
};

}  // namespace

int CMySQLDumpSession::GetTableCharset(const std::string& table, std::string& charset) {
    charset.clear();
    std::string createText;
    int result = 0;
    const bool found = ReadCreateText(*this, table, createText, result);
    if (result != 0) Report(DUMP_FAIL_SHOW_CREATE_TABLE, "show create table");
    // A table without a character set (a sequence, say) gets none, rather than its whole text.
    if (found) charset = CharsetFromCreateText(createText);
    return 0;
}

int CMySQLDumpSession::SetResultsCharsetBinary() {
    if (ServerVersion >= kFirstResultsCharsetVersion) ExecuteQuery("SET SESSION character_set_results = 'binary'");
    return 0;
}

int CMySQLDumpSession::SetResultsUnconverted() {
    if (ServerVersion >= kFirstResultsCharsetVersion) ExecuteQuery("SET SESSION character_set_results = NULL");
    return 0;
}

int CMySQLDumpSession::SetResultsCharset(const std::string& name) {
    if (ServerVersion < kFirstResultsCharsetVersion) return 0;
    const int result = ExecuteQuery("SET SESSION character_set_results = " + tw::QuoteStringLiteral(name));
    if (result != 0) Report(DUMP_FAIL_SESSION_CHARSET, "session charset");
    return result;
}

int CMySQLDumpSession::DumpTable(const TBackupOptions& options, const std::string& table, int backupRecords,
                                 int backupStruct) {
    TableJob job{options.AdvancedSettings, table, tw::QuoteIdentifierIf(table, QuoteIdentifiers != 0),
                 tw::IsServerLogTable(Database, table)};

    // Without a requested character set a table is written in UTF-8, as a full dump is (it has
    // switched already): its names and text then read the same whatever sets its columns have.
    const Utf8ForTable utf8(*this);

    if (job.Settings.FlushLog && FlushLogs() != 0 && !ContinueOnError) return 1;
    std::string createText;
    if (backupStruct) {
        if (const int step = DumpStructure(*this, job, createText); step != kGoOn) return step;
    } else if (backupRecords && job.Settings.AddLockTables) {
        int shown = 0;
        ReadCreateText(*this, table, createText, shown);
    }
    job.LockTables = job.Settings.AddLockTables && tw::SequenceDatabasesOf(createText).empty();
    // The server takes no rows of its log tables from a client, nor the lock around them: writing
    // them would only make every restore of the file fail there.
    if (backupRecords && !job.ServerLog) {
        if (const int step = DumpRows(*this, job); step != kGoOn) return step;
    }
    return 0;
}

int CMySQLDumpSession::UseUtf8ForDump() { return SetClientCharset(Utf8CharsetName()); }

bool CMySQLDumpSession::IsUtf8ForDump() const { return tw::EqualsNoCaseNarrow(Charset, Utf8CharsetName()); }
