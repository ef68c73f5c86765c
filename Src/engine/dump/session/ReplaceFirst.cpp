/*
 * Builds a copy of the source with one occurrence of the pattern swapped.
 */
#include "engine/dump/session/ReplaceFirst.h"

#include <utility>

int ReplaceFirst(std::string_view pattern, std::string& out, std::string_view source, std::string_view replacement,
                 std::size_t start) {
    // If start lies past the end it counts as not found rather than reaching find.
    const std::size_t at = start <= source.size() ? source.find(pattern, start) : std::string_view::npos;
    if (pattern.empty() || at == std::string_view::npos) {
        out.assign(source);
        return -1;
    }
    std::string replaced;
    // This point is reached only when the pattern was found, so the source is at least as long as
    // the pattern.
    replaced.reserve(source.size() - pattern.size() + replacement.size());
    replaced.append(source.substr(0, at)).append(replacement).append(source.substr(at + pattern.size()));
    out = std::move(replaced);
    return 0;
}
