/*
 * Turns MySQL and MariaDB binary log events into SQL statements that replay them. DecodeEvent and
 * TrackEvent both go through ParseEvent, which checks header, size and checksum, rebuilds
 * compressed events in plain form and dispatches by type to a parser that stores what it read in
 * members. DecodeEvent then builds statements from those members, while TrackEvent only keeps the
 * state later events need. That state spans events: the format description sets header length,
 * post-header lengths, checksum use and MariaDB mode; query events set session values; GTID and XA
 * events set transaction framing. Events must therefore come in log order, format description
 * first.
 */
#include "engine/binlog/BinlogDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/binlog/BinlogEventTypes.h"
#include "engine/binlog/BinlogInflate.h"
#include "engine/binlog/BinlogLayout.h"
#include "engine/binlog/BinlogValueText.h"
#include "engine/binlog/CollationTable.h"
#include "engine/connection/SqlQuoting.h"

namespace {

using tw::ReadLittleEndian;

using tw::kBinlogChecksumBytes;
using tw::kBinlogFlagsOffset;
using tw::kBinlogFormatVersionOffset;
using tw::kBinlogHeaderBytes;
using tw::kBinlogHeaderLengthOffset;
using tw::kBinlogPostHeaderLengthsOffset;
using tw::kBinlogServerVersionBytes;
using tw::kBinlogServerVersionOffset;
using tw::kBinlogSizeOffset;
using tw::kBinlogTimeOffset;
using tw::kBinlogTypeOffset;
using tw::kBinlogVersion1HeaderBytes;

// An event-header flag; when set, ParseQuery records SuppressUse and BuildQueryStatements writes
// no USE before the statement.
constexpr unsigned kSuppressUseFlag = 0x8;
// An event-header flag: an event of unknown type that carries it is passed over with result 0
// instead of failing.
constexpr unsigned kIgnorableFlag = 0x80;
// The checksum-algorithm byte at the end of a format description that turns CRC32 verification on
// for the events after it.
constexpr unsigned kChecksumAlgorithmCrc32 = 1;

// The session switches of a query event's flags2, and the variable each one sets: the
// value is 1 when the bit is set, or when it is clear for the switches that a set bit turns
// off. MariaDB's own (after the first four) are written in comments that only servers that
// know the variable run.
struct TFlag2 {
    uint32_t Bit;
    bool SetMeansOff;
    const char* Variable;
    const char* MariaDbSince;  // null for the switches every server knows
};
constexpr TFlag2 kFlags2[] = {
    {1u << 26, true, "foreign_key_checks", nullptr},
    {1u << 14, false, "sql_auto_is_null", nullptr},
    {1u << 27, true, "unique_checks", nullptr},
    {1u << 19, true, "autocommit", nullptr},
    {1u << 15, true, "check_constraint_checks", "100201"},
    {1u << 28, false, "sql_if_exists", "100502"},
    {1u << 24, false, "explicit_defaults_for_timestamp", "100108"},
    {1u << 30, false, "system_versioning_insert_history", "101100"},
};

// Bits of a MariaDB GTID event's flags byte: standalone (no BEGIN is written), an 8-byte commit id
// follows, and the two XA states whose identifier follows.
constexpr unsigned kMariaGtidStandalone = 1;
constexpr unsigned kMariaGtidGroupCommitId = 2;
constexpr unsigned kMariaGtidPreparedXa = 64;
constexpr unsigned kMariaGtidCompletedXa = 128;
// Bound on XA identifier bytes: ParseXaPrepare refuses a length above it and ReadXaId refuses
// either part above half of it, so each part is at most 64 bytes.
constexpr size_t kXaDataMaximum = 128;

// Servers that append a checksum description to their format description event:
// MySQL from 5.6.1, MariaDB from 5.3.
bool WritesChecksumDescription(const unsigned char* version, size_t size) {
    // The version field has a fixed size and may lack a terminating zero, so only bytes up to the
    // first zero or its end are read.
    const std::string text(reinterpret_cast<const char*>(version),
                           strnlen(reinterpret_cast<const char*>(version), size));
    // "major.minor.patch", each part read with a cap: the text comes from the log, and a part
    // of many digits must neither overflow nor pass for a smaller one.
    constexpr int kPartCap = 99;
    int parts[3] = {};
    int read = 0;
    size_t at = 0;
    while (read < 3 && at < text.size() && text[at] >= '0' && text[at] <= '9') {
        int value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Example: "5.6.1-log" gives 5, 6, 1 and number 50601, exactly the MySQL threshold;
            // "10.3.2-MariaDB" gives 100302; a part like "1234" stays 99.
            value = std::min(value * 10 + (text[at] - '0'), kPartCap);
            ++at;
        }
        parts[read++] = value;
        if (at >= text.size() || text[at] != '.') break;
        ++at;
    }
    // A version without at least a major and a minor part, such as "8" or "-log", counts as
    // writing no checksum description; a missing patch counts as 0.
    if (read < 2) return false;
    const int number = parts[0] * 10000 + parts[1] * 100 + parts[2];
    if (text.find("MariaDB") != std::string::npos) return number >= 50300;
    return number >= 50601;
}

// The character-set or collation name of a number; an unknown number stays a number, which
// the SET statements accept as well.
std::string CollationPart(int id, bool charset) {
    const int index = g_CollationTable.FindById(id);
    if (index < 0) return std::to_string(id);
    const TCollationEntry& entry = g_CollationTable.Entries[static_cast<size_t>(index)];
    // charset selects the character-set name (used for character_set_client), otherwise the
    // collation name.
    return charset ? entry.Charset : entry.Collation;
}

}  // namespace

