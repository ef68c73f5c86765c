// Turns binary-log events into the SQL that repeats them: statement events as their text
// after one SET of the whole session state they ran in (every time, as a replica sets it),
// XA transactions as their XA statements, row events as the server's own events in BINLOG
// statements, one per logged statement, each after a comment that shows what its rows do.
// All text is bytes, copied from the events as they are.
#pragma once

#include <mysql.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/binlog/BinlogLayout.h"
#include "engine/binlog/BinlogRowStatement.h"

#include "core/records/SelectionRecords.h"

// The time zone of UTC as a session takes it: rows are replayed in it, and so is a statement
// whose event names no zone.
inline constexpr std::string_view kUtcZone = "+00:00";

class CMySQLBinlogDecoder {
public:
    // One column of a table map: its type as the log writes it, the metadata bytes that
    // type carries (0 to 2, little-endian) and, for a STRING column, the real type.
    struct TColumn {
        int Type = 0;
        unsigned Meta = 0;
        int RealType = 0;
    };
    // A table as the last table-map event with its id described it.
    struct TTableMap {
        std::string Database;
        std::string Table;
        std::vector<TColumn> Columns;
        // Whether its rows go into the output (TakesRowsOf).
        bool Taken = true;
    };

    CMySQLBinlogDecoder() = default;
    ~CMySQLBinlogDecoder() = default;
    CMySQLBinlogDecoder(const CMySQLBinlogDecoder&) = delete;
    CMySQLBinlogDecoder& operator=(const CMySQLBinlogDecoder&) = delete;

    // 0 with the event's statements (possibly none), 1 when there is nothing to emit, -1 when
    // the event is malformed or cannot be replayed (LastError says why). A table map or rows
    // event is held until its statement's last rows event; any other event first gives the
    // statement of rows still held. `handle` is not used; it stays for the callers' sake.
    int DecodeEvent(std::vector<std::string>& statements, std::vector<int>& lengths, MYSQL* handle,
                    const unsigned char* event, size_t length);
    // Memory of a statement of rows that went out, for the next one: a statement of megabytes
    // then neither maps fresh pages nor fills them first.
    void RecycleStatement(std::string text) {
        if (text.capacity() > SpareText.capacity()) SpareText = std::move(text);
    }
    // The statement of rows still held (a transaction that ended without the last rows event
    // saying so), if any.
    void FinishRows(std::vector<std::string>& statements) {
        statements.clear();
        FlushRowStatement(statements);
    }
    // Keeps the state (format, table maps, variables) of an event that is not replayed:
    // 0, or -1 when it is malformed or shorter than 5 bytes.
    int TrackEvent(const unsigned char* event, size_t length);
    // 0 parsed; 1 an event that only replaying reads, seen while tracking; -1 malformed.
    int ParseEvent(const unsigned char* event, size_t length, int type);
    // Bytes of the table id in a table map or rows event of `type`, as the format says.
    size_t TableIdBytes(int type) const {
        return PostHeaderLengths.size() >= static_cast<size_t>(type) && type > 0 &&
                       PostHeaderLengths[static_cast<size_t>(type) - 1] == 6
                   ? 4
                   : 6;
    }
    // The post-header length the format gives events of `type`, or -1 when it names none.
    int PostHeaderLength(int type) const {
        return type > 0 && PostHeaderLengths.size() >= static_cast<size_t>(type)
                   ? PostHeaderLengths[static_cast<size_t>(type) - 1]
                   : -1;
    }
    // Whether a format description has been read.
    bool FormatKnown() const { return !PostHeaderLengths.empty(); }
    // The header's timestamp; always 0.
    static int ReadEventTime(const unsigned char* event, int64_t& time);

    // Where an event stands in its transaction, read without changing the decoder's state:
    // a transaction's first event (BEGIN), its last (COMMIT, ROLLBACK, XID), a statement
    // that stands alone outside a transaction, or any other event.
    enum TGroupRole { GROUP_INSIDE, GROUP_BEGIN, GROUP_END, GROUP_STATEMENT };
    TGroupRole GroupRole(const unsigned char* event, size_t length) const;

