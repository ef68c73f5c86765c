// One selected database into the dump: its frame (DROP, CREATE and USE), then its tables, view
// stand-ins, triggers, functions, procedures and events, and its view definitions where the
// output mode puts them, with an event around each object and a progress step per listed one.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/connection/SqlQuoting.h"
#include "engine/dump/objects/SequenceDumper.h"
#include "engine/dump/objects/StoredProgramDumper.h"
#include "engine/dump/objects/ViewDumper.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/dump/session/ReplaceFirst.h"
#include "engine/dump/session/SessionRows.h"
#include "platform/TextCodec.h"

namespace {

constexpr int kVersion40000 = 40000;

// Outcome of a step: go on, or end the database with this result.
constexpr int kGoOn = -1;

bool Selected(const TDatabaseObjectItem& object) { return object.SelectState > 1; }

int Step(CMySQLDumpSession& session, int steps = 1) {
    if (!session.Receiver || steps == 0) return 1;
    return session.Receiver->OnProgress(DUMP_PROGRESS_STEP, steps);
}

// Databases whose loss a restore must never cause.
bool MayBeDropped(const std::string& database) { return database != "mysql" && database != "sys"; }

// What one call works with besides the session.
struct DatabaseJob {
    const TBackupOptions& Options;
    const TDatabaseItem& Item;
    int Mode;
    std::string Name;     // the database as the server has it
    std::string Target;   // the database as the dump writes it
    std::string NewName;  // empty when the database keeps its name
    std::string Create;   // the formatted CREATE DATABASE statement, empty when none
    std::string Use;      // the formatted USE statement
};

int ProgressOf(const TDatabaseItem& item, int mode) {
    const auto count = [](const std::vector<TDatabaseObjectItem>& list) { return static_cast<int>(list.size()); };
    if (mode == 2) return count(item.arrViewList);
    int steps = count(item.arrTableList) + count(item.arrViewList) + count(item.arrTriggerList) +
                count(item.arrFunctions) + count(item.arrStoredProcedures) + count(item.arrEvents);
    if (mode == 1) steps += count(item.arrViewList);
    return steps;
}

// "CREATE DATABASE IF NOT EXISTS" with the target name, from SHOW CREATE DATABASE's text.
std::string CreateStatementFrom(const CMySQLDumpSession& session, const DatabaseJob& job, const std::string& text) {
    const std::string ifNotExists =
        job.Options.AdvancedSettings.StatementsWithComments ? "/*!32312 IF NOT EXISTS*/ " : "IF NOT EXISTS ";
    const std::string serverHead = "CREATE DATABASE " + tw::QuoteIdentifier(job.Name);
    if (text.rfind(serverHead, 0) == 0)
        return "CREATE DATABASE " + ifNotExists + tw::QuoteIdentifierIf(job.Target, session.QuoteIdentifiers != 0) +
               text.substr(serverHead.size());
    std::string out;
    ReplaceFirst("CREATE DATABASE ", out, text, "CREATE DATABASE " + ifNotExists, 0);
    return out;
}

// SHOW CREATE DATABASE, read as the frame of the database. kGoOn, or 1 when a failure ends it.
int ReadCreateDatabase(CMySQLDumpSession& session, DatabaseJob& job, std::string& text) {
    text.clear();
    // Always quoted, so that the server's text can be taken apart around the name.
    if (session.ExecuteQuery("SET SQL_QUOTE_SHOW_CREATE=1") != 0) {
        session.Report(DUMP_FAIL_SQL_QUOTE_SHOW_CREATE, "sql quote show create");
        if (!session.ContinueOnError) return 1;
    }
    bool found = false;
    const int shown =
        tw::ForEachRow(session, "SHOW CREATE DATABASE " + tw::QuoteIdentifier(job.Name), [&](const tw::RowCells& row) {
            if (found) return;
            found = true;
            text.assign(row.At(1));
        });
    if (shown != 0) {
        session.Report(DUMP_FAIL_SHOW_CREATE_DATABASE, "show create database");
        if (!session.ContinueOnError) return 1;
    }
    return kGoOn;
}

int EmitCreate(CMySQLDumpSession& session, const DatabaseJob& job) {
    if (!job.Options.AdvancedSettings.AddCreateDataBase || job.Create.empty()) return kGoOn;
    // The names and texts that follow are in the connection's character set; the database's own
    // default travels in the CREATE DATABASE text.
    if (job.Options.AdvancedSettings.AddSetNamesCharacter && session.EmitCharsetBlock(session.Charset) != 0) return 2;
    if (session.EmitStatement(job.Create) == 0) return 2;
    return kGoOn;
}

int WriteFrame(CMySQLDumpSession& session, DatabaseJob& job) {
    const TAdvancedSettings& settings = job.Options.AdvancedSettings;
    if (settings.AddCreateDataBase || !job.NewName.empty()) {
        std::string text;
        if (const int read = ReadCreateDatabase(session, job, text); read != kGoOn) return read;
        if (!text.empty()) job.Create = session.FormatStatement(CreateStatementFrom(session, job, text), 0, ";");
    }
    // A DROP only goes out with the CREATE that rebuilds the database.
    if (job.Mode != 2 && job.Item.SelectState == 3 && settings.AddCreateDataBase && !job.Create.empty() &&
        MayBeDropped(job.Target)) {
        const std::string drop =
            "DROP DATABASE IF EXISTS " + tw::QuoteIdentifierIf(job.Target, session.QuoteIdentifiers != 0);
        if (session.EmitVersioned(drop, kVersion40000) == 0) return 2;
    }
    if (const int created = EmitCreate(session, job); created != kGoOn) return created;
    job.Use =
        session.FormatStatement("USE " + tw::QuoteIdentifierIf(job.Target, session.QuoteIdentifiers != 0), 0, ";");
    if (session.EmitStatement(job.Use) == 0) return 2;
    return kGoOn;
}

// The CREATE and USE statements again, so that each object section of a script replays on its
// own. Statements that one session executes in order (a copy) keep the first frame.
int RepeatFrame(CMySQLDumpSession& session, const DatabaseJob& job) {
    if (session.ScriptOutput != 1) return kGoOn;
    if (const int created = EmitCreate(session, job); created != kGoOn) return created;
    return session.EmitStatement(job.Use) == 0 ? 2 : kGoOn;
}

// Runs `dump` between the object's BEGIN and END events: kGoOn, or the dumper's result.
template <typename Dump>
int DumpObject(CMySQLDumpSession& session, int beginEvent, const std::wstring& name, Dump&& dump) {
    const std::string bytes = tw::WideToCp437(name);
    session.Report(beginEvent, bytes);
    if (const int result = dump(bytes); result != 0) return result;
    session.Report(beginEvent + 1, bytes);
    return kGoOn;
}

// The tables of the database that are not plain tables: sequences, which are dumped as
// sequences, and system-versioned tables, whose history rows a dump does not hold.
struct SpecialTables {
    std::set<std::string> Sequences;
    std::set<std::string> Versioned;
};

SpecialTables SpecialTablesOf(CMySQLDumpSession& session, const DatabaseJob& job) {
    SpecialTables special;
    const bool anyTable = std::any_of(job.Item.arrTableList.begin(), job.Item.arrTableList.end(), Selected);
    if (!anyTable) return special;
    tw::ForEachRow(session,
                   "SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA=" +
                       tw::QuoteStringLiteral(job.Name) + " AND TABLE_TYPE IN ('SEQUENCE','SYSTEM VERSIONED')",
                   [&](const tw::RowCells& row) {
                       (row.At(1) == "SEQUENCE" ? special.Sequences : special.Versioned).emplace(row.At(0));
                   });
    return special;
}

template <typename Which>
int DumpTablesOfKind(CMySQLDumpSession& session, const DatabaseJob& job, const SpecialTables& special, Which&& which) {
    for (const TDatabaseObjectItem& table : job.Item.arrTableList) {
        if (!which(table)) continue;
        if (Selected(table)) {
            if (const int frame = RepeatFrame(session, job); frame != kGoOn) return frame;
            const int result = DumpObject(session, DUMP_EVT_TABLE_BEGIN, table.Name, [&](const std::string& name) {
                if (special.Sequences.count(name))
                    return tw::SequenceDumper(session).Dump(job.Options, name, job.Item.BackupRecords,
                                                            job.Item.BackupStruct);
                if (job.Item.BackupRecords && special.Versioned.count(name))
                    session.Report(DUMP_EVT_HISTORY_NOT_DUMPED, name);
                return session.DumpTable(job.Options, name, job.Item.BackupRecords, job.Item.BackupStruct);
            });
            if (result != kGoOn) return result;
        }
        if (Step(session) == 0) return 2;
    }
    return kGoOn;
}

int DumpTables(CMySQLDumpSession& session, const DatabaseJob& job) {
    const SpecialTables special = SpecialTablesOf(session, job);
    const auto isSequence = [&](const TDatabaseObjectItem& table) {
        return special.Sequences.count(tw::WideToCp437(table.Name)) != 0;
    };
    // The sequences first: the server creates no table whose default takes from a sequence that
    // is not there yet.
    for (const bool sequences : {true, false}) {
        if (const int result = DumpTablesOfKind(session, job, special, [&](const TDatabaseObjectItem& table) {
                return isSequence(table) == sequences;
            });
            result != kGoOn)
            return result;
    }
    return kGoOn;
}

int DumpViewStandIns(CMySQLDumpSession& session, const DatabaseJob& job) {
    for (const TDatabaseObjectItem& view : job.Item.arrViewList) {
        if (Selected(view)) {
            if (const int frame = RepeatFrame(session, job); frame != kGoOn) return frame;
            const int result = DumpObject(
                session, DUMP_EVT_VIEW_STRUCTURE_BEGIN, view.Name,
                [&](const std::string& name) { return tw::ViewDumper(session).DumpViewStructure(job.Options, name); });
            if (result != kGoOn) return result;
        }
        if (Step(session) == 0) return 2;
    }
    return kGoOn;
}

// The view definitions; `repeatFrame` when they follow other databases in a shared output.
int DumpViewDefinitions(CMySQLDumpSession& session, const DatabaseJob& job, bool repeatFrame) {
    for (const TDatabaseObjectItem& view : job.Item.arrViewList) {
        if (Selected(view)) {
            if (repeatFrame) {
                if (const int frame = RepeatFrame(session, job); frame != kGoOn) return frame;
            }
            const int result = DumpObject(session, DUMP_EVT_VIEW_BEGIN, view.Name, [&](const std::string& name) {
                return tw::ViewDumper(session).DumpView(name, job.Options, job.Name);
            });
            if (result != kGoOn) return result;
        }
        if (Step(session) == 0) return 2;
    }
    return kGoOn;
}

template <typename Dump>
int DumpProgramList(CMySQLDumpSession& session, const std::vector<TDatabaseObjectItem>& list, int beginEvent,
                    Dump&& dump) {
    for (const TDatabaseObjectItem& object : list) {
        if (Selected(object)) {
            if (const int result = DumpObject(session, beginEvent, object.Name, dump); result != kGoOn) return result;
        }
        if (Step(session) == 0) return 2;
    }
    return kGoOn;
}

int DumpStoredPrograms(CMySQLDumpSession& session, const DatabaseJob& job) {
    const TDatabaseItem& item = job.Item;
    tw::StoredProgramDumper programs(session);
    int result = DumpProgramList(session, item.arrTriggerList, DUMP_EVT_TRIGGER_BEGIN, [&](const std::string& name) {
        return programs.DumpTrigger(job.NewName, job.Name, name);
    });
    if (result != kGoOn) return result;
    result = DumpProgramList(session, item.arrFunctions, DUMP_EVT_FUNCTION_BEGIN,
                             [&](const std::string& name) { return programs.DumpFunction(job.Name, name); });
    if (result != kGoOn) return result;
    result = DumpProgramList(session, item.arrStoredProcedures, DUMP_EVT_PROCEDURE_BEGIN,
                             [&](const std::string& name) { return programs.DumpProcedure(job.Name, name); });
    if (result != kGoOn) return result;
    return DumpProgramList(session, item.arrEvents, DUMP_EVT_EVENT_BEGIN,
                           [&](const std::string& name) { return programs.DumpEvent(job.Name, name); });
}

// Modes 0 and 1: everything but, in mode 0, the view definitions.
int DumpObjects(CMySQLDumpSession& session, const DatabaseJob& job) {
    session.Report(DUMP_EVT_DATABASE_BEGIN, job.Name);
    if (const int result = DumpTables(session, job); result != kGoOn) return result;
    if (const int result = DumpViewStandIns(session, job); result != kGoOn) return result;
    if (const int result = DumpStoredPrograms(session, job); result != kGoOn) return result;
    // Every table, stand-in and routine a view may use exists by now.
    if (job.Mode == 1) {
        if (const int result = DumpViewDefinitions(session, job, false); result != kGoOn) return result;
    }
    if (job.Options.AdvancedSettings.FlushPrivileges && session.EmitVersioned("FLUSH PRIVILEGES", 0) == 0) return 2;
    session.Report(DUMP_EVT_DATABASE_END, job.Name);
    return kGoOn;
}

int DumpViewsPass(CMySQLDumpSession& session, const DatabaseJob& job) {
    session.Report(DUMP_EVT_VIEWS_PASS_BEGIN, job.Name);
    if (const int result = DumpViewDefinitions(session, job, true); result != kGoOn) return result;
    session.Report(DUMP_EVT_VIEWS_PASS_END, job.Name);
    return kGoOn;
}

}  // namespace

int CMySQLDumpSession::DumpDatabase(const TBackupOptions& options, const TDatabaseItem& database, int mode,
                                    const std::wstring& newDatabaseName) {
    DatabaseJob job{options, database, mode, tw::WideToCp437(database.Name), {}, tw::WideToCp437(newDatabaseName),
                    {},      {}};
    job.Target = job.NewName.empty() ? job.Name : job.NewName;

    if (SelectDatabase(job.Name) != 0) {
        Report(DUMP_FAIL_SELECT_DATABASE, job.Name);
        if (!ContinueOnError) return 1;
        // Its objects would be read from whichever database was selected before: leave it out.
        return Step(*this, ProgressOf(database, mode)) == 0 ? 2 : 0;
    }

    if (const int framed = WriteFrame(*this, job); framed != kGoOn) return framed;
    const int result = mode == 2 ? DumpViewsPass(*this, job) : DumpObjects(*this, job);
    if (result != kGoOn) return result;
    return 0;
}
