// The entries of a binary-log dump: the engine's, which lends the dump its connection
// settings for the streams, and the session's, which prepares the session, places the
// window in the server's clock and runs it.
#include <cstdlib>

#include "core/NoCase.h"
#include "core/TextHelpers.h"
#include "engine/binlog/BinlogRun.h"
#include "engine/binlog/BinlogStream.h"
#include "engine/files/MySQLCallBackBase.h"
#include "engine/dump/MySQLDumpSession.h"
#include "engine/connection/MySQLEngine.h"
#include "engine/connection/SqlQuoting.h"
#include "engine/connection/SqlTextHelpers.h"
#include "engine/text/UnescapeWideText.h"
#include "engine/text/WideTextHelpers.h"
#include "platform/TextCodec.h"

namespace {

constexpr int64_t kSecondsPerHour = 3600;

// sign(d) times the whole hours in |d|, one more when a part of an hour is left.
int HoursRoundedAway(int64_t seconds) {
    // Example: -5400 seconds gives magnitude 5400, one whole hour with 1800 seconds left, so 2
    // hours and a result of -2; exactly 3600 gives 1.
    const int64_t magnitude = seconds < 0 ? -seconds : seconds;
    int64_t hours = magnitude / kSecondsPerHour;
    if (magnitude % kSecondsPerHour != 0) ++hours;
    return static_cast<int>(seconds < 0 ? -hours : hours);
}

}  // namespace

// Sets hours to 0, then fills it from @@time_zone. SYSTEM is measured by comparing the server's
// clock under its own zone and under UTC; an offset text such as "+05:30" is read instead. Returns
// -1 when a query or parse fails.
int CMySQLDumpSession::GetServerTimeZoneOffset(int& hours) {
    hours = 0;
    FirstValue zone;
    // A missing row, a NULL or an empty text all count as failure.
    if (QueryFirstValue("SELECT @@time_zone", zone) != 0 || !zone.Row || zone.Null || zone.Text.empty()) return -1;
    if (tw::EqualsAsciiNoCase(std::string_view(zone.Text), std::string_view("SYSTEM"))) {
        std::string local, utc;
        if (QueryServerNow(local) != 0) return -1;
        // The session's zone is saved in a user variable so that it can be put back after the UTC
        // reading.
        if (ExecuteQuery("SET @GET_TIME_ZONE=@@time_zone") != 0 || DrainResults() != 0) return -1;
        if (ExecuteQuery("SET time_zone='+00:00'") != 0 || DrainResults() != 0) return -1;
        const int second = QueryServerNow(utc);
        // The zone is put back before the UTC reading's result is judged, so a failed reading does
        // not leave the session at UTC.
        if (ExecuteQuery("SET time_zone=@GET_TIME_ZONE") == 0) DrainResults();
        int64_t localTime = 0, utcTime = 0;
        if (second != 0 || ParseDateTimeText(local, localTime) != 0 || ParseDateTimeText(utc, utcTime) != 0) return -1;
        // Example: local 12:30:00 and UTC 10:00:00 differ by 9000 seconds, which rounds away to 3
        // hours.
        hours = HoursRoundedAway(localTime - utcTime);
        return 0;
    }
    // The sign comes from the first character, which is always removed; the hours are the digits
    // before the colon, and the minutes are dropped. For example, "+05:30" gives 5 and "-03:00"
    // gives -3.
    std::wstring text = FlattenAndTrim(tw::Cp437ToWide(zone.Text));
    if (text.empty()) return 0;
    const int sign = text.front() == L'-' ? -1 : 1;
    text.erase(0, 1);
    std::wstring head, rest;
    // A text without a colon still succeeds, with hours left at 0.
    if (SplitAtFirst(std::wstring_view(text), std::wstring_view(L":"), head, rest) != 0) return 0;
    hours = sign * static_cast<int>(std::wcstol(head.c_str(), nullptr, 10));
    return 0;
}

// Asks the server for the GTID at `file` and `position`. An empty file name or a failed query
// gives -1; no row or a NULL gives an empty gtid and 0.
int CMySQLDumpSession::ReadLogGtidPosition(const std::string& file, uint64_t position, std::string& gtid) {
    gtid.clear();
    FirstValue value;
    if (file.empty() ||
        QueryFirstValue("SELECT BINLOG_GTID_POS(" + tw::QuoteStringLiteral(file) + ", " + std::to_string(position) + ")",
                        value) != 0)
        return -1;
    if (value.Row && !value.Null) gtid = value.Text;
    return 0;
}

