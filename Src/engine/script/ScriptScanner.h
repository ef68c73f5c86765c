// Reads a script line by line as the stock client does, to find where each statement ends: its
// delimiter ends it wherever it stands outside literals, quoted names and plain comments, so a
// line may hold several statements and a statement may span many lines. Executable comments
// ("/*!40101 ...", "/*M!100100 ...") are code, and a delimiter inside one ends the statement as
// well. A backslash outside literals starts a command of the client ("\d", "\C", "\g", ...), and
// a line that is one of its named commands ("DELIMITER $$", "charset gbk") is not SQL; the
// character set a "\C" names decides where characters of several bytes begin, since a second
// byte of gbk, big5 or sjis may be a backslash or a quote.
//
// A statement keeps its bytes as they stand (line ends, carriage returns, NUL bytes, comments
// inside it) from its first byte of code on: blanks and comments before it belong to no
// statement, and one that holds no code is no statement. A line is scanned whole, so that no
// test looks past the bytes at hand: a text that comes in pieces hands its last, unfinished
// line on with the next piece.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/script/ScanStops.h"
#include "engine/script/ScriptReaderCommands.h"

struct ma_charset_info_st;

namespace tw {

// How literals are read, as the server says after each statement in its status (sql_mode's
// NO_BACKSLASH_ESCAPES and ANSI_QUOTES), which the stock client follows.
struct ScriptQuoting {
    bool BackslashEscapes = true;
    bool AnsiQuotes = false;
};

// The quoting of a session whose last reply carried the server status `status`.
ScriptQuoting QuotingOfServerStatus(unsigned status);

// Where the scan of a script stands between two lines (or two stops).
struct ScriptScanState {
    std::string Delimiter = ";";
    // The character set whose characters of several bytes may hold an ASCII byte after their
    // first (gbk, big5, sjis, cp932, gb18030); null when no such character can come.
    const ma_charset_info_st* Charset = nullptr;
    char Quote = 0;              // inside '...', "..." or `...`
    bool BlockComment = false;   // inside a plain "/* ... */"
    bool LineComment = false;    // inside "-- ...", "# ..." up to the line feed
    bool CodeComment = false;    // inside an executable comment
    bool VersionDigits = false;  // right after the opening of an executable comment
    bool Code = false;           // the statement holds something a server runs
    bool Kept = false;           // bytes of the statement are kept (code, or an executable comment)
    bool MidLine = false;        // the scan goes on inside a line, not at its start
    bool Quit = false;           // the script asked the client to end: nothing more is read

    // A new statement: nothing of it read.
    void StartStatement();
};

// The character set that the client's charset command names, as the scan takes it: nothing
// when the client library knows no set of that name (the command then changes nothing); null
// for a set whose characters never hold an ASCII byte after their first (utf8mb4, latin1).
std::optional<const ma_charset_info_st*> ScanCharset(std::string_view name);

// What a command of the client changes in the scan: the delimiter, the character set, the end.
void FollowClientCommand(ScriptScanState& state, ClientCommand command, const std::string& argument);

enum class ScanStop {
    LineEnd,    // the line is read; what the statement keeps of it is KeptFrom() to End()
    Statement,  // a statement ends at End(); what it keeps of this line begins at KeptFrom()
    Cut,        // a client command inside a statement: KeptFrom() to End() is kept, the command not
    Dropped,    // what the statement kept so far belongs to no statement
    Use,        // the client's USE command: a USE of UseName()
    Backslash,  // a backslash inside a literal is next: the quoting may be brought up to date
};

class ScriptScanner {
public:
    // `line` ends with its line feed, unless it is the last bytes of a text. `stops` may serve
    // one scanner after another.
    ScriptScanner(ScriptScanState& state, std::string_view line, const ScriptQuoting& quoting, ScanStops& stops);

    ScanStop Next();
    // The first byte of the line that the statement keeps at this stop; npos when none.
    std::size_t KeptFrom() const { return runFrom_; }
    std::size_t End() const { return end_; }
    const std::string& UseName() const { return name_; }
    // Whether to stop at the next backslash inside a literal (once).
    void AskAtBackslash(bool ask) { ask_ = ask; }

private:
    // Whether the scan stands in code after a statement's first byte or inside '...', where
    // it may go on in blocks (ScanCodeAndLiterals).
    bool InCodeOrPlainLiteral() const;
    // Past the bytes that change nothing where the scan stands.
    void SkipPlainBytes();
    std::optional<ScanStop> LineCommand();
    std::optional<ScanStop> ClientCommandHere();
    std::optional<ScanStop> CommentOrCodeHere(unsigned char c);
    // Acts on a command of the client; the stop it makes, if any, once its bytes are passed.
    ScanStop EndStatement(std::size_t at);
    void MarkCode(std::size_t at);
    bool Escapes() const;
    char At(std::size_t at) const { return at < line_.size() ? line_[at] : '\0'; }
    std::size_t CharacterLength() const;
    // Past the argument of a command: to the end of the executable comment it stands in, else
    // past the first delimiter after it on its line, else to the line's end.
    void SkipArgument();

    ScriptScanState& state_;
    std::string_view line_;
    const ScriptQuoting& quoting_;
    ScanStops& stops_;
    std::size_t pos_ = 0;
    std::size_t keptFrom_ = std::string_view::npos;  // where the statement's current kept run begins
    std::size_t runFrom_ = std::string_view::npos;   // at a stop: KeptFrom()
    std::size_t end_ = 0;
    std::string name_;
    std::optional<ScanStop> queued_;
    bool atLineStart_ = false;
    bool ask_ = false;
};

}  // namespace tw
