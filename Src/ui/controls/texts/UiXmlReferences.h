// Character references in the text of the UI-text file.
#pragma once

#include <string>
#include <string_view>

namespace tw {

// Appends the run with its references resolved: "&" with at most 9 characters below 0x80 and
// ";" is a reference; "#" and decimal digits, or "#x" / "#X" and hexadecimal digits, give a
// code point, stored as one wide character; any other name is looked up among the HTML 4.01
// names and "apos". A reference to 0, to a surrogate or past U+10FFFF, an unknown name, or no
// ";" in reach leaves the "&" as an ordinary character.
void AppendWithReferencesResolved(std::wstring_view run, std::wstring& out);

}  // namespace tw
