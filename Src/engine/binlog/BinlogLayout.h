// Where the fields of a binary-log event lie: the common header every event begins with, the
// CRC32 that ends an event when the log's format description says so, and the fixed part of
// the format description that tells how the log's events are laid out. Every reader and editor
// of events takes these sizes from here.
#pragma once

#include <cstddef>

namespace tw {

// The common header: time stamp (4 bytes), type (1), server id (4), event size (4), position
// of the next event (4), flags (2).
constexpr size_t kBinlogTimeOffset = 0;
constexpr size_t kBinlogTypeOffset = 4;
constexpr size_t kBinlogSizeOffset = 9;
constexpr size_t kBinlogNextPositionOffset = 13;
constexpr size_t kBinlogFlagsOffset = 17;
constexpr size_t kBinlogHeaderBytes = 19;
// Logs of binary-log version 1 end the header after the event size.
constexpr size_t kBinlogVersion1HeaderBytes = 13;

// The CRC32 after an event's body.
constexpr size_t kBinlogChecksumBytes = 4;

// The format description after the common header: binary-log version (2 bytes), server
// version (50), creation time (4), the header length of the log's events (1), then the
// post-header length of each event type. A version 3 start event is the same without the
// lengths.
constexpr size_t kBinlogFormatVersionOffset = kBinlogHeaderBytes;
constexpr size_t kBinlogServerVersionOffset = kBinlogFormatVersionOffset + 2;
constexpr size_t kBinlogServerVersionBytes = 50;
constexpr size_t kBinlogHeaderLengthOffset = kBinlogServerVersionOffset + kBinlogServerVersionBytes + 4;
constexpr size_t kBinlogPostHeaderLengthsOffset = kBinlogHeaderLengthOffset + 1;

}  // namespace tw
