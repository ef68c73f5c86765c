// The binary-log run of an engine: what a chain's next window starts from, where a run stopped
// and why a chain cannot go on, kept between the caller and the run (BinlogRun), which reads the
// log over the engine's dump session. A run prepares the session as a full dump does, reads the
// window and puts the session back.
#pragma once

#include <cstdint>
#include <string>

#include "core/records/SelectionRecords.h"
#include "engine/dump/binlogrun/BinlogChainEnd.h"

class CBinlogStreamSource;
class CMySQLCallBackBase;
class CMySQLDumpSession;

namespace tw {

class BinlogSession {
public:
    explicit BinlogSession(CMySQLDumpSession& session) : session_(session) {}
    BinlogSession(const BinlogSession&) = delete;
    BinlogSession& operator=(const BinlogSession&) = delete;

    // The statements of the binary log whose transactions committed in [start, end), read
    // through the connections `source` opens: 0 finished, 1 failed, 2 stopped. The bounds are
    // instants (seconds since 1970 in UTC), as the events' times are: no time zone, the server's
    // or the client's, moves them.
    int RunBinlogDump(CBinlogStreamSource& source, TBackupOptions options, int64_t start, int64_t end,
                      CMySQLCallBackBase* receiver, int scriptOutput);

    // The statements, settings and receiver the run reads and writes through.
    CMySQLDumpSession& Session() { return session_; }

    // Where a run starts when the caller kept the position the previous one reached (an empty
    // file: search the logs by time), and where this one stopped: the first transaction it left
    // to the next window, or the end of the log.
    std::string StartFile;
    uint64_t StartPosition = 0;
    std::string ReachedFile;
    uint64_t ReachedPosition = 0;
    // Set by a run that failed because the chain it continues can never go on (the log it was to
    // start in has been purged, renamed or replaced, is another log of the same name or cannot be
    // told from one, or holds an event that cannot be replayed): the first reason met.
    BinlogChainEnd ChainEnded = BinlogChainEnd::None;
    // The log the chain read, known by when the server made it (the header time of its format
    // description, which a reset cannot repeat; 0: not recorded, as in histories of earlier
    // versions) and by the MariaDB GTID position at the start position (empty on servers without
    // MariaDB's GTIDs). This run's values at the position it reached follow. A log that differs
    // is not the one the chain read (the server's log was reset or its names were used again): a
    // run that finds that fails.
    int64_t StartMade = 0;
    std::string StartGtid;
    // The server's clock read before the chain's place was (0: not recorded, as in histories of
    // earlier versions), and, for those, the clock of the run that recorded it: a place read in
    // the second its log was made cannot be told from a reset in that second.
    int64_t StartSeen = 0;
    int64_t StartRecorded = 0;
    int64_t ReachedMade = 0;
    std::string ReachedGtid;
    int64_t ReachedSeen = 0;

private:
    // The session's settings for the run, set as a full dump sets them: false when a failing
    // step ends the run (the caller puts the session back).
    bool PrepareSession();

    CMySQLDumpSession& session_;
};

}  // namespace tw
