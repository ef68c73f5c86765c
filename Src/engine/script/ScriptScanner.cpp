#include "engine/script/ScriptScanner.h"

#include <mysql.h>

#include <algorithm>
#include <array>

#include "core/text/NoCase.h"
#include "engine/script/LiteralBlocks.h"
#include "engine/script/ScriptReaderCommands.h"

namespace tw {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The line without its line feed and a carriage return before it.
std::string_view WithoutLineEnd(std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

std::string_view WithoutBlanksBefore(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && IsSpace(static_cast<unsigned char>(text[at]))) ++at;
    return text.substr(at);
}

// The sets whose characters may hold a backslash, a quote or a backquote after their first byte.
constexpr std::array<const char*, 5> kAsciiTrailCharsets = {"big5", "cp932", "gbk", "sjis", "gb18030"};

}  // namespace

ScriptQuoting QuotingOfServerStatus(unsigned status) {
    return {(status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) == 0, (status & SERVER_STATUS_ANSI_QUOTES) != 0};
}

void ScriptScanState::StartStatement() {
    Quote = 0;
    BlockComment = LineComment = CodeComment = VersionDigits = Code = Kept = false;
}

std::optional<const ma_charset_info_st*> ScanCharset(std::string_view name) {
    for (const char* set : kAsciiTrailCharsets) {
        if (!EqualsNoCaseNarrow(name, set)) continue;
        const MARIADB_CHARSET_INFO* charset = mariadb_get_charset_by_name(set);
        if (!charset || !charset->mb_valid) return std::nullopt;
        return charset;
    }
    const std::string text(name);
    if (text.empty() || !mariadb_get_charset_by_name(text.c_str())) return std::nullopt;
    return nullptr;
}

ScriptScanner::ScriptScanner(ScriptScanState& state, std::string_view line, const ScriptQuoting& quoting,
                             ScanStops& stops)
    : state_(state), line_(line), quoting_(quoting), stops_(stops) {
    keptFrom_ = state.Kept ? 0 : npos;
    atLineStart_ = !state.MidLine;
}

ScanStop ScriptScanner::Next() {
    if (queued_) {
        const ScanStop stop = *queued_;
        queued_.reset();
        return stop;
    }
    if (atLineStart_) {
        atLineStart_ = false;
        if (const std::optional<ScanStop> stop = LineCommand()) return *stop;
    }
    const std::string_view t = line_;
    while (pos_ < t.size() && !state_.Quit) {
        if (InCodeOrPlainLiteral()) {
            const BlockScanEnd end = ScanCodeAndLiterals(t, pos_, state_.Quote != 0,
                                                         {state_.Delimiter.front(), quoting_.BackslashEscapes, ask_});
            pos_ = end.At;
            state_.Quote = end.InQuote ? '\'' : 0;
            if (pos_ >= t.size()) break;
        }
        SkipPlainBytes();
        if (pos_ >= t.size()) break;
        const unsigned char c = static_cast<unsigned char>(t[pos_]);
        if (c >= 0x80 && state_.Charset) {
            // A character of several bytes is taken whole: a later byte of it is no backslash,
            // quote or delimiter, wherever it stands.
            if (const std::size_t length = CharacterLength(); length > 1) {
                if (!state_.LineComment && !state_.BlockComment) MarkCode(pos_);
                pos_ += length;
                continue;
            }
        }
        if (state_.LineComment) {
            if (c == '\n') state_.LineComment = false;
            ++pos_;
        } else if (state_.BlockComment) {
            if (c == '*' && At(pos_ + 1) == '/') {
                state_.BlockComment = false;
                pos_ += 2;
            } else {
                ++pos_;
            }
        } else if (state_.Quote) {
            if (c == '\\' && state_.Quote != '`') {
                // Whether it escapes the byte after it depends on what the statements before this
                // one set: the caller may run them first and bring the quoting up to date.
                if (ask_) {
                    ask_ = false;
                    runFrom_ = npos;
                    return ScanStop::Backslash;
                }
                pos_ = Escapes() ? std::min(pos_ + 2, t.size()) : pos_ + 1;
                continue;
            }
            if (c == static_cast<unsigned char>(state_.Quote)) state_.Quote = 0;
            ++pos_;
        } else if (c == '\\') {
            if (const std::optional<ScanStop> stop = ClientCommandHere()) return *stop;
        } else if (t.compare(pos_, state_.Delimiter.size(), state_.Delimiter) == 0) {
            const std::size_t at = pos_;
            pos_ += state_.Delimiter.size();
            return EndStatement(at);
        } else if (const std::optional<ScanStop> stop = CommentOrCodeHere(c)) {
            return *stop;
        }
    }
    if (state_.Quit) pos_ = t.size();
    runFrom_ = keptFrom_;
    end_ = t.size();
    state_.MidLine = !t.ends_with('\n');
    return ScanStop::LineEnd;
}

