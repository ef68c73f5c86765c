// The part of a MySQL engine that speaks SQL on its connection: statements as bytes or as
// UTF-8, the server's version, character sets and clock, the session variables saved, set
// and restored around a dump, and (in further files of this class) the dump generators.
#pragma once

#include <mysql.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/SelectionRecords.h"
#include "core/records/ServerNames.h"
#include "platform/ConnectionStopper.h"

class CMySQLCallBackBase;
class CBinlogStreamSource;

class CMySQLDumpSession {
public:
    // What QueryFirstValue found: whether a row came back, whether its first column was
    // NULL, and its bytes.
    struct FirstValue {
        bool Row = false;
        bool Null = false;
        std::string Text;
    };

    CMySQLDumpSession() = default;
    CMySQLDumpSession(const CMySQLDumpSession&) = delete;
    CMySQLDumpSession& operator=(const CMySQLDumpSession&) = delete;

    // The statement's bytes go out unchanged; any result set is left to the caller. Returns
    // the mysql_real_query result (0 success).
    int ExecuteQuery(std::string_view statement);
    // The statement is UTF-8: the client and connection character sets are switched to
    // UTF-8 (utf8mb4 where the server has it) for it and put back afterwards.
    int ExecuteQueryUtf8(std::string_view utf8Statement);
    // Reads and frees every result of the statement just sent, procedure results included,
    // so that the connection is ready for the next one. 0, or the failure that a later
    // result of a multi-result statement reported.
    int DrainResults();
    // Runs the statement and takes the first column of its first row; returns the
    // statement's result.
    int QueryFirstValue(std::string_view statement, FirstValue& value);

    // How the server compares names of databases and tables (its lower_case_table_names),
    // asked on the first call after a connect; Unknown when it could not be read.
    tw::NameCase ServerNameCase();
    // What ServerNameCase found on this connection; the engine forgets it at every connect.
    std::optional<tw::NameCase> KnownNameCase;
    // The name (UTF-8 bytes) lower-cased as a server that folds names (lower_case_table_names 1
    // or 2) folds it: its own lower-casing of identifiers, that of utf8mb3_general_ci, which
    // covers letters beyond ASCII. Nothing when the server could not be asked.
    std::optional<std::string> FoldServerName(std::string_view name);

    int GetConnectionCharset(std::string& name);
    int GetConnectionCollation(std::string& name);
    int GetServerCharset(std::string& name);
    int GetDatabaseCharset(std::string& name);  // always 0
    // The version text; returns the version number (major*10000 + minor*100 + patch).
    int GetServerVersion(std::wstring& text);
    int GetServerVersionText(std::wstring& text);  // always 0
    // 0 when the database became the default one, 1 otherwise.
    int SelectDatabase(const std::string& name);

    // The server's "SELECT NOW()": 0 with the text, -1 for a NULL value, or the statement's
    // failure. No row leaves the text empty with 0.
    int QueryServerNow(std::string& text);
    // The server's current instant in seconds since 1970 (UTC), read through the session
    // time zone '+h:00' of `offsetHours` (-12..13), which is put back afterwards. 0 with the
    // time, 0 with time 0 when no row came back, -1 for an offset out of range or a text that
    // does not parse, or the failure of the statements (-2 when the zone could not be put
    // back either).
    int GetServerTime(int offsetHours, int64_t& time);
    // GetServerTime through the local zone's standard-time offset in whole hours.
    int GetServerTimeLocal(int64_t& time);

    // Each set operation saves the variable and sets it for the dump, unless the server is
    // too old for it; it returns the counted statement result and reports a failure to the
    // receiver. Each restore returns -1 when nothing was saved, else its statement's result.
    int SetTimeZoneUtc();
    int RestoreTimeZone();
    int DisableUniqueChecks();
    int RestoreUniqueChecks();
    int DisableForeignKeyChecks();
    int RestoreForeignKeyChecks();
    int SetSqlModeNoAutoValueOnZero();
    int RestoreSqlMode();
    int DisableSqlNotes();
    int RestoreSqlNotes();
    // A name other than letters, digits and underscores is refused (result 1, reported)
    // without sending anything.
    int SetSessionCharset(const std::string& name);
    int RestoreSessionCharset();
    // The end of every dump: restarts a stopped replica, unlocks tables, restores every
    // saved variable and forgets the receiver. Always 0.
    int RestoreSessionSettings();
    int UnlockTables();

    // Hands a failure code or an event to the receiver; its answer, or 1 without one.
    int Report(int code, std::string text);

    // Ends the connection at once (see ConnectionStopper): used before giving up on a result
    // that is still streaming, so that releasing it does not read the rest.
    void AbortConnection();
    // Set once AbortConnection ended the connection on purpose (until the next connect): the
    // statements that fail after it fail for that reason, not the server's, and get no line.
    bool ConnectionAborted = false;
    // The reason of the failure that found the connection gone (the server went away, shut down
    // or ended it), from then until the next connect. No dump goes on without its connection,
    // whatever its settings say, and the failures after it would each say the same again: they
    // are not reported, and the caller says once what the loss means for its run.
    struct LostConnection {
        unsigned Number = 0;
        std::string Message;
    };
    std::optional<LostConnection> ConnectionLost;