// The result is always 0; the 4-byte little-endian time comes back through the reference.
int CMySQLBinlogDecoder::ReadEventTime(const unsigned char* event, int64_t& time) {
    time = static_cast<int64_t>(ReadLittleEndian(event + kBinlogTimeOffset, 4));
    return 0;
}

// No bounds check of its own: callers check Need first, and the cursor advances by count either
// way.
uint64_t CMySQLBinlogDecoder::Take(size_t count) {
    const uint64_t value = ReadLittleEndian(Event + Cursor, count);
    Cursor += count;
    return value;
}

// Reads a length-encoded integer. A first byte below 251 is the value itself; 252, 253 and 254 are
// followed by 2, 3 or 8 little-endian bytes; 251 and 255 give 0 with ok still true. Example: FC 00
// 01 gives 256. ok turns false only when Need refuses.
uint64_t CMySQLBinlogDecoder::ReadPackedLength(bool& ok) {
    ok = Need(1);
    if (!ok) return 0;
    const unsigned first = static_cast<unsigned>(Take(1));
    size_t more = 0;
    switch (first) {
        case 251:
            return 0;
        case 252:
            more = 2;
            break;
        case 253:
            more = 3;
            break;
        case 254:
            more = 8;
            break;
        case 255:
            return 0;
        default:
            return first;
    }
    ok = Need(more);
    return ok ? Take(more) : 0;
}

// Every failure path sets LastError here and passes -1 up through ParseEvent to the caller.
int CMySQLBinlogDecoder::Fail(std::string why) {
    LastError = std::move(why);
    return -1;
}

// Tracking runs with Decoding 0 and no connection, so the parsers read only what later events
// depend on. A result of 1 (nothing read) is reported as 0, like success.
int CMySQLBinlogDecoder::TrackEvent(const unsigned char* event, size_t length) {
    if (!event || length <= kBinlogTypeOffset) return Fail("event shorter than its header");
    Decoding = 0;
    Handle = nullptr;
    const int result = ParseEvent(event, length, event[kBinlogTypeOffset]);
    return result < 0 ? -1 : 0;
}

int CMySQLBinlogDecoder::DecodeEvent(std::vector<std::string>& statements, std::vector<int>& lengths, MYSQL* handle,
                                     const unsigned char* event, size_t length) {
    // Outputs are cleared first, so they hold only this call's statements.
    statements.clear();
    lengths.clear();
    if (!event || length <= kBinlogTypeOffset) return Fail("event shorter than its header");
    Decoding = 1;
    Handle = handle;
    // The type after decompression: a compressed rows event counts as a rows event, so it does not
    // end the pending row statement.
    const int given = BinlogPlainType(event[kBinlogTypeOffset]) ? BinlogPlainType(event[kBinlogTypeOffset])
                                                                : event[kBinlogTypeOffset];
    // Rows whose statement did not say it ended are over at any other event.
    if (given != BINLOG_TABLE_MAP_EVENT && !BinlogIsRowsEvent(given)) FlushRowStatement(statements);
    int result = ParseEvent(event, length, event[kBinlogTypeOffset]);
    // Pieces closed during parsing follow any row statement flushed above, keeping log order.
    for (std::string& piece : ClosedPieces) statements.push_back(std::move(piece));
    ClosedPieces.clear();
    // A compressed event was read as its plain form.
    const int type = EventType;
    // For rows events and table maps, the results of KeepRowsEvent and KeepTableMap replace the
    // parse result.
    if (result == 0 && BinlogIsRowsEvent(type)) {
        result = KeepRowsEvent(statements);
    } else if (result == 0) {
        switch (type) {
            case BINLOG_QUERY_EVENT:
                BuildQueryStatements(statements);
                break;
            case BINLOG_INTVAR_EVENT:
            case BINLOG_RAND_EVENT:
            case BINLOG_USER_VAR_EVENT:
                BuildVariableStatements(type, statements);
                break;
            case BINLOG_XID_EVENT:
                statements.emplace_back("COMMIT");
                break;
            case BINLOG_MARIA_GTID_EVENT:
                // A prepared XA transaction begins with its XA START; the XA COMMIT or
                // ROLLBACK of one prepared earlier follows its GTID as a statement.
                if (XaGtid == XA_PREPARED)
                    statements.push_back("XA START " + XaId);
                else if (XaGtid == XA_NONE && !StandaloneGtid)
                    statements.emplace_back("BEGIN");
                break;
            case BINLOG_XA_PREPARE_EVENT:
                // Either a one-phase commit of the XA transaction or its prepare; with empty parts
                // and format id 1 this gives "XA PREPARE X'',X'',1".
                statements.push_back(XaOnePhase ? "XA COMMIT " + XaId + " ONE PHASE" : "XA PREPARE " + XaId);
                break;
            case BINLOG_TABLE_MAP_EVENT:
                result = KeepTableMap(statements);
                break;
            case BINLOG_START_EVENT_V3:
                // A version-3 start event yields no statement; result 1 tells the caller nothing
                // came of it.
                result = 1;
                break;
            default:
                break;
        }
    }
    // Result 1 reaches the caller only when no statement was produced; with statements it becomes
    // 0.
    if (result == 1 && !statements.empty()) result = 0;
    // lengths[i] is the byte size of statements[i], which matters because a statement may contain
    // NUL bytes.
    for (const std::string& statement : statements) lengths.push_back(static_cast<int>(statement.size()));
    Handle = nullptr;
    Decoding = 0;
    return result;
}

