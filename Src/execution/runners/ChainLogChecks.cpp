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

// A closed chain that keeps its log name but no position could not read on from that log:
// nothing else closes a chain that way.
bool LostItsLog(const TBackupHistoryEntry& entry) {
    return entry.IsFinish == 1 && !entry.ServerLastLogFile.empty() && entry.ServerLastLogPos == 0;
}

}  // namespace

void NoteMissingConsistentPoint(const TBackupOptions& options, TLogEntry& target) {
    if (BackupTypeOf(options.BackupType) == BackupType::Full) return;
    const TAdvancedSettings& settings = options.AdvancedSettings;
    if (settings.SingleTransaction || settings.MakeSSFromMS || settings.LockTables) return;
    PostGeneralLine(&target,
                    L"This backup chain has no consistent point: its full backup takes neither a snapshot nor "
                    L"locks, so changes made while it ran may be applied again by the chain's next backup.");
}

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

void ExplainChainAfterPurgedLog(const TBackupHistoryEntry& previous, TLogEntry& target) {
    if (!LostItsLog(previous)) return;
    PostGeneralLine(&target,
                    FormatLogText(L"The last backup chain could not go on from the binary log %s (purged, "
                                  L"reset, renamed, or holding a LOAD DATA or a change the chain cannot carry, as its "
                                  L"last run said): this run "
                                  L"begins a new chain with a full backup.",
                                  {previous.ServerLastLogFile}));
}

}  // namespace tw
