// Where replication stood when the dump saw the server, and the statements that turn the
// server a script is replayed on into a replica from that point: read once at the consistent
// point of the dump and written into every script it produces.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/NoCase.h"
#include "engine/binlog/BinlogLogIdentity.h"
#include "engine/connection/SqlQuoting.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/dump/session/NamedRow.h"
#include "engine/dump/session/SessionRows.h"

namespace {

// True only for a non-empty run of ASCII digits. "", "-1" and "12a" are all false. The cast to
// unsigned char keeps isdigit defined for bytes above 127.
bool IsNumber(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// No version comment is ever used here. The receiver's 0, meaning stop, becomes 2, and any other
// answer becomes 0.
int Emit(CMySQLDumpSession& session, const std::string& statement) {
    return session.EmitVersioned(statement, 0) == 0 ? 2 : 0;
}

// MariaDB states the binary-log position of the snapshot itself, which stays right however long
// after START TRANSACTION it is read.
void ReadSnapshotPosition(CMySQLDumpSession& session, CMySQLDumpSession::ReplicationPosition& position) {
    // The rows are name/value pairs with the name in column 0. The position is changed only when
    // both a file and an all-digit offset were found, so callers check File to decide whether to
    // fall back.
    std::string file;
    std::string offset;
    tw::ForEachRow(session, "SHOW STATUS LIKE 'binlog_snapshot_%'", [&](const tw::RowCells& row) {
        if (tw::EqualsNoCaseNarrow(row.At(0), std::string_view("Binlog_snapshot_file"))) file.assign(row.At(1));
        if (tw::EqualsNoCaseNarrow(row.At(0), std::string_view("Binlog_snapshot_position"))) offset.assign(row.At(1));
    });
    if (!file.empty() && IsNumber(offset)) {
        position.File = file;
        position.Position = offset;
    }
}

// Read is set before the query, so a failed read is not repeated later by
// EmitChangeMasterFromMaster. Inside a snapshot the snapshot's own position is preferred. If SHOW
// MASTER STATUS returns no row, File stays empty and the result is 0.
int ReadMasterPosition(CMySQLDumpSession& session) {
    CMySQLDumpSession::ReplicationPosition& position = session.MasterPosition;
    position = {};
    position.Read = true;
    if (session.InSnapshot) {
        ReadSnapshotPosition(session, position);
        if (!position.File.empty()) return 0;
    }
    tw::NamedRow status;
    const int result = tw::QueryNamedRow(session, "SHOW MASTER STATUS", status);
    if (result != 0) {
        session.Report(DUMP_FAIL_SHOW_MASTER_STATUS, "show master staus");
        return result;
    }
    if (!status.Found()) return 0;
    position.File = status.Get("File").value_or(std::string());
    position.Position = status.Get("Position").value_or(std::string());
    return 0;
}

// Relay_Master_Log_File and Exec_Master_Log_Pos give the primary's coordinates of the last event
// this replica executed, which is where another replica of the same primary can start. A server
// that is not a replica returns no row and leaves everything empty.
int ReadSlavePosition(CMySQLDumpSession& session) {
    CMySQLDumpSession::ReplicationPosition& position = session.SlavePosition;
    position = {};
    position.Read = true;
    tw::NamedRow status;
    const int result = tw::QueryNamedRow(session, "SHOW SLAVE STATUS", status);
    if (result != 0) {
        session.Report(DUMP_FAIL_SHOW_SLAVE_STATUS, "show slave staus");
        return result;
    }
    if (!status.Found()) return 0;
    position.Host = status.Get("Master_Host").value_or(std::string());
    position.Port = status.Get("Master_Port").value_or(std::string());
    position.File = status.Get("Relay_Master_Log_File").value_or(std::string());
    position.Position = status.Get("Exec_Master_Log_Pos").value_or(std::string());
    return 0;
}

// "MASTER_LOG_FILE='...', MASTER_LOG_POS=n"; empty when the position is not known.
std::string LogClause(const CMySQLDumpSession::ReplicationPosition& position) {
    // Example: File "log.000003" and Position "154" give MASTER_LOG_FILE='log.000003',
    // MASTER_LOG_POS=154. An empty file or a non-numeric position gives "", so no CHANGE MASTER is
    // written.
    if (position.File.empty() || !IsNumber(position.Position)) return {};
    return "MASTER_LOG_FILE=" + tw::QuoteStringLiteral(position.File) + ", MASTER_LOG_POS=" + position.Position;
}

}  // namespace

// The results are added, so a failure in either read makes the result non-zero. The driver calls
// this once, at the consistent point.
int CMySQLDumpSession::ReadReplicationPositions() {
    MasterPosition = {};
    SlavePosition = {};
    int result = 0;
    if (Settings.MakeSSFromMS) result += ReadMasterPosition(*this);
    if (Settings.MakeNewSSFromOriginalSS) result += ReadSlavePosition(*this);
    return result;
}

// Without a log source the clock stays 0 and the result is 0. A result of 1 from the clock read
// becomes 2, the code the driver returns as a stopped run. Every other outcome is 0, with any
// reason left in ConsistentLogClockFailure.
int CMySQLDumpSession::ReadConsistentLogClock() {
    ConsistentLogClock = 0;
    ConsistentLogClockFailure.clear();
    if (!LogSource) return 0;
    const int read = tw::ReadClockPastCurrentLog(
        *LogSource, [this] { return Stopper && Stopper->Stopped(); }, ConsistentLogClock, ConsistentLogClockFailure);
    // The streams borrowed the stopper; it watches the dump's own connection again.
    if (Stopper && Handle) Stopper->Attach(static_cast<int>(mysql_get_socket(Handle)));
    return read == 1 ? 2 : 0;
}

// Only a failed SHOW MASTER STATUS returns non-zero. Every other failure returns 0, either with
// ConsistentLogFile empty or with the reason in ConsistentLogFailure. All outputs are cleared
// first so that nothing from an earlier call survives.
int CMySQLDumpSession::ReadConsistentLogPosition() {
    ConsistentLogFile.clear();
    ConsistentLogPosition = 0;
    ConsistentLogMade = 0;
    ConsistentLogGtid.clear();
    ConsistentLogFailure.clear();
    ReplicationPosition position;
    if (InSnapshot) ReadSnapshotPosition(*this, position);
    if (position.File.empty()) {
        tw::NamedRow status;
        if (const int result = tw::QueryNamedRow(*this, "SHOW MASTER STATUS", status); result != 0) return result;
        if (!status.Found()) return 0;
        position.File = status.Get("File").value_or(std::string());
        position.Position = status.Get("Position").value_or(std::string());
    }
    // IsNumber accepts any length of digits; from_chars also rejects an offset that does not fit
    // in 64 bits.
    uint64_t offset = 0;
    const std::string& text = position.Position;
    if (position.File.empty() || !IsNumber(text) ||
        std::from_chars(text.data(), text.data() + text.size(), offset).ec != std::errc())
        return 0;
    ConsistentLogFile = position.File;
    ConsistentLogPosition = offset;
    // Read at once, so that a reset after this point cannot lend the chain the next log's identity.
    std::string error;
    if (!LogSource)
        ConsistentLogFailure = "no binary-log stream to read the log's format description";
    else if (tw::ReadLogMadeTime(*LogSource, ConsistentLogFile, ConsistentLogPosition, ConsistentLogMade, error) != 0)
        ConsistentLogFailure = "the format description of " + ConsistentLogFile + " could not be read: " + error;
    // The stream borrowed the stopper; it watches the dump's own connection again.
    if (LogSource && Stopper && Handle) Stopper->Attach(static_cast<int>(mysql_get_socket(Handle)));
    if (!ConsistentLogFailure.empty()) return 0;
    // The clock must be strictly later than the log's made time. For example, a log made at 1000
    // with a clock of 1000 fails, while a clock of 1001 passes. A clock of 0 means it was never
    // read.
    if (ConsistentLogClock == 0)
        ConsistentLogFailure =
            "the server's clock could not be read before the log's place: " + ConsistentLogClockFailure;
    else if (ConsistentLogMade >= ConsistentLogClock)
        ConsistentLogFailure = "the server made " + ConsistentLogFile +
                               " in the second this backup read its place in it, and a reset in that second would "
                               "make a log that looks the same";
    if (!ConsistentLogFailure.empty()) return 0;
    // The GTID is looked up only after the file, offset, made time and clock all passed.
    if (ReadLogGtidPosition(ConsistentLogFile, ConsistentLogPosition, ConsistentLogGtid, error) != 0)
        ConsistentLogFailure = error;
    return 0;
}

// Only servers whose version text contains "MariaDB" are asked. Others give 0 with an empty GTID.
// The result is -1 when the query fails and 1 when there is no row or the value is NULL.
int CMySQLDumpSession::ReadLogGtidPosition(const std::string& file, uint64_t position, std::string& gtid,
                                           std::string& error) {
    gtid.clear();
    const char* server = Handle ? mysql_get_server_info(Handle) : nullptr;
    if (!server || std::string_view(server).find("MariaDB") == std::string_view::npos) return 0;
    const std::string where = file + " at " + std::to_string(position);
    FirstValue value;
    if (QueryFirstValue(
            "SELECT BINLOG_GTID_POS(" + tw::QuoteStringLiteral(file) + ", " + std::to_string(position) + ")", value) !=
        0) {
        error = "the GTID position of " + where + " could not be read: " + mysql_error(Handle);
        return -1;
    }
    if (!value.Row || value.Null) {
        error = "the server knows no GTID position of " + where;
        return 1;
    }
    gtid = value.Text;
    return 0;
}

// Reads the position now only when ReadReplicationPositions did not. An unknown position writes
// nothing and returns 0.
int CMySQLDumpSession::EmitChangeMasterFromMaster() {
    if (!MasterPosition.Read) {
        if (const int result = ReadMasterPosition(*this); result != 0) return result;
    }
    const std::string clause = LogClause(MasterPosition);
    if (clause.empty()) return 0;
    return Emit(*this, "CHANGE MASTER TO " + clause);
}

int CMySQLDumpSession::EmitChangeMasterFromSlave() {
    if (!SlavePosition.Read) {
        if (const int result = ReadSlavePosition(*this); result != 0) return result;
    }
    const std::string clause = LogClause(SlavePosition);
    if (clause.empty()) return 0;
    std::string statement = "CHANGE MASTER TO ";
    // Host and port are added only when the settings ask for them. The port is added only when it
    // is all digits, and each part ends in ", " ahead of the log clause.
    if (Settings.IncludeMasterHostAndPort) {
        if (!SlavePosition.Host.empty())
            statement += "MASTER_HOST=" + tw::QuoteStringLiteral(SlavePosition.Host) + ", ";
        if (IsNumber(SlavePosition.Port)) statement += "MASTER_PORT=" + SlavePosition.Port + ", ";
    }
    return Emit(*this, statement + clause);
}

// STOP SLAVE comes before the CHANGE MASTER statements, so the replayed server is no longer
// replicating when it is repointed. A receiver stop always ends the header with 2. A failed
// position read ends it only when ContinueOnError is off.
int CMySQLDumpSession::WriteScriptHeader() {
    if (EmitHeaderSettings(Charset, Collation) != 0) return 2;
    if (Settings.AddSTOPSLAVEAndSTARTSLAVE && Emit(*this, "STOP SLAVE") != 0) return 2;
    if (Settings.MakeSSFromMS) {
        const int result = EmitChangeMasterFromMaster();
        if (result == 2 || (result != 0 && !ContinueOnError)) return result;
    }
    if (Settings.MakeNewSSFromOriginalSS) {
        const int result = EmitChangeMasterFromSlave();
        if (result == 2 || (result != 0 && !ContinueOnError)) return result;
    }
    return 0;
}

// START SLAVE is written before the session settings are restored, the reverse of the header's
// order.
int CMySQLDumpSession::WriteScriptFooter() {
    if (Settings.AddSTOPSLAVEAndSTARTSLAVE && Emit(*this, "START SLAVE") != 0) return 2;
    return EmitFooterSettings() != 0 ? 2 : 0;
}
