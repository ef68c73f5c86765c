// The execution of a restore from backup files while they are still being read: the script
// reader reports its progress here, which becomes the task's progress across all files, and
// every N completed statements the parser's statements are executed on the destination.
#pragma once

#include <cstdint>
#include <string>

#include "core/records/OptionsRecords.h"
#include "core/records/TaskRecord.h"
#include "engine/binlog/BinlogStatementEditor.h"
#include "engine/files/RestoreStatementRunner.h"
#include "engine/script/AnalyzeCallBackBase.h"

class CMySQLEngine;
class CSqlScriptParser;

// Executes the statements the parser has completed so far and resets it (an unterminated tail is
// dropped: ReadAndSplitFile leaves none at the end of a file, it ends the last statement). With
// the task's NotUseAllSoureFile only what belongs to the chosen objects runs (see RestoreChoice):
// statements of objects not chosen are skipped, BINLOG statements keep the row events of the
// chosen tables only, and statements that reach beyond the chosen objects (accounts, grants,
// global variables, dynamic SQL, other databases) are skipped with a log line naming each. A
// failure is logged with the server's error number and message.
// 0 all handled, 1 stopped by a failed statement (any failure that leaves the connection or the
// open transaction unusable stops, whatever the task's ContinueEvenIfError), 2 stopped by a
// stop request. `runner` carries the open transaction of rows, the row statements waiting to be
// joined and the failure count from one call to the next, and its owner commits it at the end
// of a file (Commit, then LogStatementFailures); without it the call commits before it returns.
// BINLOG statements of row events keep the row events of selected tables only (each event
// judged by its own table) and get the database renames of `rowEvents`, which remembers the
// format description of the file from one call to the next (a call without it keeps its own).
// A destination that refuses to replay row events for want of the privilege stops the run
// with a line that names it. After each statement the call pauses `statementDelay` milliseconds.
int ExecuteRestoreStatements(CTaskListItem* item, std::wstring* errorText, CSqlScriptParser& parser,
                             CMySQLEngine& engine, TLogEntry& logEntry, tw::RestoreStatementRunner* runner = nullptr,
                             tw::BinlogStatementEditor* rowEvents = nullptr, int statementDelay = 0);

// Logs the failures the runner found since the last call, each with its statement and the
// server's error number and message; their number.
int LogStatementFailures(TLogEntry& logEntry, std::wstring* errorText, tw::RestoreStatementRunner& runner);

class CRestoreFormFileCallBack : public CAnalyzeCallBackBase {
public:
    CRestoreFormFileCallBack(TLogEntry* logEntry, CTaskListItem* item, std::wstring* errorText, CMySQLEngine* engine,
                             CSqlScriptParser* parser);
    CRestoreFormFileCallBack(const CRestoreFormFileCallBack&) = delete;
    CRestoreFormFileCallBack& operator=(const CRestoreFormFileCallBack&) = delete;

    int OnScriptProgress(int kind, std::int64_t value) override;

    int Cancelled = 0;
    int FileCount = 0;
    int PartCount = 0;
    int PartIndex = 0;
    int FileIndex = 0;
    int BatchSize = 0;
    // Milliseconds to pause after each statement executed (the options' Delay; 0: none).
    int StatementDelay = 0;
    CTaskListItem* Item;
    TLogEntry* LogEntry;
    std::wstring* ErrorText;
    CMySQLEngine* Engine;
    CSqlScriptParser* Parser;
    // The runner that keeps the restore's transaction of rows across batches (may be null).
    tw::RestoreStatementRunner* Statements = nullptr;
    // The restore's editor of row events (may be null).
    tw::BinlogStatementEditor* RowEvents = nullptr;
    int StatementCount = 0;
    std::int64_t TextSize = 0;
    std::int64_t Position = 0;
    std::int64_t PendingPosition = 0;
    int Chunked = 0;
    int LastPercent = 0;

private:
    void ReportPosition(std::int64_t value);
    int ExecuteBatch();
};
