// A connection of its own that streams the server's binary log. The replication stream
// cannot be abandoned half-way without leaving a connection out of step, so each dump
// request gets a fresh connection (same settings: TLS, tunnel), closed when it is done.
#pragma once

#include <mysql.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/records/ConnectionRecords.h"
#include "engine/connection/MySQLConnection.h"
#include "engine/connection/MySQLResult.h"
#include "platform/ConnectionStopper.h"

namespace tw {

struct BinlogFileEntry {
    std::string Name;
    uint64_t Size = 0;
};

class BinlogStream {
public:
    // `stopper` lets another thread end the stream's wait for the server; an SSH tunnel checks
    // host keys against `knownHosts`.
    BinlogStream(TConnection connection, std::filesystem::path knownHosts, std::shared_ptr<ConnectionStopper> stopper);
    ~BinlogStream();
    BinlogStream(const BinlogStream&) = delete;
    BinlogStream& operator=(const BinlogStream&) = delete;

    // Connects and announces what the stream can take (checksums, the events MariaDB may
    // leave out). 0, or -1 with LastError.
    int Open();
    // Seconds a read waits for the server before the stream fails (0: as long as it takes).
    void SetReadTimeout(unsigned seconds);
    // The server's logs, oldest first (SHOW BINARY LOGS). 0, or -1 with LastError (also when
    // the binary log is off).
    int ListLogs(std::vector<BinlogFileEntry>& logs);
    // Where the server writes its next event (SHOW MASTER STATUS). 0, or -1 with LastError.
    int CurrentPosition(std::string& logName, uint64_t& position);
    // The server's clock in whole seconds since the epoch (UNIX_TIMESTAMP()). 0, or -1 with
    // LastError.
    int ServerClock(int64_t& seconds);
    // Asks for the log from `position` on; the server then goes on through every later log
    // and ends with an end-of-data packet. 0, or -1 with LastError.
    int RequestDump(const std::string& logName, uint32_t position);
    // 1 with the next event (valid until the next call), 0 at the end of the data, -1 on a read
    // failure or an error packet (LastError).
    int ReadEvent(const unsigned char*& event, size_t& length);
    void Close();

    const std::string& LastError() const { return lastError_; }
    // The server's error number of the last failure (0: none, or not the server's).
    unsigned LastServerError() const { return lastServerError_; }

private:
    int Query(const std::string& statement);
    // Runs a statement whose first row must have `fields` values: 0 with the row, which lives as
    // long as `rows`; -1 with LastError (`missing` says what a missing row means).
    int QueryRow(const char* statement, size_t fields, const char* missing, MySqlResult& rows, MYSQL_ROW& row);
    int Fail(const std::string& what);

    MYSQL handle_{};
    std::shared_ptr<ConnectionStopper> stopper_;
    CMySQLConnection connection_;
    bool open_ = false;
    std::string lastError_;
    unsigned lastServerError_ = 0;
};

}  // namespace tw

// Opens the streams of one engine's dumps: its connection settings, known hosts and stopper.
class CBinlogStreamSource {
public:
    CBinlogStreamSource(TConnection connection, std::filesystem::path knownHosts,
                        std::shared_ptr<tw::ConnectionStopper> stopper)
        : Connection(std::move(connection)), KnownHosts(std::move(knownHosts)), Stopper(std::move(stopper)) {}

    // A connected stream, or null with the reason in `error`.
    std::unique_ptr<tw::BinlogStream> Open(std::string& error) const;

    TConnection Connection;
    std::filesystem::path KnownHosts;
    std::shared_ptr<tw::ConnectionStopper> Stopper;
    // The engine's own read time-out: a stream of a silent server ends as its queries do.
    unsigned ReadTimeoutSeconds = 0;
};
