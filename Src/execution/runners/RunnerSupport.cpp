/*
 * Gathers steps that the task runners share around a run: taking a copy of the task, connecting to
 * the server, giving the run a private scratch folder and recording its outcome in the backup
 * history. Shared state, meaning the task table and the options, is read under its lock, so
 * runners can call these from their own threads. The binary-log and XA helpers pass a chain's
 * state from one history entry to the next. A full backup records where the log stood at its dump,
 * and the next run starts from that recorded place. Only an incremental backup that was read from
 * a position moves the place on.
 */
#include "execution/runners/RunnerSupport.h"

#include <atomic>
#include <cerrno>

#include "execution/delivery/WriteFailureAdvice.h"
#include "execution/runners/TaskThreadParam.h"

#include "core/program/LogQueue.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/records/BackupKinds.h"
#include "core/store/TaskStore.h"
#include "core/text/TextHelpers.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/files/ReceiverHelpers.h"
#include "kit/text/RandomHex.h"
#include "platform/FolderCreation.h"
#include "platform/FolderRemoval.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/BackupHistory.h"
#include "stores/ScratchFolder.h"
#include "stores/StorePaths.h"
#include "stores/TaskFolderNames.h"

namespace tw {

// The item's task and log target are read under the task-table lock, so no other thread holding
// the table can change them while they are copied.
RunTask CopyRunTask(const CTaskListItem& item) {
    const auto table = LockTaskTable();
    RunTask run;
    run.Task = item.Task;
    run.Target.LogID = item.LogSetId;
    run.Target.CurrentTaskID = item.Task.ID;
    return run;
}

// Once a stop request is taken it stays seen: TakeStopRequest is only called until it first
// returns true, and later calls answer true without asking again.
bool RunStop::Requested() {
    if (!seen_) seen_ = TakeStopRequest();
    return seen_;
}

// The check captures this, so it must not be used after the RunStop is gone.
StopCheck RunStop::AsCheck() {
    return [this] { return Requested(); };
}

// When the task has no history path yet, one is made and stored in both the local task and the
// table's item. The path is then resolved and must lie in the history folder. On either failure
// the error is posted and false is returned.
bool PrepareHistoryFiles(CTaskListItem& item, TTask& task, TLogEntry& target, std::wstring& errorText,
                         HistoryFiles& files) {
    if (task.HistoryFilePath.empty()) {
        std::wstring relative;
        // errno is cleared so that a nonzero value after a failure comes from this call; a zero
        // leaves the reason without a system error text.
        errno = 0;
        if (MakeHistoryIndexPath(task.ID, relative) != 0) {
            const int error = errno;
            std::wstring reason =
                L"Cannot create the folder " + ShortenPathForLog(HistoryFolder() + TaskFolderNameForId(task.ID));
            if (error != 0) reason += L": " + SystemErrorText(error);
            PostErrorLine(&target, &errorText,
                          WithWriteAdvice(WithReason(L"Failed to write the backup history!", reason), error));
            return false;
        }
        task.HistoryFilePath = relative;
        {
            const auto table = LockTaskTable();
            item.Task.HistoryFilePath = relative;
        }
        // The service program never writes the task-list file: the history path reaches it
        // through the program, which the status message tells.
        if (!IsServiceProgram()) UpdateTask(TaskListFilePath(), task);
    }
    // An empty result marks a stored path outside the program's history folder.
    files.Path = HistoryPathOf(task.HistoryFilePath);
    if (files.Path.empty()) {
        const std::wstring reason = L"The task's history path " + task.HistoryFilePath +
                                    L" does not lie in the program's history folder " +
                                    ShortenPathForLog(HistoryFolder()) + L".";
        PostErrorLine(&target, &errorText, WithReason(L"Failed to write the backup history!", reason));
        return false;
    }
    // The folder is the history file's path with the history file name cut from its end.
    files.Folder = DropSuffix(files.Path, kHistoryFileName);
    return true;
}

// 2 is the runners' code for a cancelled run, so callers can return this directly.
int CancelRun(TLogEntry& target) {
    PostGeneralLine(&target, L"Stopped by the user.");
    return 2;
}

int OptionStatementDelay() {
    const std::lock_guard lock(g_OptionsLock);
    return g_Options.Delay;
}

int OptionBatchSize() {
    const std::lock_guard lock(g_OptionsLock);
    // 0 stands for no buffering: without buffer mode, the configured record count is ignored.
    return g_Options.UseBufferMode ? g_Options.HowmanyRecordsInBuffer : 0;
}

namespace {

constexpr std::chrono::seconds kRunSilenceLimit{3600};
// Atomic, so the limit can be changed while runner threads read it; it starts at one hour.
std::atomic<std::int64_t> g_runSilenceSeconds{kRunSilenceLimit.count()};

}  // namespace

std::chrono::seconds RunSilenceLimit() { return std::chrono::seconds(g_runSilenceSeconds.load()); }

void SetRunSilenceLimit(std::chrono::seconds limit) { g_runSilenceSeconds = limit.count(); }

int ConnectForRun(CMySQLEngine& engine, const TConnection& connection, TLogEntry& target, std::wstring& errorText,
                  RunStop& stop) {
    // The charset is normalized on a copy, leaving the caller's connection as given.
    TConnection copy = connection;
    copy.NormalizeCharset();
    engine.SetKnownHostsFile(KnownHostsFile());
    // A scheduled run must end by itself when its server stops answering, or no later run of the
    // task would ever start.
    engine.SetReadTimeout(static_cast<unsigned>(RunSilenceLimit().count()));
    // The read timeout is set before connecting, so it also holds while the connection is being
    // made and the version is read.
    if (engine.Connect(copy) != 0) {
        // A stop ends a connection attempt that hangs: that is a cancel, not a failure.
        if (stop.Requested()) return 2;
        std::wstring reason;
        engine.GetLastErrorText(reason);
        PostErrorLine(&target, &errorText,
                      FormatLogText(L"Failed to connect to the MySQL server! Error NO. %d \"%s\".",
                                    {std::to_wstring(mysql_errno(engine.GetHandle())), reason}));
        return -1;
    }
    std::wstring version;
    engine.GetDumpSession().GetServerVersionText(version);
    PostGeneralLine(&target,
                    FormatLogText(L"Successfully connected to the MySQL server. MySQL version: %s.", {version}));
    return 0;
}

// The folder lives as long as the object, so any early return from a runner still deletes it.
RunScratchFolder::~RunScratchFolder() { Remove(); }

bool RunScratchFolder::Create(const std::wstring& kind, int taskId) {
    // A folder from an earlier Create is removed first, so one object holds at most one folder.
    Remove();
    const std::wstring base = ScratchFolder();
    if (base.empty()) return false;
    // Two runs of one task (or of two tasks) started in the same second must never share a
    // folder: each would unpack into, archive or delete the other's files.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The name is base, kind, a dash, the task id, a dash and random hex, ending in a slash,
        // for example base + "dump-7-" + hex + "/".
        const std::wstring folder =
            base + kind + L"-" + std::to_wstring(taskId) + L"-" + Utf8ToWide(RandomHex(8)) + L"/";
        const int code = CreatePrivateFolderTree(WideToPath(folder));
        if (code == kFolderCreated) {
            path_ = folder;
            return true;
        }
        // A real failure stops at once; any other successful result is taken as not a fresh folder
        // and a new name is tried, up to eight times, after which false is returned.
        if (!FolderCreationSucceeded(code)) return false;
    }
    return false;
}

