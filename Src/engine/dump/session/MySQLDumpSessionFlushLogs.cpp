#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"

int CMySQLDumpSession::FlushLogs() {
    // The refresh command needs no statement parser; servers that refuse it get the statement.
    if (Handle && mysql_refresh(Handle, REFRESH_LOG) == 0) return 0;
    const int result = ExecuteQuery("FLUSH LOGS");
    if (result != 0) Report(DUMP_FAIL_FLUSH_LOGS, "flush logs");
    return result;
}
