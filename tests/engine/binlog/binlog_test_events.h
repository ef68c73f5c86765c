// Binary-log events for the decoder tests: the events captured from the test server (one
// hexadecimal event per line) and small builders for events that the server is not asked to
// write (odd flags, unknown codes, edge values).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/binlog/BinlogDecoder.h"
#include "support/TestSupport.h"

namespace tw::test {

inline std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

inline std::vector<std::string> ReadEventFixture(const std::string& name) {
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/tests/fixtures/binlog/" + name);
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) events.push_back(FromHex(line));
    }
    return events;
}

inline void PutLe(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Header, body and, as the captured server writes them, a CRC32.
inline std::string MakeEvent(int type, const std::string& body, uint16_t flags = 0, uint32_t time = 1384848309) {
    std::string event;
    PutLe(event, time, 4);
    event += static_cast<char>(type);
    PutLe(event, 1, 4);
    PutLe(event, 19 + body.size() + 4, 4);
    PutLe(event, 0, 4);
    PutLe(event, flags, 2);
    event += body;
    PutLe(event, crc32(0L, reinterpret_cast<const Bytef*>(event.data()), static_cast<uInt>(event.size())), 4);
    return event;
}

inline std::string QueryBody(const std::string& database, const std::string& text, const std::string& status = {}) {
    std::string body;
    PutLe(body, 7, 4);
    PutLe(body, 0, 4);
    body += static_cast<char>(database.size());
    PutLe(body, 0, 2);
    PutLe(body, status.size(), 2);
    body += status + database + std::string(1, '\0') + text;
    return body;
}

struct ColumnSpec {
    int type;
    std::string meta;
};

inline std::string TableMapBody(uint64_t id, const std::string& database, const std::string& table,
                                const std::vector<ColumnSpec>& columns) {
    std::string body;
    PutLe(body, id, 6);
    PutLe(body, 1, 2);
    body += static_cast<char>(database.size()) + database + std::string(1, '\0');
    body += static_cast<char>(table.size()) + table + std::string(1, '\0');
    body += static_cast<char>(columns.size());
    std::string meta;
    for (const ColumnSpec& column : columns) {
        body += static_cast<char>(column.type);
        meta += column.meta;
    }
    body += static_cast<char>(meta.size()) + meta;
    body += std::string((columns.size() + 7) / 8, '\xFF');
    return body;
}

// Every column present; `images` are complete row images (NULL bitmap and values).
inline std::string RowsBody(uint64_t id, size_t columns, const std::vector<std::string>& images, bool update = false,
                            uint16_t flags = 1 /* statement end */) {
    std::string body;
    PutLe(body, id, 6);
    PutLe(body, flags, 2);
    body += static_cast<char>(columns);
    const std::string all((columns + 7) / 8, '\xFF');
    body += all;
    if (update) body += all;
    for (const std::string& image : images) body += image;
    return body;
}

// A decoder that has read the captured format description (version 4, CRC32 checksums).
inline void Prime(CMySQLBinlogDecoder& decoder) {
    const std::vector<std::string> events = ReadEventFixture("zoo.events");
    for (const std::string& event : events) {
        if (event[4] == 15) {
            ASSERT_EQ(decoder.TrackEvent(reinterpret_cast<const unsigned char*>(event.data()), event.size()), 0);
            return;
        }
    }
    FAIL() << "no format description in the fixture";
}

inline int Decode(CMySQLBinlogDecoder& decoder, const std::string& event, std::vector<std::string>& statements) {
    std::vector<int> lengths;
    return decoder.DecodeEvent(statements, lengths, nullptr, reinterpret_cast<const unsigned char*>(event.data()),
                               event.size());
}

}  // namespace tw::test
