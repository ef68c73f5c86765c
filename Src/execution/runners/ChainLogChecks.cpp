// The run-log notes of a backup chain whose binary-log position is not exact or is gone.
#include "core/records/BackupKinds.h"
#include "core/text/TextHelpers.h"
#include "engine/dump/binlogrun/BinlogChainEnd.h"
#include "engine/dump/binlogrun/BinlogSession.h"
#include "engine/files/ReceiverHelpers.h"
#include "execution/runners/RunnerSupport.h"
#include "platform/TextCodec.h"

namespace tw {

namespace {

// A closed chain that keeps its log name but no position could not read on (its log was lost,
// or an XA transaction it could not carry ended it): nothing else closes a chain that way.
bool LostItsLog(const TBackupHistoryEntry& entry) {
    // Both closing functions below write exactly this shape. They put "?" when no file name is
    // known, so the empty-name test cannot miss a chain they closed.
    return entry.IsFinish == 1 && !entry.ServerLastLogFile.empty() && entry.ServerLastLogPos == 0;
}

}  // namespace

// Posts nothing for a full backup task, or when any one of the three advanced settings tested here
// is on.
void NoteMissingConsistentPoint(const TBackupOptions& options, TLogEntry& target) {
    if (BackupTypeOf(options.BackupType) == BackupType::Full) return;
    const TAdvancedSettings& settings = options.AdvancedSettings;
    if (settings.SingleTransaction || settings.MakeSSFromMS || settings.LockTables) return;
    PostGeneralLine(&target,
                    L"This backup chain has no consistent point: its full backup takes neither a snapshot nor "
                    L"locks, so changes made while it ran may be applied again by the chain's next backup.");
}

// Returns false when BinlogChainEndNote gives no note for ChainEnded. Otherwise it marks the entry
// closed in the shape LostItsLog matches. The file name comes from the entry, else from the
// session's start file, else "?". The caller writes the entry back. The line is a general one, so
// the run's result is left as the dump returned it.
bool CloseChainOfPurgedLog(const BinlogSession& binlog, TBackupHistoryEntry& entry, TLogEntry& target) {
    const wchar_t* why = BinlogChainEndNote(binlog.ChainEnded);
    if (!why) return false;
    if (entry.ServerLastLogFile.empty()) entry.ServerLastLogFile = Cp437ToWide(binlog.StartFile);
    if (entry.ServerLastLogFile.empty()) entry.ServerLastLogFile = L"?";
    entry.ServerLastLogPos = 0;
    entry.ServerLastLogGtid.clear();
    entry.IsFinish = 1;
    PostGeneralLine(
        &target, FormatLogText(std::wstring(why) + L" The next run of this task begins a new chain with a full backup.",
                               {entry.ServerLastLogFile}));
    return true;
}

namespace {

// Empty for None, and for any value the switch does not list. MostCarried fills the limit in both
// "too many" messages.
std::wstring XaChainEndReason(const EmptyXaHold& hold) {
    const std::wstring most = std::to_wstring(EmptyXaHold::MostCarried());
    switch (hold.Ended()) {
        case EmptyXaHold::ChainEnd::None:
            break;
        case EmptyXaHold::ChainEnd::CommitOfEarlierTransaction:
            return FormatLogText(
                L"The source committed the XA transaction %s, which was prepared before this backup chain began: "
                L"neither the chain's full backup nor any later backup of it holds its changes, and the server does "
                L"not tell which databases they are of, so the chain cannot go on.",
                {StatementForLog(hold.EndedXid())});
        case EmptyXaHold::ChainEnd::TooManyLeftOut:
            return FormatLogText(L"This backup chain would have to carry more than %s XA transactions of objects it "
                                 L"does not back up, prepared and not yet ended on the source: the chain cannot go on.",
                                 {most});
        case EmptyXaHold::ChainEnd::TooManyPrepared:
            return FormatLogText(L"This backup chain would have to carry more than %s XA transactions its backups "
                                 L"left prepared and the source has not yet ended: the chain cannot go on.",
                                 {most});
    }
    return {};
}

}  // namespace

// Unlike a purged log, this posts an error line and adds it to errorText. ServerCopyHistory::Dump
// then writes the entry and fails the run.
bool CloseChainOfEndedXa(const EmptyXaHold& hold, TBackupHistoryEntry& entry, TLogEntry& target,
                         std::wstring& errorText) {
    const std::wstring why = XaChainEndReason(hold);
    if (why.empty()) return false;
    // Closed as a chain that lost its log is: the next run begins a new one and says why.
    if (entry.ServerLastLogFile.empty()) entry.ServerLastLogFile = L"?";
    entry.ServerLastLogPos = 0;
    entry.ServerLastLogGtid.clear();
    entry.IsFinish = 1;
    PostErrorLine(&target, &errorText,
                  why + L" This run keeps no backup. The next run of this task begins a new chain with a full backup.");
    return true;
}

// An open chain with a log file and position but ServerLastLogMade zero.
// ServerCopyHistory::Continues refuses to go on from it, so the run dumps whole.
bool LacksLogIdentity(const TBackupHistoryEntry& entry) {
    return entry.IsFinish != 1 && !entry.ServerLastLogFile.empty() && entry.ServerLastLogPos != 0 &&
           entry.ServerLastLogMade == 0;
}

// Called only on a run that does not continue, and only when the chain would otherwise allow more
// fragments; it posts only for the entry LacksLogIdentity matches.
void ExplainChainWithoutLogIdentity(const TBackupHistoryEntry& previous, TLogEntry& target) {
    if (!LacksLogIdentity(previous)) return;
    PostGeneralLine(&target,
                    FormatLogText(L"The last backup chain was recorded by an earlier version of this program, which "
                                  L"kept nothing that tells the binary log %s it goes on from apart from a log reset since: "
                                  L"this run begins a new chain with a full backup.",
                                  {previous.ServerLastLogFile}));
}

// Posts only for an entry that a closing function above ended, which the next run reads back as
// its previous entry.
void ExplainChainAfterPurgedLog(const TBackupHistoryEntry& previous, TLogEntry& target) {
    if (!LostItsLog(previous)) return;
    PostGeneralLine(&target, L"The last backup chain could not go on, as its last run said: this run begins a new "
                             L"chain with a full backup.");
}

}  // namespace tw