// Records the event, then checks it: at least the header length in force and the flags field, a
// size field equal to the given length, and a valid checksum when the format description asked for
// one. The body then runs from HeaderLength to BodyEnd, checksum excluded.
int CMySQLBinlogDecoder::ParseEvent(const unsigned char* event, size_t length, int type) {
    Event = event;
    EventLength = length;
    EventType = type;
    LastError.clear();
    if (length < static_cast<size_t>(HeaderLength) || length < kBinlogFlagsOffset + 2)
        return Fail("event shorter than its header");
    if (ReadLittleEndian(event + kBinlogSizeOffset, 4) != length) return Fail("event size does not match its length");
    Cursor = static_cast<size_t>(HeaderLength);
    BodyEnd = length;
    // A format description is handled before the checksum step: it decides for itself whether a
    // checksum is present, and verifies it.
    if (type == BINLOG_FORMAT_DESCRIPTION_EVENT) return ParseFormatDescription();
    if (ChecksumCrc32) {
        if (VerifyChecksum() != 0) return -1;
        BodyEnd = length - kBinlogChecksumBytes;
    }
    // Every parser below relies on Cursor not exceeding BodyEnd, so BodyEnd - Cursor cannot wrap.
    if (BodyEnd < Cursor) return Fail("event shorter than its header");

    // When decoding, a compressed type is inflated and the rebuilt event parsed anew. When
    // tracking it is relabeled as its plain type, since nothing inside is read.
    if (const int plain = BinlogPlainType(type)) {
        // Tracking reads nothing of a query or rows event but its type.
        if (Decoding) return ParseCompressed(plain);
        type = plain;
        EventType = plain;
    }
    const auto flags = static_cast<unsigned>(ReadLittleEndian(event + kBinlogFlagsOffset, 2));
    if (BinlogIsRowsEvent(type)) return Decoding ? ParseRowsEvent(type) : 1;
    switch (type) {
        case BINLOG_START_EVENT_V3:
            return ParseStartV3();
        case BINLOG_QUERY_EVENT:
            return Decoding ? ParseQuery() : 1;
        case BINLOG_ROTATE_EVENT:
            // A rotate body must hold at least the 8-byte position; nothing of it is kept.
            if (!Need(8)) return Fail("rotate event too short");
            return Decoding ? 0 : 1;
        case BINLOG_INTVAR_EVENT:
            return ParseIntvar();
        case BINLOG_RAND_EVENT:
            return ParseRand();
        case BINLOG_USER_VAR_EVENT:
            return ParseUserVariable();
        case BINLOG_XID_EVENT:
            return Decoding ? ParseXid() : 1;
        case BINLOG_TABLE_MAP_EVENT:
            return ParseTableMap();
        case BINLOG_MARIA_GTID_EVENT:
            return ParseMariaGtid();
        case BINLOG_XA_PREPARE_EVENT:
            return Decoding ? ParseXaPrepare() : 1;
        // An incident fails only a decode. The message comes from a body of 2 skipped bytes, a
        // 1-byte length and the text, and is left out when the body is shorter than that.
        case BINLOG_INCIDENT_EVENT: {
            // Only a window that holds it misses changes.
            if (!Decoding) return 1;
            std::string message;
            if (Need(3)) {
                Cursor += 2;
                const size_t size = static_cast<size_t>(Take(1));
                if (Need(size)) message.assign(reinterpret_cast<const char*>(Event + Cursor), size);
            }
            return Fail("the server logged an incident, changes may be missing from the log" +
                        (message.empty() ? std::string() : ": " + message));
        }
        default:
            break;
    }
    // Skipped types give 0. Types with a refusal reason fail a decode and answer 1 to tracking.
    // Any other unknown type passes only with the ignorable flag.
    if (BinlogEventIsSkipped(type)) return 0;
    // An event outside the window changes no state a replay needs, whatever it is.
    if (const char* why = BinlogEventRefusal(type)) return Decoding ? Fail(why) : 1;
    if (flags & kIgnorableFlag) return 0;
    return Fail("unknown event type " + std::to_string(type));
}

// Length, from the cursor, of the part of a compressed event's body that stays uncompressed, or 0
// when the fields do not fit. For a query this is post-header, status block, database name and its
// zero byte: post-header 13, 20 status bytes and database "shop" give 13 + 20 + 4 + 1 = 38.
size_t CMySQLBinlogDecoder::PlainPartLength(int plain) {
    const size_t start = Cursor;
    if (plain == BINLOG_QUERY_EVENT) {
        size_t postHeader = FormatVersion >= 4 ? 13 : 11;
        if (PostHeaderLengths.size() >= BINLOG_QUERY_EVENT && PostHeaderLengths[BINLOG_QUERY_EVENT - 1] >= postHeader)
            postHeader = PostHeaderLengths[BINLOG_QUERY_EVENT - 1];
        if (postHeader < 13 || !Need(postHeader)) return 0;
        const size_t databaseLength = Event[start + 8];
        const size_t statusLength = static_cast<size_t>(ReadLittleEndian(Event + start + 11, 2));
        const size_t rest = BodyEnd - start - postHeader;
        // Each length is compared with what remains rather than summed first, so a huge status or
        // name length cannot wrap the total.
        if (statusLength > rest || databaseLength + 1 > rest - statusLength) return 0;
        return postHeader + statusLength + databaseLength + 1;
    }
    // Rows: post-header, extra data (version 2), column count and bitmaps stay plain.
    const size_t idBytes = TableIdBytes(plain);
    if (!Need(idBytes + 2)) return 0;
    Cursor += idBytes + 2;
    if (plain >= BINLOG_WRITE_ROWS_EVENT_V2) {
        if (!Need(2)) return 0;
        const size_t extra = static_cast<size_t>(Take(2));
        // The version-2 extra-data length counts its own 2 bytes, so a value below 2 is malformed
        // and exactly 2 means no extra data.
        if (extra < 2 || !Need(extra - 2)) return 0;
        Cursor += extra - 2;
    }
    bool ok = true;
    const uint64_t count = ReadPackedLength(ok);
    const bool update = plain == BINLOG_UPDATE_ROWS_EVENT_V1 || plain == BINLOG_UPDATE_ROWS_EVENT_V2;
    // One bit per column rounded up to whole bytes, and update events carry two bitmaps: 10
    // columns give 2 bytes, or 4 for an update.
    const uint64_t bitmaps = (count + 7) / 8 * (update ? 2 : 1);
    if (!ok || Cursor > BodyEnd || bitmaps > BodyEnd - Cursor) return 0;
    const size_t length = Cursor + static_cast<size_t>(bitmaps) - start;
    // The cursor is put back so the caller reads from the start of the plain part.
    Cursor = start;
    return length;
}

