// The statements that make a dump see the server in one consistent state: the global read
// lock, the log flush, the table locks, the snapshot transaction, the replica's SQL thread,
// two global buffers and the purge of the binary logs after the dump.
#include <string>
#include <vector>

#include "engine/connection/SqlQuoting.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/dump/session/NamedRow.h"
#include "platform/TextCodec.h"

namespace {

// A database or table counts as selected unless it is marked not selected.
bool Selected(int selectState) { return selectState != 1; }

std::string QualifiedName(const std::wstring& database, const std::wstring& object, bool quote) {
    return tw::QuoteIdentifierIf(tw::WideToCp437(database), quote) + "." +
           tw::QuoteIdentifierIf(tw::WideToCp437(object), quote);
}

void AppendEntry(std::string& list, const std::string& entry) {
    if (!list.empty()) list += ',';
    list += entry;
}

}  // namespace

int CMySQLDumpSession::FlushTablesWithReadLock() {
    // The first flush closes the tables without blocking writers, so that the read lock that
    // follows waits less; the read lock is what makes the dump consistent.
    ExecuteQuery(Settings.MakeSSFromMS ? "FLUSH TABLES" : "FLUSH /*!40101 LOCAL */ TABLES");
    const int result = ExecuteQuery("FLUSH TABLES WITH READ LOCK");
    if (result != 0) Report(DUMP_FAIL_FLUSH_READ_LOCK, "flush read lock");
    return result;
}

int CMySQLDumpSession::StopOrStartSlave(int start) {
    if (start && SlaveStopped == 0) return 0;
    if (!start) SlaveStopped = 0;
    tw::NamedRow status;
    int result = tw::QueryNamedRow(*this, "SHOW SLAVE STATUS", status);
    const std::string running = status.Get("Slave_SQL_Running").value_or(std::string());
    if (start) {
        if (result == 0 && !status.Found()) return 0;
        if (result == 0 && running == "Yes") return -1;
        if (result == 0) result = ExecuteQuery("START SLAVE");
        if (result == 0) SlaveStopped = 0;
    } else {
        // A replica that someone else stopped stays as it is, and is not started afterwards.
        if (result == 0 && status.Found() && running == "No") return 0;
        if (result == 0) result = ExecuteQuery("STOP SLAVE SQL_THREAD");
        if (result == 0) SlaveStopped = 1;
    }
    if (result != 0) Report(DUMP_FAIL_SLAVE_RUN_STOP, "slave run/stop");
    return result;
}

int CMySQLDumpSession::LockSelectedTables(const std::vector<TDatabaseItem>& selection, std::vector<int>& order) {
    order.clear();
    const bool quote = QuoteIdentifiers != 0;
    std::string tables;
    std::string lockEntries;
    for (std::size_t i = 0; i < selection.size(); ++i) {
        const TDatabaseItem& database = selection[i];
        if (!Selected(database.SelectState)) continue;
        order.push_back(static_cast<int>(i));
        for (const TDatabaseObjectItem& table : database.arrTableList) {
            if (!Selected(table.SelectState)) continue;
            const std::string name = QualifiedName(database.Name, table.Name, quote);
            AppendEntry(tables, name);
            AppendEntry(lockEntries, name + " READ");
        }
        // Under LOCK TABLES nothing unlocked can be read: the views are dumped too.
        for (const TDatabaseObjectItem& view : database.arrViewList) {
            if (Selected(view.SelectState))
                AppendEntry(lockEntries, QualifiedName(database.Name, view.Name, quote) + " READ");
        }
    }
    // Both statements would commit the snapshot transaction that already holds every table.
    if (InSnapshot) return 0;
    int result = 0;
    // The server refuses to flush tables this session holds read locks on, so flush first.
    if (Settings.FlushLog && !tables.empty()) result += ExecuteQuery("FLUSH TABLES " + tables);
    if (Settings.LockTables && !lockEntries.empty()) result += ExecuteQuery("LOCK TABLES " + lockEntries);
    if (result != 0) Report(DUMP_FAIL_LOCK_FLUSH_TABLES, "lock/flush tables");
    return result;
}

int CMySQLDumpSession::GetMasterLogFile(std::string& file) {
    file = "null";
    tw::NamedRow status;
    const int result = tw::QueryNamedRow(*this, "SHOW MASTER STATUS", status);
    if (result != 0) {
        Report(DUMP_FAIL_GET_BINLOG, "the server did not say which binary log it writes");
        return result;
    }
    if (status.Found()) file = status.Get("File").value_or("null");
    return 0;
}

int CMySQLDumpSession::StartConsistentSnapshot() {
    // Without SESSION the isolation level holds for this one transaction only, so the
    // connection keeps its own level after the dump.
    const int isolation = ExecuteQuery("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
    const int started = ExecuteQuery("START TRANSACTION /*!40100 WITH CONSISTENT SNAPSHOT */");
    const int result = isolation + started;
    if (result != 0) Report(DUMP_FAIL_START_TRANSACTION, "start transaction");
    if (started == 0) InSnapshot = 1;
    return result;
}

namespace {

// The global's value before this session first changed it (kept only once).
void RememberGlobal(CMySQLDumpSession& session, const char* name, std::string& saved) {
    if (!saved.empty()) return;
    CMySQLDumpSession::FirstValue value;
    if (session.QueryFirstValue(std::string("SELECT @@GLOBAL.") + name, value) == 0 && value.Row && !value.Null)
        saved = value.Text;
}

bool IsDecimal(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

void CMySQLDumpSession::RestoreGlobalSettings() {
    if (IsDecimal(SavedNetBufferLength)) ExecuteQuery("SET GLOBAL NET_BUFFER_LENGTH = " + SavedNetBufferLength);
    if (IsDecimal(SavedMaxAllowedPacket)) ExecuteQuery("SET GLOBAL MAX_ALLOWED_PACKET = " + SavedMaxAllowedPacket);
    SavedNetBufferLength.clear();
    SavedMaxAllowedPacket.clear();
}

int CMySQLDumpSession::SetGlobalNetBufferLength(int length) {
    RememberGlobal(*this, "net_buffer_length", SavedNetBufferLength);
    const int result = ExecuteQuery("SET GLOBAL NET_BUFFER_LENGTH = " + std::to_string(length));
    if (result != 0) Report(DUMP_FAIL_NET_BUFFER, "net buffer");
    return result;
}

int CMySQLDumpSession::SetGlobalMaxAllowedPacket(int size) {
    RememberGlobal(*this, "max_allowed_packet", SavedMaxAllowedPacket);
    const int result = ExecuteQuery("SET GLOBAL MAX_ALLOWED_PACKET = " + std::to_string(size));
    if (result != 0) Report(DUMP_FAIL_MAX_PACKET, "max packet");
    return result;
}

int CMySQLDumpSession::PurgeBinaryLogs(const std::string& file) {
    const int result = ExecuteQuery("PURGE BINARY LOGS TO " + tw::QuoteStringLiteral(file));
    if (result != 0) Report(DUMP_FAIL_DELETE_BINLOG, "delete binlog");
    return result;
}
