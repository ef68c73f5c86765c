#include "kit/text/Utf8Locale.h"

namespace tw {

namespace {

// Made once and kept for the life of the process: threads may still use it at exit.
locale_t Utf8Ctype() {
    static const locale_t utf8 = [] {
        locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (!made) made = ::newlocale(LC_CTYPE_MASK, "C.utf8", locale_t{});
        return made;
    }();
    return utf8;
}

}  // namespace

Utf8CharacterLocale::Utf8CharacterLocale() {
    if (const locale_t utf8 = Utf8Ctype()) previous_ = ::uselocale(utf8);
}

Utf8CharacterLocale::~Utf8CharacterLocale() {
    if (previous_) ::uselocale(previous_);
}

}  // namespace tw
