// The run-log notes of a backup chain whose binary-log position is not exact or is gone.
#include "core/TextHelpers.h"
#include "engine/dump/MySQLDumpSession.h"
#include "engine/files/ReceiverHelpers.h"
#include "execution/RunnerSupport.h"
#include "platform/TextCodec.h"

namespace tw {

namespace {

// A closed chain that keeps its log name but no position lost that log: nothing else
// closes a chain that way.
bool LostItsLog(const TBackupHistoryEntry& entry) {
    return entry.IsFinish == 1 && !entry.ServerLastLogFile.empty() && entry.ServerLastLogPos == 0;
}

}  // namespace

void NoteMissingConsistentPoint(const TBackupOptions& options, TLogEntry& target) {
    // Only backup types 1 and 2 get the note; every other type returns without posting anything.
    if (options.BackupType != 1 && options.BackupType != 2) return;
    const TAdvancedSettings& settings = options.AdvancedSettings;
    // Any one of SingleTransaction, MakeSSFromMS or LockTables is enough to skip the note.
    if (settings.SingleTransaction || settings.MakeSSFromMS || settings.LockTables) return;
    PostGeneralLine(&target,
                    L"This backup chain has no consistent point: its full backup takes neither a snapshot nor "
                    L"locks, so changes made while it ran may be applied again by the chain's next backup.");
}

bool CloseChainOfPurgedLog(const CMySQLDumpSession& session, TBackupHistoryEntry& entry, TLogEntry& target) {
    if (!session.BinlogStartPurged) return false;
    // A log name the entry already holds is kept. Only an empty one takes the session's start
    // file, converted from code page 437.
    if (entry.ServerLastLogFile.empty()) entry.ServerLastLogFile = Cp437ToWide(session.BinlogStartFile);
    // The "?" keeps the name non-empty, so LostItsLog still recognizes this closed chain on the
    // next run.
    if (entry.ServerLastLogFile.empty()) entry.ServerLastLogFile = L"?";
    // Position 0 together with IsFinish 1 is the mark that ExplainChainAfterPurgedLog tests for on
    // the next run.
    entry.ServerLastLogPos = 0;
    entry.IsFinish = 1;
    PostGeneralLine(&target, FormatLogText(L"The binary log %s that this backup chain goes on from has been purged "
                                           L"from the server: the chain cannot go on. The next run of this task "
                                           L"begins a new chain with a full backup.",
                                           {entry.ServerLastLogFile}));
    // Returning true tells the caller that the entry was changed and the chain closed.
    return true;
}

void ExplainChainAfterPurgedLog(const TBackupHistoryEntry& previous, TLogEntry& target) {
    // Looks at the previous run's entry, so the note appears in the run that starts the new chain.
    if (!LostItsLog(previous)) return;
    PostGeneralLine(&target, FormatLogText(L"The binary log %s where the last backup chain stopped has been purged "
                                           L"from the server: this run begins a new chain with a full backup.",
                                           {previous.ServerLastLogFile}));
}

}  // namespace tw
