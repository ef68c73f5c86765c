// Every file the archive code unpacks is written the same way: block by block into a ".twpart"
// file beside the target, renamed to the target only when whole, so that a failure or a stop
// never leaves half a file under the real name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "kit/StopCheck.h"

namespace tw {

// Fills the buffer: the bytes read, 0 at the end, or -1 with `error` set.
using BlockReader = std::function<std::int64_t(char* buffer, std::size_t size, std::string& error)>;

// false with `error` set on a failure of the reader, the file or the stop; nothing is left then.
bool CopyIntoFile(const BlockReader& read, const std::filesystem::path& target, const StopCheck& stop,
                  std::string& error);

}  // namespace tw
