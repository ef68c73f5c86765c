// A full dump from start to end: the session prepared for a consistent read, the replication
// position and the server's clock taken once at the consistent point, the selection matched
// with the live catalogue, one output or one per database written, the replication steps
// finished, and the session put back as it was on every way out.
#include <mysql.h>

#include <string>
#include <vector>

#include "engine/dump/objects/SequenceDumper.h"
#include "engine/dump/objects/TablespaceDumper.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/text/UnescapeWideText.h"
#include "platform/TextCodec.h"

namespace {

// The connection's automatic reconnect, off for the dump: a silent reconnect would go on
// without the locks, the snapshot and the session variables the dump relies on.
class ReconnectOff {
public:
    explicit ReconnectOff(MYSQL* handle) : handle_(handle) {
        if (!handle_) return;
        mysql_get_option(handle_, MYSQL_OPT_RECONNECT, &saved_);
        my_bool off = 0;
        mysql_options(handle_, MYSQL_OPT_RECONNECT, &off);
    }
    ~ReconnectOff() {
        if (handle_) mysql_options(handle_, MYSQL_OPT_RECONNECT, &saved_);
    }
    ReconnectOff(const ReconnectOff&) = delete;
    ReconnectOff& operator=(const ReconnectOff&) = delete;

private:
    MYSQL* handle_;
    my_bool saved_ = 0;
};

std::string LineTerminatorOf(const TAdvancedSettings& settings) {
    if (!settings.UseLinesTerminated) return "\r\n";
    std::wstring decoded;
    UnescapeWideText(settings.LinesTerminated, decoded);
    return tw::WideToCp437(decoded);
}

}  // namespace

