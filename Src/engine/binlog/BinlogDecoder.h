// Turns binary-log events into the SQL that repeats them: statement events as their text
// after one SET of the whole session state they ran in (every time, as a replica sets it),
// XA transactions as their XA statements, row events as prepared statements that look up
// column names and signedness on the server that replays them. All text is bytes, copied
// from the events as they are.
#pragma once

#include <mysql.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/SelectionRecords.h"

class CMySQLBinlogDecoder {
public:
    // One column of a table map: its type as the log writes it, the metadata bytes that
    // type carries (0 to 2, little-endian) and, for a STRING column, the real type.
    struct TColumn {
        int Type = 0;
        unsigned Meta = 0;
        int RealType = 0;
        // From the server's own column list: a generated column takes no value, and BINARY
        // values are compared at their full length.
        bool Generated = false;
        bool Binary = false;
    };
    // What the server's column list says of a table's columns, by ordinal position (0-based).
    struct TColumnFacts {
        std::vector<char> Generated;
        std::vector<char> Binary;
    };
    // A table as the last table-map event with its id described it.
    struct TTableMap {
        std::string Database;
        std::string Table;
        std::vector<TColumn> Columns;
    };

    CMySQLBinlogDecoder() = default;
    ~CMySQLBinlogDecoder() = default;
    CMySQLBinlogDecoder(const CMySQLBinlogDecoder&) = delete;
    CMySQLBinlogDecoder& operator=(const CMySQLBinlogDecoder&) = delete;

    // 0 with the event's statements (possibly none), 1 when there is nothing to emit, -1 when
    // the event is malformed or cannot be replayed (LastError says why). `handle` (may be null)
    // is kept for the call's duration: a table map asks it for the table's column list.
    int DecodeEvent(std::vector<std::string>& statements, std::vector<int>& lengths, MYSQL* handle,
                    const unsigned char* event, size_t length);
    // Keeps the state (format, table maps, variables) of an event that is not replayed:
    // 0, or -1 when it is malformed or shorter than 5 bytes.
    int TrackEvent(const unsigned char* event, size_t length);
    // 0 parsed; 1 an event that only replaying reads, seen while tracking; -1 malformed.
    int ParseEvent(const unsigned char* event, size_t length, int type);
    // The header's timestamp; always 0.
    static int ReadEventTime(const unsigned char* event, int64_t& time);

    // Where an event stands in its transaction, read without changing the decoder's state:
    // a transaction's first event (BEGIN), its last (COMMIT, ROLLBACK, XID), a statement
    // that stands alone outside a transaction, or any other event.
    enum TGroupRole { GROUP_INSIDE, GROUP_BEGIN, GROUP_END, GROUP_STATEMENT };
    TGroupRole GroupRole(const unsigned char* event, size_t length) const;

    // The replaying statements' switches (QuoteWithSimplePoint, the insert forms, the batch size).
    TAdvancedSettings Settings;
    // Why the last event failed.
    std::string LastError;

    // The binary-log format, from the last format description (or start) event.
    int FormatVersion = 0;
    int HeaderLength = 19;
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
    // The column lists read from the server while decoding, by database and table (joined by
    // a zero byte); asked once per table and run.
    std::map<std::string, TColumnFacts> ColumnFacts;
    uint64_t LastTableId = 0;
    // The tables of the statement being read (its table maps come before its rows). Rows of
    // one of them that another one's trigger wrote are written again by that trigger when
    // the statement is replayed, so they are replayed only where no such trigger exists.
    std::vector<uint64_t> StatementTables;
    int StatementEnded = 1;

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
    void ApplyColumnFacts(TTableMap& map);
    bool LoadColumnFacts(const TTableMap& map, TColumnFacts& facts) const;
    int ParseRowsEvent(int type);
    int DecodeRowImage(const TTableMap& map, const std::vector<int>& present, std::vector<std::string>& values);
    int FormatColumnValue(const TColumn& column, int columnNumber, std::string& out);
    int FormatLengthPrefixedValue(size_t lengthBytes, std::string& out, size_t padTo = 0);
    std::vector<int> ReadBitmap(size_t bits);
    void BuildRowStatements(std::vector<std::string>& out) const;
    void BuildInsertGroup(const TTableMap& map, std::vector<std::string>& out) const;
    // The positions in `present` of the columns that take a value (all but generated ones).
    static std::vector<size_t> WrittenPositions(const TTableMap& map, const std::vector<int>& present);
    void BuildRowChangeGroup(const TTableMap& map, size_t row, std::vector<std::string>& out) const;
    void AppendPreparedRowStatement(const TTableMap& map, std::vector<std::string>& out, std::string statement) const;
    void AppendUnsignedLookups(const TTableMap& map, std::vector<std::string>& out) const;
    void AppendColumnLookups(const TTableMap& map, const std::vector<int>& columns,
                             std::vector<std::string>& out) const;
    // For the rows of a statement that wrote several tables: the lookup of the triggers of
    // the other tables, and the statement made to run only when there are none.
    bool AppendTriggerLookup(std::vector<std::string>& out) const;
    static std::string UnlessTriggered(std::string statement);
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

    // The rows event being read. Each row holds the literals of its image's present columns,
    // in the order of Present (PresentAfter for the after images).
    int RowsType = 0;
    uint64_t RowsTableId = 0;
    std::vector<int> Present, PresentAfter;
    std::vector<std::vector<std::string>> Rows, RowsAfter;
    int StandaloneGtid = 0;
    // The GTID event of an XA transaction: it starts one that is prepared (XA START), or it
    // comes before the XA COMMIT or XA ROLLBACK of one prepared earlier.
    enum { XA_NONE, XA_PREPARED, XA_COMPLETED } XaGtid = XA_NONE;
    // The XA transaction's identifier as the XA statements take it: X'gtrid',X'bqual',formatID.
    std::string XaId;
    // An XA PREPARE event: the transaction was committed in one phase instead.
    int XaOnePhase = 0;
};
