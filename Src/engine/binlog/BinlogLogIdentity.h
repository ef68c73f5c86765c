// What tells one binary log apart from another of the same name. A position, or the GTID at a
// position, can come back after the server's log was reset; the time in the header of the log's
// format description cannot: it is when the server made that file, and a dump that starts at
// any position of the log receives that event first.
#pragma once

#include <cstdint>
#include <string>

#include "engine/binlog/BinlogStream.h"

namespace tw {

// The header time of the format description of `log`, as a dump from `position` receives it.
// 0, or -1 with the server's or the stream's reason in `error` (a position the log does not
// have is refused by the server).
int ReadLogMadeTime(const CBinlogStreamSource& source, const std::string& log, uint64_t position, int64_t& made,
                    std::string& error);

}  // namespace tw