int CMySQLDumpSession::RunDump(const std::wstring& newDatabaseName, int64_t* serverTime, const TBackupOptions& options,
                               int perDatabaseFiles, CMySQLCallBackBase* receiver, int scriptOutput) {
    const TAdvancedSettings& settings = options.AdvancedSettings;
    ScriptOutput = scriptOutput;
    Receiver = receiver;
    Settings = settings;
    QuoteIdentifiers = settings.QuoteWithSimplePoint;
    ContinueOnError = settings.ContinueEvenIfError;
    LineTerminator = LineTerminatorOf(settings);
    MasterPosition = {};
    SlavePosition = {};
    ConsistentLogFile.clear();
    ConsistentLogPosition = 0;
    InSnapshot = 0;
    // Without a requested character set the whole dump speaks the server's UTF-8: it holds every
    // name the catalogue has and every value of every column's own character set, whereas the
    // server's or a table's default set turns what it lacks into "?".
    if (NoCharset) UseUtf8ForDump();
    GetConnectionCollation(Collation);
    const ReconnectOff reconnectOff(Handle);

    // The end of every run: the snapshot released and the session as it was.
    const auto finish = [&](int result) {
        if (InSnapshot) ExecuteQuery("ROLLBACK");
        InSnapshot = 0;
        RestoreSessionSettings();
        return result;
    };
    const auto failed = [&](int result) { return result != 0 && !ContinueOnError; };

    if (settings.SetConnectionCharacterSet && failed(SetSessionCharset(Charset))) return finish(1);
    if (settings.SetTimeZoneAsUTC && failed(SetTimeZoneUtc())) return finish(1);
    if (failed(DisableUniqueChecks()) || failed(DisableForeignKeyChecks()) || failed(SetSqlModeNoAutoValueOnZero()) ||
        failed(DisableSqlNotes()))
        return finish(1);
    if (settings.SetNetBuffer && failed(SetGlobalNetBufferLength(settings.NetBufferLength))) return finish(1);
    if (settings.SetMaxPacket && failed(SetGlobalMaxAllowedPacket(settings.MaxPacketSize))) return finish(1);
    if (settings.MakeNewSSFromOriginalSS && failed(StopOrStartSlave(0))) return finish(1);

    const bool snapshot = settings.SingleTransaction != 0;
    if ((settings.MakeSSFromMS || (snapshot && settings.FlushLog)) && failed(FlushTablesWithReadLock()))
        return finish(1);
    // Under a snapshot the logs are flushed here, once: a flush inside it would commit it.
    if ((settings.MakeSSFromMS || settings.DelMasterLogs || (snapshot && settings.FlushLog)) &&
        (settings.FlushLog || settings.DelMasterLogs) && failed(FlushLogs()))
        return finish(1);
    std::string masterLogFile = "null";
    if (settings.DelMasterLogs && failed(GetMasterLogFile(masterLogFile))) return finish(1);

    // The clock is read before the snapshot: the next incremental window then overlaps this
    // dump rather than leaving a gap after it. Before it, the server's clock has to pass the
    // second its log was made in, so that no reset can repeat that log's identity.
    if (serverTime && ReadConsistentLogClock() == 2) return finish(2);
    if (serverTime) {
        int64_t now = 0;
        if (GetServerTimeLocal(now) != 0) {
            Report(DUMP_FAIL_SERVER_TIME, "Get server current time");
            return finish(1);
        }
        *serverTime = now;
    }
    if (snapshot && failed(StartConsistentSnapshot())) return finish(1);
    if (failed(ReadReplicationPositions())) return finish(1);
    // A position that cannot be read leaves the next window to the clock.
    if (serverTime) ReadConsistentLogPosition();
    if (snapshot && failed(UnlockTables())) return finish(1);

    std::vector<TDatabaseItem> selection;
    const int total = ResolveSelection(options, selection, options.BackupNewDatabases, options.DefaultBackupRecords,
                                       options.DefaultBackupStruct);
    if (failed(AnyDatabaseSelected(selection) ? 0 : 1)) return finish(1);
    std::vector<int> order;
    // A lock failure is reported there and does not end the dump.
    const int locked = LockSelectedTables(selection, order);
    tw::OrderBySequenceUse(*this, selection, order);
    // Table locks alone fix the selected tables only once they are granted: every change to
    // them before that point is committed, every later one waits for the dump.
    const bool readLock = settings.MakeSSFromMS || (snapshot && settings.FlushLog);
    if (serverTime && !InSnapshot && !readLock && settings.LockTables && locked == 0) ReadConsistentLogPosition();
    if (Receiver && Receiver->OnProgress(DUMP_PROGRESS_TOTAL, total) == 0) return finish(2);

    // Inside the snapshot every table is flushed already; a flush per table would commit it.
    TBackupOptions dumpOptions = options;
    if (InSnapshot) dumpOptions.AdvancedSettings.FlushLog = 0;

    if (perDatabaseFiles) {
        // Each file says how many the backup has, so that a restore misses none of them.
        if (Receiver && Receiver->OnProgress(DUMP_PROGRESS_FILES, static_cast<int>(order.size())) == 0)
            return finish(2);
        for (const int index : order) {
            const TDatabaseItem& database = selection[index];
            const std::string name = tw::WideToCp437(database.Name);
            Report(DUMP_EVT_FILE_BEGIN, name);
            int result = WriteScriptHeader();
            if (result == 0) result = tw::TablespaceDumper(*this).DumpTablespacesForDatabase(dumpOptions, name);
            if (result == 0) result = DumpDatabase(dumpOptions, database, 1, newDatabaseName);
            if (result == 0) result = WriteScriptFooter();
            if (result != 0) return finish(result);
            Report(DUMP_EVT_FILE_END, name);
        }
    } else {
        int result = WriteScriptHeader();
        if (result == 0)
            result = tw::TablespaceDumper(*this).DumpTablespacesForSelection(selection, dumpOptions, order);
        for (std::size_t i = 0; result == 0 && i < order.size(); ++i)
            result = DumpDatabase(dumpOptions, selection[order[i]], 0, newDatabaseName);
        for (std::size_t i = 0; result == 0 && i < order.size(); ++i)
            result = DumpDatabase(dumpOptions, selection[order[i]], 2, newDatabaseName);
        if (result == 0) result = WriteScriptFooter();
        if (result != 0) return finish(result);
    }

    if (settings.MakeNewSSFromOriginalSS && SlaveStopped) {
        const int restarted = StopOrStartSlave(1);
        // Running again already: someone restarted it during the dump, so the position the
        // script holds may not be where the replica stood.
        if (restarted == -1) Report(DUMP_FAIL_SLAVE_RUN_STOP, "slave run/stop");
        if (failed(restarted)) return finish(1);
    }
    // With binary logging off there is no log to purge.
    if (settings.DelMasterLogs && masterLogFile != "null" && failed(PurgeBinaryLogs(masterLogFile))) return finish(1);
    return finish(0);
}
