// The one object through which the program talks to a MySQL server: one connection, the
// statements run on it and the dumps made from it. An engine belongs to one thread; only
// its stopper may be used from another.
#pragma once

#include <mysql.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/records/ConnectionRecords.h"
#include "engine/connection/MySQLConnection.h"
#include "engine/dump/binlogrun/BinlogSession.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "platform/ConnectionStopper.h"

class CMySQLEngine {
public:
    CMySQLEngine();
    ~CMySQLEngine();
    CMySQLEngine(const CMySQLEngine&) = delete;
    CMySQLEngine& operator=(const CMySQLEngine&) = delete;

    // 0 when connected, -1 with the reason on the handle (mysql_errno, GetLastErrorText).
    int Connect(TConnection connection);
    // Opens a connection of its own as `other` opened its last one: the same server, login,
    // TLS, tunnel (checked against the same known hosts) and time limits. As Connect.
    int ConnectLike(const CMySQLEngine& other);
    // For the connects after this: a read that waits longer than this for the server fails, and
    // so does a write that the server takes nothing of for as long (0, the default: no limit).
    // Set it where a stalled server must not hold the caller.
    void SetReadTimeout(unsigned seconds) { Connection.ReadTimeoutSeconds = seconds; }
    // Typed statements: code page 437 bytes, or UTF-8 when `utf8` is nonzero. With
    // `drainResult` every result the statement returns is read and released; the UTF-8 mode
    // always does so, since it can put the character sets back only afterwards. Returns 0,
    // or the failure of the statement or of a later result (a procedure's).
    int Execute(std::wstring statement, int drainResult, int utf8);
    // The same for statements that are already bytes (read from a server or a script); with
    // `utf8` they are taken as UTF-8.
    int Execute(std::string_view statement, int drainResult, int utf8);
    void Disconnect();
    // mysql_error of the handle through code page 437; always 0.
    int GetLastErrorText(std::wstring& text);
    // 0 when the database became the default one, 1 otherwise.
    int SelectDatabase(const std::wstring& name);
    // One database's objects from the live catalogue (the dump session's listing).
    int ListObjects(TDatabaseItem& item, const std::wstring& database) {
        return DumpSession.ListDatabaseObjects(item, database);
    }

    MYSQL* GetHandle() { return &Handle; }
    CMySQLDumpSession& GetDumpSession() { return DumpSession; }
    // The binary-log run's session: where a chain's next window starts, where the last run
    // stopped and why a chain cannot go on.
    tw::BinlogSession& GetBinlogSession() { return Binlog; }
    // For the thread that may have to stop this engine's work: ending the connection makes
    // every read or write on it fail at once.
    std::shared_ptr<tw::ConnectionStopper> GetStopper() const { return Stopper; }
    // The known-hosts file that an SSH tunnel of this engine's connects (and of its binary-log
    // streams) checks and records host keys in; none set, every tunnel is refused.
    void SetKnownHostsFile(std::filesystem::path file) { Connection.Tunnel.SetKnownHostsPath(std::move(file)); }

    // Binary-log dump (tw::BinlogSession): the statements of the window [start, end) (seconds
    // since 1970, true instants as the server's UNIX_TIMESTAMP() gives them), read on
    // connections of its own with this engine's settings. 0 finished, 1 failed, 2 stopped.
    int DumpBinlog(int64_t start, int64_t end, CMySQLCallBackBase* receiver, int scriptOutput, TBackupOptions options);

    // Full dump: driver, database, views, stored programs, locks, tablespaces
    // The task's selection as SQL into the receiver (CMySQLDumpSession::RunDump): 0 done,
    // 1 failed, 2 stopped by the receiver.
    int Dump(int64_t* serverTime, int perDatabaseFiles, CMySQLCallBackBase* receiver, std::wstring newDatabaseName,
             int scriptOutput, TBackupOptions options);

private:
    // After the connect: UTF-8 in the best form this server knows.
    void SettleUtf8Charset();

    MYSQL Handle{};
    std::shared_ptr<tw::ConnectionStopper> Stopper = std::make_shared<tw::ConnectionStopper>();
    CMySQLConnection Connection;
    CMySQLDumpSession DumpSession;
    tw::BinlogSession Binlog{DumpSession};
    int Connected = 0;
};
