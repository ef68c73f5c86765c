#include "execution/runners/CopyRunners.h"

#include <optional>

#include "core/program/LogQueue.h"
#include "core/program/TaskTable.h"
#include "core/records/BackupKinds.h"
#include "core/records/TaskType.h"
#include "core/text/TextHelpers.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/files/BackupToDatabaseCallBack.h"
#include "engine/files/BackupToFileCallBack.h"
#include "engine/files/ReceiverHelpers.h"
#include "engine/files/RestoreToDatabaseCallBack.h"
#include "execution/runners/CopyDestinationCheck.h"
#include "execution/runners/RunnerSupport.h"
#include "execution/runners/ScriptsBeforeAfter.h"
#include "execution/runners/TaskThreadParam.h"
#include "platform/TextCodec.h"
#include "stores/BackupHistory.h"

using tw::FormatLogText;
using tw::PostErrorLine;
using tw::PostGeneralLine;

namespace {

struct CopyPlan {
    TaskType type = TaskType::BackupToServer;
    const wchar_t* startText = L"";
    const wchar_t* errorLine = L"";
};

constexpr CopyPlan kBackupToServer{TaskType::BackupToServer, L"Backing up the selected databases and tables...",
                                   L"Failed to Back up."};
constexpr CopyPlan kBackupToDatabase{TaskType::BackupToDatabase, L"Backing up the selected databases and tables...",
                                     L"Failed to Back up."};
constexpr CopyPlan kRestoreFromServer{TaskType::RestoreFromServer, L"Restoring the selected databases and tables...",
                                      L"Failed to restore."};
constexpr CopyPlan kRestoreFromDatabase{TaskType::RestoreFromDatabase,
                                        L"Restoring the selected databases and tables...", L"Failed to restore."};

bool IntoOneDatabase(const CopyPlan& plan) { return ::IntoOneDatabase(plan.type); }

// Only a copy to another server keeps a chain that goes on from the binary log.
bool KeepsChain(const CopyPlan& plan) { return ReadsBinaryLog(plan.type); }

// The selection a copy dumps. The tree of a restore task has no box for what a database gets
// later, so its items never ask for new contents: a database ticked whole there means
// everything it holds when the copy runs, the tables made since the task was saved too.
TBackupOptions DumpedSelection(const TTask& task, const CopyPlan& plan) {
    TBackupOptions options = task.BackupOptions;
    if (IsRestoreTask(plan.type))
        for (TDatabaseItem& database : options.arrDatabase)
            if (database.SelectState == 3) database.BackupNewContents = 1;
    return options;
}

// What a run of the task (the item's record as the run copied it) dumps, and the one database
// it writes into (empty when the copy keeps the source's names), its template filled in now.
struct PlannedCopy {
    TBackupOptions Selection;
    std::wstring IntoDatabase;
};

PlannedCopy PlanCopy(const TTask& task, CTaskListItem& item, const CopyPlan& plan) {
    return {DumpedSelection(task, plan),
            IntoOneDatabase(plan) ? tw::DestinationDatabaseName(item, CurrentLocalTime64()) : std::wstring()};
}

const CopyPlan* PlanOfType(std::optional<TaskType> type) {
    for (const CopyPlan* plan : {&kBackupToServer, &kBackupToDatabase, &kRestoreFromServer, &kRestoreFromDatabase})
        if (plan->type == type) return plan;
    return nullptr;
}

// The chain state of a copy to another server: its history entry, whether this run continues
// the chain from the binary log, and where the entry is kept.
class ServerCopyHistory {
public:
    // Makes the task's history folder and reads the chain's last entry; an entry of another
    // backup type starts a new chain. 0, or -1 when the folder cannot be made.
    int Prepare(CTaskListItem& item, TTask& task, TLogEntry& target, std::wstring& errorText);
    // The dump of this run into the sink: the binary log since the chain's last run when the
    // chain goes on, else a full dump that fixes where the next run starts.
    int Dump(CMySQLEngine& source, CBackupToDatabaseCallBack& sink, const TTask& task, TLogEntry& target,
             std::wstring& errorText);
    // Writes the chain's entry back, counting this run.
    void Record(const TTask& task, TLogEntry& target, std::wstring& errorText);
    // Whether this run goes on with the chain from the binary log rather than dumping whole.
    bool Continues(const TBackupOptions& options) const;

private:
    // Whether the task's choice of full runs lets the chain go on, whatever its log.
    bool ChainAllowsMore(const TBackupOptions& options) const;

