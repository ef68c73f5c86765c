// Case-blind comparisons of the task model. The root-tag check and the connection's charset
// choices fold ASCII letters only (as their definitions say); names of databases and objects
// fold every letter, since servers hold names in any script.
#pragma once

#include <string_view>

namespace tw {

bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b);
bool EqualsNoCaseWide(std::wstring_view a, std::wstring_view b);

}  // namespace tw
