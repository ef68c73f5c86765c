// The stock client's own commands in a script, which no server is sent: a backslash and a letter
// anywhere outside literals and plain comments ("\d $$", "\C gbk", "\g"), and a word that makes
// up a line, or a whole statement ("DELIMITER $$", "charset gbk", "quit"). The script reader
// follows the ones that change how the rest is read and ignores those that only serve a person
// at the client's prompt; it never runs a program or reads another file for a script.
//
// Our own files hold two of them, told by the start of their line: "DELIMITER x" and the
// character-set command "/*!\C name */;" that our fragments write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw {

inline constexpr std::string_view kDelimiterCommand = "DELIMITER ";

bool IsDelimiterCommand(std::string_view line);
bool IsCharsetCommand(std::string_view line);

enum class ClientCommand {
    Delimiter,   // the statements' delimiter from here on
    Charset,     // the character set the script is read in from here on
    Use,         // the default database: a USE statement for the server
    Go,          // ends the statement, as its delimiter does
    Clear,       // drops what the statement holds so far
    Quit,        // ends the script
    ClientOnly,  // help, status, pager, source, system and the like: nothing for a server
};

struct ClientCommandKind {
    ClientCommand Command = ClientCommand::ClientOnly;
    bool TakesArgument = false;
};

// The command of a backslash and `letter`; nothing for a letter that names none ("\N" is NULL).
std::optional<ClientCommandKind> ShortClientCommand(char letter);

// The command that `text` (a line or a statement, blanks before it already taken away) is, with
// `argument` set to where its argument begins: its first word names a command (any case) that
// takes an argument, or one that does not and nothing follows it.
std::optional<ClientCommandKind> NamedClientCommand(std::string_view text, std::size_t& argument);

// The argument of a command as the stock client reads it, from its first byte after blanks: a
// text in quotes (' " `) with them taken off, else the bytes up to the next blank; a backslash
// takes the byte after it as it is.
std::string ClientCommandArgument(std::string_view rest);

}  // namespace tw
