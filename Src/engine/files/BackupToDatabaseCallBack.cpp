/*
 * Runs a dump's statements on the Destination server. OnSqlText and OnLogStatementText filter an
 * incremental backup's statements through chosen_ and xaHold_ (Chosen), and everything kept
 * reaches Keep. Keep either queues statements for ExecuteQueued or passes them at once to
 * ExecuteOne. ExecuteOne runs an incremental statement synchronously (ExecuteAlone), waits for a
 * DROP DATABASE, and otherwise hands the statement to the CopyStatementWorker; TakeOutcome then
 * collects that worker's failures. Outcomes are 0, 1 or 2, and StopsTheCopy turns them into a
 * stop; Refuse commits, then sets destinationStopped_, which silences later failure reports.
 */
#include "engine/files/BackupToDatabaseCallBack.h"

#include <errmsg.h>

#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "core/program/TaskTable.h"
#include "engine/binlog/BinlogRowStatement.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/files/LogStatementJudge.h"
#include "engine/files/ReceiverHelpers.h"
#include "engine/files/RestoreStatementRunner.h"
#include "engine/script/DatabaseRemoval.h"
#include "platform/TextCodec.h"

using tw::FormatLogText;

CBackupToDatabaseCallBack::CBackupToDatabaseCallBack(std::wstring* errorText, CTaskListItem* item, TLogEntry* logEntry)
    : CBackupToDatabaseCallBack(errorText, item, logEntry, Wording::Backup) {}

// Without an item, options_ keeps its defaults; with one, the options are copied under the task
// table's lock.
CBackupToDatabaseCallBack::CBackupToDatabaseCallBack(std::wstring* errorText, CTaskListItem* item, TLogEntry* logEntry,
                                                     Wording wording)
    : Item(item), LogEntry(logEntry), ErrorText(errorText), wording_(wording) {
    if (item) {
        const auto lock = tw::LockTaskTable();
        options_ = item->Task.BackupOptions;
    }
    ContinueEvenIfError = options_.AdvancedSettings.ContinueEvenIfError;
    LineTerminator = tw::TaskLineTerminator(options_.AdvancedSettings);
}

// Made lazily and made again when Destination changes, after ending the old worker. packetLimit_
// stays 0 when the query fails or returns no row.
tw::CopyStatementWorker& CBackupToDatabaseCallBack::Statements() {
    if (!statements_ || statementsOn_ != Destination) {
        if (statements_) statements_->End();
        // Read while the connection is still this thread's: it names the cause of a statement
        // the destination refuses for its size.
        CMySQLDumpSession::FirstValue limit;
        packetLimit_ =
            Destination->GetDumpSession().QueryFirstValue("SELECT @@max_allowed_packet", limit) == 0 && limit.Row
                ? std::strtoull(limit.Text.c_str(), nullptr, 10)
                : 0;
        statements_ = std::make_unique<tw::CopyStatementWorker>(*Destination, ContinueEvenIfError == 0);
        statementsOn_ = Destination;
    }
    return *statements_;
}

// Returns 0 on success or a passed-over XA ROLLBACK, 2 when a privilege refusal or a lost
// connection makes every later statement fail, else 1.
int CBackupToDatabaseCallBack::ExecuteAlone(const std::string& statement) {
    if (Destination->Execute(std::string_view(statement), 1, 0) == 0) return 0;
    MYSQL* handle = Destination->GetHandle();
    const unsigned number = mysql_errno(handle);
    // A transaction prepared before this run whose start the destination never received (it
    // wrote only databases not copied, or it began before the copy did): nothing to undo there.
    if (const tw::XaStep unknown = tw::RestoreStatementRunner::UnknownXaEnding(number, statement);
        unknown.How == tw::XaStep::Kind::Rollback) {
        tw::PostGeneralLine(LogEntry,
                            FormatLogText(L"Passed over XA ROLLBACK %s: the destination holds no such transaction, "
                                          L"so there is nothing to roll back (it was prepared before this run, in "
                                          L"databases not copied or before the copy began).",
                                          {tw::StatementForLog(unknown.Xid)}));
        return 0;
    }
    tw::PostErrorLine(LogEntry, ErrorText, tw::StatementFailureLine(statement, number, mysql_error(handle)));
    // Every later row change would be refused as well.
    if (tw::IsReplayPrivilegeRefusal(number) && tw::IsBinlogStatement(statement)) {
        tw::PostErrorLine(LogEntry, ErrorText, tw::ReplayPrivilegeLine());
        return 2;
    }
    // Once the destination's connection is gone no later statement can succeed.
    return tw::RestoreStatementRunner::EndsTheRestore(number) ? 2 : 1;
}

