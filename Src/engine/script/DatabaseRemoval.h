// Whether a statement takes a whole database away with everything in it: DROP DATABASE (or
// SCHEMA) and CREATE OR REPLACE DATABASE. A restore of chosen objects runs such a statement only
// for a database chosen whole, and a copy knows from it which destination databases it emptied.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The database the statement drops or replaces (its bytes, unquoted; empty when it names the
// current one, which these statements cannot), or nothing when it does neither. Executable
// comments count, as the server reads them.
std::optional<std::string> DatabaseRemovedBy(std::string_view statement);

}  // namespace tw
