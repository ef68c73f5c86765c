// Views into the dump in two steps. Where a view stands among the tables, a stand-in view with
// the same columns and no dependencies takes its place, so that views and routines written
// before its definition can name it; the definition itself follows once every table, routine
// and stand-in exists, with its definer set apart and under the character sets it was created
// with.
#include <string>
#include <string_view>
#include <vector>

#include "engine/connection/SqlQuoting.h"
#include "engine/connection/SqlTextHelpers.h"
#include "engine/dump/objects/ViewDumper.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/dump/session/NamedRow.h"
#include "engine/dump/session/SessionRows.h"
#include "engine/text/WideTextHelpers.h"

namespace {

constexpr int kViewVersion = 50001;
constexpr int kDefinerVersion = 50013;

std::string StandIn(const std::string& quotedView, const std::vector<std::string>& columns) {
    std::string text = "CREATE VIEW " + quotedView + " AS SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) text += ", ";
        text += "1 AS " + tw::QuoteIdentifier(columns[i]);
    }
    return text;
}

// The view's columns as raw bytes; the statement's result.
int ReadViewColumns(CMySQLDumpSession& session, const std::string& view, std::vector<std::string>& columns) {
    columns.clear();
    session.SetResultsCharsetBinary();
    const int result = tw::ForEachRow(session, "SHOW FIELDS FROM " + tw::QuoteIdentifier(view),
                                      [&](const tw::RowCells& row) { columns.emplace_back(row.At(0)); });
    return result;
}

// SHOW CREATE VIEW's text as raw bytes; false when the statement failed or gave no row.
bool ReadViewText(CMySQLDumpSession& session, const std::string& view, std::string& text, int& result) {
    bool found = false;
    text.clear();
    session.SetResultsCharsetBinary();
    result = tw::ForEachRow(session, "SHOW CREATE VIEW " + tw::QuoteIdentifier(view), [&](const tw::RowCells& row) {
        if (found) return;
        found = true;
        text.assign(row.At(1));
    });
    return found;
}

// The definer clause moved into a version comment of its own, so that servers too old for it,
// or accounts that may not set it, still create the view.
std::string DefinerSetApart(const CMySQLDumpSession& session, const std::string& viewText, const tw::NamedRow& info) {
    const bool quote = session.Settings.KeywordsColumnNames && session.QuoteIdentifiers;
    std::string user;
    std::string host;
    SplitAtFirst(info.Get("DEFINER").value_or(std::string()), "@", user, host);
    const auto quoted = [&](const std::string& name) { return quote ? tw::QuoteIdentifier(name) : name; };
    const std::string definer = "DEFINER=" + quoted(user) + "@" + quoted(host) + " SQL SECURITY " +
                                info.Get("SECURITY_TYPE").value_or(std::string());
    const std::string lt(CMySQLDumpSession::kInnerLineBreak);
    const std::string setApart = "*/" + lt + "/*!" + std::to_string(kDefinerVersion) + " " + definer + " */" + lt +
                                 "/*!" + std::to_string(kViewVersion);
    return ReplaceAll(viewText, definer, setApart);
}

}  // namespace