void RunScratchFolder::Remove() {
    if (path_.empty()) return;
    // path_ always ends in the slash added by Create, which is cut before removal.
    RemoveFolderTree(WideToPath(path_.substr(0, path_.size() - 1)));
    path_.clear();
}

std::wstring LostConnectionReason(const CMySQLDumpSession& session) {
    // Empty when the session did not lose its connection.
    if (!session.ConnectionLost) return {};
    return ServerReason(session.ConnectionLost->Number, session.ConnectionLost->Message);
}

bool ReportDumpErrors(TLogEntry& target, std::wstring& errorText, std::size_t errorsBefore) {
    // errorsBefore is errorText's length before the dump began; only growth past it means errors
    // were posted, and then one summary line is added.
    if (errorText.size() <= errorsBefore) return false;
    PostErrorLine(&target, &errorText,
                  L"The run went on after errors: the objects named in the errors above are missing or incomplete.");
    return true;
}

std::wstring LogTimeText(std::int64_t time) {
    std::wstring text;
    FormatTime64(L"%Y-%m-%d %H:%M:%S", text, time);
    return text;
}

std::wstring LastPathPart(const std::wstring& path) {
    // Trailing slashes are skipped first: "a/b/" gives "b", "b" gives "b", and "/" gives an empty
    // string.
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == L'/') --end;
    const std::size_t slash = path.find_last_of(L'/', end == 0 ? 0 : end - 1);
    const std::size_t begin = (slash == std::wstring::npos || end == 0) ? 0 : slash + 1;
    return path.substr(begin, end - begin);
}

namespace {

// A stored position that a dump can start from: a log named and a place after its header.
bool HasLogPosition(const TBackupHistoryEntry& entry) {
    // Positions below 4, including the 0 stored when no position is known, count as none.
    return !entry.ServerLastLogFile.empty() && entry.ServerLastLogPos >= 4;
}

}  // namespace

