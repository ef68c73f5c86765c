// Store files that name their entries by a prefix and a number ("Conn3", "Log12").
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/xml/EncryptedXmlDocument.h"

namespace tw {

// Entry number -> position among the root's children, for every child named prefix + a
// number written as "%d" (no sign, no leading zero); the first child of a number only, as
// lookups by name find. Taken from the whole tree at once, so that a file claiming huge
// numbers costs no more than the entries it holds.
std::map<int, int> NumberedEntries(const CEncryptedXmlDocument& doc, std::wstring_view prefix);

}  // namespace tw