bool ScriptScanner::InCodeOrPlainLiteral() const {
    // Where a dump spends most of its bytes: rows of values in '...' literals, in a character
    // set whose characters never hold an ASCII byte after their first.
    const char first = state_.Delimiter.front();
    return state_.Code && !state_.VersionDigits && !state_.LineComment && !state_.BlockComment &&
           (state_.Quote == 0 || state_.Quote == '\'') && state_.Charset == nullptr && first != '\'' && first != '\\';
}

void ScriptScanner::SkipPlainBytes() {
    // Most bytes of a script are the inside of literals, or code after a statement's first byte:
    // only a few of them can change where the scan stands, and the others are passed in bulk.
    const bool multiByte = state_.Charset != nullptr;
    if (state_.LineComment) {
        pos_ = stops_.InLineComment(multiByte).FindIn(line_, pos_);
    } else if (state_.BlockComment) {
        pos_ = stops_.InBlockComment(multiByte).FindIn(line_, pos_);
    } else if (state_.Quote) {
        pos_ = stops_.InQuote(state_.Quote, multiByte).FindIn(line_, pos_);
    } else if (state_.Code && !state_.VersionDigits) {
        pos_ = stops_.InCode(state_.Delimiter.front(), multiByte).FindIn(line_, pos_);
    }
}

std::optional<ScanStop> ScriptScanner::LineCommand() {
    if (state_.Kept || state_.Quote || state_.BlockComment || state_.CodeComment || state_.LineComment)
        return std::nullopt;
    const std::string_view text = WithoutBlanksBefore(WithoutLineEnd(line_));
    if (text.empty()) return std::nullopt;
    // Told by the line's first word, before anything looks at the whole line (a row of a dump
    // may be megabytes long).
    std::size_t argumentAt = 0;
    const std::optional<ClientCommandKind> command = NamedClientCommand(text, argumentAt);
    if (!command || text.find("\\g") != npos) return std::nullopt;
    // A line that holds the delimiter is read as statements, unless it sets another.
    constexpr std::string_view kDelimiter = "delimiter";
    const bool setsDelimiter = text.size() > kDelimiter.size() &&
                               EqualsNoCaseNarrow(text.substr(0, kDelimiter.size()), kDelimiter) &&
                               IsSpace(static_cast<unsigned char>(text[kDelimiter.size()]));
    if (!setsDelimiter && text.find(state_.Delimiter) != npos) return std::nullopt;
    const std::string argument = ClientCommandArgument(text.substr(argumentAt));
    pos_ = line_.size();
    if (command->Command == ClientCommand::Use && !argument.empty()) {
        name_ = argument;
        runFrom_ = npos;
        return ScanStop::Use;
    }
    FollowClientCommand(state_, command->Command, argument);
    return std::nullopt;
}

std::optional<ScanStop> ScriptScanner::ClientCommandHere() {
    const std::size_t at = pos_;
    if (pos_ + 1 >= line_.size() || line_[pos_ + 1] == '\n') {
        MarkCode(at);
        ++pos_;
        return std::nullopt;
    }
    const char letter = line_[pos_ + 1];
    const std::optional<ClientCommandKind> command = letter == 'N' ? std::nullopt : ShortClientCommand(letter);
    pos_ += 2;
    if (!command) {
        // "\N" (NULL), and a backslash before a letter of no command, go to the server as they are.
        MarkCode(at);
        return std::nullopt;
    }
    const std::string argument = command->TakesArgument ? ClientCommandArgument(line_.substr(pos_)) : std::string();
    FollowClientCommand(state_, command->Command, argument);
    // In an executable comment a command takes the rest of the comment with it, as the stock
    // client's commands with an argument do there: "/*!\C gbk */" leaves an empty comment.
    if (command->TakesArgument || state_.CodeComment) SkipArgument();
    switch (command->Command) {
        case ClientCommand::Go:
            return EndStatement(at);
        case ClientCommand::Clear:
        case ClientCommand::Quit:
            state_.StartStatement();
            keptFrom_ = npos;
            runFrom_ = npos;
            return ScanStop::Dropped;
        default:
            break;
    }
    std::optional<ScanStop> stop;
    if (state_.Kept) {
        // The command's bytes are no part of the statement around it.
        runFrom_ = keptFrom_;
        end_ = at;
        keptFrom_ = pos_;
        stop = ScanStop::Cut;
    }
    if (command->Command == ClientCommand::Use && !argument.empty()) {
        name_ = argument;
        if (stop)
            queued_ = ScanStop::Use;
        else
            stop = ScanStop::Use;
    }
    return stop;
}

