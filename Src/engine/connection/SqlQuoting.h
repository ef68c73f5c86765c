// The one way names and texts are put into generated SQL. Names come from the server or from a
// task and may hold any byte; whatever they hold must stay a name and never become SQL.
#pragma once

#include <string>
#include <string_view>

namespace tw {

// A name made only of ASCII letters, digits, "_" and "$", not beginning with a digit or "$":
// safe to write bare.
bool IsPlainWord(std::string_view name);

// The name between backquotes, every backquote inside it doubled.
std::string QuoteIdentifier(std::string_view name);

// Bare when `quote` is false and the name is a plain word; between backquotes otherwise.
std::string QuoteIdentifierIf(std::string_view name, bool quote);

// The text between single quotes, as a literal that both backslash-escaping and
// NO_BACKSLASH_ESCAPES servers read as a string and never as SQL: quotes are doubled,
// backslashes, NUL, line breaks and Ctrl-Z escaped.
std::string QuoteStringLiteral(std::string_view text);

// A character-set or collation name: one or more ASCII letters, digits or "_".
bool IsCharsetName(std::string_view name);

}  // namespace tw
