// Triggers, stored functions, stored procedures and events into the dump. Each is dropped and
// created again between DELIMITER lines, with its body exactly as the server keeps it, under
// the sql_mode, character sets and (events) time zone it was created with, so that it behaves
// the same after a restore.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/connection/SqlQuoting.h"
#include "engine/connection/SqlTextHelpers.h"
#include "engine/dump/objects/ScriptDelimiter.h"
#include "engine/dump/objects/StoredProgramDumper.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/dump/session/NamedRow.h"
#include "engine/text/WideTextHelpers.h"

namespace {

constexpr int kFirstShowCreateTriggerVersion = 50121;
constexpr int kTriggerVersion = 50003;

// Outcome of a step: go on, or end the object with this result.
constexpr int kGoOn = -1;

// What differs between the kinds of stored program.
struct ProgramKind {
    const char* Show;    // the SHOW statement, the name follows
    bool QualifiedShow;  // the name in the SHOW statement carries its database
    int FailureCode;
    const char* FailureText;
    const char* Drop;          // the DROP statement, the name follows
    const char* CreateColumn;  // the column holding the create text
    unsigned CreatePosition;   // where that column stands when the server names it otherwise
    int Version;               // the version comment of the create text
};

constexpr ProgramKind kTrigger{"SHOW CREATE TRIGGER ",
                               false,
                               DUMP_FAIL_SHOW_CREATE_TRIGGER,
                               "show create trigger",
                               "DROP TRIGGER IF EXISTS ",
                               "SQL Original Statement",
                               2,
                               kTriggerVersion};
constexpr ProgramKind kFunction{"SHOW CREATE FUNCTION ",
                                true,
                                DUMP_FAIL_SHOW_CREATE_FUNCTION,
                                "show create function",
                                "DROP FUNCTION IF EXISTS ",
                                "Create Function",
                                2,
                                0};
constexpr ProgramKind kProcedure{"SHOW CREATE PROCEDURE ",
                                 true,
                                 DUMP_FAIL_SHOW_CREATE_PROCEDURE,
                                 "show create procedure",
                                 "DROP PROCEDURE IF EXISTS ",
                                 "Create Procedure",
                                 2,
                                 0};
constexpr ProgramKind kEvent{"SHOW CREATE EVENT ",
                             true,
                             DUMP_FAIL_SHOW_CREATE_EVENT,
                             "show create even",
                             "DROP EVENT IF EXISTS ",
                             "Create Event",
                             3,
                             0};

// The session context a stored program was created in, as the server reports it.
struct ProgramContext {
    std::optional<std::string> SqlMode;
    std::optional<std::string> CharsetClient;
    std::optional<std::string> CollationConnection;
    std::optional<std::string> TimeZone;
};

// One stored program ready to be written.
struct ProgramText {
    std::string Drop;
    std::string Create;
    int Version = 0;
    ProgramContext Context;
};

int FailedStep(const CMySQLDumpSession& session) { return session.ContinueOnError ? kGoOn : 1; }

// A selected object that is gone, or that this account cannot see, is not dumped: that is a
// failure, never a silent skip. 0 when the dump goes on, else 1.
int NotFound(CMySQLDumpSession& session, const ProgramKind& kind) {
    session.Report(kind.FailureCode, kind.FailureText);
    return FailedStep(session) == kGoOn ? 0 : 1;
}

ProgramContext ContextOf(const tw::NamedRow& row) {
    return {row.Get("sql_mode"), row.Get("character_set_client"), row.Get("collation_connection"),
            row.Get("time_zone")};
}

bool HasCharsets(const ProgramContext& context) {
    return context.CharsetClient && context.CollationConnection && tw::IsCharsetName(*context.CharsetClient) &&
           tw::IsCharsetName(*context.CollationConnection);
}

std::vector<std::string> ContextSettings(const ProgramContext& context) {
    std::vector<std::string> statements;
    if (context.SqlMode)
        statements.push_back("SET @OLD_TEMP_SQL_MODE=@@SQL_MODE, SQL_MODE=" + tw::QuoteStringLiteral(*context.SqlMode));
    if (HasCharsets(context)) {
        statements.push_back(
            "SET @OLD_TEMP_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT, "
            "@OLD_TEMP_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS, "
            "@OLD_TEMP_COLLATION_CONNECTION=@@COLLATION_CONNECTION");
        statements.push_back("SET CHARACTER_SET_CLIENT=" + *context.CharsetClient + ", CHARACTER_SET_RESULTS=" +
                             *context.CharsetClient + ", COLLATION_CONNECTION=" + *context.CollationConnection);
    }
    if (context.TimeZone)
        statements.push_back("SET @OLD_TEMP_TIME_ZONE=@@TIME_ZONE, TIME_ZONE=" +
                             tw::QuoteStringLiteral(*context.TimeZone));
    return statements;
}

std::vector<std::string> ContextRestores(const ProgramContext& context) {
    std::vector<std::string> statements;
    if (context.TimeZone) statements.emplace_back("SET TIME_ZONE=@OLD_TEMP_TIME_ZONE");
    if (HasCharsets(context))
        statements.emplace_back(
            "SET CHARACTER_SET_CLIENT=@OLD_TEMP_CHARACTER_SET_CLIENT, "
            "CHARACTER_SET_RESULTS=@OLD_TEMP_CHARACTER_SET_RESULTS, "
            "COLLATION_CONNECTION=@OLD_TEMP_COLLATION_CONNECTION");
    if (context.SqlMode) statements.emplace_back("SET SQL_MODE=@OLD_TEMP_SQL_MODE");
    return statements;
}

// "DELIMITER " + the text in script output (1 to go on, 0 stopped); nothing otherwise.
int EmitDelimiter(CMySQLDumpSession& session, const std::string& delimiter) {
    if (session.ScriptOutput != 1) return 1;
    return session.EmitStatement("DELIMITER " + delimiter);
}

int EmitAll(CMySQLDumpSession& session, const std::vector<std::string>& statements) {
    for (const std::string& statement : statements) {
        if (session.EmitVersioned(statement, 0) == 0) return 2;
    }
    return 0;
}

int EmitProgram(CMySQLDumpSession& session, const ProgramText& program) {
    if (session.EmitVersioned(program.Drop, 0) == 0) return 2;
    if (EmitAll(session, ContextSettings(program.Context)) != 0) return 2;
    // A body holding "*/" would end a version comment early.
    const int version = program.Create.find("*/") == std::string::npos ? program.Version : 0;
    const std::string statement = session.FormatStatement(program.Create, version, "");
    // A body line ending in the delimiter would end the statement early for every script reader.
    const std::string delimiter = tw::ScriptDelimiterFor(statement, "$$");
    if (EmitDelimiter(session, delimiter) == 0) return 2;
    if (session.EmitStatement(session.ScriptOutput == 1 ? statement + delimiter : statement) == 0) return 2;
    if (EmitDelimiter(session, ";") == 0) return 2;
    return EmitAll(session, ContextRestores(program.Context));
}

// A trigger of a database written under a new name names that database in its body.
std::string Renamed(const std::string& text, const std::string& database, const std::string& newDatabase) {
    if (newDatabase.empty()) return text;
    return ReplaceAll(text, tw::QuoteIdentifier(database), tw::QuoteIdentifier(newDatabase));
}

std::string ShowStatement(const CMySQLDumpSession& session, const ProgramKind& kind, const std::string& database,
                          const std::string& name) {
    const bool quote = session.QuoteIdentifiers != 0;
    std::string statement = kind.Show;
    if (kind.QualifiedShow) statement += tw::QuoteIdentifierIf(database, quote) + ".";
    return statement + tw::QuoteIdentifierIf(name, quote);
}

// Reads the row of the kind's SHOW statement as raw bytes: kGoOn, or 1 when a failure ends the
// object.
int ReadProgramRow(CMySQLDumpSession& session, const ProgramKind& kind, const std::string& statement,
                   tw::NamedRow& row) {
    session.SetResultsCharsetBinary();
    const int shown = tw::QueryNamedRow(session, statement, row);
    if (shown != 0) session.Report(kind.FailureCode, kind.FailureText);
    const int restored = session.SetResultsCharset(session.Charset);
    // After a failure let through, no row was found and the object is left out.
    if ((shown != 0 || restored != 0) && !session.ContinueOnError) return 1;
    return kGoOn;
}

// The create text of the row; nullopt when the server withholds it (the account is not the
// definer) or the column cannot be found, after reporting it.
std::optional<std::string> CreateTextOf(CMySQLDumpSession& session, const ProgramKind& kind, const tw::NamedRow& row) {
    std::optional<std::string> text;
    if (row.Has(kind.CreateColumn)) {
        text = row.Get(kind.CreateColumn);
    } else {
        session.Report(kind.FailureCode, kind.FailureText);
        if (session.ContinueOnError) text = row.At(kind.CreatePosition);
        return text;
    }
    if (!text) session.Report(kind.FailureCode, kind.FailureText);
    return text;
}

// Writes the object of a found row with `create` as its text; the time zone only for events.
int EmitFound(CMySQLDumpSession& session, const ProgramKind& kind, const tw::NamedRow& row, const std::string& name,
              std::string create) {
    ProgramText program;
    program.Drop = kind.Drop + tw::QuoteIdentifierIf(name, session.QuoteIdentifiers != 0);
    program.Create = std::move(create);
    program.Version = kind.Version;
    program.Context = ContextOf(row);
    if (&kind != &kEvent) program.Context.TimeZone.reset();
    return EmitProgram(session, program);
}

int DumpProgram(CMySQLDumpSession& session, const ProgramKind& kind, const std::string& database,
                const std::string& name) {
    tw::NamedRow row;
    if (const int read = ReadProgramRow(session, kind, ShowStatement(session, kind, database, name), row);
        read != kGoOn)
        return read;
    if (!row.Found()) return NotFound(session, kind);
    const std::optional<std::string> create = CreateTextOf(session, kind, row);
    // Without its text the object is left out entirely: a DROP alone would delete it on restore.
    if (!create) return FailedStep(session) == kGoOn ? 0 : 1;
    return EmitFound(session, kind, row, name, *create);
}

// "CREATE DEFINER = `user`@`host` TRIGGER ..." rebuilt from a row of SHOW TRIGGERS.
std::string TriggerFromRow(const tw::NamedRow& row) {
    const std::string definer = row.Get("Definer").value_or(std::string());
    std::string user;
    std::string host;
    const std::string definerText = SplitAtFirst(definer, "@", user, host) == 0
                                        ? tw::QuoteIdentifier(user) + "@" + tw::QuoteIdentifier(host)
                                        : tw::QuoteIdentifier(definer);
    return "CREATE DEFINER = " + definerText + " TRIGGER " + tw::QuoteIdentifier(row.Get("Trigger").value_or("")) +
           " " + row.Get("Timing").value_or("") + " " + row.Get("Event").value_or("") + " ON " +
           tw::QuoteIdentifier(row.Get("Table").value_or("")) + " FOR EACH ROW " + row.Get("Statement").value_or("");
}

}  // namespace

