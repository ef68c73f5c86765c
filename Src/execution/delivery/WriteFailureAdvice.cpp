/*
 * Turns the system error number of a failed write into advice the user can act on, and appends
 * that advice to an error line.
 */
#include "execution/delivery/WriteFailureAdvice.h"

#include <cerrno>

namespace tw {

std::wstring WriteFailureAdvice(int error) {
    // Full disk and exceeded quota share one sentence, as do the two permission errors. Any other
    // number gives no advice.
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return L"Free space on that disk (or raise the quota there), then run the task again.";
        case EROFS:
            return L"The file system is mounted read-only: mount it writable, then run the task again.";
        case EACCES:
        case EPERM:
            return L"Give the program's user the right to write in that folder, then run the task again.";
        default:
            return {};
    }
}

std::wstring WithWriteAdvice(std::wstring line, int error) {
    const std::wstring advice = WriteFailureAdvice(error);
    if (advice.empty()) return line;
    // A space is added only when the line does not end in one. An empty line gets the advice
    // alone.
    if (!line.empty() && line.back() != L' ') line += L' ';
    return line + advice;
}

}  // namespace tw