void ScriptScanner::SkipArgument() {
    const std::size_t lineEnd = std::max(pos_, WithoutLineEnd(line_).size());
    if (state_.CodeComment) {
        const std::size_t close = line_.find("*/", pos_);
        pos_ = close == npos ? lineEnd : close;
        return;
    }
    const std::size_t delimiter = line_.find(state_.Delimiter, pos_);
    pos_ = delimiter == npos ? lineEnd : delimiter + state_.Delimiter.size();
}

std::optional<ScanStop> ScriptScanner::CommentOrCodeHere(unsigned char c) {
    const char next = At(pos_ + 1);
    // "-- " runs to the line end where a blank or a control byte follows the dashes, and always
    // at the start of a statement; "//" only there (a comment line of other clients' scripts).
    const bool dashes =
        c == '-' && next == '-' &&
        (pos_ + 2 >= line_.size() || static_cast<unsigned char>(line_[pos_ + 2]) <= ' ' || !state_.Code);
    if (c == '#' || dashes || (c == '/' && next == '/' && !state_.Kept)) {
        state_.LineComment = true;
        pos_ += c == '#' ? 1 : 2;
        return std::nullopt;
    }
    if (c == '/' && next == '*') {
        const bool maria = At(pos_ + 2) == 'M' && At(pos_ + 3) == '!';
        if (At(pos_ + 2) != '!' && !maria) {
            state_.BlockComment = true;
            pos_ += 2;
            return std::nullopt;
        }
        if (!state_.Kept) {
            state_.Kept = true;
            keptFrom_ = pos_;
        }
        state_.CodeComment = true;
        state_.VersionDigits = true;
        pos_ += maria ? 4 : 3;
        return std::nullopt;
    }
    if (state_.CodeComment && c == '*' && next == '/') {
        state_.CodeComment = false;
        state_.VersionDigits = false;
        pos_ += 2;
        if (state_.Code) return std::nullopt;
        // An executable comment without code ("/*!*/", or what a client command left of one)
        // belongs to no statement.
        state_.Kept = false;
        keptFrom_ = npos;
        runFrom_ = npos;
        return ScanStop::Dropped;
    }
    if (state_.VersionDigits && c >= '0' && c <= '9') {
        ++pos_;
        return std::nullopt;
    }
    if (c == '\'' || c == '"' || c == '`') state_.Quote = static_cast<char>(c);
    if (!IsSpace(c)) MarkCode(pos_);
    ++pos_;
    return std::nullopt;
}

ScanStop ScriptScanner::EndStatement(std::size_t at) {
    const bool code = state_.Code;
    runFrom_ = keptFrom_;
    end_ = at;
    // A delimiter inside an executable comment ends the statement there, as the stock client
    // reads it; the comment's end after it then belongs to no statement.
    const bool inCodeComment = state_.CodeComment;
    state_.StartStatement();
    state_.CodeComment = inCodeComment;
    keptFrom_ = npos;
    return code ? ScanStop::Statement : ScanStop::Dropped;
}

void ScriptScanner::MarkCode(std::size_t at) {
    state_.VersionDigits = false;
    if (state_.Code) return;
    state_.Code = true;
    if (!state_.Kept) {
        state_.Kept = true;
        keptFrom_ = at;
    }
}

bool ScriptScanner::Escapes() const {
    return quoting_.BackslashEscapes && (state_.Quote == '\'' || (state_.Quote == '"' && !quoting_.AnsiQuotes));
}

std::size_t ScriptScanner::CharacterLength() const {
    const char* start = line_.data() + pos_;
    return state_.Charset->mb_valid(start, line_.data() + line_.size());
}

void FollowClientCommand(ScriptScanState& state, ClientCommand command, const std::string& argument) {
    switch (command) {
        case ClientCommand::Delimiter:
            // The stock client refuses an empty delimiter and one with a backslash.
            if (!argument.empty() && argument.find('\\') == std::string::npos) state.Delimiter = argument;
            break;
        case ClientCommand::Charset:
            if (const std::optional<const ma_charset_info_st*> charset = ScanCharset(argument))
                state.Charset = *charset;
            break;
        case ClientCommand::Quit:
            state.StartStatement();
            state.Quit = true;
            break;
        default:
            break;
    }
}

}  // namespace tw