    // The replaying statements' switches (QuoteWithSimplePoint).
    TAdvancedSettings Settings;
    // Which tables' rows go into the output (null: all). Rows of the others are left out of
    // their statements, so that a statement that wrote a selected and an unselected table
    // keeps exactly the selected one's rows.
    std::function<bool(const std::string& database, const std::string& table)> TakesRowsOf;
    // Whether a statement of rows comes after the comment that shows its rows (script output).
    int WithComments = 1;
    // A statement of rows larger than this many bytes of events is cut into pieces, each with
    // its table maps and ending the statement for the server, so that none outgrows what the
    // server takes in one packet (4 MB by default on the most sparing). A megabyte of events
    // and its text also stay in the processor's cache, where pieces of many megabytes were
    // written to fresh memory each time, and run no slower on the server.
    size_t RowStatementLimit = size_t{1} << 20;
    // Why the last event failed.
    std::string LastError;

    // The binary-log format, from the last format description (or start) event.
    int FormatVersion = 0;
    int HeaderLength = static_cast<int>(tw::kBinlogHeaderBytes);
    // 1 while the events carry a CRC32 after their body (as the last format description says).
    int ChecksumCrc32 = 0;

    // The session state of the current query event, as the server logged it beside the
    // statement. The server leaves out a value that is the default (auto-increment steps, the
    // month-name locale, the database collation) or that the statement does not read (the time
    // zone): such a value is the default again, never the one of an earlier event.
    int Flags2Logged = 0;
    uint32_t Flags2 = 0;
    std::string SqlMode;
    unsigned AutoIncrementIncrement = 1;
    unsigned AutoIncrementOffset = 1;
    std::string CharacterSet[3];
    std::string TimeZone;
    unsigned LcTimeNames = 0;
    unsigned CollationDatabase = 0;
    uint32_t ThreadId = 0;
    // The log was written by MariaDB (its format description says so): its own session flags
    // (constraint checks, IF EXISTS, ...) are set as well.
    int MariaDbLog = 0;
    std::string DatabaseName;
    std::string TableName;
    std::string StatementText;
    // The current query event asks that its database not be made the default (CREATE DATABASE...).
    int SuppressUse = 0;
    // The current query event names its default database (a session without one names none).
    int QueryHasDatabase = 0;
    // The microseconds of the current query event's start time, when it carries them.
    int HasStartMicroseconds = 0;
    uint32_t StartMicroseconds = 0;
    // The time zone the replaying session has after this event's statements: each query event
    // sets its own, and rows are replayed in UTC. Empty before the first.
    std::string ZoneInEffect;

    int IntvarSubtype = 0;
    std::string IntvarValue;
    std::string RandSeed1, RandSeed2;
    std::string UserVariableName, UserVariableValue;

    // Row events: every table map by its id, since a statement may write several tables
    // (a trigger's) and the rows name the table they belong to.
    std::map<uint64_t, TTableMap> TableMaps;
    uint64_t LastTableId = 0;

private:
    // Cursor helpers: each checks that the bytes lie inside the event body. A length read from
    // the event is compared with what is left, never added to the cursor (which could wrap).
    bool Need(size_t count) const { return Cursor <= BodyEnd && count <= BodyEnd - Cursor; }
    uint64_t Take(size_t count);
    uint64_t ReadPackedLength(bool& ok);
    int Fail(std::string why);

    int ParseFormatDescription();
    int ParseStartV3();
    int ParseQuery();
    int ParseStatusVariables(size_t end);
    void ResetSessionState();
    int ParseIntvar();
    int ParseRand();
    int ParseUserVariable();
    int ParseXid();
    int ParseMariaGtid();
    int ParseXaPrepare();
    // Reads an XA identifier: `gtrid` and `bqual` bytes after the cursor, into XaId.
    int ReadXaId(uint32_t formatId, size_t gtrid, size_t bqual);
    int VerifyChecksum();
    // A compressed event: inflated into its plain form and parsed as that.
    int ParseCompressed(int plain);
    // Bytes of the body (from the cursor) that a compressed event of `plain`'s kind keeps
    // uncompressed; 0 when they pass the event's end.
    size_t PlainPartLength(int plain);

