/*
 * Runs the statements that a script reader hands to the restore callback, batch by batch, against
 * the destination. OnScriptProgress keeps the task percent from the reader's position. Once
 * BatchSize statements are counted, or the reader needs the session's quoting, ExecuteBatch passes
 * them to ExecuteRestoreStatements. That function cuts BINLOG row events down to chosen tables and
 * asks RestoreChoice whether each statement stays within the chosen objects. It then executes the
 * statement through a RestoreStatementRunner and logs failures. Its result is 0 to go on, 1 for an
 * end caused by a failure or a refusal, and 2 for a stop request.
 */
#include "engine/files/RestoreFormFileCallBack.h"

#include <optional>
#include <string_view>
#include <vector>

#include "core/program/TaskTable.h"
#include "core/records/SelectionRecords.h"
#include "engine/binlog/BinlogRowStatement.h"
#include "engine/binlog/BinlogStatementEditor.h"
#include "engine/connection/SqlQuoting.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/files/DestinationObjects.h"
#include "engine/files/ReceiverHelpers.h"
#include "engine/files/RestoreStatementRunner.h"
#include "engine/script/SqlScriptParser.h"
#include "platform/TextCodec.h"

namespace {

// `database`.`name` for the log.
std::wstring NameForLog(const std::string& database, const std::string& name) {
    return L"`" + tw::Cp437ToWide(database) + L"`.`" + tw::Cp437ToWide(name) + L"`";
}

// Which of the target's objects takes the statement past the chosen objects, and what to do
// where it could not be read; empty where the statement itself does.
std::wstring ReasonForLog(const tw::RestoreChoice::Reason& why) {
    using Kind = tw::RestoreChoice::Reason::Kind;
    const std::wstring object = NameForLog(why.database, why.name);
    const std::wstring table = NameForLog(why.tableDatabase, why.table);
    const std::wstring failure = tw::Cp437ToWide(why.failure);
    switch (why.kind) {
        case Kind::None:
            return {};
        case Kind::Trigger:
            return tw::FormatLogText(L"the target's trigger %s on %s fires on its rows and reaches what is not chosen",
                                     {object, table});
        case Kind::Function:
            return tw::FormatLogText(L"it runs the target's stored function %s, whose body reaches what is not chosen",
                                     {object});
        case Kind::Child:
            return tw::FormatLogText(L"the target's table %s, which is not chosen, references %s with a foreign key "
                                     L"whose action changes its rows with them",
                                     {object, table});
        case Kind::TriggersUnknown:
            return tw::FormatLogText(L"the target's triggers on %s cannot be read (%s); restore with a login that may "
                                     L"read them, or without choosing objects",
                                     {table, failure});
        case Kind::FunctionUnknown:
            return tw::FormatLogText(L"the body of the target's stored function %s cannot be read (%s); restore with "
                                     L"a login that may read it (its definer, or one with SELECT on mysql.proc), or "
                                     L"without choosing objects",
                                     {object, failure});
        case Kind::ChildrenUnknown:
            return tw::FormatLogText(L"the tables whose foreign keys reference %s cannot all be read (%s); restore "
                                     L"with a login that has the PROCESS right, or without choosing objects",
                                     {table, failure});
    }
    // A kind value outside the enumerators also gives an empty reason.
    return {};
}

void SkippedLine(TLogEntry& logEntry, const std::string& statement, const tw::RestoreChoice::Reason& why) {
    const std::wstring reason = ReasonForLog(why);
    // Kind::None gives an empty reason, and then the line has no ": reason" tail.
    if (reason.empty()) {
        tw::PostGeneralLine(&logEntry,
                            tw::FormatLogText(L"Skipped a statement that reaches beyond the chosen objects: \"%s\".",
                                              {tw::StatementForLog(statement)}));
        return;
    }
    tw::PostGeneralLine(&logEntry,
                        tw::FormatLogText(L"Skipped a statement that reaches beyond the chosen objects: \"%s\": %s.",
                                          {tw::StatementForLog(statement), reason}));
}

// Once a run: what the restore's own session could not show is asked of a second session.
void SecondSessionLine(TLogEntry& logEntry, const std::string& reason) {
    tw::PostGeneralLine(&logEntry,
                        tw::FormatLogText(L"Could not open a second connection to the destination to read what it "
                                          L"holds under the names that the file's locks hide: %s. Statements that "
                                          L"use such names are skipped; let the login open one more connection to "
                                          L"restore them.",
                                          {tw::Cp437ToWide(reason)}));
}

struct RestoreSwitches {
    int OnlySelected = 0;
    // A null item gets the same default as a freshly built task.
    int ContinueOnError = TAdvancedSettings{}.ContinueEvenIfError;
    TBackupOptions Selection;  // read only when OnlySelected
};

RestoreSwitches ReadSwitches(const CTaskListItem* item) {
    RestoreSwitches switches;
    if (!item) return switches;
    // The lock is held while the fields are read, so they come from one state of the task; it is
    // released on return.
    const auto lock = tw::LockTaskTable();
    switches.OnlySelected = item->Task.NotUseAllSoureFile;
    switches.ContinueOnError = item->Task.BackupOptions.AdvancedSettings.ContinueEvenIfError;
    // Otherwise Selection stays default-constructed, since nothing reads it.
    if (switches.OnlySelected) switches.Selection = item->Task.BackupOptions;
    return switches;
}

// The destination as the choice of statements reads it: its server, its session's sql_mode and
// client character set, and the reading of BINLOG statements that edits them.
void FollowDestination(tw::RestoreChoice& choice, CMySQLEngine& engine, tw::DestinationDefinitions& definitions,
                       tw::BinlogStatementEditor& rowEvents) {
    tw::SqlReading server;
    // With no handle, the reading stays as SqlReading's defaults.
    if (MYSQL* handle = engine.GetHandle()) {
        server.version = mysql_get_server_version(handle);
        const char* info = mysql_get_server_info(handle);
        server.mariaDb = info && std::string_view(info).find("MariaDB") != std::string_view::npos;
        // Names are compared as the destination compares them.
        server.names = engine.GetDumpSession().ServerNameCase();
    }
    // This lambda is not called here; choice.Follow receives it. The session comes back as "flag
    // mode charset" in one binary string. sql_mode holds no spaces, so the first and last spaces
    // split it. For example, "1 STRICT_TRANS_TABLES utf8mb4" gives foreign key checks on, mode
    // STRICT_TRANS_TABLES, charset utf8mb4. "1  utf8mb4" gives an empty mode.
    const auto session = [&engine]() -> std::optional<tw::RestoreChoice::Session> {
        CMySQLDumpSession::FirstValue value;
        // As bytes: the file's character_set_results would convert the answer.
        if (engine.GetDumpSession().QueryFirstValue("SELECT CAST(CONCAT(IF(@@SESSION.foreign_key_checks, 1, 0), ' ', "
                                                    "@@SESSION.sql_mode, ' ', @@SESSION.character_set_client) AS "
                                                    "BINARY)",
                                                    value) != 0 ||
            !value.Row || value.Null)
            return std::nullopt;
        const std::size_t first = value.Text.find(' ');
        const std::size_t last = value.Text.rfind(' ');
        // A single space means the three parts cannot be told apart, so no session is given.
        if (first == std::string::npos || last == first) return std::nullopt;
        // Foreign key checks count as on unless the text before the first space is exactly "0".
        return tw::RestoreChoice::Session{value.Text.substr(first + 1, last - first - 1), value.Text.substr(last + 1),
                                          value.Text.substr(0, first) != "0"};
    };
    const auto noBackslashEscapes = [&engine] {
        // Each call reads the status flags that came with the server's most recent reply.
        return (engine.GetHandle()->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) != 0;
    };
    choice.Follow(
        server, session, [&rowEvents](std::string_view base64) { return rowEvents.TableRows(base64); },
        noBackslashEscapes);
    choice.FollowDefinitions([&definitions](const std::string& database, const std::string& name) {
        return definitions.Ask(database, name);
    });
    choice.FollowObjects(tw::DestinationObjects(definitions));
}

// Whether the statement runs in a restore of the task's chosen objects; one that reaches
// beyond them is named in the log, and so, once, is a second session that cannot be opened.
bool RunsInSelection(const TBackupOptions& selection, CSqlScriptParser& parser, CMySQLEngine& engine,
                     tw::RestoreStatementRunner& runner, const std::string& statement, TLogEntry& logEntry) {
    tw::RestoreChoice& choice = runner.Choice;
    const tw::NameCase names = choice.Names();
    // A whole-database kind asks whether the database is selected as a whole. Any other kind needs
    // IsObjectSelected, with takeDefaults 0, to return exactly 1.
    const auto chosen = [&selection, names](const std::string& name, const std::string& database, int kind) {
        if (kind == tw::RestoreChoice::kWholeDatabase)
            return IsDatabaseWhollySelected(tw::Cp437ToWide(database), selection, names);
        return IsObjectSelected(tw::Cp437ToWide(name), tw::Cp437ToWide(database), kind, selection, 0, names) == 1;
    };
    // Reads the user variable @name, quoted by QuoteIdentifier. No row, or a NULL value, gives no
    // value.
    const auto variable = [&engine](const std::string& name) -> std::optional<std::string> {
        CMySQLDumpSession::FirstValue value;
        // Its bytes, not converted to the file's character_set_results: the server prepares
        // its text from them.
        if (engine.GetDumpSession().QueryFirstValue("SELECT CAST(@" + tw::QuoteIdentifier(name) + " AS BINARY)",
                                                    value) != 0 ||
            !value.Row || value.Null)
            return std::nullopt;
        return value.Text;
    };
    const tw::RestoreChoice::Verdict verdict = choice.Decide(parser, statement, chosen, variable);
    // A nonempty failure is logged whenever TakeConnectFailure hands one over.
    if (const std::string failure = runner.Definitions.TakeConnectFailure(); !failure.empty())
        SecondSessionLine(logEntry, failure);
    // Any verdict but Run keeps the statement from running. Only Outside is logged and added to
    // LeftOutStatements.
    if (verdict == tw::RestoreChoice::Verdict::Outside) {
        SkippedLine(logEntry, statement, choice.Why());
        ++runner.LeftOutStatements;
    }
    return verdict == tw::RestoreChoice::Verdict::Run;
}

// After the statements of a batch, the splitter reads the next ones as the session now reads
// literals (NO_BACKSLASH_ESCAPES, ANSI_QUOTES), as the server's status after the last reply says.
class QuotingFollower {
public:
    QuotingFollower(CSqlScriptParser& parser, CMySQLEngine& engine) : parser_(parser), engine_(engine) {}
    QuotingFollower(const QuotingFollower&) = delete;
    QuotingFollower& operator=(const QuotingFollower&) = delete;
    // The destructor runs on every return of ExecuteRestoreStatements, including stops and
    // failures. So the next batch is always split under the server's latest quoting.
    ~QuotingFollower() { parser_.Quoting = tw::QuotingOfServerStatus(engine_.GetHandle()->server_status); }

private:
    CSqlScriptParser& parser_;
    CMySQLEngine& engine_;
};

void LogStatementFailure(TLogEntry& logEntry, std::wstring* errorText,
                         const tw::RestoreStatementRunner::Failure& failure) {
    using Kind = tw::XaStep::Kind;
    const std::wstring xid = tw::StatementForLog(failure.Xid);
    // An unknown XA ROLLBACK is only noted at level 0. It is not an error and does not reach
    // errorText.
    if (failure.UnknownXa == Kind::Rollback) {
        tw::PostGeneralLine(&logEntry,
                            tw::FormatLogText(L"Passed over XA ROLLBACK %s: the server holds no such transaction, so "
                                              L"there is nothing to roll back (the files do not hold its start: it "
                                              L"began before the backup, or in a file not restored).",
                                              {xid}));
        return;
    }
    tw::PostErrorLine(&logEntry, errorText,
                      tw::StatementFailureLine(failure.Statement, failure.Number, failure.Message));
    // An unknown XA COMMIT adds a second error line after the failure line.
    if (failure.UnknownXa == Kind::Commit)
        tw::PostErrorLine(&logEntry, errorText,
                          tw::FormatLogText(L"The XA transaction %s that the files commit is not restored: they do "
                                            L"not hold its changes (it was prepared before the backup began, or in a "
                                            L"file not restored).",
                                            {xid}));
}

}  // namespace

