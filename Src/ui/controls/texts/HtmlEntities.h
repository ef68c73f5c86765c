// Names of character references in the UI-text file beyond the numeric forms.
#pragma once

#include <string_view>

namespace tw {

// The code point of an HTML 4.01 named character reference or "apos" (exact name, case
// counts); 0 for any other name.
char32_t LookUpHtmlEntity(std::wstring_view name);

}  // namespace tw
