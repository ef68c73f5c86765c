// The script reader's own commands, which no server is sent: "DELIMITER x" and the stock
// client's character-set command "/*!\C name */;" that our fragments write. Each is told by
// the start of its line, blanks before it already taken away.
#pragma once

#include <string_view>

namespace tw {

inline constexpr std::string_view kDelimiterCommand = "DELIMITER ";

bool IsDelimiterCommand(std::string_view line);
bool IsCharsetCommand(std::string_view line);

}  // namespace tw
