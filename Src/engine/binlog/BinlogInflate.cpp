/*
 * Unpacks the compressed part of a MariaDB compressed event: it checks the header byte, reads the
 * uncompressed length most significant byte first, bounds that length against the packed size,
 * then inflates with zlib's one-shot uncompress into a buffer of exactly that length. On any
 * failure `out` is left empty and `error` says why.
 */
#include "engine/binlog/BinlogInflate.h"

#include <zlib.h>

#include <cstdint>

namespace tw {
namespace {

// No packet of the server is larger, and zlib expands one byte to at most 1032.
constexpr uint64_t kLargestPart = 1ull << 30;
constexpr uint64_t kZlibMostExpansion = 1032;

}  // namespace

int InflateBinlogPart(const unsigned char* data, size_t size, std::string& out, std::string& error) {
    out.clear();
    // Bit 7 must be set and the algorithm bits must be 0 (zlib).
    if (size < 1 || !(data[0] & 0x80) || ((data[0] >> 4) & 0x07) != 0) {
        error = "compressed event with an unknown compression header";
        return -1;
    }
    const size_t lengthBytes = data[0] & 0x07;
    if (lengthBytes < 1 || lengthBytes > 4 || size < 1 + lengthBytes) {
        error = "compressed event length malformed";
        return -1;
    }
    uint64_t length = 0;
    // For example, with 2 length bytes 0x01 0x2C, the length is 300.
    for (size_t i = 0; i < lengthBytes; ++i) length = (length << 8) | data[1 + i];
    const size_t packed = size - 1 - lengthBytes;
    // For example, 10 packed bytes may claim at most 10 * 1032 + 64 = 10384 bytes. This bound
    // stops a tiny event from making `out` allocate gigabytes.
    if (length > kLargestPart || length > packed * kZlibMostExpansion + 64) {
        error = "compressed event claims more data than it can hold";
        return -1;
    }
    out.resize(static_cast<size_t>(length));
    uLongf produced = static_cast<uLongf>(length);
    // An empty text still inflates through a stream of its own.
    std::string scratch;
    Bytef* target = length > 0 ? reinterpret_cast<Bytef*>(out.data()) : nullptr;
    // zlib is given a one-byte scratch target, so it never writes through a null pointer. It must
    // still report 0 bytes produced.
    if (length == 0) {
        scratch.resize(1);
        target = reinterpret_cast<Bytef*>(scratch.data());
        produced = 1;
    }
    const int result = uncompress(target, &produced, data + 1 + lengthBytes, static_cast<uLong>(packed));
    // If the stream holds more than was claimed, uncompress fails with Z_BUF_ERROR. If it holds
    // less, the count differs from the claim. Both are refused.
    if (result != Z_OK || produced != length) {
        out.clear();
        error = "compressed event does not inflate to its length";
        return -1;
    }
    return 0;
}

}  // namespace tw
