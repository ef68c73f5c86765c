// Paths are wide text inside the program and bytes on disk; names are UTF-8 on disk.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tw {

std::filesystem::path WideToPath(std::wstring_view text);
// Bytes that are not UTF-8 become U+FFFD.
std::wstring PathToWide(const std::filesystem::path& path);

}  // namespace tw
