/*
 * Checks an entry name and splits it at both kinds of separator into a relative path, dropping
 * empty and "." parts.
 */
#include "kit/archives/SafeEntryName.h"

#include <string>

namespace tw {

std::optional<std::filesystem::path> SafeEntryPath(std::string_view entryName) {
    if (entryName.empty()) return std::nullopt;
    if (entryName.front() == '/' || entryName.front() == '\\') return std::nullopt;
    if (entryName.size() >= 2 && entryName[1] == ':') return std::nullopt;
    if (entryName.find('\0') != std::string_view::npos) return std::nullopt;
    std::filesystem::path result;
    std::size_t start = 0;
    // The <= lets the part after the last separator count: "a//./b/" gives "a/b", while "./"
    // leaves nothing and is refused.
    while (start <= entryName.size()) {
        std::size_t end = entryName.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = entryName.size();
        const std::string_view part = entryName.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") result /= std::string(part);
        start = end + 1;
    }
    if (result.empty()) return std::nullopt;
    return result;
}

}  // namespace tw
