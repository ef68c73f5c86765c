// Feeds the binary-log decoder with events made from the fuzzer's bytes: each event is a
// two-byte length and that many bytes, with the header's size field set to the length so
// that the body is read rather than refused at once. Every event goes through the group
// role, tracking and decoding, as the reader does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/binlog/BinlogDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMySQLBinlogDecoder decoder;
    std::vector<std::string> statements;
    std::vector<int> lengths;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = static_cast<size_t>(data[at]) | (static_cast<size_t>(data[at + 1]) << 8);
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        std::string event(reinterpret_cast<const char*>(data + at), take);
        at += take;
        if (event.size() >= tw::kBinlogSizeOffset + 4) {
            for (size_t i = 0; i < 4; ++i)
                event[tw::kBinlogSizeOffset + i] = static_cast<char>((event.size() >> (8 * i)) & 0xFF);
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(event.data());
        decoder.GroupRole(bytes, event.size());
        if (event.size() > tw::kBinlogTypeOffset && (event[tw::kBinlogTypeOffset] & 1)) {
            decoder.TrackEvent(bytes, event.size());
        } else {
            decoder.DecodeEvent(statements, lengths, nullptr, bytes, event.size());
        }
    }
    return 0;
}