    TBackupHistoryEntry entry_;
    std::int64_t start_ = 0;
    bool continued_ = false;
    std::wstring path_;
    std::wstring folder_;
};

int ServerCopyHistory::Prepare(CTaskListItem& item, TTask& task, TLogEntry& target, std::wstring& errorText) {
    start_ = CurrentLocalTime64();
    tw::HistoryFiles files;
    if (!tw::PrepareHistoryFiles(item, task, target, errorText, files)) return -1;
    path_ = files.Path;
    folder_ = files.Folder;
    const BackupType type = BackupTypeOf(task.BackupOptions.BackupType);
    if (ReadLastHistoryEntry(path_, entry_) != 0 || BackupTypeOf(entry_.BackupType) != type) {
        entry_.Date = entry_.LastDate = start_;
        entry_.BackupType = StoredBackupType(type);
        entry_.BackupTimes = 0;
        entry_.FileList.clear();
    }
    return 0;
}

bool ServerCopyHistory::Continues(const TBackupOptions& options) const {
    return ChainAllowsMore(options) && !tw::LacksLogIdentity(entry_);
}

bool ServerCopyHistory::ChainAllowsMore(const TBackupOptions& options) const {
    if (entry_.BackupTimes == 0 || entry_.IsFinish == 1) return false;
    switch (BackupTypeOf(options.BackupType)) {
        case BackupType::Full:
            return false;
        case BackupType::Incremental:
            return options.OnlyFirstFullBackupByIncremental ||
                   entry_.BackupTimes <= options.FullBackupTimesByIncremental;
        case BackupType::Differential:
            return options.OnlyFirstFullBackupByDifferential ||
                   entry_.BackupTimes <= options.FullBackupTimesByDifferential;
    }
    return false;
}

int ServerCopyHistory::Dump(CMySQLEngine& source, CBackupToDatabaseCallBack& sink, const TTask& task, TLogEntry& target,
                            std::wstring& errorText) {
    const TBackupOptions& options = task.BackupOptions;
    continued_ = Continues(options);
    if (continued_) {
        std::int64_t end = 0;
        // Without the server's clock the window has no end: the run fails and keeps no history.
        if (source.GetDumpSession().GetServerTime(entry_.TimeZone, end) != 0 || end == 0) return 1;
        const std::int64_t begin =
            BackupTypeOf(options.BackupType) == BackupType::Incremental ? entry_.ServerLastDate : entry_.ServerDate;
        PostGeneralLine(&target, FormatLogText(L"Backing up the datas between %s and %s.",
                                               {tw::LogTimeText(begin), tw::LogTimeText(end)}));
        // Only the selected objects' statements may reach the destination.
        sink.Incremental = 1;
        tw::StartAtChainLogPosition(source.GetBinlogSession(), entry_);
        tw::NoteMissingConsistentPoint(options, target);
        sink.ChainXa().Carry(tw::CarriedChainXa(entry_));
        const int result = source.DumpBinlog(begin, end, &sink, 0, options);
        if (result == 0) {
            entry_.ServerLastDate = end;
            tw::KeepReachedLogPosition(source.GetBinlogSession(), entry_);
            // Recorded only once the run succeeds, as the position is.
            tw::KeepChainXa(sink.ChainXa().State(), entry_);
        } else if (tw::CloseChainOfEndedXa(sink.ChainXa(), entry_, target, errorText)) {
            ReplaceLastHistoryEntry(entry_, folder_, path_);
            // The copy stopped where its chain ended: a failure, not a stop of the run.
            return 1;
        } else if (tw::CloseChainOfPurgedLog(source.GetBinlogSession(), entry_, target)) {
            ReplaceLastHistoryEntry(entry_, folder_, path_);
        }
        return result;
    }
    tw::ExplainChainAfterPurgedLog(entry_, target);
    if (ChainAllowsMore(options)) tw::ExplainChainWithoutLogIdentity(entry_, target);
    tw::BeginChainXa(entry_);
    std::int64_t serverTime = 0;
    const bool wantsTime = BackupTypeOf(options.BackupType) != BackupType::Full;
    const int result = source.Dump(wantsTime ? &serverTime : nullptr, 0, &sink, std::wstring(), 0, options);
    if (result == 0 && wantsTime) {
        entry_.ServerDate = entry_.ServerLastDate = serverTime;
        GetTimeZoneOffsetHours(entry_.TimeZone);
        if (!tw::KeepConsistentLogPosition(source.GetDumpSession(), entry_, target, errorText)) return 1;
        tw::NoteMissingConsistentPoint(options, target);
    }
    return result;
}

void ServerCopyHistory::Record(const TTask& task, TLogEntry& target, std::wstring& errorText) {
    entry_.LastDate = start_;
    if (continued_) {
        ++entry_.BackupTimes;
        entry_.IsFinish = 0;
    } else {
        entry_.Date = start_;
        entry_.BackupTimes = 1;
        const BackupType type = BackupTypeOf(task.BackupOptions.BackupType);
        entry_.BackupType = StoredBackupType(type);
        entry_.IsFinish = type == BackupType::Full ? 1 : 0;
    }
    if (ReplaceLastHistoryEntry(entry_, folder_, path_) != 0)
        PostErrorLine(&target, &errorText, L"Failed to write the backup history!");
}

// Both connections of a run, closed on every way out.
struct CopyConnections {
    CMySQLEngine source;
    CMySQLEngine destination;

