// Why a backup chain cannot read on from the binary log it goes on from. The dump that meets
// one of these fails, its error line giving the reason, and the runner closes the chain with a
// note in the run log, so that the next run begins a new chain with a full backup. Both
// wordings of every case are kept together here.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tw {

enum class BinlogChainEnd {
    None,
    // The log the chain goes on from has been purged from the server.
    StartPurged,
    // A window read by the clock begins before the oldest log the server kept.
    WindowStartPurged,
    // The log of the chain's name is another log: the server's log was reset, or its names
    // were used again.
    StartReplaced,
    // The chain's log is gone and the server's logs have another name now (a restart under
    // another log name).
    StartRenamed,
    // A chain of an earlier version that kept nothing that tells its log from a reset one.
    StartWithoutIdentity,
    // A chain of an earlier version that reached its place in the second its log was made.
    StartInItsSecond,
    // A LOAD DATA logged as a statement, which no window that holds it can replay.
    LoadData,
    // A statement that a chain of chosen objects cannot carry: a rename between a chosen name
    // and one that is not, or a change of chosen objects together with or from others.
    BeyondTheChoice,
};

// What tells that the log of the chain's name is another one (BinlogChainEnd::StartReplaced).
enum class BinlogOtherLogSign {
    // When the server made each log.
    MadeTime,
    // The log is shorter than the place the chain reached.
    Length,
    // The GTID position at the chain's place differs from the one the chain recorded.
    Gtid,
};

// The failed read's reason (bytes), its "%s" filled in order by `values`: the log for
// StartPurged, WindowStartPurged and StartWithoutIdentity; the log and what tells
// (BinlogOtherLogSignText) for StartReplaced; the log and a name the server's logs have now for
// StartRenamed; the log and when the server made it for StartInItsSecond. Empty for None,
// LoadData and BeyondTheChoice (the event's own refusal, or the receiver's judgement, says why).
std::string BinlogChainEndReason(BinlogChainEnd end, std::initializer_list<std::string_view> values);
// What tells, its "%s" filled by `values`: for MadeTime when the server made the log and when
// it made the chain's; for Length the log's size and how much of its log the chain had read;
// for Gtid the position, the GTID position the chain recorded there and the server's.
std::string BinlogOtherLogSignText(BinlogOtherLogSign sign, std::initializer_list<std::string_view> values);
// The run log's note that closes the chain, "%s" the log it goes on from; null for None.
const wchar_t* BinlogChainEndNote(BinlogChainEnd end);

}  // namespace tw