int LogStatementFailures(TLogEntry& logEntry, std::wstring* errorText, tw::RestoreStatementRunner& runner) {
    // TakeFailures empties the runner's list, so each failure is logged once. The result counts
    // the failures logged.
    const std::vector<tw::RestoreStatementRunner::Failure> failures = runner.TakeFailures();
    for (const tw::RestoreStatementRunner::Failure& failure : failures)
        LogStatementFailure(logEntry, errorText, failure);
    return static_cast<int>(failures.size());
}

int ExecuteRestoreStatements(CTaskListItem* item, std::wstring* errorText, CSqlScriptParser& parser,
                             CMySQLEngine& engine, TLogEntry& logEntry, tw::RestoreStatementRunner* runner,
                             tw::BinlogStatementEditor* rowEvents, int statementDelay) {
    std::vector<std::string> statements;
    // Taking the statements before Reset keeps them out of whatever Reset clears.
    parser.TakeStatements(statements);
    parser.Reset();  // a file ends its last statement itself (FinishText): no tail is dropped here
    const QuotingFollower quoting(parser, engine);
    const RestoreSwitches switches = ReadSwitches(item);
    // Without a runner of the caller's, what this call executes is committed before it returns.
    std::optional<tw::RestoreStatementRunner> own;
    // The runner and the editor are local when the caller gives none, and they live until this
    // call returns.
    if (!runner) runner = &own.emplace(engine);
    std::optional<tw::BinlogStatementEditor> ownEditor;
    if (!rowEvents) rowEvents = &ownEditor.emplace();
    // The task's continue-on-error switch is read again for every batch.
    runner->StopAtFailure = !switches.ContinueOnError;
    // The destination's server, session and definitions are read again for every batch, so the
    // choice follows what earlier batches changed.
    if (switches.OnlySelected && item) FollowDestination(runner->Choice, engine, runner->Definitions, *rowEvents);
    const tw::BinlogStatementEditor::TableFilter selected = [&](const tw::BinlogTableName& table) {
        // Row tables are selected with takeDefaults 0, and their names are compared as the choice
        // compares names.
        return tw::IsRowTableSelected(table.Database, table.Table, switches.Selection, 0, runner->Choice.Names());
    };
    const auto afterFailures = [&](bool rows) {
        // A stop ends the connection under a running statement: its failure is the stop's.
        if (runner->Stopped() && tw::TakeStopRequest()) {
            runner->TakeFailures();
            return 2;
        }
        bool refused = false;
        for (const tw::RestoreStatementRunner::Failure& failure : runner->TakeFailures()) {
            LogStatementFailure(logEntry, errorText, failure);
            // The privilege refusal is counted only for BINLOG statements.
            refused = refused || (rows && tw::IsReplayPrivilegeRefusal(failure.Number));
        }
        // Every later row change would be refused as well: the restore cannot be whole.
        if (refused) tw::PostErrorLine(&logEntry, errorText, tw::ReplayPrivilegeLine());
        // A refusal ends the batch even when continue-on-error is set.
        if (!runner->Stopped() && !refused) return 0;
        // What ran before a failure that left the connection usable stays restored.
        runner->Commit();
        // Failures of the commit itself are logged here too.
        LogStatementFailures(logEntry, errorText, *runner);
        return 1;
    };

    for (const std::string& statement : statements) {
        // A stop before a statement commits what already ran, so the restore keeps everything
        // executed so far.
        if (tw::TakeStopRequest()) {
            runner->Commit();
            runner->TakeFailures();  // the stop cut them short: no failures of the restore
            return 2;
        }
        const bool rows = tw::IsBinlogStatement(statement);
        std::string edited;
        // The editor works on a copy, so the parser's original statement is never changed.
        if (rows && switches.OnlySelected) {
            edited = statement;
            const auto outcome = rowEvents->Edit(edited, selected);
            // Drop means that none of the statement's tables is chosen; it is skipped without a
            // log line.
            if (outcome == tw::BinlogStatementEditor::Outcome::Drop) continue;
            // Its events are not read as the server would read them: no choice of tables can be
            // made for them.
            if (outcome == tw::BinlogStatementEditor::Outcome::Refused) {
                tw::PostGeneralLine(&logEntry,
                                    tw::FormatLogText(L"Skipped a BINLOG statement whose events the server would read "
                                                      L"otherwise than this restore (their format differs): \"%s\".",
                                                      {tw::StatementForLog(statement)}));
                ++runner->LeftOutStatements;
                continue;
            }
            // Keep leaves edited empty, so the original statement runs unchanged.
            if (outcome == tw::BinlogStatementEditor::Outcome::Keep) edited.clear();
        }
        const std::string& toRun = edited.empty() ? statement : edited;
        // What the editor kept is judged by the events it really holds, as any other statement.
        if (switches.OnlySelected && item &&
            !RunsInSelection(switches.Selection, parser, engine, *runner, toRun, logEntry))
            continue;
        runner->Execute(toRun);
        // The outcome of each executed statement is passed back to the choice, so later decisions
        // see what really ran.
        if (switches.OnlySelected && item)
            if (const std::optional<unsigned> outcome = runner->LastOutcome()) runner->Choice.Ran(*outcome);
        if (const int ended = afterFailures(rows); ended != 0) return ended;
        // The pause follows executed statements only; a skipped statement continues the loop
        // before it.
        tw::PauseBetweenStatements(statementDelay);
    }
    // With the caller's runner, committing is left to the caller. Only a local runner is committed
    // and checked here.
    if (own) {
        own->Commit();
        LogStatementFailures(logEntry, errorText, *own);
        if (own->Stopped()) return 1;
    }
    return 0;
}