    int ScriptOutput = 1;
    MYSQL* Handle = nullptr;
    int ServerVersion = 0;
    std::wstring ServerVersionText;
    int UniqueChecksSaved = 0;
    int ForeignKeyChecksSaved = 0;
    int SqlModeSaved = 0;
    int SqlNotesSaved = 0;
    int CharsetSaved = 0;
    int TimeZoneSaved = 0;
    int SlaveStopped = 0;
    int ContinueOnError = 0;
    int NoCharset = 0;
    CMySQLCallBackBase* Receiver = nullptr;
    int QuoteIdentifiers = 1;
    std::string Database;  // the one SelectDatabase last made the default
    // Goes between statements only (EmitStatement appends it). A line break inside a statement
    // is kInnerLineBreak: a definition's names, comments, defaults and bodies keep the line
    // feeds the server gave them, whatever ending a task chose for its files.
    std::string LineTerminator;
    static constexpr std::string_view kInnerLineBreak = "\n";
    std::string Charset;
    std::string Collation;
    TAdvancedSettings Settings;
    // Shared with the engine and with any thread that may have to stop the connection.
    std::shared_ptr<tw::ConnectionStopper> Stopper;

private:
    // The results after the current one of a multi-result statement: 0, or the failure
    // that one of them reported.
    int DrainFollowingResults();
    int SetCharsetOneByOne(const std::string& name);
    void RestartStoppedSlave();
    // The character set that stands for UTF-8 on this server.
    const char* Utf8CharsetName() const;

    // Statement road, catalogue and table dump
public:
    // The statement in a version comment (when `version` is nonzero and the settings ask for
    // comments), followed by `terminator` in script output.
    std::string FormatStatement(std::string_view statement, int version, std::string_view terminator) const;
    // Appends the line terminator and hands the text to the receiver: its answer (0 stops the
    // dump), or 1 without a receiver.
    int EmitStatement(std::string formatted);
    // A statement formatted for `version` and ended with ";", emitted as EmitStatement does.
    int EmitVersioned(std::string_view statement, int version);
    // The same for a statement of a statement-format event of the binary log, with the default
    // database it ran in (null: none), which a receiver that keeps chosen databases judges it by.
    int EmitLogStatement(std::string formatted, const std::string* defaultDatabase);
    // A statement without a version comment, terminated with ";" in script output and emitted
    // in its own memory, which a long statement should hold room for (two bytes more than the
    // line terminator).
    int EmitPlainStatement(std::string statement);
    // The same in memory the caller keeps for its next statement (see OnSqlTextInPlace).
    int EmitPlainStatementInPlace(std::string& statement);
    // The blocks that frame a script or an object section: 0 when all was emitted, 2 when the
    // receiver stopped. An empty character-set name emits no character-set block.
    int EmitCharsetBlock(const std::string& charset);
    int EmitHeaderSettings(const std::string& charset, const std::string& collation);
    int EmitFooterSettings();
    // -1 for an empty name; else the client library's result (0: the name becomes Charset).
    int SetClientCharset(const std::string& name);
    // The connection switched to the server's UTF-8, the character set of a dump without a
    // requested one; the library's result.
    int UseUtf8ForDump();
    bool IsUtf8ForDump() const;

    // The server's catalogue; names are widened byte for byte through code page 437.
    int ListDatabases(std::vector<std::wstring>& names);
    int ListDatabaseObjects(TDatabaseItem& item, const std::wstring& database);
    int ListDatabasesWithObjects(std::vector<TDatabaseItem>& items);

    // One table (its name as the server's bytes) into the dump: 0 done, 1 a failure ended it,
    // 2 the receiver stopped.
    int DumpTable(const TBackupOptions& options, const std::string& table, int backupRecords, int backupStruct);
    // The table's default character set, empty when it has none or it cannot be read. Always 0.
    int GetTableCharset(const std::string& table, std::string& charset);
    int SetResultsCharsetBinary();  // always 0
    // Results in each column's own character set, unconverted. Always 0.
    int SetResultsUnconverted();
    int SetResultsCharset(const std::string& name);
    // Flushes the server's logs before each table when the settings ask for it; 0, or the
    // failed statement's result (reported). It belongs with the lock and snapshot statements.
    int FlushLogs();

    // Full dump: driver, database, locks and replication. Each kind of object is written by a
    // class of its own over the session (ViewDumper, StoredProgramDumper, SequenceDumper,
    // TablespaceDumper).
public:
    // Where replication stood at the consistent point of a dump, read once and written into
    // every script of that dump. Empty texts: not known.
    struct ReplicationPosition {
        bool Read = false;
        std::string Host;
        std::string Port;
        std::string File;
        std::string Position;
    };