int CMySQLDumpSession::RunBinlogDump(TBackupOptions options, int64_t start, int64_t end, int callerOffsetHours,
                                     CMySQLCallBackBase* receiver, int scriptOutput) {
    // Receiver is set only for this run; the early failure path below clears it again.
    Receiver = receiver;
    BinlogStartPurged = false;
    BinlogStartReplaced = false;
    BinlogUnreplayable = false;
    BinlogReachedGtid.clear();
    int serverOffset = 0;
    if (GetServerTimeZoneOffset(serverOffset) != 0) {
        Report(DUMP_FAIL_SERVER_TIME, "Get server current time");
        Receiver = nullptr;
        // A stop seen through the stopper returns 2, which outranks the failure code 1.
        return Stopper && Stopper->Stopped() ? 2 : 1;
    }
    // The window arrives in the caller's clock and moves into the server's. Example: server +2 and
    // caller -1 give 3 hours, so 10800 seconds are added to both ends.
    const int64_t shift = static_cast<int64_t>(static_cast<int32_t>((serverOffset - callerOffsetHours) * 3600));
    start += shift;
    end += shift;

    ScriptOutput = scriptOutput;
    Settings = options.AdvancedSettings;
    QuoteIdentifiers = Settings.QuoteWithSimplePoint;
    ContinueOnError = Settings.ContinueEvenIfError;
    // A custom terminator is unescaped as wide text and then narrowed to code page 437; otherwise
    // lines end with CRLF.
    if (Settings.UseLinesTerminated) {
        std::wstring terminator;
        UnescapeWideText(Settings.LinesTerminated, terminator);
        LineTerminator = tw::WideToCp437(terminator);
    } else {
        LineTerminator = "\r\n";
    }
    GetConnectionCollation(Collation);

    // Every way out below restores what the session changed; a stop through the stopper
    // makes the failures it caused a stop.
    auto finish = [this](int result) {
        RestoreSessionSettings();
        return Stopper && Stopper->Stopped() ? 2 : result;
    };
    // With ContinueOnError set, the failure of any step is ignored and the next step runs.
    const auto failed = [this](int result) { return result != 0 && !ContinueOnError; };
    if (Settings.SetConnectionCharacterSet && failed(SetSessionCharset(Charset))) return finish(1);
    if (Settings.SetTimeZoneAsUTC && failed(SetTimeZoneUtc())) return finish(1);
    if (failed(DisableUniqueChecks()) || failed(DisableForeignKeyChecks()) || failed(SetSqlModeNoAutoValueOnZero()) ||
        failed(DisableSqlNotes()))
        return finish(1);
    if (Settings.SetNetBuffer && failed(SetGlobalNetBufferLength(Settings.NetBufferLength))) return finish(1);
    if (Settings.SetMaxPacket && failed(SetGlobalMaxAllowedPacket(Settings.MaxPacketSize))) return finish(1);
    // StopOrStartSlave(0) stops the replica before the read lock and the log flush.
    if (Settings.MakeNewSSFromOriginalSS && failed(StopOrStartSlave(0))) return finish(1);
    if ((Settings.MakeSSFromMS || (Settings.SingleTransaction && Settings.FlushLog)) &&
        failed(FlushTablesWithReadLock()))
        return finish(1);
    // Example: SingleTransaction without FlushLog or DelMasterLogs asks for no flush, and neither
    // does MakeSSFromMS without FlushLog or DelMasterLogs.
    const bool flushAsked =
        Settings.MakeSSFromMS || Settings.DelMasterLogs || (Settings.SingleTransaction && Settings.FlushLog);
    if (flushAsked && (Settings.FlushLog || Settings.DelMasterLogs) && failed(FlushLogs())) return finish(1);

    // The progress total is the window's length in seconds.
    if (Receiver) Receiver->OnProgress(DUMP_PROGRESS_TOTAL, static_cast<int>(static_cast<uint32_t>(end - start)));
    // The reached file and position are cleared so that they hold only what this run reaches.
    BinlogReachedFile.clear();
    BinlogReachedPosition = 0;
    tw::BinlogRun run(*this, start, end);
    const int result = run.Run();
    // The replica started again here reports its own failure; every other exit restarts it
    // through RestoreSessionSettings.
    if (result == 0 && Settings.MakeNewSSFromOriginalSS && SlaveStopped && failed(StopOrStartSlave(1) == 0 ? 0 : 1))
        return finish(1);
    return finish(result);
}

// Lends the engine's connection settings, known-hosts path and stopper to a stream source on this
// stack frame, runs the dump, and then clears the session's pointer before the source is
// destroyed.
int CMySQLEngine::DumpBinlog(int64_t start, int64_t end, int callerOffsetHours, CMySQLCallBackBase* receiver,
                             int scriptOutput, TBackupOptions options) {
    // Without a connection the call returns 1 and leaves the session as it is.
    if (!Connected) return 1;
    CBinlogStreamSource source(Connection.Connection, Connection.Tunnel.GetKnownHostsPath(), Stopper);
    DumpSession.BinlogSource = &source;
    const int result =
        DumpSession.RunBinlogDump(std::move(options), start, end, callerOffsetHours, receiver, scriptOutput);
    DumpSession.BinlogSource = nullptr;
    // The streams borrowed the stopper; it watches this engine's own connection again.
    Stopper->Attach(static_cast<int>(mysql_get_socket(&Handle)));
    return result;
}
