// MariaDB sequences: the CREATE SEQUENCE as the server shows it, made safe to replay over an
// existing one, and a SETVAL to the first value not yet handed out.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/connection/SqlQuoting.h"
#include "engine/dump/objects/SequenceDumper.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/dump/session/ReplaceFirst.h"
#include "engine/dump/session/SessionRows.h"
#include "platform/TextCodec.h"

namespace tw {

// Structure comes before the value because the SETVAL needs the sequence to exist. An
// EmitVersioned that returns 0 means the receiver stopped, which ends the sequence with 2.
int SequenceDumper::Dump(const TBackupOptions& options, const std::string& sequence, int backupRecords,
                         int backupStruct) {
    // This form is quoted only as the session asks and goes into the written statements. The
    // queries sent to the server below always quote the name.
    const std::string quoted = tw::QuoteIdentifierIf(sequence, session_.QuoteIdentifiers != 0);
    if (backupStruct) {
        std::string text;
        // The create text is read as raw bytes. The session's result charset is put back right
        // after, whether or not the SHOW succeeded.
        session_.SetResultsCharsetBinary();
        const int shown = tw::ForEachRow(session_, "SHOW CREATE SEQUENCE " + tw::QuoteIdentifier(sequence),
                                         [&](const tw::RowCells& row) { text.assign(row.At(1)); });
        if (shown != 0) session_.Report(DUMP_FAIL_SHOW_CREATE_TABLE, "show create table");
        const int restored = session_.SetResultsCharset(session_.Charset);
        // A failure that is let through goes on: with no text, no structure is written, and the
        // value is still read.
        if ((shown != 0 || restored != 0) && !session_.ContinueOnError) return 1;
        if (!text.empty()) {
            if (options.AdvancedSettings.AddDropTables &&
                session_.EmitVersioned("DROP TABLE IF EXISTS " + quoted, 0) == 0)
                return 2;
            std::string create;
            // The IF NOT EXISTS form lets the script run over a database that already holds the
            // sequence, and the SETVAL below still moves it.
            ReplaceFirst("CREATE SEQUENCE ", create, text, "CREATE SEQUENCE IF NOT EXISTS ", 0);
            if (session_.EmitVersioned(create, 0) == 0) return 2;
        }
    }
    if (backupRecords) {
        std::string next;
        const int read = tw::ForEachRow(session_, "SELECT next_not_cached_value FROM " + tw::QuoteIdentifier(sequence),
                                        [&](const tw::RowCells& row) { next.assign(row.At(0)); });
        if (read != 0) {
            session_.Report(DUMP_FAIL_SELECT_TABLE, "select table");
            if (!session_.ContinueOnError) return 1;
        }
        // Only an integer, optionally negative, is spliced into the SETVAL. An empty result (no
        // row, or a read failure let through) or any other text writes nothing. A lone "-" passes
        // the digit test and is turned away next.
        const bool number = !next.empty() && std::all_of(next.begin() + (next[0] == '-' ? 1 : 0), next.end(),
                                                         [](unsigned char c) { return std::isdigit(c); });
        // The next value, not yet handed out, is where the restored sequence goes on.
        if (number && next != "-" && session_.EmitVersioned("SELECT SETVAL(" + quoted + ", " + next + ", 0)", 0) == 0)
            return 2;
    }
    return 0;
}

std::vector<std::string> SequenceDatabasesOf(const std::string& columnDefault) {
    // The calls are searched in a lowercased copy so that any case matches. tolower keeps every
    // byte in place, so positions found there index the original, whose names keep their case.
    std::string lower = columnDefault;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::vector<std::string> databases;
    for (const std::string_view call : {"nextval(", "lastval(", "setval("}) {
        for (std::size_t at = lower.find(call); at != std::string::npos; at = lower.find(call, at + 1)) {
            // A backquoted name, its backquotes doubled inside, followed by the dot of a qualified one.
            std::size_t i = at + call.size();
            // Only a backquoted argument is read; an unquoted one is passed over.
            if (i >= columnDefault.size() || columnDefault[i] != '`') continue;
            std::string name;
            for (++i; i < columnDefault.size(); ++i) {
                if (columnDefault[i] == '`') {
                    if (i + 1 < columnDefault.size() && columnDefault[i + 1] == '`') {
                        name += '`';
                        ++i;
                        continue;
                    }
                    break;
                }
                name += columnDefault[i];
            }
            // Example: in "nextval(`db`.`s`)" the name "db" ends at the backquote at 11, a dot
            // follows, and "db" is kept. "nextval(`s`)" names no database and gives nothing. An
            // unclosed name runs to the end and fails this test. The same database may be returned
            // more than once.
            if (i + 1 < columnDefault.size() && columnDefault[i + 1] == '.') databases.push_back(name);
        }
    }
    return databases;
}

void OrderBySequenceUse(CMySQLDumpSession& session, const std::vector<TDatabaseItem>& selection,
                        std::vector<int>& order) {
    // With fewer than two databases there is nothing to reorder, and no query is sent.
    if (order.size() < 2) return;
    std::string schemas;
    for (const int index : order)
        schemas += (schemas.empty() ? "" : ",") + tw::QuoteStringLiteral(tw::WideToCp437(selection[index].Name));
    // For each database, the other databases whose sequences its tables' defaults take from.
    std::map<std::string, std::set<std::string>> needs;
    tw::ForEachRow(session,
                   "SELECT TABLE_SCHEMA, COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA IN (" +
                       schemas + ") AND COLUMN_DEFAULT LIKE '%val(%'",
                   [&](const tw::RowCells& row) {
                       const std::string schema(row.At(0));
                       // Uses of a database's own sequences add nothing, as only the order between
                       // databases is changed here. The set drops repeated names.
                       for (const std::string& database : SequenceDatabasesOf(std::string(row.At(1))))
                           if (database != schema) needs[schema].insert(database);
                   });
    // When no default takes from another database, the order stays as it was.
    if (needs.empty()) return;
    std::vector<int> sorted;
    std::set<std::string> placed;
    std::set<std::string> listed;
    for (const int index : order) listed.insert(tw::WideToCp437(selection[index].Name));
    std::vector<int> rest = order;
    // Each pass takes the first remaining database whose needs are all placed or lie outside the
    // selection, so databases that need nothing keep their relative order. Example: with order [A,
    // B] and needs[A] = {B}, A waits, B is taken, then A, giving [B, A]. Each pass scans the whole
    // rest, so the work grows with the square of the count.
    while (!rest.empty()) {
        auto next = std::find_if(rest.begin(), rest.end(), [&](int index) {
            const auto found = needs.find(tw::WideToCp437(selection[index].Name));
            if (found == needs.end()) return true;
            return std::all_of(found->second.begin(), found->second.end(), [&](const std::string& database) {
                // A database that is not being dumped can never be placed, so it holds nothing
                // back.
                return placed.count(database) != 0 || listed.count(database) == 0;
            });
        });
        // A circle: the first of it keeps its place.
        if (next == rest.end()) next = rest.begin();
        // Names are compared as the same Cp437 bytes sent in the schema list, so they match the
        // keys of `needs`.
        placed.insert(tw::WideToCp437(selection[*next].Name));
        sorted.push_back(*next);
        rest.erase(next);
    }
    order = std::move(sorted);
}

}  // namespace tw
