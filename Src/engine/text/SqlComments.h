// The comments of SQL text that run to the line end, as the server's lexer reads them.
#pragma once

#include <cstddef>
#include <string_view>

namespace tw {

// At `at`, a comment that runs to the line end ("# ..." or "-- " where a blank or a control
// character follows the dashes, or the text ends): the position after its line feed (or the
// end of the text); `at` itself when none starts there.
std::size_t StripDashComments(std::string_view text, std::size_t at);

}  // namespace tw
