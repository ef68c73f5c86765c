// Single-file gzip through zlib.
#pragma once

#include <filesystem>
#include <string>

#include "kit/text/StopCheck.h"

namespace tw {

// Decompresses `source` into `target` (every gzip member in turn). On failure nothing is left
// at `target` and *error holds the reason.
bool GunzipFile(const std::filesystem::path& source, const std::filesystem::path& target, std::string* error,
                const StopCheck& stop = {});

}  // namespace tw
