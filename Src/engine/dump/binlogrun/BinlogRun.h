// One binary-log dump: finds the first log of the window, reads the logs once from there to
// the end in a single stream, and hands each transaction that committed inside the window,
// whole, to the receiver as SQL. A transaction is judged by its commit time (the time of its
// last event) so that it lands in exactly one window, and is held until then; when the caller
// keeps the log position the previous run reached, the run starts there instead and ends at
// the position the server had reached when the run began. Where a transaction starts then
// says whether it belongs to the window, so it goes to the receiver event by event as it is
// read, never held. Event times are then never read: a client sets them (SET TIMESTAMP) and a
// server clock may step back. Any failure to read the log fails the run, also when it was let
// go on, so that the position it reached is never kept.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/binlog/BinlogDecoder.h"
#include "engine/binlog/BinlogGroupBuffer.h"
#include "engine/binlog/BinlogStream.h"
#include "engine/binlog/PreparedXaList.h"
#include "engine/dump/binlogrun/BinlogChainEnd.h"

class CMySQLDumpSession;

namespace tw {

class BinlogSession;

class BinlogRun {
public:
    // `start` and `end` are already in the server's clock; `source` opens the connections that
    // stream the log (one per request). The run reads where it starts from `binlog` and leaves
    // there where it stopped.
    BinlogRun(BinlogSession& binlog, CBinlogStreamSource& source, int64_t start, int64_t end);

    // 0 finished, 1 failed, 2 stopped by the receiver (or through the stopper).
    int Run();

private:
    enum : int { kGoOn = 0, kFailed = 1, kStopped = 2, kWindowDone = 3 };

    int Poll();
    int Progress(int64_t kind, int64_t value);
    int Report(int code, const std::string& text);
    // A failure of the stream or the decoder: reported; kFailed unless the run goes on.
    int ReadFailure(const std::string& text, bool always);

    // Opens stream_ and lists the server's logs (at least one); a failure is reported.
    int ListServerLogs(std::vector<BinlogFileEntry>& logs);
    int FindFirstLog(std::string& first);
    // Position mode: checks that the starting log still exists and reads where the window ends.
    int ReadEndPosition(const std::string& first);
    // Records why the chain cannot go on (the first reason met stays).
    void EndChain(BinlogChainEnd end);
    // EndChain, and the reason (its values as BinlogChainEndReason takes them) reported: kFailed.
    int ChainCannotGoOn(BinlogChainEnd end, std::initializer_list<std::string_view> values);
    // A statement the receiver cannot carry in the chain: EndChain, and its reason reported: kFailed.
    int CannotCarry();
    // Whether the chain's place was read after the second its log was made (a chain of an
    // earlier version: by the clock of the run that recorded it).
    int CheckStartRecorded(const std::string& first);
    // Checks the GTID position at the chain's start against the one it recorded.
    int CheckStartGtid(const std::string& first);
    // What tells the start log from the one the chain read: when each was made.
    std::string MadeDifference(int64_t made) const;
    // The format description of the log being read: its identity, checked against the
    // chain's at the start.
    int KnowLog(const unsigned char* event);
    // The identity and GTID position of where the run stopped, for the next run's check.
    int KnowReached();
    // Whether the server's list of logs lacks `log` (false when it cannot be read).
    bool LogIsGone(const std::string& log);
    int ProbeLogStart(const std::string& name, int64_t& time);
    int EmitFrame(bool closing);
    int ReadLogs(const std::string& first, uint32_t position);
    int OnEvent(const unsigned char* event, size_t length);
    int TrackNow(const unsigned char* event, size_t length);
    void FollowPosition(const unsigned char* event, size_t length);
    // Where a new transaction goes when its fate is known from where it starts (a window read
    // from a position): kGoOn with streaming_ set, or kWindowDone.
    int OpenGroup();
    int FinishGroup();
    int EmitGroup(int64_t commitTime);
    // The day and progress of a transaction taken, by its commit time.
    int CountGroup(int64_t commitTime);
    // Rows that a cut-off transaction left without their statement's end.
    int EmitHeldRows();
    bool GroupOpen() const { return streaming_ || !group_.Empty(); }
    int EmitDecoded(const unsigned char* event, size_t length);
    // `logged`: a statement of a statement-format event, judged by its default `database`.
    int EmitStatement(std::string statement, const std::string* database = nullptr, bool logged = false);
    // Writes the stock client's charset command where a statement's client character set
    // changes (script output only).
    int TellClientCharset();
    void DayReport(int64_t time);

    BinlogSession& binlog_;
    CMySQLDumpSession& session_;
    CBinlogStreamSource& source_;
    int64_t start_;
    int64_t end_;
    bool fromPosition_ = false;
    // Position mode: the server's clock read before the window's end, after the second its
    // current log was made.
    int64_t seen_ = 0;
    std::string endLog_;
    uint64_t endPosition_ = 0;
    bool failed_ = false;
    // When the server made each log read (its format description's header time), by name.
    std::map<std::string, int64_t> logsMade_;
    bool startKnown_ = false;
    CMySQLBinlogDecoder decoder_;
    // A transaction whose window is known only from its commit time is held here.
    BinlogGroupBuffer group_;
    // The open transaction goes out event by event as it is read: memory stays flat however
    // large it is.
    bool streaming_ = false;
    std::unique_ptr<BinlogStream> stream_;
    bool inTransaction_ = false;
    int64_t groupTime_ = 0;
    std::string currentLog_;
    uint64_t nextPosition_ = 4;
    std::string groupLog_;
    uint64_t groupPosition_ = 4;
    bool reachedSet_ = false;
    int64_t lastEventTime_ = 0;
    int64_t lastDayReport_ = 0;
    std::vector<std::string> statements_;
    // XA transactions this run's statements prepared and did not end.
    PreparedXaList preparedXa_;
    // The character set the script last told the stock client to read in.
    std::string clientCharset_;
    std::vector<int> lengths_;
};

}  // namespace tw
