// The entries of a binary-log run: the engine's, which lends the run its connection settings
// for the streams, and the session's, which prepares the dump session and runs the window.
#include "engine/dump/binlogrun/BinlogSession.h"

#include "core/text/TextHelpers.h"
#include "engine/binlog/BinlogDecoder.h"
#include "engine/binlog/BinlogStream.h"
#include "engine/connection/SqlTextHelpers.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/dump/binlogrun/BinlogRun.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/text/UnescapeWideText.h"
#include "engine/text/WideTextHelpers.h"
#include "platform/TextCodec.h"

namespace tw {

bool BinlogSession::PrepareSession() {
    const TAdvancedSettings& settings = session_.Settings;
    const auto failed = [this](int result) { return result != 0 && !session_.ContinueOnError; };
    if (settings.SetConnectionCharacterSet && failed(session_.SetSessionCharset(session_.Charset))) return false;
    if (settings.SetTimeZoneAsUTC && failed(session_.SetTimeZoneUtc())) return false;
    if (failed(session_.DisableUniqueChecks()) || failed(session_.DisableForeignKeyChecks()) ||
        failed(session_.SetSqlModeNoAutoValueOnZero()) || failed(session_.DisableSqlNotes()))
        return false;
    if (settings.SetNetBuffer && failed(session_.SetGlobalNetBufferLength(settings.NetBufferLength))) return false;
    if (settings.SetMaxPacket && failed(session_.SetGlobalMaxAllowedPacket(settings.MaxPacketSize))) return false;
    if (settings.MakeNewSSFromOriginalSS && failed(session_.StopOrStartSlave(0))) return false;
    if ((settings.MakeSSFromMS || (settings.SingleTransaction && settings.FlushLog)) &&
        failed(session_.FlushTablesWithReadLock()))
        return false;
    const bool flushAsked =
        settings.MakeSSFromMS || settings.DelMasterLogs || (settings.SingleTransaction && settings.FlushLog);
    return !(flushAsked && (settings.FlushLog || settings.DelMasterLogs) && failed(session_.FlushLogs()));
}

int BinlogSession::RunBinlogDump(CBinlogStreamSource& source, TBackupOptions options, int64_t start, int64_t end,
                                 CMySQLCallBackBase* receiver, int scriptOutput) {
    session_.Receiver = receiver;
    ChainEnded = BinlogChainEnd::None;
    ReachedMade = 0;
    ReachedGtid.clear();
    ReachedSeen = 0;
    // The window's bounds and the events' times are both instants: an offset between zones
    // (whole hours at that, a daylight-saving hour or a half-hour zone off) would move the
    // window past transactions of its own.

    session_.ScriptOutput = scriptOutput;
    session_.Settings = options.AdvancedSettings;
    const TAdvancedSettings& settings = session_.Settings;
    session_.QuoteIdentifiers = settings.QuoteWithSimplePoint;
    session_.ContinueOnError = settings.ContinueEvenIfError;
    if (settings.UseLinesTerminated) {
        std::wstring terminator;
        UnescapeWideText(settings.LinesTerminated, terminator);
        session_.LineTerminator = tw::WideToCp437(terminator);
    } else {
        session_.LineTerminator = "\r\n";
    }
    session_.GetConnectionCollation(session_.Collation);

    // Every way out below restores what the session changed; a stop through the stopper
    // makes the failures it caused a stop.
    auto finish = [this](int result) {
        session_.RestoreSessionSettings();
        return session_.Stopper && session_.Stopper->Stopped() ? 2 : result;
    };
    if (!PrepareSession()) return finish(1);

    if (session_.Receiver)
        session_.Receiver->OnProgress(DUMP_PROGRESS_TOTAL, static_cast<int>(static_cast<uint32_t>(end - start)));
    ReachedFile.clear();
    ReachedPosition = 0;
    if (session_.Receiver)
        session_.Receiver->FollowServerNames(session_.ServerNameCase(),
                                             [this](std::string_view name) { return session_.FoldServerName(name); });
    tw::BinlogRun run(*this, source, start, end);
    const int result = run.Run();
    // The replica started again here reports its own failure; every other exit restarts it
    // through RestoreSessionSettings.
    if (result == 0 && settings.MakeNewSSFromOriginalSS && session_.SlaveStopped &&
        session_.StopOrStartSlave(1) != 0 && !session_.ContinueOnError)
        return finish(1);
    return finish(result);
}

}  // namespace tw

int CMySQLEngine::DumpBinlog(int64_t start, int64_t end, CMySQLCallBackBase* receiver, int scriptOutput,
                             TBackupOptions options) {
    if (!Connected) return 1;
    CBinlogStreamSource source(Connection.Connection, Connection.Tunnel.GetKnownHostsPath(), Stopper);
    source.ReadTimeoutSeconds = Connection.ReadTimeoutSeconds;
    const int result =
        Binlog.RunBinlogDump(source, std::move(options), start, end, receiver, scriptOutput);
    // The streams borrowed the stopper; it watches this engine's own connection again.
    Stopper->Attach(static_cast<int>(mysql_get_socket(&Handle)));
    return result;
}
