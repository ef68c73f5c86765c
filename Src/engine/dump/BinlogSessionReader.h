// A binary-log dump over a dump session: prepares the session as a full dump does, places the
// window in the server's clock, runs it (BinlogRun) and puts the session back. What the run
// starts from and reaches stays in the session, where the caller sets and reads it.
#pragma once

#include <cstdint>

#include "core/SelectionRecords.h"

class CBinlogStreamSource;
class CMySQLCallBackBase;
class CMySQLDumpSession;

namespace tw {

class BinlogSessionReader {
public:
    explicit BinlogSessionReader(CMySQLDumpSession& session) : session_(session) {}

    // The statements of the binary log whose transactions committed in [start, end) (seconds
    // since 1970 in the caller's clock, moved into the server's by the difference of the two
    // UTC offsets), read through the connections `source` opens: 0 finished, 1 failed, 2
    // stopped.
    int Run(CBinlogStreamSource& source, TBackupOptions options, int64_t start, int64_t end, int callerOffsetHours,
            CMySQLCallBackBase* receiver, int scriptOutput);
    // The server's offset from UTC in whole hours: 0, or -1 when it could not be had.
    int GetServerTimeZoneOffset(int& hours);

private:
    CMySQLDumpSession& session_;
};

}  // namespace tw
