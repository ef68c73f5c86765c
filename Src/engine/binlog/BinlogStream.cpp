/*
 * Reads a server's binary log over a client connection of its own, built from the settings,
 * known-hosts path and stopper it is given. Open must come first: it connects and then sets the
 * checksum and capability session variables that the dump depends on. After that the stream
 * answers queries (the list of logs, the server clock, the current position) or sends one dump
 * request and then yields events through repeated ReadEvent calls until end of data. Each failure
 * goes through Fail, which keeps the last error text and server error code. CBinlogStreamSource
 * makes and opens streams from its stored settings.
 */
#include "engine/binlog/BinlogStream.h"

#include <mariadb_com.h>

#include <cstdlib>
#include <cstring>

namespace tw {
namespace {

// The longest log name that RequestDump accepts.
constexpr size_t kMaximumLogNameBytes = 512;
// The server answers the end of its last log with an end-of-data packet instead of waiting
// for more events.
constexpr uint16_t kDumpNonBlocking = 1;
// A client that reads MariaDB's GTID events as they are: a lower capability makes the server
// turn a transaction's GTID into BEGIN, and refuse to send an XA transaction's (whose GTID
// carries its XA START). Annotations are not asked for by the dump request.
constexpr const char* kCapabilityStatement = "SET @mariadb_slave_capability = 4";
constexpr const char* kChecksumStatement = "SET @master_binlog_checksum = @@global.binlog_checksum";
// An end-of-data packet starts with 0xFE and is shorter than 8 bytes; an event packet starts with
// 0.
constexpr unsigned char kEndOfData = 0xFE;
constexpr size_t kEndOfDataMaximum = 8;

// Appends the low `bytes` bytes, least significant first.
void PutLittleEndian(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

BinlogStream::BinlogStream(TConnection connection, std::filesystem::path knownHosts,
                           std::shared_ptr<ConnectionStopper> stopper)
    : stopper_(std::move(stopper)), connection_(&handle_, stopper_) {
    connection_.Connection = std::move(connection);
    connection_.Tunnel.SetKnownHostsPath(std::move(knownHosts));
}

BinlogStream::~BinlogStream() { Close(); }

void BinlogStream::SetReadTimeout(unsigned seconds) { connection_.ReadTimeoutSeconds = seconds; }

void BinlogStream::Close() {
    if (!open_) return;
    connection_.Close();
    open_ = false;
}

// The server error is read only while a connection is open; returns -1 so that callers can return
// Fail(...) directly.
int BinlogStream::Fail(const std::string& what) {
    lastError_ = what;
    lastServerError_ = open_ ? mysql_errno(&handle_) : 0;
    if (lastServerError_ != 0) lastError_ += ": " + std::string(mysql_error(&handle_));
    return -1;
}

int BinlogStream::Open() {
    // On a failed connect the error text comes from the handle, and open_ stays false.
    if (connection_.Connect() != 0) {
        lastError_ = "connect: " + std::string(mysql_error(&handle_));
        connection_.Close();
        return -1;
    }
    open_ = true;
    // Servers without checksums refuse the first variable; they send none either.
    Query(kChecksumStatement);
    Query(kCapabilityStatement);
    return 0;
}

int BinlogStream::Query(const std::string& statement) {
    if (mysql_real_query(&handle_, statement.data(), static_cast<unsigned long>(statement.size())) != 0) return -1;
    // Takes the result and releases it at once, so that the next command can be sent; -1 on a send
    // failure or a reported error.
    MySqlResult(mysql_use_result(&handle_)).reset();
    return mysql_errno(&handle_) == 0 ? 0 : -1;
}

int BinlogStream::ListLogs(std::vector<BinlogFileEntry>& logs) {
    logs.clear();
    if (!open_) return Fail("not connected");
    static constexpr char kStatement[] = "SHOW BINARY LOGS";
    if (mysql_real_query(&handle_, kStatement, sizeof kStatement - 1) != 0) return Fail("SHOW BINARY LOGS");
    MySqlResult rows(mysql_use_result(&handle_));
    if (!rows) return Fail("SHOW BINARY LOGS");
    // A row with a NULL name is skipped, and the size is read only when a second column is there.
    while (MYSQL_ROW row = mysql_fetch_row(rows.get())) {
        const unsigned long* lengths = mysql_fetch_lengths(rows.get());
        if (!row[0]) continue;
        BinlogFileEntry entry;
        entry.Name.assign(row[0], lengths[0]);
        if (mysql_num_fields(rows.get()) > 1 && row[1]) entry.Size = std::strtoull(row[1], nullptr, 10);
        logs.push_back(std::move(entry));
    }
    // An error that ends the row loop early shows only in the error number afterwards.
    if (mysql_errno(&handle_) != 0) return Fail("SHOW BINARY LOGS");
    return 0;
}

int BinlogStream::QueryRow(const char* statement, size_t fields, const char* missing, MySqlResult& rows,
                           MYSQL_ROW& row) {
    row = nullptr;
    if (!open_) return Fail("not connected");
    if (mysql_real_query(&handle_, statement, static_cast<unsigned long>(std::strlen(statement))) != 0)
        return Fail(statement);
    // The whole result is stored so that `row` stays valid for as long as `rows` lives. The first
    // row must have `fields` non-NULL columns, or else `missing` becomes the error, with no server
    // error code.
    rows.reset(mysql_store_result(&handle_));
    if (!rows) return Fail(statement);
    row = mysql_fetch_row(rows.get());
    bool whole = row && mysql_num_fields(rows.get()) >= fields;
    for (size_t i = 0; whole && i < fields; ++i) whole = row[i] != nullptr;
    if (whole) return 0;
    lastError_ = std::string(statement) + ": " + missing;
    lastServerError_ = 0;
    return -1;
}

int BinlogStream::ServerClock(int64_t& seconds) {
    seconds = 0;
    MySqlResult rows;
    MYSQL_ROW row = nullptr;
    if (QueryRow("SELECT UNIX_TIMESTAMP()", 1, "no value", rows, row) != 0) return -1;
    seconds = std::strtoll(row[0], nullptr, 10);
    return 0;
}

int BinlogStream::CurrentPosition(std::string& logName, uint64_t& position) {
    logName.clear();
    position = 0;
    MySqlResult rows;
    MYSQL_ROW row = nullptr;
    // A server without a binary log returns no row.
    if (QueryRow("SHOW MASTER STATUS", 2, "the server keeps no binary log", rows, row) != 0) return -1;
    logName = row[0];
    position = std::strtoull(row[1], nullptr, 10);
    return 0;
}

int BinlogStream::RequestDump(const std::string& logName, uint32_t position) {
    if (!open_) return Fail("not connected");
    if (logName.empty() || logName.size() > kMaximumLogNameBytes) return Fail("log name empty or too long");
    std::string request;
    // Request layout: a 4-byte position, 2-byte flags, a 4-byte server id, then the name. For
    // example, position 4 is sent as 04 00 00 00, then 01 00, then 00 00 00 00.
    PutLittleEndian(request, position, 4);
    PutLittleEndian(request, kDumpNonBlocking, 2);
    // Server id 0: a nonzero id would make the server end a real replica of the same id.
    PutLittleEndian(request, 0, 4);
    request += logName;
    // The command only sends; every reply, the leading rotate event included, is read here.
    if (handle_.methods->db_command(&handle_, COM_BINLOG_DUMP, request.data(), request.size(), 1, nullptr) != 0)
        return Fail("binary log dump request");
    return 0;
}

int BinlogStream::ReadEvent(const unsigned char*& event, size_t& length) {
    event = nullptr;
    length = 0;
    if (!open_) return Fail("not connected");
    // Returns 1 with `event` pointing into the connection's read buffer, valid until the next
    // read; 0 at end of data; -1 on an error or a stop.
    const unsigned long size = mysql_net_read_packet(&handle_);
    if (size == packet_error || size == 0) {
        // A read ended by the stopper is reported as "stopped" rather than as a read failure.
        if (stopper_ && stopper_->Stopped()) return Fail("stopped");
        return Fail("reading the binary log");
    }
    const unsigned char* packet = handle_.net.read_pos;
    if (packet[0] == kEndOfData && size < kEndOfDataMaximum) return 0;
    if (packet[0] != 0) return Fail("unexpected packet in the binary log stream");
    // The leading 0 status byte is skipped; the event is the rest of the packet.
    event = packet + 1;
    length = size - 1;
    return 1;
}

}  // namespace tw

std::unique_ptr<tw::BinlogStream> CBinlogStreamSource::Open(std::string& error) const {
    auto stream = std::make_unique<tw::BinlogStream>(Connection, KnownHosts, Stopper);
    stream->SetReadTimeout(ReadTimeoutSeconds);
    // On failure, `error` gets the stream's last error and null is returned; the stream's
    // destructor closes it.
    if (stream->Open() != 0) {
        error = stream->LastError();
        return nullptr;
    }
    return stream;
}
