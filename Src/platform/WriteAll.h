// Writing a whole buffer to a file descriptor: write() may write less than asked, or be
// interrupted by a signal, and every caller needs all of it or a clear failure.
#pragma once

#include <string_view>

namespace tw {

// true when every byte was written; false on the first error other than EINTR.
bool WriteAllBytes(int fd, std::string_view bytes);

}  // namespace tw
