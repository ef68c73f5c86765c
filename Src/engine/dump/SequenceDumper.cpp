// MariaDB sequences: the CREATE SEQUENCE as the server shows it, made safe to replay over an
// existing one, and a SETVAL to the first value not yet handed out.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "engine/connection/SqlQuoting.h"
#include "engine/dump/MySQLCallBackBase.h"
#include "engine/dump/MySQLDumpSession.h"
#include "engine/dump/ReplaceFirst.h"
#include "engine/dump/SequenceDumper.h"
#include "engine/dump/SessionRows.h"

namespace tw {

int SequenceDumper::Dump(const TBackupOptions& options, const std::string& sequence, int backupRecords,
                         int backupStruct) {
    // The dumped statements quote the name only when the session asks for it, while the queries
    // sent to the server below always quote it.
    const std::string quoted = tw::QuoteIdentifierIf(sequence, session_.QuoteIdentifiers != 0);
    if (backupStruct) {
        std::string text;
        // Binary results bring the CREATE text as the server's raw bytes; the charset is set back
        // whether or not SHOW succeeded, and either failure returns 1 unless ContinueOnError is
        // set.
        session_.SetResultsCharsetBinary();
        // The second cell holds the statement text; if several rows came, the last one is kept.
        const int shown = tw::ForEachRow(session_, "SHOW CREATE SEQUENCE " + tw::QuoteIdentifier(sequence),
                                         [&](const tw::RowCells& row) { text.assign(row.At(1)); });
        if (shown != 0) session_.Report(DUMP_FAIL_SHOW_CREATE_TABLE, "show create table");
        const int restored = session_.SetResultsCharset(session_.Charset);
        if ((shown != 0 || restored != 0) && !session_.ContinueOnError) return 1;
        // An empty text, from a failed SHOW that was let through, writes no structure at all.
        if (!text.empty()) {
            if (options.AdvancedSettings.AddDropTables &&
                session_.EmitVersioned("DROP TABLE IF EXISTS " + quoted, 0) == 0)
                return 2;
            std::string create;
            // Only the first occurrence is rewritten, so a replay meets an existing sequence
            // without an error.
            ReplaceFirst("CREATE SEQUENCE ", create, text, "CREATE SEQUENCE IF NOT EXISTS ", 0);
            if (session_.EmitVersioned(create, 0) == 0) return 2;
        }
    }
    if (backupRecords) {
        std::string next;
        const int read = tw::ForEachRow(session_, "SELECT next_not_cached_value FROM " + tw::QuoteIdentifier(sequence),
                                        [&](const tw::RowCells& row) { next.assign(row.At(0)); });
        // When a failed read is let through, `next` stays empty, so no SETVAL is written.
        if (read != 0) {
            session_.Report(DUMP_FAIL_SELECT_TABLE, "select table");
            if (!session_.ContinueOnError) return 1;
        }
        // This accepts an optional leading minus followed by digits: "42" and "-7" pass, while ""
        // or "4a" fail; a lone "-" passes this test over an empty range, so the next line rejects
        // it.
        const bool number = !next.empty() && std::all_of(next.begin() + (next[0] == '-' ? 1 : 0), next.end(),
                                                         [](unsigned char c) { return std::isdigit(c); });
        // The next value, not yet handed out, is where the restored sequence goes on.
        if (number && next != "-" && session_.EmitVersioned("SELECT SETVAL(" + quoted + ", " + next + ", 0)", 0) == 0)
            return 2;
    }
    return 0;
}

}  // namespace tw
