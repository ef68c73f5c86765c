/*
 * Turns a dump's numbered reports into run-log lines, worded for a backup or a restore by the
 * DumpReportLog the caller passes. DumpReportText screens and widens a report's text first.
 * LogDumpEvent then posts event lines and updates the caller's database and object names, which
 * LogDumpFailure reads to say what was being dumped when a step failed. Those two names are the
 * only state: the caller owns them and passes them by reference. Events must therefore reach
 * LogDumpEvent in the order the dump sends them, or failures name the wrong object.
 */
#include "engine/files/DumpReportLog.h"

#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/files/ReceiverHelpers.h"
#include "platform/TextCodec.h"

namespace tw {
namespace {

// Picks the backup or the restore text by the log's wording; both arguments are string literals,
// so the result outlives the call.
const wchar_t* Worded(const DumpReportLog& log, const wchar_t* backup, const wchar_t* restore) {
    return log.Wording == DumpWording::Backup ? backup : restore;
}

// The line that opens an object's part of the dump, or null when the code opens no object.
const wchar_t* ObjectBeginText(const DumpReportLog& log, int code) {
    // Reached only from LogDumpEvent after its own switch falls through, so the codes handled
    // there never come here; each case gives a one-placeholder format that LogDumpEvent fills with
    // database.object.
    switch (code) {
        case DUMP_EVT_TABLE_BEGIN:
            return Worded(log, L"Backing up the table: %s...", L"Restoring the table: %s...");
        case DUMP_EVT_VIEW_STRUCTURE_BEGIN:
            return Worded(log, L"Backing up the view structure: %s...", L"Restoring the view structure: %s...");
        case DUMP_EVT_VIEW_BEGIN:
            return Worded(log, L"Backing up the view records: %s...", L"Restoring the view records: %s...");
        case DUMP_EVT_TRIGGER_BEGIN:
            return Worded(log, L"Backing up the trigger: %s...", L"Restoring the trigger: %s...");
        case DUMP_EVT_FUNCTION_BEGIN:
            return Worded(log, L"Backing up the function: %s...", L"Restoring the function: %s...");
        case DUMP_EVT_PROCEDURE_BEGIN:
            return Worded(log, L"Backing up the procedure: %s...", L"Restoring the procedure: %s...");
        case DUMP_EVT_EVENT_BEGIN:
            return Worded(log, L"Backing up the event: %s...", L"Restoring the event: %s...");
        default:
            return nullptr;
    }
}

}  // namespace

std::optional<std::wstring> DumpReportText(int code, const std::string& text) {
    // The dump's codes run from its lowest failure to its last event; any other code is not a dump
    // report, and OnReport takes the empty result as a report to ignore.
    if (code < DUMP_FAIL_SERVER_TIME || code > DUMP_EVT_XA_LEFT_PREPARED) return std::nullopt;
    return Cp437ToWide(text);
}

// Example: DATABASE_BEGIN with "shop" stores and posts that name; TABLE_BEGIN with "orders" then
// posts "Backing up the table: shop.orders..." and keeps "orders"; TABLE_END clears it without a
// line.
void LogDumpEvent(const DumpReportLog& log, int code, const std::wstring& text, std::wstring& databaseName,
                  std::wstring& objectName) {
    switch (code) {
        case DUMP_EVT_DATABASE_BEGIN:
            // Stored before posting, so that this line and every object line until the next
            // database event name it.
            databaseName = text;
            PostGeneralLine(log.Entry, FormatLogText(Worded(log, L"Backing up the database: %s...",
                                                            L"Restoring the database: %s..."),
                                                     {databaseName}));
            return;
        case DUMP_EVT_DATABASE_END:
            PostGeneralLine(
                log.Entry,
                FormatLogText(Worded(log, L"Completed backing up the database: %s.", L"Completed."), {databaseName}));
            return;
        case DUMP_EVT_TABLE_END:
            // No line is posted: the object is only forgotten, so that a failure after the table
            // ends does not name it.
            objectName.clear();
            return;
        case DUMP_EVT_VIEWS_PASS_BEGIN:
            // View records come in a pass of their own per database, so the pass resets the
            // database that later view lines are prefixed with.
            databaseName = text;
            PostGeneralLine(log.Entry, FormatLogText(Worded(log, L"Backing up view records in the database: %s...",
                                                            L"Restoring view records in the database: %s..."),
                                                     {databaseName}));
            return;
        case DUMP_EVT_TABLESPACES_BEGIN:
            PostGeneralLine(log.Entry, Worded(log, L"Backing up the tablespaces...", L"Restoring the tablespaces..."));
            return;
        case DUMP_EVT_FILE_BEGIN:
        case DUMP_EVT_FILE_END:
            return;
        case DUMP_EVT_HISTORY_NOT_DUMPED:
            // The table is qualified with the database of the last database or views-pass event,
            // since the event's text carries only the table.
            PostGeneralLine(log.Entry,
                            FormatLogText(Worded(log,
                                                 L"The table %s is system-versioned: its history rows are not backed "
                                                 L"up, only its current rows.",
                                                 L"The table %s is system-versioned: its history rows are not copied, "
                                                 L"only its current rows."),
                                          {databaseName + L"." + text}));
            return;
        case DUMP_EVT_XA_LEFT_PREPARED:
            // The one identifier fills all three placeholders, so the line gives both statements
            // that would end the transaction.
            PostGeneralLine(log.Entry,
                            FormatLogText(Worded(log,
                                                 L"The XA transaction %s was prepared and not yet ended on the source "
                                                 L"when this backup read its log: a restore that ends with this "
                                                 L"backup leaves it prepared, its rows locked, until it is ended "
                                                 L"there with XA COMMIT %s or XA ROLLBACK %s.",
                                                 L"The XA transaction %s was prepared and not yet ended on the source "
                                                 L"when this run read its log: it is left prepared on the destination, "
                                                 L"its rows locked, until it is ended there with XA COMMIT %s or XA "
                                                 L"ROLLBACK %s."),
                                          {text, text, text}));
            return;
        case DUMP_EVT_BINLOG_DAY:
            PostGeneralLine(log.Entry, FormatLogText(Worded(log, L"Backing up the incremental data on %s...",
                                                            L"Restoring up the incremental data on %s..."),
                                                     {text}));
            return;
        default:
            break;
    }
    // An object's start keeps its name so that a later failure can cite it, and the line qualifies
    // it with the current database.
    if (const wchar_t* begin = ObjectBeginText(log, code)) {
        objectName = text;
        PostGeneralLine(log.Entry, FormatLogText(begin, {databaseName + L"." + objectName}));
        return;
    }
    // The ends of views, triggers, routines, events, the views pass and the tablespaces.
    if (code >= DUMP_EVT_VIEW_STRUCTURE_END && code <= DUMP_EVT_TABLESPACES_END && code % 2 == 1) {
        objectName.clear();
        PostGeneralLine(log.Entry, L"Completed.");
    }
}

// Most failures name what the dump was on from the caller's database and object names, not from
// the report text; only the binlog-read, select-database, get-binlog and default cases format the
// text itself.
void LogDumpFailure(const DumpReportLog& log, int code, const std::wstring& text, const std::wstring& databaseName,
                    const std::wstring& objectName, const std::wstring& reason) {
    std::wstring line;
    switch (code) {
        case DUMP_FAIL_BINLOG_READ:
            line = FormatLogText(L"Failed to extract incremental data from the MySQL log file: \"%s\"!", {text});
            break;
        case DUMP_FAIL_FIELD:
        case DUMP_FAIL_SHOW_CREATE_TABLE:
        case DUMP_FAIL_SHOW_FIELDS:
        case DUMP_FAIL_SHOW_KEYS:
        case DUMP_FAIL_SELECT_TABLE:
            // Every table step shares one line, naming the object last begun through LogDumpEvent.
            line = FormatLogText(
                Worded(log, L"Failed to back up the tables: \"%s\"!", L"Failed to restore the tables: \"%s\"!"),
                {objectName});
            break;
        case DUMP_FAIL_SELECT_DATABASE:
            line = FormatLogText(L"Failed to use database: \"%s\"!", {text});
            break;
        case DUMP_FAIL_SHOW_CREATE_EVENT:
            line = FormatLogText(
                Worded(log, L"Failed to back up the event: \"%s\"!", L"Failed to restore the event: \"%s\"!"),
                {objectName});
            break;
        case DUMP_FAIL_SHOW_CREATE_PROCEDURE:
            line = FormatLogText(
                Worded(log, L"Failed to back up the procedure: \"%s\"!", L"Failed to restore the procedure: \"%s\"!"),
                {objectName});
            break;
        case DUMP_FAIL_SHOW_CREATE_FUNCTION:
            line = FormatLogText(
                Worded(log, L"Failed to back up the function: \"%s\"!", L"Failed to restore the function: \"%s\"!"),
                {objectName});
            break;
        case DUMP_FAIL_SHOW_TRIGGERS:
            line = FormatLogText(
                Worded(log, L"Failed to back up the trigger: \"%s\"!", L"Failed to restore the trigger: \"%s\"!"),
                {objectName});
            break;
        case DUMP_FAIL_SHOW_CREATE_VIEW:
            line =
                FormatLogText(Worded(log, L"Failed to back up the view: \"%s\"", L"Failed to restore the view: \"%s\""),
                              {objectName});
            break;
        case DUMP_FAIL_SHOW_CREATE_DATABASE:
            // Uses the stored database name rather than the object name.
            line = FormatLogText(
                Worded(log, L"Failed to back up the database: \"%s\"!", L"Failed to restore the database: \"%s\"!"),
                {databaseName});
            break;
        case DUMP_FAIL_TABLESPACES:
            line = Worded(log, L"Failed to back up the tablespaces!", L"Failed to restore the tablespaces!");
            break;
        case DUMP_FAIL_DATABASE_FRAME:
            line = Worded(log, L"Failed to get any databases in the backup queue!",
                          L"Failed to get any databases in the restore queue!");
            break;
        case DUMP_FAIL_GET_BINLOG:
            // The reason names the log and the cause; the run reads the log again when it runs again.
            line = FormatLogText(L"Failed to read the binary log of the MySQL server: %s. Backups that continue a "
                                 L"chain need it: run the task again once this is mended.",
                                 {text});
            break;
        // These two post nothing, not even the server's reason, and leave ErrorText untouched.
        case DUMP_FAIL_SHOW_CREATE_TRIGGER:
        case DUMP_FAIL_SQL_QUOTE_SHOW_CREATE:
            return;
        default:
            // The step the server refused, so that the reason that follows has its subject.
            line = log.SettingFailure;
            if (!text.empty()) line += L" (" + text + L")";
            break;
    }
    // The server's reason, when given, is appended after one space to whichever line the case
    // built.
    if (!reason.empty()) line += L" " + reason;
    PostErrorLine(log.Entry, log.ErrorText, line);
}

}  // namespace tw
