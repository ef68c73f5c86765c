// Numbers in the data files: written in decimal, read from the start of the text (leading
// white space, an optional sign, then digits up to the first other character). A text
// without digits reads as 0; a value beyond the field's range clamps to its nearest end, as
// the Windows runtime's readers do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

std::int32_t ReadDecimalInt32(std::wstring_view text);
std::int64_t ReadDecimalInt64(std::wstring_view text);
// Like strtoull: a leading minus negates modulo 2^64; overflow gives the largest value.
std::uint64_t ReadDecimalUInt64(std::wstring_view text);

}  // namespace tw
