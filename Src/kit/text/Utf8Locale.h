// libarchive converts entry names through the C library's character type; in the "C" locale
// it cannot represent non-ASCII names. The process locale is the program's to set, and other
// threads may read it at any time, so the archive code switches only its own thread.
#pragma once

#include <locale.h>

namespace tw {

// While it lives, the calling thread's LC_CTYPE is UTF-8; the thread's previous locale comes
// back at its end. Without a UTF-8 locale on the system it changes nothing.
class Utf8CharacterLocale {
public:
    Utf8CharacterLocale();
    ~Utf8CharacterLocale();
    Utf8CharacterLocale(const Utf8CharacterLocale&) = delete;
    Utf8CharacterLocale& operator=(const Utf8CharacterLocale&) = delete;

private:
    locale_t previous_ = nullptr;
};

}  // namespace tw
