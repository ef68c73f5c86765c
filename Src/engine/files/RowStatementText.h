// What a restore needs to know of a row statement's text to send several of them as one: the
// head up to its VALUES list, whether the rest is nothing but that list, and the table it
// writes. Anything this cannot read with certainty is left as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The text of an INSERT or REPLACE statement (leading blanks skipped) up to and including the
// VALUES keyword of its value list, the rest being exactly a list of parenthesized rows
// separated by commas; nullopt for any other statement. `backslashEscapes` tells how the
// session reads a backslash inside a quoted value.
std::optional<std::string_view> RowListHead(std::string_view statement, bool backslashEscapes);

// The table of a row statement's head: the database (empty when not named) and the name.
struct RowTable {
    std::string Database;
    std::string Name;
};
std::optional<RowTable> RowTableOf(std::string_view head);

}  // namespace tw