CRestoreFormFileCallBack::CRestoreFormFileCallBack(TLogEntry* logEntry, CTaskListItem* item, std::wstring* errorText,
                                                   CMySQLEngine* engine, CSqlScriptParser* parser)
    : Item(item), LogEntry(logEntry), ErrorText(errorText), Engine(engine), Parser(parser) {}

void CRestoreFormFileCallBack::ReportPosition(std::int64_t value) {
    std::int64_t p = 0;
    // A value of 0 or 1 advances the position by one. A larger value is an offset, kept in
    // PendingPosition and added only to this report until TEXT_LENGTH folds it in.
    if (value <= 1) {
        ++Position;
        p = Position;
    } else {
        PendingPosition = value;
        p = Position + value;
    }
    // An empty text or no files gives no share to compute; the progress stays as it is.
    if (FileCount <= 0 || TextSize <= 0) return;
    const double fileShare = 100.0 / FileCount;
    const double done = static_cast<double>(p) / static_cast<double>(TextSize);
    double percent = 0;
    if (PartCount > 0) {
        const double partShare = fileShare / PartCount;
        // For example, with FileCount 4, FileIndex 1, PartCount 2, PartIndex 1 and done 0.5: 25 +
        // 12.5 + 6.25 gives 43.75, shown as 43.
        percent = fileShare * FileIndex + partShare * PartIndex + partShare * done;
    } else {
        percent = fileShare * FileIndex + fileShare * done;
    }
    tw::UpdateTaskPercent(Item, percent, LastPercent);
}

