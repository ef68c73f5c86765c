// What tells one binary log apart from another of the same name. A position, or the GTID at a
// position, can come back after the server's log was reset; the time in the header of the log's
// format description is when the server made that file, and a dump that starts at any position
// of the log receives that event first. That time has whole seconds: a reset in the second the
// log was made makes a log that looks the same, header events and all. So a place in a log is
// only taken once the server's clock, read before the place, has passed the second the log was
// made: a reset after that reading makes a log of a later second.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/binlog/BinlogStream.h"

namespace tw {

// A time of the server's log or clock (seconds since 1970) as the run log shows it: the local
// time of this computer, "2026-12-15 19:18:03".
std::string LogTimeOfServer(int64_t seconds);

// The header time of the format description of `log`, as a dump from `position` receives it.
// 0, or -1 with the server's or the stream's reason in `error` (a position the log does not
// have is refused by the server).
int ReadLogMadeTime(const CBinlogStreamSource& source, const std::string& log, uint64_t position, int64_t& made,
                    std::string& error);

// The server's clock (whole seconds) once it has passed the second in which the server made its
// current log, waiting for it when the log is of this very second (after a reset or a rotation).
// 0; 1 when `stopped` said so while waiting; -1 with the reason in `error`.
int ReadClockPastCurrentLog(const CBinlogStreamSource& source, const std::function<bool()>& stopped, int64_t& clock,
                            std::string& error);

}  // namespace tw
