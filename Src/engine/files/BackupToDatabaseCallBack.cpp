#include "engine/files/BackupToDatabaseCallBack.h"

#include <new>

#include "core/TaskTable.h"
#include "engine/binlog/BinlogRowStatement.h"
#include "engine/connection/MySQLEngine.h"
#include "engine/files/ReceiverHelpers.h"
#include "engine/files/RestoreStatementRunner.h"

using tw::FormatLogText;

CBackupToDatabaseCallBack::CBackupToDatabaseCallBack(std::wstring* errorText, CTaskListItem* item,
                                                     TLogEntry* logEntry)
    : CBackupToDatabaseCallBack(errorText, item, logEntry, Wording::Backup) {}

CBackupToDatabaseCallBack::CBackupToDatabaseCallBack(std::wstring* errorText, CTaskListItem* item,
                                                     TLogEntry* logEntry, Wording wording)
    : Item(item), LogEntry(logEntry), ErrorText(errorText), wording_(wording) {
    if (item) {
        const auto lock = tw::LockTaskTable();
        options_ = item->Task.BackupOptions;
    }
    ContinueEvenIfError = options_.AdvancedSettings.ContinueEvenIfError;
    LineTerminator = tw::TaskLineTerminator(options_.AdvancedSettings);
}

int CBackupToDatabaseCallBack::ExecuteOne(const std::string& statement) {
    if (!Destination) {
        tw::PostErrorLine(LogEntry, ErrorText,
                          FormatLogText(L"Failed to execute the SQL statement : \"%s\".", {tw::StatementForLog(statement)}));
        return 1;
    }
    if (Destination->Execute(std::string_view(statement), 1, 0) == 0) return 0;
    MYSQL* handle = Destination->GetHandle();
    const unsigned number = mysql_errno(handle);
    tw::PostErrorLine(LogEntry, ErrorText, tw::StatementFailureLine(statement, number, mysql_error(handle)));
    // Every later row change would be refused as well.
    if (tw::IsReplayPrivilegeRefusal(number) && tw::IsBinlogStatement(statement)) {
        tw::PostErrorLine(LogEntry, ErrorText, tw::ReplayPrivilegeLine());
        return 2;
    }
    // Once the destination's connection is gone no later statement can succeed.
    return tw::RestoreStatementRunner::EndsTheRestore(number) ? 2 : 1;
}

int CBackupToDatabaseCallBack::ExecuteQueued() {
    for (const std::string& statement : Queue) {
        const int executed = ExecuteOne(statement);
        if (executed == 2 || (executed != 0 && !ContinueEvenIfError)) {
            Queue.clear();
            QueuedCount = 0;
            return 1;
        }
    }
    Queue.clear();
    QueuedCount = 0;
    return 0;
}

int CBackupToDatabaseCallBack::OnSqlText(std::string text) {
    if (tw::StopSeen(Cancelled)) return 0;
    tw::PauseBetweenStatements(StatementDelay);
    if (wording_ == Wording::Backup && Incremental && tw::IsStatementFilteredOut(Parser, text, options_, 1)) return 1;
    return Keep(text);
}

int CBackupToDatabaseCallBack::OnLogStatementText(std::string text, const std::string* defaultDatabase) {
    if (tw::StopSeen(Cancelled)) return 0;
    tw::PauseBetweenStatements(StatementDelay);
    if (wording_ == Wording::Backup && Incremental &&
        tw::IsLogStatementFilteredOut(Parser, text, defaultDatabase, options_))
        return 1;
    return Keep(text);
}

int CBackupToDatabaseCallBack::Keep(const std::string& text) {
    std::string statement = text.substr(0, text.size() - std::min(text.size(), LineTerminator.size()));

    if (BatchSize > 0) {
        if (QueuedCount >= BatchSize && ExecuteQueued() == 1) return 0;
        try {
            Queue.push_back(std::move(statement));
        } catch (const std::bad_alloc&) {
            tw::PostErrorLine(LogEntry, ErrorText, L"Failed to write buffer, not enough memory!");
            return 0;
        }
        ++QueuedCount;
        return 1;
    }
    const int executed = ExecuteOne(statement);
    if (executed == 2) return 0;
    if (executed != 0) return ContinueEvenIfError ? 1 : 0;
    return 1;
}

bool CBackupToDatabaseCallBack::TakesRowsOf(const std::string& database, const std::string& table) {
    return !(wording_ == Wording::Backup && Incremental) || tw::IsRowTableSelected(database, table, options_, 1);
}

int CBackupToDatabaseCallBack::OnProgress(int kind, int n) {
    if (tw::StopSeen(Cancelled)) return 0;
    tw::FollowDumpProgress(Item, kind, n, TotalSteps, DoneSteps, LastPercent);
    return 1;
}

tw::DumpReportLog CBackupToDatabaseCallBack::ReportLog() const {
    return {LogEntry, ErrorText, wording_, L"Failed to set source MySQL server!"};
}

void CBackupToDatabaseCallBack::LogEvent(int code, const std::wstring& text) {
    tw::LogDumpEvent(ReportLog(), code, text, DatabaseName, ObjectName);
    if (code == DUMP_EVT_DATABASE_END) DatabaseName.clear();
}

void CBackupToDatabaseCallBack::LogFailure(int code, const std::wstring& text) {
    tw::LogDumpFailure(ReportLog(), code, text, DatabaseName, ObjectName);
}