int CRestoreFormFileCallBack::ExecuteBatch() {
    // The count is reset before the null checks, so even a batch that cannot run starts a fresh
    // count.
    StatementCount = 0;
    if (!Parser || !Engine) return 0;
    TLogEntry scratch;
    const int r = ExecuteRestoreStatements(Item, ErrorText, *Parser, *Engine, LogEntry ? *LogEntry : scratch,
                                           Statements, RowEvents, StatementDelay);
    // A stop sets Cancelled and returns 0.
    if (r == 2) {
        Cancelled = 1;
        return 0;
    }
    // A failure-ended batch (1) also returns 0. Only a batch that ran to its end (0) returns 1.
    return r == 1 ? 0 : 1;
}

int CRestoreFormFileCallBack::OnScriptProgress(int kind, std::int64_t value) {
    // Every progress call checks for a stop first, so a stop is seen between statements too.
    if (tw::TakeStopRequest()) {
        Cancelled = 1;
        return 0;
    }
    switch (kind) {
        case SCRIPT_PROGRESS_POSITION:
            ReportPosition(value);
            return 1;
        case SCRIPT_PROGRESS_TEXT_LENGTH:
            // Unchunked, a text length starts a new text from position 0. Chunked, it marks the
            // next chunk of the same file, so the pending offset joins Position.
            if (Chunked == 0) {
                TextSize = value;
                Position = 0;
                PendingPosition = 0;
            } else {
                Position += PendingPosition;
                PendingPosition = 0;
            }
            return 1;
        case SCRIPT_PROGRESS_FILE_SIZE:
            // FILE_SIZE switches to chunked counting; from then on TextSize is the whole file's
            // size.
            Chunked = 1;
            TextSize = value;
            Position = 0;
            PendingPosition = 0;
            return 1;
        case SCRIPT_PROGRESS_STATEMENTS:
            ++StatementCount;
            // With a BatchSize of 0 or less, every statement runs at once.
            if (BatchSize > 0 && StatementCount < BatchSize) return 1;
            return ExecuteBatch();
        case SCRIPT_PROGRESS_READING:
            // How a literal ahead is read depends on what the statements before it set.
            return StatementCount > 0 ? ExecuteBatch() : 1;
        default:
            return 1;
    }
}