// Stopped is read before the failures are taken. When a stop was cancelled, it returns 2 without
// logging them, since those failures are the stop's.
int CBackupToDatabaseCallBack::TakeOutcome(const std::string* statement, bool* failed) {
    tw::CopyStatementWorker& worker = *statements_;
    const bool stopped = worker.Stopped();
    const std::vector<tw::CopyStatementWorker::Failure> failures = worker.TakeFailures();
    // A stop shuts the destination's connection under a running statement: its failure is the
    // stop's, not the copy's.
    if (stopped && tw::StopSeen(Cancelled)) return 2;
    for (const tw::CopyStatementWorker::Failure& failure : failures) {
        if (statement && failed && failure.Statement == *statement) *failed = true;
        std::string message = failure.Message;
        // A server that refuses a packet above its limit drops the connection, and the client
        // library may see no more than that: the sizes say why.
        const bool lost = failure.Number == CR_SERVER_GONE_ERROR || failure.Number == CR_SERVER_LOST;
        // For example, a 4194304-byte statement against a 4194304-byte limit gives 4194305 >
        // 4194304, so the note is appended.
        if (lost && packetLimit_ > 0 && failure.Statement.size() + 1 > packetLimit_)
            message += " (the statement's " + std::to_string(failure.Statement.size()) +
                       " bytes are more than the destination's max_allowed_packet, " + std::to_string(packetLimit_) +
                       " bytes)";
        tw::PostErrorLine(LogEntry, ErrorText, tw::StatementFailureLine(failure.Statement, failure.Number, message));
    }
    if (stopped) return 2;
    return failures.empty() ? 0 : 1;
}

int CBackupToDatabaseCallBack::ExecuteOne(const std::string& statement) {
    if (!Destination) {
        tw::PostErrorLine(
            LogEntry, ErrorText,
            FormatLogText(L"Failed to execute the SQL statement : \"%s\".", {tw::StatementForLog(statement)}));
        return 1;
    }
    // Checked before the DROP test: an incremental DROP DATABASE runs alone and is never recorded
    // in dropped_.
    if (Incremental) return ExecuteAlone(statement);
    if (const auto database = tw::DatabaseRemovedBy(statement)) return ExecuteDrop(statement, *database);
    Statements().Execute(statement);
    return TakeOutcome();
}

// A database counts as dropped only when the worker had not stopped and the DROP is not among the
// failures taken after the commit.
int CBackupToDatabaseCallBack::ExecuteDrop(const std::string& statement, const std::string& database) {
    tw::CopyStatementWorker& worker = Statements();
    worker.Execute(statement);
    // Waits until it ran (once per database: the copy loses nothing of its pace).
    worker.Commit();
    const bool stoppedBefore = worker.Stopped();
    bool failed = false;
    const int outcome = TakeOutcome(&statement, &failed);
    if (!stoppedBefore && !failed) dropped_.push_back(database);
    return outcome;
}

// Queue is swapped out first, so it is empty while statements run. On a stop, the remaining
// statements of the local copy are discarded.
int CBackupToDatabaseCallBack::RunQueue() {
    std::deque<std::string> queue = std::exchange(Queue, {});
    QueuedCount = 0;
    for (const std::string& statement : queue) {
        if (StopsTheCopy(ExecuteOne(statement))) return 1;
    }
    return 0;
}

int CBackupToDatabaseCallBack::CommitExecuted() {
    Queue.clear();
    QueuedCount = 0;
    if (!statements_) return 0;
    statements_->Commit();
    return StopsTheCopy(TakeOutcome()) ? 1 : 0;
}

// Outcome 2 always stops; outcome 1 stops only when ContinueEvenIfError is 0. For example, outcome
// 1 with ContinueEvenIfError 1 gives false.
bool CBackupToDatabaseCallBack::StopsTheCopy(int outcome) const {
    return outcome == 2 || (outcome != 0 && !ContinueEvenIfError);
}

void CBackupToDatabaseCallBack::StopExecuting() {
    if (statements_) statements_->End();
}

// Even after a failed statement, what already ran is committed. The result is then 1 whatever the
// commit finds.
int CBackupToDatabaseCallBack::ExecuteQueued() {
    if (RunQueue() != 0) {
        CommitExecuted();
        return 1;
    }
    return CommitExecuted();
}

// A cancelled run answers 0 before any pause. Filtering applies only to the backup wording with
// Incremental set; every other statement is kept as it comes.
int CBackupToDatabaseCallBack::OnSqlText(std::string text) {
    if (tw::StopSeen(Cancelled)) return 0;
    tw::PauseBetweenStatements(StatementDelay);
    if (wording_ == Wording::Backup && Incremental)
        return Chosen(text, tw::IsStatementFilteredOut(Parser, text, options_, 1));
    return Keep(text);
}

