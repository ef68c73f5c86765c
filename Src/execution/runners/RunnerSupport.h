// What the runners of backups, restores and copies share: the task as one run sees it, the
// stop request that stays seen once taken, the connect step with its log lines, and a scratch
// folder that belongs to one run alone.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/records/OptionsRecords.h"
#include "core/records/TaskRecord.h"
#include "engine/files/EmptyXaHold.h"
#include "kit/text/StopCheck.h"

class CMySQLDumpSession;
class CMySQLEngine;

namespace tw {

class BinlogSession;

// The task record and the run's log target, copied once under the task-table lock.
struct RunTask {
    TTask Task;
    TLogEntry Target;
};
RunTask CopyRunTask(const CTaskListItem& item);

// A stop request is taken from the thread's queue once; every later check, and the kit
// operations through AsCheck, must still see it.
class RunStop {
public:
    bool Requested();
    // Marks the stop as seen (a receiver took the message first).
    void Note() { seen_ = true; }
    StopCheck AsCheck();

private:
    bool seen_ = false;
};

// The task's history index: when the task has none yet, its history folder is made and the
// path stored in the item and in the task-list file. False (after an error line) when the
// folder cannot be made or the stored path leads outside the history folder.
struct HistoryFiles {
    std::wstring Path;    // the index file
    std::wstring Folder;  // its folder, ending with "/"
};
bool PrepareHistoryFiles(CTaskListItem& item, TTask& task, TLogEntry& target, std::wstring& errorText,
                         HistoryFiles& files);

// The line a run the user stopped ends its log with: the task logs tell such a run by it, and by
// the line of earlier versions.
inline constexpr wchar_t kUserCancelLine[] = L"Stopped by the user.";
inline constexpr wchar_t kUserCancelLineBefore[] = L"User cancel.";

// Posts kUserCancelLine and returns 2, the runners' cancelled result.
int CancelRun(TLogEntry& target);

// What the general options ask of a run, read once at its start: the pause between statements
// in milliseconds (Delay), and the batch size (HowmanyRecordsInBuffer when UseBufferMode is
// set, else 0).
int OptionStatementDelay();
int OptionBatchSize();

// How long a run waits for a server that sends nothing before it fails with that reason: longer
// than the slowest statement a restore is expected to run, so that no legitimate statement is
// cut short. Tests shorten it.
std::chrono::seconds RunSilenceLimit();
void SetRunSilenceLimit(std::chrono::seconds limit);

// Connects the engine to a copy of the connection with its character set normalised (SSH host
// keys checked against the data folder's known hosts) and logs the outcome: 0 connected ("Successfully connected ..."),
// -1 failed (the error line), 2 when a stop ended the attempt.
int ConnectForRun(CMySQLEngine& engine, const TConnection& connection, TLogEntry& target, std::wstring& errorText,
                  RunStop& stop);

// A folder below this process's scratch folder that no other run shares: named after the
// task id and random bytes, and deleted again (with what it holds) by its owner only.
class RunScratchFolder {
public:
    RunScratchFolder() = default;
    ~RunScratchFolder();
    RunScratchFolder(const RunScratchFolder&) = delete;
    RunScratchFolder& operator=(const RunScratchFolder&) = delete;

    // Makes a new folder "<kind>-<task id>-<random>/"; false when it cannot be made. A
    // folder made before by this object is removed first.
    bool Create(const std::wstring& kind, int taskId);
    void Remove();
    // The folder with a trailing "/", empty when none is held.
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

// After a dump that ended well although some of its steps failed (ContinueEvenIfError): when
// error lines were added since `errorsBefore` (the error text's length before the dump), an
// error line says that the output lacks the objects named in them, so that such a run never
// passes for a clean one. True when it did: the run then ends as failed once its output is
// delivered.
bool ReportDumpErrors(TLogEntry& target, std::wstring& errorText, std::size_t errorsBefore);

// The reason a dump found its connection to the server gone ("Error NO. 2013 ..."), worded for a
// log line; empty when the connection was not lost.
std::wstring LostConnectionReason(const CMySQLDumpSession& session);

// The local time formatted as the log lines show dates: "%Y-%m-%d %H:%M:%S".
std::wstring LogTimeText(std::int64_t time);

// The last part of a path (after the last "/"), trailing separators ignored.
std::wstring LastPathPart(const std::wstring& path);

// The binary-log position a chain continues from, so that each transaction lands in exactly one
// of its files: the full dump's consistent point is kept in the chain's history entry; a
// fragment reads from the kept position (a differential from the full dump's, an incremental
// from where the previous one stopped) and an incremental keeps where it stopped. A chain
// without a position (an older history, a server without a binary log) keeps to the clock.
// A position is kept with the identity of its log (when the server made it) and its GTID
// position, which the next fragment checks: a position whose identity could not be read is
// never kept as one without a check; KeepConsistentLogPosition then says so as an error of
// the run and returns false, keeping nothing.
bool KeepConsistentLogPosition(const CMySQLDumpSession& session, TBackupHistoryEntry& entry, TLogEntry& target,
                               std::wstring& errorText);
void StartAtChainLogPosition(BinlogSession& binlog, const TBackupHistoryEntry& entry);
void KeepReachedLogPosition(const BinlogSession& binlog, TBackupHistoryEntry& entry);

// The XA transactions of a chain. A new chain follows them from its full backup; a fragment
// starts from what the chain's last run left (a differential from its full backup, whose point
// it reads from again), and an incremental one hands on what it leaves.
void BeginChainXa(TBackupHistoryEntry& entry);
EmptyXaHold::Carried CarriedChainXa(const TBackupHistoryEntry& entry);
void KeepChainXa(const EmptyXaHold::Carried& state, TBackupHistoryEntry& entry);

// A full dump fixes the position its chain goes on from only inside a snapshot or under
// locks; without them the first fragment repeats what changed while the dump ran. A run of
// such a chain (its full backup and every fragment) says so in its log.
void NoteMissingConsistentPoint(const TBackupOptions& options, TLogEntry& target);
// After a fragment that failed because its chain can never read on (the log it goes on from
// has been purged, renamed or replaced, is another log of the same name, cannot be told from
// one, or holds a LOAD DATA that cannot be replayed): the chain is closed in `entry` (to be written back by the caller)
// so that the next run begins a new one, and the log says why. True when it was closed.
bool CloseChainOfPurgedLog(const BinlogSession& binlog, TBackupHistoryEntry& entry, TLogEntry& target);
// After a fragment that stopped because its chain cannot carry an XA transaction
// (EmptyXaHold::Ended): the chain is closed in `entry` in the same way, and an error line says
// why. True when it was closed.
bool CloseChainOfEndedXa(const EmptyXaHold& hold, TBackupHistoryEntry& entry, TLogEntry& target,
                         std::wstring& errorText);
// A chain whose history keeps a place in the binary log but not when the server made that log
// (recorded by an earlier version) cannot tell its log from one reset since, which may repeat
// the GTID position at that place: it does not go on, and the run that begins a new chain
// instead says why.
bool LacksLogIdentity(const TBackupHistoryEntry& entry);
void ExplainChainWithoutLogIdentity(const TBackupHistoryEntry& previous, TLogEntry& target);
// The run that begins a new chain after such a close says why.
void ExplainChainAfterPurgedLog(const TBackupHistoryEntry& previous, TLogEntry& target);

}  // namespace tw