namespace tw {

int ViewDumper::DumpViewStructure(const TBackupOptions& options, const std::string& view) {
    if (options.AdvancedSettings.FlushLog && !session_.InSnapshot && session_.FlushLogs() != 0 &&
        !session_.ContinueOnError)
        return 1;
    if (session_.ExecuteQuery("SET SQL_QUOTE_SHOW_CREATE=1") != 0) {
        session_.Report(DUMP_FAIL_SQL_QUOTE_SHOW_CREATE, "sql quote show create");
        if (!session_.ContinueOnError) return 1;
    }
    std::vector<std::string> columns;
    const int listed = ReadViewColumns(session_, view, columns);
    if (listed != 0) session_.Report(DUMP_FAIL_SHOW_CREATE_TABLE, "show create table");
    const int restored = session_.SetResultsCharset(session_.Charset);
    if ((listed != 0 || restored != 0) && !session_.ContinueOnError) return 1;
    if (columns.empty()) return 0;

    const std::string quoted = tw::QuoteIdentifierIf(view, session_.QuoteIdentifiers != 0);
    if (session_.EmitVersioned("DROP TABLE IF EXISTS " + quoted, 0) == 0) return 2;
    if (session_.EmitVersioned("DROP VIEW IF EXISTS " + quoted, kViewVersion) == 0) return 2;
    if (session_.EmitVersioned("SET @OLD_TEMP_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT", 0) == 0) return 2;
    if (session_.EmitVersioned("SET CHARACTER_SET_CLIENT=utf8", 0) == 0) return 2;
    if (session_.EmitVersioned(StandIn(quoted, columns), kViewVersion) == 0) return 2;
    if (session_.EmitVersioned("SET CHARACTER_SET_CLIENT=@OLD_TEMP_CHARACTER_SET_CLIENT", 0) == 0) return 2;
    return 0;
}

int ViewDumper::DumpView(const std::string& view, const TBackupOptions& options, const std::string& database) {
    std::string viewText;
    int shown = 0;
    const bool found = ReadViewText(session_, view, viewText, shown);
    if (shown != 0) session_.Report(DUMP_FAIL_SHOW_CREATE_VIEW, "show create view");
    const int restored = session_.SetResultsCharset(session_.Charset);
    if ((shown != 0 || restored != 0) && !session_.ContinueOnError) return 1;
    // Without its definition nothing is written: an empty statement would fail the restore.
    if (!found || viewText.empty()) return 0;

    tw::NamedRow info;
    const int read =
        tw::QueryNamedRow(session_,
                          "SELECT CHECK_OPTION, DEFINER, SECURITY_TYPE, CHARACTER_SET_CLIENT, "
                          "COLLATION_CONNECTION FROM information_schema.views WHERE table_name=" +
                              tw::QuoteStringLiteral(view) + " AND table_schema=" + tw::QuoteStringLiteral(database),
                          info);

    const std::string quoted = tw::QuoteIdentifierIf(view, session_.QuoteIdentifiers != 0);
    if (session_.EmitVersioned("DROP TABLE IF EXISTS " + quoted, kViewVersion) == 0) return 2;
    if (session_.EmitVersioned("DROP VIEW IF EXISTS " + quoted, kViewVersion) == 0) return 2;
    const std::string charset = info.Get("CHARACTER_SET_CLIENT").value_or(std::string());
    const std::string collation = info.Get("COLLATION_CONNECTION").value_or(std::string());
    if (read != 0 || !info.Found() || !tw::IsCharsetName(charset) || !tw::IsCharsetName(collation))
        return session_.EmitVersioned(viewText, kViewVersion) == 0 ? 2 : 0;

    const std::string statement =
        options.AdvancedSettings.StatementsWithComments ? DefinerSetApart(session_, viewText, info) : viewText;
    const std::vector<std::string> framed = {
        "SET @OLD_TEMP_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT",
        "SET @OLD_TEMP_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS",
        "SET @OLD_TEMP_COLLATION_CONNECTION=@@COLLATION_CONNECTION",
        "SET CHARACTER_SET_CLIENT=" + charset,
        "SET CHARACTER_SET_RESULTS=" + charset,
        "SET COLLATION_CONNECTION=" + collation,
        statement,
        "SET CHARACTER_SET_CLIENT=@OLD_TEMP_CHARACTER_SET_CLIENT",
        "SET CHARACTER_SET_RESULTS=@OLD_TEMP_CHARACTER_SET_RESULTS",
        "SET COLLATION_CONNECTION=@OLD_TEMP_COLLATION_CONNECTION",
    };
    for (const std::string& text : framed) {
        if (session_.EmitVersioned(text, kViewVersion) == 0) return 2;
    }
    return 0;
}

}  // namespace tw
