// The receivers that copy a dump straight into another server or database: each statement is
// executed on the destination at once or in batches, the dump's events become run-log lines
// and its steps the task's progress. A full copy runs its statements as a restore does
// (RestoreStatementRunner): a table's rows joined and committed in transactions, not one
// commit per INSERT, and on a thread of its own (CopyStatementWorker), so that the destination
// executes while the source is read; a failure then comes to light at one of the next
// statements. An incremental copy runs each statement on its own at once, so that the
// source's transactions stay the destination's. The backup kind (task types 1 and 2) can drop the
// statements of unselected objects from an incremental copy, and XA transactions of which none
// was selected whole (EmptyXaHold); the restore kind (types 4 and 5, RestoreToDatabaseCallBack.h)
// differs only in the wording of its log lines.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/records/OptionsRecords.h"
#include "core/records/TaskRecord.h"
#include "engine/files/BackupToDatabaseCallBackWorker.h"
#include "engine/files/ChosenNames.h"
#include "engine/files/DumpReportLog.h"
#include "engine/files/DumpReportReceiver.h"
#include "engine/files/EmptyXaHold.h"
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
    // Its statements, rows and catalogue match names as the source does.
    void FollowServerNames(tw::NameCase names, const tw::ServerNameFolder& fold) override;
    void OnLogStatementCharset(const std::string& characterSet) override { chosen_.StatementCharset(characterSet); }
    std::string ChainEndReason() const override { return chainEndReason_; }

    // Executes the queued statements in order and commits what the destination ran (each
    // batch of the buffer mode is a transaction of its own): 0 done (or nothing queued), 1
    // stopped at a failed statement (the rest of the queue is dropped).
    int ExecuteQueued();
    // After a dump that ended well, before ExecuteQueued: what an incremental copy still holds of
    // an XA transaction (the window ended inside it before one of its statements was chosen)
    // goes to the destination as it stands. 0, or 1 when the copy stopped.
    int FinishHeld();
    // After a dump that failed: commits what the destination ran, leaving the queue unsent,
    // so that statements executed stay executed. 0, or 1 when a failure came to light.
    int CommitExecuted();
    // Ends the work on the destination: what still waits is dropped, what runs is waited for.
    // The destination's connection is then the caller's again; the runner calls this before it
    // disconnects.
    void StopExecuting();
    // The destination databases (the server's bytes) that a full copy's DROP DATABASE removed:
    // a copy that ends early leaves each of them partly replaced.
    const std::vector<std::string>& DroppedDatabases() const { return dropped_; }
    // The XA transactions of the copy's chain: carried in before an incremental dump, read back
    // after it for the next run.
    tw::EmptyXaHold& ChainXa() { return xaHold_; }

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
    // Of an incremental copy of chosen objects: a statement the selection judged; nonzero to go on.
    int Chosen(const std::string& text, bool leftOut);
    // Runs or queues a statement that passed the filter: nonzero to go on.
    int Keep(const std::string& text);
    // 0 executed, 1 failed and the copy may go on, 2 failed and the copy stops (the task does
    // not go on after errors, or the destination's connection or transaction is gone). A row
    // statement may be executed later, with the next ones; its failure then comes with theirs.
    int ExecuteOne(const std::string& statement);
    // The incremental road: the statement on its own, at once.
    int ExecuteAlone(const std::string& statement);
    // Logs what the runner found failed; the outcome as ExecuteOne gives it. `failed`, when
    // given, is set when `statement` is among the failures.
    int TakeOutcome(const std::string* statement = nullptr, bool* failed = nullptr);
    // A statement that drops a database runs before the copy goes on, so that whether it ran is
    // known when a later one fails.
    int ExecuteDrop(const std::string& statement, const std::string& database);
    // Whether ExecuteOne's outcome ends the copy, as the task's ContinueEvenIfError says.
    bool StopsTheCopy(int outcome) const;
    // Sends the queue through ExecuteOne: 0, or 1 when a failure stopped it.
    int RunQueue();
    // Answers the dump that the copy stops here, after committing what the destination ran.
    int Refuse();
    tw::CopyStatementWorker& Statements();
    void LogEvent(int code, const std::wstring& text) override;
    void LogFailure(int code, const std::wstring& text) override;
    // Receives the source server's reason of the failure reported next.
    void OnFailureReason(unsigned number, const std::string& message) override;
    tw::DumpReportLog ReportLog() const;

    Wording wording_;
    TBackupOptions options_;  // the task's selection, copied at construction
    // The full copy's statements on Destination; made when the first one arrives.
    std::unique_ptr<tw::CopyStatementWorker> statements_;
    CMySQLEngine* statementsOn_ = nullptr;
    unsigned long long packetLimit_ = 0;  // the destination's max_allowed_packet, 0 when unknown
    // Set when the destination refused to go on: what the dump reports after that is the
    // consequence of the stop, not a failure of the source.
    bool destinationStopped_ = false;
    std::vector<std::string> dropped_;
    // Another database's XA transactions leave no empty transaction on the destination.
    tw::EmptyXaHold xaHold_;
    // The task's choice, matched with the log's names as the source matches them.
    tw::ChosenNames chosen_;
    // Why the statement last judged ends the chain.
    std::string chainEndReason_;
    std::wstring failureReason_;  // the source server's reason of the next failure report
};
