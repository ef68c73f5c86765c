/*
 * Recognises the stock client's own commands in script text, either by name or by the letter after
 * a backslash, through the kCommands table. Each match yields the command and whether it takes an
 * argument. NamedClientCommand judges a line's or statement's first word, and ShortClientCommand
 * judges a backslash letter. ClientCommandArgument then reads the argument from the position
 * NamedClientCommand reports, or from right after the letter.
 */
#include "engine/script/ScriptReaderCommands.h"

#include <array>

#include "core/text/NoCase.h"

namespace tw {
namespace {

constexpr std::string_view kCharsetCommand = "/*!\\C ";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

struct CommandName {
    std::string_view Name;
    char Letter;
    ClientCommandKind Kind;
};

constexpr ClientCommandKind Taking(ClientCommand command) { return {command, true}; }
constexpr ClientCommandKind Alone(ClientCommand command) { return {command, false}; }

// The stock client's commands, each by its name and its letter after a backslash.
constexpr std::array<CommandName, 25> kCommands = {{
    {"?", '?', Taking(ClientCommand::ClientOnly)},
    {"clear", 'c', Alone(ClientCommand::Clear)},
    {"connect", 'r', Taking(ClientCommand::ClientOnly)},
    {"delimiter", 'd', Taking(ClientCommand::Delimiter)},
    {"edit", 'e', Alone(ClientCommand::ClientOnly)},
    {"ego", 'G', Alone(ClientCommand::Go)},
    {"exit", 'q', Alone(ClientCommand::Quit)},
    {"go", 'g', Alone(ClientCommand::Go)},
    {"help", 'h', Taking(ClientCommand::ClientOnly)},
    {"nopager", 'n', Alone(ClientCommand::ClientOnly)},
    {"notee", 't', Alone(ClientCommand::ClientOnly)},
    {"nowarning", 'w', Alone(ClientCommand::ClientOnly)},
    {"pager", 'P', Taking(ClientCommand::ClientOnly)},
    {"print", 'p', Alone(ClientCommand::ClientOnly)},
    {"prompt", 'R', Taking(ClientCommand::ClientOnly)},
    {"quit", 'q', Alone(ClientCommand::Quit)},
    {"rehash", '#', Alone(ClientCommand::ClientOnly)},
    {"source", '.', Taking(ClientCommand::ClientOnly)},
    {"status", 's', Alone(ClientCommand::ClientOnly)},
    {"system", '!', Taking(ClientCommand::ClientOnly)},
    {"tee", 'T', Taking(ClientCommand::ClientOnly)},
    {"use", 'u', Taking(ClientCommand::Use)},
    {"charset", 'C', Taking(ClientCommand::Charset)},
    {"warnings", 'W', Alone(ClientCommand::ClientOnly)},
    // The sandbox mode of current dumps' first line: no letter of a name, no argument.
    {"", '-', Alone(ClientCommand::ClientOnly)},
}};

}  // namespace

// At least one byte must follow "DELIMITER ", and the prefix is compared in any case. So
// "delimiter $$" qualifies, while a bare "DELIMITER " does not.
bool IsDelimiterCommand(std::string_view line) {
    return line.size() > kDelimiterCommand.size() &&
           EqualsNoCaseNarrow(line.substr(0, kDelimiterCommand.size()), kDelimiterCommand);
}

// Unlike the delimiter test, this prefix must match byte for byte at the line's very start.
bool IsCharsetCommand(std::string_view line) { return line.starts_with(kCharsetCommand); }

// The first entry with that letter is returned. 'q' names both exit and quit, which share one
// kind. '-' reaches the sandbox entry.
std::optional<ClientCommandKind> ShortClientCommand(char letter) {
    for (const CommandName& command : kCommands)
        if (command.Letter == letter) return command.Kind;
    return std::nullopt;
}

std::optional<ClientCommandKind> NamedClientCommand(std::string_view text, std::size_t& argument) {
    // The word ends at a blank or a tab only, as the stock client reads it.
    // No name is longer than nine bytes: a statement of SQL is told at its first bytes.
    constexpr std::size_t kLongestName = 9;
    // Counting stops at ten bytes, so a long line is never read further. For example, "delimiter"
    // reaches 9 and passes, while "delimiters" reaches 10 and is refused.
    std::size_t rest = 0;
    while (rest < text.size() && rest <= kLongestName && text[rest] != ' ' && text[rest] != '\t') ++rest;
    if (rest > kLongestName) return std::nullopt;
    const std::string_view word = text.substr(0, rest);
    while (rest < text.size() && IsBlank(text[rest])) ++rest;
    const bool hasArgument = rest < text.size();
    for (const CommandName& command : kCommands) {
        // The empty-named sandbox entry is skipped, so it is reachable only by its letter.
        if (command.Name.empty() || !EqualsNoCaseNarrow(word, command.Name)) continue;
        // A word naming an argument-less command but followed by text, such as "quit now", is no
        // command at all; no later entry is tried.
        if (hasArgument && !command.Kind.TakesArgument) return std::nullopt;
        // This is the position after the blanks that follow the word; when nothing follows, it
        // equals text.size().
        argument = rest;
        return command.Kind;
    }
    return std::nullopt;
}

std::string ClientCommandArgument(std::string_view rest) {
    std::size_t at = 0;
    while (at < rest.size() && IsBlank(rest[at])) ++at;
    char quote = 0;
    if (at < rest.size() && (rest[at] == '\'' || rest[at] == '"' || rest[at] == '`')) quote = rest[at++];
    std::string argument;
    for (; at < rest.size(); ++at) {
        const char c = rest[at];
        // A backslash copies the next byte as it is, even a quote or a blank. A backslash in the
        // last byte is kept itself.
        if (c == '\\' && at + 1 < rest.size()) {
            argument += rest[++at];
        } else if (quote ? c == quote : IsBlank(c)) {
            break;
        } else {
            argument += c;
        }
    }
    return argument;
}

}  // namespace tw
