#include "engine/binlog/BinlogLogIdentity.h"

#include "engine/binlog/BinlogDecoder.h"
#include "engine/binlog/BinlogEventTypes.h"

namespace tw {
namespace {

constexpr size_t kHeaderBytes = 19;
// The server may lead with its own rotate event; the format description follows it.
constexpr int kEventsBeforeDescription = 3;

}  // namespace

int ReadLogMadeTime(const CBinlogStreamSource& source, const std::string& log, uint64_t position, int64_t& made,
                    std::string& error) {
    made = 0;
    std::unique_ptr<BinlogStream> stream = source.Open(error);
    if (!stream) return -1;
    if (position > UINT32_MAX || stream->RequestDump(log, static_cast<uint32_t>(position)) != 0) {
        error = position > UINT32_MAX ? "position beyond what a dump can start from" : stream->LastError();
        return -1;
    }
    for (int i = 0; i < kEventsBeforeDescription; ++i) {
        const unsigned char* event = nullptr;
        size_t length = 0;
        const int read = stream->ReadEvent(event, length);
        if (read < 0) {
            error = stream->LastError();
            return -1;
        }
        if (read == 0) break;
        if (length < kHeaderBytes || event[4] == BINLOG_ROTATE_EVENT) continue;
        if (event[4] != BINLOG_FORMAT_DESCRIPTION_EVENT) break;
        CMySQLBinlogDecoder::ReadEventTime(event, made);
        if (made != 0) return 0;
        break;
    }
    error = "the server sent no format description of " + log;
    return -1;
}

}  // namespace tw