bool KeepConsistentLogPosition(const CMySQLDumpSession& session, TBackupHistoryEntry& entry, TLogEntry& target,
                               std::wstring& errorText) {
    // When no consistent log is known, the entry gets an empty file and zeroed or empty fields, so
    // HasLogPosition later fails and the chain's next run has no position to start from.
    const bool known = !session.ConsistentLogFile.empty();
    // A known log that carries a failure text makes the entry unusable as a chain start; the entry
    // is left untouched and false is returned.
    if (known && !session.ConsistentLogFailure.empty()) {
        PostErrorLine(&target, &errorText,
                      L"This full backup cannot begin a backup chain: the binary log where the chain's next backup "
                      L"goes on could not be told apart from a reset log (" +
                          Cp437ToWide(session.ConsistentLogFailure) + L").");
        return false;
    }
    entry.ServerLastLogFile = Cp437ToWide(session.ConsistentLogFile);
    entry.ServerLastLogPos = known ? session.ConsistentLogPosition : 0;
    entry.ServerLastLogMade = known ? session.ConsistentLogMade : 0;
    entry.ServerLastLogSeen = known ? session.ConsistentLogClock : 0;
    entry.ServerLastLogGtid = known ? Cp437ToWide(session.ConsistentLogGtid) : std::wstring();
    return true;
}

void StartAtChainLogPosition(BinlogSession& binlog, const TBackupHistoryEntry& entry) {
    // Without a usable position every start field is cleared, so the session gets no leftover
    // place from an earlier entry.
    const bool known = HasLogPosition(entry);
    binlog.StartFile = known ? WideToCp437(entry.ServerLastLogFile) : std::string();
    binlog.StartPosition = known ? entry.ServerLastLogPos : 0;
    binlog.StartGtid = known ? WideToCp437(entry.ServerLastLogGtid) : std::string();
    binlog.StartMade = known ? entry.ServerLastLogMade : 0;
    binlog.StartSeen = known ? entry.ServerLastLogSeen : 0;
    // The clock of the run that recorded the place: a differential's place is its full backup's.
    binlog.StartRecorded = !known                                                      ? 0
                           : BackupTypeOf(entry.BackupType) == BackupType::Differential ? entry.ServerDate
                                                                                        : entry.ServerLastDate;
}

void KeepReachedLogPosition(const BinlogSession& binlog, TBackupHistoryEntry& entry) {
    // A window read by the clock may have passed transactions beyond where it stopped, so
    // only a window read from a position hands its end on; a differential starts again from
    // the full dump's.
    if (BackupTypeOf(entry.BackupType) != BackupType::Incremental || !HasLogPosition(entry) ||
        binlog.ReachedFile.empty())
        return;
    entry.ServerLastLogFile = Cp437ToWide(binlog.ReachedFile);
    entry.ServerLastLogPos = binlog.ReachedPosition;
    entry.ServerLastLogGtid = Cp437ToWide(binlog.ReachedGtid);
    entry.ServerLastLogMade = binlog.ReachedMade;
    entry.ServerLastLogSeen = binlog.ReachedSeen;
}

// A new chain starts with XA followed and no prepared or left-out transactions carried.
void BeginChainXa(TBackupHistoryEntry& entry) {
    entry.XaFollowed = 1;
    entry.XaPrepared.clear();
    entry.XaLeftOut.clear();
}

// An entry of type 2 hands on only a followed state with empty lists; any other entry hands on its
// stored state, with each xid converted to single-byte text.
EmptyXaHold::Carried CarriedChainXa(const TBackupHistoryEntry& entry) {
    EmptyXaHold::Carried carried;
    if (entry.BackupType == 2) {
        carried.Followed = true;
        return carried;
    }
    carried.Followed = entry.XaFollowed == 1;
    for (const std::wstring& xid : entry.XaPrepared) carried.Prepared.push_back(WideToCp437(xid));
    for (const std::wstring& xid : entry.XaLeftOut) carried.LeftOut.push_back(WideToCp437(xid));
    return carried;
}

void KeepChainXa(const EmptyXaHold::Carried& state, TBackupHistoryEntry& entry) {
    // Only an entry of type 1 stores the carried XA state; for any other type the entry is left as
    // it is.
    if (entry.BackupType != 1) return;
    entry.XaFollowed = state.Followed ? 1 : 0;
    entry.XaPrepared.clear();
    entry.XaLeftOut.clear();
    for (const std::string& xid : state.Prepared) entry.XaPrepared.push_back(Cp437ToWide(xid));
    for (const std::string& xid : state.LeftOut) entry.XaLeftOut.push_back(Cp437ToWide(xid));
}

}  // namespace tw
