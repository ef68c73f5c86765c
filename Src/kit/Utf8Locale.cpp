/*
 * Puts the process's character classification on a UTF-8 locale, once per process, unless a locale
 * other than C or POSIX is already set.
 */
#include <clocale>
#include <cstring>
#include <mutex>

#include "kit/TarGzArchive.h"

namespace tw {

void EnsureUtf8CharacterLocale() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        if (current && std::strcmp(current, "C") != 0 && std::strcmp(current, "POSIX") != 0) return;
        if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
    });
}

}  // namespace tw
