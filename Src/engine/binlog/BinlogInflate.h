// The compressed part of MariaDB's compressed events (log_bin_compress): one header byte
// (bit 7 set, the algorithm in bits 4-6 with 0 for zlib, in bits 0-2 how many bytes hold the
// uncompressed length), that length most significant byte first, then a zlib stream.
#pragma once

#include <cstddef>
#include <string>

namespace tw {

// 0 with `out` holding the uncompressed bytes; -1 with `error` when the part is malformed,
// its length is implausible for its size, or it does not inflate to exactly that length.
int InflateBinlogPart(const unsigned char* data, size_t size, std::string& out, std::string& error);

}  // namespace tw