// An EndChain verdict keeps its reason for ChainEndReason and returns kLogStatementEndsChain
// instead of a kept or left-out answer.
int CBackupToDatabaseCallBack::OnLogStatementText(std::string text, const std::string* defaultDatabase) {
    if (tw::StopSeen(Cancelled)) return 0;
    tw::PauseBetweenStatements(StatementDelay);
    if (!(wording_ == Wording::Backup && Incremental)) return Keep(text);
    tw::LogJudgement judged = tw::JudgeLogStatement(Parser, text, defaultDatabase, chosen_);
    if (judged.verdict == tw::LogVerdict::EndChain) {
        chainEndReason_ = std::move(judged.reason);
        return kLogStatementEndsChain;
    }
    return Chosen(text, judged.verdict == tw::LogVerdict::LeaveOut);
}

void CBackupToDatabaseCallBack::FollowServerNames(tw::NameCase names, const tw::ServerNameFolder& fold) {
    Parser.Reading.names = names;
    chosen_.Follow(options_, names, fold);
}

// xaHold_ may hold statements of an XA transaction until it knows whether any of them was chosen,
// then passes them to Keep.
int CBackupToDatabaseCallBack::Chosen(const std::string& text, bool leftOut) {
    return xaHold_.Judged(text, leftOut, [this](const std::string& kept) { return Keep(kept); });
}

// Flush answers 0 when it could not pass everything to Keep; that becomes 1, meaning the copy
// stopped.
int CBackupToDatabaseCallBack::FinishHeld() {
    return xaHold_.Flush([this](const std::string& kept) { return Keep(kept); }) == 0 ? 1 : 0;
}

// Drops as many trailing bytes as LineTerminator has characters; a text shorter than that becomes
// empty. For example, a statement ending in "\r\n" with terminator L"\r\n" loses those 2 bytes.
int CBackupToDatabaseCallBack::Keep(const std::string& text) {
    std::string statement = text.substr(0, text.size() - std::min(text.size(), LineTerminator.size()));

    // A full queue is executed before the new statement is added. With BatchSize 100, the 101st
    // statement runs the first 100 and then starts the next batch.
    if (BatchSize > 0) {
        if (QueuedCount >= BatchSize && ExecuteQueued() != 0) return Refuse();
        try {
            Queue.push_back(std::move(statement));
        } catch (const std::bad_alloc&) {
            tw::PostErrorLine(LogEntry, ErrorText, L"Failed to write buffer, not enough memory!");
            return Refuse();
        }
        ++QueuedCount;
        return 1;
    }
    return StopsTheCopy(ExecuteOne(statement)) ? Refuse() : 1;
}

// A cancelled run skips the commit. The 0 returned tells the dump to stop, and destinationStopped_
// silences the failures it reports afterwards.
int CBackupToDatabaseCallBack::Refuse() {
    // What the destination ran before stays there, as each statement would on its own.
    if (!Cancelled) CommitExecuted();
    destinationStopped_ = true;
    return 0;
}

// Tables outside the selection of an incremental backup answer false, and xaHold_ learns that a
// statement of its transaction was left out.
bool CBackupToDatabaseCallBack::TakesRowsOf(const std::string& database, const std::string& table) {
    if (!(wording_ == Wording::Backup && Incremental) || chosen_.RowTable(database, table)) return true;
    // Rows left out are a statement left out: an XA transaction of nothing else leaves no trace.
    xaHold_.LeftOut();
    return false;
}

// Answers 0 once a stop is seen, so the dump ends; otherwise it updates the item's percentage from
// the step counts.
int CBackupToDatabaseCallBack::OnProgress(int kind, int n) {
    if (tw::StopSeen(Cancelled)) return 0;
    tw::FollowDumpProgress(Item, kind, n, TotalSteps, DoneSteps, LastPercent);
    return 1;
}

tw::DumpReportLog CBackupToDatabaseCallBack::ReportLog() const {
    return {LogEntry, ErrorText, wording_, L"Failed to set source MySQL server!"};
}

// The database name is cleared after its end event is logged, so later lines name no database.
void CBackupToDatabaseCallBack::LogEvent(int code, const std::wstring& text) {
    // Of another database: nothing of it reached the destination.
    if (code == DUMP_EVT_XA_LEFT_PREPARED && xaHold_.Dropped(tw::WideToUtf8(text))) return;
    tw::LogDumpEvent(ReportLog(), code, text, DatabaseName, ObjectName);
    if (code == DUMP_EVT_DATABASE_END) DatabaseName.clear();
}

void CBackupToDatabaseCallBack::OnFailureReason(unsigned number, const std::string& message) {
    failureReason_ = tw::ServerReason(number, message);
}

// The reason is taken even when the report is suppressed, so it never attaches to a later failure.
void CBackupToDatabaseCallBack::LogFailure(int code, const std::wstring& text) {
    const std::wstring reason = std::exchange(failureReason_, {});
    if (destinationStopped_) return;
    tw::LogDumpFailure(ReportLog(), code, text, DatabaseName, ObjectName, reason);
}