    void DisconnectBoth() {
        source.Disconnect();
        destination.Disconnect();
    }
};

// A copy whose source went away: `reason` is the client's, when the dump found the loss.
std::wstring SourceLostLine(const std::wstring& reason) {
    return FormatLogText(L"The connection to the source MySQL server was lost: the copy is incomplete, what the "
                         L"destination ran before the loss stays there.%s",
                         {reason.empty() ? std::wstring() : L" " + reason});
}

int Cancel(CopyConnections& connections, TLogEntry& target) {
    connections.DisconnectBoth();
    return tw::CancelRun(target);
}

// A copy that ends early after it dropped a destination database leaves that database with
// part of the source in it: its line says so, since the database held more before.
void ReportReplacedInPart(const CBackupToDatabaseCallBack& sink, TLogEntry& target, std::wstring& errorText,
                          bool cancelled) {
    for (const std::string& name : sink.DroppedDatabases()) {
        const std::wstring line = FormatLogText(
            L"The destination database %s was dropped before the copy %s and is left partly replaced: "
            L"it holds only what was copied into it before that.",
            {tw::Cp437ToWide(name), cancelled ? L"was stopped" : L"failed"});
        if (cancelled)
            PostGeneralLine(&target, line);
        else
            PostErrorLine(&target, &errorText, line);
    }
}

template <class Sink>
int RunCopy(std::wstring& errorText, CTaskListItem& item, const CopyPlan& plan) {
    errorText.clear();
    tw::RunTask run = tw::CopyRunTask(item);
    const TTask& task = run.Task;
    TLogEntry& target = run.Target;
    tw::RunStop stop;
    ServerCopyHistory history;
    if (KeepsChain(plan) && history.Prepare(item, run.Task, target, errorText) != 0) return -1;

    PostGeneralLine(&target, FormatLogText(L"Connecting to the source MySQL server (%s:%d)... ",
                                           {task.SourceServer.Host, std::to_wstring(task.SourceServer.Port)}));
    if (stop.Requested()) return tw::CancelRun(target);
    CopyConnections connections;
    const tw::TaskStopScope sourceScope(item, connections.source.GetStopper());
    const tw::TaskStopScope destinationScope(item, connections.destination.GetStopper());
    const int sourceConnected = tw::ConnectForRun(connections.source, task.SourceServer, target, errorText, stop);
    if (sourceConnected == 2) return Cancel(connections, target);
    if (sourceConnected != 0) return -1;
    if (stop.Requested()) return Cancel(connections, target);

    Sink sink(&errorText, &item, &target);
    sink.BatchSize = tw::OptionBatchSize();
    sink.StatementDelay = tw::OptionStatementDelay();
    PostGeneralLine(&target,
                    FormatLogText(L"Connecting to the destination MySQL server (%s:%d)... ",
                                  {task.DestinationServer.Host, std::to_wstring(task.DestinationServer.Port)}));
    const int destinationConnected =
        tw::ConnectForRun(connections.destination, task.DestinationServer, target, errorText, stop);
    if (destinationConnected == 2) return Cancel(connections, target);
    if (destinationConnected != 0) {
        connections.DisconnectBoth();
        return -1;
    }
    // Whatever can refuse the copy does so before anything runs, the statements before it too.
    const PlannedCopy planned = PlanCopy(task, item, plan);
    const TBackupOptions& selection = planned.Selection;
    const std::wstring& database = planned.IntoDatabase;
    const tw::CopyDestination destination{&selection, database,
                                          !KeepsChain(plan) || !history.Continues(task.BackupOptions)};
    if (tw::CheckCopyDestination(destination, connections.source, connections.destination, target, errorText) != 0) {
        connections.DisconnectBoth();
        return -1;
    }
    if (stop.Requested()) return Cancel(connections, target);
    if (task.UseSQLCmd && task.UseSQLCmdBegin &&
        RunBeforeScript(connections.source, task.SQLCmdBegin, errorText, target) == 2)
        return Cancel(connections, target);
    if (stop.Requested()) return Cancel(connections, target);
    sink.Destination = &connections.destination;
    PostGeneralLine(&target, plan.startText);

    const std::size_t errorsBefore = errorText.size();
    int dumped = 0;
    if (KeepsChain(plan)) {
        dumped = history.Dump(connections.source, sink, task, target, errorText);
    } else {
        dumped = connections.source.Dump(nullptr, 0, &sink, database, 0, selection);
    }
    // Every way on ends the sink's work on the destination before the connection closes.
    if (dumped != 0) {
        const bool cancelled = sink.Cancelled || stop.Requested();
        // What the destination ran before a failure stays there.
        if (!cancelled) sink.CommitExecuted();
        sink.StopExecuting();
        ReportReplacedInPart(sink, target, errorText, cancelled);
        if (cancelled) return Cancel(connections, target);
        connections.DisconnectBoth();
        const std::wstring lost = tw::LostConnectionReason(connections.source.GetDumpSession());
        PostErrorLine(&target, &errorText, lost.empty() ? plan.errorLine : SourceLostLine(lost));
        return -1;
    }
    const int executed = sink.FinishHeld() != 0 ? 1 : sink.ExecuteQueued();
    sink.StopExecuting();
    if (executed != 0) {
        const bool cancelled = stop.Requested();
        ReportReplacedInPart(sink, target, errorText, cancelled);
        if (cancelled) return Cancel(connections, target);
        PostErrorLine(&target, &errorText, plan.errorLine);
        connections.DisconnectBoth();
        return -1;
    }
    // A source that went away mid-dump cut the copy short: the errors above (with the client's
    // reason) are not objects skipped on the way, so the run did not go on after them.
    if (errorText.size() > errorsBefore && connections.source.Execute(std::string_view("DO 0"), 1, 0) != 0) {
        PostErrorLine(&target, &errorText, SourceLostLine(std::wstring()));
        connections.DisconnectBoth();
        return -1;
    }
    const bool wentOnAfterErrors = tw::ReportDumpErrors(target, errorText, errorsBefore);
    if (KeepsChain(plan)) history.Record(task, target, errorText);
    if (stop.Requested()) return Cancel(connections, target);
    if (task.UseSQLCmd && task.UseSQLCmdEnd &&
        RunAfterScript(connections.source, task.SQLCmdEnd, errorText, target) == 2)
        return Cancel(connections, target);
    connections.DisconnectBoth();
    return wentOnAfterErrors ? -1 : 0;
}

// The name's bytes cut to the server's limit of characters (UTF-8 characters: a byte that
// continues one is never cut from it), without trailing blanks, which the server refuses.
std::string LimitDatabaseName(std::string name) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size(); ++at) {
        const bool continues = (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80;
        if (!continues && ++characters > tw::kMaxDatabaseNameLength) {
            name.resize(at);
            break;
        }
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

}  // namespace

namespace tw {

std::wstring DestinationDatabaseName(CTaskListItem& item, std::int64_t now) {
    std::wstring pattern;
    std::wstring firstDatabase;
    {
        const auto table = LockTaskTable();
        if (!item.Task.ToDestinationNewDB) return item.Task.DestCurDBName;
        pattern = item.Task.DestNewDBName;
        if (!item.Task.BackupOptions.arrDatabase.empty()) firstDatabase = item.Task.BackupOptions.arrDatabase[0].Name;
    }
    // What the user typed is text and goes to the server as UTF-8, the character set the copy
    // speaks; the first database's name is the source's bytes already and goes as it is. The
    // file-name rules of the backup writer fill in the task's name, its host and the time.
    const CBackupToFileCallBack names(nullptr, &item, nullptr);
    constexpr std::wstring_view kDatabase = L"%DATABASE%";
    std::string bytes;
    std::size_t from = 0;
    for (;;) {
        const std::size_t found = pattern.find(kDatabase, from);
        std::wstring piece;
        names.FormatFileName(piece, pattern.substr(from, found == std::wstring::npos ? found : found - from), now, 0);
        bytes += WideToUtf8(piece);
        if (found == std::wstring::npos) break;
        bytes += WideToCp437(firstDatabase);
        from = found + kDatabase.size();
    }
    // Every name passes the engine as the server's bytes widened one to one.
    return Cp437ToWide(LimitDatabaseName(std::move(bytes)));
}

std::optional<std::wstring> NewCopyTaskRefusal(const TTask& task, CMySQLEngine& source, CMySQLEngine& destination) {
    const CopyPlan* plan = PlanOfType(TaskTypeOf(task.Type));
    if (!plan) return std::nullopt;
    CTaskListItem item;
    item.Task = task;
    const PlannedCopy planned = PlanCopy(task, item, *plan);
    return CopyDestinationRefusal({&planned.Selection, planned.IntoDatabase, true}, source, destination);
}

}  // namespace tw

int RunBackupToServerTask(std::wstring& errorText, CTaskManager& /*manager*/, CTaskListItem& item) {
    return RunCopy<CBackupToDatabaseCallBack>(errorText, item, kBackupToServer);
}

int RunBackupToDatabaseTask(std::wstring& errorText, CTaskManager& /*manager*/, CTaskListItem& item) {
    return RunCopy<CBackupToDatabaseCallBack>(errorText, item, kBackupToDatabase);
}

int RunRestoreFromServerTask(std::wstring& errorText, CTaskManager& /*manager*/, CTaskListItem& item) {
    return RunCopy<CRestoreToDatabaseCallBack>(errorText, item, kRestoreFromServer);
}

int RunRestoreFromDatabaseTask(std::wstring& errorText, CTaskManager& /*manager*/, CTaskListItem& item) {
    return RunCopy<CRestoreToDatabaseCallBack>(errorText, item, kRestoreFromDatabase);
}
