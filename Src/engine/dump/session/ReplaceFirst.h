// One text replacement, as the dump makes create texts safe to replay.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `out` becomes `source` with the first `pattern` at or after `start` replaced; 0 when it was
// replaced, -1 when the pattern is absent there (out = source).
int ReplaceFirst(std::string_view pattern, std::string& out, std::string_view source, std::string_view replacement,
                 std::size_t start);
