// The delimiter that frames a statement in a script between DELIMITER lines, for every reader of
// the script: ours, and the stock client, which keeps only the first 15 characters of a
// delimiter and ends a statement at the first place the delimiter matches.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

// The most characters of a delimiter that the stock client keeps.
inline constexpr std::size_t kMaxScriptDelimiter = 15;

// Whether `delimiter` written right after `text` ends the statement exactly there: the text
// holds it nowhere, and no match begins in its last characters and runs on into the delimiter.
bool DelimiterFramesWhole(std::string_view text, std::string_view delimiter);

// `preferred` when it frames `text` whole, else the shortest delimiter of at most 15 characters
// that does, from characters no reader takes for a quote, a comment, an escape or a name. One is
// found for any text shorter than 8^15 bytes.
std::string ScriptDelimiterFor(std::string_view text, std::string_view preferred);

}  // namespace tw
