// The run-log lines of a dump's reports in both wordings: every text exactly as the run logs
// have always read it, with the database and object the reports name followed along.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/files/DumpReportLog.h"
#include "platform/TextCodec.h"

namespace {

// One row of the report table. A negative code is sent through LogDumpFailure and any other
// through LogDumpEvent, as the loop below chooses. The text is what the report carries.
struct Step {
    int code;
    // A text may name a database or an object that later rows in the table go on using. When it is
    // empty, the line falls back on the name the log is already tracking.
    const wchar_t* text;
    const wchar_t* backup;   // the line posted in backup wording; empty: none
    const wchar_t* restore;  // the same in restore wording
};

// The rows depend on their order, because one database and object pair is carried through all of
// them. "shop" and then "orders" make the table line read "shop.orders". The empty-text table
// failure that follows still quotes "orders". After TRIGGER_END, the event failure quotes an empty
// name, so the object named before it is not carried over. The charset failure with no text posts
// the log's fallback "setting refused", and the time zone failure adds its text in parentheses.
// Reordering rows changes what they must expect.
const Step kSteps[] = {
    {DUMP_EVT_DATABASE_BEGIN, L"shop", L"Backing up the database: shop...", L"Restoring the database: shop..."},
    {DUMP_EVT_TABLE_BEGIN, L"orders", L"Backing up the table: shop.orders...", L"Restoring the table: shop.orders..."},
    {DUMP_FAIL_SELECT_TABLE, L"", L"Failed to back up the tables: \"orders\"!",
     L"Failed to restore the tables: \"orders\"!"},
    {DUMP_EVT_TABLE_END, L"", L"", L""},
    {DUMP_EVT_TRIGGER_BEGIN, L"trg", L"Backing up the trigger: shop.trg...", L"Restoring the trigger: shop.trg..."},
    {DUMP_FAIL_SHOW_TRIGGERS, L"", L"Failed to back up the trigger: \"trg\"!",
     L"Failed to restore the trigger: \"trg\"!"},
    {DUMP_EVT_TRIGGER_END, L"", L"Completed.", L"Completed."},
    {DUMP_FAIL_SHOW_CREATE_EVENT, L"", L"Failed to back up the event: \"\"!", L"Failed to restore the event: \"\"!"},
    {DUMP_FAIL_SHOW_CREATE_TRIGGER, L"", L"", L""},
    {DUMP_EVT_FILE_BEGIN, L"other", L"", L""},
    {DUMP_FAIL_SHOW_CREATE_DATABASE, L"", L"Failed to back up the database: \"shop\"!",
     L"Failed to restore the database: \"shop\"!"},
    {DUMP_FAIL_SELECT_DATABASE, L"gone", L"Failed to use database: \"gone\"!", L"Failed to use database: \"gone\"!"},
    {DUMP_FAIL_CHARSET, L"", L"setting refused", L"setting refused"},
    {DUMP_FAIL_TIME_ZONE, L"time zone", L"setting refused (time zone)", L"setting refused (time zone)"},
    {DUMP_FAIL_GET_BINLOG, L"it is gone",
     L"Failed to read the binary log of the MySQL server: it is gone. Backups that continue a chain need it: run the "
     L"task again once this is mended.",
     L"Failed to read the binary log of the MySQL server: it is gone. Backups that continue a chain need it: run the "
     L"task again once this is mended."},
    {DUMP_EVT_DATABASE_END, L"", L"Completed backing up the database: shop.", L"Completed."},
    {DUMP_EVT_VIEWS_PASS_BEGIN, L"shop", L"Backing up view records in the database: shop...",
     L"Restoring view records in the database: shop..."},
    {DUMP_EVT_VIEW_STRUCTURE_BEGIN, L"v", L"Backing up the view structure: shop.v...",
     L"Restoring the view structure: shop.v..."},
    {DUMP_EVT_VIEW_STRUCTURE_END, L"", L"Completed.", L"Completed."},
    {DUMP_EVT_TABLESPACES_BEGIN, L"", L"Backing up the tablespaces...", L"Restoring the tablespaces..."},
    {DUMP_FAIL_TABLESPACES, L"", L"Failed to back up the tablespaces!", L"Failed to restore the tablespaces!"},
    {DUMP_FAIL_DATABASE_FRAME, L"", L"Failed to get any databases in the backup queue!",
     L"Failed to get any databases in the restore queue!"},
    {DUMP_EVT_BINLOG_DAY, L"2013-11-19", L"Backing up the incremental data on 2013-11-19...",
     L"Restoring up the incremental data on 2013-11-19..."},
    {DUMP_FAIL_BINLOG_READ, L"bin.000002",
     L"Failed to extract incremental data from the MySQL log file: \"bin.000002\"!",
     L"Failed to extract incremental data from the MySQL log file: \"bin.000002\"!"},
};

// The whole table runs once for each wording. Each run gets a fresh entry, error buffer and
// tracked names, so nothing from the backup run leaks into the restore run.
TEST(DumpReportLog, PostsEachReportInTheWordingAsked) {
    for (const tw::DumpWording wording : {tw::DumpWording::Backup, tw::DumpWording::Restore}) {
        const bool backup = wording == tw::DumpWording::Backup;
        TLogEntry entry;
        std::wstring errors;
        // The log writes its line into entry and adds failures to errors. The last argument is the
        // fallback the charset and time zone rows expect.
        const tw::DumpReportLog log{&entry, &errors, wording, L"setting refused"};
        // These two start empty in each wording and go from step to step. The expected texts show
        // that the log functions keep them up to date.
        std::wstring database;
        std::wstring object;
        int errorLines = 0;
        for (const Step& step : kSteps) {
            // The entry is cleared first, so an empty expectation shows that this step posted
            // nothing and is not just seeing the previous step's line.
            entry.LogInformation.clear();
            if (step.code < 0)
                tw::LogDumpFailure(log, step.code, step.text, database, object);
            else
                tw::LogDumpEvent(log, step.code, step.text, database, object);
            const std::wstring expected = backup ? step.backup : step.restore;
            EXPECT_EQ(entry.LogInformation, expected) << (backup ? "backup " : "restore ") << step.code;
            // A failure adds to the count only when its row expects a line. The
            // SHOW_CREATE_TRIGGER row expects none and adds nothing. The error text must then hold
            // exactly that many line feeds.
            if (step.code < 0 && !expected.empty()) ++errorLines;
        }
        // Failures reach the error text as well, one line each; events never do.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), L'\n'), errorLines) << tw::WideToUtf8(errors);
    }
}

}  // namespace
