// What the user can do about a file the system would not let a run write.
#pragma once

#include <string>

namespace tw {

// A sentence for the end of the error line of a failed write with the system's error number
// `error`: free space on a full disk, mount a read-only file system writable, give the program the
// right to write; empty for other reasons, which the line's own reason has to carry alone.
std::wstring WriteFailureAdvice(int error);

// `line` followed by the advice for `error`, when there is one.
std::wstring WithWriteAdvice(std::wstring line, int error);

}  // namespace tw
