// The comments of SQL text that run to the line end, as the server's lexer reads them.
#pragma once

#include <cstddef>
#include <string_view>

namespace tw {

// At `at`, a comment that runs to the line end ("# ..." or "-- " where a blank or a control
// character follows the dashes, or the text ends): the position after its line feed (or the
// end of the text); `at` itself when none starts there.
std::size_t StripDashComments(std::string_view text, std::size_t at);

// Whether the statement's text may end inside such a comment, under any reading of its
// literals (with or without backslash escapes, "..." as a string or a name): a terminator or
// the end of an executable comment written right after it would be taken into the comment.
bool MayEndInLineComment(std::string_view statement);

}  // namespace tw
