/*
 * Holds, for each way a chain can end, a byte reason and a wide run-log note in one table, looked
 * up by a linear scan. Filled puts values into each "%s" of a pattern in order. A case missing
 * from the table, such as None, gives an empty reason and a null note. LoadData and
 * BeyondTheChoice have no reason here, because their callers supply their own.
 * BinlogOtherLogSignText builds the detail text that callers pass as the second value of a
 * StartReplaced reason.
 */
#include "engine/dump/binlogrun/BinlogChainEnd.h"

#include <cstddef>

namespace tw {
namespace {

// A case in both wordings: the reason the failed read reports (bytes, after the log's name in
// its error line) and the run log's note that closes the chain. Two cases that end a chain for
// the same cause share the note.
struct ChainEndWording {
    BinlogChainEnd End;
    // Null where the failing read gives its own reason instead.
    const char* Reason;
    // The note keeps its "%s", which the caller fills with the log's name.
    const wchar_t* Note;
};

// Shared by StartPurged and WindowStartPurged.
constexpr const wchar_t* kPurgedNote =
    L"The binary log %s that this backup chain goes on from has been purged from the server: the chain cannot go on.";
// Shared by StartWithoutIdentity and StartInItsSecond.
constexpr const wchar_t* kEarlierVersionNote =
    L"The binary log %s that this backup chain goes on from cannot be told apart from a log reset since (the chain "
    L"was recorded by an earlier version without the log's identity): the chain cannot go on.";

// Each case appears once, and None does not appear; lookup goes by End, so the order of entries
// has no effect.
constexpr ChainEndWording kWordings[] = {
    {BinlogChainEnd::StartPurged,
     "the binary log %s that holds the changes since the last backup has been purged from the server: they can no "
     "longer be read",
     kPurgedNote},
    {BinlogChainEnd::WindowStartPurged,
     "the binary log of the window's start has been purged; changes before %s are missing", kPurgedNote},
    {BinlogChainEnd::StartReplaced,
     "the binary log %s is not the log this backup chain read: %s (the binary log was reset or its names were used "
     "again); the changes since the last backup cannot be found in it",
     L"The binary log %s that this backup chain goes on from is not the log the chain read (the server's binary log "
     L"was reset, or its names were used again): the chain cannot go on."},
    {BinlogChainEnd::StartRenamed,
     "the binary log %s that holds the changes since the last backup is no longer among the server's logs, which are "
     "now named like %s: the server's binary log was renamed or replaced (a restart under another log name), so those "
     "changes cannot be read",
     L"The binary log %s that this backup chain goes on from has been renamed or replaced (the server's binary log "
     L"has another name now): the chain cannot go on."},
    {BinlogChainEnd::StartWithoutIdentity,
     "this backup chain recorded nothing that tells the binary log %s it read from a log reset since (it was recorded "
     "by an earlier version of this program): the changes since the last backup cannot be read safely",
     kEarlierVersionNote},
    {BinlogChainEnd::StartInItsSecond,
     "this backup chain reached its place in the binary log %s within a second of when the server made that log (%s), "
     "and recorded nothing that tells it from a log a reset made in the same second (it was recorded by an earlier "
     "version of this program): the changes since the last backup cannot be read safely",
     kEarlierVersionNote},
    {BinlogChainEnd::LoadData, nullptr,
     L"The binary log after %s holds a LOAD DATA logged as a statement, which cannot be replayed from the binary log: "
     L"the chain cannot go on past it."},
    {BinlogChainEnd::BeyondTheChoice, nullptr,
     L"The binary log after %s holds a change that this backup chain cannot carry (a table renamed into or out of "
     L"what the task backs up, or a statement that changes what it backs up together with or from what it does "
     L"not): the chain cannot go on past it."},
};

// Each pattern expects its values in the order given by the header's description of
// BinlogOtherLogSignText.
const char* OtherLogSignPattern(BinlogOtherLogSign sign) {
    switch (sign) {
        case BinlogOtherLogSign::MadeTime:
            return "the server made it at %s, the chain read the log made at %s";
        case BinlogOtherLogSign::Length:
            return "it is %s bytes long, the chain had read %s bytes of its log";
        case BinlogOtherLogSign::Gtid:
            return "at position %s the chain had reached GTID position \"%s\", the server's log is at \"%s\"";
    }
    // Reached only for a value outside the enum; Filled then yields an empty string.
    return "";
}

// A linear scan over eight entries; a case not in the table gives nullptr.
const ChainEndWording* WordingOf(BinlogChainEnd end) {
    for (const ChainEndWording& wording : kWordings) {
        if (wording.End == end) return &wording;
    }
    return nullptr;
}

// The pattern with each "%s" replaced by the next value (a value is never read as a pattern).
std::string Filled(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    const std::string_view* next = values.begin();
    for (size_t at = 0;;) {
        const size_t mark = pattern.find("%s", at);
        // Surplus markers stay literal and surplus values are ignored: "a %s b %s" with {"x"}
        // gives "a x b %s".
        if (mark == std::string_view::npos || next == values.end()) return text.append(pattern.substr(at));
        text.append(pattern.substr(at, mark - at)).append(*next++);
        // The search resumes in the pattern after the marker, never in the text already written,
        // so a value that holds "%s" is copied as it is.
        at = mark + 2;
    }
}

}  // namespace

std::string BinlogChainEndReason(BinlogChainEnd end, std::initializer_list<std::string_view> values) {
    const ChainEndWording* wording = WordingOf(end);
    // A missing entry or a null Reason both give an empty string.
    return wording && wording->Reason ? Filled(wording->Reason, values) : std::string();
}

std::string BinlogOtherLogSignText(BinlogOtherLogSign sign, std::initializer_list<std::string_view> values) {
    // For example, Length with {"100", "250"} gives "it is 100 bytes long, the chain had read 250
    // bytes of its log".
    return Filled(OtherLogSignPattern(sign), values);
}

const wchar_t* BinlogChainEndNote(BinlogChainEnd end) {
    const ChainEndWording* wording = WordingOf(end);
    // This returns the raw wide pattern, and the caller fills in the log's name.
    return wording ? wording->Note : nullptr;
}

}  // namespace tw
