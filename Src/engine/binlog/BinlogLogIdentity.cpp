/*
 * Reads the two times that tell a binary log from a reset log of the same name. The made time is
 * the header time of the log's format description, fetched through a short dump. The server's
 * clock is polled until it has passed that time. Each ReadLogMadeTime call opens its own stream,
 * so every round of the polling loop starts a fresh dump beside the stream that reads the clock
 * and the current position.
 */
#include "engine/binlog/BinlogLogIdentity.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "engine/binlog/BinlogDecoder.h"
#include "engine/binlog/BinlogEventTypes.h"
#include "engine/binlog/BinlogLayout.h"

namespace tw {
namespace {

// The server may lead with its own rotate event; the format description follows it.
constexpr int kEventsBeforeDescription = 3;
// A log made more seconds than this after the clock was read means a clock that went back:
// waiting would not end.
constexpr int64_t kMostSecondsAhead = 2;
// The pause between polls while the clock is still in the second the log was made.
constexpr auto kClockPoll = std::chrono::milliseconds(50);

}  // namespace

// Uses this computer's time zone. The 32 bytes hold the 19 characters of the format.
std::string LogTimeOfServer(int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

int ReadLogMadeTime(const CBinlogStreamSource& source, const std::string& log, uint64_t position, int64_t& made,
                    std::string& error) {
    made = 0;
    std::unique_ptr<BinlogStream> stream = source.Open(error);
    if (!stream) return -1;
    // A dump starts at a 32-bit position, so a larger one is refused before any request is sent.
    if (position > UINT32_MAX || stream->RequestDump(log, static_cast<uint32_t>(position)) != 0) {
        error = position > UINT32_MAX ? "position beyond what a dump can start from" : stream->LastError();
        return -1;
    }
    // At most three events are read: rotate events and events shorter than a header are passed
    // over, and the first other event must be the format description.
    for (int i = 0; i < kEventsBeforeDescription; ++i) {
        const unsigned char* event = nullptr;
        size_t length = 0;
        const int read = stream->ReadEvent(event, length);
        if (read < 0) {
            error = stream->LastError();
            return -1;
        }
        if (read == 0) break;
        if (length < kBinlogHeaderBytes || event[kBinlogTypeOffset] == BINLOG_ROTATE_EVENT) continue;
        if (event[kBinlogTypeOffset] != BINLOG_FORMAT_DESCRIPTION_EVENT) break;
        CMySQLBinlogDecoder::ReadEventTime(event, made);
        // A header time of 0 counts as no description found.
        if (made != 0) return 0;
        break;
    }
    error = "the server sent no format description of " + log;
    return -1;
}

int ReadClockPastCurrentLog(const CBinlogStreamSource& source, const std::function<bool()>& stopped, int64_t& clock,
                            std::string& error) {
    clock = 0;
    std::unique_ptr<BinlogStream> stream = source.Open(error);
    if (!stream) return -1;
    for (;;) {
        int64_t now = 0;
        std::string log;
        uint64_t position = 0;
        // The clock first: a reset after it makes a log of its second or a later one.
        if (stream->ServerClock(now) != 0 || stream->CurrentPosition(log, position) != 0) {
            error = stream->LastError();
            return -1;
        }
        int64_t made = 0;
        // The dump starts at position 4, the first event of the log, so its format description
        // comes first.
        if (ReadLogMadeTime(source, log, 4, made, error) != 0) return -1;
        // For example, with the log made at 1000 and the clock at 1001, 1001 is returned. With
        // both at 1001, the loop waits. With the log at 1004 and the clock at 1001, 1004 > 1003 is
        // an error.
        if (made < now) {
            clock = now;
            return 0;
        }
        if (made > now + kMostSecondsAhead) {
            error = "the server's clock shows " + LogTimeOfServer(now) + ", before the time it made its binary log " + log +
                    " (" + LogTimeOfServer(made) +
                    "): its clock was set back. A backup chain can tell its log from one a reset made only by "
                    "a clock that is past that time: set the server's clock right, or wait until it passes that "
                    "time";
            return -1;
        }
        // `stopped` is checked only after a round finds the same second. A stop returns 1 and
        // leaves `clock` at 0.
        if (stopped && stopped()) return 1;
        std::this_thread::sleep_for(kClockPoll);
    }
}

}  // namespace tw
