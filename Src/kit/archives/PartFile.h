// The copy loop of the archive code, and the single file a decompression writes: block by block
// into a ".twpart" file beside the target, renamed to the target only when whole, so that a
// failure or a stop never leaves half a file under the real name. Archives with entries unpack
// through ExtractionTarget, whose staging folder no entry name can reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "kit/text/StopCheck.h"

namespace tw {

// Fills the buffer: the bytes read, 0 at the end, or -1 with `error` set.
using BlockReader = std::function<std::int64_t(char* buffer, std::size_t size, std::string& error)>;
// Takes one block whole; false with `error` set.
using BlockWriter = std::function<bool(const char* data, std::size_t size, std::string& error)>;

// Takes one entry of an archive: its name and a reader of its bytes (which fails on a checksum
// that does not match once the entry is read to its end). False with `error` set to stop the walk.
using EntryVisitor = std::function<bool(const std::string& name, const BlockReader& read, std::string& error)>;

// The one copy loop of the archive code: reads blocks until the end and hands each to `write`,
// asking `stop` between blocks. false with `error` set on a failure of either side or a stop.
bool PumpBlocks(const BlockReader& read, const BlockWriter& write, const StopCheck& stop, std::string& error);

// false with `error` set on a failure of the reader, the file or the stop; nothing is left then.
bool CopyIntoFile(const BlockReader& read, const std::filesystem::path& target, const StopCheck& stop,
                  std::string& error);

}  // namespace tw
