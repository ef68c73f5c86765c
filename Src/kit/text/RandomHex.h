#pragma once

#include <cstddef>
#include <string>

namespace tw {

// `bytes` random bytes from the system's generator as 2*bytes lower-case hex digits.
std::string RandomHex(std::size_t bytes);

}  // namespace tw