// Rebuilds a compressed event in plain form and parses that. It copies header and plain part,
// appends the inflated bytes, rewrites the type byte and size field, and appends a fresh CRC32
// when checksums are on. The rebuilt event therefore passes ParseEvent's size and checksum checks.
int CMySQLBinlogDecoder::ParseCompressed(int plain) {
    const size_t plainPart = PlainPartLength(plain);
    if (plainPart == 0) return Fail("compressed event too short");
    if (plainPart > BodyEnd - Cursor) return Fail("compressed event too short");
    const size_t packed = Cursor + plainPart;
    std::string inflated;
    std::string why;
    if (tw::InflateBinlogPart(Event + packed, BodyEnd - packed, inflated, why) != 0) return Fail(why);
    // The event as it would have been written uncompressed, checksum included, so that it
    // reads like any other.
    std::string event(reinterpret_cast<const char*>(Event), packed);
    event += inflated;
    event[kBinlogTypeOffset] = static_cast<char>(plain);
    // The size field must include the checksum appended below, so it is computed before the
    // checksum exists.
    const size_t length = event.size() + (ChecksumCrc32 ? kBinlogChecksumBytes : 0);
    if (length > UINT32_MAX) return Fail("compressed event too large");
    for (size_t i = 0; i < 4; ++i) event[kBinlogSizeOffset + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    if (ChecksumCrc32) {
        const uLong sum = crc32(0L, reinterpret_cast<const Bytef*>(event.data()), static_cast<uInt>(event.size()));
        for (size_t i = 0; i < kBinlogChecksumBytes; ++i) event += static_cast<char>((sum >> (8 * i)) & 0xFF);
    }
    // The rebuilt event lives in Inflated because Event points into it after the reparse, and
    // later reads such as SessionStateStatement's time use Event.
    Inflated.assign(event.begin(), event.end());
    return ParseEvent(Inflated.data(), Inflated.size(), plain);
}

// CRC32 over every byte but the last 4, compared with those 4 read little-endian; ParseEvent then
// trims them from the body.
int CMySQLBinlogDecoder::VerifyChecksum() {
    if (EventLength < static_cast<size_t>(HeaderLength) + kBinlogChecksumBytes)
        return Fail("event too short for its checksum");
    const size_t covered = EventLength - kBinlogChecksumBytes;
    const uLong computed = crc32(0L, Event, static_cast<uInt>(covered));
    if (computed != ReadLittleEndian(Event + covered, kBinlogChecksumBytes)) return Fail("event checksum mismatch");
    return 0;
}

// Reads the format that governs every later event: format version, header length (at least the
// standard one), each type's post-header length, whether a CRC32 checksum is present, and whether
// the log is MariaDB's.
int CMySQLBinlogDecoder::ParseFormatDescription() {
    if (EventLength < kBinlogPostHeaderLengthsOffset) return Fail("format description event too short");
    FormatVersion = static_cast<int>(ReadLittleEndian(Event + kBinlogFormatVersionOffset, 2));
    // Set before VerifyChecksum, whose minimum-size check uses it; it also replaces whatever a
    // version-3 start event set.
    HeaderLength = static_cast<int>(kBinlogHeaderBytes);
    const bool described = WritesChecksumDescription(Event + kBinlogServerVersionOffset, kBinlogServerVersionBytes);
    const char* version = reinterpret_cast<const char*>(Event + kBinlogServerVersionOffset);
    const std::string_view server(version, strnlen(version, kBinlogServerVersionBytes));
    MariaDbLog = server.find("MariaDB") != std::string_view::npos ? 1 : 0;
    size_t end = EventLength;
    // Reset first, so a description without the CRC32 algorithm turns verification off for the
    // events after it.
    ChecksumCrc32 = 0;
    if (described) {
        if (EventLength < kBinlogPostHeaderLengthsOffset + 1 + kBinlogChecksumBytes)
            return Fail("format description event too short");
        // The algorithm byte sits just before the 4 checksum bytes; both are cut from the
        // post-header-length table.
        const unsigned algorithm = Event[EventLength - kBinlogChecksumBytes - 1];
        end = EventLength - kBinlogChecksumBytes - 1;
        // Verified only for CRC32; any other algorithm byte leaves checksums off.
        if (algorithm == kChecksumAlgorithmCrc32) {
            if (VerifyChecksum() != 0) return -1;
            ChecksumCrc32 = 1;
        }
    }
    const unsigned header = Event[kBinlogHeaderLengthOffset];
    if (header >= kBinlogHeaderBytes) HeaderLength = static_cast<int>(header);
    // Entry i holds the post-header length of event type i + 1, which is why lookups index with
    // type - 1.
    PostHeaderLengths.assign(Event + kBinlogPostHeaderLengthsOffset, Event + end);
    Cursor = end;
    // The rows that follow are read by the target with this format.
    FormatEvent.assign(reinterpret_cast<const char*>(Event), EventLength);
    FormatPending = true;
    return 0;
}

// A version-3 start event has no post-header table. Clearing the table makes readers fall back to
// their fixed lengths, and version 1 gets the shorter header.
int CMySQLBinlogDecoder::ParseStartV3() {
    // The format description's fixed part up to the header length it adds.
    if (EventLength < kBinlogHeaderLengthOffset) return Fail("start event too short");
    FormatVersion = static_cast<int>(ReadLittleEndian(Event + kBinlogFormatVersionOffset, 2));
    HeaderLength = static_cast<int>(FormatVersion == 1 ? kBinlogVersion1HeaderBytes : kBinlogHeaderBytes);
    PostHeaderLengths.clear();
    return 0;
}

// Every query event starts from these defaults, so a value an earlier event logged does not carry
// over to one that omits it. Empty values and a zero Flags2Logged make SessionStateStatement leave
// an item out or write DEFAULT or UTC in its place.
void CMySQLBinlogDecoder::ResetSessionState() {
    Flags2Logged = 0;
    Flags2 = 0;
    SqlMode.clear();
    AutoIncrementIncrement = AutoIncrementOffset = 1;
    for (std::string& part : CharacterSet) part.clear();
    TimeZone.clear();
    LcTimeNames = 0;
    CollationDatabase = 0;
    HasStartMicroseconds = 0;
}

// Post-header layout: thread id (4), execution time (4, skipped), database-name length (1), error
// code (2) and, from format version 4, status-block length (2). A longer post-header announced by
// the format description is honored, and its extra bytes are skipped.
int CMySQLBinlogDecoder::ParseQuery() {
    SuppressUse = (ReadLittleEndian(Event + kBinlogFlagsOffset, 2) & kSuppressUseFlag) ? 1 : 0;
    ResetSessionState();
    const size_t fixed = FormatVersion >= 4 ? 13 : 11;
    if (!Need(fixed)) return Fail("query event too short");
    size_t postHeader = fixed;
    if (PostHeaderLengths.size() >= BINLOG_QUERY_EVENT && PostHeaderLengths[BINLOG_QUERY_EVENT - 1] >= fixed)
        postHeader = PostHeaderLengths[BINLOG_QUERY_EVENT - 1];
    if (!Need(postHeader)) return Fail("query event too short");
    const size_t start = Cursor;
    ThreadId = static_cast<uint32_t>(Take(4));
    Cursor = start + 8;
    const size_t databaseLength = static_cast<size_t>(Take(1));
    Cursor += 2;  // error code
    size_t statusLength = FormatVersion >= 4 ? static_cast<size_t>(Take(2)) : 0;
    Cursor = start + postHeader;
    if (!Need(statusLength)) return Fail("query status variables pass the event's end");
    // The status block is parsed against its own end, not the body's.
    if (ParseStatusVariables(Cursor + statusLength) != 0) return -1;
    if (!Need(databaseLength + 1)) return Fail("query database name passes the event's end");
    // A database given here makes BuildQueryStatements write USE; with length 0 the previous
    // DatabaseName stays but goes unused.
    QueryHasDatabase = databaseLength > 0 ? 1 : 0;
    if (databaseLength > 0) DatabaseName.assign(reinterpret_cast<const char*>(Event + Cursor), databaseLength);
    Cursor += databaseLength + 1;
    // The statement runs to the body's end, NUL bytes and all: a literal may hold them.
    if (Cursor < BodyEnd) StatementText.assign(reinterpret_cast<const char*>(Event + Cursor), BodyEnd - Cursor);
    Cursor = BodyEnd;
    return 0;
}

// Each entry is a 1-byte code followed by a payload the code determines. Kept entries read their
// payload and continue; the rest set skip and share the bounds check at the end of the loop. need
// measures against the block's end.
int CMySQLBinlogDecoder::ParseStatusVariables(size_t end) {
    auto need = [&](size_t count) { return Cursor <= end && count <= end - Cursor; };
    auto tooShort = [&] { return Fail("query status variable passes its block"); };
    while (Cursor < end) {
        const int code = static_cast<int>(Take(1));
        size_t skip = 0;
        switch (code) {
            case 0:  // flags2
                if (!need(4)) return tooShort();
                Flags2 = static_cast<uint32_t>(Take(4));
                Flags2Logged = 1;
                continue;
            case 1:  // sql_mode
                if (!need(8)) return tooShort();
                SqlMode = std::to_string(Take(8));
                continue;
            case 2:  // catalog: length, text, zero byte
                if (!need(1)) return tooShort();
                // Skips the text and its zero byte: a length of 3 skips 4 bytes.
                skip = static_cast<size_t>(Take(1)) + 1;
                break;
            case 3:  // auto-increment increment and offset
                if (!need(4)) return tooShort();
                AutoIncrementIncrement = static_cast<unsigned>(Take(2));
                AutoIncrementOffset = static_cast<unsigned>(Take(2));
                continue;
            case 4: {  // client character set, connection collation, server collation
                if (!need(6)) return tooShort();
                const int client = static_cast<int>(Take(2));
                const int connection = static_cast<int>(Take(2));
                const int server = static_cast<int>(Take(2));
                // The client set is written by character-set name, the other two by collation
                // name; unknown ids stay numbers.
                CharacterSet[0] = CollationPart(client, true);
                CharacterSet[1] = CollationPart(connection, false);
                CharacterSet[2] = CollationPart(server, false);
                continue;
            }
            case 5: {  // time zone: length, text
                if (!need(1)) return tooShort();
                const size_t size = static_cast<size_t>(Take(1));
                if (!need(size)) return tooShort();
                // No name is no zone to set (SET time_zone='' fails).
                TimeZone.assign(reinterpret_cast<const char*>(Event + Cursor), size);
                Cursor += size;
                continue;
            }
            case 6:  // catalog without its zero byte
                if (!need(1)) return tooShort();
                skip = static_cast<size_t>(Take(1));
                break;
            case 7:
                if (!need(2)) return tooShort();
                LcTimeNames = static_cast<unsigned>(Take(2));
                continue;
            case 8:
                if (!need(2)) return tooShort();
                CollationDatabase = static_cast<unsigned>(Take(2));
                continue;
            case 9:
                skip = 8;
                break;  // table map for update
            case 10:
                skip = 4;
                break;  // master data written
            case 11: {  // invoker: user, host
                if (!need(1)) return tooShort();
                const size_t user = static_cast<size_t>(Take(1));
                if (!need(user + 1)) return tooShort();
                Cursor += user;
                skip = static_cast<size_t>(Take(1));
                break;
            }
            case 12: {  // updated databases: count, then zero-terminated names
                if (!need(1)) return tooShort();
                const size_t count = static_cast<size_t>(Take(1));
                constexpr size_t kOverMaxDatabases = 254;
                // With a count of 254 no names follow.
                if (count == kOverMaxDatabases) continue;
                bool ok = true;
                for (size_t i = 0; i < count && ok; ++i) {
                    while (need(1) && Event[Cursor] != 0) ++Cursor;
                    ok = need(1);
                    if (ok) ++Cursor;
                }
                if (!ok) return tooShort();
                continue;
            }
            case 13:     // MySQL: microseconds of the start time
            case 128: {  // MariaDB: the same, "high-resolution start time"
                if (!need(3)) return tooShort();
                StartMicroseconds = static_cast<uint32_t>(Take(3));
                // Values of a million or more are ignored: 250000 becomes ".250000" in SET
                // TIMESTAMP, while 1000000 adds no fraction.
                HasStartMicroseconds = StartMicroseconds < 1000000 ? 1 : 0;
                continue;
            }
            case 16:
                skip = 1;
                break;  // explicit_defaults_for_timestamp
            case 17:
                skip = 8;
                break;  // DDL logged with its transaction id
            case 18:
                skip = 2;
                break;  // default collation for utf8mb4
            case 19:
                skip = 1;
                break;  // sql_require_primary_key
            case 20:
                skip = 1;
                break;  // default_table_encryption
            case 129:
                skip = 8;
                break;  // MariaDB: transaction id
            case 130:
                skip = 1;
                break;  // MariaDB: GTID flags
            default:
                // An unknown code has no known length, so nothing after it can be located, and the
                // whole query event fails.
                return Fail("unknown query status variable " + std::to_string(code));
        }
        if (!need(skip)) return tooShort();
        Cursor += skip;
    }
    return 0;
}

// An empty body is accepted and sets nothing; otherwise it holds a 1-byte subtype and an 8-byte
// value printed signed.
int CMySQLBinlogDecoder::ParseIntvar() {
    const size_t body = BodyEnd - Cursor;
    if (body == 0) return 0;
    if (body < 9) return Fail("intvar event too short");
    IntvarSubtype = static_cast<int>(Take(1));
    IntvarValue = std::to_string(static_cast<int64_t>(Take(8)));
    return 0;
}

// Two 8-byte seeds printed as signed decimals; an empty body sets nothing.
int CMySQLBinlogDecoder::ParseRand() {
    const size_t body = BodyEnd - Cursor;
    if (body == 0) return 0;
    if (body < 16) return Fail("rand event too short");
    RandSeed1 = std::to_string(static_cast<int64_t>(Take(8)));
    RandSeed2 = std::to_string(static_cast<int64_t>(Take(8)));
    return 0;
}

// Body: name length (4), name, null flag (1), then type (1), collation (4), value length (4),
// value and an optional flags byte. The value becomes the SQL text after SET @name:=.
int CMySQLBinlogDecoder::ParseUserVariable() {
    enum { kString, kReal, kInteger, kRow, kDecimal };
    constexpr unsigned kUnsignedFlag = 1;
    if (!Need(4)) return Fail("user variable event too short");
    const size_t nameLength = static_cast<size_t>(Take(4));
    if (nameLength > BodyEnd - Cursor) return Fail("user variable name passes the event's end");
    std::string name(reinterpret_cast<const char*>(Event + Cursor), nameLength);
    Cursor += nameLength;
    if (!Need(1)) return Fail("user variable event too short");
    const bool isNull = Take(1) != 0;
    if (isNull) {
        UserVariableName = std::move(name);
        UserVariableValue = "NULL";
        return 0;
    }
    if (!Need(9)) return Fail("user variable event too short");
    const int type = static_cast<int>(Take(1));
    const int collation = static_cast<int>(Take(4));
    const size_t valueLength = static_cast<size_t>(Take(4));
    if (!Need(valueLength)) return Fail("user variable value passes the event's end");
    const unsigned char* value = Event + Cursor;
    Cursor += valueLength;
    // The flags byte is read only if present; its unsigned bit decides how an integer prints.
    const unsigned flags = Need(1) ? static_cast<unsigned>(Event[Cursor]) : 0;
    std::string text;
    switch (type) {
        case kString: {
            const int index = g_CollationTable.FindById(collation);
            if (index < 0) return Fail("user variable of unknown collation " + std::to_string(collation));
            const TCollationEntry& entry = g_CollationTable.Entries[static_cast<size_t>(index)];
            text = "_" + entry.Charset + " ";
            tw::AppendHexLiteral(text, std::string_view(reinterpret_cast<const char*>(value), valueLength));
            // An empty value is written as an empty quoted string after the character-set
            // introducer instead of the hex form.
            if (valueLength == 0) text = "_" + entry.Charset + " ''";
            text += " COLLATE `" + entry.Collation + "`";
            break;
        }
        case kReal: {
            if (valueLength < 8) return Fail("user variable value too short");
            double real = 0;
            const uint64_t bits = ReadLittleEndian(value, 8);
            // The 8 bytes are the value's bit pattern, copied into a double rather than converted.
            std::memcpy(&real, &bits, sizeof real);
            tw::AppendDouble(text, real);
            break;
        }
        case kInteger: {
            if (valueLength < 8) return Fail("user variable value too short");
            const uint64_t bits = ReadLittleEndian(value, 8);
            // Example: eight FF bytes print as 18446744073709551615 with the unsigned bit and as
            // -1 without.
            text = (flags & kUnsignedFlag) ? std::to_string(bits) : std::to_string(static_cast<int64_t>(bits));
            break;
        }
        case kDecimal: {
            if (valueLength < 2) return Fail("user variable value too short");
            // The first two value bytes go to AppendPackedDecimal as its last two arguments,
            // followed by the packed digits.
            if (!tw::AppendPackedDecimal(text, value + 2, valueLength - 2, value[0], value[1]))
                return Fail("user variable decimal malformed");
            break;
        }
        default:
            return 0;  // a row value or an unknown type leaves the previous value
    }
    UserVariableName = std::move(name);
    UserVariableValue = std::move(text);
    return 0;
}

// Accepts a body of exactly the 8-byte xid, and a shorter one too; only a longer one fails.
int CMySQLBinlogDecoder::ParseXid() {
    const size_t body = BodyEnd - Cursor;
    if (body < 8) return 0;
    if (body > 8) return Fail("xid event too long");
    Cursor += 8;
    return 0;
}

int CMySQLBinlogDecoder::ParseMariaGtid() {
    // Sequence number (8), domain (4), flags (1); a commit id (8) when its flag says so; then,
    // for XA, the transaction's identifier.
    if (!Need(13)) return Fail("GTID event too short");
    // Skips the 8-byte sequence number and the 4-byte domain.
    Cursor += 12;
    const auto flags = static_cast<unsigned>(Take(1));
    StandaloneGtid = (flags & kMariaGtidStandalone) ? 1 : 0;
    // XA state is reset on every GTID, so a later GTID that is neither XA nor standalone opens an
    // ordinary BEGIN.
    XaGtid = XA_NONE;
    XaId.clear();
    if (flags & (kMariaGtidPreparedXa | kMariaGtidCompletedXa)) {
        // The 8-byte commit id lies between the flags and the XA fields only when its flag is set.
        if ((flags & kMariaGtidGroupCommitId) && !Need(8)) return Fail("GTID event too short");
        if (flags & kMariaGtidGroupCommitId) Cursor += 8;
        if (!Need(6)) return Fail("XA GTID event too short");
        // Format id (4), then the gtrid and bqual lengths, 1 byte each here but 4 each in an XA
        // PREPARE event.
        const auto formatId = static_cast<uint32_t>(Take(4));
        const auto gtrid = static_cast<size_t>(Take(1));
        const auto bqual = static_cast<size_t>(Take(1));
        if (ReadXaId(formatId, gtrid, bqual) != 0) return -1;
        XaGtid = (flags & kMariaGtidPreparedXa) ? XA_PREPARED : XA_COMPLETED;
    }
    Cursor = BodyEnd;
    return 0;
}

// Builds XaId as X'gtrid',X'bqual',formatId from the two byte runs at the cursor. For each
// non-empty part it drops the first two characters of AppendHexLiteral's text. Empty parts with
// format id 1 give X'',X'',1.
int CMySQLBinlogDecoder::ReadXaId(uint32_t formatId, size_t gtrid, size_t bqual) {
    // Need(gtrid + bqual) covers both parts; each is at most 64 bytes.
    if (gtrid > kXaDataMaximum / 2 || bqual > kXaDataMaximum / 2 || !Need(gtrid) || !Need(gtrid + bqual))
        return Fail("XA transaction identifier malformed");
    const auto* data = reinterpret_cast<const char*>(Event + Cursor);
    std::string id = "X'";
    std::string hex;
    tw::AppendHexLiteral(hex, std::string_view(data, gtrid));
    id += gtrid > 0 ? hex.substr(2) : std::string();
    id += "',X'";
    hex.clear();
    tw::AppendHexLiteral(hex, std::string_view(data + gtrid, bqual));
    id += bqual > 0 ? hex.substr(2) : std::string();
    id += "'," + std::to_string(formatId);
    XaId = std::move(id);
    Cursor += gtrid + bqual;
    return 0;
}

int CMySQLBinlogDecoder::ParseXaPrepare() {
    // One-phase flag (1), format id (4), gtrid and bqual lengths (4 each), their bytes.
    if (!Need(13)) return Fail("XA PREPARE event too short");
    XaOnePhase = Take(1) != 0 ? 1 : 0;
    const auto formatId = static_cast<uint32_t>(Take(4));
    const uint64_t gtrid = Take(4);
    const uint64_t bqual = Take(4);
    // Checked before the 4-byte lengths are narrowed to size_t; ReadXaId then applies the tighter
    // 64-byte bound.
    if (gtrid > kXaDataMaximum || bqual > kXaDataMaximum) return Fail("XA transaction identifier malformed");
    if (ReadXaId(formatId, static_cast<size_t>(gtrid), static_cast<size_t>(bqual)) != 0) return -1;
    Cursor = BodyEnd;
    return 0;
}

// Builds the single SET statement that gives the replaying session the source session's state,
// e.g. "SET TIMESTAMP = t.250000, @@session.pseudo_thread_id=7, ...". Which items appear depends
// on the status variables the query logged.
std::string CMySQLBinlogDecoder::SessionStateStatement() const {
    int64_t time = 0;
    ReadEventTime(Event, time);
    std::string text = "SET TIMESTAMP = " + std::to_string(time);
    // NOW(6) and CURRENT_TIMESTAMP(6) in the statement read the fraction as well.
    if (HasStartMicroseconds) {
        char fraction[16];
        // Six digits, zero-padded: 5000 microseconds give ".005000".
        std::snprintf(fraction, sizeof fraction, ".%06u", static_cast<unsigned>(StartMicroseconds));
        text += fraction;
    }
    // CONNECTION_ID() and the temporary tables of each source session.
    text += ", @@session.pseudo_thread_id=" + std::to_string(ThreadId);
    if (Flags2Logged) {
        for (const TFlag2& flag : kFlags2) {
            if (flag.MariaDbSince && !MariaDbLog) continue;
            const bool set = (Flags2 & flag.Bit) != 0;
            const std::string item =
                std::string(", @@session.") + flag.Variable + "=" + (set != flag.SetMeansOff ? "1" : "0");
            text += flag.MariaDbSince ? std::string(" /*M!") + flag.MariaDbSince + " " + item + " */" : item;
        }
    }
    // Written as the decimal number read from the 8-byte field.
    if (!SqlMode.empty()) text += ", @@session.sql_mode=" + SqlMode;
    text += ", @@session.auto_increment_increment=" + std::to_string(AutoIncrementIncrement) +
            ", @@session.auto_increment_offset=" + std::to_string(AutoIncrementOffset);
    // Present only when status variable 4 was logged; all three are set together.
    if (!CharacterSet[0].empty()) {
        text += ", @@session.character_set_client=" + CharacterSet[0] +
                ", @@session.collation_connection=" + CharacterSet[1] +
                ", @@session.collation_server=" + CharacterSet[2];
    }
    // Set by its numeric id, 0 when not logged.
    text += ", @@session.lc_time_names=" + std::to_string(LcTimeNames);
    // Set after USE, which gives the session the database's own collation.
    text += ", @@session.collation_database=" +
            (CollationDatabase != 0 ? std::to_string(CollationDatabase) : std::string("DEFAULT"));
    // A statement that reads no time zone is logged without one; rows are replayed in UTC, so
    // that no value falls into a daylight-saving gap or overlap of the replaying session.
    text += ", @@session.time_zone=" + tw::QuoteStringLiteral(TimeZone.empty() ? std::string(kUtcZone) : TimeZone);
    return text;
}

// Writes up to three statements in this order: USE, the session-state SET, then the logged
// statement.
void CMySQLBinlogDecoder::BuildQueryStatements(std::vector<std::string>& out) {
    // A statement of a session without a default database gets no USE: the database of an
    // earlier statement may be gone by now (dropped), and the statement names its tables fully.
    if (QueryHasDatabase && !DatabaseName.empty() && !SuppressUse)
        out.push_back("USE " + tw::QuoteIdentifierIf(DatabaseName, !Quote().empty()));
    out.push_back(SessionStateStatement());
    // Records the zone the SET just gave the session, the UTC zone when none was logged.
    ZoneInEffect = TimeZone.empty() ? std::string(kUtcZone) : TimeZone;
    // An empty statement text adds nothing after the SET.
    if (!StatementText.empty()) out.push_back(StatementText);
}

// Builds the SET for the last intvar, rand or user-variable event from the members its parser
// filled; an empty value means nothing was read and yields no statement.
void CMySQLBinlogDecoder::BuildVariableStatements(int type, std::vector<std::string>& out) const {
    switch (type) {
        case BINLOG_INTVAR_EVENT:
            if (IntvarValue.empty()) return;
            // Subtype 1 sets last_insert_id and 2 insert_id; any other subtype gives no statement.
            if (IntvarSubtype == 1) out.push_back("SET @@last_insert_id = " + IntvarValue);
            if (IntvarSubtype == 2) out.push_back("SET @@insert_id = " + IntvarValue);
            return;
        case BINLOG_RAND_EVENT:
            if (RandSeed1.empty()) return;
            out.push_back("SET @@rand_seed1 =" + RandSeed1);
            if (!RandSeed2.empty()) out.push_back("SET @@rand_seed2 =" + RandSeed2);
            return;
        default:
            if (UserVariableName.empty()) return;
            // The name is quoted as an identifier; the value is the SQL text ParseUserVariable
            // made, NULL included.
            out.push_back("SET @" + tw::QuoteIdentifier(UserVariableName) + ":=" + UserVariableValue);
            return;
    }
}

// A backtick when the QuoteWithSimplePoint setting is on, otherwise empty; BuildQueryStatements
// quotes the USE name only when it is non-empty.
std::string CMySQLBinlogDecoder::Quote() const { return Settings.QuoteWithSimplePoint ? "`" : ""; }
