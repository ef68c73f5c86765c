// Case-blind comparisons. The root-tag check and the connection's charset choices fold ASCII
// letters only (as their definitions say), and so do byte strings, whose bytes may belong to any
// server character set; wide names of databases and objects fold every letter (towupper), since
// servers hold names in any script. Texts of different lengths are never equal.
#pragma once

#include <string_view>

namespace tw {

bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b);
// Byte strings (names and words of a server's replies and of scripts).
bool EqualsNoCaseNarrow(std::string_view a, std::string_view b);
// Wide names of databases and objects.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

}  // namespace tw
