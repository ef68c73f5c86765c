// The receivers that copy a dump straight into another server or database: each statement is
// executed on the destination at once or in batches, the dump's events become run-log lines
// and its steps the task's progress. The backup kind (task types 1 and 2) can drop the
// statements of unselected objects from an incremental copy; the restore kind (types 4 and 5,
// RestoreToDatabaseCallBack.h) differs only in the wording of its log lines.
#pragma once

#include <deque>
#include <string>

#include "core/OptionsRecords.h"
#include "core/TaskRecord.h"
#include "engine/dump/DumpReportLog.h"
#include "engine/files/DumpReportReceiver.h"
#include "engine/script/SqlScriptParser.h"

class CMySQLEngine;

class CBackupToDatabaseCallBack : public CDumpReportReceiver {
public:
    CBackupToDatabaseCallBack(std::wstring* errorText, CTaskListItem* item, TLogEntry* logEntry);
    CBackupToDatabaseCallBack(const CBackupToDatabaseCallBack&) = delete;
    CBackupToDatabaseCallBack& operator=(const CBackupToDatabaseCallBack&) = delete;

    int OnSqlText(std::string text) override;
    int OnLogStatementText(std::string text, const std::string* defaultDatabase) override;
    int OnProgress(int kind, int n) override;
    // An incremental copy keeps the rows of selected tables only.
    bool TakesRowsOf(const std::string& database, const std::string& table) override;

    // Executes the queued statements in order: 0 done (or nothing queued), 1 stopped at a
    // failed statement (the rest of the queue is dropped).
    int ExecuteQueued();

    int BatchSize = 0;
    // Milliseconds to pause before each statement taken (the options' Delay; 0: none).
    int StatementDelay = 0;
    int QueuedCount = 0;
    CTaskListItem* Item;
    TLogEntry* LogEntry;
    std::wstring* ErrorText;
    CMySQLEngine* Destination = nullptr;
    int TotalSteps = 0;
    int DoneSteps = 0;
    int ContinueEvenIfError = 0;
    std::wstring LineTerminator;
    std::wstring DatabaseName;
    std::wstring ObjectName;
    std::deque<std::string> Queue;
    int LastPercent = 0;
    int Incremental = 0;  // backup kind only
    CSqlScriptParser Parser;

protected:
    // The log wording: the backup texts, or the restore texts of the restore kind.
    using Wording = tw::DumpWording;
    CBackupToDatabaseCallBack(std::wstring* errorText, CTaskListItem* item, TLogEntry* logEntry, Wording wording);

private:
    // Runs or queues a statement that passed the filter: nonzero to go on.
    int Keep(const std::string& text);
    // 0 executed, 1 failed, 2 failed with the destination's connection gone (which stops the
    // copy whatever ContinueEvenIfError says).
    int ExecuteOne(const std::string& statement);
    void LogEvent(int code, const std::wstring& text) override;
    void LogFailure(int code, const std::wstring& text) override;
    tw::DumpReportLog ReportLog() const;

    Wording wording_;
    TBackupOptions options_;  // the task's selection, copied at construction
};
