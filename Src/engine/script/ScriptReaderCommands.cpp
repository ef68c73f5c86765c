#include "engine/script/ScriptReaderCommands.h"

#include "core/NoCase.h"

namespace tw {
namespace {

constexpr std::string_view kCharsetCommand = "/*!\\C ";

}  // namespace

bool IsDelimiterCommand(std::string_view line) {
    return line.size() > kDelimiterCommand.size() &&
           EqualsNoCaseNarrow(line.substr(0, kDelimiterCommand.size()), kDelimiterCommand);
}

bool IsCharsetCommand(std::string_view line) { return line.starts_with(kCharsetCommand); }

}  // namespace tw
