#include "engine/dump/binlogrun/BinlogRun.h"

#include <zlib.h>

#include <cctype>
#include <ctime>

#include "engine/binlog/BinlogEventTypes.h"
#include "engine/binlog/BinlogLayout.h"
#include "engine/binlog/BinlogLogIdentity.h"
#include "engine/binlog/BinlogRowStatement.h"
#include "engine/binlog/BinlogValueText.h"
#include "engine/dump/binlogrun/BinlogSession.h"
#include "engine/dump/objects/ScriptDelimiter.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"

namespace tw {
namespace {

constexpr unsigned kArtificialFlag = 0x20;
constexpr int64_t kSecondsPerDay = 86400;
// ER_MASTER_FATAL_ERROR_READING_BINLOG: what a dump request for a log that is gone gets.
constexpr unsigned kLogNotFound = 1236;

// Log names carry a number that grows by one per log; a longer number is a later log.
bool PositionBefore(const std::string& log, uint64_t position, const std::string& otherLog, uint64_t other) {
    if (log != otherLog) return log.size() != otherLog.size() ? log.size() < otherLog.size() : log < otherLog;
    return position < other;
}

// The delimiter that frames a statement in a script: ";" unless the statement holds one (the
// body of a stored program, even on one line: the stock client ends a statement at any ";"
// outside quotes), then one that frames it whole.
std::string ChooseDelimiter(const std::string& statement) {
    if (statement.find(';') == std::string::npos) return ";";
    return ScriptDelimiterFor(statement, ";;");
}

// A character-set name the stock client's charset command takes (a collation the table does
// not know stays a number).
bool IsCharsetName(const std::string& name) {
    return !name.empty() && std::isalpha(static_cast<unsigned char>(name.front()));
}

// A log's name without its number: "binlog" of "binlog.000012".
std::string_view LogStem(std::string_view log) { return log.substr(0, log.rfind('.')); }

}  // namespace

BinlogRun::BinlogRun(BinlogSession& binlog, CBinlogStreamSource& source, int64_t start, int64_t end)
    : binlog_(binlog), session_(binlog.Session()), source_(source), start_(start), end_(end), lastEventTime_(start) {
    decoder_.Settings = session_.Settings;
    // A server fed directly has no reader of the comments.
    decoder_.WithComments = session_.ScriptOutput == 1 ? 1 : 0;
    if (CMySQLCallBackBase* receiver = session_.Receiver) {
        decoder_.TakesRowsOf = [receiver](const std::string& database, const std::string& table) {
            return receiver->TakesRowsOf(database, table);
        };
    }
}

int BinlogRun::Progress(int64_t kind, int64_t value) {
    if (!session_.Receiver) return 1;
    return session_.Receiver->OnProgress(static_cast<int>(kind), static_cast<int>(static_cast<uint32_t>(value)));
}

int BinlogRun::Poll() {
    if (session_.Stopper && session_.Stopper->Stopped()) return kStopped;
    return Progress(DUMP_PROGRESS_STEP, 0) == 0 ? kStopped : kGoOn;
}

int BinlogRun::Report(int code, const std::string& text) { return session_.Report(code, text); }

int BinlogRun::ReadFailure(const std::string& text, bool always) {
    if (session_.Stopper && session_.Stopper->Stopped()) return kStopped;
    failed_ = true;
    Report(DUMP_FAIL_BINLOG_READ, (currentLog_.empty() ? std::string() : currentLog_ + ": ") + text);
    return always || !session_.ContinueOnError ? kFailed : kGoOn;
}

void BinlogRun::EndChain(BinlogChainEnd end) {
    if (binlog_.ChainEnded == BinlogChainEnd::None) binlog_.ChainEnded = end;
}

int BinlogRun::ChainCannotGoOn(BinlogChainEnd end, std::initializer_list<std::string_view> values) {
    EndChain(end);
    return ReadFailure(BinlogChainEndReason(end, values), true);
}

int BinlogRun::CannotCarry() {
    // No later run could carry it either: the chain ends here, and the next run begins anew.
    EndChain(BinlogChainEnd::BeyondTheChoice);
    return ReadFailure(session_.Receiver ? session_.Receiver->ChainEndReason() : std::string(), true);
}

int BinlogRun::CheckStartGtid(const std::string& first) {
    const uint64_t position = binlog_.StartPosition;
    // Histories of earlier versions kept no identity of the log: the GTID position alone may
    // recur at the same place of a log reset since, and is empty where none was known.
    if (binlog_.StartMade == 0)
        return ChainCannotGoOn(BinlogChainEnd::StartWithoutIdentity, {first});
    std::string found, error;
    const int read = session_.ReadLogGtidPosition(first, position, found, error);
    if (read < 0) {
        Report(DUMP_FAIL_GET_BINLOG, error);
        return kFailed;
    }
    // The chain's log had an event there: a log without one is another.
    if (read > 0) found = "no event there";
    if (found == binlog_.StartGtid) return kGoOn;
    return ChainCannotGoOn(
        BinlogChainEnd::StartReplaced,
        {first, BinlogOtherLogSignText(BinlogOtherLogSign::Gtid,
                                       {std::to_string(position), binlog_.StartGtid, found})});
}

int BinlogRun::CheckStartRecorded(const std::string& first) {
    const int64_t made = binlog_.StartMade;
    // Histories that kept the GTID position alone end at its check.
    if (made == 0 || binlog_.StartSeen > made) return kGoOn;
    // An earlier version kept no clock read before the place, only its run's clock, read at
    // most a second after the place: a place read a second after the log was made or later
    // cannot be repeated by a reset.
    if (binlog_.StartSeen == 0 && binlog_.StartRecorded >= made + 2) return kGoOn;
    return ChainCannotGoOn(BinlogChainEnd::StartInItsSecond, {first, LogTimeOfServer(made)});
}

int BinlogRun::ReadEndPosition(const std::string& first) {
    // The clock is read before where the window ends: the log of the place the run reaches was
    // made before it, so that no later reset can make one that looks the same.
    std::string clockError;
    const int clock = ReadClockPastCurrentLog(
        source_, [this] { return session_.Stopper && session_.Stopper->Stopped(); }, seen_, clockError);
    if (clock == 1) return kStopped;
    if (clock != 0) {
        Report(DUMP_FAIL_GET_BINLOG, clockError);
        return kFailed;
    }
    std::vector<BinlogFileEntry> logs;
    if (ListServerLogs(logs) != kGoOn) return kFailed;
    if (stream_->CurrentPosition(endLog_, endPosition_) != 0) {
        Report(DUMP_FAIL_GET_BINLOG, stream_->LastError());
        stream_.reset();
        return kFailed;
    }
    stream_.reset();
    const BinlogFileEntry* listed = nullptr;
    for (const BinlogFileEntry& log : logs) {
        if (log.Name == first) listed = &log;
    }
    if (!listed) {
        // A restart under another log name leaves the chain's log out of the server's list.
        bool sameStem = false;
        for (const BinlogFileEntry& log : logs) sameStem = sameStem || LogStem(log.Name) == LogStem(first);
        return sameStem ? ChainCannotGoOn(BinlogChainEnd::StartPurged, {first})
                        : ChainCannotGoOn(BinlogChainEnd::StartRenamed, {first, logs.back().Name});
    }
    // A log never shrinks: one shorter than the place the chain reached is another.
    if (listed->Size > 0 && binlog_.StartPosition > listed->Size)
        return ChainCannotGoOn(BinlogChainEnd::StartReplaced,
                               {first, BinlogOtherLogSignText(BinlogOtherLogSign::Length,
                                                              {std::to_string(listed->Size),
                                                               std::to_string(binlog_.StartPosition)})});
    // A log of the same name may be another one: when the server made it tells, read from the
    // log's start, which any log of that name has.
    if (binlog_.StartMade != 0) {
        int64_t made = 0;
        std::string error;
        if (ReadLogMadeTime(source_, first, 4, made, error) != 0) {
            Report(DUMP_FAIL_GET_BINLOG, error);
            return kFailed;
        }
        if (made != binlog_.StartMade)
            return ChainCannotGoOn(BinlogChainEnd::StartReplaced, {first, MadeDifference(made)});
    }
    if (const int recorded = CheckStartRecorded(first); recorded != kGoOn) return recorded;
    return CheckStartGtid(first);
}

std::string BinlogRun::MadeDifference(int64_t made) const {
    return BinlogOtherLogSignText(BinlogOtherLogSign::MadeTime, {LogTimeOfServer(made), LogTimeOfServer(binlog_.StartMade)});
}

bool BinlogRun::LogIsGone(const std::string& log) {
    std::vector<BinlogFileEntry> logs;
    std::string error;
    std::unique_ptr<BinlogStream> lister = source_.Open(error);
    if (!lister || lister->ListLogs(logs) != 0) return false;
    for (const BinlogFileEntry& entry : logs) {
        if (entry.Name == log) return false;
    }
    return true;
}

int BinlogRun::Run() {
    fromPosition_ = !binlog_.StartFile.empty();
    std::string first = binlog_.StartFile;
    uint32_t position = static_cast<uint32_t>(binlog_.StartPosition < 4 ? 4 : binlog_.StartPosition);
    if (!fromPosition_) {
        const int found = FindFirstLog(first);
        if (found != kGoOn) return found;
        position = 4;
    } else if (const int checked = ReadEndPosition(first); checked != kGoOn) {
        return checked;
    }
    currentLog_ = first;
    nextPosition_ = position;
    int result = EmitFrame(false);
    if (result != kGoOn) return result;
    result = ReadLogs(first, position);
    stream_.reset();
    if (result != kGoOn && result != kWindowDone) return result;
    if (failed_) return kFailed;
    if (!reachedSet_) {
        // Nothing was left for the next window: it begins where the log ended (a transaction
        // still being collected begins it).
        binlog_.ReachedFile = GroupOpen() ? groupLog_ : currentLog_;
        binlog_.ReachedPosition = GroupOpen() ? groupPosition_ : nextPosition_;
    }
    if (const int known = KnowReached(); known != kGoOn) return known;
    // The window ends while these were prepared and not yet ended on the source.
    for (const std::string& xid : preparedXa_.Left()) Report(DUMP_EVT_XA_LEFT_PREPARED, xid);
    result = EmitFrame(true);
    if (result != kGoOn) return result;
    const int64_t rest = end_ - lastEventTime_;
    if (Progress(DUMP_PROGRESS_STEP, rest > 0 ? rest : 0) == 0) return kStopped;
    return kGoOn;
}

int BinlogRun::KnowReached() {
    // A chain keeps the end of a run that went on from a position only: that run fails when
    // the end cannot be told apart from a reset log. A run by the clock hands no end on, so it
    // spares the server the GTID query, which reads the log from its start.
    if (fromPosition_ &&
        PositionBefore(endLog_, endPosition_, binlog_.ReachedFile, binlog_.ReachedPosition)) {
        // Past the end only the log's own events lie (a rotation after the run began): the next
        // run goes on from the end, in a log made before the clock was read.
        binlog_.ReachedFile = endLog_;
        binlog_.ReachedPosition = endPosition_;
    }
    const std::string& log = binlog_.ReachedFile;
    const auto made = logsMade_.find(log);
    if (!fromPosition_) {
        binlog_.ReachedMade = made != logsMade_.end() ? made->second : 0;
        binlog_.ReachedGtid.clear();
        return kGoOn;
    }
    std::string error = "the server sent no format description of " + log;
    if (made != logsMade_.end() && made->second >= seen_) {
        // The log was made after the clock was read (a reset or a rotation in between).
        error = "the server made " + log + " in the second this run read where it ends";
    } else if (made != logsMade_.end()) {
        binlog_.ReachedMade = made->second;
        binlog_.ReachedSeen = seen_;
        if (session_.ReadLogGtidPosition(log, binlog_.ReachedPosition, binlog_.ReachedGtid, error) == 0)
            return kGoOn;
    }
    binlog_.ReachedMade = 0;
    binlog_.ReachedSeen = 0;
    binlog_.ReachedGtid.clear();
    return ReadFailure(error + ": where the next backup goes on could not be told apart from a reset log", true);
}

int BinlogRun::KnowLog(const unsigned char* event) {
    int64_t made = 0;
    CMySQLBinlogDecoder::ReadEventTime(event, made);
    logsMade_[currentLog_] = made;
    if (startKnown_) return kGoOn;
    startKnown_ = true;
    // The log may have been reset between the check before the dump and the dump itself.
    if (!fromPosition_ || binlog_.StartMade == 0 || made == binlog_.StartMade) return kGoOn;
    return ChainCannotGoOn(BinlogChainEnd::StartReplaced, {currentLog_, MadeDifference(made)});
}

int BinlogRun::ListServerLogs(std::vector<BinlogFileEntry>& logs) {
    std::string error;
    stream_ = source_.Open(error);
    if (!stream_) {
        Report(DUMP_FAIL_GET_BINLOG, error);
        return kFailed;
    }
    if (stream_->ListLogs(logs) != 0 || logs.empty()) {
        Report(DUMP_FAIL_GET_BINLOG, (logs.empty() && stream_->LastError().empty()
                                                           ? std::string("the server keeps no binary log")
                                                           : stream_->LastError()));
        stream_.reset();
        return kFailed;
    }
    return kGoOn;
}

int BinlogRun::FindFirstLog(std::string& first) {
    std::vector<BinlogFileEntry> logs;
    if (ListServerLogs(logs) != kGoOn) return kFailed;
    stream_.reset();
    // Logs are opened in time order: the last one opened before the start holds the start,
    // so a binary search reads the first event of a few logs only. A log that cannot be read
    // (purged meanwhile) counts as opened before the start.
    auto openedBeforeStart = [&](size_t index, int& status) {
        int64_t opened = 0;
        status = Poll();
        if (status != kGoOn) return false;
        const int probed = ProbeLogStart(logs[index].Name, opened);
        if (probed == kStopped) status = kStopped;
        // A log opened in the start's own second may follow one with events of that second.
        return probed != kGoOn || opened < start_;
    };
    int status = kGoOn;
    if (!openedBeforeStart(0, status)) {
        if (status != kGoOn) return status;
        first = logs[0].Name;
        if (!logs[0].Name.ends_with(".000001")) {
            // The window begins before the oldest log the server kept: its first changes are gone.
            EndChain(BinlogChainEnd::WindowStartPurged);
            const int go = ReadFailure(BinlogChainEndReason(BinlogChainEnd::WindowStartPurged, {logs[0].Name}), false);
            if (go != kGoOn) return go;
        }
        return kGoOn;
    }
    size_t low = 0, high = logs.size();
    while (high - low > 1) {
        const size_t middle = (low + high) / 2;
        if (openedBeforeStart(middle, status))
            low = middle;
        else if (status != kGoOn)
            return status;
        else
            high = middle;
    }
    first = logs[low].Name;
    return kGoOn;
}

int BinlogRun::ProbeLogStart(const std::string& name, int64_t& time) {
    std::string error;
    std::unique_ptr<BinlogStream> probe = source_.Open(error);
    if (!probe || probe->RequestDump(name, 4) != 0) return kFailed;
    // The server's leading rotate event, then the log's format description.
    for (int i = 0; i < 3; ++i) {
        const unsigned char* event = nullptr;
        size_t length = 0;
        const int read = probe->ReadEvent(event, length);
        if (read <= 0) return session_.Stopper && session_.Stopper->Stopped() ? kStopped : kFailed;
        if (length < kBinlogHeaderBytes || event[kBinlogTypeOffset] == BINLOG_ROTATE_EVENT) continue;
        CMySQLBinlogDecoder::ReadEventTime(event, time);
        return kGoOn;
    }
    return kFailed;
}

int BinlogRun::EmitFrame(bool closing) {
    struct Line {
        const char* Text;
        int Version;
    };
    static constexpr Line kCompletion{"SET @OLD_COMPLETION_TYPE=@@COMPLETION_TYPE,COMPLETION_TYPE=0", 40019};
    // As a replica applies the log: an XA PREPARE leaves the prepared transaction to the
    // server and the session goes on with the next one (a later XA COMMIT may come from any).
    static constexpr Line kReplayMode{"SET @@SESSION.PSEUDO_SLAVE_MODE=1", 50530};
    static constexpr Line kReplayModeBack{"SET @@SESSION.PSEUDO_SLAVE_MODE=0", 50530};
    static constexpr Line kCharsets[] = {{"SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT", 0},
                                         {"SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS", 0},
                                         {"SET @OLD_CHARACTER_SET_CONNECTION=@@CHARACTER_SET_CONNECTION", 0}};
    static constexpr Line kCharsetsBack[] = {{"SET CHARACTER_SET_CONNECTION=@OLD_CHARACTER_SET_CONNECTION", 0},
                                             {"SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS", 0},
                                             {"SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT", 0}};
    static constexpr Line kCompletionBack{"SET COMPLETION_TYPE = @OLD_COMPLETION_TYPE", 40019};
    std::vector<Line> lines;
    const bool charsets = session_.Settings.AddSetNamesCharacter != 0;
    if (!closing) {
        lines.push_back(kReplayMode);
        lines.push_back(kCompletion);
        if (charsets) lines.insert(lines.end(), std::begin(kCharsets), std::end(kCharsets));
    } else {
        if (charsets) lines.insert(lines.end(), std::begin(kCharsetsBack), std::end(kCharsetsBack));
        lines.push_back(kCompletionBack);
        lines.push_back(kReplayModeBack);
    }
    for (const Line& line : lines) {
        if (session_.EmitVersioned(line.Text, line.Version) == 0) return kStopped;
    }
    return kGoOn;
}

int BinlogRun::ReadLogs(const std::string& first, uint32_t position) {
    std::string error;
    stream_ = source_.Open(error);
    if (!stream_) return ReadFailure(error, true);
    if (stream_->RequestDump(first, position) != 0) return ReadFailure(stream_->LastError(), true);
    for (;;) {
        if (Poll() != kGoOn) return kStopped;
        const unsigned char* event = nullptr;
        size_t length = 0;
        const int read = stream_->ReadEvent(event, length);
        // The log was purged between the check and the request. The server answers other
        // failures with the same number, so the log's absence is what tells.
        if (read < 0 && stream_->LastServerError() == kLogNotFound && fromPosition_ && currentLog_ == first &&
            LogIsGone(first))
            return ChainCannotGoOn(BinlogChainEnd::StartPurged, {first});
        if (read < 0) return ReadFailure(stream_->LastError(), true);
        if (read == 0) break;
        if (length < kBinlogHeaderBytes) {
            const int go = ReadFailure("event too short for its header", false);
            if (go != kGoOn) return go;
            continue;
        }
        const int handled = OnEvent(event, length);
        if (handled != kGoOn) return handled;
    }
    // A last statement without a transaction around it ends with the log.
    return kGoOn;
}

void BinlogRun::FollowPosition(const unsigned char* event, size_t length) {
    const auto flags = static_cast<unsigned>(ReadLittleEndian(event + kBinlogFlagsOffset, 2));
    if (event[kBinlogTypeOffset] == BINLOG_ROTATE_EVENT && length >= kBinlogHeaderBytes + 8) {
        // The name runs to the end of the event, or to its checksum when it carries one.
        size_t end = length;
        if (length - kBinlogHeaderBytes - 8 >= kBinlogChecksumBytes &&
            crc32(0L, event, static_cast<uInt>(length - kBinlogChecksumBytes)) ==
                ReadLittleEndian(event + length - kBinlogChecksumBytes, kBinlogChecksumBytes))
            end -= kBinlogChecksumBytes;
        currentLog_.assign(reinterpret_cast<const char*>(event + kBinlogHeaderBytes + 8), end - kBinlogHeaderBytes - 8);
        nextPosition_ = ReadLittleEndian(event + kBinlogHeaderBytes, 8);
        return;
    }
    if (flags & kArtificialFlag) return;
    const uint64_t next = ReadLittleEndian(event + kBinlogNextPositionOffset, 4);
    if (next != 0) nextPosition_ = next;
}

int BinlogRun::TrackNow(const unsigned char* event, size_t length) {
    if (decoder_.TrackEvent(event, length) != 0) return ReadFailure(decoder_.LastError, false);
    return kGoOn;
}

int BinlogRun::OnEvent(const unsigned char* event, size_t length) {
    const int type = event[kBinlogTypeOffset];
    const bool between = type == BINLOG_FORMAT_DESCRIPTION_EVENT || type == BINLOG_ROTATE_EVENT ||
                         type == BINLOG_START_EVENT_V3 || type == BINLOG_STOP_EVENT || type == BINLOG_HEARTBEAT_EVENT ||
                         (!GroupOpen() && BinlogEventIsSkipped(type));
    if (between) {
        if (type == BINLOG_FORMAT_DESCRIPTION_EVENT) {
            if (const int known = KnowLog(event); known != kGoOn) return known;
        }
        // A transaction that a new log interrupts (the server stopped inside it) is over.
        if (type != BINLOG_ROTATE_EVENT && type != BINLOG_HEARTBEAT_EVENT && GroupOpen()) {
            const int finished = FinishGroup();
            if (finished != kGoOn) return finished;
        }
        FollowPosition(event, length);
        return TrackNow(event, length);
    }
    if (!GroupOpen()) {
        // Nothing is read from a log whose identity was not checked.
        if (fromPosition_ && !startKnown_)
            return ReadFailure("the server sent no format description of " + currentLog_ + " before its events", true);
        groupLog_ = currentLog_;
        groupPosition_ = nextPosition_;
        if (const int opened = OpenGroup(); opened != kGoOn) return opened;
    }
    const CMySQLBinlogDecoder::TGroupRole role = decoder_.GroupRole(event, length);
    FollowPosition(event, length);
    if (streaming_) {
        if (const int emitted = EmitDecoded(event, length); emitted != kGoOn) return emitted;
    } else if (group_.Append(event, length) != 0) {
        return ReadFailure("cannot hold a transaction's events", true);
    }
    CMySQLBinlogDecoder::ReadEventTime(event, groupTime_);
    if (role == CMySQLBinlogDecoder::GROUP_BEGIN) inTransaction_ = true;
    const bool ends =
        role == CMySQLBinlogDecoder::GROUP_END || (!inTransaction_ && role == CMySQLBinlogDecoder::GROUP_STATEMENT);
    return ends ? FinishGroup() : kGoOn;
}

int BinlogRun::OpenGroup() {
    // A window read by the clock learns a transaction's window from its commit, its last event.
    if (!fromPosition_) return kGoOn;
    if (PositionBefore(groupLog_, groupPosition_, endLog_, endPosition_)) {
        streaming_ = true;
        return kGoOn;
    }
    // The next window begins with this transaction, written after this run began.
    reachedSet_ = true;
    binlog_.ReachedFile = groupLog_;
    binlog_.ReachedPosition = groupPosition_;
    return kWindowDone;
}

int BinlogRun::FinishGroup() {
    inTransaction_ = false;
    const int64_t commitTime = groupTime_;
    if (streaming_) {
        streaming_ = false;
        const int held = EmitHeldRows();
        return held != kGoOn ? held : CountGroup(commitTime);
    }
    int result = kGoOn;
    if (commitTime >= end_) {
        if (!reachedSet_) {
            // The next window begins with this transaction.
            reachedSet_ = true;
            binlog_.ReachedFile = groupLog_;
            binlog_.ReachedPosition = groupPosition_;
        }
        // Reading goes on to the end of the log: a commit is written behind transactions with
        // later times when it takes long, and a client may set any time (SET TIMESTAMP).
    } else if (commitTime < start_) {
        result = group_.ForEach([this](const unsigned char* event, size_t length) { return TrackNow(event, length); });
    } else {
        result = EmitGroup(commitTime);
    }
    group_.Clear();
    return result;
}

int BinlogRun::CountGroup(int64_t commitTime) {
    const int64_t clamped = commitTime < start_ ? start_ : commitTime;
    if (clamped > lastEventTime_) {
        if (Progress(DUMP_PROGRESS_STEP, clamped - lastEventTime_) == 0) return kStopped;
        lastEventTime_ = clamped;
    }
    DayReport(commitTime);
    return kGoOn;
}

int BinlogRun::EmitGroup(int64_t commitTime) {
    if (const int counted = CountGroup(commitTime); counted != kGoOn) return counted;
    const int emitted =
        group_.ForEach([this](const unsigned char* event, size_t length) { return EmitDecoded(event, length); });
    return emitted != kGoOn ? emitted : EmitHeldRows();
}

int BinlogRun::EmitHeldRows() {
    decoder_.FinishRows(statements_);
    for (std::string& statement : statements_) {
        if (const int result = EmitStatement(std::move(statement)); result != kGoOn) return result;
    }
    return kGoOn;
}

int BinlogRun::TellClientCharset() {
    // The stock client reads a script in its own character set: a multi-byte character of
    // another (gbk, sjis, big5) may end in a byte that it would read as a backslash. Its charset
    // command tells it, as the statement's own character_set_client tells the server.
    const std::string& charset = decoder_.CharacterSet[0];
    if (session_.ScriptOutput != 1 || charset == clientCharset_ || !IsCharsetName(charset)) return kGoOn;
    clientCharset_ = charset;
    return session_.EmitStatement("/*!\\C " + charset + " */;") == 0 ? kStopped : kGoOn;
}

void BinlogRun::DayReport(int64_t time) {
    if ((time - lastDayReport_) / kSecondsPerDay <= 0) return;
    lastDayReport_ = time;
    const std::time_t local = static_cast<std::time_t>(time);
    std::tm parts{};
    localtime_r(&local, &parts);
    char text[32];
    std::snprintf(text, sizeof text, "%d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    Report(DUMP_EVT_BINLOG_DAY, text);
}

int BinlogRun::EmitDecoded(const unsigned char* event, size_t length) {
    const int decoded = decoder_.DecodeEvent(statements_, lengths_, session_.Handle, event, length);
    if (decoded < 0 && BinlogIsLoadDataEvent(event[kBinlogTypeOffset])) {
        // No later run could read past it either: the chain ends here.
        EndChain(BinlogChainEnd::LoadData);
        return ReadFailure(decoder_.LastError, true);
    }
    if (decoded < 0) return ReadFailure(decoder_.LastError, false);
    if (decoded > 0) return kGoOn;
    for (const std::string& statement : statements_) {
        if (!statement.empty() && (statement.front() == 'X' || statement.front() == 'x')) preparedXa_.Follow(statement);
    }
    // Rows are replayed in UTC, whatever zone the statement before them set.
    if (event[kBinlogTypeOffset] == BINLOG_TABLE_MAP_EVENT && decoder_.ZoneInEffect != kUtcZone) {
        decoder_.ZoneInEffect = kUtcZone;
        const int set = EmitStatement("SET @@session.time_zone='" + std::string(kUtcZone) + "'");
        if (set != kGoOn) return set;
    }
    // The statements of a statement-format event are chosen by the database they ran in; rows
    // held from before it are not its own.
    const bool query =
        event[kBinlogTypeOffset] == BINLOG_QUERY_EVENT || event[kBinlogTypeOffset] == BINLOG_QUERY_COMPRESSED_EVENT;
    if (query) {
        if (const int told = TellClientCharset(); told != kGoOn) return told;
        if (session_.Receiver) session_.Receiver->OnLogStatementCharset(decoder_.CharacterSet[0]);
    }
    const std::string* database = decoder_.QueryHasDatabase ? &decoder_.DatabaseName : nullptr;
    for (std::string& statement : statements_) {
        const bool logged = query && !IsBinlogStatement(statement);
        const int emitted = EmitStatement(std::move(statement), database, logged);
        if (emitted != kGoOn) return emitted;
    }
    return kGoOn;
}

int BinlogRun::EmitStatement(std::string statement, const std::string* database, bool logged) {
    const auto emit = [&](std::string text) -> int {
        if (!logged) return session_.EmitStatement(std::move(text)) == 0 ? kStopped : kGoOn;
        const int taken = session_.EmitLogStatement(std::move(text), database);
        if (taken == kLogStatementEndsChain) return CannotCarry();
        return taken == 0 ? kStopped : kGoOn;
    };
    if (session_.ScriptOutput != 1) return emit(std::move(statement));
    // Row events (megabytes of them) go out without another copy, in memory that serves the
    // next statement of rows: no line of theirs ends with ";".
    if (IsBinlogStatement(statement)) {
        const int emitted = session_.EmitPlainStatementInPlace(statement);
        decoder_.RecycleStatement(std::move(statement));
        return emitted == 0 ? kStopped : kGoOn;
    }
    const std::string delimiter = ChooseDelimiter(statement);
    if (delimiter == ";") return emit(session_.FormatStatement(statement, 0, ";"));
    // A stored program's body holds lines that end with ";": the script reader must not end
    // the statement there.
    if (session_.EmitStatement("DELIMITER " + delimiter) == 0) return kStopped;
    if (emit(session_.FormatStatement(statement, 0, delimiter)) != kGoOn) return kStopped;
    return session_.EmitStatement("DELIMITER ;") == 0 ? kStopped : kGoOn;
}

}  // namespace tw