    void BuildQueryStatements(std::vector<std::string>& out);
    // The one SET statement that gives the replaying session the event's whole state.
    std::string SessionStateStatement() const;
    void BuildVariableStatements(int type, std::vector<std::string>& out) const;

    // Row events (RowEvents.cpp).
    int ParseTableMap();
    int ReadColumnMetadata(TColumn& column);
    int ParseRowsEvent(int type);
    // One row image: its values as text for the comment (when `values` is given), else only
    // passed over.
    int ReadRowImage(const TTableMap& map, const std::vector<int>& present, std::vector<std::string>* values);
    int FormatColumnValue(const TColumn& column, std::string& out);
    int SkipColumnValue(const TColumn& column);
    int FormatLengthPrefixedValue(size_t lengthBytes, std::string& out);
    std::vector<int> ReadBitmap(size_t bits);
    void CommentRow(const TTableMap& map, const std::vector<std::string>& before,
                    const std::vector<std::string>& after);
    // Holds the event just parsed in the statement of rows being gathered.
    int KeepTableMap(std::vector<std::string>& out);
    int KeepRowsEvent(std::vector<std::string>& out);
    // The held statement of rows as a BINLOG statement (after the format description when it
    // has not been given yet). A piece keeps the table maps for the rows that follow.
    void FlushRowStatement(std::vector<std::string>& out, bool piece = false);
    void ClearRowStatement();
    std::string Quote() const;

    const unsigned char* Event = nullptr;
    size_t Cursor = 0;
    size_t BodyEnd = 0;
    size_t EventLength = 0;
    int EventType = 0;
    int Decoding = 0;
    MYSQL* Handle = nullptr;
    std::vector<unsigned char> PostHeaderLengths;
    // The plain form of the last compressed event, which Event points into while it is read.
    std::vector<unsigned char> Inflated;

    // The rows event being read.
    int RowsType = 0;
    uint64_t RowsTableId = 0;
    size_t RowsIdBytes = 6;
    uint16_t RowsFlags = 0;
    size_t RowsCount = 0;
    std::vector<int> Present, PresentAfter;
    int StandaloneGtid = 0;

    // The last format description as the log holds it, and whether it has still to be given
    // before the next statement of rows.
    std::string FormatEvent;
    bool FormatPending = false;
    // The statement of rows being gathered: its events (plain, checksums as the log says),
    // the table maps it began with, the tables it names, where its last rows event lies.
    std::string RowEvents;
    std::string RowMaps;
    std::vector<tw::BinlogTableName> RowTables;
    size_t LastRowsAt = 0;
    size_t LastRowsLength = 0;
    bool HeldRows = false;
    // Pieces closed before the rows event being read, which would have taken them past
    // RowStatementLimit: they go out ahead of that event's own statements.
    std::vector<std::string> ClosedPieces;
    // The comment: a head line per run of rows of one kind and table, and the first rows.
    struct RowRun {
        int Kind = 0;
        uint64_t TableId = 0;
        size_t Rows = 0;
    };
    std::vector<RowRun> RowRuns;
    std::string SpareText;
    std::string RowLines;
    size_t RowLinesLeft = 2048;
    size_t RowsNotShown = 0;
    std::string CommentProblem;

    // The GTID event of an XA transaction: it starts one that is prepared (XA START), or it
    // comes before the XA COMMIT or XA ROLLBACK of one prepared earlier.
    enum { XA_NONE, XA_PREPARED, XA_COMPLETED } XaGtid = XA_NONE;
    // The XA transaction's identifier as the XA statements take it: X'gtrid',X'bqual',formatID.
    std::string XaId;
    // An XA PREPARE event: the transaction was committed in one phase instead.
    int XaOnePhase = 0;
};