namespace tw {

int StoredProgramDumper::DumpTrigger(const std::string& newDatabase, const std::string& database,
                                     const std::string& trigger) {
    if (session_.ServerVersion < kFirstShowCreateTriggerVersion)
        return DumpTriggerFromList(newDatabase, database, trigger);
    tw::NamedRow row;
    session_.SetResultsCharsetBinary();
    const int shown = tw::QueryNamedRow(session_, ShowStatement(session_, kTrigger, database, trigger), row);
    if (shown != 0) {
        session_.Report(kTrigger.FailureCode, kTrigger.FailureText);
        session_.SetResultsCharset(session_.Charset);
        return DumpTriggerFromList(newDatabase, database, trigger);
    }
    if (session_.SetResultsCharset(session_.Charset) != 0 && !session_.ContinueOnError) return 1;
    // The list is asked as well, and says so when the trigger is gone.
    if (!row.Found()) return DumpTriggerFromList(newDatabase, database, trigger);
    const std::optional<std::string> create = CreateTextOf(session_, kTrigger, row);
    if (!create) return session_.ContinueOnError ? 0 : 1;
    return EmitFound(session_, kTrigger, row, trigger, Renamed(*create, database, newDatabase));
}

int StoredProgramDumper::DumpTriggerFromList(const std::string& newDatabase, const std::string& database,
                                             const std::string& trigger) {
    constexpr ProgramKind kList{"", false, DUMP_FAIL_SHOW_TRIGGERS, "show triggers from", "", "", 0, 0};
    const std::string statement = "SHOW TRIGGERS FROM " +
                                  tw::QuoteIdentifierIf(database, session_.QuoteIdentifiers != 0) + " WHERE " +
                                  tw::QuoteIdentifier("Trigger") + "=" + tw::QuoteStringLiteral(trigger);
    tw::NamedRow row;
    if (const int read = ReadProgramRow(session_, kList, statement, row); read != kGoOn) return read;
    if (!row.Found()) return NotFound(session_, kList);
    return EmitFound(session_, kTrigger, row, trigger, Renamed(TriggerFromRow(row), database, newDatabase));
}

int StoredProgramDumper::DumpFunction(const std::string& database, const std::string& function) {
    return DumpProgram(session_, kFunction, database, function);
}

int StoredProgramDumper::DumpProcedure(const std::string& database, const std::string& procedure) {
    return DumpProgram(session_, kProcedure, database, procedure);
}

int StoredProgramDumper::DumpEvent(const std::string& database, const std::string& event) {
    return DumpProgram(session_, kEvent, database, event);
}

}  // namespace tw