    // The whole selection into the receiver: 0 done, 1 failed, 2 stopped by the receiver, or
    // the result of a failing step passed on. `serverTime` (may be null) receives the server's
    // clock at the consistent point, so that the next incremental window overlaps this dump.
    int RunDump(const std::wstring& newDatabaseName, int64_t* serverTime, const TBackupOptions& options,
                int perDatabaseFiles, CMySQLCallBackBase* receiver, int scriptOutput);
    // The task's selection matched with the live catalogue; the progress total (0 also for
    // databases without objects: only AnyDatabaseSelected tells that there is nothing to dump).
    int ResolveSelection(const TBackupOptions& options, std::vector<TDatabaseItem>& resolved, int backupNewDatabases,
                         int defaultBackupRecords, int defaultBackupStruct);
    // One database: mode 0 the first pass of a shared output, 1 its own output, 2 the views
    // pass of a shared output. 0 done, 1 failed, 2 stopped.
    int DumpDatabase(const TBackupOptions& options, const TDatabaseItem& database, int mode,
                     const std::wstring& newDatabaseName);

    // Statements to the dumped server.
    int FlushTablesWithReadLock();
    // start 0: stops the replica's SQL thread (nothing when it is already stopped); start 1:
    // starts the replica that this session stopped. 0, -1 when a stopped replica runs again
    // already, or the failed statements' result (reported).
    int StopOrStartSlave(int start);
    // Fills the positions of the databases to dump and, outside a snapshot, flushes and locks
    // their selected tables and views. The statements' result (reported).
    int LockSelectedTables(const std::vector<TDatabaseItem>& selection, std::vector<int>& order);
    int GetMasterLogFile(std::string& file);
    int StartConsistentSnapshot();
    // Both remember the server's value before the first change, and RestoreSessionSettings
    // puts it back: a dump must not leave the server's global settings changed.
    int SetGlobalNetBufferLength(int length);
    int SetGlobalMaxAllowedPacket(int size);
    void RestoreGlobalSettings();
    std::string SavedNetBufferLength;
    std::string SavedMaxAllowedPacket;
    int PurgeBinaryLogs(const std::string& file);
    // Reads the master and replica positions that the settings ask for: 0, or the failed
    // query's result (reported).
    int ReadReplicationPositions();

    // Statements written into the script: 0, or 2 when the receiver stopped.
    int EmitChangeMasterFromMaster();
    int EmitChangeMasterFromSlave();
    int WriteScriptHeader();
    int WriteScriptFooter();

    // The binary-log position that matches what the dump read (empty file: not known), read
    // when the caller asked for the server's clock so that the chain's next window can begin
    // exactly there. Under a snapshot it is the snapshot's own; under a read lock it is read
    // while the lock holds; without a lock it is read before any table, so that a change made
    // during the dump is read again rather than lost.
    int ReadConsistentLogPosition();
    // Reads ConsistentLogClock (or ConsistentLogClockFailure), waiting when the server's current
    // log was made in this very second. 0, or 2 when the wait was stopped.
    int ReadConsistentLogClock();
    // The MariaDB GTID position at a log position; empty on a server without MariaDB's GTIDs.
    // 0; -1 with the reason in `error` when the query failed; 1 with it when the position is no
    // event's start in that log (or the log is gone).
    int ReadLogGtidPosition(const std::string& file, uint64_t position, std::string& gtid, std::string& error);
    std::string ConsistentLogFile;
    uint64_t ConsistentLogPosition = 0;
    // The identity of the log there (when the server made it, as tw::BinlogSession keeps it for
    // a chain's start) and its GTID position. A chain cannot
    // begin at a position whose identity is not known: ConsistentLogFailure then says why.
    int64_t ConsistentLogMade = 0;
    std::string ConsistentLogGtid;
    std::string ConsistentLogFailure;
    // The server's clock read before the consistent point, once past the second in which the
    // server made its current log (0: not read, ConsistentLogClockFailure says why): a log made
    // in that second or later cannot name the chain's place.
    int64_t ConsistentLogClock = 0;
    std::string ConsistentLogClockFailure;
    // Opens the binary-log streams that read a log's identity (set by the engine for a dump).
    const CBinlogStreamSource* LogSource = nullptr;

    ReplicationPosition MasterPosition;
    ReplicationPosition SlavePosition;
    // Set while the dump reads inside its consistent snapshot: nothing that would commit the
    // snapshot (a lock or a flush) may be sent then.
    int InSnapshot = 0;
};

// Whether the resolved selection holds a database to dump.
bool AnyDatabaseSelected(const std::vector<TDatabaseItem>& selection);
// Every entry of the list taken whole (SelectState 3).
void SelectWholeObjectList(std::vector<TDatabaseObjectItem>& list);
// One entry per live object, in the live order: the task's entry of that name (the exact name
// first, then one the server takes for the same, see SameServerName) for its selection, else
// the object taken whole, as new objects are.
void MergeObjectList(const std::vector<TDatabaseObjectItem>& live, const std::vector<TDatabaseObjectItem>& task,
                     std::vector<TDatabaseObjectItem>& out, tw::NameKind kind, tw::NameCase names);
